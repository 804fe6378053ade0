#!/usr/bin/env bash
# make bench: runs every executable scripts/bench/*.sh and scripts/bench/*.py
# in name order with the absolute build folder as $1 and prints the lines
# they write, "measure<TAB>value<TAB>goal" ("-" for no goal), as one table.
# A goal of the form "<= N", ">= N", "< N", "> N" or "= N" (or a bare N,
# meaning = N) is checked against a numeric value; the table says whether it
# is met.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd) || { echo "bench: no build folder ${1:-build}" >&2; exit 2; }
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
status=0
while IFS= read -r script; do
  echo "bench: $(basename "$script")" >&2
  if ! "$script" "$build" >>"$rows"; then
    echo "bench: $(basename "$script") failed" >&2
    status=1
  fi
done < <(find "$here/bench" -maxdepth 1 -type f \( -name '*.sh' -o -name '*.py' \) -perm -u+x | LC_ALL=C sort)
python3 - "$rows" <<'PY' || status=1
import re, sys

rows = []
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if not line.strip():
        continue
    parts = line.split("\t")
    if len(parts) != 3:
        rows.append((line, "?", "-", "malformed"))
        continue
    rows.append(tuple(parts) + (None,))


def met(value, goal):
    m = re.fullmatch(r"\s*(<=|>=|==|=|<|>)?\s*([-+]?[0-9][0-9,]*(?:\.[0-9]+)?)\s*", goal)
    try:
        v = float(value.replace(",", ""))
    except ValueError:
        return "-"
    if not m:
        return "-"
    op, g = m.group(1) or "=", float(m.group(2).replace(",", ""))
    ok = {"<=": v <= g, ">=": v >= g, "<": v < g, ">": v > g,
          "=": abs(v - g) <= 1e-9 * max(1.0, abs(g)), "==": abs(v - g) <= 1e-9 * max(1.0, abs(g))}[op]
    return "yes" if ok else "NO"


table = [("measure", "value", "goal", "met")]
for measure, value, goal, note in rows:
    table.append((measure, value, goal, note or met(value, goal)))
widths = [max(len(r[i]) for r in table) for i in range(4)]
for n, r in enumerate(table):
    print("  ".join(c.ljust(widths[i]) if i != 1 else c.rjust(widths[i]) for i, c in enumerate(r)).rstrip())
    if n == 0:
        print("  ".join("-" * w for w in widths))
PY
exit $status
