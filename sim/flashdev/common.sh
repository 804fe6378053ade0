# Shared part of the fake host programs: where the simulated controller's
# control program is, reading and writing its state, and the journal.
kivsim_here=$(dirname "$(readlink -f "$0")")
case $kivsim_here in */kordi) kivsim_here=$(dirname "$kivsim_here") ;; esac
kivsim_sim=$(dirname "$kivsim_here")
kivsim_ctl=$kivsim_sim/kivsimctl
kivsim_get() { "$kivsim_ctl" get "$1" 2>/dev/null || printf '%s\n' "$2"; }
kivsim_set() { "$kivsim_ctl" set "$1" "$2"; }
kivsim_journal() { printf '%s\n' "$*" >>"$("$kivsim_ctl" path).journal"; }
