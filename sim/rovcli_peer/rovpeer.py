#!/usr/bin/env python3
"""Simulated virtual-media service of the controller, for rovcli's tests.

Serves, on 127.0.0.1 with ports chosen by the system:
  * the web server's credentials endpoint GET /data/templogin over HTTPS,
    answering with scripted raw replies;
  * the virtual-media port: the TUNR handshake (capabilities, an optional new
    port, a session id), then TOSK messages over plain TCP or TLS, driven by a
    list of scripted steps; with "tunr_cases" instead of "tunr", one such
    connection per case in turn, each with its case's handshake.

Usage: rovpeer.py SCENARIO.json JOURNAL.txt
Prints "READY https=<port> vm=<port>" once both servers listen. Every event goes
to the journal as one line: "<seconds since start> <event> <fields>". The TOSK
encoder and decoder here are written from the message layout alone.
"""

import hashlib
import json
import os
import queue
import re
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

PASSWORD_IN_QUERY = re.compile(r"([?&]password=)[^& ]*")
START = time.monotonic()
JOURNAL_LOCK = threading.Lock()
JOURNAL = None
NODELAY = False


def journal(event, **fields):
    parts = ["%.3f" % (time.monotonic() - START), event]
    for key, value in fields.items():
        parts.append("%s=%s" % (key, value))
    with JOURNAL_LOCK:
        JOURNAL.write(" ".join(parts) + "\n")
        JOURNAL.flush()


def read_exact(conn, n):
    data = bytearray(n)
    view = memoryview(data)
    got = 0
    while got < n:
        k = conn.recv_into(view[got:], n - got)
        if not k:
            raise EOFError("peer closed after %d of %d bytes" % (got, n))
        got += k
    return bytes(data)


def accepted(listener):
    """The next connection on the listener. With the scenario's "nodelay" its
    small writes leave at once: with Nagle's wait a write behind an
    unacknowledged one (a reply behind the session tickets) waits for the
    client's delayed acknowledgement, some 40 ms."""
    conn, _ = listener.accept()
    if NODELAY:
        try:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass  # a connection already gone fails on its first use instead
    return conn


def close_quietly(conn):
    try:
        conn.close()
    except OSError:
        pass


def close_later(conn, seconds):
    time.sleep(seconds)
    close_quietly(conn)


def server_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


# ---------------------------------------------------------------- TOSK codec

NAMES = {
    0x0100: "login", 0x0200: "get_vdisk_info", 0x0210: "map", 0x0211: "map2",
    0x0220: "release", 0x0300: "read_response", 0x0400: "heartbeat",
    0x0410: "client_status",
}


def tosk(msg_type, disk_id=0, body=b"", total=None):
    if total is None:
        total = 12 + len(body)
    return b"TOSK" + struct.pack(">IHH", total, msg_type, disk_id) + body


def encode_step(step):
    kind = step["send"]
    if kind == "login_response":
        text = step.get("text", "").encode()
        return tosk(0x8100, 0, bytes([step.get("status", 0) & 0xFF, 0, len(text)]) + text)
    if kind == "vdisk_info":
        disks = step.get("disks", [])
        count = step.get("count", len(disks))
        body = struct.pack(">H", count)
        for d in disks:
            body += struct.pack(">BBH", d[0], d[1] if len(d) > 1 else 0, d[2] if len(d) > 2 else 0)
        return tosk(0x8200, 0, body)
    if kind == "read":
        body = struct.pack(">III", step["block"], step["count"], step.get("max", 16))
        return tosk(0x8300, step.get("disk", 0), body)
    if kind == "write":
        if "data_hex" in step:
            data = bytes.fromhex(step["data_hex"])
        else:
            data = bytes([step.get("fill", 0xA5)]) * step.get("length", step["count"] * step.get("block_size", 512))
        body = struct.pack(">II", step["block"], step["count"]) + data
        return tosk(0x8310, step.get("disk", 0), body)
    if kind == "release":
        return tosk(0x8240, step.get("disk", 0))
    if kind == "device_status":
        return tosk(0x8410, step.get("disk", 0), struct.pack(">i", step.get("code", 0)))
    if kind == "raw":
        return bytes.fromhex(step["hex"])
    raise ValueError("unknown message kind %r" % kind)


class ToskReader(threading.Thread):
    """Reads the client's TOSK messages, journals each and queues it."""

    def __init__(self, conn, quiet=False):
        super().__init__(daemon=True)
        self.conn = conn
        self.quiet = quiet
        self.messages = queue.Queue()
        self.closed = threading.Event()

    def run(self):
        try:
            while True:
                header = read_exact(self.conn, 12)
                if header[:4] != b"TOSK":
                    journal("bad-magic", hex=header.hex())
                    break
                total, msg_type, disk_id = struct.unpack(">IHH", header[4:])
                if total < 12:
                    journal("bad-length", total=total)
                    break
                body = read_exact(self.conn, total - 12)
                name = NAMES.get(msg_type, "unknown")
                shown = body.hex() if msg_type != 0x0300 else body[:8].hex()
                if not (self.quiet and msg_type in (0x0300, 0x0410)):
                    journal("recv", type="%04x" % msg_type, name=name, id=disk_id, len=total, body=shown or "-")
                self.messages.put((msg_type, disk_id, body))
        except (EOFError, OSError, ssl.SSLError) as e:
            journal("client-closed", why=str(e).replace(" ", "_") or "eof")
        self.closed.set()

    def next(self, timeout):
        try:
            return self.messages.get(timeout=timeout)
        except queue.Empty:
            return None


# ---------------------------------------------------------------- services

class Peer:
    def __init__(self, scenario):
        self.scenario = scenario
        self.https = None
        self.vm = None
        self.done = threading.Event()

    # -- credentials over HTTPS
    def serve_https(self, sock):
        cfg = self.scenario.get("credentials", {})
        ctx = server_context(cfg.get("cert") or self.scenario["cert"], cfg.get("key") or self.scenario["key"])
        replies = cfg.get("replies", [])
        served = 0
        while True:
            try:
                conn = accepted(sock)
            except OSError:
                return
            journal("https-connect")
            try:
                tls = ctx.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError) as e:
                journal("https-handshake-failed", why=type(e).__name__)
                conn.close()
                continue
            try:
                request = b""
                while b"\r\n\r\n" not in request and len(request) < 8192:
                    chunk = tls.recv(4096)
                    if not chunk:
                        break
                    request += chunk
                line = request.split(b"\r\n", 1)[0].decode("latin-1")
                # The journal keeps no password: the request line shows it
                # masked, the query line its SHA-256 as sent (still encoded).
                journal("https-request", line=PASSWORD_IN_QUERY.sub(r"\1********", line).replace(" ", "_"),
                        bytes=len(request))
                parts = line.split(" ")
                if len(parts) >= 2 and "?" in parts[1]:
                    raw = parts[1].split("?", 1)[1]
                    query = urllib.parse.parse_qs(raw, keep_blank_values=True)
                    sent = [v.split("=", 1)[1] for v in raw.split("&") if v.startswith("password=")]
                    journal("https-query", user=query.get("user", [""])[0].encode().hex() or "-",
                            password_sha256=hashlib.sha256(sent[0].encode("latin-1")).hexdigest() if sent else "-")
                if replies:
                    reply = replies[min(served, len(replies) - 1)]
                    served += 1
                    if "body" in reply:
                        body = reply["body"].replace("{vm_port}", str(self.vm_port()))
                        text = "HTTP/1.0 200 OK\r\nContent-length: %d\r\n\r\n%s" % (len(body), body)
                    else:
                        text = reply["raw"].replace("{vm_port}", str(self.vm_port()))
                    data = text.encode("latin-1")
                    split = reply.get("split")
                    if split is not None:
                        tls.sendall(data[:split])
                        time.sleep(reply.get("pause", 0.3))
                        tls.sendall(data[split:])
                    else:
                        tls.sendall(data)
                # The connection closes a tenth of a second later, on a thread
                # of its own: the next request is taken at once.
                threading.Thread(target=close_later, args=(tls, 0.1), daemon=True).start()
                tls = None
            except (ssl.SSLError, OSError) as e:
                journal("https-error", why=type(e).__name__)
            finally:
                if tls is not None:
                    close_quietly(tls)

    def vm_port(self):
        return self.vm.getsockname()[1]

    # -- TUNR then TOSK
    def serve_vm(self, sock):
        cases = self.scenario.get("tunr_cases")
        if cases is None:
            try:
                conn = accepted(sock)
            except OSError:
                return
            try:
                self.serve_vm_connection(sock, conn, self.scenario.get("tunr", {}))
            finally:
                self.done.set()
            return
        # A table of cases: one connection per case, in order, each served on
        # a thread of its own with the case's handshake and the common steps.
        for tunr in cases:
            try:
                conn = accepted(sock)
            except OSError:
                return
            threading.Thread(target=self.serve_vm_connection, args=(sock, conn, tunr), daemon=True).start()

    def serve_vm_connection(self, sock, conn, tunr):
        journal("vm-connect", port=sock.getsockname()[1])
        keep = [conn]
        try:
            if tunr.get("skip"):
                # A sender without the handshake (the benchmark's baseline).
                self.run_steps(conn)
                return
            request = read_exact(conn, 53)
            journal("tunr-request", hex=request.hex())
            caps = tunr.get("capabilities", 1)
            m = tunr.get("session_id_len", 16)
            session_id = bytes((i * 7 + 3) & 0xFF for i in range(m))
            new_listener = None
            new_port = 0
            if tunr.get("new_port"):
                new_listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                new_listener.bind(("127.0.0.1", 0))
                new_listener.listen(1)
                new_port = new_listener.getsockname()[1]
            body = b"\x00\x00\x00\x00" + struct.pack(">IHB", caps, new_port, m) + session_id
            body += bytes(tunr.get("trailing", 0))
            reply = b"TUNR" + struct.pack(">IH", 10 + len(body), 0x8100) + body
            if "reply_hex" in tunr:
                reply = bytes.fromhex(tunr["reply_hex"])
            conn.sendall(reply)
            journal("tunr-reply", caps=caps, new_port=new_port, session_id=session_id.hex() or "-")
            if tunr.get("close_after_reply"):
                time.sleep(0.05)
                return
            if new_listener is not None:
                new_listener.settimeout(10)
                conn2 = accepted(new_listener)
                new_listener.close()
                journal("vm-reconnect", port=new_port)
                keep.append(conn2)
                conn = conn2
            use_tls = tunr.get("tls", bool(caps & 4))
            if use_tls:
                ctx = server_context(tunr.get("cert") or self.scenario["cert"], tunr.get("key") or self.scenario["key"])
                try:
                    conn = ctx.wrap_socket(conn, server_side=True)
                except (ssl.SSLError, OSError) as e:
                    journal("vm-tls-failed", why=type(e).__name__)
                    return
                keep.append(conn)
                journal("vm-tls", version=conn.version())
            self.run_steps(conn)
        except (EOFError, OSError, ssl.SSLError) as e:
            journal("vm-error", why=str(e).replace(" ", "_"))
        finally:
            for c in keep:
                try:
                    c.close()
                except OSError:
                    pass

    def run_steps(self, conn):
        reader = ToskReader(conn, self.scenario.get("quiet", False))
        reader.start()
        backlog = []

        def wait_for(types, timeout):
            deadline = time.monotonic() + timeout
            for i, msg in enumerate(backlog):
                if msg[0] in types:
                    return backlog.pop(i)
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                msg = reader.next(min(left, 0.2))
                if msg is None:
                    if reader.closed.is_set() and reader.messages.empty():
                        return None
                    continue
                if msg[0] in types:
                    return msg
                if msg[0] != 0x0400:
                    backlog.append(msg)

        for step in self.scenario.get("steps", []):
            if "send" in step:
                conn.sendall(encode_step(step))
                journal("sent", kind=step["send"])
            elif "expect" in step:
                types = [int(t, 16) for t in step["expect"].split(",")]
                msg = wait_for(types, step.get("timeout", 10))
                journal("expect", want=step["expect"], got="%04x" % msg[0] if msg else "timeout")
            elif "expect_read" in step:
                self.check_read(step["expect_read"], wait_for)
            elif "pull" in step:
                self.pull(conn, step["pull"], wait_for)
            elif "sleep" in step:
                time.sleep(step["sleep"])
            elif "wait_heartbeats" in step:
                n = 0
                deadline = time.monotonic() + step.get("timeout", 60)
                while n < step["wait_heartbeats"] and time.monotonic() < deadline:
                    msg = reader.next(0.2)
                    if msg is None:
                        if reader.closed.is_set():
                            break
                        continue
                    if msg[0] == 0x0400:
                        n += 1
                    else:
                        backlog.append(msg)
                journal("heartbeats", count=n)
            elif "close" in step:
                journal("closing")
                try:
                    conn.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                conn.close()
                reader.closed.wait(5)
                return
            elif "wait_close" in step:
                reader.closed.wait(step["wait_close"])
                journal("wait-close", closed=reader.closed.is_set())
                return
        # After the script: keep reading until the client goes.
        reader.closed.wait(self.scenario.get("linger", 30))
        journal("end")

    def pull(self, conn, want, wait_for):
        """Reads a whole medium with requests of one shape, one at a time."""
        disk = want.get("disk", 0)
        total = want["blocks"]
        count = want.get("count", 64)
        most = want.get("max", 16)
        started = time.monotonic()
        received = 0
        failed = 0
        block = 0
        while block < total:
            n = min(count, total - block)
            conn.sendall(tosk(0x8300, disk, struct.pack(">III", block, n, most)))
            while True:
                msg = wait_for([0x0300, 0x0410], want.get("timeout", 20))
                if msg is None:
                    failed += 1
                    break
                if msg[0] == 0x0410:
                    if struct.unpack(">i", msg[2][:4])[0] != 0:
                        failed += 1
                    break
                received += len(msg[2]) - 8
            block += n
        seconds = time.monotonic() - started
        journal("pull", seconds="%.3f" % seconds, bytes=received, failed=failed)

    def check_read(self, want, wait_for):
        """Collects Read Responses until the Client Status and checks the data."""
        disk = want.get("disk", 0)
        block_size = want.get("block_size", 512)
        first = want["block"] + want.get("offset_blocks", 0)
        count = want["count"]
        got = {}
        responses = 0
        status = None
        largest = 0
        while True:
            msg = wait_for([0x0300, 0x0410], want.get("timeout", 20))
            if msg is None:
                break
            if msg[0] == 0x0410:
                status = struct.unpack(">i", msg[2][:4])[0]
                break
            b, n = struct.unpack(">II", msg[2][:8])
            data = msg[2][8:]
            responses += 1
            largest = max(largest, n)
            for k in range(n):
                got[b + k] = data[k * block_size:(k + 1) * block_size]
        ok = status is not None
        if "file" in want and ok and status == 0:
            with open(want["file"], "rb") as f:
                for k in range(count):
                    f.seek((want.get("file_first", want["block"] + want.get("offset_blocks", 0)) + k) * block_size)
                    expected = f.read(block_size)
                    if got.get(first + k) != expected:
                        ok = False
                        break
        journal("read-check", ok=ok, disk=disk, responses=responses, largest=largest,
                status=status if status is not None else "none", blocks=len(got))


def main():
    global JOURNAL, NODELAY
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    with open(sys.argv[1]) as f:
        scenario = json.load(f)
    NODELAY = bool(scenario.get("nodelay", False))
    JOURNAL = open(sys.argv[2], "a")
    peer = Peer(scenario)
    peer.https = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    peer.https.bind(("127.0.0.1", 0))
    peer.https.listen(8)
    peer.vm = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    peer.vm.bind(("127.0.0.1", 0))
    peer.vm.listen(2)
    threading.Thread(target=peer.serve_https, args=(peer.https,), daemon=True).start()
    threading.Thread(target=peer.serve_vm, args=(peer.vm,), daemon=True).start()
    print("READY https=%d vm=%d" % (peer.https.getsockname()[1], peer.vm_port()), flush=True)
    peer.done.wait(scenario.get("lifetime", 120))
    journal("exit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
