#!/bin/sh
# Fake device finder: "finddev.sh -q FILE" writes the SCSI generic device
# name of the controller's virtual USB medium into FILE (working directory)
# when the medium is attached and the sg driver is loaded. The state key
# finddev.write, when set, is written instead (an empty value writes nothing).
. "$(dirname "$(readlink -f "$0")")/common.sh"
kivsim_journal "finddev $* cwd=$(pwd)"
[ "$1" = "-q" ] && [ -n "$2" ] || exit 2
override=$("$kivsim_ctl" get finddev.write 2>/dev/null) && {
  [ -n "$override" ] && printf '%s\n' "$override" >"$2"
  exit 0
}
if [ "$(kivsim_get usb.attached 0)" = 1 ] && [ "$(kivsim_get usb.sg_loaded 0)" = 1 ]; then
  printf '%s\n' "$(kivsim_get usb.device sg2)" >"$2"
fi
exit 0
