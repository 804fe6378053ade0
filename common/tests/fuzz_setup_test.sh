#!/usr/bin/env bash
# The fuzz set-up stops on undefined behaviour: the probe target, given the
# input that overflows, must fail its run with the sanitizer's report.
#   fuzz_setup_test.sh RUN_FUZZER PROBE_BINARY WORKDIR
set -u
run=$1 probe=$2 work=$3
rm -rf "$work"
mkdir -p "$work/corpus"
trap 'rm -rf "$work"' EXIT
printf 'OVERFLOW' > "$work/corpus/overflow"
"$run" "$probe" 5 "$work/corpus" > "$work/log" 2>&1
status=$?
if [ "$status" -eq 0 ]; then
  cat "$work/log"
  echo "FAIL: the fuzz run passed over a signed overflow" >&2
  exit 1
fi
if ! grep -q "runtime error: signed integer overflow" "$work/log"; then
  cat "$work/log"
  echo "FAIL: the fuzz run failed (status $status) without the sanitizer's report" >&2
  exit 1
fi
echo "the fuzz run failed on the overflow (status $status), as it must"
