#!/usr/bin/env python3
"""Writes an export again as a spreadsheet saves it: Python's csv module,
quotes only where a value needs them (QUOTE_MINIMAL), CR LF line ends, the
same encoding and byte-order mark as the export, every line with as many
values as it had.

    resave.py EXPORT OUT.csv
"""
import csv
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: resave.py EXPORT OUT.csv")
    source, out = sys.argv[1], sys.argv[2]
    raw = open(source, "rb").read()
    if raw.startswith(b"\xef\xbb\xbf"):
        encoding = "utf-8-sig"
    else:
        try:
            raw.decode("utf-8")
            encoding = "utf-8"
        except UnicodeDecodeError:
            encoding = "cp1252"
    with open(source, encoding=encoding, newline="") as f:
        rows = list(csv.reader(f))
    with open(out, "w", encoding=encoding, newline="") as f:
        csv.writer(f, quoting=csv.QUOTE_MINIMAL).writerows(rows)


if __name__ == "__main__":
    main()
