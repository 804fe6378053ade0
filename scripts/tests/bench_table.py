#!/usr/bin/env python3
"""The bench runner's table (scripts/bench.sh) over bench folders made here:
each case's rows, the verdict of each row, the counts at the table's end and
the exit status.

    bench_table.py SOURCE_DIR
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])

CASES = [
    # (name, scripts {file: rows or None for a failing script}, [(measure, shown value, verdict)], unmet,
    #  not measured, exit status)
    ("every goal met", {"a.sh": "one\t1.2\t<= 1.3\ntwo\t32,768\t= 32768\nthree\t5\t-\n"},
     [("one", "1.2", "yes"), ("two", "32,768", "yes"), ("three", "5", "-")], 0, 0, 0),
    ("an unmet goal fails the run", {"a.sh": "one\t1.4\t<= 1.3\ntwo\t0.9\t>= 0.85\n"},
     [("one", "1.4", "NO"), ("two", "0.9", "yes")], 1, 0, 1),
    ("rounds are judged on their median, not their mean or last",
     {"a.sh": "r\t1.0 2.0 1.2 1.9 1.1\t<= 1.3\ns\t1 1 3 3\t<= 1.9\n"},
     [("r", "1.20 (median of 5: 1.00-2.00)", "yes"), ("s", "2.00 (median of 4: 1.00-3.00)", "NO")], 1, 0, 1),
    ("a value that is not a number is not measured, apart from unmet",
     {"a.sh": "f\t?\t>= 2000\ng\t7\t<= 5\n"}, [("f", "?", "not measured"), ("g", "7", "NO")], 1, 1, 1),
    ("not measured alone exits 2", {"a.sh": "f\t?\t>= 2000\nbad line\n"},
     [("f", "?", "not measured"), ("bad line", "?", "not measured")], 0, 2, 2),
    ("a failing script shows as a row not measured", {"a.sh": "one\t1\t= 1\n", "b.py": None},
     [("one", "1", "yes"), ("b.py: the script failed (its messages above)", "?", "not measured")], 0, 1, 2),
]


def run(scripts):
    top = tempfile.mkdtemp(prefix="bench_table_")
    try:
        os.mkdir(os.path.join(top, "bench"))
        shutil.copy(os.path.join(SOURCE, "scripts", "bench.sh"), top)
        for name, rows in scripts.items():
            path = os.path.join(top, "bench", name)
            with open(path, "w") as f:
                if rows is None:
                    f.write("#!/bin/sh\necho 'half a row' >&2\nexit 3\n")
                else:
                    f.write("#!/bin/sh\ncat <<'ROWS'\n%sROWS\n" % rows)
            os.chmod(path, 0o755)
        r = subprocess.run([os.path.join(top, "bench.sh"), top], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return r.returncode, r.stdout.decode()
    finally:
        shutil.rmtree(top)


def main():
    failures = []
    # Each case's runner in a folder of its own, the runs side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        results = list(pool.map(run, [case[1] for case in CASES]))
    for (name, scripts, rows, unmet, unmeasured, status), (got_status, out) in zip(CASES, results):
        lines = out.splitlines()
        table = {}
        for line in lines[2:]:
            if not line.strip():
                break
            cells = [c for c in line.split("  ") if c.strip()]
            table[cells[0].strip()] = (cells[1].strip(), cells[-1].strip())
        want = {m: (v, verdict) for m, v, verdict in rows}
        if table != want:
            failures.append("%s: table %r, want %r" % (name, table, want))
        for label, count in (("goals not met", unmet), ("rows not measured", unmeasured)):
            if "%s: %d" % (label, count) not in lines:
                failures.append("%s: no line '%s: %d' in\n%s" % (name, label, count, out))
        if not any(l.startswith("load average (1, 5, 15 min) at the end: ") for l in lines):
            failures.append("%s: no load average line" % name)
        if got_status != status:
            failures.append("%s: exit %d, want %d" % (name, got_status, status))
    for f in failures:
        print(f)
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
