"""What the bench scripts share: the private run-time folders local kivadm
runs get, and the row printer."""

import subprocess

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
