#!/usr/bin/env python3
"""Fails when a registered CTest test has no time limit, or when a test that
runs GoogleTest suites has one CTest would reach before the test program's
own limit for a single test (tests/support/testTimeLimit.h), which names
the test that hung.

    checkTestTimeouts.py <ctest> <seconds a test may take in its program>
(run in the build folder)
"""
import json
import subprocess
import sys


def main():
    ctest, limit = sys.argv[1], int(sys.argv[2])
    listing = subprocess.run([ctest, "--show-only=json-v1"], check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if not tests:
        sys.exit("no tests listed")
    problems = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        timeout = float(properties.get("TIMEOUT", 0))
        runs_suites = any(arg.startswith("--gtest_filter=") for arg in test.get("command", []))
        if timeout <= 0:
            problems.append(f"{test['name']}: no TIMEOUT")
        elif runs_suites and limit > 0 and timeout <= limit:
            problems.append(f"{test['name']}: TIMEOUT {timeout:g} s is not above a test's own limit of {limit} s")
    for problem in problems:
        print(problem)
    print(f"{len(tests)} tests, {len(problems)} without a sound limit")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
