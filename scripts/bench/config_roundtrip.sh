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
  # Requests that repeat an earlier identical one (the same call and request
  # bytes), and the extended-configuration read sequences (a read from offset
  # 0) per token and index read.
  # A 50 ms pause with no write request since the previous pause followed a
  # key that sent none. Write requests: the typed writes, the raw Set System
  # Boot Options and Set System Info Parameters, the OEM cap switch setting,
  # reading clears and SD card changes, and the middleware's config commands.
  # Expected sequences: the first read of each token and index, and the first
  # read after each successful write to it (the write drops the group's
  # cache); any other read sequence is one the cache should have spared.
  read -r repeats sequences tokens idle expected < <(python3 - "$work/journal" <<'PY'
import re, sys
seen, repeats, starts, tokens = set(), 0, 0, set()
stale, expected = {}, 0
write = re.compile(r"^typed QZHIPM(Set|ChassisControl|ClearSEL)"
                   r"|^raw .*netfn=(00 cmd=08|06 cmd=58|30 cmd=9D) "
                   r"|^raw .*netfn=30 cmd=BA .*req=00"
                   r"|^raw .*netfn=30 cmd=A4 .*req=(01|12|13|14|20|22|23)"
                   r"|^raw .*netfn=30 cmd=D2 .*req=[0-9A-F]{12}" + "kivadm config".encode().hex().upper())
wrote, idle = False, 0
for line in open(sys.argv[1]):
    if line.strip() == "sleep us=50000":
        idle += not wrote
        wrote = False
        continue
    wrote = wrote or bool(write.search(line))
    if not line.startswith(("typed ", "raw ")):
        continue
    fields = [f for f in line.split() if not f.startswith(("status=", "ret=", "cc=", "recv=", "rsp="))]
    request = " ".join(fields)
    repeats += request in seen
    seen.add(request)
    m = re.search(r"QZHIPMGetKIVExtendedConfigParameter .*req=([0-9A-F]{4})([0-9A-F]{4})", line)
    if m:
        tokens.add(m.group(1))
        if m.group(2) == "0000":
            starts += 1
            expected += stale.get(m.group(1), True)
            stale[m.group(1)] = False
    m = re.search(r"QZHIPMSetKIVExtendedConfigParameter .*req=([0-9A-F]{4}).* status=0+ ", line)
    if m:
        stale[m.group(1)] = True
print(repeats, starts, len(tokens), idle, expected)
PY
)
  return 0  # grep -c answers 1 for a count of 0
}
per() { python3 -c "import sys; a, b = map(int, sys.argv[1:]); print('%.2f' % (a / b) if b else '-')" "$1" "$2"; }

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
printf 'getconfig -f token read sequences per token and index read (%s read)\t%s\t= 1.0\n' "$tokens" \
  "$(per "$sequences" "$tokens")"
printf 'getconfig -f requests repeating an earlier identical request\t%s\t-\n' "$repeats"

counted config -f "$work/a.cfg" || fail "recorded config -f"
printf 'config -f wall time (ms)\t%s\t-\n' "$restore_ms"
printf 'config -f controller requests\t%s\t-\n' "$requests"
printf 'config -f controller write requests\t%s\t-\n' "$controller_writes"
printf 'config -f writes sent\t%s\t-\n' "$writes"
printf 'config -f requests repeating an earlier identical request\t%s\t-\n' "$repeats"
printf 'config -f token read sequences (%s token and index pairs read; goal: one per pair and one after each write to it)\t%s\t= %s\n' \
  "$tokens" "$sequences" "$expected"
printf 'config -f 50 ms pauses (goal: at most the writes sent)\t%s\t<= %s\n' "$pauses" "$writes"
printf 'config -f pauses after a key that sent no write request\t%s\t0\n' "$idle"
[ "$pauses" -le "$writes" ] && [ "$idle" -eq 0 ]
