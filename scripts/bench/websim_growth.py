#!/usr/bin/env python3
"""Benchmark rows of the simulated controller web service's growth: a remote
config -f whose file has as many sections as the service's store has
records, at two sizes. The service's own CPU per applied section stays the
same when its cost is linear (a store rewritten whole after each section
makes it grow with the store).

    websim_growth.py BUILD_DIR    prints measure<TAB>value<TAB>goal lines
"""

import os
import sys
import time

from benchrows import row
from cost import KIVADM, PASSWORD, USER, WebService, median, run_cpu

SIZES = (250, 1000)
ROUNDS = 3
GROUP, INDEX, NAME = "cfgUserAdmin", "cfgUserAdminIndex", "cfgUserAdminUserName"


def service_cpu(pid):
    """User and system CPU seconds the process has used."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(records):
    """(service CPU s, kivadm CPU s, wall s) of one config -f of `records` sections."""
    groups = [{"name": GROUP, "index": INDEX,
               "records": [[[INDEX, str(i), "ro"], [NAME, "", "rw"]] for i in range(1, records + 1)]}]
    web = WebService({"users": {USER: PASSWORD}, "groups": groups})
    try:
        path = os.path.join(web.dir, "bench.cfg")
        with open(path, "w") as f:
            for i in range(1, records + 1):
                f.write("[%s]\n# %s=%d\n%s=user%d\n\n" % (GROUP, INDEX, i, NAME, i))
        env = dict(os.environ, SSL_CERT_FILE=web.ca)
        before = service_cpu(web.proc.pid)
        start = time.perf_counter()
        status, cpu, _ = run_cpu([KIVADM, "-r", "%s:%d" % (web.addr, web.port), "-u", USER, "-p", PASSWORD,
                                  "config", "-f", path], env=env)
        wall = time.perf_counter() - start
        service = service_cpu(web.proc.pid) - before
        written = sum(1 for e in web.journal() if (e.get("command") or "").startswith("kivadm config -f -g "))
        if status != 0 or written != records:
            raise RuntimeError("config -f of %d sections: exit %d, %d sections written" % (records, status, written))
        return service, cpu, wall
    finally:
        web.close()


def main():
    per_section = {}
    for n in SIZES:
        runs = [one_run(n) for _ in range(ROUNDS)]
        service = median([r[0] for r in runs])
        per_section[n] = service / n
        row("web service: config -f of %d sections, service CPU (ms per section)" % n, per_section[n] * 1000)
        row("web service: config -f of %d sections, kivadm CPU (ms per section)" % n,
            median([r[1] for r in runs]) / n * 1000)
        row("web service: config -f of %d sections, wall time (s)" % n, median([r[2] for r in runs]))
    small, large = SIZES
    row("web service: service CPU per section, %d vs %d sections (linear: 1)" % (large, small),
        per_section[large] / per_section[small] if per_section[small] else float("inf"), "<= 1.5")


if __name__ == "__main__":
    sys.exit(main())
