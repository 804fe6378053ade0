"""What the fuzz replays ran, per deliverable file (scripts/fuzz-coverage.sh).

    fuzz_reach.py DELIVERABLE REPLAYS LIST SHOW [UNREACHED]

DELIVERABLE lists the deliverable files. REPLAYS is a folder holding, per fuzz
target T, T.funcs (libFuzzer's -print_coverage function lines of its replay)
and T.seeds (how many seed files its replay started from):

    COVERED_FUNC: hits: 4 edges: 12/66 Name(args) /path/file.cpp:71
    UNCOVERED_FUNC: hits: 0 edges: 0/51 Name(args) /path/file.cpp:53

LIST is the parsers' list (or ""). SHOW is "1" to print the share of every
listed file, "table" to print the list's files and shares as a Markdown table.
A function linked into several targets counts with the most edges any one of
them ran.

The parsers' list, one entry a line ('#' starts a comment):

    path  FLOOR%  [Function ...]   fuzzed: all targets together run at least
                                   FLOOR % of the file's edges, and each named
                                   function runs more than its entry edge (a
                                   name as the demangler gives it, without its
                                   arguments and "(anonymous namespace)::")
    path  --  reason               a file no target runs, and why
    target NAME  path FLOOR%       what target NAME exists for: its replay
                                   alone runs at least FLOOR % of the file's
                                   edges

Every replayed target needs a "target" line of its own, every "target" line a
replayed target with seeds: a lost target or an emptied seed folder fails.

UNREACHED is a folder of files that say why a function of a fuzzed file does
not run. A file named A-B.txt holds the lines of the listed files under A/B/
(A.txt of those under A/); its lines are

    path  Function [Function ...]  --  why the seeds do not run it, and what
                                       would (names as above, without
                                       "[abi:cxx11]")

For every listed file whose share is below half its edges, each of its
functions with more than one edge that runs no more than its entry edge needs
a line; a line naming a function the file does not have, or one that runs past
its entry, fails (drop it).
"""

import os
import re
import sys

LINE = re.compile(r"^(UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) (.*) (\S+):\d+$")
ANON = "(anonymous namespace)::"
THUNKS = ("non-virtual thunk to ", "virtual thunk to ")
FLOOR = re.compile(r"\d+(\.\d+)?%")
HALF = 50.0
STATIC_INIT = ("_GLOBAL__sub_I", "__cxx_global_var_init")  # what the loader runs, not a reader


def bare(name):
    """The function's name without its arguments and anonymous namespaces."""
    name = name.replace(ANON, "").replace("[abi:cxx11]", "")
    for thunk in THUNKS:  # a thunk counts with the function it adjusts for
        if name.startswith(thunk):
            name = name[len(thunk):]
    depth = 0
    for i, c in enumerate(name):
        if c == "(" and depth == 0 and i > 0 and not name.startswith("operator()", max(0, i - 8)):
            return name[:i]
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
    return name


def owner_of(path, files, cache):
    """The deliverable file a coverage line's path names, or None."""
    if path not in cache:
        norm = os.path.normpath(path)
        cache[path] = next((f for f in files if norm == f or norm.endswith("/" + f)), None)
    return cache[path]


def read_replay(stream, files, cache):
    """(file, function) -> [edges run, edges] of one target's replay."""
    funcs = {}
    for line in stream:
        m = LINE.match(line.rstrip("\n"))
        if not m:
            continue
        owner = owner_of(m.group(5), files, cache)
        if owner is None:
            continue
        seen = funcs.setdefault((owner, m.group(4)), [0, int(m.group(3))])
        seen[0] = max(seen[0], int(m.group(2)))
        seen[1] = max(seen[1], int(m.group(3)))
    return funcs


def shares(funcs):
    """file -> [edges run, edges]."""
    per_file = {}
    for (f, _), (ran, total) in funcs.items():
        t = per_file.setdefault(f, [0, 0])
        t[0] += ran
        t[1] += total
    return per_file


def percent(pair):
    return 100.0 * pair[0] / pair[1] if pair[1] else 0.0


def unreached_faults(folder, files, per_file, ran_funcs, fuzzed):
    """What the folder of reasons leaves unsaid, or says of a function that runs."""
    faults = []
    said = {}  # path -> {function: where}
    for entry in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not entry.endswith(".txt"):
            continue
        prefix = entry[: -len(".txt")].replace("-", "/") + "/"
        listing = os.path.join(folder, entry)
        for number, raw in enumerate(open(listing), 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            where = "%s:%d" % (listing, number)
            if "--" not in words or words.index("--") < 2 or words.index("--") == len(words) - 1:
                faults.append("%s: a line is: path Function [Function ...] -- why" % where)
                continue
            path, names = words[0], words[1 : words.index("--")]
            if not path.startswith(prefix):
                faults.append("%s: %s is not under %s" % (where, path, prefix))
                continue
            if path not in files:
                faults.append("%s: %s is not a deliverable source file" % (where, path))
                continue
            for fn in names:
                ran, total = ran_funcs.get(path, {}).get(fn, [0, 0])
                if total == 0:
                    faults.append("%s: %s has no function %s" % (where, path, fn))
                elif ran > 1:
                    faults.append("%s: %s runs now (%d of %d edges): drop it" % (where, fn, ran, total))
                said.setdefault(path, {})[fn] = where
    for path in fuzzed:
        if percent(per_file.get(path, [0, 0])) >= HALF:
            continue
        unsaid = sorted(fn for fn, (ran, total) in ran_funcs.get(path, {}).items()
                        if total > 1 and ran <= 1 and fn not in said.get(path, {})
                        and not fn.startswith(STATIC_INIT))
        for fn in unsaid:
            faults.append("%s: %s does not run in a file under half its edges: reach it or say why"
                          % (path, fn))
    return faults


def main():
    files = [l.strip() for l in open(sys.argv[1]) if l.strip()]
    replays, listing, show = sys.argv[2], sys.argv[3], sys.argv[4]
    cache = {}
    targets = {}  # name -> (file, function) -> [run, edges]
    seeds = {}
    for entry in sorted(os.listdir(replays)):
        if entry.endswith(".funcs"):
            name = entry[: -len(".funcs")]
            with open(os.path.join(replays, entry)) as stream:
                targets[name] = read_replay(stream, files, cache)
            seeds_file = os.path.join(replays, name + ".seeds")
            seeds[name] = int(open(seeds_file).read().strip() or 0) if os.path.exists(seeds_file) else 0
    funcs = {}
    for t in targets.values():
        for key, (ran, total) in t.items():
            seen = funcs.setdefault(key, [0, total])
            seen[0] = max(seen[0], ran)
            seen[1] = max(seen[1], total)
    per_file = shares(funcs)
    ran_funcs = {}  # file -> {bare name: [most edges run, edges]}
    for (f, name), (ran, total) in funcs.items():
        seen = ran_funcs.setdefault(f, {}).setdefault(bare(name), [0, 0])
        seen[0] = max(seen[0], ran)
        seen[1] = max(seen[1], total)
    reached = [f for f in files if per_file.get(f, [0, 0])[0] > 0]
    print("deliverable files reached: %d of %d" % (len(reached), len(files)))
    print("not reached:")
    for f in files:
        if per_file.get(f, [0, 0])[0] == 0:
            print("  " + f)
    if not listing:
        return 0

    faults = []
    rows = []  # (path, share, floor or reason)
    listed = set()
    own = {}  # target -> [(path, floor, where)]
    for number, raw in enumerate(open(listing), 1):
        words = raw.split("#", 1)[0].split()
        if not words:
            continue
        where = "%s:%d" % (listing, number)
        if words[0] == "target":
            if len(words) != 4 or not FLOOR.fullmatch(words[3]):
                faults.append("%s: a target's line is: target NAME path FLOOR%%" % where)
            elif words[2] not in files:
                faults.append("%s: %s is not a deliverable source file" % (where, words[2]))
            else:
                own.setdefault(words[1], []).append((words[2], float(words[3][:-1]), where))
            continue
        path = words[0]
        if path in listed:
            faults.append("%s: %s listed twice" % (where, path))
        listed.add(path)
        if path not in files:
            faults.append("%s: %s is not a deliverable source file" % (where, path))
            continue
        if len(words) >= 2 and words[1] == "--":
            if len(words) < 3:
                faults.append("%s: %s: say why it is not fuzzed" % (where, path))
            rows.append((path, percent(per_file.get(path, [0, 0])), "-- " + " ".join(words[2:])))
            continue
        if len(words) < 2 or not FLOOR.fullmatch(words[1]):
            faults.append("%s: %s: an edge floor (N%%) or -- and a reason" % (where, path))
            continue
        floor = float(words[1][:-1])
        share = percent(per_file.get(path, [0, 0]))
        rows.append((path, share, words[1]))
        if share < floor:
            faults.append("%s: %.1f%% of its edges run, below its floor %s" % (path, share, words[1]))
        for fn in words[2:]:
            ran, total = ran_funcs.get(path, {}).get(fn, [0, 0])
            if total <= 1:
                faults.append("%s: %s has %s: name a function that reads the input"
                              % (path, fn, "one edge" if total else "no edges here"))
            elif ran <= 1:
                faults.append("%s: %s ran %s" % (path, fn, "only its entry edge" if ran else "not at all"))

    if len(sys.argv) > 5 and sys.argv[5]:
        faults += unreached_faults(sys.argv[5], files, per_file, ran_funcs,
                                   [r[0] for r in rows if not r[2].startswith("--")])

    target_rows = []
    for name in sorted(set(own) | set(targets)):
        if name not in targets:
            faults.append("%s: target %s was not replayed (not built, or lost)" % (own[name][0][2], name))
            continue
        if name not in own:
            faults.append("target %s has no floor of its own: list the files it exists for" % name)
            continue
        if seeds[name] == 0:
            faults.append("target %s: its seed folder is missing or empty" % name)
        mine = shares(targets[name])
        for path, floor, where in own[name]:
            share = percent(mine.get(path, [0, 0]))
            target_rows.append("  %-36s %-56s %5.1f%% (floor %g%%)" % (name, path, share, floor))
            if share < floor:
                faults.append("%s: target %s runs %.1f%% of %s, below its floor %g%%"
                              % (where, name, share, path, floor))

    if show == "1":
        print("edge shares of the listed files:")
        for path, share, floor in rows:
            print("  %-64s %5.1f%% (floor %s)" % (path, share, floor if not floor.startswith("--") else "--"))
        print("each target's own share of the files it exists for:")
        print("\n".join(target_rows))
    elif show == "table":
        print("| File | Edges run | Floor or why not fuzzed |")
        print("|---|---:|---|")
        for path, share, floor in sorted(rows):
            print("| `%s` | %.0f %% | %s |" % (path, share, floor.replace("|", "/")))
    if faults:
        print("parsers' list not met:")
        for f in faults:
            print("  " + f)
        return 1
    print("every parser of %s is reached as listed, every target (%d) runs its own floors"
          % (listing, len(targets)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
