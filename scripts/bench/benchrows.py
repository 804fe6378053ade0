"""What the bench scripts share: the private run-time folders local kivadm
runs get, and the row printer."""

import os
import subprocess
import tempfile

# kivadm takes a pid file in /var/run: where the machine allows it, each run
# gets an empty run-time folder of its own, so a run beside the tests (or
# another bench) never meets theirs.
MOUNTS = "mount -t tmpfs -o mode=0755 kivrun /run && mount -t tmpfs -o mode=1777 kivtmp /var/tmp"
PRIVATE = ["unshare", "--mount", "--propagation", "private", "--", "/bin/sh", "-c", MOUNTS + ' && exec "$0" "$@"']


def private_allowed():
    try:
        return subprocess.run(PRIVATE + ["/bin/true"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0
    except OSError:
        return False


WRAP = PRIVATE if private_allowed() else []


def row(measure, value, goal="-"):
    if isinstance(value, float):
        value = "%.2f" % value
    print("%s\t%s\t%s" % (measure, value, goal), flush=True)


def rounds(values):
    """A row value of several rounds: the table judges their median and shows their range."""
    return " ".join("%.3f" % v for v in values)


def run_split(argv, env, cwd=None, pipe=False):
    """Runs argv once: (exit status, its own CPU seconds, the simulated
    controller's CPU seconds in it, its output). The controller runs inside
    the process through a stand-in library, which reports its share when the
    process ends (KIVSIM_CPU_REPORT). With pipe, standard output and error go
    into a pipe that this process reads (the output returned), else to the
    null device."""
    fd, report = tempfile.mkstemp(prefix="kivbench_cpu_")
    os.close(fd)
    try:
        env = dict(env, KIVSIM_CPU_REPORT=report)
        with open(os.devnull, "wb") as null:
            p = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE if pipe else null,
                                 stderr=subprocess.STDOUT if pipe else null)
            out = []
            if pipe:
                while True:
                    chunk = os.read(p.stdout.fileno(), 1 << 16)
                    if not chunk:
                        break
                    out.append(chunk)
                p.stdout.close()
            _, status, _ = os.wait4(p.pid, 0)
            p.returncode = os.waitstatus_to_exitcode(status)
        # One line per stand-in library that made requests (each holds its
        # own copy of the controller).
        mine = [l.split() for l in open(report) if l.split()[:2] == ["pid", str(p.pid)]]
        if not mine:
            raise RuntimeError("%s: no CPU report of the simulated controller" % argv[-1])
        requests = sum(int(m[3]) for m in mine) / 1e9
        whole = max(int(m[5]) for m in mine) / 1e9
        return p.returncode, whole - requests, requests, b"".join(out)
    finally:
        os.unlink(report)
