#!/usr/bin/env bash
# Replays every fuzz target's seed corpus with coverage, lists the deliverable
# source files that no target reaches, and checks a list of parsers against
# what the replay ran.
#
#   scripts/fuzz-coverage.sh [--fuzz-dir DIR] [--work DIR] [--require LIST] [--jobs N]
#                            [--shares | --table] [--seedless] [--keep DIR]
#
#   --fuzz-dir  the fuzzers (default build-fuzz/fuzz; build them with `make fuzz`)
#   --work      also replay DIR/<target> (the corpora grown by the suite's runs,
#               e.g. build/fuzz-work)
#   --require   the parsers' list (scripts/fuzz-reach.txt): the script fails
#               when a listed file's share of edges run is below its floor, one
#               of the functions it names did not run past its entry, a target
#               runs less than its own floor of a file it exists for, a listed
#               target was not replayed, a replayed target has no floor of its
#               own, or a target's seed folder is missing or empty; and when a
#               function of a listed file under half its edges does not run and
#               no line of scripts/fuzz-unreached/ says why
#   --jobs      targets replayed at once (default 6)
#   --shares    print every listed file's share and every target's own (to
#               record new floors)
#   --table     print the listed files' shares as a Markdown table (README)
#   --seedless  replay only the empty input (what each floor must stay above)
#   --keep      leave the replays' function lines in DIR (to read what a seed ran)
#
# A replay that crashes, or does not finish, fails the script.
# Deliverable files: the .c/.cpp files under git outside sim/, tests/ and fuzz/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz_dir=$root/build-fuzz/fuzz work_dir="" require="" jobs=6 shares=0 seedless=0 keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --fuzz-dir) fuzz_dir=$2; shift 2 ;;
    --work) work_dir=$2; shift 2 ;;
    --require) require=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --shares) shares=1; shift ;;
    --table) shares=table; shift ;;
    --seedless) seedless=1; shift ;;
    --keep) keep=$2; shift 2 ;;
    *) echo "usage: $0 [--fuzz-dir DIR] [--work DIR] [--require LIST] [--jobs N] [--shares | --table] [--seedless] [--keep DIR]" >&2
       exit 2 ;;
  esac
done
[ -d "$fuzz_dir" ] || { echo "no fuzzers in $fuzz_dir: run 'make fuzz'" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-coverage.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

replay() {  # replay TARGET: its function lines into $tmp/TARGET.funcs, a failure into
           # $tmp/TARGET.failed
  local bin=$1 name seed dirs=()
  name=$(basename "$bin")
  seed=$(cat "$bin.corpus" 2>/dev/null || true)
  mkdir -p "$tmp/empty.$name"
  dirs+=("$tmp/empty.$name")  # first folder: where libFuzzer would write
  [ -n "$seed" ] && [ -d "$seed" ] && [ "$seedless" = 0 ] && dirs+=("$seed")
  [ -n "$work_dir" ] && [ -d "$work_dir/$name" ] && dirs+=("$work_dir/$name")
  local rc=0
  # Leaks are not looked for here: each target's own run in the suite starts
  # with these seeds, leak detection on (a leak check runs an input twice).
  "$bin" -runs=0 -print_coverage=1 -detect_leaks=0 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$tmp/$name." "${dirs[@]}" \
    >"$tmp/$name.log" 2>&1 || rc=$?
  grep -E '^(UN)?COVERED_FUNC:' "$tmp/$name.log" >"$tmp/$name.funcs" || true
  if [ "$rc" -ne 0 ] || ! grep -q 'Done [0-9]* runs\|INITED' "$tmp/$name.log"; then
    { echo "$name: replay failed (status $rc)"; grep -vE '^(UN)?COVERED_(FUNC|PC):|^  ' "$tmp/$name.log" | tail -30; } \
      >"$tmp/$name.failed"
  fi
}
export -f replay
export tmp work_dir seedless

bins=()
for b in "$fuzz_dir"/*; do
  [ -f "$b" ] && [ -x "$b" ] && [ -f "$b.corpus" ] && bins+=("$b")  # the kiv_add_fuzzer targets
done
[ ${#bins[@]} -gt 0 ] || { echo "no fuzzers in $fuzz_dir" >&2; exit 1; }
# Each target's seed count (into $tmp/TARGET.seeds); the targets with the
# most seeds replay first, so that the longest replays do not start last.
for b in "${bins[@]}"; do
  n=0 seed=$(cat "$b.corpus" 2>/dev/null || true)
  [ -n "$seed" ] && [ -d "$seed" ] && [ "$seedless" = 0 ] && n=$(find "$seed" -type f | wc -l)
  echo "$n" >"$tmp/$(basename "$b").seeds"
  printf '%s %s\n' "$n" "$b"
done | sort -rn | cut -d' ' -f2- |
  xargs -P "$jobs" -I{} bash -c 'replay "$1"' _ {}

cd "$root"
git ls-files '*.cpp' '*.c' | grep -vE '(^sim/|/tests?/|/fuzz/|^scripts/)' | sort >"$tmp/deliverable"
rc=0
mkdir "$tmp/replays"
mv "$tmp"/*.funcs "$tmp"/*.seeds "$tmp/replays/"
if [ -n "$keep" ]; then mkdir -p "$keep" && cp "$tmp"/replays/* "$keep"/; fi
python3 "$root/scripts/fuzz_reach.py" "$tmp/deliverable" "$tmp/replays" "$require" "$shares" \
  "$root/scripts/fuzz-unreached" || rc=1
echo "fuzz targets replayed: ${#bins[@]}"
if ls "$tmp"/*.failed >/dev/null 2>&1; then
  cat "$tmp"/*.failed
  echo "replays that failed: $(ls "$tmp"/*.failed | wc -l)"
  rc=1
fi
exit $rc
