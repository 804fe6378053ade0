#!/usr/bin/env python3
"""Simulated older-generation controller, a test peer of the legacy access library.

It speaks the controller's side of the framed message protocol (SPCMP):
  * over TCP on ports 5869 and 5860 of one loopback address, each connection
    opened by a CHAP login (RFC 1994 with MD5; the secret is the MD5 digest
    of the user's password);
  * over a Unix-domain stream socket, as the local controller service does:
    every message carries a 12-byte header (signature 0x990815A6, type
    0 close / 1 status / 2 data, length), little-endian.
Text commands: the object forms of getoid/setoid (-G/-O numbers), the
XML generation's lists ("getoid -t", "getoid -g NAME [-i N]"), the firmware
help ("o3debug gethelp" [-v [-y]]), "o3debug propget NAME", getniccfg,
getsysinfo, getpowerstate (a command only the firmware knows), getevents,
setgmt, echo, bigreply N and racreset. The dictionary is the message-protocol
cards' own (18 groups, four indexed by 1-16).
In "xml" mode port 5869 answers like the XML generation's web front instead:
whatever arrives gets a short HTTP answer that ends in "OKIV4_01".

Frames (little-endian): type << 4 | flags, u16 total length, id, payload,
checksum (all bytes sum to 0 mod 256). Replies: (type + 1) << 4, u16 total,
id, status, three zero bytes, data, checksum. The data of an object read or
a text command is the text with its terminating NUL; an object write over
TCP is answered with the status alone.

Start: legacy_controller.py --addr-range 127.0.39.10-250 [--unix PATH]
       [--mode spcmp|xml] [--user NAME --password PW]
It binds the first address of the range whose fixed ports are free and prints
"READY addr=<address> control=<port>". The control port (same address) takes
one command per line:
  FAULT <name> [count]    arm a fault for the next count requests (-1: always);
                          "fwfail:G.O" fails reads of object O of group G (53)
  CLEAR                   disarm every fault and empty the journal
  JOURNAL                 one JSON object per line, then END
  SETOBJ g o i value      set an object (value may hold spaces)
  CARD name               card identity: okiv3 okiv3xt yebo yeb yebmc okiv4
  PROP name [value]       set (or remove) a firmware property for propget
  GETOBJ g o i            the object's value
  DUMP                    every object as "g o i value" (one a line, sorted), then END
  QUIT                    stop
Every other answer is OK (or ERR <reason>).
"""

import argparse
import hashlib
import json
import os
import random
import re
import socket
import socketserver
import struct
import sys
import threading
import time

import legacy_commands
import serving
import transfers

SIGNATURE = 0x990815A6
MSG_CLOSE, MSG_STATUS, MSG_DATA = 0, 1, 2
TYPE_OBJECT, TYPE_COMMAND, TYPE_TFTP = 3, 5, 7
CHAP_OPTION = bytes([3, 5, 0xC2, 0x23, 5])
# The pause between the pieces of a reply or challenge sent apart: each piece
# reaches the client on its own.
PIECE_PAUSE = 0.05

ST_OK = 0
ST_UNKNOWN_COMMAND = 1
ST_INVALID_ARGUMENT = 12
ST_READ_ONLY = 49
ST_INVALID_CHECKSUM = 236
ST_INVALID_GROUP = 254
ST_INVALID_COLUMN = 255

# Object dictionary of the message-protocol cards: group id -> (name,
# index count, key object, objects); each object is (id, name, kind, access,
# attributes) with kind V value, A action, F fixed, I index; access "ro" or
# "rw"; attributes as the firmware reports them (bits 4-7 the value class).
def _objs(text):
    out = []
    for item in text.split(";"):
        oid, name, kind, access, attr = item.split()
        out.append((int(oid), "" if name == "-" else name, kind, access, int(attr, 16)))
    return out


DICTIONARY = {
    1: ("idKivInfo", 0, 0, _objs(
        "1 idKivCapabilities F ro 00;2 idKivType F ro 01;3 idKivProductInfo V ro 01;"
        "4 idKivDescriptionInfo V ro 01;5 idKivVersionInfo V ro 01;6 idKivName V rw 61;7 idPcmciaInfo V ro 01;"
        "8 - F ro 00;9 - F ro 00;10 - F ro 00;11 - F ro 00;12 - F ro 00;13 - F ro 00;14 idKivMisc V rw 91")),
    2: ("mngKivControl", 0, 0, _objs(
        "1 - F ro 00;2 - A rw 00;3 - A rw 00;4 - A rw 00;5 - A rw 00;6 - A rw 00;7 - A rw 00;8 - A rw 00")),
    3: ("cfgMonitor", 0, 0, _objs(
        "1 cfgMonitorCapabilities F ro 00;2 cfgMonitorExtPwrScrRule V rw 31;3 cfgMonitorBatteryRule V rw 31")),
    4: ("cfgLanNetworking", 0, 0, _objs(
        "1 cfgNicCapabilities F ro 00;2 cfgNicEnable V rw 21;3 cfgNicIpAddress V rw 11;4 cfgNicNetmask V rw 11;"
        "5 cfgNicGateway V rw 11;6 cfgNicUseDhcp V rw 21")),
    5: ("cfgCurrentLanNetworking", 0, 0, _objs(
        "1 cfgNicCurrentCapabilities F ro 00;2 cfgNicCurrentIpAddress V ro 01;3 cfgNicCurrentNetmask V ro 01;"
        "4 cfgNicCurremtGateway V ro 01;5 cfgNicCurrentDhcpWasUsed V ro 01")),
    6: ("cfgDialupNetworking", 0, 0, _objs(
        "1 cfgDialupCapabilities F ro 00;2 cfgDialupDialInEnable V rw 21;3 cfgDialupDialOutEnable V rw 21;"
        "4 cfgDialupDialInDhcpEnable V rw 21;5 cfgDialupDialInBaseIpAddr V rw 11;"
        "6 cfgDialupDialInDfltIpAddr V rw 11;7 cfgDialupDiIdleTimeout V rw 41;"
        "8 cfgDialupDiMaxConnectTime V rw 41;9 cfgDialupDialType V rw 31;10 cfgDialupModemInitString V rw 91;"
        "11 cfgDialupModemBaudRate V rw 41;12 cfgDialupModemPort V rw 41;13 cfgDialupDialInAuthType V rw 31;"
        "14 cfgDialupDialOutModemConnectTimeout V rw 41")),
    7: ("cfgRemoteHosts", 0, 0, _objs(
        "1 cfgRhostsCapabilities F ro 00;2 cfgRhostsSmtpEmailEnable V rw 21;3 cfgRhostsFloppyTftpEnable V rw 21;"
        "4 cfgRhostsFwUpdateTftpEnable V rw 21;5 cfgRhostsSmtpServerIpAddr V rw 11;"
        "6 cfgRhostsFloppyTftpIpAddr V rw 11;7 cfgRhostsFloppyTftpPath V rw b1;8 cfgRhostsFwUpdateIpAddr V rw 11;"
        "9 cfgRhostsFwUpdatePath V rw b1")),
    8: ("cfgUserAdmin", 16, 3, _objs(
        "1 cfgUserAdminIndex I ro 01;2 cfgUserAdminCapabilities F ro 00;3 cfgUserAdminUserName V rw 71;"
        "4 cfgUserAdminPassword V rw bd;5 cfgUserAdminPrivilege V rw 81;"
        "6 cfgUserAdminPrivilegeCapabilities F ro 00;7 cfgUserAdminAlertFilterKivEventMask V rw 41;"
        "8 cfgUserAdminAlertFilterSysEventMask V rw 41;9 cfgUserAdminAlertFilterKivCapabilities F ro 00;"
        "10 cfgUserAdminAlertFilterSysCapabilities F ro 00;11 cfgUserAdminPageNumericEnable V rw 21;"
        "12 cfgUserAdminPageNumericNumber V rw a1;13 cfgUserAdminPageNumericMessage V rw 81;"
        "14 cfgUserAdminPageNumericHangupDelay V rw 41;15 cfgUserAdminPageAlphaEnable V rw 21;"
        "16 cfgUserAdminPageAlphaNumber V rw a1;17 cfgUserAdminPageAlphaProtocol V rw 51;"
        "18 cfgUserAdminPageAlphaBaudRate V rw 41;19 cfgUserAdminPageAlphaCustomMsg V rw 81;"
        "20 cfgUserAdminPageAlphaModemConnectTimeout V rw 41;21 cfgUserAdminPageAlphaPagerId V rw 81;"
        "22 cfgUserAdminPageAlphaPassword V rw 83;23 cfgUserAdminEmailEnable V rw 21;"
        "24 cfgUserAdminEmailAddress V rw 91;25 cfgUserAdminEmailCustomMsg V rw 81;"
        "26 cfgUserAdminPageModemInitString V rw 81;27 cfgUserAdminPageModemPort V rw 41;28 - A rw 00;"
        "29 - A rw 00;30 - A rw 00;31 cfgUserAdminType V rw 31")),
    9: ("cfgTraps", 16, 3, _objs(
        "1 cfgTrapsIndex I ro 01;2 cfgTrapsCapabilities F ro 00;3 cfgTrapsDestIpAddr V rw 11;"
        "4 cfgTrapsEnable V rw 21;5 cfgTrapsSnmpCommunity V rw 81;6 cfgTrapsFilterKivEventMask V rw 41;"
        "7 cfgTrapsFilterSysEventMask V rw 41;8 cfgTrapsFilterKivCapabilities F ro 00;"
        "9 cfgTrapsFilterSysCapabilities F ro 00;10 - A rw 00")),
    10: ("cfgDemandDial", 16, 3, _objs(
        "1 cfgDemainDialIndex I ro 01;2 cfgDemandDialCapabilities F ro 00;3 cfgDemandDialIpAddr V rw 11;"
        "4 cfgDemandDialPhoneNumber V rw a1;5 cfgDemandDialPppUserName V rw 81;"
        "6 cfgDemandDialPppPassword V rw 83;7 cfgAuthType V rw 31")),
    11: ("cfgDialinUsers", 16, 3, _objs(
        "1 cfgDialinUsrIndex I ro 01;2 cfgDialinUsrCapabilities F ro 00;3 cfgDialinUsrPppUserName V rw 61;"
        "4 cfgDialinUsrPppUserPassword V rw 63;5 cfgDialinUsrCallbackType V rw 31;"
        "6 cfgDialinUsrCallbackNumber V rw a1")),
    13: ("cfgSessionManagement", 0, 0, _objs(
        "1 cfgSsnMgtCapabilities F ro 00;2 cfgSsnMgtMaxConRedirSessions V rw 41;3 cfgSsnMgtMaxSessions V rw 41;"
        "4 cfgSsnMgtMaxSessionsPerUser V rw 41")),
    14: ("cfgSerial", 0, 0, _objs(
        "1 cfgSerialCapabilities F ro 00;2 cfgSerialBaudRate V rw 61;3 cfgSerialConsoleEnable V rw 21;"
        "4 cfgSerialConsoleQuitKey V rw 91;5 cfgSerialConsoleIdleTimeout V rw 41;"
        "6 cfgSerialConsoleShellType V rw 31;7 cfgSerialConsoleNoAuth V rw 21;8 cfgSerialConsoleCommand V rw a1;"
        "9 cfgSerialTelnetEnable V rw 21;10 cfgSerialConsoleColor V rw 21;11 cfgSerialConsoleAnsi V rw 21;"
        "12 cfgSerialTelnetColor V rw 21;13 cfgSerialTelnetAnsi V rw 21;14 cfgSerialCom2RedirEnable V rw 21")),
    15: ("cfgNetTuning", 0, 0, _objs(
        "1 cfgNetTuningCapabilities F ro 00;2 cfgNetTuningNicMtu V rw 41;3 cfgNetTuningIpTtl V rw 41;"
        "4 cfgNetTuningTcpSrttBase V rw 41;5 cfgNetTuningTcpSrttDflt V rw 41;6 cfgNetTuningTcpReXmtMin V rw 41;"
        "7 cfgNetTuningTcpReXmtMax V rw 41;8 cfgNetTuningIpSubnetsAreLocal V rw 41;"
        "9 cfgNetTuningIpReassTtl V rw 41;10 cfgNetTuningTcpMsl V rw 41")),
    12: ("cfgOobSnmp", 0, 0, _objs(
        "1 cfgOobSnmpCapabilities F ro 00;2 cfgOobSnmpTrapsEnable V rw 21;3 cfgOobSnmpAgentEnable V rw 21")),
    16: ("cfgKivTuning", 0, 0, _objs(
        "1 cfgKivTuneCapabilities F ro 00;2 cfgKivTuneMnNwIpAddrBase V rw 11;"
        "3 cfgKivTuneHostVncPasswdType V rw 00;4 cfgKivTuneHostVncPasswd V rw 00;5 cfgKivTuneHostVncPort V rw 41;"
        "6 cfgKivTuneGenericFtpUser V rw 61;7 cfgKivTuneGenericFtpPasswdType V rw b1;"
        "8 cfgKivTuneGenericFtpPasswd V rw 63;9 cfgKivTuneRemoteCrsPort V rw 41;"
        "10 cfgKivTuneFwUpdateResetDelay V rw 41;11 cfgKivTuneDialOutIdleTime V rw 41;"
        "12 cfgKivTuneDialOutMaxConnectTime V rw 41;13 cfgKivTuneO3debugEnable V rw 21;"
        "14 cfgKivTuneRemoteKivadmEnable V rw 21;15 cfgKivTuneMnConsoleDisableAllowed V rw 21;"
        "16 cfgKivTuneMnConsoleNoDisableKeys V rw b1;17 cfgKivTuneHostCom2BaudRate V rw 61;"
        "18 cfgKivTuneFtpSettings V rw 41")),
    17: ("ifcKivManagedNodeOs", 0, 0, _objs(
        "1 ifcKivMnOsCapabilities F ro 00;2 ifcKivMnOsHostname V rw b1;3 ifcKivMnOsOsName V rw b1;"
        "4 ifcKivMnOsOsType V rw 01;5 - A rw 00;6 - A rw 00;7 - V rw 00")),
    18: ("cfgKivSecurity", 0, 0, _objs(
        "1 cfgKivSecCapabilities F ro 00;2 cfgKivSecCsrKeySize V rw 41;3 cfgKivSecCsrCommonName V rw b1;"
        "4 cfgKivSecCsrOrganizationName V rw b1;5 cfgKivSecCsrOrganizationUnit V rw b1;"
        "6 cfgKivSecCsrLocalityName V rw b1;7 cfgKivSecCsrStateName V rw b1;8 cfgKivSecCsrCountryCode V rw 51;"
        "9 cfgKivSecCsrEmailAddr V rw b1;10 cfgKivSecSslEnable V rw 21;11 cfgKivSecVncInEncryptEnable V rw 21;"
        "12 cfgKivSecAuthLocalKivEnable F ro 21;13 cfgKivSecAuthLocalOsEnable V rw 21")),
}
GROUP_ORDER = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 12, 16, 17, 18]
KIND_CODES = {"V": 1, "A": 2, "F": 3, "I": 4}
GROUPS = {g: [o[0] for o in d[3]] for g, d in DICTIONARY.items()}
INDEXED = {g for g, d in DICTIONARY.items() if d[1]}
READ_ONLY = {(g, o[0]) for g, d in DICTIONARY.items() for o in d[3] if o[3] == "ro"}
GROUP_BY_NAME = {d[0]: g for g, d in DICTIONARY.items()}

# Objects whose values are secrets (attribute bits 1-3, or a password by its
# name): the journal shows their values masked, wherever a request carried one.
SECRET = {(g, o[0]) for g, d in DICTIONARY.items() for o in d[3]
          if o[4] & 0x0E or re.search("(?i)passw(or)?d$", o[1])}
MASK = "********"
# A setoid text up to its quoted value, and the value.
SETOID_VALUE = re.compile(r'^(setoid\b[^"]*)(".*)$', re.S)


def xml_escaped(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def mask_secrets(entry):
    """The journal entry of a request with the value of a secret object
    masked: its value, the setoid text that carried it and the quoted text in
    the request's bytes (both as sent and XML-escaped)."""
    if (entry.get("group"), entry.get("object")) not in SECRET:
        return
    if "value" in entry:
        entry["value"] = MASK
    m = SETOID_VALUE.match(entry.get("command") or "")
    if not m:
        return
    entry["command"] = m.group(1) + MASK
    for field in ("raw", "payload"):
        if field in entry:
            data = bytes.fromhex(entry[field])
            for sent in (m.group(2), xml_escaped(m.group(2))):
                data = data.replace(sent.encode("latin-1"), MASK.encode())
            entry[field] = data.hex()


# Value classes (attribute bits 4-7) and a default that fits each.
CLASS_DEFAULTS = {0: "", 1: "0.0.0.0", 2: "FALSE", 3: "0", 4: "0", 5: "", 6: "", 7: "", 8: "", 9: "",
                  10: "", 11: ""}

# What an unconfigured card holds where the class default is no real value,
# by group and object (the same in every entry of an indexed group): the NIC
# as getniccfg reports it, the stack's tuning, session limits, line speeds,
# the pager line, and the remote kivadm interface that lets the shell in.
FACTORY = {
    (4, 2): "TRUE", (4, 3): "192.168.0.120", (4, 4): "255.255.255.0", (4, 5): "192.168.0.1",
    (5, 2): "192.168.0.120", (5, 3): "255.255.255.0", (5, 4): "192.168.0.1", (5, 5): "FALSE",
    (6, 7): "300", (6, 11): "57600", (6, 14): "60",
    (8, 17): "8N1", (8, 18): "1200", (8, 20): "60",
    (13, 2): "2", (13, 3): "4", (13, 4): "4",
    (14, 2): "115200", (14, 4): "^\\", (14, 5): "300",
    (15, 2): "1500", (15, 3): "64", (15, 5): "6", (15, 6): "2", (15, 7): "128", (15, 8): "1",
    (15, 9): "60", (15, 10): "60",
    (16, 3): "0", (16, 5): "5900", (16, 9): "5869", (16, 14): "TRUE", (16, 17): "57600",
    (18, 2): "1024",
}

# Card identities: idKivType (1.2), idKivName (1.6) and the managed node's
# platform type (17.7).
CARDS = {
    "okiv3": ("0x3", "OKIV III", "1"),
    "okiv3xt": ("0x4", "Name=OKIV III/XT", "1"),
    "yebo": ("0x4", "Name=YEB/O", "2"),
    "yeb": ("0x4", "Name=YEB", "3"),
    "yebmc": ("0x4", "Name=YEB/MC", "4"),
    "okiv4": ("0x5", "OKIV 4", "5"),
}

# The firmware's commands as its help lists them: name, description, usage.
FIRMWARE_COMMANDS = [
    ("clrsel", "clear the System Event Log (SEL)", "clrsel"),
    ("getniccfg", "display the current IP configuration", "getniccfg"),
    ("getsysinfo", "display general KIV and system information", "getsysinfo [-d] [-s] [-w] [-A]"),
    ("getssninfo", "display information about active sessions", "getssninfo [-A] [-u <username>]"),
    ("setniccfg", "set NIC configuration info", "setniccfg -d | -o | -s <ip> <mask> <gw>"),
    ("getled", "display the LED settings on a module", "getled -m <module>"),
    ("o3debug", "execute a debug subcommand", "o3debug <subcommand>"),
    ("getpowerstate", "display the power state of the managed server", "getpowerstate [-A]"),
]


def default_objects():
    o = {}
    for g, (_name, count, _key, objs) in DICTIONARY.items():
        for idx in (range(1, count + 1) if count else [0]):
            for oid, _oname, _kind, _access, attr in objs:
                o[(g, oid, idx)] = FACTORY.get((g, oid), CLASS_DEFAULTS.get(attr >> 4, ""))
    o.update({
        (1, 1, 0): "0x1f",
        (1, 2, 0): "0x3",
        (1, 3, 0): "3.20",
        (1, 5, 0): "Firmware Version 3.20 (Build 07.15)",
        (1, 6, 0): "OKIV III",
        (16, 1, 0): "1",
        (16, 2, 0): "192.168.0.120",
        (17, 2, 0): "",
        (17, 3, 0): "",
        (17, 4, 0): "0x0",
        (17, 7, 0): "1",
        (18, 13, 0): "TRUE",
    })
    for g in INDEXED:
        for i in range(1, 17):
            o[(g, 1, i)] = "%d" % i
    # Indexed entries: some used, the rest free (an empty key object 3).
    for i in range(1, 17):
        o[(8, 3, i)] = ""
        o[(9, 3, i)] = ""
        o[(10, 3, i)] = ""
        o[(11, 3, i)] = ""
    o.update({
        (8, 3, 1): "root", (8, 5, 1): "0x1ff", (8, 23, 1): "TRUE", (8, 24, 1): "root@example.test",
        (8, 3, 2): "operator", (8, 5, 2): "0x1", (8, 24, 2): "ops@example.test",
        (8, 3, 5): "auditor", (8, 5, 5): "0x0",
        (9, 3, 1): "192.168.0.50", (9, 4, 1): "TRUE", (9, 5, 1): "public",
        (11, 3, 3): "dialin3",
    })
    return o


# Objects the card takes only some values of, whatever their class allows:
# the line speeds of its serial ports and modems.
LINE_SPEEDS = ("300", "1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200")
CHOICES = {(6, 11): LINE_SPEEDS, (8, 18): LINE_SPEEDS, (14, 2): LINE_SPEEDS, (16, 17): LINE_SPEEDS}


def value_fits(attr, value, obj=None):
    """The firmware's own check of a value against its class (attribute
    bits 4-7) and, for obj (group, object), the values the card takes:
    None when it fits, else a reason."""
    if obj in CHOICES and value not in CHOICES[obj]:
        return "not a value this object takes"
    cls = attr >> 4
    if "\r" in value or "\n" in value:
        return "line break"
    if cls == 1:
        parts = value.split(".")
        if len(parts) != 4 or not all(p.isdigit() and int(p) <= 255 for p in parts):
            return "not an IPv4 address"
    elif cls == 2:
        if value not in ("TRUE", "FALSE", "0", "1"):
            return "not a boolean"
    elif cls in (3, 4):
        try:
            n = int(value, 0) if not re.match(r"^0[0-7]+$", value) else int(value, 8)
        except ValueError:
            return "not a number"
        if n < 0 or (cls == 3 and n > 255):
            return "out of range"
    elif 5 <= cls <= 11:
        if len(value) > {5: 3, 6: 15, 7: 19, 8: 31, 9: 63, 10: 95, 11: 254}[cls]:
            return "too long"
    return None


def unescape(text):
    """A backslash takes the next character as it is."""
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            i += 1
        out.append(text[i])
        i += 1
    return "".join(out)


def quoted_value(text):
    """The value of a command's last word in double quotes, backslash
    escapes read; None when the quotes do not close at the very end."""
    if not text.startswith('"'):
        return None
    out, i = [], 1
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            out.append(text[i + 1])
            i += 2
            continue
        if c == '"':
            return "".join(out) if i == len(text) - 1 else None
        out.append(c)
        i += 1
    return None


def checksum(data):
    return (-sum(data)) & 0xFF


def build_reply(req_type, msg_id, status, data):
    total = 9 + len(data)
    head = bytes([((req_type + 1) & 0x0F) << 4]) + struct.pack("<H", total) + bytes([msg_id, status & 0xFF, 0, 0, 0])
    body = head + data
    return body + bytes([checksum(body)])


def recv_exact(sock, n, timeout=15.0):
    sock.settimeout(timeout)
    buf = b""
    while len(buf) < n:
        chunk = sock.recv(n - len(buf))
        if not chunk:
            return buf
        buf += chunk
    return buf


class Controller:
    def __init__(self, users):
        self.lock = threading.Lock()
        self.objects = default_objects()
        self.users = dict(users)
        self.faults = {}
        self.journal = []
        self.setgmt = None
        self.props = {"FIRMWARE_REVISION": "3.20"}
        legacy_commands.attach(self)

    # ---- faults and journal ----
    def arm(self, name, count):
        with self.lock:
            self.faults[name] = count

    def take(self, name):
        """True when the fault is armed; uses up one of its count."""
        with self.lock:
            n = self.faults.get(name, 0)
            if n == 0:
                return False
            if n > 0:
                self.faults[name] = n - 1
            return True

    def log(self, **entry):
        mask_secrets(entry)
        with self.lock:
            entry["seq"] = len(self.journal)
            self.journal.append(entry)

    # ---- firmware ----
    def read_object(self, g, o, i):
        if g not in GROUPS:
            return ST_INVALID_GROUP, ""
        if o == 0:
            # Whole group: every value ended by a carriage return.
            idx = i if g in INDEXED else 0
            return ST_OK, "".join(self.objects.get((g, oid, idx), "") + "\r" for oid in GROUPS[g])
        if o not in GROUPS[g]:
            return ST_INVALID_COLUMN, ""
        if g in INDEXED and not 1 <= i <= 16:
            return ST_INVALID_ARGUMENT, ""
        return ST_OK, self.objects.get((g, o, i if g in INDEXED else 0), "")

    def write_object(self, g, o, i, value):
        if g not in GROUPS:
            return ST_INVALID_GROUP
        if o not in GROUPS[g]:
            return ST_INVALID_COLUMN
        if (g, o) in READ_ONLY:
            return ST_READ_ONLY
        if g in INDEXED and not 1 <= i <= 16:
            return ST_INVALID_ARGUMENT
        # The card keeps no value its object class cannot hold (a string
        # longer than the class allows, say): the same refusal as the check
        # of a value by name.
        attr = {obj[0]: obj[4] for obj in DICTIONARY[g][3]}.get(o, 0)
        if value_fits(attr, value, (g, o)) is not None:
            return ST_INVALID_ARGUMENT
        with self.lock:
            self.objects[(g, o, i if g in INDEXED else 0)] = value
        return ST_OK

    def command(self, text):
        """Runs one firmware text command: (status, output, parsed details)."""
        words = text.split()
        if not words:
            return ST_UNKNOWN_COMMAND, "", {}
        name = words[0]
        handled = legacy_commands.command(self, text, words)
        if handled is not None:
            return handled
        if name == "setoid":
            m = re.match(r'^setoid -G (\d+) -O (\d+) (?:-i (\d+) )?(".*)$', text, re.S)
            if m:
                value = quoted_value(m.group(4))
                if value is None:
                    return ST_INVALID_ARGUMENT, "", {"error": "quotes"}
                g, o, i = int(m.group(1)), int(m.group(2)), int(m.group(3) or 0)
                st = self.write_object(g, o, i, value)
                return st, "", {"group": g, "object": o, "index": i, "value": value}
            return self.setoid_by_name(text)
        if name == "getoid" and len(words) >= 2 and words[1] in ("-t", "-g"):
            return self.getoid_list(words)
        if name == "getoid":
            m = re.match(r"^getoid -G (\d+) -O (\d+)(?: -i (\d+))?$", text)
            if not m:
                return ST_INVALID_ARGUMENT, "", {}
            st, v = self.read_object(int(m.group(1)), int(m.group(2)), int(m.group(3) or 0))
            return st, v, {}
        if name == "o3debug" and words[1:2] == ["gethelp"]:
            return ST_OK, self.help_text(words[2:]), {}
        if name == "o3debug" and words[1:2] == ["propget"] and len(words) == 3:
            with self.lock:
                value = self.props.get(words[2])
            if value is None:
                return 4, "", {}
            return ST_OK, "%s=%s\n" % (words[2], value), {}
        if name == "getsysinfo":
            return ST_OK, "KIV Information:\nFirmware Version = %s\nHost Name = %s\n" % (
                self.props.get("FIRMWARE_REVISION", ""), self.objects.get((17, 2, 0), "")), {}
        if name == "getpowerstate":
            return ST_OK, "Power state = ON\n", {}
        if name == "getniccfg":
            ip = self.objects.get((16, 2, 0), "")
            return ST_OK, "NIC Enabled=1\nIP Address=%s\nSubnet Mask=255.255.255.0\n" % ip, {}
        if name == "getevents":
            return ST_OK, "event 1: power on\nevent 2: login\n", {}
        if name == "setgmt":
            with self.lock:
                self.setgmt = text
            return ST_OK, "", {}
        if name == "echo":
            return ST_OK, text[5:], {}
        if name == "bigreply" and len(words) == 2 and words[1].isdigit():
            return ST_OK, "x" * int(words[1]), {}
        if name == "racreset":
            return ST_OK, "KIV reset initiated\n", {}
        return ST_UNKNOWN_COMMAND, "", {}

    def help_text(self, flags):
        """The firmware's help: the command list (CR LF per line), with -v
        each with its description, with -v -y also each usage line."""
        if not flags:
            return "".join(c[0] + "\r\n" for c in FIRMWARE_COMMANDS)
        if flags == ["-v"]:
            return "".join("%s %s\n" % (c[0], c[1]) for c in FIRMWARE_COMMANDS)
        return "".join("%s %s\n%s\n" % (c[0], c[1], c[2]) for c in FIRMWARE_COMMANDS)

    def setoid_by_name(self, text):
        """'setoid [-c] -g G [-i N] -o O "v"' of the XML generation; -c only
        judges the value (a bad one gets status 12)."""
        m = re.match(r'^setoid (-c )?-g (\S+) (?:-i (\d+) )?-o (\S+) (".*)$', text, re.S)
        if not m:
            return ST_INVALID_ARGUMENT, "", {"error": "form"}
        value = quoted_value(m.group(5))
        if value is None:
            return ST_INVALID_ARGUMENT, "", {"error": "quotes"}
        g = GROUP_BY_NAME.get(m.group(2))
        if g is None:
            return ST_INVALID_GROUP, "", {}
        objs = {o[1]: o for o in DICTIONARY[g][3] if o[1]}
        obj = objs.get(m.group(4))
        if obj is None:
            return ST_INVALID_COLUMN, "", {}
        i = int(m.group(3) or 0)
        details = {"group": g, "object": obj[0], "index": i, "value": value, "check": bool(m.group(1))}
        if value_fits(obj[4], value, (g, obj[0])) is not None:
            return ST_INVALID_ARGUMENT, "invalid value\n", details
        if m.group(1):
            return ST_OK, "", details
        return self.write_object(g, obj[0], i, value), "", details

    def getoid_list(self, words):
        """The XML generation's lists: 'getoid -t' (groups) and
        'getoid -g NAME [-i N]' (the objects of one group entry)."""
        if words[1] == "-t":
            return ST_OK, "".join("%x %x %x %s\n" % (g, DICTIONARY[g][1], DICTIONARY[g][2], DICTIONARY[g][0])
                                  for g in GROUP_ORDER), {}
        if len(words) not in (3, 5) or (len(words) == 5 and words[3] != "-i"):
            return ST_INVALID_ARGUMENT, "", {}
        g = GROUP_BY_NAME.get(words[2])
        if g is None:
            return ST_INVALID_GROUP, "", {}
        name, count, _key, objs = DICTIONARY[g]
        idx = int(words[4], 0) if len(words) == 5 else 0
        if count and not 1 <= idx <= count:
            return ST_INVALID_ARGUMENT, "", {}
        lines = []
        with self.lock:
            for oid, oname, kind, access, attr in objs:
                if not oname:
                    continue
                value = self.objects.get((g, oid, idx), "")
                lines.append("%x %x %x %x %x %x %s %s\n" % (g, idx if count else 0, oid, KIND_CODES[kind], attr,
                                                             3 if access == "rw" else 2, oname, value))
        return ST_OK, "".join(lines), {}

    def handle_frame(self, via, frame):
        """One request frame: the reply bytes, or None when it is not a frame."""
        entry = {"event": "frame", "via": via, "raw": frame.hex()}
        if len(frame) < 5:
            entry["error"] = "short"
            self.log(**entry)
            return None
        ftype, flags = frame[0] >> 4, frame[0] & 0x0F
        length = struct.unpack_from("<H", frame, 1)[0]
        msg_id = frame[3]
        payload = frame[4:-1]
        entry.update(type=ftype, flags=flags, length=length, id=msg_id, payload=payload.hex(),
                     length_ok=(length == len(frame)), checksum_ok=(sum(frame) & 0xFF) == 0)
        status, data = ST_OK, b""
        if not entry["checksum_ok"]:
            status = ST_INVALID_CHECKSUM
        elif ftype == TYPE_OBJECT and len(payload) >= 4 and payload[0] & 0x80:
            g, i, o = payload[0] & 0x7F, payload[1], payload[2]
            entry.update(op="read", group=g, object=o, index=i)
            status, text = self.read_object(g, o, i)
            if self.take("fwfail:%d.%d" % (g, o)):
                status, text = 53, ""
            data = text.encode("latin-1") + b"\0"
        elif ftype == TYPE_OBJECT and len(payload) >= 5 and payload.endswith(b"\0\0"):
            g, i, o = payload[0], payload[1], payload[2]
            value = unescape(payload[3:-2].decode("latin-1"))
            entry.update(op="write", group=g, object=o, index=i, value=value)
            if (g, o) in SECRET:
                # The value's bytes (between the header and the two NULs) masked.
                shown = frame[:7] + MASK.encode() + frame[-3:]
                entry.update(raw=shown.hex(), payload=shown[4:-1].hex())
            status = self.write_object(g, o, i, value)
        elif ftype == TYPE_COMMAND and payload.endswith(b"\0"):
            text = payload[:-1].decode("latin-1")
            entry.update(op="command", command=text)
            status, out, details = self.command(text)
            entry.update(details)
            data = out.encode("latin-1") + b"\0"
        else:
            status = ST_INVALID_ARGUMENT
        if self.take("fw_error"):
            status = 53
        entry["status"] = status
        self.log(**entry)
        reply_type = ftype
        reply_id = msg_id
        if self.take("wrong_id"):
            reply_id = (msg_id + 1) & 0xFF
        if self.take("wrong_type"):
            reply_type = ftype + 2
        if self.take("short_reply"):
            data = None
        if data is None:
            reply = build_reply(reply_type, reply_id, status, b"")
        else:
            reply = build_reply(reply_type, reply_id, status, data)
        if self.take("tiny_reply"):
            reply = reply[:3]
        return reply


CTRL = None
ARGS = None


def send_reply(sock, reply, allow_cut=True):
    """Sends a reply frame, honouring the split and cut faults."""
    if allow_cut and CTRL.take("cut_reply"):
        sock.sendall(reply[: max(4, len(reply) // 2)])
        return False
    if CTRL.take("split_reply"):
        half = len(reply) // 2
        sock.sendall(reply[:half])
        time.sleep(PIECE_PAUSE)
        sock.sendall(reply[half:])
        return True
    sock.sendall(reply)
    return True


def request_lost(via, frame):
    """The drop and no-reply faults: True when the request goes unanswered
    (dropped at once, or held past the client's wait), journalled either way."""
    if CTRL.take("drop_after_request"):
        CTRL.log(event="frame", via=via, raw=frame.hex(), dropped=True)
        return True
    if CTRL.take("no_reply"):
        CTRL.log(event="frame", via=via, raw=frame.hex(), dropped=True)
        time.sleep(8)
        return True
    return False


# ---------------------------------------------------------------- TCP front


def chap_login(sock):
    """Runs the controller side of the CHAP exchange: the user or None."""
    option = recv_exact(sock, 5)
    if option != CHAP_OPTION:
        CTRL.log(event="chap", ok=False, error="option", got=option.hex())
        return None
    ident = random.randrange(256)
    challenge = os.urandom(16)
    name = b"okivsim"
    value_size = len(challenge)
    if CTRL.take("chap_value64"):
        challenge = os.urandom(64)
        value_size = 64
    body = bytes([value_size]) + challenge + name
    length = 4 + len(body)
    code = 1
    if CTRL.take("chap_len1029"):
        length = 1029
    if CTRL.take("chap_code2"):
        code = 2
    if CTRL.take("chap_short_header"):
        sock.sendall(bytes([1, ident]))
        CTRL.log(event="chap", ok=False, error="short header sent")
        return None
    head = bytes([code, ident]) + struct.pack(">H", length)
    if CTRL.take("chap_header_only"):
        sock.sendall(head)
        CTRL.log(event="chap", ok=False, error="header only sent")
        return None
    if CTRL.take("chap_split"):
        sock.sendall(head[:2])
        time.sleep(PIECE_PAUSE)
        sock.sendall(head[2:] + body[:5])
        time.sleep(PIECE_PAUSE)
        sock.sendall(body[5:])
    elif CTRL.take("chap_body_later"):
        sock.sendall(head)
        time.sleep(PIECE_PAUSE)
        sock.sendall(body)
    else:
        sock.sendall(head + body)
    rhead = recv_exact(sock, 4)
    if len(rhead) < 4:
        CTRL.log(event="chap", ok=False, error="no response")
        return None
    rlen = struct.unpack(">H", rhead[2:4])[0]
    rbody = recv_exact(sock, rlen - 4) if rlen > 4 else b""
    if rhead[0] != 2 or rhead[1] != ident or len(rbody) < 17 or rbody[0] != 16:
        CTRL.log(event="chap", ok=False, error="malformed response", got=(rhead + rbody).hex())
        sock.sendall(bytes([4, ident, 0, 4]))
        return None
    got, user = rbody[1:17], rbody[17:].decode("latin-1")
    pw = CTRL.users.get(user)
    ok = pw is not None and got == hashlib.md5(bytes([ident]) + hashlib.md5(pw.encode()).digest() + challenge).digest()
    if CTRL.take("chap_fail"):
        ok = False
    CTRL.log(event="chap", ok=ok, user=user, length=rlen)
    if CTRL.take("chap_no_result"):
        return None
    res_ident = ident
    if CTRL.take("chap_bad_ident"):
        res_ident = (ident + 1) & 0xFF
    sock.sendall(bytes([3 if ok else 4, res_ident, 0, 4]))
    return user if ok else None


def read_tcp_frame(sock):
    head = recv_exact(sock, 3)
    if len(head) < 3:
        return head
    length = struct.unpack_from("<H", head, 1)[0]
    return head + recv_exact(sock, max(0, length - 3))


class TcpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        port = sock.getsockname()[1]
        try:
            if ARGS.mode == "xml" and port == 5869:
                data = sock.recv(1024)
                CTRL.log(event="probe", port=port, got=data.hex())
                sock.sendall(b"HTTP/1.1 400 Bad Request\r\nServer: okiv\r\nContent-Length: 8\r\n\r\nOKIV4_01")
                return
            CTRL.log(event="connect", via="tcp", port=port)
            if CTRL.take("refuse"):
                return
            if chap_login(sock) is None:
                return
            frame = read_tcp_frame(sock)
            if request_lost("tcp", frame):
                return
            reply = CTRL.handle_frame("tcp", frame)
            if reply is not None:
                send_reply(sock, reply)
        except (OSError, socket.timeout):
            pass


# ---------------------------------------------------------------- local service


def service_message(msg_type, data=b""):
    return struct.pack("<III", SIGNATURE, msg_type, len(data)) + data


class UnixHandler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        CTRL.log(event="connect", via="unix")
        try:
            while True:
                head = recv_exact(sock, 12)
                if len(head) < 12:
                    return
                sig, mtype, length = struct.unpack("<III", head)
                if sig != SIGNATURE:
                    CTRL.log(event="service", error="signature", got=head.hex())
                    return
                if mtype == MSG_CLOSE:
                    CTRL.log(event="service", close=True)
                    return
                if mtype != MSG_DATA:
                    continue
                frame = recv_exact(sock, length)
                if request_lost("unix", frame):
                    return
                if CTRL.take("status_resetting"):
                    CTRL.log(event="frame", via="unix", raw=frame.hex(), answered="status -10")
                    sock.sendall(service_message(MSG_STATUS, struct.pack("<i", -10)))
                    continue
                if CTRL.take("service_close"):
                    CTRL.log(event="frame", via="unix", raw=frame.hex(), answered="close")
                    sock.sendall(service_message(MSG_CLOSE))
                    continue
                if len(frame) >= 5 and frame[0] >> 4 == TYPE_TFTP:
                    for tftp_reply in transfers.service_frame(CTRL, "unix", frame):
                        sock.sendall(service_message(MSG_DATA, tftp_reply))
                    continue
                reply = CTRL.handle_frame("unix", frame)
                if reply is None:
                    continue
                if CTRL.take("cut_reply"):
                    # The header announces the whole frame; half of it comes.
                    msg = service_message(MSG_DATA, reply)
                    sock.sendall(msg[: 12 + len(reply) // 2])
                    return
                msg = service_message(MSG_DATA, reply)
                if CTRL.take("split_reply"):
                    sock.sendall(msg[:14])
                    time.sleep(PIECE_PAUSE)
                    sock.sendall(msg[14:])
                else:
                    sock.sendall(msg)
        except (OSError, socket.timeout):
            pass


# ---------------------------------------------------------------- control


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        for raw in self.rfile:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            words = line.split(" ")
            cmd = words[0].upper()
            out = "OK\n"
            if cmd == "FAULT" and len(words) >= 2:
                CTRL.arm(words[1], int(words[2]) if len(words) > 2 else 1)
            elif cmd == "CLEAR":
                with CTRL.lock:
                    CTRL.faults.clear()
                    CTRL.journal.clear()
                legacy_commands.reset(CTRL)
            elif cmd == "JOURNAL":
                with CTRL.lock:
                    out = "".join(json.dumps(e) + "\n" for e in CTRL.journal) + "END\n"
            elif cmd == "SETOBJ" and len(words) >= 4:
                value = line.split(" ", 4)[4] if len(words) > 4 else ""
                with CTRL.lock:
                    CTRL.objects[(int(words[1]), int(words[2]), int(words[3]))] = value
            elif cmd == "GETOBJ" and len(words) == 4:
                with CTRL.lock:
                    out = CTRL.objects.get((int(words[1]), int(words[2]), int(words[3])), "") + "\nOK\n"
            elif cmd == "DUMP":
                with CTRL.lock:
                    out = "".join("%d %d %d %s\n" % (k + (v,)) for k, v in sorted(CTRL.objects.items())) + "END\n"
            elif cmd == "CARD" and len(words) == 2 and words[1] in CARDS:
                kind, name, platform = CARDS[words[1]]
                with CTRL.lock:
                    CTRL.objects[(1, 2, 0)] = kind
                    CTRL.objects[(1, 6, 0)] = name
                    CTRL.objects[(17, 7, 0)] = platform
            elif cmd == "PROP" and len(words) >= 2:
                with CTRL.lock:
                    if len(words) == 2:
                        CTRL.props.pop(words[1], None)
                    else:
                        CTRL.props[words[1]] = line.split(" ", 2)[2]
            elif cmd == "SETGMT":
                with CTRL.lock:
                    out = (CTRL.setgmt or "") + "\nOK\n"
            elif cmd == "QUIT":
                self.wfile.write(b"OK\n")
                self.wfile.flush()
                os._exit(0)
            elif cmd in legacy_commands.CONTROL:
                out = legacy_commands.control(CTRL, words, line)
            elif (extra := transfers.control(CTRL, words, line)) is not None:
                out = extra
            else:
                out = "ERR unknown control command\n"
            self.wfile.write(out.encode())
            self.wfile.flush()


# Each connection is answered on a thread of its own (serving.serve).
class TcpServer(socketserver.TCPServer):
    allow_reuse_address = True


class UnixServer(socketserver.UnixStreamServer):
    pass


def parse_range(text):
    m = re.match(r"^(\d+\.\d+\.\d+)\.(\d+)-(\d+)$", text)
    if not m:
        raise SystemExit("bad --addr-range: " + text)
    return ["%s.%d" % (m.group(1), n) for n in range(int(m.group(2)), int(m.group(3)) + 1)]


def bind_servers(addresses):
    for addr in addresses:
        servers = []
        try:
            for port in (5869, 5860):
                servers.append(TcpServer((addr, port), TcpHandler))
            servers.append(TcpServer((addr, 0), ControlHandler))
            return addr, servers
        except OSError:
            for s in servers:
                s.server_close()
    raise SystemExit("no free address in the range")


def main():
    global CTRL, ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--addr-range", default="127.0.39.10-250")
    p.add_argument("--unix")
    p.add_argument("--mode", choices=["spcmp", "xml"], default="spcmp")
    p.add_argument("--user", default="admin")
    p.add_argument("--password", default="pw")
    transfers.add_arguments(p)
    ARGS = p.parse_args()
    CTRL = Controller({ARGS.user: ARGS.password})
    addresses = parse_range(ARGS.addr_range)
    random.shuffle(addresses)
    addr, servers = bind_servers(addresses)
    if ARGS.unix:
        if os.path.exists(ARGS.unix):
            os.unlink(ARGS.unix)
        servers.append(UnixServer(ARGS.unix, UnixHandler))
    for s in servers:
        serving.start(s)
    control_port = servers[2].server_address[1]
    transfers.start(CTRL, ARGS, addr, addresses)
    sys.stdout.write("READY addr=%s control=%d\n" % (addr, control_port))
    sys.stdout.flush()
    # Stop when the test that started us goes away (stdin closes).
    try:
        sys.stdin.read()
    finally:
        os._exit(0)


if __name__ == "__main__":
    main()
