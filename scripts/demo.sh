#!/usr/bin/env bash
# The main job against the simulated controller.
#
# kivadm finds the host IPMI library by name on the library path: the demo
# puts the stand-in's folder there (kivadm itself carries no search path).
set -u
build=${1:-build}
bin=$build/bin
sim=$build/lib/sim
if [ ! -x "$bin/kivadm" ]; then
  echo "kivadm is not built yet"
  exit 0
fi
# Each local run gets a run-time folder and /var/tmp of its own where the
# machine allows it (a mount namespace: root and unshare(1)), so the test
# suite's runs beside the demo never meet its pid file, nor it theirs.
mounts='mount -t tmpfs -o mode=0755 kivrun /run && mount -t tmpfs -o mode=1777 kivtmp /var/tmp'
private=
if unshare --mount --propagation private -- sh -c "$mounts" 2>/dev/null; then private=1; fi
kivadm() {
  if [ -n "$private" ]; then
    unshare --mount --propagation private -- sh -c "$mounts"' && exec "$0" "$@"' "$bin/kivadm" "$@"
  else
    "$bin/kivadm" "$@"
  fi
}
echo "\$ kivadm version"
kivadm version
echo
if [ "$(id -u)" -ne 0 ]; then
  echo "(the local mode needs root: showing the program without a controller)"
  echo "\$ kivadm"
  kivadm
  exit 0
fi
# The demo's own simulated controller state, configuration files and folder
# of the remote part: nothing of the test suite's runs.
work=$(mktemp -d /tmp/kivdemo.XXXXXX)
trap 'rm -rf "$work"' EXIT
export KIV_SIM_STATE=$work/controller.state
# One step: its command, its output, its exit status.
step() {
  echo "\$ kivadm $*"
  LD_LIBRARY_PATH="$sim/qzhipm" kivadm "$@"
  echo "(exit status $?)"
}
# The write requests of the controller's journal, counted by request.
writes_sent() {
  "$sim/kivsimctl" journal | awk '$1 == "typed" && $2 ~ /^QZHIPMSet/ {print $2} $1 == "raw" {print "raw request"}' |
    sort | uniq -c | sort -rn
}
if [ -f "$sim/qzhipm/libqzhipm.so.9" ]; then
  # A fresh controller each time; its journal shows what kivadm asked it.
  [ -x "$sim/kivsimctl" ] && "$sim/kivsimctl" reset >/dev/null && "$sim/kivsimctl" journal-clear
  echo "\$ LD_LIBRARY_PATH=$sim/qzhipm kivadm"
  LD_LIBRARY_PATH="$sim/qzhipm" kivadm
  if [ -x "$sim/kivsimctl" ]; then
    # The main job: save the whole configuration, change two values, restore
    # the save; the controller holds the saved values again.
    echo "# save, change, restore (local, through the object model):"
    "$sim/kivsimctl" middleware off >/dev/null
    step getconfig -f "$work/saved.cfg"
    step config -g cfgSerial -o cfgSerialHistorySize 4096
    step config -g cfgSerial -o cfgSerialBaudRate 57600
    step getconfig -g cfgSerial -o cfgSerialHistorySize
    step getconfig -g cfgSerial -o cfgSerialBaudRate
    "$sim/kivsimctl" journal-clear
    step config -f "$work/saved.cfg"
    echo "# the writes the restore sent, by request:"
    writes_sent
    step getconfig -g cfgSerial -o cfgSerialHistorySize
    step getconfig -g cfgSerial -o cfgSerialBaudRate
    echo
  fi
  # The group as the controller now holds it, the controller's information,
  # its event and controller logs and the firmware update state through the
  # object model (middleware off).
  if [ -x "$sim/kivsimctl" ]; then
    "$sim/kivsimctl" middleware off >/dev/null
    for cmd in "getconfig -g cfgSerial" \
               "getsysinfo" \
               "getsel -i" \
               "getsel" \
               "getkivlog" \
               "fwupdate -s"; do
      echo "\$ kivadm $cmd"
      # shellcheck disable=SC2086
      LD_LIBRARY_PATH="$sim/qzhipm" kivadm $cmd
      echo "(exit status $?)"
    done
    "$sim/kivsimctl" middleware on >/dev/null
    echo "# the last lines of the simulated controller's journal ($("$sim/kivsimctl" path).journal):"
    "$sim/kivsimctl" journal | tail -n 20
  fi
  echo
fi
# The remote mode against the simulated controller web service.
here=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$here/sim/webservice/demo.sh" ] && "$here/sim/webservice/demo.sh" "$build" && echo
echo "\$ kivadm        (no host IPMI library on the library path)"
kivadm
true
