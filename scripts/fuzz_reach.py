"""What the fuzz replays ran, per deliverable file (scripts/fuzz-coverage.sh).

Reads libFuzzer's -print_coverage function lines on standard input:

    COVERED_FUNC: hits: 4 edges: 12/66 Name(args) /path/file.cpp:71
    UNCOVERED_FUNC: hits: 0 edges: 0/51 Name(args) /path/file.cpp:53

Arguments: the list of deliverable files, the parsers' list (or ""), and "1" to
print the share of every listed file. A function linked into several targets
counts with the most edges any one of them ran.

The parsers' list, one file a line ('#' starts a comment):

    path  FLOOR%  [Function ...]   fuzzed: at least FLOOR % of the file's edges
                                   run, and each named function runs (a name
                                   as the demangler gives it, without its
                                   arguments and "(anonymous namespace)::")
    path  --  reason               a parser no target runs, and why
"""

import os
import re
import sys

LINE = re.compile(r"^(UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) (.*) (\S+):\d+$")
ANON = "(anonymous namespace)::"


def bare(name):
    """The function's name without its arguments and anonymous namespaces."""
    name = name.replace(ANON, "")
    depth = 0
    for i, c in enumerate(name):
        if c == "(" and depth == 0 and i > 0 and not name.startswith("operator()", max(0, i - 8)):
            return name[:i]
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
    return name


def main():
    files = [l.strip() for l in open(sys.argv[1]) if l.strip()]
    listing = sys.argv[2]
    show = sys.argv[3] == "1"
    # (file, function, where) -> [most edges run, edges]
    funcs = {}
    for line in sys.stdin:
        m = LINE.match(line.rstrip("\n"))
        if not m:
            continue
        path = os.path.normpath(m.group(5))
        owner = None
        for f in files:
            if path == f or path.endswith("/" + f):
                owner = f
                break
        if owner is None:
            continue
        key = (owner, m.group(4))
        ran, total = int(m.group(2)), int(m.group(3))
        seen = funcs.setdefault(key, [0, total])
        seen[0] = max(seen[0], ran)
        seen[1] = max(seen[1], total)

    per_file = {}
    ran_funcs = {}
    for (f, name), (ran, total) in funcs.items():
        t = per_file.setdefault(f, [0, 0])
        t[0] += ran
        t[1] += total
        if ran > 0:
            ran_funcs.setdefault(f, set()).add(bare(name))
    reached = sorted(f for f in files if f in ran_funcs)
    unreached = [f for f in files if f not in ran_funcs]
    print("deliverable files reached: %d of %d" % (len(reached), len(files)))
    print("not reached:")
    for f in unreached:
        print("  " + f)
    if not listing:
        return 0

    faults = []
    shown = []
    listed = set()
    for number, raw in enumerate(open(listing), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        path = words[0]
        where = "%s:%d" % (listing, number)
        if path in listed:
            faults.append("%s: %s listed twice" % (where, path))
        listed.add(path)
        if path not in files:
            faults.append("%s: %s is not a deliverable source file" % (where, path))
            continue
        if len(words) >= 2 and words[1] == "--":
            if len(words) < 3:
                faults.append("%s: %s: say why it is not fuzzed" % (where, path))
            continue
        if len(words) < 2 or not re.fullmatch(r"\d+(\.\d+)?%", words[1]):
            faults.append("%s: %s: an edge floor (N%%) or -- and a reason" % (where, path))
            continue
        floor = float(words[1][:-1])
        ran, total = per_file.get(path, [0, 0])
        share = 100.0 * ran / total if total else 0.0
        shown.append("  %-64s %5.1f%% (floor %s)" % (path, share, words[1]))
        if share < floor:
            faults.append("%s: %.1f%% of its edges run, below its floor %s" % (path, share, words[1]))
        for fn in words[2:]:
            if fn not in ran_funcs.get(path, set()):
                faults.append("%s: %s did not run" % (path, fn))
    if show:
        print("edge shares of the listed files:")
        print("\n".join(shown))
    if faults:
        print("parsers' list not met:")
        for f in faults:
            print("  " + f)
        return 1
    print("every parser of %s is reached as listed" % listing)
    return 0


if __name__ == "__main__":
    sys.exit(main())
