#!/usr/bin/env bash
# Demo of kivadm's remote mode: starts the simulated controller web service,
# runs one remote getconfig against it (trusting the service's test CA only),
# and stops it.  Usage: sim/webservice/demo.sh [BUILD_DIR]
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
echo "\$ kivadm -r $addr:$port -u admin -p ******** getconfig -g cfgSerial"
SSL_CERT_FILE=$work/ca.pem "$kivadm" -r "$addr:$port" -u admin -p kiv-test-pw getconfig -g cfgSerial
echo "(exit status $?)"
