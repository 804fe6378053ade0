#!/usr/bin/env python3
"""Writes the seeds of the second page of kivadm_records_accessor_fuzz's
operations (records_fuzz.cpp, kMoreOps) into the folder given
(tests/records_corpus, as page2-*), and replies of completion code 0 to the
first page's operations (ok-*; the op### seeds of the first page stay): the
stand-in's answers in the order the operation asks for them.

    make_records_seeds.py FOLDER

The stand-in (sim/qzhipm_fuzz) answers a read with [selector][length][bytes]
(selector 0: success, F0h and up: a failure status), a write with [selector].
An OEM operation asks the controller status (a sensor reading) before its
token exchange; a token read is a 5-byte header giving the total length, then
chunks of at most 16 bytes, each with its count first.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The token framing and answers of the OEM seeds' writer, shared.
sys.path.insert(0, os.path.join(HERE, "..", "..", "oem", "tests"))
import make_token_ops_seeds as tokens  # noqa: E402

STATUS = bytes([0, 4, 0, 0, 1, 0])  # the controller status: ready
WRITTEN = bytes([0])
REFUSED = bytes([0xF1, 0])  # no object


def token(payload):
    total = len(payload) + 5
    out = bytearray([0, 6, 5, total & 0xFF, total >> 8, 1, 0, 0])
    for at in range(0, len(payload), 16):
        chunk = payload[at:at + 16]
        out += bytes([0, len(chunk) + 1, len(chunk)]) + chunk
    return bytes(out)


def read(payload):
    return bytes([0, len(payload)]) + payload


def group(tok, which=0):
    return tokens.GROUPS[tok][which][2]


def seed(op, index, length, value, *answers):
    value = value.encode() if isinstance(value, str) else value
    head = bytes([op, 0x80 | index, length]) + value[:8].ljust(8, b"\0")
    return head + STATUS + b"".join(answers)


def oem_read(payload):
    return STATUS + token(payload)


def oem_write():
    return STATUS + WRITTEN


LOG = b"".join(b"Dec 28 09:%02d:00 kiv-17 kivlogd: 2026 login from 192.0.2.%d\n" % (m, m) for m in range(6))
LOG += b"Dec 28 09:10:00 kiv-17 kivlogd: 1970 boot\nDec 28 09:11:00 kiv-17 last message repeated 2 times\n"
TRACE = b"".join(b"Dec 28 10:%02d:00 kiv-17 webd: request %d\n" % (m, m) for m in range(4))

SEEDS = {
    "cert-view": [seed(0, 0, 0, "", oem_read(tokens.VIEW)), seed(0, 1, 0, "", oem_read(tokens.VIEW)),
                  seed(0, 0, 0, "", STATUS, REFUSED)],
    "user-cert-view": [seed(1, 2, 0, "", oem_read(tokens.VIEW)), seed(1, 15, 0, "", oem_read(tokens.VIEW))],
    "cert-download": [seed(2, 0, 0, "", oem_read(tokens.CERT)), seed(2, 1, 0, "", oem_read(tokens.CERT)),
                      seed(2, 0, 0, "", STATUS, REFUSED)],
    "csr-download": [seed(3, 0, 0, "", oem_read(tokens.CERT.replace(b"CERTIFICATE", b"CERTIFICATE REQUEST")))],
    "cert-upload": [seed(4, 0, 0, "-----BEG", oem_write()), seed(4, 1, 0, "-----BEG", oem_write())],
    "key-upload": [seed(5, 0, 0, "-----BEG", oem_write())],
    "keytab-upload": [seed(6, 0, 0, "\x05\x02\0\0\0\x3c", oem_write())],
    "user-cert-upload": [seed(7, 2, 0, "-----BEG", oem_write())],
    "pkssh-upload": [seed(8, 0, 0, "ssh-rsa ", oem_write()), seed(8, 1, 0, "ssh-rsa ", STATUS, bytes([0xF0]))],
    "pkssh-delete": [seed(9, 1, 0, "", oem_write()), seed(9, 4, 0, "", oem_write())],
    "log-counts": [seed(15, 0, 0, "", oem_read(LOG)), seed(16, 0, 0, "", oem_read(TRACE))],
    "log-records": [seed(17, 1, 16, "", oem_read(LOG), STATUS * 8), seed(17, 2, 16, "", oem_read(TRACE), STATUS * 4),
                    seed(17, 3, 1, "", oem_read(LOG), STATUS * 8)],
    "log-clear": [seed(18, 1, 0, "", oem_write()), seed(18, 0, 0, "")],
    "kiv-info": [seed(op, 0, 32, "", oem_read(group(0x0F))) for op in range(34, 39)],
    "kiv-fw-update": [seed(op, 0, 32, "", oem_read(group(0x10))) for op in range(39, 45)],
    "kiv-asr": [seed(45, 0, 32, "", oem_read(group(0x0D)))],
    "kiv-time-zone": [seed(46, 0, 32, "", oem_read(group(0x19))), seed(47, 0, 32, "", oem_read(group(0x19)))],
    "kiv-settings": [seed(49, 0, 0, "1", oem_read(group(0x10)), oem_write()),
                     seed(50, 0, 0, "fw/a.d7", oem_read(group(0x10)), oem_write()),
                     seed(51, 0, 0, "192.0.2", oem_read(group(0x10)), oem_write()),
                     seed(52, 0, 0, "-300", oem_read(group(0x19)), oem_write()),
                     seed(53, 0, 0, "60", oem_read(group(0x19)), oem_write()),
                     seed(54, 0, 0, "1", oem_read(group(0x0D)), oem_write())],
    "kiv-tftp-update": [seed(55, 0, 0, "fw/a.d7", oem_read(group(0x10)), oem_write(), oem_read(group(0x10)),
                             oem_write(), oem_write())],
    "kiv-actions": [seed(op, 1, 0, "", oem_write()) for op in range(56, 62)],
    "kiv-fw-status": [seed(62, 0, 0, "", token(struct.pack("<III", 2, 50, 100) + bytes(4))),
                      seed(62, 0, 0, "", REFUSED, STATUS),
                      seed(63, 0, 0, "", WRITTEN, token(struct.pack("<III", 0, 0, 0) + bytes(4)))],
    "kiv-sessions": [seed(64, 0, 0, "", oem_read(tokens.SESSIONS)), seed(64, 1, 0, "root", oem_read(tokens.SESSIONS))],
    "kiv-session-close": [seed(65, 0, 0, "2", oem_write()), seed(65, 1, 0, "operator", oem_write()),
                          seed(65, 2, 0, "", oem_write())],
    "kiv-coredump": [seed(66, 0, 0, "", oem_read(bytes(range(32, 127)) * 3))],
}


# Replies with completion code 0 for every operation of the first page: a raw
# reply is [network function][command][completion code][data...], a typed
# block the data itself; three fillings: small values, wide ones, every word 1.
OK_A = bytes([0x31, 0x00, 0x00, 0x01, 0x64, 0x00, 0x2C, 0x01, 0x02, 0x00, 0x10, 0x27, 0x00, 0x00]) + bytes(26)
OK_B = bytes([0x31, 0x00, 0x00]) + bytes((i * 37 + 200) & 0xFF for i in range(37))
OK_C = bytes([0x31, 0x00, 0x00]) + bytes([1, 0, 0, 0]) * 9 + bytes([1])  # every word 1: flags set, cards present
# The SD card's information: no card status, present, initialised and enabled,
# 4096 MB of which 2048 MB are free (the virtual flash operations, 0 to 27).
OK_SD = bytes([0x30, 0xA4, 0x00, 0x00, 0x94]) + struct.pack("<II", 4096, 2048) + bytes(29)
SD_OPS = 28
FIRST_PAGE = 205


def first_page_ok(op, filling, value="1", length=8):
    head = bytes([op, 1, length]) + value.encode().ljust(8, b"\0")
    return head + STATUS + (bytes([0, len(filling)]) + filling) * 12


# Setters of the first page with the value texts they take by name.
NAMED_VALUES = {
    137: ["N/A", "nonredun", "4"],  # sensor redundancy policy: a name, an unknown one, a number
    141: ["PXE", "vCD-DVD", "SD", "label1", "3:2"],  # boot device: names, the SD card, a partition label
    143: ["1", "0"],
    66: ["192.0.2.", "kms.exam"],  # key management server address
}


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("page2-"):
            os.remove(os.path.join(folder, name))
    for name, seeds in SEEDS.items():
        for k, data in enumerate(seeds):
            with open(os.path.join(folder, "page2-%s-%d" % (name, k)), "wb") as f:
                f.write(data)
    for name in os.listdir(folder):
        if name.startswith("ok-"):
            os.remove(os.path.join(folder, name))
    for op in range(FIRST_PAGE):
        # a and b with a buffer of 264 bytes (getters of long texts refuse 64), c with 64
        for tag, filling, length in (("a", OK_A, 33), ("b", OK_B, 33), ("c", OK_C, 8)):
            with open(os.path.join(folder, "ok-%s%03d" % (tag, op)), "wb") as f:
                f.write(first_page_ok(op, filling, length=length))
    for op in range(SD_OPS):
        with open(os.path.join(folder, "ok-sd%03d" % op), "wb") as f:
            f.write(first_page_ok(op, OK_SD))
    for op, values in NAMED_VALUES.items():
        for k, value in enumerate(values):
            with open(os.path.join(folder, "ok-v%03d-%d" % (op, k)), "wb") as f:
                f.write(first_page_ok(op, OK_A, value))
    # Every other operation of the page with the answers of the first page's seeds.
    generic = open(os.path.join(folder, "op000"), "rb").read()[11:]
    covered = {s[0] for seeds in SEEDS.values() for s in seeds}
    for op in range(73):
        if op not in covered:
            with open(os.path.join(folder, "page2-op%02d" % op), "wb") as f:
                f.write(bytes([op, 0x81, 8]) + b"1".ljust(8, b"\0") + generic)
    return 0


if __name__ == "__main__":
    sys.exit(main())
