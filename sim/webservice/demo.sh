#!/usr/bin/env bash
# Demo of kivadm's remote mode: starts the simulated controller web service,
# saves its configuration, changes two values and restores the save remotely
# (trusting the service's test CA only), shows a group, the information and
# the log count, and stops it.  Usage: sim/webservice/demo.sh [BUILD_DIR]
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
kivadm=$build/bin/kivadm
if [ ! -x "$kivadm" ]; then
  echo "kivadm is not built yet"
  exit 0
fi
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
work=$(mktemp -d /tmp/kivwebsim-demo.XXXXXX)
"$python" "$here/kivwebsim.py" --workdir "$work" --lifetime 60 > "$work/service.out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  grep -q READY "$work/service.out" 2>/dev/null && break
  sleep 0.1
done
addr=$(awk '$1 == "ADDR" {print $2}' "$work/service.out")
port=$(awk '$1 == "PORT" {print $2}' "$work/service.out")
if [ -z "$addr" ] || [ -z "$port" ]; then
  echo "the simulated web service did not start"
  exit 1
fi
# One remote step: its command (the password masked), its output, its status.
remote() {
  echo "\$ kivadm -r $addr:$port -u admin -p ******** $*"
  SSL_CERT_FILE=$work/ca.pem "$kivadm" -r "$addr:$port" -u admin -p kiv-test-pw "$@"
  echo "(exit status $?)"
}
# The main job remotely: save, change two values, restore; the service's
# journal shows which configuration sections the restore sent.
echo "# save, change, restore (remote):"
remote getconfig -f "$work/saved.cfg"
remote config -g cfgSerial -o cfgSerialHistorySize 4096
remote config -g cfgSerial -o cfgSerialBaudRate 57600
remote getconfig -g cfgSerial -o cfgSerialHistorySize
remote getconfig -g cfgSerial -o cfgSerialBaudRate
lines=$(wc -l < "$work/journal.jsonl")
remote config -f "$work/saved.cfg"
echo "# what the restore sent: sections checked first (-c), then written; the cfgSerial write:"
tail -n +"$((lines + 1))" "$work/journal.jsonl" | "$python" -c '
import json, sys
checked = written = 0
serial = ""
for line in sys.stdin:
    command = json.loads(line).get("command") or ""
    if command.startswith("kivadm config -f -c -g "):
        checked += 1
    elif command.startswith("kivadm config -f -g "):
        written += 1
        if command.split("\n", 1)[0].lower().endswith(" cfgserial"):
            serial = command
print("%d sections checked, %d written" % (checked, written))
print(serial)
'
remote getconfig -g cfgSerial -o cfgSerialHistorySize
remote getconfig -g cfgSerial -o cfgSerialBaudRate
remote getconfig -g cfgSerial
remote getsysinfo
remote getsel -i
