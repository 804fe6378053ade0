#!/usr/bin/env python3
"""Benchmark rows of dunacli serving a floppy and an ISO image to the
simulated older controller (sim/dunacli_peer in its throughput mode), each
against a minimal sender of the same bytes pulled by the same peer the same
way, both runs in this invocation. Shown without a goal.

    dunacli.py BUILD_DIR    prints measure<TAB>value<TAB>goal lines
"""

import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "sim", "dunacli_peer"))
import peer  # noqa: E402

DUNACLI = os.path.join(BUILD, "bin", "dunacli")
TOKEN = "Tok3nABCDEF12345"
MEDIA = {
    # medium: (file, block size, blocks, blocks per request, rounds, port offset)
    "fd": ("floppy.img", 512, 2880, 64, 16, 1),
    "cd": ("image.iso", 2048, 32768, 64, 1, 0),
}


def minimal_sender(port, path, block_size):
    """Authenticates with the token, then answers every READ(10) from the file."""
    data = open(path, "rb").read()
    s = socket.create_connection(("127.0.0.1", port))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    auth = bytearray(161)
    auth[0:8] = peer.SIGNATURE
    struct.pack_into("<I", auth, 12, 129)
    auth[41] = 0xF2
    auth[63:63 + len(TOKEN)] = TOKEN.encode()
    s.sendall(bytes(auth))
    try:
        peer.recv_packet(s)  # the acknowledgement
        while True:
            req = peer.recv_packet(s)
            lba, count = struct.unpack_from(">IH", req, 41 + 2)[0], struct.unpack_from(">H", req, 41 + 7)[0]
            body = data[lba * block_size:(lba + count) * block_size]
            ans = bytearray(req[:peer.FIXED])
            ans[19] = 0x80
            ans[53:57] = bytes(4)
            struct.pack_into("<I", ans, 12, peer.FIXED - peer.HEADER + len(body))
            struct.pack_into("<I", ans, 57, len(body))
            ans[11] = 0
            ans[11] = (-sum(ans[0:peer.HEADER])) % 256
            s.sendall(bytes(ans) + body)
    except (ConnectionError, OSError):
        pass
    finally:
        s.close()


def pull_event(media, medium):
    return media.wait_for(lambda e: e["medium"] == medium and e["kind"] in ("pull", "error"), timeout=300)


def run(folder, certs, medium, through_dunacli):
    name, block_size, blocks, per, rounds, offset = MEDIA[medium]
    # Test Unit Ready until the medium-changed report is past, then the reads.
    ready = [("ready %d" % i, peer.cdb10(0x00), b"") for i in range(3)]
    script = peer.MediumScript(steps=ready, pull=(block_size, blocks, per, rounds))
    media = peer.MediaService(TOKEN, certs, **{medium: script})
    web = peer.WebApp(certs, cd_port=media.plain_port, secure_port=media.secure_port, token=TOKEN)
    try:
        path = os.path.join(folder, name)
        if through_dunacli:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": folder, "LANG": "C"}
            flag = "-f" if medium == "fd" else "-c"
            proc = subprocess.Popen([DUNACLI, "-r", "127.0.0.1:%d" % web.port, "-u", "admin", "-p", "pw", flag, path],
                                    cwd=folder, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            event = pull_event(media, medium)
            proc.send_signal(signal.SIGTERM)
            proc.wait(30)
        else:
            t = threading.Thread(target=minimal_sender, args=(media.plain_port + offset, path, block_size),
                                 daemon=True)
            t.start()
            event = pull_event(media, medium)
        if event["kind"] != "pull" or event["bytes"] != block_size * blocks * rounds:
            raise RuntimeError("%s pull incomplete: %r" % (medium, event))
        return event["seconds"]
    finally:
        web.close()
        media.close()


def main():
    folder = tempfile.mkdtemp(prefix="dunacli-bench-")
    try:
        certs = peer.make_certs(folder)
        with open(os.path.join(folder, "floppy.img"), "wb") as f:
            f.write(bytes((i * 131 + 7) & 0xFF for i in range(2880 * 512)))
        with open(os.path.join(folder, "image.iso"), "wb") as f:
            chunk = bytearray((i * 131 + 7) & 0xFF for i in range(1 << 20))
            pvd = 16 * 2048  # the primary volume descriptor the CD reader looks for
            chunk[pvd:pvd + 2048] = b"\x01CD001\x01".ljust(2048, b"\0")
            for n in range(64):
                f.write(chunk)
                if n == 0:
                    chunk[pvd:pvd + 2048] = bytes((i * 131 + 7) & 0xFF for i in range(pvd, pvd + 2048))
        for medium, what in (("fd", "floppy image (1.44 MB, 16 passes)"), ("cd", "ISO image (64 MiB)")):
            base = run(folder, certs, medium, False)
            client = run(folder, certs, medium, True)
            print("dunacli %s: throughput ratio to a minimal sender\t%.2f\t-" % (what, base / client), flush=True)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
