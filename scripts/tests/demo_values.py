#!/usr/bin/env python3
"""Runs `make demo`'s script (scripts/demo.sh BUILD) and checks what it shows:
on the local and on the remote road, the two changed values read back
changed, the restore of the save succeeds, and the two values then read back
as they were saved (the unconfigured controller's 8192 and 115200); every
step that shows its status ends with status 0.

The script runs the built kivadm with the sleep recorder preloaded (through a
build folder whose bin/kivadm starts it so, the rest of it the real one): the
restore pauses 50 ms after each key it writes, most of the demo's time when
waited for; the config tests check those pauses.

Usage: demo_values.py SOURCE BUILD
"""

import os
import re
import subprocess
import sys
import tempfile

STEP = re.compile(r"^\$ (kivadm(?: -r \S+ -u admin -p \*+)? .*)$")
STATUS = re.compile(r"^\(exit status (\d+)\)$")

HISTORY = "getconfig -g cfgSerial -o cfgSerialHistorySize"
BAUD = "getconfig -g cfgSerial -o cfgSerialBaudRate"
# What each road must show, in this order: the reads after the change, the
# restore, the reads after the restore.
EXPECTED = [(HISTORY, "4096"), (BAUD, "57600"), ("config -f ", "successfully"), (HISTORY, "8192"),
            (BAUD, "115200")]


def steps(output):
    """[(command after "kivadm" and its login, output lines, status)]."""
    out = []
    current = None
    for line in output.split("\n"):
        m = STEP.match(line)
        if m:
            command = re.sub(r"^kivadm(?: -r \S+ -u admin -p \*+)? ", "", m.group(1))
            current = [command, [], None, m.group(1).startswith("kivadm -r ")]
            out.append(current)
            continue
        m = STATUS.match(line)
        if m and current is not None and current[2] is None:
            current[2] = int(m.group(1))
            continue
        if current is not None and current[2] is None:
            current[1].append(line)
    return out


def check_road(name, road):
    """Faults of one road's steps against EXPECTED."""
    faults = []
    at = 0
    for command, expected in EXPECTED:
        while at < len(road) and not road[at][0].startswith(command):
            at += 1
        if at == len(road):
            faults.append("%s: no step %r (showing %r) after the previous ones" % (name, command, expected))
            return faults
        shown = "\n".join(road[at][1])
        if expected not in shown:
            faults.append("%s: %r showed %r, expected %r" % (name, road[at][0], shown, expected))
        at += 1
    return faults


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source, build = sys.argv[1:]
    if os.geteuid() != 0:
        # The demo's local road needs root (the host IPMI library's pid file);
        # CI runs as root.
        print("SKIP: the demo's local road needs root")
        return 0 if os.environ.get("KIV_REQUIRE_ALL") != "1" else 1
    env = dict(os.environ)
    env.pop("KIV_SIM_STATE", None)
    build = os.path.abspath(build)
    with tempfile.TemporaryDirectory(prefix="kivdemotest.") as overlay:
        os.mkdir(os.path.join(overlay, "bin"))
        os.symlink(os.path.join(build, "lib"), os.path.join(overlay, "lib"))
        wrapper = os.path.join(overlay, "bin", "kivadm")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nLD_PRELOAD=%s exec %s "$@"\n' %
                    (os.path.join(build, "lib", "sim", "sleeprec", "libkivsleeprec.so"),
                     os.path.join(build, "bin", "kivadm")))
        os.chmod(wrapper, 0o755)
        proc = subprocess.run(["scripts/demo.sh", overlay], cwd=source, env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=280)
    output = proc.stdout.decode("utf-8", "replace")
    print(output)
    found = steps(output)
    local = [s for s in found if not s[3]]
    remote = [s for s in found if s[3]]
    faults = []
    if proc.returncode != 0:
        faults.append("the demo ended with status %d" % proc.returncode)
    faults += check_road("local", local)
    faults += check_road("remote", remote)
    # Every step that shows its status succeeds (the first, kivadm version, and
    # the last, kivadm without its library, show none).
    for command, lines, status, _ in found:
        if status is not None and status != 0:
            faults.append("step %r ended with status %s" % (command, status))
    if len(local) < 10 or len(remote) < 10:
        faults.append("the demo showed %d local and %d remote steps" % (len(local), len(remote)))
    for f in faults:
        print("demo: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
