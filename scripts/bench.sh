#!/usr/bin/env bash
# make bench: runs every executable scripts/bench/*.sh and scripts/bench/*.py
# in name order with the absolute build folder as $1 and prints the lines
# they write, "measure<TAB>value<TAB>goal" ("-" for no goal), as one table.
# A goal of the form "<= N", ">= N", "< N", "> N" or "= N" (or a bare N,
# meaning = N) is checked against a numeric value; the table says whether it
# is met. A value may be the rounds of a noisy measure, numbers separated by
# blanks: the row is judged on their median and shows their range. A value
# that is not a number ("?"), and a script that fails, are "not measured",
# counted apart from the unmet goals.
# Exit status: 1 when a goal is not met, else 2 when something could not be
# measured, else 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd) || { echo "bench: no build folder ${1:-build}" >&2; exit 2; }
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
while IFS= read -r script; do
  name=$(basename "$script")
  echo "bench: $name" >&2
  if ! "$script" "$build" >>"$rows"; then
    echo "bench: $name failed" >&2
    printf '%s: the script failed (its messages above)\t?\t-\n' "$name" >>"$rows"
  fi
done < <(find "$here/bench" -maxdepth 1 -type f \( -name '*.sh' -o -name '*.py' \) -perm -u+x | LC_ALL=C sort)
python3 - "$rows" "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores" <<'PY'
import re, sys

NUMBER = r"[-+]?[0-9][0-9,]*(?:\.[0-9]+)?"


def number(text):
    return float(text.replace(",", ""))


def judge(value, goal):
    """(value as shown, verdict): verdict "yes", "NO", "-" (no goal) or "not measured"."""
    rounds = value.split()
    if not rounds or not all(re.fullmatch(NUMBER, r) for r in rounds):
        return value, "not measured"
    shown = value
    if len(rounds) > 1:
        v = sorted(number(r) for r in rounds)
        median = v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2
        shown = "%.2f (median of %d: %.2f-%.2f)" % (median, len(v), v[0], v[-1])
    else:
        median = number(rounds[0])
    m = re.fullmatch(r"\s*(<=|>=|==|=|<|>)?\s*(" + NUMBER + r")\s*", goal)
    if not m:
        return shown, "-"
    op, g = m.group(1) or "=", number(m.group(2))
    close = abs(median - g) <= 1e-9 * max(1.0, abs(g))
    ok = {"<=": median <= g, ">=": median >= g, "<": median < g, ">": median > g, "=": close, "==": close}[op]
    return shown, "yes" if ok else "NO"


table = [("measure", "value", "goal", "met")]
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    line = line.rstrip("\n")
    if not line.strip():
        continue
    parts = line.split("\t")
    if len(parts) != 3:
        table.append((line, "?", "-", "not measured"))
        continue
    measure, value, goal = parts
    shown, verdict = judge(value.strip(), goal.strip())
    table.append((measure, shown, goal, verdict))
widths = [max(len(r[i]) for r in table) for i in range(4)]
for n, r in enumerate(table):
    print("  ".join(c.ljust(widths[i]) if i != 1 else c.rjust(widths[i]) for i, c in enumerate(r)).rstrip())
    if n == 0:
        print("  ".join("-" * w for w in widths))
unmet = sum(r[3] == "NO" for r in table[1:])
unmeasured = sum(r[3] == "not measured" for r in table[1:])
print()
print("load average (1, 5, 15 min) at the end: %s" % sys.argv[2])
print("goals not met: %d" % unmet)
print("rows not measured: %d" % unmeasured)
sys.exit(1 if unmet else 2 if unmeasured else 0)
PY
