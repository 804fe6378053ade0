#!/usr/bin/env python3
"""Fails when a kivadm layer archive needs a symbol only a layer above defines.

The include check (check_layers.py) sees only quoted includes; a call through
an `extern` declaration or a weak reference passes it. This check reads the
built archives with nm: every undefined symbol of a layer (weak ones counted)
that no layer at or below it defines, but a layer above does, is an upward
link. Symbols of the system libraries are defined by no layer and pass.

The order of the layers is kivadm/layers.txt, read as check_layers.py reads
it; a layer's folder kivcommon builds the archive named common.

Usage: check_layer_links.py NM LAYER=ARCHIVE...
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

ARCHIVE_NAMES = {"kivcommon": "common"}
KIVADM_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "kivadm")


def layer_order():
    """The archive names of the layers, from the top."""
    return [ARCHIVE_NAMES.get(layer, layer) for layer in check_layers.read_layers(KIVADM_DIR)]


def symbols(nm, archive):
    """The symbols the archive defines and the ones it leaves undefined."""
    listing = subprocess.run([nm, "-g", "--format=posix", archive], check=True,
                             stdout=subprocess.PIPE, universal_newlines=True).stdout
    defined, undefined = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        # Member headers ("archive[member.o]:") and blank lines carry no type.
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U" or (kind in ("w", "v") and len(fields) == 2):
            undefined.add(name)
        elif kind not in ("w", "v") or len(fields) > 2:
            defined.add(name)
    return defined, undefined - defined


def demangle(name):
    try:
        return subprocess.run(["c++filt", name], check=True, stdout=subprocess.PIPE,
                              universal_newlines=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return name


def findings(nm, archives):
    order = layer_order()
    present = [layer for layer in order if layer in archives]
    tables = {layer: symbols(nm, archives[layer]) for layer in present}
    for rank, layer in enumerate(present):
        below = set()
        for lower in present[rank:]:
            below |= tables[lower][0]
        for name in sorted(tables[layer][1] - below):
            above = [upper for upper in present[:rank] if name in tables[upper][0]]
            if above:
                yield "layer %s needs %s, defined only by layer %s above it" % (
                    layer, demangle(name), ", ".join(above))


def main(argv):
    if len(argv) < 3 or any("=" not in pair for pair in argv[2:]):
        sys.stderr.write("usage: check_layer_links.py NM LAYER=ARCHIVE...\n")
        return 2
    archives = dict(pair.split("=", 1) for pair in argv[2:])
    order = set(layer_order())
    unknown = sorted(set(archives) - order)
    if unknown:
        sys.stderr.write("layers not in kivadm/layers.txt: %s\n" % ", ".join(unknown))
        return 2
    found = list(findings(argv[1], archives))
    for line in found:
        print(line)
    if found:
        print("%d symbol(s) linked from a lower layer to a higher one" % len(found))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
