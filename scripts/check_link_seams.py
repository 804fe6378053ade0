#!/usr/bin/env python3
"""Fails when a build file links with duplicate definitions allowed.

A test double takes the place of product code through a seam the test names
(kiv_link_doubles, an interface, a build of its own), never through the order
of a link that lets the linker keep the first of two definitions: a double
that lost its place would let the product code run unseen.
"""
import os
import re
import sys

FORBIDDEN = re.compile(r"(--allow-multiple-definition|-z\s*muldefs|-zmuldefs)")
SKIP_DIRS = {".git", "build", "build-fuzz", "build-asan", "build-tsan"}


def build_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name == "CMakeLists.txt" or name.endswith(".cmake") or name == "Makefile":
                yield os.path.join(folder, name)


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = []
    for path in build_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = line.split("#", 1)[0]
                if FORBIDDEN.search(code):
                    found.append("%s:%d: %s" % (os.path.relpath(path, root), number, line.strip()))
    for line in found:
        print(line)
    if found:
        print("duplicate definitions allowed in a link: use kiv_link_doubles (common/testing/test_double.h)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
