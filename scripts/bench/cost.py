#!/usr/bin/env python3
"""Benchmark rows of what a run costs beside what it does: one remote
command's connection and requests, the remote mode's system calls and CPU per
exchange (against curl making the same exchanges), nvmedevlib's discovery and
per-drive calls (each answer checked) with their program starts, the
flasher's image check and peak memory, and the write calls and CPU of a log
listing into a pipe (kivadm's own apart from the simulated controller's).
Every row is a count, a ratio of runs made here (alternated where two
programs are compared) or the rounds of such runs.

    cost.py BUILD_DIR    prints measure<TAB>value<TAB>goal lines
"""

import ctypes
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIM = os.path.join(BUILD, "lib", "sim")
KIVADM = os.path.join(BUILD, "bin", "kivadm")
USER, PASSWORD = "admin", "kiv-bench-pw"
MIB = 1024 * 1024

from benchrows import WRAP, row, rounds, run_split


def median(values):
    v = sorted(values)
    return v[len(v) // 2]


def run_cpu(argv, env=None, stdout=subprocess.DEVNULL, cwd=None):
    """Runs argv: (exit status, CPU seconds, peak resident KiB) of the process tree's waited child."""
    p = subprocess.Popen(argv, env=env, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd)
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.stderr.write("cost: %s: exit %d %s\n" % (" ".join(argv[-4:]), p.returncode, err.decode()[-500:]))
    return p.returncode, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def count_syscalls(argv, env, only=None):
    """The system calls of one run (strace -f -c), optionally of the named calls only."""
    with tempfile.NamedTemporaryFile(prefix="kivbench_strace_", delete=False) as f:
        out = f.name
    try:
        trace = ["strace", "-f", "-qq", "-c", "-o", out]
        if only:
            trace += ["-e", "trace=" + only]
        r = subprocess.run(trace + argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if r.returncode != 0:
            raise RuntimeError("strace of %s failed" % " ".join(argv))
        total = 0
        for line in open(out):
            fields = line.split()
            # "% time, seconds, usecs/call, calls[, errors] total"
            if len(fields) >= 5 and fields[-1] == "total":
                total = int(fields[3])
        return total
    finally:
        os.unlink(out)


# ---- remote mode ------------------------------------------------------------

class WebService:
    def __init__(self, script):
        self.dir = tempfile.mkdtemp(prefix="kivbench_web_")
        with open(os.path.join(self.dir, "script.json"), "w") as f:
            json.dump(script, f)
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(SOURCE, "sim", "webservice", "kivwebsim.py"), "--workdir", self.dir,
             "--script", os.path.join(self.dir, "script.json"), "--watch-stdin", "--lifetime", "600"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addr = self.port = None
        for line in self.proc.stdout:
            words = line.decode().split()
            if words and words[0] == "ADDR":
                self.addr = words[1]
            elif words and words[0] == "PORT":
                self.port = int(words[1])
            elif words == ["READY"]:
                break
        if self.addr is None or self.port is None:
            raise RuntimeError("the simulated web service did not start")
        self.ca = os.path.join(self.dir, "ca.pem")

    def journal(self):
        path = os.path.join(self.dir, "journal.jsonl")
        if not os.path.exists(path):
            return []
        return [json.loads(l) for l in open(path) if l.strip()]

    def clear(self):
        open(os.path.join(self.dir, "journal.jsonl"), "w").close()

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def curl_config(web, requests, folder):
    """A curl configuration making the journalled requests, in order, over one connection."""
    lines = []
    for n, e in enumerate(requests):
        if n:
            lines.append("next")
        lines.append('url = "https://%s:%d%s"' % (web.addr, web.port, e["path"]))
        lines.append('output = "/dev/null"')
        lines.append('cacert = "%s"' % web.ca)
        lines.append("silent")
        for h in e["headers"]:
            name = h.split(":", 1)[0].strip().lower()
            if h and name not in ("host", "content-length", "user-agent", "connection", "accept"):
                lines.append('header = "%s"' % h.replace("\\", "\\\\").replace('"', '\\"'))
        if e["method"] == "POST":
            body = e.get("body", "").replace("<PASSWORD>***</PASSWORD>", "<PASSWORD>%s</PASSWORD>" % PASSWORD)
            path = os.path.join(folder, "body%d" % n)
            with open(path, "wb") as f:
                f.write(body.encode("latin-1") + (b"\0" if e.get("nul_terminated") else b""))
            lines.append('data-binary = "@%s"' % path)
    path = os.path.join(folder, "curl.cfg")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return path


def remote_rows():
    web = WebService({"users": {USER: PASSWORD}, "login": [{"sid": "b3nchs1d0000000000000000000000ff"}]})
    work = tempfile.mkdtemp(prefix="kivbench_remote_")
    try:
        env = dict(os.environ, SSL_CERT_FILE=web.ca)
        base = [KIVADM, "-r", "%s:%d" % (web.addr, web.port), "-u", USER, "-p", PASSWORD]
        # One command: one connection carrying its four requests (discovery,
        # login, the command, logout).
        web.clear()
        if run_cpu(base + ["getsysinfo"], env)[0] != 0:
            raise RuntimeError("remote getsysinfo failed")
        lines = web.journal()
        web.clear()
        start_calls = count_syscalls(base + ["getsysinfo"], env)  # start-up and one command's four exchanges
        start_requests = sum(1 for e in web.journal() if "method" in e)
        row("remote getsysinfo: connections opened", len({e["conn"] for e in lines if "conn" in e}), "= 1")
        row("remote getsysinfo: requests (%s)" % ", ".join(e["path"] for e in lines if "method" in e),
            sum(1 for e in lines if "method" in e), "= 4")
        cfg = os.path.join(work, "all.cfg")
        if run_cpu(base + ["getconfig", "-f", cfg], env)[0] != 0:
            raise RuntimeError("remote getconfig -f failed")
        web.clear()
        restore = base + ["config", "-f", cfg]
        calls = count_syscalls(restore, env)
        requests = [e for e in web.journal() if "method" in e]
        row("remote config -f: exchanges", len(requests))
        # What each exchange costs: the start-up a one-command run makes too
        # is taken out, so the figure holds whether few or many values change.
        row("remote config -f: system calls per exchange (the run's, less a getsysinfo run's start-up and exchanges)",
            (calls - start_calls) / max(len(requests) - start_requests, 1), "<= 20")
        row("remote config -f: system calls of the whole run", calls)
        curl = ["curl", "-K", curl_config(web, requests, work)]
        ours, theirs = [], []
        for _ in range(5):
            web.clear()
            status, cpu, _ = run_cpu(restore, env)
            if status != 0:
                raise RuntimeError("remote config -f failed")
            ours.append(cpu)
            status, cpu, _ = run_cpu(curl, env)
            if status != 0:
                raise RuntimeError("curl replay failed")
            theirs.append(cpu)
        # Each round's ratio: the table judges their median and shows their range.
        row("remote config -f: CPU ratio to curl making the same exchanges (5 alternated rounds)",
            rounds([o / t for o, t in zip(ours, theirs)]), "<= 1.2")
    finally:
        web.close()
        shutil.rmtree(work, ignore_errors=True)


# ---- nvmedevlib -------------------------------------------------------------

def nvme_rows():
    tools = os.path.join(SIM, "esxi_nvme_tools")
    work = tempfile.mkdtemp(prefix="kivbench_nvme_")
    # Discovery, then the seven per-drive calls on every drive (shut down
    # last), each result checked; the program starts of each call.
    script = r"""
import ctypes, os, sys
n, build, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
lib = ctypes.CDLL(os.path.join(build, "tests", "libnvmedevlib_testbuild.so"), mode=ctypes.RTLD_GLOBAL)
sim = ctypes.CDLL("libvmkmgmt.so", mode=os.RTLD_NOLOAD | os.RTLD_GLOBAL)
esxi, pci = os.path.join(work, "esxi"), os.path.join(work, "pci")
lib.NVMETestSetFixedPaths(pci.encode(), 0)
sim.vmksim_Reset()
for i in range(n):
    sim.vmksim_AddDrive(("vmhba%d" % (100 + i)).encode(), ("nvme_mgmt_%d" % (100 + i)).encode(), 1)
log = os.path.join(esxi, "calls.log")
def starts():
    k = sum(1 for _ in open(log)) if os.path.exists(log) else 0
    if os.path.exists(log):
        os.unlink(log)
    return k
def check(what, rc, ok=True):
    if rc != 0 or not ok:
        sys.exit("%s: result %#x%s" % (what, rc, "" if ok else ", wrong answer"))
firmware = os.path.join(work, "fw.bin")
open(firmware, "wb").write(bytes((i * 7 + 3) & 0xFF for i in range(1000)))
count, arr = ctypes.c_uint32(0), ctypes.POINTER(ctypes.POINTER(ctypes.c_uint8 * 84))()
rc = lib.NVMEDiscoverDrives(ctypes.byref(count), ctypes.byref(arr))
discovery = starts()
check("discovery", rc, count.value == n)
buses = sorted(arr[i].contents[8] for i in range(n))
check("discovery records", 0, buses == [0x10 + i for i in range(n)])
lib.NVMEDeleteDrives(count, ctypes.byref(arr))
most = {}
for i in range(n):
    bdf = ctypes.create_string_buffer(bytes([0x10 + i, 0, 0]), 3)
    name = "vmhba%d" % (100 + i)
    out = ctypes.create_string_buffer(4096)
    page, length = ctypes.c_void_p(), ctypes.c_uint32(0)
    calls = [
        ("NVMEGetDriverInfo", lambda: lib.NVMEGetDriverInfo(bdf, out), lambda: out.raw[:10] == b"nvme_pcie\0"),
        ("NVMEGetDriveInfo", lambda: lib.NVMEGetDriveInfo(bdf, out),
         lambda: out.raw[16:32] == bytes([3, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0])),
        ("NVMEGetDriveDeviceName", lambda: lib.NVMEGetDriveDeviceName(bdf, out),
         lambda: out.raw[:len(name) + 1] == name.encode() + b"\0"),
        ("NVMEGetLogPage", lambda: lib.NVMEGetLogPage(bdf, 2, ctypes.byref(page), ctypes.byref(length)),
         lambda: bool(page.value) and length.value == 512 and lib.NVMEDeleteLogPage(ctypes.byref(page)) == 0),
        ("NVMEEraseDrive", lambda: lib.NVMEEraseDrive(bdf, 1), lambda: True),
        ("NVMEUpdateFirmware", lambda: lib.NVMEUpdateFirmware(bdf, firmware.encode()), lambda: True),
        ("NVMEShutdownDrive", lambda: lib.NVMEShutdownDrive(bdf), lambda: sim.vmksim_IsOnline(i) == 0),
    ]
    for what, call, answer in calls:
        rc = call()
        check("%s of %s" % (what, name), rc, answer())
        most[what] = max(most.get(what, 0), starts())
print(discovery, max(most.values()), len(most))
"""
    try:
        for n in (1, 16, 64):
            for d in ("esxi", "pci"):
                os.makedirs(os.path.join(work, d), exist_ok=True)
            subprocess.run([os.path.join(tools, "esxi_nvme_listings"), os.path.join(work, "esxi"), str(n)], check=True)
            env = dict(os.environ, ESXI_SIM_DIR=os.path.join(work, "esxi"),
                       PATH=os.path.join(tools, "bin") + ":/usr/bin:/bin",
                       LD_LIBRARY_PATH=os.path.join(SIM, "vmkmgmt"))
            r = subprocess.run([sys.executable, "-c", script, str(n), BUILD, work], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if r.returncode != 0:
                raise RuntimeError("nvmedevlib bench, %d drives: %s" % (n, r.stderr.decode()[-500:]))
            discovery, most, kinds = map(int, r.stdout.split())
            drives = "%d drive%s" % (n, "" if n == 1 else "s")
            row("nvmedevlib, %s: program starts of the discovery (goal: drives + 2)" % drives, discovery,
                "<= %d" % (n + 2))
            row("nvmedevlib, %s: per-drive calls made on every drive, each answered in full" % drives, kinds, "= 7")
            row("nvmedevlib, %s: most program starts of one per-drive call" % drives, most, "<= 3")
            shutil.rmtree(os.path.join(work, "esxi"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- the flasher --------------------------------------------------------------

def flasher_rows():
    work = tempfile.mkdtemp(prefix="kivbench_flash_")
    try:
        image = os.path.join(work, "firmimg.vyt")
        subprocess.run([os.path.join(SIM, "kivfwimage"), image, "size=%d" % (31 * MIB), "version=2.20.7"],
                       check=True, stdout=subprocess.DEVNULL)
        out = subprocess.run([os.path.join(BUILD, "tests", "nokivfl_image_bench"), image, "9"], check=True,
                             stdout=subprocess.PIPE).stdout.decode()
        ms = float(out.split("ms per MiB")[1])
        row("flasher image checks over a 31 MiB image: ms per MiB (median of 9)", ms, "<= 5")

        # One whole update of the 31 MiB image: the flasher's peak memory.
        state = os.path.join(work, "controller.state")
        for d in ("bin", "fakebin", "lib"):
            os.mkdir(os.path.join(work, d))
        shutil.copy(os.path.join(BUILD, "bin", "nokivfl32l"), os.path.join(work, "bin", "nokivfl32l"))
        os.symlink(os.path.join(SIM, "flashdev", "finddev.sh"), os.path.join(work, "bin", "finddev.sh"))
        os.symlink(os.path.join(SIM, "flashdev", "modprobe"), os.path.join(work, "fakebin", "modprobe"))
        subprocess.run([os.path.join(SIM, "kivsimctl"), "--state", state, "reset"], check=True,
                       stdout=subprocess.DEVNULL)
        env = dict(os.environ, KIV_SIM_STATE=state, LD_PRELOAD=os.path.join(SIM, "sleeprec", "libkivsleeprec.so"),
                   PATH=os.path.join(work, "fakebin") + ":/usr/bin:/bin",
                   LD_LIBRARY_PATH=os.path.join(SIM, "ipmi") + ":" + os.path.join(SIM, "qzhipm"),
                   KIVSIM_KORDI_LIBDIR=os.path.join(work, "lib"))
        status, _, peak_kib = run_cpu([os.path.join(work, "bin", "nokivfl32l"), "-noxml", "-f", "-i=firmimg.vyt"],
                                      env, cwd=work)
        if status != 0:
            raise RuntimeError("flash of the 31 MiB image failed")
        row("flash 31 MiB image: flasher peak memory above the image size (MiB)", (peak_kib * 1024 - 31 * MIB) / MIB,
            "<= 16")
    finally:
        shutil.rmtree(work, ignore_errors=True)


# ---- log listings -------------------------------------------------------------

def sel_hex(entries):
    out = bytearray()
    for i in range(entries):
        sensor = i % 3
        out += struct.pack("<HBIBBB", i + 1, 0x02, 0x6595A000 + i, 0x20, 0x00, 0x04)
        out += bytes([(0x01, 0x04, 0x08)[sensor], 0x30 + sensor, 0x01, 0x57, 0x2D, 0x28])
    return out.hex().upper().encode()


def listing_rows():
    work = tempfile.mkdtemp(prefix="kivbench_sel_")
    try:
        state = os.path.join(work, "controller.state")
        ctl = [os.path.join(SIM, "kivsimctl"), "--state", state]
        env = dict(os.environ, KIV_SIM_STATE=state, LD_LIBRARY_PATH=os.path.join(SIM, "qzhipm"),
                   LD_PRELOAD=os.path.join(SIM, "sleeprec", "libkivsleeprec.so"))
        subprocess.run(ctl + ["reset"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(ctl + ["set", "journal.off", "1"], check=True, stdout=subprocess.DEVNULL)
        for n in (1000, 10000):
            subprocess.run(ctl + ["set-from", "sel.entries", "-"], input=sel_hex(n), check=True,
                           stdout=subprocess.DEVNULL)
            shutil.copy(state, state + ".%d" % n)
            if n == 10000:
                out = os.path.join(work, "sel.txt")
                with open(out, "wb") as f:
                    run_cpu(WRAP + [KIVADM, "getsel"], env, stdout=f)
                size = os.path.getsize(out)
                writes = count_syscalls(WRAP + ["/bin/sh", "-c", 'exec "$0" getsel > /dev/null', KIVADM], env, "write")
                row("getsel 10,000 entries into a file: write calls per 4 KiB of output", writes / (size / 4096.0),
                    "<= 1")
        # Rounds of the two sizes in turn, each into a pipe this script reads:
        # kivadm's own CPU and the simulated controller's (the stand-in library
        # in kivadm's process), per entry over the 9,000 entries between them.
        own, controller = [], []
        for _ in range(5):
            cpu = {}
            for n in (1000, 10000):
                shutil.copy(state + ".%d" % n, state)
                status, mine, sim, listing = run_split(WRAP + [KIVADM, "getsel"], env, pipe=True)
                if status != 0 or listing.count(b"\n") < n:
                    raise RuntimeError("getsel of %d entries failed: %s" % (n, listing[-300:]))
                cpu[n] = (mine, sim)
            own.append((cpu[10000][0] - cpu[1000][0]) / 9000 * 1e6)
            controller.append((cpu[10000][1] - cpu[1000][1]) / 9000 * 1e6)
        row("getsel into a pipe, journal off: kivadm's own CPU per entry (us; the simulated controller's left out; "
            "10,000 less 1,000 entries, 5 alternated rounds)", rounds(own), "<= 10")
        row("getsel into a pipe, journal off: the simulated controller's CPU per entry in kivadm's process (us)",
            rounds(controller))
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    failed = False
    for rows in (remote_rows, nvme_rows, flasher_rows, listing_rows):
        try:
            rows()
        except (RuntimeError, OSError, subprocess.CalledProcessError, ValueError) as e:
            sys.stderr.write("cost: %s: %s\n" % (rows.__name__, e))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
