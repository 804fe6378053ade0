#!/usr/bin/env python3
"""Fails when a deliverable's source includes a header it must not see.

The deliverables are the folders kivadm, rovcli, dunacli, nokivfl32l, hvraid,
nvmedevlib and hostsvc. A source of one of them (tests/, fuzz/ and bench/
folders excepted: they reach the stand-ins on purpose) may include its own
headers, the shared headers of common/ (the platform library headers the
stand-ins build against among them, common/platform/) and the system's, never a header of
sim/ (the stand-ins), of a tests/ folder, or of another deliverable.

An include is resolved as the compiler would find it in this tree: beside the
including file, from the repository root, from the deliverable's folder and
from its include/ and src/ folders. An include that resolves to no file of the
tree is a system header and is not checked.

Usage: check_boundaries.py REPOSITORY_ROOT
"""
import os
import re
import sys

DELIVERABLES = ["kivadm", "rovcli", "dunacli", "nokivfl32l", "hvraid", "nvmedevlib", "hostsvc"]
SKIPPED = {"tests", "fuzz", "bench"}
SOURCES = (".cpp", ".cc", ".c", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def resolve(root, deliverable, folder, target):
    """The tree-relative path the include names, or None for a system header."""
    bases = [folder, root] + [os.path.join(root, deliverable, sub) for sub in ("", "include", "src")]
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate) and candidate.startswith(root + os.sep):
            return os.path.relpath(candidate, root).replace(os.sep, "/")
    return None


def fault(deliverable, included):
    parts = included.split("/")
    if "tests" in parts[:-1]:
        return "a test header"
    if parts[0] == "sim":
        return "a stand-in header of sim/"
    if parts[0] in DELIVERABLES and parts[0] != deliverable:
        return "a header of " + parts[0]
    return None


def findings(root):
    root = os.path.abspath(root)
    for deliverable in DELIVERABLES:
        top = os.path.join(root, deliverable)
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED)
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = resolve(root, deliverable, folder, match.group(1))
                        why = fault(deliverable, included) if included else None
                        if why:
                            yield "%s:%d: %s includes %s (%s)" % (
                                os.path.relpath(path, root), number, deliverable, why, included)


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        sys.stderr.write("usage: check_boundaries.py REPOSITORY_ROOT\n")
        return 2
    found = list(findings(argv[1]))
    for line in found:
        print(line)
    if found:
        print("%d include(s) across a deliverable's boundary" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
