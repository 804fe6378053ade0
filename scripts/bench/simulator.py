#!/usr/bin/env python3
"""Benchmark rows of the simulated controller: local kivadm reading the event
log and the logs, and the flasher uploading a firmware image, each against a
controller state of its own. Every row is a count from the controller's
journal, a ratio of two runs made here, one after the other, or the rounds
of the flasher's own CPU per MiB (the controller's, which runs in the
flasher's process, left out).

    simulator.py BUILD_DIR    prints measure<TAB>value<TAB>goal lines
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SIM = os.path.join(BUILD, "lib", "sim")
CTL = os.path.join(SIM, "kivsimctl")
KIVADM = os.path.join(BUILD, "bin", "kivadm")
FLASHER = os.path.join(BUILD, "bin", "nokivfl32l")
SLEEPREC = os.path.join(SIM, "sleeprec", "libkivsleeprec.so")

from benchrows import WRAP, row, rounds, run_split


class Controller:
    """A state file in a folder of its own."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kivbench_")
        self.state = os.path.join(self.dir, "controller.state")
        self.ctl("reset")

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def env(self, **more):
        e = dict(os.environ, KIV_SIM_STATE=self.state, LD_PRELOAD=SLEEPREC)
        e.update(more)
        return e

    def ctl(self, *args, data=None):
        subprocess.run([CTL, "--state", self.state] + list(args), input=data, check=True,
                       stdout=subprocess.DEVNULL)

    def journal(self):
        with open(self.state + ".journal", encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def requests(self):
        """The controller requests of the journal (typed, raw and flash service)."""
        return [l for l in self.journal() if l.startswith(("typed ", "raw ", "ipmi "))]

    def kivadm(self, *args):
        self.ctl("journal-clear")
        start = time.perf_counter()
        r = subprocess.run(WRAP + [KIVADM] + list(args), env=self.env(LD_LIBRARY_PATH=os.path.join(SIM, "qzhipm")),
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        took = time.perf_counter() - start
        if r.returncode != 0:
            raise RuntimeError("kivadm %s: exit %d %s" % (" ".join(args), r.returncode, r.stderr.decode()))
        return took


def sel_hex(entries):
    out = bytearray()
    for i in range(entries):
        sensor = i % 3
        out += struct.pack("<HBIBBB", i + 1, 0x02, 0x6595A000 + i, 0x20, 0x00, 0x04)
        out += bytes([(0x01, 0x04, 0x08)[sensor], 0x30 + sensor, 0x01, 0x57, 0x2D, 0x28])
    return out.hex().upper().encode()


def getsel(entries):
    c = Controller()
    try:
        c.ctl("set-from", "sel.entries", "-", data=sel_hex(entries))
        took = c.kivadm("getsel")
        reads = sum(1 for l in c.requests() if " netfn=0A cmd=43 " in l)
        return took, reads, len(c.requests())
    finally:
        c.close()


def full_log(command, key):
    c = Controller()
    try:
        c.ctl("set", key, "FFFF")  # more records than the log holds: it is cut at its largest size
        took = c.kivadm(command)
        return took, len(c.requests())
    finally:
        c.close()


def flash(size):
    """One update with an image of `size` bytes: time, block requests, controller requests, the flasher's
    own CPU seconds and the simulated controller's CPU seconds in it."""
    c = Controller()
    try:
        for d in ("bin", "work", "fakebin", "lib"):
            os.mkdir(os.path.join(c.dir, d))
        shutil.copy(FLASHER, os.path.join(c.dir, "bin", "nokivfl32l"))
        os.symlink(os.path.join(SIM, "flashdev", "finddev.sh"), os.path.join(c.dir, "bin", "finddev.sh"))
        os.symlink(os.path.join(SIM, "flashdev", "modprobe"), os.path.join(c.dir, "fakebin", "modprobe"))
        work = os.path.join(c.dir, "work")
        subprocess.run([os.path.join(SIM, "kivfwimage"), os.path.join(work, "firmimg.vyt"), "size=%d" % size,
                        "version=2.20.7"], check=True, stdout=subprocess.DEVNULL)
        c.ctl("journal-clear")
        env = c.env(PATH=os.path.join(c.dir, "fakebin") + ":/usr/bin:/bin",
                    LD_LIBRARY_PATH=os.path.join(SIM, "ipmi") + ":" + os.path.join(SIM, "qzhipm"),
                    KIVSIM_KORDI_LIBDIR=os.path.join(c.dir, "lib"))
        start = time.perf_counter()
        status, own, controller, out = run_split([os.path.join(c.dir, "bin", "nokivfl32l"), "-noxml", "-f",
                                                  "-i=firmimg.vyt"], env, cwd=work, pipe=True)
        took = time.perf_counter() - start
        if status != 0 or b"Firmware Updated Successfully" not in out:
            raise RuntimeError("flash of %d bytes: exit %d\n%s" % (size, status, out.decode()[-2000:]))
        blocks = sum(1 for l in c.journal() if l.startswith("ipmi LIBIPMI_HL_AMIUpgradeBlock ret=0 cc=00"))
        return took, blocks, len(c.requests()), own, controller
    finally:
        c.close()


def main():
    small, small_reads, small_requests = getsel(1000)
    large, large_reads, large_requests = getsel(10000)
    row("getsel 1,000 entries: Get SEL Entry requests per entry", small_reads / 1000.0, "= 1.0")
    row("getsel 10,000 entries: Get SEL Entry requests per entry", large_reads / 10000.0, "= 1.0")
    row("getsel 1,000 entries: controller requests", small_requests)
    row("getsel 10,000 entries: controller requests", large_requests)
    row("getsel time ratio, 10,000 / 1,000 entries", large / small, "<= 12")

    for command, key, name in (("getkivlog", "log.01.lines", "controller log"),
                               ("gettracelog", "log.03.lines", "trace log")):
        took, requests = full_log(command, key)
        row("%s, full %s: controller requests" % (command, name), requests)
        row("%s, full %s: time ratio to getsel of 1,000 entries" % (command, name), took / small)

    mib = 1024 * 1024
    t8, blocks8, req8, _, _ = flash(8 * mib)
    t31, blocks31, req31, own, controller = flash(31 * mib)
    owns, shares = [own], [controller / (own + controller)]
    for _ in range(2):
        _, _, _, own, controller = flash(31 * mib)
        owns.append(own)
        shares.append(controller / (own + controller))
    row("flash 8 MiB image: block requests", blocks8)
    row("flash 31 MiB image: block requests", blocks31)
    row("flash 8 MiB image: controller requests", req8)
    row("flash 31 MiB image: controller requests", req31)
    row("flash 31 MiB image: image bytes per block request", 31 * mib // max(blocks31, 1), "= 32768")
    row("flash time ratio, 31 MiB / 8 MiB image", t31 / t8, "<= 5")
    row("flash 31 MiB image: the flasher's own CPU per MiB (ms; the simulated controller's left out; 3 rounds)",
        rounds([o * 1000 / 31 for o in owns]), "<= 5")
    row("flash 31 MiB image: the simulated controller's share of the flasher process's CPU (3 rounds)",
        rounds(shares))


if __name__ == "__main__":
    main()
