"""File transfers of the simulated older controller.

The controller's files live in one folder (--files DIR; names are taken as
base names only). Three roads reach them:
  * TFTP-style packets (RFC 1350 opcodes, mode "octet", 2048-byte blocks,
    16-bit fields little-endian) in type-7 frames on the local service: the
    reply frame keeps type 7 and the request's id;
  * the same packets, each followed by a checksum byte, as HTTPS posts to
    /cgi/tftp_process (xml_front.py);
  * FTP in active mode on port 21 of an address of its own (ftp_front.py).

A download ends when the client acknowledges the last (short or empty)
block: that acknowledgement is answered with error packet 0 "ACK End of
transfer". An upload is stored only once its short (possibly empty) final
block has arrived; an upload that stops before is dropped as incomplete.

Faults (FAULT name [count]):
  tftp_dup            answer an acknowledgement with the same block again
  tftp_silent_final   leave the final acknowledgement of a download unanswered
  tftp_error          answer with error packet 2 "Access violation"
  tftp_wrong_type     local service: reply frame of type 8
  tftp_rewind3        upload: answer block k (k >= 4) with the acknowledgement
                      of k - 3 and drop blocks k - 2 .. k
  tftp_ack_prev       upload: acknowledge block k - 1 instead of k
  tftp_ack_other      upload: acknowledge block k + 5 instead of k
  tftp_bad_checksum   HTTPS: a wrong checksum byte on the reply
"""

import os
import struct
import threading

RRQ, WRQ, DATA, ACK, ERROR = 1, 2, 3, 4, 5
BLOCK = 2048
TYPE_TFTP = 7


def checksum(data):
    return (-sum(data)) & 0xFF


def ack(n):
    return struct.pack("<HH", ACK, n & 0xFFFF)


def error(code, text):
    return struct.pack("<HH", ERROR, code) + text.encode() + b"\0"


class FileStore:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()

    def path(self, name):
        base = os.path.basename(name)
        if not self.folder or not base or base in (".", ".."):
            return None
        return os.path.join(self.folder, base)

    def read(self, name):
        p = self.path(name)
        if p is None or not os.path.isfile(p):
            return None
        with open(p, "rb") as f:
            return f.read()

    def write(self, name, data):
        p = self.path(name)
        if p is None:
            return False
        with self.lock:
            tmp = p + ".sim-part"
            with open(tmp, "wb") as f:
                f.write(data)
            os.replace(tmp, p)
        return True


class TftpSession:
    """The controller's side of one transfer: packet in, reply packets out."""

    def __init__(self, ctrl, store, via):
        self.ctrl, self.store, self.via = ctrl, store, via
        self.mode = None

    def log(self, **entry):
        self.ctrl.log(event="tftp", via=self.via, **entry)

    def block(self, n):
        chunk = self.data[(n - 1) * BLOCK:n * BLOCK]
        return struct.pack("<HH", DATA, n & 0xFFFF) + chunk

    def packet(self, pkt):
        if len(pkt) < 4:
            self.log(op="short", raw=pkt.hex())
            return [error(4, "Illegal TFTP operation")]
        op, num = struct.unpack_from("<HH", pkt)
        if op in (RRQ, WRQ):
            parts = pkt[2:].split(b"\0")
            name = parts[0].decode("latin-1")
            mode = parts[1].decode("latin-1") if len(parts) > 1 else ""
            self.log(op="rrq" if op == RRQ else "wrq", name=name, mode=mode, raw=pkt.hex())
            if mode != "octet" or len(parts) < 3 or parts[2] != b"":
                return [error(4, "Illegal TFTP operation")]
            if op == RRQ:
                data = self.store.read(name)
                if data is None:
                    return [error(1, "File not found")]
                self.mode, self.data = "get", data
                self.blocks = len(data) // BLOCK + 1
                return [self.block(1)]
            if self.store.path(name) is None:
                return [error(2, "Access violation")]
            self.mode, self.name, self.parts, self.expected, self.seen = "put", name, {}, 1, 0
            return [ack(0)]
        if self.ctrl.take("tftp_error"):
            self.log(op="error-sent", number=num)
            return [error(2, "Access violation")]
        if op == ACK and self.mode == "get":
            final = num >= self.blocks
            self.log(op="ack", block=num, final=final)
            if final:
                if self.ctrl.take("tftp_silent_final"):
                    return []
                return [error(0, "ACK End of transfer")]
            if self.ctrl.take("tftp_dup"):
                return [self.block(num)]
            return [self.block(num + 1)]
        if op == DATA and self.mode == "put":
            payload = pkt[4:]
            self.log(op="data", block=num, length=len(payload), expected=self.expected)
            if num == self.expected:
                if num >= 4 and self.ctrl.take("tftp_rewind3"):
                    for b in range(num - 2, num):
                        self.parts.pop(b, None)
                    self.expected, self.seen = num - 2, max(self.seen, num)
                    return [ack(num - 3)]
                if self.ctrl.take("tftp_ack_prev"):
                    return [ack(num - 1)]
                if self.ctrl.take("tftp_ack_other"):
                    return [ack(num + 5)]
                resend = num <= self.seen
                self.parts[num] = payload
                self.expected, self.seen = num + 1, max(self.seen, num)
                if len(payload) < BLOCK:
                    data = b"".join(self.parts[b] for b in range(1, num + 1))
                    self.store.write(self.name, data)
                    self.log(op="complete", name=self.name, size=len(data))
                    self.mode = None
                replies = [ack(num)]
                if resend and self.via == "unix":
                    # The controller's late answer to the block's first copy.
                    replies.append(ack(num))
                return replies
            if num < self.expected:
                return [ack(num)]
            return [error(4, "Unexpected block")]
        self.log(op="unexpected", opcode=op, number=num)
        return [error(4, "Illegal TFTP operation")]


# ---------------------------------------------------------------- local service

STORE = FileStore(None)
_local = threading.local()


def service_frame(ctrl, via, frame):
    """A type-7 frame of the local service: the reply frames (possibly
    none), each a complete frame."""
    msg_id = frame[3]
    pkt = frame[4:-1]
    if (sum(frame) & 0xFF) != 0:
        ctrl.log(event="tftp", via=via, op="bad-frame-checksum")
        return []
    if len(pkt) >= 2 and struct.unpack_from("<H", pkt)[0] in (RRQ, WRQ):
        _local.session = TftpSession(ctrl, STORE, via)
    session = getattr(_local, "session", None)
    if session is None:
        replies = [error(4, "No transfer")]
    else:
        replies = session.packet(pkt)
    out = []
    for r in replies:
        ftype = 8 if ctrl.take("tftp_wrong_type") else TYPE_TFTP
        body = bytes([ftype << 4]) + struct.pack("<H", len(r) + 5) + bytes([msg_id]) + r
        out.append(body + bytes([checksum(body)]))
    return out


def add_arguments(parser):
    parser.add_argument("--files", help="folder of the controller's files")
    parser.add_argument("--tls-dir", help="serve HTTPS (/cgi/) with a test CA made in this folder")
    parser.add_argument("--cert-san", help="subjectAltName of the HTTPS certificate (default IP:<address>)")
    parser.add_argument("--ftp", action="store_true", help="serve FTP on port 21 of another address")


# The fronts started (their modules are loaded only then: the HTTPS front's
# libraries take longer to load than the rest of the simulator).
FRONTS = []


def start(ctrl, args, addr, addresses):
    STORE.folder = args.files
    if args.tls_dir:
        import xml_front
        xml_front.start(ctrl, STORE, args, addr)
        FRONTS.append(xml_front)
    if args.ftp:
        import ftp_front
        ftp_front.start(ctrl, STORE, args, addr, addresses)
        FRONTS.append(ftp_front)


def control(ctrl, words, line):
    """Control commands of the transfer fronts started: the answer, or None."""
    for front in FRONTS:
        out = front.control(ctrl, words, line)
        if out is not None:
            return out
    return None
