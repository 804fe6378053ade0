#!/usr/bin/env python3
"""Fails when a kivadm source includes a header of a layer above its own.

The layers, from the top, are the lines of KIVADM_DIR/layers.txt (the list
kivadm/CMakeLists.txt reads too, linking each layer's library to the ones below
it; lines starting with # are comments); each is a folder of kivadm. A source may include headers of its
own layer and of the layers below it. Tests, fuzz targets and benchmarks (the
tests/, fuzz/ and bench/ folders) reach across layers and are not checked.

Usage: check_layers.py KIVADM_DIR
"""
import os
import re
import sys

SKIPPED = {"tests", "fuzz", "bench"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(root):
    """The layer folders from the top, as the build reads them."""
    with open(os.path.join(root, "layers.txt"), encoding="utf-8") as listing:
        return [line.strip() for line in listing if re.match(r"[a-z]", line)]


def findings(root):
    root = os.path.abspath(root)
    layers = read_layers(root)
    rank = {name: i for i, name in enumerate(layers)}

    def layer_of(relative):
        first = relative.split("/", 1)[0]
        return first if first in rank else None

    for layer in layers:
        top = os.path.join(root, layer)
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = sorted(d for d in subfolders if d not in SKIPPED)
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        beside = os.path.normpath(os.path.join(folder, target))
                        if os.path.exists(beside) and beside.startswith(root + os.sep):
                            target = os.path.relpath(beside, root)
                        included = layer_of(target)
                        if included is not None and rank[included] < rank[layer]:
                            yield "%s:%d: layer %s includes \"%s\" of layer %s above it" % (
                                os.path.relpath(path, root), number, layer, match.group(1), included)


def main(argv):
    if len(argv) != 2 or not os.path.isfile(os.path.join(argv[1], "layers.txt")):
        sys.stderr.write("usage: check_layers.py KIVADM_DIR\n")
        return 2
    found = list(findings(argv[1]))
    for line in found:
        print(line)
    if found:
        print("%d include(s) from a lower layer to a higher one" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
