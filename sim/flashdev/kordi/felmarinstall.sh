#!/bin/sh
# Fake driver package: "install" makes libqzhipm.so.9 loadable by copying the
# stand-in into $KIVSIM_KORDI_LIBDIR (a folder on the flasher's library path);
# "uninstall" removes it. The state key kordi.install_fails=1 fails the install.
. "$(dirname "$(readlink -f "$0")")/../common.sh"
kivsim_journal "felmarinstall $1 cwd=$(pwd)"
[ -n "$KIVSIM_KORDI_LIBDIR" ] || exit 1
case $1 in
  install)
    [ "$(kivsim_get kordi.install_fails 0)" = 1 ] && exit 1
    cp "$kivsim_sim/qzhipm/libqzhipm.so.9" "$KIVSIM_KORDI_LIBDIR/libqzhipm.so.9" ;;
  uninstall) rm -f "$KIVSIM_KORDI_LIBDIR/libqzhipm.so.9" ;;
  *) exit 2 ;;
esac
