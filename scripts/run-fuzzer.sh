#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time: run-fuzzer.sh BINARY SECONDS WORKDIR [SEEDDIR]
# New corpus entries go to WORKDIR (inside the build tree), never to the seed folder.
set -eu
bin=$1 secs=$2 work=$3 seed=${4:-}
if [ ! -x "$bin" ]; then
  echo "fuzzer $bin is not built: run 'make fuzz' (or 'make test', which builds it)" >&2
  exit 1
fi
# Any sanitizer finding fails the run (the fuzz tree is also built not to
# recover from undefined behaviour); options given from outside come first,
# so that they cannot turn this off.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1"
mkdir -p "$work"
args=("$work")
[ -n "$seed" ] && [ -d "$seed" ] && args+=("$seed")
exec "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${args[@]}"
