#!/usr/bin/env python3
"""Benchmark rows of what a run costs beside what it does: the remote mode's
system calls and CPU per exchange (against curl making the same exchanges),
nvmedevlib's program starts per exported call, the flasher's image check and
peak memory, and the write calls and CPU of a log listing. Every row is a
count or a ratio of runs made here, alternated where two programs are
compared.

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

from benchrows import WRAP, row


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
        cfg = os.path.join(work, "all.cfg")
        if run_cpu(base + ["getconfig", "-f", cfg], env)[0] != 0:
            raise RuntimeError("remote getconfig -f failed")
        web.clear()
        restore = base + ["config", "-f", cfg]
        calls = count_syscalls(restore, env)
        requests = [e for e in web.journal() if "method" in e]
        row("remote config -f: exchanges", len(requests))
        row("remote config -f: system calls per exchange (all of the run's)", calls / max(len(requests), 1), "<= 20")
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
        row("remote config -f: CPU ratio to curl making the same exchanges (median of 5 alternated)",
            median(ours) / median(theirs), "<= 1.2")
    finally:
        web.close()
        shutil.rmtree(work, ignore_errors=True)


# ---- nvmedevlib -------------------------------------------------------------

def nvme_rows():
    tools = os.path.join(SIM, "esxi_nvme_tools", "bin")
    work = tempfile.mkdtemp(prefix="kivbench_nvme_")
    script = r'''
import ctypes, os, sys
n, build, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
lib = ctypes.CDLL(os.path.join(build, "lib", "libnvmedevlib.so"), mode=ctypes.RTLD_GLOBAL)
sim = ctypes.CDLL("libvmkmgmt.so", mode=os.RTLD_NOLOAD | os.RTLD_GLOBAL)
esxi, pci = os.path.join(work, "esxi"), os.path.join(work, "pci")
lib.NVMETestSetFixedPaths(pci.encode(), 0)
sim.vmksim_Reset()
p = "0000:00:00.0 8086:2020 1028:0715 255/   /     A V           vmgfx0\n"
d = ""
for i in range(n):
    name = "vmhba%d" % (100 + i)
    sim.vmksim_AddDrive(name.encode(), ("nvme_mgmt_%d" % (100 + i)).encode(), 1)
    bus = "%02x" % (0x10 + i)
    p += "0000:%s:00.0 1ab0:a808 1028:1fa5 %d/   /     A V nvme_pcie   %s\n" % (bus, 10 + i, name)
    d += "0000:%s:00.0 Non-Volatile memory controller: [%s]\n" % (bus, name)
    for l in range(16):
        d += "%02x:" % (l * 16) + " 00" * 16 + "\n"
open(os.path.join(esxi, "lspci-p.txt"), "w").write(p)
open(os.path.join(esxi, "lspci-d.txt"), "w").write(d)
open(os.path.join(esxi, "esxcli-vib.txt"), "w").write("Name Version\nnvme_pcie   1.2.3.11-1vmw.703.0.0.17550473\n")
log = os.path.join(esxi, "calls.log")
def starts():
    k = sum(1 for _ in open(log)) if os.path.exists(log) else 0
    if os.path.exists(log):
        os.unlink(log)
    return k
count, arr = ctypes.c_uint32(0), ctypes.c_void_p()
rc = lib.NVMEDiscoverDrives(ctypes.byref(count), ctypes.byref(arr))
discovery = starts()
if rc != 0 or count.value != n:
    sys.exit("discovery: rc %d, %d drives of %d" % (rc, count.value, n))
lib.NVMEDeleteDrives(count, ctypes.byref(arr))
most = 0
buf = ctypes.create_string_buffer(4096)
for i in range(n):
    bdf = ctypes.create_string_buffer(bytes([0x10 + i, 0, 0]), 3)
    for call in (lib.NVMEGetDriveInfo, lib.NVMEGetDriverInfo, lib.NVMEGetDriveDeviceName):
        call(bdf, buf)
        most = max(most, starts())
print(discovery, most)
'''
    try:
        for n in (1, 16, 64):
            for d in ("esxi", "pci"):
                os.makedirs(os.path.join(work, d), exist_ok=True)
            env = dict(os.environ, ESXI_SIM_DIR=os.path.join(work, "esxi"),
                       PATH=tools + ":/usr/bin:/bin",
                       LD_LIBRARY_PATH=os.path.join(SIM, "vmkmgmt"))
            r = subprocess.run([sys.executable, "-c", script, str(n), BUILD, work], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if r.returncode != 0:
                raise RuntimeError("nvmedevlib bench: %s" % r.stderr.decode()[-500:])
            discovery, most = map(int, r.stdout.split())
            row("nvmedevlib, %d drive%s: program starts of the discovery (goal: drives + 2)" % (n, "" if n == 1 else "s"),
                discovery, "<= %d" % (n + 2))
            row("nvmedevlib, %d drive%s: most program starts of one other exported call" % (n, "" if n == 1 else "s"),
                most, "<= 3")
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
        cpu = {}
        for n in (1000, 10000):
            subprocess.run(ctl + ["set-from", "sel.entries", "-"], input=sel_hex(n), check=True,
                           stdout=subprocess.DEVNULL)
            if n == 10000:
                out = os.path.join(work, "sel.txt")
                with open(out, "wb") as f:
                    run_cpu(WRAP + [KIVADM, "getsel"], env, stdout=f)
                size = os.path.getsize(out)
                writes = count_syscalls(WRAP + ["/bin/sh", "-c", 'exec "$0" getsel > /dev/null', KIVADM], env, "write")
                row("getsel 10,000 entries into a file: write calls per 4 KiB of output", writes / (size / 4096.0),
                    "<= 1")
            runs = []
            for _ in range(3):
                status, seconds, _ = run_cpu(WRAP + [KIVADM, "getsel"], env)
                if status != 0:
                    raise RuntimeError("getsel failed")
                runs.append(seconds)
            cpu[n] = median(runs)
        row("getsel into a pipe, journal off: kivadm CPU per entry (us; 10,000 less 1,000 entries, median of 3)",
            (cpu[10000] - cpu[1000]) / 9000 * 1e6, "<= 10")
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
