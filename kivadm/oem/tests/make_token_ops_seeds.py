#!/usr/bin/env python3
"""Writes the seeds of kivext_token_ops_fuzz (token_ops_fuzz.cpp) into the
folder given (tests/token_ops_corpus): per operation the payload a controller
answers for its token in each valid form, written by the layouts below (the
controller's field order: fixed fields, a text as its length and its bytes,
skipped areas as zeros), with the operation's index, a field mask and a mode.

    make_token_ops_seeds.py FOLDER
"""

import os
import struct
import sys

# Field forms: ("u8"|"u16"|"u32"|"ip4", value), ("text", cap, value),
# ("text16", cap, value), ("len", cap, n) (a length and n bytes the record
# keeps no text of), ("skip", n), ("block", bytes).


def u8(v):
    return ("u8", v)


def u16(v):
    return ("u16", v)


def u32(v):
    return ("u32", v)


def ip4(text):
    return ("ip4", bytes(int(x) for x in text.split(".")))


def text(cap, value):
    return ("text", cap, value)


def text16(cap, value):
    return ("text16", cap, value)


def skip(n):
    return ("skip", n)


def pack(fields):
    out = bytearray()
    for f in fields:
        kind = f[0]
        if kind == "u8":
            out += struct.pack("<B", f[1])
        elif kind == "u16":
            out += struct.pack("<H", f[1])
        elif kind == "u32":
            out += struct.pack("<I", f[1])
        elif kind == "ip4":
            out += f[1]
        elif kind == "block":
            out += f[1]
        elif kind in ("text", "text16"):
            value = f[2].encode()
            assert len(value) <= f[1], f
            out += struct.pack("<H" if kind == "text16" else "<B", len(value)) + value
        elif kind == "len":
            out += struct.pack("<B", f[2]) + bytes(f[2])
        elif kind == "skip":
            out += bytes(f[1])
    return bytes(out)


def ext_addresses(first):
    fields = []
    for n in range(3, 16):
        address = "2001:db8::%x" % (n + 0x10) if n < first else ""
        fields += [u8(64 if address else 0), text(40, address)]
    return fields


# Each group's payloads: (index, mask, payload). A full payload with every
# text used, one with the texts empty, and the forms the values take.
GROUPS = {
    0x01: [(0, 0xFF, pack([("block", bytes([1, 1]) + bytes(range(47)))])), (0, 0x01, pack([("block", bytes(49))]))],
    0x02: [(0, 0x3F, pack([u8(1), u8(1), u8(2), u8(0), u8(1), u8(1)])),
           (0, 0x05, pack([u8(0), u8(0), u8(1), u8(1), u8(0), u8(0)]))],
    0x03: [(0, 0x1FF, pack([u32(v) for v in (1, 12, 120, 1500, 64, 60, 3, 6, 0)]))],
    0x05: [(0, 0x07, pack([u8(1), text(32, "public"), text(32, "private")])),
           (0, 0x01, pack([u8(0), text(32, ""), text(32, "")]))],
    0x06: [(0, 0x7F, pack([u8(0), ip4("192.0.2.53"), ip4("198.51.100.53"), u8(1), text(64, "kiv-host-17"), u8(0),
                           text(256, "lab.example.com")])),
           (0, 0x21, pack([u8(1), ip4("0.0.0.0"), ip4("0.0.0.0"), u8(0), text(64, ""), u8(1), text(256, "")]))],
    0x07: [(0, 0xFFFF, pack([u8(1), u32(120), ("len", 256, 8), text(256, "kiv.example.com"), text(256, "kiv-17"),
                             u8(2), skip(2), u8(1), text(256, "dc1.example.com"), text(256, "dc2.example.com"),
                             text(256, ""), text(256, "gc1.example.com"), text(256, ""), text(256, ""), u8(1)])),
           (0, 0x0001, pack([u8(0), u32(0), ("len", 256, 0)] + [text(256, "")] * 2 + [u8(1), skip(2), u8(0)] +
                            [text(256, "")] * 6 + [u8(0)]))],
    0x08: [(1, 0x07, pack([u8(1), text(64, "ops@example.com"), text(32, "fan failure")])),
           (4, 0x01, pack([u8(0), text(64, ""), text(32, "")]))],
    0x09: [(0, 0xFF, pack([u32(2048), text(256, "kiv.example.com"), text(256, "Example Org"), text(256, "Lab"),
                           text(256, "Springfield"), text(256, "Texas"), text(4, "US"),
                           text(256, "pki@example.com")]))],
    0x0A: [(0, 0x1B, pack([u8(1), u8(4), u8(1), u32(1800), u16(22)]))],
    0x0B: [(0, 0x3B, pack([u8(1), u8(4), u8(0), u32(1800), u16(23), u8(1)]))],
    0x0C: [(0, 0x3B, pack([u8(1), u8(4), u8(2), u32(1800), u16(80), u16(443)]))],
    0x0D: [(0, 0x3FF, pack([u8(1), u8(4), u8(1), u16(5900), u8(1), u8(0), u16(5901), u8(1), u8(0), u8(2)]))],
    0x0E: [(0, 0x17FF, pack([u8(1), u8(1), u8(0), u16(3668), u8(0), u16(3670), u8(1), text(256, "//nas/images"),
                             text(256, "boot.iso"), u8(1), u8(0), u8(0)])),
           (0, 0x0001, pack([u8(0), u8(1), u8(0), u16(3668), u8(0), u16(3670), u8(0), text(256, ""), text(256, ""),
                             u8(0), u8(1), u8(0)]))],
    0x0F: [(0, 0, pack([text(32, "kiv-17"), text(256, "Remote access controller"), text(10, "8"),
                        text(64, "Remote Access Controller 8"), text(10, "A01")]))],
    0x10: [(0, 0x7F, pack([text(17, "2.10.10.10"), text(32, "build 14"), u8(1), u32(0), text(256, "fw/image.d7"),
                           text(32, "2026-12-01 10:00"), text(40, "192.0.2.69")]))],
    0x11: [(0, 0x1FF, pack([u8(1), u8(1), u8(0), u32(300), u32(115200), u8(0), text(32, "^\\"), u32(8192),
                            text(129, "connect com2")]))],
    0x12: [(0, 0x7F, pack([u8(1), u32(0), u8(4), u32(1800), text(256, "smtp.example.com"), text(256, ""), u8(1)]))],
    0x13: [(0, 0x7F, pack([u8(1), ip4("192.168.0.0"), ip4("255.255.0.0"), u8(1), u8(3), u32(60), u32(300)]))],
    0x18: [(0, 0x1FF, pack([u8(1), u8(0), u32(100), text(256, "192.0.2.1"), u8(1), u32(200), u32(200), u32(100),
                            u8(1)]))],
    0x19: [(0, 0x03, pack([u32(0xFFFFFE20), u8(60)]))],
    0x1B: [(1, 0x07, pack([text(256, "Admins"), text(256, "example.com"), u32(0x1FF)])),
           (5, 0x01, pack([text(256, ""), text(256, ""), u32(0)]))],
    0x1D: [(0, 0x03, bytes([1, 0])), (0, 0x01, bytes([0, 1]))],
    0x1E: [(0, 0x03, bytes([0, 1])), (0, 0x02, bytes([1, 1]))],
    0x20: [(0, 0x3FF, pack([u8(1), text(40, "2001:db8::17"), text(40, "2001:db8::1"), u8(64), u8(1),
                            text(40, "fe80::217:a4ff:fe3d:1"), text(40, "2001:db8::18"), u8(0),
                            text(40, "2001:db8::53"), text(40, ""), skip(1), u8(64), u8(64), skip(12), u8(0)] +
                           ext_addresses(6))),
           (0, 0x001, pack([u8(0)] + [text(40, ""), text(40, ""), u8(0), u8(0), text(40, ""), text(40, ""), u8(1),
                                      text(40, ""), text(40, ""), skip(1), u8(0), u8(0), skip(12), u8(0)] +
                           ext_addresses(3)))],
    0x21: [(1, 0x3FFF, pack([text(20, "site-a"), text(40, "2001:db8:1::"), u8(48), u16(0), u8(0), u16(500), u8(1),
                             u16(500), u8(2), u8(1), u32(3), text(40, "2001:db8:ffff::1"), u8(2), u32(5)])),
           (16, 0x0001, pack([text(20, "any"), text(40, ""), u8(0), u16(0), u8(0), u16(0), u8(0), u16(0), u8(0),
                              u8(0), u32(0), text(40, ""), u8(0), u32(0)]))],
    0x22: [(1, 0x1FF, pack([text(20, "ike-a"), text(40, "2001:db8:1::1"), u8(128), u16(28800), u8(1), u8(14), u8(1),
                            u8(3), u8(2)])),
           (4, 0x001, pack([text(20, ""), text(40, ""), u8(0), u16(0), u8(0), u8(0), u8(0), u8(0), u8(0)]))],
    0x23: [(0, 0x01, pack([text(81, "https://[2001:db8::17]:443")])), (0, 0x01, pack([text(81, "")]))],
    0x24: [(1, 0x01, pack([text(256, "example.com")])), (40, 0x01, pack([text(256, "")]))],
    0x25: [(0, 0x03, bytes([1, 1])), (0, 0x02, bytes([0, 0]))],
    0x27: [(0, 0x1F, pack([u8(1), u8(0), text(255, "share-user"), text(255, "share-secret"),
                           text16(512, "//nas.example.com/images/boot.iso")]))],
    0x28: [(0, 0x1F, pack([u8(1), u16(514), text16(512, "syslog1.example.com"), text16(512, "192.0.2.14"),
                           text16(512, "")]))],
    0x29: [(0, 0x7FF, pack([u8(1), text16(1025, "ldap.example.com"), u16(636), text(256, "dc=example,dc=com"),
                            text(256, "uid"), text(256, "member"), u8(1), text(256, "cn=kiv,dc=example,dc=com"),
                            text(256, "bind-secret"), text16(1025, "(objectClass=person)"), u8(1)]))],
    0x2A: [(1, 0x03, pack([text16(1025, "cn=admins,ou=groups,dc=example,dc=com"), u32(0x1FF)])),
           (5, 0x01, pack([text16(1025, ""), u32(0)]))],
    0x2D: [(0, 0x1F, pack([u8(1), u8(0), text(256, "example.com"), u8(1), text(256, "example.com")])),
           (0, 0x01, pack([u8(0), u8(1), text(256, ""), u8(0), text(256, "")]))],
}

CERT = (b"-----BEGIN CERTIFICATE-----\n" + b"MIIBszCCAVmgAwIBAgIUKiv" * 8 + b"\n-----END CERTIFICATE-----\n")
VIEW = (b"Serial Number       : 01\nSubject Information :\nCommon Name (CN)    : kiv.example.com\n"
        b"Valid From          : Dec  1 00:00:00 2026 GMT\nValid To            : Dec  1 00:00:00 2031 GMT\n")
LOG = b"".join(b"Mon Dec 28 09:%02d:00 2026\tKIV\tlogin from 192.0.2.%d\n" % (m, m) for m in range(12))


def session(number, user, address, kind):
    return (bytes([number]) + struct.pack("<II", 0x676F1234 + number, 0x00001800) + bytes([kind]) +
            bytes([len(user)]) + user + bytes([len(address)]) + address + struct.pack("<H", 22))


SESSIONS = (session(1, b"root", b"192.0.2.10", 1) + session(2, b"operator", b"2001:db8::42", 2) +
            session(3, b"", b"x" * 60, 3))
KEY = b"ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQ kiv@example"

# The operations in the harness's order, each with its seeds: (index, mask, mode, payload).
OPS = [("group", token) for token in (0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
                                      0x0F, 0x10, 0x11, 0x12, 0x13, 0x18, 0x19, 0x1B, 0x1D, 0x1D, 0x1E, 0x1E, 0x20,
                                      0x21, 0x22, 0x23, 0x24, 0x25, 0x27, 0x28, 0x29, 0x2A, 0x2D)]
OPS += [
    ("priv", [(2, 0, 0, struct.pack("<I", 0x1FF)), (16, 0, 0, struct.pack("<I", 0x1))]),
    ("init", [(0, 0, 0, bytes([1])), (0, 0, 0, bytes([0]))]),
    ("server cert", [(0, 0, 0, CERT)]),
    ("server view", [(0, 0, 0, VIEW)]),
    ("ca cert", [(0, 0, 0, CERT)]),
    ("ca view", [(0, 0, 0, VIEW)]),
    ("csr", [(0, 0, 0, CERT.replace(b"CERTIFICATE", b"CERTIFICATE REQUEST"))]),
    ("coredump", [(0, 0, 0, bytes(range(256)) * 2)]),
    ("csr status", [(0, 0, 0, bytes([1])), (0, 0, 0x54, b"")]),
    ("set server cert", [(0, 0, 0, CERT), (0, 0, 0x14, CERT)]),
    ("set server key", [(0, 0, 0, b"-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n")]),
    ("set ca cert", [(0, 0, 0, CERT)]),
    ("set keytab", [(0, 0, 0, bytes([5, 2, 0, 0, 0, 0x3C]) + b"EXAMPLE.COM")]),
    ("user view", [(1, 0, 0, VIEW), (16, 0, 0, VIEW)]),
    ("user ca view", [(1, 0, 0, VIEW)]),
    ("set user cert", [(3, 0, 0, CERT)]),
    ("set user ca cert", [(3, 0, 0, CERT)]),
    ("log count", [(1, 0, 0, LOG)]),
    ("log record", [(1, 3, 0, LOG), (1, 12, 0, LOG + b"\nafter the end\n")]),
    ("log whole", [(1, 0, 0, LOG)]),
    ("trace count", [(3, 0, 0, LOG), (3, 0, 0x74, LOG)]),
    ("trace record", [(3, 1, 0, LOG)]),
    ("trace whole", [(3, 0, 0, LOG)]),
    ("pkssh", [(2, 0x1F, 0, bytes([1]) + struct.pack("<H", len(KEY)) + KEY + struct.pack("<H", 0) +
                struct.pack("<H", len(KEY)) + KEY + struct.pack("<H", 0)),
               (5, 0x03, 0, bytes([0])), (3, 0x01, 0x14, b""), (4, 0x01, 0x24, b"")]),
    ("sessions", [(0, 0, 0, SESSIONS), (0, 0, 0, b"")]),
    ("session close", [(0, 0x01, 0, bytes([2, 0, 0])), (0, 0x03, 0, bytes([0, 0, 8]) + b"operator"),
                       (0, 0x01, 0x14, bytes([1, 0, 0]))]),
]
OPS += [("action", [(0, 0, 0, b""), (0, 0, 0x04, b"")]) for _ in range(13)]
OPS += [
    ("test email", [(1, 0, 0, b""), (4, 0, 0x04, b"")]),
    ("rollback", [(1, 0, 0, b"")]),
    ("update status", [(0, 0, 0, b"\x01\x64" + bytes(14))]),
    ("post result", [(0, 0, 0, bytes([0x01, 0x02]) + bytes(249))]),
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for number, (kind, what) in enumerate(OPS):
        if kind == "group":
            seeds = [(i, m, 0, p) for i, m, p in GROUPS[what]]
            i, m, p = GROUPS[what][0]
            seeds += [(i, m, 0x01, p), (i, m, 0x02, p), (i, m, 0x04, p)]  # not ready, refused
        else:
            seeds = what
        for k, (index, mask, mode, payload) in enumerate(seeds):
            with open(os.path.join(folder, "op%03d-%d" % (number, k)), "wb") as f:
                f.write(bytes([number, index, mask & 0xFF, mask >> 8, mode]) + payload)
    return 0


if __name__ == "__main__":
    sys.exit(main())
