#!/usr/bin/env python3
"""Benchmark rows of the test suite, read from the last `make test` log of
the build folder (Testing/Temporary/LastTest.log): the summed test time, the
longest test, and the lower bound of the suite's time on this machine's cores
(the summed time with each test's PROCESSORS counted, over the cores, or the
longest test when that is longer). A log of a partial run shows as its test
count short of the build's.

    suite.py BUILD_DIR    prints measure<TAB>value<TAB>goal lines
"""

import json
import os
import re
import subprocess
import sys

from benchrows import row

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
LOG = os.path.join(BUILD, "Testing", "Temporary", "LastTest.log")


def test_times(path):
    """({test name: seconds}, tests that did not pass, fuzz runs that ended
    with their seeds) of the log; a test's name is on its "N/M Test: name"
    line. A timed libFuzzer run (scripts/run-fuzzer.sh) counts its inputs at
    "#N INITED" (the seeds and the corpus run) and at "#N DONE": the same
    count means it fuzzed nothing."""
    times, name, failed, unfuzzed = {}, None, 0, []
    inited = done = None
    timed = False
    for line in open(path, encoding="utf-8", errors="replace"):
        if re.match(r"Test (Failed|Not Run)|\*\*\*", line):
            failed += 1
        m = re.match(r"\s*\d+/\d+ Test: (.+)$", line)
        if m:
            name = m.group(1).strip()
            inited = done = None
            timed = False
            continue
        if line.startswith("Command: ") and "run-fuzzer.sh" in line:
            timed = True
        m = re.match(r"#(\d+)\s+(INITED|DONE)\b", line)
        if m:
            if m.group(2) == "INITED":
                inited = int(m.group(1))
            else:
                done = int(m.group(1))
            continue
        m = re.match(r"Test time =\s*([0-9.]+) sec", line)
        if m and name is not None:
            times[name] = float(m.group(1))
            if timed and inited is not None and done == inited:
                unfuzzed.append(name)
            name = None
    return times, failed, unfuzzed


def defined_tests():
    """{test name: PROCESSORS} of every test of the build folder. Listing them
    rewrites the log: it is put back as it was."""
    kept = open(LOG, "rb").read() if os.path.exists(LOG) else None
    try:
        out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=BUILD, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True).stdout
    finally:
        if kept is not None:
            with open(LOG, "wb") as f:
                f.write(kept)
    tests = {}
    for t in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        tests[t["name"]] = int(props.get("PROCESSORS", 1))
    return tests


def main():
    cores = os.cpu_count() or 1
    defined = defined_tests()
    if not os.path.exists(LOG):
        sys.stderr.write("suite: no %s (run make test first)\n" % LOG)
        times, failed, unfuzzed = {}, "?", []
    else:
        times, failed, unfuzzed = test_times(LOG)
    row("suite (last make test log): tests the log holds (goal: every test of the build)", len(times) or "?",
        "= %d" % len(defined))
    row("suite (last make test log): tests that did not pass", failed, "= 0")
    row("suite (last make test log): fuzz runs that ended with their seeds, fuzzing nothing (%s)" %
        (", ".join(unfuzzed) or "none"), len(unfuzzed) if times else "?", "= 0")
    if not times:
        for measure, goal in (("summed test time (s)", "<= 700"), ("longest test (s)", "<= 10"),
                              ("lower bound of its time on %d cores (s)" % cores, "<= 50")):
            row("suite (last make test log): " + measure, "?", goal)
        return
    summed = sum(times.values())
    longest = max(times, key=times.get)
    weighted = sum(t * defined.get(n, 1) for n, t in times.items())
    row("suite (last make test log): summed test time (s)", summed, "<= 700")
    row("suite (last make test log): longest test (s; %s)" % longest, times[longest], "<= 10")
    row("suite (last make test log): tests over 10 s", sum(1 for t in times.values() if t > 10), "= 0")
    row("suite (last make test log): lower bound of its time on %d cores (s; time x PROCESSORS summed over the "
        "cores, or the longest test)" % cores, max(weighted / cores, times[longest]), "<= 50")


if __name__ == "__main__":
    main()
