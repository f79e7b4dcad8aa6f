#!/usr/bin/env python3
"""Sorts the failed tests of a ctest JUnit report.

    failed_tests.py REPORT          one line per failed test: "unstarted NAME"
                                    for a program that never started (no
                                    output at all, not even the test
                                    runner's first line, and gone within
                                    seconds: a loaded machine starts Wine
                                    slowly),
                                    "failed NAME" for any other failure
    failed_tests.py --regex NAMES   an anchored ctest -R pattern for the
                                    names on standard input, one a line
"""
import sys
import xml.etree.ElementTree as ET

STARTUP_SECONDS = 10.0


def sort_failures(report):
    for case in ET.parse(report).getroot().iter("testcase"):
        if case.get("status") != "fail" and case.find("failure") is None:
            continue
        output = (case.findtext("system-out") or "").strip()
        quick = float(case.get("time") or 0) < STARTUP_SECONDS
        kind = "unstarted" if quick and not output else "failed"
        print(kind, case.get("name"))


def escaped(name):
    # CMake's regular expressions: only these characters are special.
    return "".join("\\" + c if c in "^$.*+?()[]\\|" else c for c in name)


def regex(names):
    return "^(" + "|".join(escaped(n) for n in names) + ")$"


if __name__ == "__main__":
    if sys.argv[1:2] == ["--regex"]:
        print(regex([line.rstrip("\n") for line in sys.stdin if line.strip()]))
    else:
        sort_failures(sys.argv[1])
