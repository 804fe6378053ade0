"""Simulated older controller for dunacli's end-to-end tests.

Two services, written from the controller's side of the protocols:
  * WebApp: the HTTPS web application the login talks to (login page,
    session creation with its cookies, session token, media configuration,
    logout), with a switch for every way a login can fail.
  * MediaService: the virtual-media service on a plain and a TLS port pair
    (CD port, floppy port = CD port + 1): it checks the authentication
    packet, acknowledges it, sends scripted SCSI requests per medium and
    checks and records every answer in a journal.

Everything listens on 127.0.0.1 (or ::1): the web application on a port chosen by the system, the media
service on port pairs outside the system's range for outgoing connections (pair_starts); TLS uses
certificates made at test time with the openssl tool (make_certs).

From a command line: peer.py --workdir DIR [--user U --password P]
[--lifetime S] makes the certificates in DIR (ca.pem is the one a client
trusts), serves the web application (TLS 1.2 at most, as older controllers
do) and the media service with a floppy script (unit ready, capacity, the
first eight blocks read one by one, then an eject) and prints
"READY https=<port>". Every event of the media service goes to
DIR/journal.jsonl, one JSON object a line, read data as its SHA-256.
"""

import argparse
import hashlib
import http.server
import json
import os
import random
import re
import socket
import ssl
import struct
import subprocess
import threading
import time
import urllib.parse

SIGNATURE = b"IUSB    "
HEADER = 32
FIXED = 61


# ---------------------------------------------------------------- certificates

# The keys' kinds make_certs takes: RSA, or P-256 (made in a few
# milliseconds where an RSA key takes up to a second on a busy machine).
KEY_KINDS = {"rsa": ["-newkey", "rsa:2048"], "p256": ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"]}


def make_certs(folder, key="rsa"):
    """A CA, a server certificate for localhost signed by it, and a rogue
    self-signed certificate for the same name, each with a key of the kind
    `key` names (KEY_KINDS). Returns a dict of paths. The CA and the rogue
    certificate are made side by side, then the server's."""
    p = {k: os.path.join(folder, k) for k in ("ca.key", "ca.pem", "server.key", "server.pem", "rogue.key", "rogue.pem")}
    newkey = KEY_KINDS[key]
    names = ["-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"]

    def start(*args):
        return subprocess.Popen(["openssl", "req", "-x509", *newkey, "-nodes", "-days", "2", *args],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait(*runs):
        for r in runs:
            if r.wait() != 0:
                raise subprocess.CalledProcessError(r.returncode, r.args)

    wait(start("-keyout", p["ca.key"], "-out", p["ca.pem"], "-subj", "/CN=Test Controller CA"),
         start("-keyout", p["rogue.key"], "-out", p["rogue.pem"], "-subj", "/CN=localhost", *names))
    wait(start("-CA", p["ca.pem"], "-CAkey", p["ca.key"], "-keyout", p["server.key"], "-out", p["server.pem"],
               "-subj", "/CN=localhost", *names, "-addext", "basicConstraints=CA:FALSE"))
    return p


def server_context(cert, key, max_tls=None):
    """max_tls: the newest TLS version served (an ssl.TLSVersion), None for
    the newest both sides speak."""
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    if max_tls is not None:
        ctx.maximum_version = max_tls
    return ctx


# ---------------------------------------------------------------- web application

# The journal never keeps a password: the login form's password field is
# masked, and the entry carries the SHA-256 of the field as sent (still
# form-encoded) instead.
PASSWORD_FIELD = re.compile(rb"(^|&)(WEBVAR_PASSWORD=)([^&]*)")
MASK = b"********"


def journalled_body(body):
    m = PASSWORD_FIELD.search(body)
    if m is None:
        return {"body": body}
    return {"body": body[:m.start(3)] + MASK + body[m.end(3):],
            "password_sha256": hashlib.sha256(m.group(3)).hexdigest()}


class WebApp:
    """The controller's web application under /Applications/orvoUI/.

    switches: set of names
      no_priv         create.asp lacks IPMI_PRIV after SESSION_COOKIE
      no_test_cookie  the login sets no cookie named test
      big_create      create.asp is larger than 1024 bytes
      token_no_end    the session token is not followed by "},"
      long_token      the session token is longer than the media packets carry
      no_port         getvmediacfg.asp lacks the asked port
      refuse_login    the login answers 401 whatever the credentials
      slow_token      the session token comes after 20 s
    max_tls: the newest TLS version served (server_context). Older controllers
    speak TLS 1.2 at most; a wget run then also ends sooner: against TLS 1.3
    each of its requests waits about 40 ms between the handshake and the reply
    on loopback (measured), which adds up over the six requests of a login.
    """

    BASE = "/Applications/orvoUI/"

    def __init__(self, certs, user="admin", password="pw", cd_port=5120, secure_port=5124, switches=(),
                 rogue=False, token="Tok3nABCDEF12345", cookie="c0ffee1234abcd", host="127.0.0.1",
                 max_tls=None):
        self.user, self.password = user, password
        self.cd_port, self.secure_port = cd_port, secure_port
        self.switches = set(switches)
        self.token, self.cookie = token, cookie
        self.journal = []
        self.lock = threading.Lock()
        app = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.0"

            def log_message(self, *args):
                pass

            def do_GET(self):
                app.handle(self, "GET", b"")

            def do_POST(self):
                # wget writes a request's headers and its body apart, and
                # the body waits for the headers' acknowledgement, which the
                # system would hold back up to 40 ms: sent now.
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_QUICKACK, 1)
                n = int(self.headers.get("Content-Length", "0"))
                app.handle(self, "POST", self.rfile.read(n))

        family = socket.AF_INET6 if ":" in host else socket.AF_INET

        class Server(http.server.ThreadingHTTPServer):
            address_family = family

        self.server = Server((host, 0), Handler)
        self.server.daemon_threads = True
        cert, key = (certs["rogue.pem"], certs["rogue.key"]) if rogue else (certs["server.pem"], certs["server.key"])
        self.server.socket = server_context(cert, key, max_tls).wrap_socket(self.server.socket, server_side=True)
        self.port = self.server.server_address[1]
        # A short poll: a stop waits for the loop's next look.
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"poll_interval": 0.02},
                                       daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def record(self, **entry):
        with self.lock:
            self.journal.append(entry)

    def paths(self):
        with self.lock:
            return [e["path"] for e in self.journal]

    @staticmethod
    def reply(h, code, body, cookies=()):
        data = body.encode() if isinstance(body, str) else body
        h.send_response(code)
        h.send_header("Content-Type", "text/html")
        h.send_header("Content-Length", str(len(data)))
        for c in cookies:
            h.send_header("Set-Cookie", c)
        h.end_headers()
        h.wfile.write(data)

    def handle(self, h, method, body):
        path = urllib.parse.urlsplit(h.path).path
        cookies = {}
        for part in h.headers.get("Cookie", "").split(";"):
            if "=" in part:
                k, v = part.strip().split("=", 1)
                cookies[k] = v
        self.record(method=method, path=path, host=h.headers.get("Host", ""), cookies=cookies,
                    content_type=h.headers.get("Content-Type", ""), tls=h.connection.version(),
                    **journalled_body(body))
        if not path.startswith(self.BASE):
            return self.reply(h, 404, "not found")
        page = path[len(self.BASE):]
        session_ok = cookies.get("SessionCookie") == self.cookie
        if page == "login.htm" and method == "GET":
            return self.reply(h, 200, "<html><body>login</body></html>")
        if page == "RPC/WEBSES/create.asp" and method == "POST":
            form = urllib.parse.parse_qs(body.decode("ascii", "replace"), keep_blank_values=True, strict_parsing=True)
            good = (form.get("WEBVAR_USERNAME") == [self.user] and form.get("WEBVAR_PASSWORD") == [self.password]
                    and form.get("WEBVAR_ISZUQLOGIN") == ["0"])
            if not good or "refuse_login" in self.switches:
                return self.reply(h, 401, "login refused")
            text = "'SESSION_COOKIE' : '%s','IPMI_PRIV' : 4" % self.cookie
            if "no_priv" in self.switches:
                text = "'SESSION_COOKIE' : '%s','PRIV' : 4" % self.cookie
            text = "//Dynamic Data Begin\n WEBVAR_JSONVAR_WEB_SESSION = { WEBVAR_STRUCTNAME_WEB_SESSION : [ { " + \
                   text + " }, {} ], HAPI_STATUS:0 };\n//Dynamic Data End\n"
            if "big_create" in self.switches:
                text += " " * 1100
            set_cookies = ["lang=EN; path=/"]
            if "no_test_cookie" not in self.switches:
                set_cookies.append("test=1; path=/")
            return self.reply(h, 200, text, set_cookies)
        if not session_ok:
            return self.reply(h, 403, "no session")
        if page == "RPC/getsessiontoken.asp":
            if "slow_token" in self.switches:
                time.sleep(20)
            token = self.token + ("X" * 10 if "long_token" in self.switches else "")
            end = " }" if "token_no_end" in self.switches else " },"
            return self.reply(h, 200, "WEBVAR_JSONVAR = { WEBVAR_STRUCTNAME : [ { 'SESSION_TOKEN' : '%s'%s {} ] };"
                              % (token, end))
        if page == "RPC/getvmediacfg.asp":
            fields = [] if "no_port" in self.switches else \
                ["'V_STR_PORT' : %d" % self.cd_port, "'V_STR_SECURE_PORT' : %d" % self.secure_port]
            return self.reply(h, 200, "WEBVAR_JSONVAR = { WEBVAR_STRUCTNAME : [ { %s, 'V_NUM_CD' : 1 }, {} ] };"
                              % ", ".join(fields))
        if page == "RPC/WEBSES/logout.asp":
            return self.reply(h, 200, "{ 'LOGOUT' : 0 },")
        return self.reply(h, 404, "not found")


# ---------------------------------------------------------------- media service

def cdb10(op, lba=0, count=0, byte1=0, byte6=0, byte9=0):
    return bytes([op, byte1]) + struct.pack(">I", lba) + bytes([byte6]) + struct.pack(">H", count) + bytes([byte9, 0, 0])


def request_packet(cdb, data=b"", seq=0):
    """A request as the controller sends it: header bytes it fills as it
    likes (the client echoes them), a context, the command, the data."""
    cdb = cdb.ljust(12, b"\0")
    hdr = bytearray(HEADER)
    hdr[0:8] = SIGNATURE
    hdr[8:11] = bytes([0x10, seq & 0xFF, 0x30])
    hdr[11] = 0x5A
    struct.pack_into("<I", hdr, 12, FIXED - HEADER + len(data))
    hdr[16:19] = b"\x01\x02\x03"
    hdr[19] = 0x00
    hdr[20:32] = bytes(range(20, 32))
    context = bytes([0xC0 + i for i in range(9)])
    return bytes(hdr) + context + cdb + bytes(8) + data


def recv_exactly(sock, n):
    buf = b""
    while len(buf) < n:
        chunk = sock.recv(n - len(buf))
        if not chunk:
            raise ConnectionError("closed after %d of %d bytes" % (len(buf), n))
        buf += chunk
    return buf


def recv_packet(sock):
    hdr = recv_exactly(sock, HEADER)
    (length,) = struct.unpack_from("<I", hdr, 12)
    return hdr + recv_exactly(sock, length)


class AnswerError(Exception):
    pass


def check_answer(req, ans):
    """Checks an answer against its request; returns (status, key, asc, ascq, data)."""
    if ans[0:8] != SIGNATURE:
        raise AnswerError("signature")
    if sum(ans[0:HEADER]) % 256 != 0:
        raise AnswerError("header checksum")
    if ans[19] != 0x80:
        raise AnswerError("direction")
    for i in list(range(8, 11)) + list(range(16, 19)) + list(range(20, 32)):
        if ans[i] != req[i]:
            raise AnswerError("header byte %d not echoed" % i)
    if ans[32:53] != req[32:53]:
        raise AnswerError("context or command not echoed")
    (payload,) = struct.unpack_from("<I", ans, 12)
    (dlen,) = struct.unpack_from("<I", ans, 57)
    if payload != dlen + FIXED - HEADER or len(ans) != FIXED + dlen:
        raise AnswerError("lengths: payload %d data %d size %d" % (payload, dlen, len(ans)))
    return ans[53], ans[54], ans[55], ans[56], ans[FIXED:FIXED + dlen]


class MediumScript:
    """What the service does on one medium's connection.

    ack: the acknowledgement result (1 accepted); holder: the text after it.
    steps: list of (name, cdb bytes, write data) requests, in order.
    end: "hold" (wait for the client to close), "eject" (an eject request,
    then wait), "close" (close the connection), "oversize" (a header that
    announces more than a packet can hold, then wait), "badsig" (a packet
    with a wrong signature, then wait); delay: seconds before the end; go: an
    event (threading.Event) the end waits for after the delay, at most 30 s.
    pull: the throughput mode, (block size, blocks, blocks per request,
    rounds): after the steps the whole medium is read that many times with
    READ(10) and one "pull" event gives the seconds and the bytes."""

    def __init__(self, steps=(), end="hold", ack=1, holder=b"", delay=0, pull=None, go=None):
        self.steps, self.end, self.ack, self.holder, self.delay = list(steps), end, ack, holder, delay
        self.pull, self.go = pull, go


def pair_starts(range_file="/proc/sys/net/ipv4/ip_local_port_range", lowest=10000):
    """The first ports of the pairs a media service may listen on: from
    `lowest` up, outside the system's range of ports for outgoing connections
    (read from range_file, the usual 32768-60999 if it cannot be read), the
    second port of a pair at most 65535. The whole span if that leaves none."""
    try:
        with open(range_file) as f:
            first, last = (int(v) for v in f.read().split())
    except (OSError, ValueError):
        first, last = 32768, 60999
    starts = [p for p in range(lowest, 65535) if p + 1 < first or p > last]
    return starts or list(range(lowest, 65535))


PAIR_STARTS = pair_starts()
PAIR_TRIES = 1000


class MediaService:
    def __init__(self, token, certs, cd=None, fd=None, rogue=False, host="127.0.0.1"):
        self.token = token
        self.host = host
        self.scripts = {"cd": cd or MediumScript(), "fd": fd or MediumScript()}
        self.events = []
        self.cond = threading.Condition()
        cert, key = (certs["rogue.pem"], certs["rogue.key"]) if rogue else (certs["server.pem"], certs["server.key"])
        self.ctx = server_context(cert, key)
        self.plain = self._pair()
        self.secure = self._pair()
        self.closing = False
        self.threads = []
        for tls, pair in ((False, self.plain), (True, self.secure)):
            for medium, sock in zip(("cd", "fd"), pair):
                t = threading.Thread(target=self._accept, args=(sock, medium, tls), daemon=True)
                t.start()
                self.threads.append(t)

    @property
    def plain_port(self):
        return self.plain[0].getsockname()[1]

    @property
    def secure_port(self):
        return self.secure[0].getsockname()[1]

    def _pair(self):
        """Two listening sockets on consecutive ports (CD, floppy), both bound
        here. A port the system picks lies in its range for outgoing
        connections, and the port after it is of the kind the system gives
        outgoing connections first: on a busy machine their TIME_WAIT
        leftovers hold most of those, so the pair is taken outside that range,
        where only listeners bind. A taken pair (another peer's, say) is
        skipped for the next random one."""
        family = socket.AF_INET6 if ":" in self.host else socket.AF_INET
        for _ in range(PAIR_TRIES):
            port = random.choice(PAIR_STARTS)
            a, b = socket.socket(family), socket.socket(family)
            try:
                a.bind((self.host, port))
                b.bind((self.host, port + 1))
                a.listen(4)
                b.listen(4)
            except OSError:
                a.close()
                b.close()
                continue
            return a, b
        raise RuntimeError("no two free consecutive ports")

    def close(self):
        self.closing = True
        for s in self.plain + self.secure:
            try:
                s.close()
            except OSError:
                pass

    def log(self, **event):
        with self.cond:
            self.events.append(event)
            self.cond.notify_all()

    def wait_for(self, predicate, timeout=30):
        with self.cond:
            end = time.time() + timeout
            while True:
                hit = [e for e in self.events if predicate(e)]
                if hit:
                    return hit[0]
                left = end - time.time()
                if left <= 0:
                    raise TimeoutError("journal: %r" % (self.events,))
                self.cond.wait(left)

    def of(self, medium, kind=None):
        with self.cond:
            return [e for e in self.events if e["medium"] == medium and (kind is None or e["kind"] == kind)]

    def _accept(self, listener, medium, tls):
        while not self.closing:
            try:
                conn, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn, medium, tls), daemon=True).start()

    def _serve(self, conn, medium, tls):
        try:
            if tls:
                conn = self.ctx.wrap_socket(conn, server_side=True)
            conn.settimeout(60)
            self._session(conn, medium, tls)
        except (OSError, ConnectionError, ssl.SSLError, AnswerError) as e:
            self.log(medium=medium, kind="error", error=repr(e))
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def _session(self, conn, medium, tls):
        script = self.scripts[medium]
        auth = recv_packet(conn)
        self.log(medium=medium, kind="auth", tls=tls, raw=auth)
        expected = bytearray(161)
        expected[0:8] = SIGNATURE
        struct.pack_into("<I", expected, 12, 129)
        expected[41] = 0xF2
        token = self.token.encode()[:16]
        expected[63:63 + len(token)] = token
        ack_result = script.ack if bytes(expected) == auth else 3
        ack = bytearray(request_packet(b"\xF1")) + b"\0"  # bytes 0-61
        ack += bytes([ack_result]) + script.holder + b"\0"
        struct.pack_into("<I", ack, 12, len(ack) - HEADER)
        conn.sendall(bytes(ack))
        if ack_result != 1:
            self._wait_close(conn, medium)
            return
        for seq, (name, cdb, data) in enumerate(script.steps):
            req = request_packet(cdb, data, seq)
            conn.sendall(req)
            ans = recv_packet(conn)
            status, key, asc, ascq, payload = check_answer(req, ans)
            self.log(medium=medium, kind="answer", name=name, sense=(status, key, asc, ascq), data=payload)
        self.log(medium=medium, kind="script_done")
        if script.pull:
            self._pull(conn, medium, *script.pull)
        time.sleep(script.delay)
        if script.go is not None:
            script.go.wait(30)
        if script.end == "eject":
            req = request_packet(cdb10(0x1B, lba=0x00000200), b"", 99)
            conn.sendall(req)
            status, key, asc, ascq, payload = check_answer(req, recv_packet(conn))
            self.log(medium=medium, kind="answer", name="eject", sense=(status, key, asc, ascq), data=payload)
        elif script.end == "close":
            return
        elif script.end == "oversize":
            hdr = bytearray(request_packet(b"\x00")[:HEADER])
            struct.pack_into("<I", hdr, 12, 262175)
            conn.sendall(bytes(hdr))
        elif script.end == "badsig":
            bad = bytearray(request_packet(b"\x00"))
            bad[4:8] = b"XXXX"
            conn.sendall(bytes(bad))
        self._wait_close(conn, medium)

    def _pull(self, conn, medium, block_size, blocks, per_request, rounds):
        start = time.perf_counter()
        got = 0
        for _ in range(rounds):
            for lba in range(0, blocks, per_request):
                n = min(per_request, blocks - lba)
                req = request_packet(cdb10(0x28, lba=lba, count=n), b"", lba)
                conn.sendall(req)
                status, key, asc, ascq, payload = check_answer(req, recv_packet(conn))
                if status or len(payload) != n * block_size:
                    raise AnswerError("read of %d blocks at %d: status %d, %d bytes" % (n, lba, status, len(payload)))
                got += len(payload)
        self.log(medium=medium, kind="pull", seconds=time.perf_counter() - start, bytes=got)

    def _wait_close(self, conn, medium):
        conn.settimeout(120)
        try:
            while True:
                chunk = conn.recv(4096)
                if not chunk:
                    break
        except (OSError, ssl.SSLError):
            pass
        self.log(medium=medium, kind="closed")


# ---------------------------------------------------------------- command line

def main():
    p = argparse.ArgumentParser(description="simulated older controller for dunacli")
    p.add_argument("--workdir", required=True)
    p.add_argument("--user", default="admin")
    p.add_argument("--password", default="pw")
    p.add_argument("--lifetime", type=float, default=120)
    args = p.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    certs = make_certs(args.workdir, key="p256")
    steps = [("tur", cdb10(0x00), b""), ("capacity", cdb10(0x25), b"")] + \
        [("read %d" % b, cdb10(0x28, lba=b, count=1), b"") for b in range(8)]
    journal = open(os.path.join(args.workdir, "journal.jsonl"), "a")

    class JournaledMedia(MediaService):
        def log(self, **event):
            shown = dict(event)
            if isinstance(shown.get("data"), (bytes, bytearray)):
                shown["data"] = hashlib.sha256(shown["data"]).hexdigest()
            for k, v in list(shown.items()):
                if isinstance(v, (bytes, bytearray)):
                    shown[k] = v.hex()
            journal.write(json.dumps(shown) + "\n")
            journal.flush()
            super().log(**event)

    token = "Tok3nABCDEF12345"
    media = JournaledMedia(token, certs, fd=MediumScript(steps, end="eject"))
    web = WebApp(certs, user=args.user, password=args.password, cd_port=media.plain_port,
                 secure_port=media.secure_port, token=token, max_tls=ssl.TLSVersion.TLSv1_2)
    print("READY https=%d" % web.port, flush=True)
    time.sleep(args.lifetime)
    web.close()
    media.close()


if __name__ == "__main__":
    main()
