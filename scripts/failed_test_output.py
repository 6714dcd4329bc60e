#!/usr/bin/python3
"""Prints again what each failed test printed, from ctest's log of its last run.

A run of the whole suite prints a test's output where the test ends, among a thousand others;
whoever reads only the end of the run's output (a CI page) sees the failed test's name and not
why it failed. This prints, after the summary, the last lines of every failed test's output.

usage: failed_test_output.py BUILD_DIR [LINES]
"""
import os
import sys


def failed_blocks(log_text):
    """(name, output lines) of every failed test in a LastTest.log."""
    blocks = []
    name, output, in_output, failed = None, [], False, False
    for line in log_text.splitlines():
        if " Testing: " in line and line.split(" Testing: ", 1)[0].count("/") == 1:
            if name is not None and failed:
                blocks.append((name, output))
            name, output, in_output, failed = line.split(" Testing: ", 1)[1], [], False, False
            continue
        if name is None:
            continue
        if line == "<end of output>":
            in_output = False
        elif in_output:
            output.append(line)
        elif line == "Output:":
            in_output = True
        elif line.startswith("Test Failed") or line.startswith("Test Timeout") or "***Timeout" in line:
            failed = True
    if name is not None and failed:
        blocks.append((name, output))
    return blocks


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    log = os.path.join(sys.argv[1], "Testing", "Temporary", "LastTest.log")
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
    except OSError as e:
        print("failed_test_output: %s: %s" % (log, e.strerror))
        return 0
    for name, output in failed_blocks(text):
        # The separator line ctest writes after "Output:" is not the test's.
        body = output[1:] if output and output[0] and set(output[0]) == {"-"} else output
        print("\n==== what the failed test printed (its last %d lines): %s" % (lines, name))
        for l in body[-lines:]:
            print(l)
    return 0


if __name__ == "__main__":
    sys.exit(main())
