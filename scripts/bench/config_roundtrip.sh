#!/bin/bash
# Whole-configuration save (getconfig -f) and restore (config -f) in local
# mode against the simulated controller on a fresh state of its own.
# Prints: measure<TAB>value<TAB>goal
set -u
build=${1:?usage: config_roundtrip.sh <build dir>}
kivadm=$build/bin/kivadm
ctl=$build/lib/sim/kivsimctl
rec=$build/lib/sim/sleeprec/libkivsleeprec.so
work=$(mktemp -d "${TMPDIR:-/tmp}/kiv_bench_cfg.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export KIV_SIM_STATE=$work/controller.state
export LD_LIBRARY_PATH=$build/lib/sim/qzhipm

now_ms() { date +%s%3N; }
# One run of kivadm: its wall time in ms on the first line of $work/time.
timed() {
  local start end
  start=$(now_ms)
  "$kivadm" "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  end=$(now_ms)
  echo $((end - start)) >"$work/time"
  return $rc
}
# Requests, 50 ms pauses and object writes of one recorded run (sleeps journalled, not slept).
counted() {
  "$ctl" journal-clear
  LD_PRELOAD=$rec "$kivadm" -d "$@" >"$work/trace" 2>&1 || return 1
  "$ctl" journal >"$work/journal"
  requests=$(grep -cE '^(typed|raw) ' "$work/journal")
  controller_writes=$(grep -cE '^typed QZHIPMSet' "$work/journal")
  pauses=$(grep -c '^sleep us=50000$' "$work/journal")
  writes=$(grep -c ' written$' "$work/trace")
  return 0  # grep -c answers 1 for a count of 0
}

"$ctl" reset || exit 1
fail() { echo "config_roundtrip: $1 failed:" >&2; cat "$work/err" >&2; exit 1; }
timed getconfig -f "$work/a.cfg" || fail "getconfig -f"
save_ms=$(cat "$work/time")
timed config -f "$work/a.cfg" || fail "config -f"
restore_ms=$(cat "$work/time")

counted getconfig -f "$work/b.cfg" || fail "recorded getconfig -f"
printf 'getconfig -f wall time (ms)\t%s\t-\n' "$save_ms"
printf 'getconfig -f controller requests\t%s\t-\n' "$requests"
printf 'getconfig -f writes sent\t%s\t0\n' "$writes"
printf 'getconfig -f 50 ms pauses\t%s\t0\n' "$pauses"

counted config -f "$work/a.cfg" || fail "recorded config -f"
printf 'config -f wall time (ms)\t%s\t-\n' "$restore_ms"
printf 'config -f controller requests\t%s\t-\n' "$requests"
printf 'config -f controller write requests\t%s\t-\n' "$controller_writes"
printf 'config -f writes sent\t%s\t-\n' "$writes"
printf 'config -f 50 ms pauses\t%s\t<= %s (writes sent)\n' "$pauses" "$writes"
[ "$pauses" -le "$writes" ]
