#!/usr/bin/env python3
"""Reads a file with Python's csv module, as the baseline of scan-bench:
every row split into its values, the header skipped. Prints the seconds.

    csv_baseline.py SCRATCH
"""
import csv
import sys
import time


def main():
    start = time.perf_counter()
    contacts = 0
    filled = 0
    with open(sys.argv[1], newline="", encoding="cp1252") as f:
        rows = csv.reader(f)
        next(rows, None)
        for row in rows:
            contacts += 1
            if len(row) > 56:
                filled += len(row[56])
    stop = time.perf_counter()
    print("seconds %.6f contacts %d email-bytes %d" % (stop - start, contacts, filled))


if __name__ == "__main__":
    main()
