"""Firmware commands of the simulated older controller behind the shell's
firmware update, control, log, dump and certificate commands.

Loaded by legacy_controller.py: command() answers the text commands it
knows (None for the others), control() the control-port commands in
CONTROL, reset() runs on CLEAR. Every command still goes through the
controller's journal with its exact text.

State machines advance per request, never by wall time:
  * firmware update: "d_fwupdate ... -u|-g ..." arms a list of progress
    replies that successive "d_fwupdate -s" polls return (the last one
    repeats); FWPOLLS sets the list for the next update;
  * CSR generation: "sslcsrgen -g" is in progress (0x40040006) for
    CSRPOLLS status polls, then done (0) with the file "sslcsr" made;
  * certificates: "sslcertdownload [-t N]" installs the uploaded file
    "sslcert" as certificate N; "sslcertget [-t N]" stages certificate N
    as the file "sslcert".
Logs answer in pieces with their trailers:
  * getokivlog: records, then "NEXTRECORD=" 0x%08x, 4 blanks, the count in
    28 columns, CR LF (55 characters);
  * getsel: records, then the number of records returned;
  * readsyslog and coredump: a piece, then "NEXTRECORD=0x%x" and LF (0 at
    the end).
Files the transfers move live in the transfer fronts' file store when one
is configured (transfers.STORE, --files DIR), else in ctrl.files.

Control commands (one line each, answered OK unless said otherwise):
  FWPOLLS r1|r2|...   progress replies of the next update; "!N text" gives
                      firmware status N, "~" loses that poll's reply
  KIVLOG n / SEL n / TRACELOG n / COREDUMP n   sizes of the logs
  CSRPOLLS n          in-progress polls of a CSR generation
  CSRREPLY [text]     every "sslcsrgen -s" answers this text (none: normal)
  PUTFILE name hex    puts a controller file; GETFILE name: its hex, OK
  CERT n              the installed certificate n in hex, OK
Faults (FAULT name [count]): lose_reset_reply (the reply of oki3reset is
cut), kivlog_stuck and coredump_stuck (a piece after the first names its
own start as the next), kivlog_short, sel_none, certinstall_fail,
certget_unsupported.
"""

import os
import re

CONTROL = {"FWPOLLS", "KIVLOG", "SEL", "TRACELOG", "COREDUMP", "CSRPOLLS", "CSRREPLY", "PUTFILE", "GETFILE", "CERT"}

CSR_IN_PROGRESS = 0x40040006
CSR_NONE = 0x40040001
ST_OK = 0
ST_INVALID_ARGUMENT = 12
ST_NOT_READY = 5

DEFAULT_CERT = b"-----BEGIN CERTIFICATE-----\nMIIBsimulated\n-----END CERTIFICATE-----\n"
CSR_TEXT = b"-----BEGIN CERTIFICATE REQUEST-----\nMIIBsimulatedcsr\n-----END CERTIFICATE REQUEST-----\n"


class State:
    def __init__(self):
        self.fw_script = None
        self.fw_polls = []
        self.kivlog = 30
        self.sel = 30
        self.tracelog = 300
        self.coredump = 5000
        self.csr_polls = 2
        self.csr_left = None  # None: nothing generated yet
        self.csr_reply = None
        self.certs = {}


def _store():
    """The transfer fronts' file store, or None when there is none."""
    try:
        import transfers
    except ImportError:
        return None
    store = getattr(transfers, "STORE", None)
    return store if store is not None and store.folder else None


def file_read(ctrl, name):
    store = _store()
    return store.read(name) if store else ctrl.files.get(name)


def file_write(ctrl, name, data):
    store = _store()
    if store:
        store.write(name, data)
    else:
        ctrl.files[name] = data


def file_drop(ctrl, name):
    store = _store()
    if store:
        p = store.path(name)
        if p and os.path.isfile(p):
            os.remove(p)
    else:
        ctrl.files.pop(name, None)


def attach(ctrl):
    ctrl.legcmd = State()
    if not hasattr(ctrl, "files"):
        ctrl.files = {}


def reset(ctrl):
    ctrl.legcmd = State()
    ctrl.files.clear()


# ---------------------------------------------------------------- log texts


def kivlog_record(n):
    return "%04d Dec 28 10:%02d:%02d 2026 user root logged in from 192.168.0.%d\r\n" % (n, n // 60 % 60, n % 60,
                                                                                      n % 250)


def sel_record(n):
    """The record at position n of the log (from 0); the card numbers its
    records from 1."""
    return "Record: %d\r\nDate/Time: 12/28/2026 10:00:%02d\r\nDescription: event %d\r\n" % (n + 1, n % 60, n)


def tracelog_text(lines):
    return "".join("trace %05d: watchdog ok, task load %d\n" % (i, i * 7 % 100) for i in range(lines))


def coredump_text(size):
    text = "".join("%08x: %s\n" % (i * 16, " ".join("%02x" % ((i + j) & 0xFF) for j in range(16)))
                   for i in range(size // 58 + 1))
    return text[:size]


# ---------------------------------------------------------------- commands


def fw_update(ctrl, words):
    st = ctrl.legcmd
    update, tftp = "-u" in words, "-g" in words
    if st.fw_script is not None:
        st.fw_polls = list(st.fw_script)
        st.fw_script = None
    elif tftp and update:
        st.fw_polls = ["2 loading file from TFTP server", "3 file received", "4 updating firmware",
                       "0 update completed"]
    elif tftp:
        st.fw_polls = ["2 loading file from TFTP server", "3 file received"]
    elif update:
        st.fw_polls = ["4 updating firmware", "0 update completed"]
    return ST_OK, "", {"fwupdate": True}


def fw_poll(ctrl):
    st = ctrl.legcmd
    if not st.fw_polls:
        return ST_OK, "0 no firmware update in progress\n", {}
    entry = st.fw_polls.pop(0) if len(st.fw_polls) > 1 else st.fw_polls[0]
    if entry == "~":
        ctrl.arm("cut_reply", 1)
        return ST_OK, "", {"poll": "lost"}
    m = re.match(r"^!(-?\d+) ?(.*)$", entry, re.S)
    if m:
        return int(m.group(1)), m.group(2), {"poll": entry}
    return ST_OK, entry + "\n", {"poll": entry}


def getokivlog(ctrl, text, words):
    st = ctrl.legcmd
    if "-i" in words:
        return ST_OK, "Number of records in the KIV log = %d\n" % st.kivlog, {}
    m = re.search(r"-s (\S+) -c (-?\d+) -v$", text)
    if not m:
        return ST_INVALID_ARGUMENT, "", {}
    start, count = int(m.group(1), 0), int(m.group(2))
    body, returned = "", 0
    n = start
    while n < st.kivlog and (count <= 0 or returned < count):
        rec = kivlog_record(n)
        if len(body) + len(rec) + 55 > 4000:
            break
        body += rec
        returned += 1
        n += 1
    nxt = n if n < st.kivlog else 0
    if start > 0 and ctrl.take("kivlog_stuck"):
        nxt = start
    if ctrl.take("kivlog_short"):
        return ST_OK, "NEXTRECORD=0x%08x 1\r\n" % nxt, {}
    trailer = "NEXTRECORD=0x%08x    %-28d\r\n" % (nxt, returned)
    return ST_OK, body + trailer, {"start": start, "count": count, "returned": returned}


def getsel(ctrl, text, words):
    st = ctrl.legcmd
    if text == "getsel -i" or words[1:] == ["-i"]:
        return ST_OK, "Total SEL entries: %d\n" % st.sel, {}
    m = re.search(r"-s (\d+) -c (\d+) -v$", text)
    if not m:
        return ST_INVALID_ARGUMENT, "", {}
    skip, count = int(m.group(1)), int(m.group(2))
    if ctrl.take("sel_none"):
        return ST_OK, "0\n", {}
    recs = [sel_record(n) for n in range(skip, min(st.sel, skip + count))]
    return ST_OK, "".join(recs) + "%d\n" % len(recs), {"skip": skip, "count": count}


def readsyslog(ctrl, words):
    rest = [w for w in words[1:] if w != "-R"]
    if len(rest) != 2:
        return ST_INVALID_ARGUMENT, "", {}
    offset, size = int(rest[0], 16), int(rest[1])
    log = tracelog_text(ctrl.legcmd.tracelog)
    piece = log[offset:offset + size]
    nxt = offset + len(piece)
    if nxt >= len(log):
        nxt = 0
    return ST_OK, piece + "NEXTRECORD=0x%x\n" % nxt, {"offset": offset}


def coredump(ctrl, words):
    offset = int(words[1], 16) if len(words) > 1 else 0
    dump = coredump_text(ctrl.legcmd.coredump)
    piece = dump[offset:offset + 1500]
    nxt = offset + len(piece)
    if nxt >= len(dump):
        nxt = 0
    if offset > 0 and ctrl.take("coredump_stuck"):
        nxt = offset
    return ST_OK, piece + "NEXTRECORD=0x%x\n" % nxt, {"offset": offset}


def cert_type(words):
    if "-t" in words:
        i = words.index("-t")
        if i + 1 < len(words):
            return int(words[i + 1], 0)
    return 1


def sslcsrgen(ctrl, words):
    st = ctrl.legcmd
    if words[1:] == ["-g"]:
        st.csr_left = st.csr_polls
        file_drop(ctrl, "sslcsr")
        if st.csr_left == 0:
            file_write(ctrl, "sslcsr", CSR_TEXT)
        return ST_OK, "", {}
    if words[1:] == ["-s"]:
        if st.csr_reply is not None:
            return ST_OK, st.csr_reply, {}
        if st.csr_left is None:
            return ST_OK, "0x%08x\n" % CSR_NONE, {}
        if st.csr_left > 0:
            st.csr_left -= 1
            if st.csr_left == 0:
                file_write(ctrl, "sslcsr", CSR_TEXT)
            return ST_OK, "0x%08x\n" % CSR_IN_PROGRESS, {}
        return ST_OK, "0x00000000\n", {}
    return ST_INVALID_ARGUMENT, "", {}


# The commands that always succeed with the same text.
FIXED_REPLIES = {
    "testalert": "Test alert sent successfully\n",
    "geto3sensors": "Sensor 1: +12V = 12.10 V\nSensor 2: Temp = 31 C\n",
    "getgmt": "Mon Dec 28 10:00:00 2026\n",
    "qelcresetcfg": "KIV configuration reset to defaults\n",
    "clearasr": "Last ASR screen cleared\n",
    "serveraction": "Server power action initiated\n",
    "memmap": "memory map: 0x00000000-0x01ffffff sdram\n",
    "netstat": "tcp 0.0.0.0:443 LISTEN\n",
    "getssninfo": "Sessions: 1 active (root)\n",
}


def command(ctrl, text, words):
    """(status, output, details) for the commands of this module, else None."""
    name = words[0]
    if name in FIXED_REPLIES:
        return ST_OK, FIXED_REPLIES[name], {}
    if name == "d_fwupdate":
        if words[1:] == ["-s"]:
            return fw_poll(ctrl)
        return fw_update(ctrl, words)
    if name == "oki3reset":
        if ctrl.take("lose_reset_reply"):
            ctrl.arm("cut_reply", 1)
        return ST_OK, "KIV reset initiated\n", {}
    if name == "getokivlog":
        return getokivlog(ctrl, text, words)
    if name == "clearokivlog":
        ctrl.legcmd.kivlog = 0
        return ST_OK, "KIV log cleared\n", {}
    if name == "getsel":
        return getsel(ctrl, text, words)
    if name == "readsyslog":
        return readsyslog(ctrl, words)
    if name == "coredump":
        return coredump(ctrl, words)
    if name == "sslcsrgen":
        return sslcsrgen(ctrl, words)
    if name == "sslcertdownload":
        staged = file_read(ctrl, "sslcert")
        if ctrl.take("certinstall_fail") or staged is None:
            return ST_NOT_READY, "", {}
        ctrl.legcmd.certs[cert_type(words)] = staged
        return ST_OK, "", {"installed": cert_type(words)}
    if name == "sslcertget":
        if ctrl.take("certget_unsupported"):
            return 1, "", {}
        file_write(ctrl, "sslcert", ctrl.legcmd.certs.get(cert_type(words), DEFAULT_CERT))
        return ST_OK, "", {}
    return None


def control(ctrl, words, line):
    """The answer of one control command of CONTROL."""
    cmd = words[0].upper()
    st = ctrl.legcmd
    rest = line.split(" ", 1)[1] if " " in line else ""
    if cmd == "FWPOLLS":
        st.fw_script = rest.split("|") if rest else []
    elif cmd in ("KIVLOG", "SEL", "TRACELOG", "COREDUMP", "CSRPOLLS") and len(words) == 2:
        setattr(st, {"KIVLOG": "kivlog", "SEL": "sel", "TRACELOG": "tracelog", "COREDUMP": "coredump",
                     "CSRPOLLS": "csr_polls"}[cmd], int(words[1]))
    elif cmd == "CSRREPLY":
        st.csr_reply = rest.replace("\\n", "\n") if len(words) > 1 else None
    elif cmd == "PUTFILE" and len(words) == 3:
        file_write(ctrl, words[1], bytes.fromhex(words[2]))
    elif cmd == "GETFILE" and len(words) == 2:
        return (file_read(ctrl, words[1]) or b"").hex() + "\nOK\n"
    elif cmd == "CERT" and len(words) == 2:
        return st.certs.get(int(words[1]), b"").hex() + "\nOK\n"
    else:
        return "ERR bad arguments\n"
    return "OK\n"
