#!/usr/bin/env python3
"""Runs the README's roads: the fenced `sh` blocks under one heading of the
section "Running each deliverable", as a new user would type them.

Usage: readme_roads.py SOURCE BUILD HEADING   run the blocks of one heading
       readme_roads.py SOURCE BUILD --list    print the headings

The blocks of a heading run one after the other in one bash (errexit,
pipefail) in a fresh folder that stands for the clone: `build` and the
source folders are links to the real ones, so every relative path of the
README holds. A command line that ends in "# prints: TEXT" must print TEXT
(standard output or error) for the road to pass. A road must make its own
simulated controller state and folders, as a user running it from a clone
would: it runs without KIV_SIM_STATE, and fails when it leaves anything new
in the folder that stands for the clone, touches the build tree's shared
controller state, or when anything it ran prints a Python traceback. As
root it runs in a private mount namespace with its own /run and /var/tmp, so
that the local kivadm's pid file meets no other run. Whatever a road started
in the background is stopped with its process group at the end. The roads'
`python3` is the interpreter that runs this script.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench"))
from benchrows import PRIVATE  # noqa: E402  (each root run in its own run-time folders)

SECTION = "## Running each deliverable"
PRINTS = re.compile(r"^(?P<cmd>.*\S)\s+# prints: (?P<text>.*)$")


def roads(source):
    """{heading: [block text, ...]} in README order."""
    out = {}
    order = []
    inside = False
    heading = None
    block = None
    with open(os.path.join(source, "README.md")) as f:
        for line in f:
            line = line.rstrip("\n")
            if block is not None:
                if line.startswith("```"):
                    out[heading].append("\n".join(block))
                    block = None
                else:
                    block.append(line)
                continue
            if line.startswith("## "):
                inside = line.startswith(SECTION)
                heading = None
                continue
            if not inside:
                continue
            if line.startswith("### "):
                heading = line[4:].strip()
                out[heading] = []
                order.append(heading)
            elif line.startswith("```sh") and heading is not None:
                block = []
    return [(h, out[h]) for h in order]


def script_of(blocks):
    """The blocks as one bash script; "# prints:" lines check their output."""
    lines = ["set -eo pipefail"]
    n = 0
    for block in blocks:
        pending = []
        for line in block.split("\n"):
            pending.append(line)
            if line.endswith("\\"):
                continue
            whole = "\n".join(pending)
            pending = []
            m = PRINTS.match(whole)
            if not m:
                lines.append(whole)
                continue
            n += 1
            text = m.group("text").strip()
            lines.append("echo '$ '%s" % shquote(m.group("cmd")))
            lines.append("kiv_out_%d=$(%s 2>&1) || { printf '%%s\\n' \"$kiv_out_%d\"; "
                         "echo 'README road: the command failed'; exit 1; }" % (n, m.group("cmd"), n))
            lines.append("printf '%%s\\n' \"$kiv_out_%d\"" % n)
            lines.append("case $kiv_out_%d in *%s*) ;; *) echo 'README road: expected the output to hold: '%s; "
                         "exit 1 ;; esac" % (n, shquote(text), shquote(text)))
    return "\n".join(lines) + "\n"


def shquote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def file_mark(path):
    """What changes when a file is written, made or replaced (None: absent)."""
    try:
        st = os.stat(path)
    except FileNotFoundError:
        return None
    return (st.st_ino, st.st_size, st.st_mtime_ns)


def run(source, build, heading):
    found = dict(roads(source))
    if heading not in found:
        print("no README road named %r" % heading)
        return 1
    if not found[heading]:
        print("the README road %r has no sh block" % heading)
        return 1
    work = tempfile.mkdtemp(prefix="kivroad.")
    home = tempfile.mkdtemp(prefix="kivroad-home.")
    log_path = os.path.join(home, ".road.out")
    try:
        for name in os.listdir(source):
            if name in ("build", ".git") or name.startswith("build-"):
                continue
            os.symlink(os.path.join(source, name), os.path.join(work, name))
        os.symlink(os.path.abspath(build), os.path.join(work, "build"))
        script = script_of(found[heading])
        with open(os.path.join(work, ".road.sh"), "w") as f:
            f.write(script)
        clone_before = set(os.listdir(work))
        shared = os.path.join(os.path.abspath(build), "lib", "sim", "controller.state")
        shared_before = file_mark(shared)
        env = dict(os.environ)
        env.pop("KIV_SIM_STATE", None)
        env["HOME"] = home
        # The roads' temporary folders go where this run removes them.
        env["TMPDIR"] = home
        # The roads' `python3` is the interpreter of this run (the tests'
        # one), not a version manager's wrapper found first on the path.
        tools = os.path.join(home, ".road-bin")
        os.mkdir(tools)
        os.symlink(sys.executable, os.path.join(tools, "python3"))
        env["PATH"] = tools + os.pathsep + env.get("PATH", os.defpath)
        argv = ["bash", os.path.join(work, ".road.sh")]
        if os.geteuid() == 0:
            argv = PRIVATE + argv
        with open(log_path, "w+") as log:
            proc = subprocess.Popen(argv, cwd=work, env=env, start_new_session=True, stdout=log,
                                    stderr=subprocess.STDOUT)
            try:
                status = proc.wait(timeout=240)
            except subprocess.TimeoutExpired:
                print("README road %r did not end within 240 s" % heading)
                status = 1
            try:
                os.killpg(proc.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            log.seek(0)
            output = log.read()
        print(output, end="")
        faults = []
        if status != 0:
            faults.append("exit status %d" % status)
        if "Traceback (most recent call last)" in output:
            faults.append("a Python traceback was printed")
        left = sorted(set(os.listdir(work)) - clone_before)
        if left:
            faults.append("left in the clone: %s" % " ".join(left))
        if file_mark(shared) != shared_before:
            faults.append("the build tree's shared controller state %s was touched" % shared)
        if faults:
            print("README road %r failed (%s); its script:\n%s" % (heading, "; ".join(faults), script))
        return 1 if faults else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    source, build, what = sys.argv[1:]
    if what == "--list":
        for heading, _ in roads(source):
            print(heading)
        return 0
    return run(source, build, what)


if __name__ == "__main__":
    sys.exit(main())
