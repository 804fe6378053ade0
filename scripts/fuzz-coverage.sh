#!/usr/bin/env bash
# Replays every fuzz target's seed corpus with coverage and lists the
# deliverable source files that no target reaches.
#
#   scripts/fuzz-coverage.sh [--fuzz-dir DIR] [--work DIR] [--require LIST] [--jobs N]
#
#   --fuzz-dir  the fuzzers (default build-fuzz/fuzz; build them with `make fuzz`)
#   --work      also replay DIR/<target> (the corpora grown by the suite's runs,
#               e.g. build/fuzz-work)
#   --require   a file of source paths (one a line, '#' comments) that must be
#               reached: the script fails when one is not
#   --jobs      targets replayed at once (default 6)
#
# Deliverable files: the .c/.cpp files under git outside sim/, tests/ and fuzz/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=$root/build-fuzz/fuzz work_dir="" require="" jobs=6
while [ $# -gt 0 ]; do
  case $1 in
    --fuzz-dir) fuzz_dir=$2; shift 2 ;;
    --work) work_dir=$2; shift 2 ;;
    --require) require=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "usage: $0 [--fuzz-dir DIR] [--work DIR] [--require LIST] [--jobs N]" >&2; exit 2 ;;
  esac
done
[ -d "$fuzz_dir" ] || { echo "no fuzzers in $fuzz_dir: run 'make fuzz'" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-coverage.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

replay() {  # replay TARGET: its covered-function lines into $tmp/TARGET.cov
  local bin=$1 name seed dirs=()
  name=$(basename "$bin")
  seed=$(cat "$bin.corpus" 2>/dev/null || true)
  mkdir -p "$tmp/empty.$name"
  dirs+=("$tmp/empty.$name")  # first folder: where libFuzzer would write
  [ -n "$seed" ] && [ -d "$seed" ] && dirs+=("$seed")
  [ -n "$work_dir" ] && [ -d "$work_dir/$name" ] && dirs+=("$work_dir/$name")
  "$bin" -runs=0 -print_coverage=1 -timeout=20 -rss_limit_mb=2048 "${dirs[@]}" \
    >"$tmp/$name.log" 2>&1 || echo "$name: replay failed (see below)" >&2
  grep '^COVERED_FUNC:' "$tmp/$name.log" | sed 's/.* \([^ ]*\):[0-9]*$/\1/' | sort -u >"$tmp/$name.cov" || true
  if ! grep -q 'Done [0-9]* runs\|INITED\|DONE' "$tmp/$name.log"; then tail -20 "$tmp/$name.log" >&2; fi
}
export -f replay
export tmp work_dir

bins=()
for b in "$fuzz_dir"/*; do
  [ -f "$b" ] && [ -x "$b" ] && bins+=("$b")
done
[ ${#bins[@]} -gt 0 ] || { echo "no fuzzers in $fuzz_dir" >&2; exit 1; }
printf '%s\n' "${bins[@]}" | xargs -P "$jobs" -I{} bash -c 'replay "$1"' _ {}

# Covered paths as the compiler saw them (build-relative, with ..): normalise
# and match by the path below the source root.
cd "$root"
git ls-files '*.cpp' '*.c' | grep -vE '(^sim/|/tests?/|/fuzz/|^scripts/)' | sort >"$tmp/deliverable"
cat "$tmp"/*.cov | python3 -c '
import os, sys
files = [l.strip() for l in open(sys.argv[1]) if l.strip()]
seen = set()
for line in sys.stdin:
    p = os.path.normpath(line.strip())
    for f in files:
        if p == f or p.endswith("/" + f):
            seen.add(f)
for f in files:
    if f in seen:
        print(f)
' "$tmp/deliverable" | sort -u >"$tmp/reached"
comm -23 "$tmp/deliverable" "$tmp/reached" >"$tmp/unreached"

echo "fuzz targets replayed: ${#bins[@]}"
echo "deliverable files reached: $(wc -l <"$tmp/reached") of $(wc -l <"$tmp/deliverable")"
echo "not reached:"
sed 's/^/  /' "$tmp/unreached"

rc=0
if [ -n "$require" ]; then
  missing=$(grep -v '^\s*#' "$require" | grep -v '^\s*$' | sort -u | comm -23 - "$tmp/reached")
  if [ -n "$missing" ]; then
    echo "required but not reached:"
    echo "$missing" | sed 's/^/  /'
    rc=1
  else
    echo "every file of $require is reached"
  fi
fi
exit $rc
