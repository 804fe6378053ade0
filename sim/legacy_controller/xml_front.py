"""The XML generation's HTTPS front of the simulated older controller.

With --tls-dir DIR the simulator makes a test CA (DIR/ca.pem), a second CA
that signed nothing (DIR/other-ca.pem) and a server certificate for its own
address (or --cert-san), and serves HTTPS on a free port of its address
(control XMLPORT). Endpoints under /cgi/:
  POST login_rkivadm   body "user=U&passwd=P" (every '%' doubled) and a 0 byte:
                       <RC>, <SID>, <STATE> (0x140008 while the login is
                       still being completed)
  GET  postlogin_rr    <STATE> of the pending login (cookie sid=...)
  POST bin             the text command envelope: <RC> and <CMDOUTPUT>; the
                       object forms 'getoid -G%d -O%d[ -i%d]' (answered as
                       one "g i o kind attr access name value" line, CR LF)
                       and 'setoid -G%d -O%d [-i%d ]"v"' besides every
                       firmware command of the other fronts
  POST tftp_process    one TFTP-style packet and its checksum byte
  GET  logout_rkivadm  <RC>; the connection is closed
Every request is journalled with its raw bytes (event "http"), and the end
of every connection (event "closed", once the socket is closed).

Control commands:
  XMLPORT                 the HTTPS port
  XMLRAW count hex        answer the next count requests with these raw bytes
                          (then close the connection)
  XMLRAWSPLIT hex         the same for the next len-1 requests, the k-th sent
                          as two TLS records split after byte k
  XMLRAWTRICKLE secs hex  the same for the next request, a byte at a time,
                          secs apart
  XMLSTATE n [final]      the next login is pending for n polls, then answers
                          final (hexadecimal, default 0; "-" sends an empty tag)
  XMLCLOSEAFTER n         close every connection after n requests (0: never)
  XMLSID hex              the session id of the next login (bytes in hex)
  XMLLOGINRC value        the RC of the next login replies (hexadecimal text,
                          sent as it is; "-" restores)
"""

import hashlib
import http.server
import os
import re
import secrets
import socket
import ssl
import struct
import subprocess
import threading
import time

import transfers


class Front:
    def __init__(self):
        self.lock = threading.Lock()
        self.port = 0
        self.raw = []
        self.pending_polls = 0
        self.final_state = "0x0"
        self.close_after = 0
        self.next_sid = None
        self.login_rc = None
        self.sessions = set()
        self.tftp = {}
        self.connections = 0


FRONT = Front()
CTRL = None
STORE = None


def _run(*commands):
    """Runs the commands side by side; raises when any of them fails."""
    running = [subprocess.Popen(c, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) for c in commands]
    for command, process in zip(commands, running):
        if process.wait() != 0:
            raise subprocess.CalledProcessError(process.returncode, command)


def make_certificates(folder, san):
    os.makedirs(folder, exist_ok=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    ca_ext = ["-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"]
    # The two CAs and the server's request are made side by side; the CA
    # then signs the request.
    cas = [["openssl", "req", "-x509"] + ec + ["-keyout", os.path.join(folder, name + ".key"),
            "-out", os.path.join(folder, name + ".pem"), "-days", "2", "-subj", "/CN=Legacy sim " + name] + ca_ext
           for name in ("ca", "other-ca")]
    _run(*cas, ["openssl", "req", "-new"] + ec + ["-keyout", os.path.join(folder, "server.key"),
                "-out", os.path.join(folder, "server.csr"), "-subj", "/CN=legacy-sim"])
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % san)
    _run(["openssl", "x509", "-req", "-in", os.path.join(folder, "server.csr"), "-CA", os.path.join(folder, "ca.pem"),
          "-CAkey", os.path.join(folder, "ca.key"), "-CAcreateserial", "-out", os.path.join(folder, "server.pem"),
          "-days", "2", "-extfile", ext])


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def unescape(text):
    out, i = [], 0
    table = {"&quot;": '"', "&amp;": "&", "&apos;": "'", "&lt;": "<", "&gt;": ">"}
    while i < len(text):
        for k, v in table.items():
            if text.startswith(k, i):
                out.append(v)
                i += len(k)
                break
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def run_command(text):
    """A firmware text command of the XML front: (status, output, details of
    an object written: group, object, index, value)."""
    import __main__ as sim
    m = re.match(r"^getoid -G(\d+) -O(\d+)(?: -i(\d+))?$", text)
    if m:
        g, o, i = int(m.group(1)), int(m.group(2)), int(m.group(3) or 0)
        st, value = CTRL.read_object(g, o, i)
        if st != 0:
            return st, "", {}
        name, count, _key, objs = sim.DICTIONARY[g]
        obj = [x for x in objs if x[0] == o]
        oid, oname, kind, access, attr = obj[0] if obj else (o, "", "V", "ro", 0)
        return 0, "%x %x %x %x %x %x %s %s\r\n" % (g, i if count else 0, oid, sim.KIND_CODES.get(kind, 1), attr,
                                                   3 if access == "rw" else 2, oname or "-", value), {}
    m = re.match(r'^setoid -G(\d+) -O(\d+) (?:-i(\d+) )?(".*)$', text, re.S)
    if m:
        value = sim.quoted_value(m.group(4))
        if value is None:
            return sim.ST_INVALID_ARGUMENT, "", {}
        g, o, i = int(m.group(1)), int(m.group(2)), int(m.group(3) or 0)
        return CTRL.write_object(g, o, i, value), "", {"group": g, "object": o, "index": i, "value": value}
    return CTRL.command(text)


class Recorder:
    """The request stream, keeping every byte read for the journal."""

    def __init__(self, f):
        self.f = f
        self.buf = bytearray()

    def readline(self, *args):
        line = self.f.readline(*args)
        self.buf += line
        return line

    def read(self, *args):
        data = self.f.read(*args)
        self.buf += data
        return data

    def __getattr__(self, name):
        return getattr(self.f, name)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    context = None

    def setup(self):
        with FRONT.lock:
            FRONT.connections += 1
            self.conn_id = FRONT.connections
        self.count = 0
        self.tls_ok = True
        try:
            self.request.settimeout(15)
            # Each write goes out at once: a reply is not held back until the
            # client has acknowledged what came before it (the session
            # tickets after the handshake, say), and pieces sent apart arrive
            # apart.
            self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self.request = self.context.wrap_socket(self.request, server_side=True)
            self.connection = self.request
            CTRL.log(event="tls", ok=True, conn=self.conn_id)
        except (ssl.SSLError, OSError) as e:
            self.tls_ok = False
            CTRL.log(event="tls", ok=False, conn=self.conn_id, error=str(e)[:120])
        super().setup()
        self.rfile = Recorder(self.rfile)

    def handle(self):
        if not self.tls_ok:
            return
        try:
            super().handle()
        except (OSError, ssl.SSLError):
            pass

    def finish(self):
        super().finish()
        # The connection is over: closed here, so that once the journal shows
        # "closed" the client has the close too.
        try:
            self.request.close()
        except OSError:
            pass
        CTRL.log(event="closed", conn=self.conn_id)

    def log_message(self, *_args):
        pass

    def do_GET(self):
        self.route()

    do_POST = do_GET

    def send_raw(self, data, close=False):
        close = close or (FRONT.close_after and self.count >= FRONT.close_after)
        if close:
            # The last reply and the close arrive together (the reply is held
            # until the socket closes): a client that has the reply sees the
            # close before its next request.
            self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
        self.wfile.write(data)
        self.wfile.flush()
        if close:
            self.close_connection = True

    def reply(self, text, close=False, content_type="text/xml"):
        body = text if isinstance(text, bytes) else text.encode("latin-1")
        head = "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n" % (content_type, len(body))
        if close:
            head += "Connection: close\r\n"
        self.send_raw(head.encode() + b"\r\n" + body, close)

    def route(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        raw = bytes(self.rfile.buf)
        self.rfile.buf.clear()
        self.count += 1
        cookie = self.headers.get("Cookie", "")
        m = re.match(r"^sid=([^;]*); path=/cgi/$", cookie)
        sid = m.group(1) if m else None
        entry = dict(event="http", method=self.command, path=self.path, conn=self.conn_id, n=self.count,
                     sid_ok=sid in FRONT.sessions)
        entry["raw"] = raw.hex()
        with FRONT.lock:
            raw_reply = FRONT.raw.pop(0) if FRONT.raw else None
        if raw_reply is not None:
            entry["answered"] = "raw"
            CTRL.log(**entry)
            data, pieces, pause = raw_reply if isinstance(raw_reply, tuple) else (raw_reply, [], 0)
            for piece in pieces:
                self.wfile.write(piece)
                self.wfile.flush()
                time.sleep(pause)
            self.send_raw(data, close=True)
            return
        path = self.path
        if path == "/cgi/login_rkivadm" and self.command == "POST":
            self.login(body, entry)
        elif path == "/cgi/postlogin_rr" and self.command == "GET":
            with FRONT.lock:
                FRONT.pending_polls -= 1
                state = "0x140008" if FRONT.pending_polls > 0 else FRONT.final_state
            entry["state"] = state
            CTRL.log(**entry)
            self.reply("<RESP><STATE>%s</STATE></RESP>" % state)
        elif path == "/cgi/bin" and self.command == "POST":
            self.text_command(body, sid, entry)
        elif path == "/cgi/tftp_process" and self.command == "POST":
            self.tftp(body, sid, entry)
        elif path == "/cgi/logout_rkivadm" and self.command == "GET":
            with FRONT.lock:
                FRONT.sessions.discard(sid)
                FRONT.tftp.pop(sid, None)
            CTRL.log(**entry)
            self.reply("<RESP><RC>0x0</RC></RESP>", close=True)
        else:
            CTRL.log(**entry)
            self.send_raw(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")

    def login(self, body, entry):
        text = body[:-1].decode("latin-1") if body.endswith(b"\0") else None
        m = re.match(r"^user=(.*)&passwd=(.*)$", text or "", re.S)
        user = m.group(1).replace("%%", "%") if m else None
        password = m.group(2).replace("%%", "%") if m else None
        ok = m is not None and CTRL.users.get(user) == password
        entry.update(user=user, terminated=text is not None, ok=ok, body_length=len(body))
        if m is not None:
            # The journal keeps the password masked and the MD5 digest of its text
            # as sent (with its doubled '%').
            import __main__ as sim
            sent = m.group(2).encode("latin-1")
            raw = bytes.fromhex(entry["raw"])
            shown = body[:len(body) - 1 - len(sent)] + sim.MASK.encode() + body[len(body) - 1:]
            entry.update(raw=(raw[:len(raw) - len(body)] + shown).hex(),
                         password_md5=hashlib.md5(sent).hexdigest().upper())
        with FRONT.lock:
            rc = FRONT.login_rc
            sid = FRONT.next_sid
            FRONT.next_sid = None
        if rc is not None:
            CTRL.log(**entry)
            self.reply("<RESP><RC>%s</RC></RESP>" % rc)
            return
        if not ok:
            CTRL.log(**entry)
            self.reply("<RESP><RC>0x140005</RC></RESP>")
            return
        if sid is None:
            sid = secrets.token_hex(8)
        with FRONT.lock:
            FRONT.sessions.add(sid)
            state = "0x140008" if FRONT.pending_polls > 0 else "0x0"
        CTRL.log(**entry)
        self.reply("<RESP><RC>0x0</RC><SID>%s</SID><STATE>%s</STATE></RESP>" % (sid, state))

    def text_command(self, body, sid, entry):
        text = body[:-1].decode("latin-1") if body.endswith(b"\0") else ""
        m = re.match(r"^<\?xml version='1.0'\?><\?RMCXML version='1.0'\?><RMCSEQ><REQ CMD=\"xml2cli2\">"
                     r"<CMDINPUT>(.*)</CMDINPUT><MAXOUTPUTLEN>0x0fff</MAXOUTPUTLEN><PREPEND_RC>N</PREPEND_RC>"
                     r"</REQ></RMCSEQ>$", text, re.S)
        if sid not in FRONT.sessions:
            entry["error"] = "session"
            CTRL.log(**entry)
            self.reply("<RESP><RC>0x140002</RC></RESP>")
            return
        if not m:
            entry["error"] = "envelope"
            CTRL.log(**entry)
            self.reply("<RESP><RC>0x4</RC></RESP>")
            return
        command = unescape(m.group(1))
        status, out, details = run_command(command)
        entry.update(details)
        entry.update(command=command, status=status)
        CTRL.log(**entry)
        rc = "0x%x" % status
        if CTRL.take("xml_no_rc"):
            self.reply("<RESP><CMDOUTPUT>%s</CMDOUTPUT></RESP>" % escape(out))
            return
        if CTRL.take("xml_rc_nonhex"):
            rc = "0xZZ"
        self.reply("<RESP><RC>%s</RC><CMDOUTPUT>%s</CMDOUTPUT></RESP>" % (rc, escape(out)))

    def tftp(self, body, sid, entry):
        CTRL.log(**entry)
        if sid not in FRONT.sessions or len(body) < 1 or transfers.checksum(body[:-1]) != body[-1]:
            reply = transfers.error(4, "Bad packet")
        else:
            pkt = body[:-1]
            with FRONT.lock:
                if len(pkt) >= 2 and struct.unpack_from("<H", pkt)[0] in (transfers.RRQ, transfers.WRQ):
                    FRONT.tftp[sid] = transfers.TftpSession(CTRL, STORE, "xml")
                session = FRONT.tftp.get(sid)
            replies = session.packet(pkt) if session else [transfers.error(4, "No transfer")]
            reply = replies[0] if replies else b""
        check = transfers.checksum(reply)
        if CTRL.take("tftp_bad_checksum"):
            check ^= 0x5A
        self.reply(reply + bytes([check]), content_type="application/octet-stream")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def start(ctrl, store, args, addr):
    global CTRL, STORE
    CTRL, STORE = ctrl, store
    make_certificates(args.tls_dir, args.cert_san or "IP:" + addr)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.tls_dir, "server.pem"), os.path.join(args.tls_dir, "server.key"))
    Handler.context = context
    server = Server((addr, 0), Handler)
    FRONT.port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()


def control(_ctrl, words, line):
    cmd = words[0].upper()
    if cmd == "XMLPORT":
        return "%d\nOK\n" % FRONT.port
    if cmd == "XMLRAW" and len(words) == 3:
        with FRONT.lock:
            FRONT.raw.extend([bytes.fromhex(words[2])] * int(words[1]))
        return "OK\n"
    if cmd == "XMLRAWSPLIT" and len(words) == 2:
        data = bytes.fromhex(words[1])
        with FRONT.lock:
            FRONT.raw.extend([(data[k:], [data[:k]], 0) for k in range(1, len(data))])
        return "OK\n"
    if cmd == "XMLRAWTRICKLE" and len(words) == 3:
        data = bytes.fromhex(words[2])
        with FRONT.lock:
            FRONT.raw.append((data[-1:], [data[i:i + 1] for i in range(len(data) - 1)], float(words[1])))
        return "OK\n"
    if cmd == "XMLSTATE" and len(words) in (2, 3):
        with FRONT.lock:
            FRONT.pending_polls = int(words[1])
            FRONT.final_state = words[2] if len(words) == 3 else "0x0"
            if FRONT.final_state == "-":
                FRONT.final_state = ""
        return "OK\n"
    if cmd == "XMLCLOSEAFTER" and len(words) == 2:
        FRONT.close_after = int(words[1])
        return "OK\n"
    if cmd == "XMLSID" and len(words) == 2:
        FRONT.next_sid = bytes.fromhex(words[1]).decode("latin-1")
        return "OK\n"
    if cmd == "XMLLOGINRC" and len(words) == 2:
        FRONT.login_rc = None if words[1] == "-" else words[1]
        return "OK\n"
    return None
