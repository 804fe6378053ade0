#!/usr/bin/env python3
"""Simulated controller web service for kivadm's remote mode.

An HTTPS server on a loopback address that answers the requests under
/cgi-bin/ (discover, login, ssn_stat, exec, putfile, logout) the way the
controller's web service does, with scripted replies and faults per test.

Certificates are made at start with the openssl tool in the work folder: a
test CA (ca.pem, the file a client trusts) and a server certificate for the
listening address (or, by --cert-mode, one for another host, or a self-signed
one). Every request goes to a journal (journal.jsonl, one JSON object per
line); putfile chunks are reassembled into uploads/<name>.

On start it prints "ADDR <address>", "PORT <port>", "ALT <address>" (with
--alt) and "READY" on standard output. It stops on SIGTERM, when its standard
input ends, or after --lifetime seconds.

Script (JSON, --script): {"users": {"name": "password"}, "tls": "silent",
"discover": [reply, ...], "login": [...], "ssn_stat": [...], "exec": [...],
"putfile": [...], "logout": [...]}. Each list gives the replies of the
successive requests of that kind; the last one repeats. A reply holds any of:
  status, reason      HTTP status line (default 200 OK)
  location            adds a Location header
  content_length      "missing" | "negative" | "nondigit" | a number to announce
  body                the whole body text, instead of the built one
  rc, cmdrc, cmdoutput, sid, state, endpointtype, endpointver, protocoltype,
  protocolver         tag texts of the built body (null leaves the tag out)
  word                putfile reply word
  refresh             login reply is an HTTPS refresh to the --alt address
  pad_header          adds a header line of that many characters
  close_after         closes the connection after the reply
  trickle             send the reply one byte at a time, this many seconds apart
  split_at            send the reply as two TLS records, the first of this many bytes
  silent              read the request and never answer
  drop                read the request and close the connection

Controller store (exec commands without a scripted cmdoutput/cmdrc): the
configuration groups of default_store.json beside this script (every group
and index of an unconfigured controller; script key "groups" gives a store of
the test's own, same layout), kept in store.json in the work folder, answering
"getconfig -h" (CR LF line ends), "getconfig -g <group> [-i <index>]
[-o <object>]" and "getconfig -f config -g <group>" (group names matched
ignoring case), getsysinfo and getniccfg (the local simulated controller's
texts with the store's own NIC values; script key "sysinfo" gives another
getsysinfo text),
"config -f [-c] -g <group>" sections (verified, then stored; object and index
names matched ignoring case; the serial group's values checked against what
the controller accepts, VALUE_RULES), "nokivInfo" (the store's version and type, or
script keys nokiv_version, nokiv_type), the log commands getsel, getkivlog,
gettracelog ("-i" count and "-c N -s S" pages, six records each by default; script keys "logs":
{"getsel": 25}, "log_lines_per_record", "log_count_text"), PEM outputs of
sslcertdownload and sslcsrgen, the upload commands (which check that the
file was put), and sslresetcfg (the connection is dropped, as the restarting
web server does), and "config -g <group> -o <object> [-i <index>] <value>"
(stored). Any other command is refused with "ERROR: Invalid subcommand
specified." (CMDRC 0x2), never answered empty (script key "unknown" gives
the reply to those instead). Script key "commands": [{"match": regex, reply...}] gives
the reply of the first exec command the regex finds, before all of these.
"""

import argparse
import json
import os
import random
import re
import secrets
import select
import signal
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import threading
import time

DEFAULT_USERS = {"admin": "kiv-test-pw"}

# Texts of the controller's own error replies.
INVALID_SUBCOMMAND = "ERROR: Invalid subcommand specified."
INVALID_GROUP = "ERROR: Invalid group name specified."
INVALID_OBJECT = "ERROR: Invalid object name specified."
NEEDS_INDEX = "ERROR: The indexed group specified requires -i <index>."
NOT_INDEXED = "ERROR: The specified group is not indexed and does not support -i."
NO_SUCH_INDEX = "ERROR: The specified object at index %s does not exist."
SYNTAX = "ERROR: The syntax of the command specified is not correct."

ENTITIES = [("&quot;", '"'), ("&lt;", "<"), ("&gt;", ">"), ("&apos;", "'"), ("&amp;", "&")]


def xml_decode(text):
    out = []
    i = 0
    while i < len(text):
        if text[i] == "&":
            for ent, ch in ENTITIES:
                if text.startswith(ent, i):
                    out.append(ch)
                    i += len(ent)
                    break
            else:
                out.append("&")
                i += 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def xml_encode(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


def tag(text, name):
    m = re.search("<%s>(.*?)</%s>" % (name, name), text, re.S)
    return m.group(1) if m else None


def run_openssl(args, cwd):
    subprocess.run(["openssl"] + args, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def san_for(host):
    try:
        socket.inet_pton(socket.AF_INET, host)
        return "IP:" + host
    except OSError:
        pass
    try:
        socket.inet_pton(socket.AF_INET6, host)
        return "IP:" + host
    except OSError:
        return "DNS:" + host


def make_ca(workdir):
    if os.path.exists(os.path.join(workdir, "ca.pem")):
        return
    run_openssl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Kiv Test CA",
                 "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"], workdir)


def make_leaf(workdir, name, host, mode):
    """Makes name.pem / name.key for host; returns the two paths."""
    key, pem = name + ".key", name + ".pem"
    san = san_for(host) if mode != "wronghost" else "IP:127.254.254.254,DNS:other-host.invalid"
    if mode == "selfsigned":
        run_openssl(["req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                     "-keyout", key, "-out", pem, "-days", "2", "-subj", "/CN=" + host,
                     "-addext", "subjectAltName=" + san], workdir)
    else:
        run_openssl(["req", "-x509", "-CA", "ca.pem", "-CAkey", "ca.key", "-newkey", "ec",
                     "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", pem,
                     "-days", "2", "-subj", "/CN=" + host, "-set_serial", str(random.randrange(1, 1 << 62)),
                     "-addext", "subjectAltName=" + san, "-addext", "basicConstraints=CA:FALSE",
                     "-addext", "extendedKeyUsage=serverAuth"], workdir)
    return os.path.join(workdir, pem), os.path.join(workdir, key)


def random_loopback():
    return "127.%d.%d.%d" % (random.randrange(1, 255), random.randrange(0, 256), random.randrange(2, 255))


# The store of a controller fresh from the factory: every configuration group,
# every index it has, each object with its kind ("rw", "ro" shown commented,
# "wo" shown masked) and its unconfigured value.
DEFAULT_STORE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "default_store.json")


def load_default_groups():
    with open(DEFAULT_STORE) as f:
        return json.load(f)


# What the controller accepts for each object (the qualifiers of the classes
# behind the groups): a value map, a range, a boolean ("1" or "0"), an IPv4
# address, a longest length, a privilege bit mask ("0x" and hexadecimal); the power cap in its three views is checked
# against the cap range. The first pattern that matches the whole object name
# (ignoring case) holds; objects without a rule take any text.
INVALID_VALUE = "ERROR: The specified object value is not valid."
BOOLEAN_OBJECTS = ("cfgNicUseDhcp|cfgDNSServersFromDHCP|cfgDNSDomainNameFromDHCP|cfgDNSRegisterKiv|cfgIPv6AutoConfig"
                   "|cfgIPv6DNSServersFromDHCP6|cfgSerialConsoleNoAuth|cfgVirtualBootOnce|cfgServerBootOnce"
                   "|cfgLdapGroupAttributeIsDN|cfgNetTuningNic100MB|cfgNetTuningNicFullDuplex|cfgNetTuningNicAutoneg"
                   "|cfgKivTuneCtrlEConfigDisable|cfgKivTuneLocalConfigDisable|cfgKivTuneLocalServerVideo"
                   "|cfgADDcSRVLookupbyUserdomain|cfgVirMediaFloppyEmulation|cfg\\w*Enabled?")
VALUE_RULES = [
    ("cfgSerialBaudRate|cfgIpmiSerialBaudRate|cfgIpmiSolBaudRate", ("enum", ("9600", "19200", "57600", "115200"))),
    ("cfgUserAdminIpmiLanPrivilege|cfgUserAdminIpmiSerialPrivilege", ("enum", ("2", "3", "4", "15"))),
    ("cfgIpmiLanPrivilegeLimit|cfgIpmiSolMinPrivilege", ("enum", ("2", "3", "4"))),
    ("cfgUserAdminPrivilege|cfgLdapRoleGroupPrivilege", ("mask", 0x1FF)),
    ("cfgKivTuneTimezoneOffset", ("range", -720, 780)),
    ("cfgKivTuneDaylightOffset", ("range", 0, 60)),
    ("cfgDNSKivName", ("maxlen", 63)),
    ("cfgUserAdminUserName", ("maxlen", 16)),
    ("cfgSerialConsoleQuitKey", ("maxlen", 16)),
    ("cfgSerialConsoleIdleTimeout", ("range", 0, 1920)),
    ("cfgSerialConsoleCommand", ("maxlen", 128)),
    ("cfgSerialHistorySize", ("range", 0, 8192)),
    ("cfgNicIpAddress|cfgNicNetmask|cfgNicGateway|cfgDNSServer[12]|cfgIpmiPetAlertDestIpAddr"
     "|cfgKivTuneIpRangeAddr|cfgKivTuneIpRangeMask|cfgRhostsSmtpServerIpAddr", ("ipv4",)),
    ("cfgIPv6PrefixLength\\d*", ("range", 0, 128)),
    ("cfgNicVLanID", ("range", 1, 4094)),
    ("cfgNicVLanPriority", ("range", 0, 7)),
    ("cfgNetTuningNicMtu", ("range", 576, 1500)),
    ("cfgKivTune\\w*Port|cfgLdapPort", ("range", 1, 65535)),
    ("cfgRhostsSyslogPort", ("range", 0, 65535)),
    ("cfgNicSelection", ("enum", ("0", "1", "2", "3"))),
    ("cfgKivSecCsrKeySize", ("enum", ("1024", "2048"))),
    ("cfgIpmiPefAction", ("enum", ("0", "1", "2", "3"))),
    ("cfgADType", ("range", 1, 2)),
    ("cfgVirMediaAttached", ("range", 0, 2)),
    ("cfgKivTuneIpBlkFailCount", ("range", 2, 16)),
    ("cfgSsnMgtKivadmTimeout", ("range", 10, 1920)),
    ("cfgEmailAlertAddress", ("email", 64)),
    ("cfgServerFirstBootDevice", ("boot",)),
    ("cfgServerPowerCapWatts", ("cap", "watts")),
    ("cfgServerPowerCapBtuhr", ("cap", "btu")),
    ("cfgServerPowerCapPercent", ("cap", "percent")),
    (BOOLEAN_OBJECTS, ("bool",)),
]
VALUE_RULES = [(re.compile("(?i)(?:%s)$" % pattern), rule) for pattern, rule in VALUE_RULES]


def rule_of(name):
    return next((rule for pattern, rule in VALUE_RULES if pattern.match(name)), None)


def leading_number(text):
    """The decimal number a text starts with, as the controller's conversion
    reads it (blanks first, then an optional sign); None when there is none."""
    m = re.match(r"\s*([-+]?\d+)", text)
    return int(m.group(1)) if m else None


def value_accepted(name, value):
    rule = rule_of(name)
    if rule is None or rule[0] == "cap":
        return True
    if rule[0] == "enum":
        return value in rule[1]
    if rule[0] == "bool":
        return value in ("0", "1")
    if rule[0] == "maxlen":
        return len(value) <= rule[1]
    if rule[0] == "ipv4":
        parts = value.split(".")
        return len(parts) == 4 and all(p.isdigit() and len(p) <= 3 and int(p) <= 255 for p in parts)
    if rule[0] == "mask":
        return re.fullmatch(r"0x[0-9A-Fa-f]{1,8}", value) is not None and int(value, 16) <= rule[1]
    if rule[0] == "email":
        return value == "" or (len(value) <= rule[1] and email_address(value))
    if rule[0] == "boot":
        return boot_device(value)
    return re.fullmatch(r"-?\d+", value) is not None and rule[1] <= int(value) <= rule[2]


def email_address(text):
    """An address the controller takes: a local part and a domain around
    one "@" (leading "@" skipped), each beginning and ending with a letter or
    digit and made of letters, digits, ".", "_" and "-"; at most 128
    characters."""
    if not 0 < len(text) <= 128:
        return False
    local, at, domain = text.lstrip("@").partition("@")
    domain = domain.split("\n", 1)[0]
    if not at or not local or not domain:
        return False
    for part in (local, domain):
        if not (part[0].isascii() and part[0].isalnum() and part[-1].isascii() and part[-1].isalnum()):
            return False
        if re.fullmatch(r"[A-Za-z0-9._-]+", part) is None:
            return False
    return True


# The first boot devices by name (any letter case); a number 0 to 16 names
# one as well (16 the SD card). The SD card's partitions, which a label
# names, are not modelled: the card holds none.
BOOT_DEVICES = ("no-override", "pxe", "hdd", "cd-dvd", "bios", "vfdd", "vcd-dvd", "iscsi", "tapvol", "fdd", "sd")


def boot_device(value):
    if value.lower() in BOOT_DEVICES:
        return True
    if re.fullmatch(r"\d+|0x[0-9A-Fa-f]+", value) is None:
        return False
    return int(value, 16 if value.startswith("0x") else 10) <= 16


def watt2btu(watts):
    return int(watts * 3.413 + 0.5)


def btu2watt(btu):
    return int(btu / 3.413 + 0.5)


# The records of each log a fresh controller holds, as the controller shows
# them: the simulated local controller's event log, controller log and trace
# log. Script key "logs" gives logs of other sizes instead, whose records are
# numbered lines ("getsel record 1 line 1").
SEPARATOR = "-" * 79
CONTROLLER_LOGS = {
    "getsel": [("01/03/2024 17:57:20", "Non-Critical",
                "The system board Inlet temperature is greater than the upper warning threshold."),
               ("01/03/2024 18:01:36", "Critical", "Fan 1 RPM is operating less than the lower critical threshold."),
               ("<System Boot>", "Critical", "Power supply 1 failed."),
               ("01/03/2024 18:05:52", "Critical",
                "The processor CPU1 VCORE voltage is greater than the upper critical threshold."),
               ("01/03/2024 18:10:08", "Non-Critical",
                "Persistent correctable memory errors detected on a memory device at location DIMM_A1."),
               ("Not Applicable", "Ok", "This is an OEM record.")],
    "getkivlog": [("System Boot 08:00:49", "kernel", "info: Booting the controller firmware 2.10 build 15"),
                  ("Dec 27 08:01:26", "kivd[412]", "notice: Controller clock set from the host"),
                  ("Dec 27 08:02:03", "webd[877]", "info: Login from 192.0.2.10 (root) succeeded"),
                  ("Dec 27 08:02:40", "sshd[903]", "warning: Login from 192.0.2.44 (admin) failed: wrong password"),
                  ("Dec 27 08:03:17", "sensord[415]", "critical: FAN1 RPM below the lower critical threshold"),
                  ("Dec 27 08:03:54", "kivd[412]", "info: Configuration change: cfgSerialHistorySize")],
    "gettracelog": [("Dec 27 08:00:49", "kivd[412]", "task scheduler started, 12 tasks"),
                    ("Dec 27 08:01:26", "ipmid[420]", "KCS channel ready, 3 requests queued"),
                    ("Dec 27 08:02:03", "webd[877]", "TLS session opened for 192.0.2.10"),
                    ("Dec 27 08:02:40", "sensord[415]", "sensor scan took 41 ms"),
                    ("Dec 27 08:03:17", "vmediad[501]", "virtual media service idle"),
                    ("Dec 27 08:03:54", "kivd[412]", "watchdog ping")],
}


def controller_log_record(log, n):
    """The lines of record n (from 1) of one of the controller's own logs."""
    when, second, text = CONTROLLER_LOGS[log][n - 1]
    lines = ["Record:      %d" % n, "Date/Time:   %s" % when]
    if log == "getsel":
        lines += ["Source:      system", "Severity:    %s" % second]
    else:
        lines += ["Source:      %s" % second]
    return lines + ["Description: %s" % text, SEPARATOR]

# The information texts of the controller this service stands for: the same
# controller as the simulated local one; every value the configuration groups
# also hold (firmware, network, DNS, IPv6, host) is filled in from the store.
SYSINFO_TEXT = (
    'KIV Information:\n'
    'KIV Date/Time           = Wed Jan  3 19:16:48 2024\n'
    'Firmware Version        = %(version)s\n'
    'Firmware Build          = %(build)s\n'
    'Last Firmware Update    = \n'
    'Hardware Version        = rev 1\n'
    'MAC Address             = %(mac)s\n'
    '\n'
    'Common settings:\n'
    'Register DNS KIV Name   = %(dns_register)s\n'
    'DNS KIV Name            = %(dns_name)s\n'
    'Current DNS Domain      = %(dns_domain)s\n'
    'Domain Name from DHCP   = %(domain_dhcp)s\n'
    '\n'
    'IPv4 settings:\n'
    'Enabled                 = %(ipv4)s\n'
    'Current IP Address      = %(ip)s\n'
    'Current IP Gateway      = %(gateway)s\n'
    'Current IP Netmask      = %(netmask)s\n'
    'DHCP Enabled            = %(dhcp)s\n'
    'Current DNS Server 1    = %(dns1)s\n'
    'Current DNS Server 2    = %(dns2)s\n'
    'DNS Servers from DHCP   = %(dns_dhcp)s\n'
    '\n'
    'IPv6 settings:\n'
    'Enabled                 = %(ipv6)s\n'
    'Current IP Address 1    = %(ipv6_addr)s\n'
    'Current IP Gateway      = %(ipv6_gateway)s\n'
    'Autoconfig              = %(ipv6_auto)s\n'
    'Link Local IP Address   = %(link_local)s\n'
    'Current IP Address 2    = \n'
    'Current IP Address 3    = \n'
    'Current IP Address 4    = \n'
    'Current IP Address 5    = \n'
    'Current IP Address 6    = \n'
    'Current IP Address 7    = \n'
    'Current IP Address 8    = \n'
    'Current IP Address 9    = \n'
    'Current IP Address 10   = \n'
    'Current IP Address 11   = \n'
    'Current IP Address 12   = \n'
    'Current IP Address 13   = \n'
    'Current IP Address 14   = \n'
    'Current IP Address 15   = \n'
    'DNS Servers from DHCPv6 = %(dns6_dhcp)s\n'
    'Current DNS Server 1    = %(dns6_1)s\n'
    'Current DNS Server 2    = %(dns6_2)s\n'
    '\n'
    'System Information:\n'
    'System Model            = Rack server K2\n'
    'System Revision         = II\n'
    'System BIOS Version     = 2.4.3\n'
    'System Tag              = ABC12\n'
    'Numeric Tag Code        = 17324966\n'
    'Host Name               = %(host)s\n'
    'OS Name                 = %(os)s\n'
    'Power Status            = ON\n'
    '\n'
    'Watchdog Information:\n'
    'Recovery Action         = Reboot\n'
    'Present countdown value = 30 seconds\n'
    'Initial countdown value = 60 seconds\n'
    '\n'
    'Embedded NIC MAC Addresses:\n'
    'NIC1 Ethernet           = 00:1E:C9:4A:10:20\n'
    '        iSCSI           = 00:1E:C9:4A:10:21\n'
    'NIC2 Ethernet           = 00:1E:C9:4A:10:22\n'
    '        iSCSI           = 00:1E:C9:4A:10:23\n'
    'NIC3 Ethernet           = 00:1E:C9:4A:10:24\n'
    '        iSCSI           = N/A\n'
    'NIC4 Ethernet           = 00:1E:C9:4A:10:26\n'
    '        iSCSI           = N/A\n')

NICCFG_TEXT = (
    'IPv4 settings:\n'
    'NIC Enabled     = %(nic)s\n'
    'IPv4 Enabled    = %(ipv4)s\n'
    'DHCP Enabled    = %(dhcp)s\n'
    'IP Address      = %(ip)s\n'
    'Subnet Mask     = %(netmask)s\n'
    'Gateway         = %(gateway)s\n'
    '\n'
    'IPv6 settings:\n'
    'IPv6 Enabled       = %(ipv6)s\n'
    'DHCP6 Enabled      = %(ipv6_auto)s\n'
    'IP Address 1       = %(ipv6_addr)s\n'
    'Prefix Length      = %(prefix)s\n'
    'Gateway            = %(ipv6_gateway)s\n'
    'Link Local Address = %(link_local)s\n'
    'IP Address 2       = \n'
    'IP Address 3       = \n'
    'IP Address 4       = \n'
    'IP Address 5       = \n'
    'IP Address 6       = \n'
    'IP Address 7       = \n'
    'IP Address 8       = \n'
    'IP Address 9       = \n'
    'IP Address 10      = \n'
    'IP Address 11      = \n'
    'IP Address 12      = \n'
    'IP Address 13      = \n'
    'IP Address 14      = \n'
    'IP Address 15      = \n'
    '\n'
    'LOM Status:\n'
    'NIC Selection   = Dedicated\n'
    'Link Detected   = Yes\n'
    'Speed           = 10Mb/s\n'
    'Duplex Mode     = Full Duplex\n')


PEM_CERT = ("-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUSimulatedControllerCertificate\n"
            "-----END CERTIFICATE-----\n")
PEM_CSR = ("-----BEGIN CERTIFICATE REQUEST-----\nMIIBWjCCAQACAQAwSimulatedControllerRequest\n"
           "-----END CERTIFICATE REQUEST-----\n")

UPLOAD_COMMANDS = [
    (r"^sslcertupload -f sslcertfile", "KIVSSLCERT1", "Certificate uploaded"),
    (r"^sslkeyupload -f sslcertfile", "KIVSSLCERT1", "Key uploaded"),
    (r"^usercertupload -f usercertfile", "KIVSSLCERT1", ""),
    (r"^krbkeytabupload -f krbkeytabfile", "KIVKRBKEYTAB1", ""),
    (r"^sshpkauth .*-f ", "KIVPKSSHAUTHKEY1", ""),
    (r"^edid update$", "KIVEDID", "EDID updated"),
    (r"^bootblock -u$", "KIVBOOTBLOCK", "Bootblock updated"),
]


# Objects whose values are secrets: the journal shows them masked.
SECRET_OBJECT = re.compile(r"(?i)^cfg\w*(password|encryptionkey)$")
MASK = "********"


def masked_command(command):
    """The command text with the values of secret objects and PINs masked:
    "config -g G -o <secret> [-i I] value", "<secret>=value" lines of a config
    section, and the "-p" word of the certificate and key uploads."""
    lines = command.split("\n")
    words = split_words(lines[0])
    out_words = None
    if len(words) >= 2 and words[0] == "kivadm" and words[1] == "config" and "-f" not in words:
        try:
            secret = SECRET_OBJECT.match(words[words.index("-o") + 1]) is not None
        except (ValueError, IndexError):
            secret = False
        if secret:
            out_words, rest = words[:2], words[2:]
            while len(rest) >= 2 and rest[0] in ("-g", "-o", "-i"):
                out_words += rest[:2]
                rest = rest[2:]
            out_words += [MASK] * len(rest)
    elif len(words) >= 2 and words[0] == "kivadm" and words[1] in ("sslcertupload", "sslkeyupload"):
        out_words = [MASK if i > 0 and words[i - 1] == "-p" else w for i, w in enumerate(words)]
    head = " ".join(out_words) if out_words is not None else lines[0]
    body = []
    for line in lines[1:]:
        name = line.split("=", 1)[0]
        body.append(name + "=" + MASK if "=" in line and SECRET_OBJECT.match(name.strip()) else line)
    return "\n".join([head] + body)


def split_words(text):
    """The words of a command line as the client joins them: separated by one
    space, a word with a space between double quotes, an empty word as two
    double quotes; any other double quote is part of its word."""
    words = []
    i = 0
    n = len(text)
    while i < n:
        if text[i] == " ":
            i += 1
            continue
        if text[i] == '"':
            end = text.find('"', i + 1)
            while end != -1 and end + 1 < n and text[end + 1] != " ":
                end = text.find('"', end + 1)
            if end != -1:
                words.append(text[i + 1:end])
                i = end + 1
                continue
        end = text.find(" ", i)
        end = n if end == -1 else end
        words.append(text[i:end])
        i = end
    return words


class Store:
    """The controller's configuration and logs, as far as the tests need them."""

    def __init__(self, workdir, script, lock):
        self.workdir = workdir
        self.script = script
        self.lock = lock
        self.groups = json.loads(json.dumps(script["groups"])) if "groups" in script else load_default_groups()
        # Lookups by name (ignoring case) and by index value, so that each
        # command costs the same however large the store is.
        self.by_name = {}
        for g in self.groups:
            self.by_name.setdefault(g["name"].lower(), g)
            key = (g.get("index") or "").lower()
            g["by_index"] = {}
            for r in g["records"]:
                for o in r:
                    if key and o[0].lower() == key:
                        g["by_index"].setdefault(o[1], r)
        # store.json: the store at start on its first line, then one line per
        # value changed since ({"group", "index", "object", "value"}), each
        # appended as it is made (never the whole store again).
        self.file = open(os.path.join(self.workdir, "store.json"), "w")
        json.dump([{k: v for k, v in g.items() if k != "by_index"} for g in self.groups], self.file,
                  sort_keys=True)
        self.file.write("\n")
        self.file.flush()

    @staticmethod
    def cap_range(record):
        """The power cap's range in watts, from the record's capacity readings."""
        found = {o[0].lower(): leading_number(o[1]) for o in record}
        return found.get("cfgserverminpowercapacity") or 0, found.get("cfgservermaxpowercapacity") or 0

    def cap_watts(self, record, unit, value):
        """The cap in watts a text of one of its views sets; None when the
        controller refuses it (not a number, or outside the cap range)."""
        n = leading_number(value)
        if n is None:
            return None
        low, high = self.cap_range(record)
        if unit == "percent":
            if not 0 <= n <= 100:
                return None
            watts = int((high - low) * (n / 100.0) + low)
        else:
            watts = btu2watt(n) if unit == "btu" else n
        return watts if low <= watts <= high else None

    def refused(self, record, name, value):
        """Whether the controller refuses this value of an object of the record."""
        rule = rule_of(name)
        if rule is not None and rule[0] == "cap":
            current = next((o[1] for o in record if o[0].lower() == name.lower()), None)
            return value != current and self.cap_watts(record, rule[1], value) is None
        return not value_accepted(name, value)

    def cap_views(self, record, watts):
        """The (object, text) pairs of the cap's three views for a cap in watts."""
        low, high = self.cap_range(record)
        percent = int((watts - low) / float(high - low) * 100 + 0.5) if high != low else 0
        texts = {"cfgserverpowercapwatts": "%d AC W" % watts, "cfgserverpowercapbtuhr": "%d Btu/hr" % watt2btu(watts),
                 "cfgserverpowercappercent": "%d" % percent}
        return [(o, texts[o[0].lower()]) for o in record if o[0].lower() in texts]

    def set_values(self, g, record, changes):
        """Stores (object, value) pairs of one record and appends the changed
        ones to store.json; called with the lock held. A view of the power cap
        that shows what it holds is left alone; another value of it sets the
        cap and so all three views."""
        index_key = (g.get("index") or "").lower()
        index = next((o[1] for o in record if o[0].lower() == index_key), None) if index_key else None
        expanded = []
        for o, value in changes:
            rule = rule_of(o[0])
            if rule is not None and rule[0] == "cap":
                if o[1] != value:
                    expanded += self.cap_views(record, self.cap_watts(record, rule[1], value))
            else:
                expanded.append((o, value))
        for o, value in expanded:
            if o[1] == value:
                continue
            o[1] = value
            self.file.write(json.dumps({"group": g["name"], "index": index, "object": o[0], "value": value},
                                       sort_keys=True) + "\n")
        self.file.flush()

    def group(self, name):
        return self.by_name.get(name.lower())

    def record_at(self, g, index):
        """The record of an indexed group whose index object holds `index`."""
        return g["by_index"].get(index)

    def value(self, group, name, default=""):
        """The stored value of an object of a group without index (default when absent)."""
        g = self.group(group)
        for record in (g["records"][:1] if g is not None else []):
            for o in record:
                if o[0].lower() == name.lower():
                    return o[1]
        return default

    def file_form(self, g):
        out = []
        for record in g["records"]:
            out.append("[%s]" % g["name"])
            for name, value, kind in record:
                if kind == "ro":
                    out.append("# %s=%s" % (name, value))
                elif kind == "wo":
                    out.append("# %s=******** (Write-Only)" % name)
                else:
                    out.append("%s=%s" % (name, value))
            out.append("")
        return "\n".join(out)

    def display_form(self, g):
        out = []
        for record in g["records"]:
            for name, value, kind in record:
                out.append(("# %s=%s" % (name, value if kind != "wo" else "******** (Write-Only)"))
                           if kind != "rw" else "%s=%s" % (name, value))
        return "\n".join(out)

    def config_section(self, command, apply):
        lines = command.split("\n")
        head = lines[0].split()
        name = head[-1] if len(head) >= 2 and head[-2] == "-g" else ""
        g = self.group(name)
        if g is None:
            return {"cmdrc": "0x4", "cmdoutput": "ERROR: Invalid group name: %s" % name}
        pairs = []
        for line in lines[1:]:
            if line == "":
                continue
            if "=" not in line:
                return {"cmdrc": "0x2", "cmdoutput": "ERROR: Invalid line: %s" % line}
            k, v = line.split("=", 1)
            pairs.append((k, v))
        # Object names, the index key among them, are matched ignoring case, as
        # the controller does.
        index_key = (g.get("index") or "").lower()
        if index_key:
            wanted = [v for k, v in pairs if k.lower() == index_key]
            if not wanted:
                return {"cmdrc": "0x6", "cmdoutput": "ERROR: The index object %s is missing" % g["index"]}
            record = self.record_at(g, wanted[0])
            if record is None:
                return {"cmdrc": "0x6", "cmdoutput": "ERROR: No such index: %s" % wanted[0]}
        elif g["records"]:
            record = g["records"][0]
        else:
            return {"cmdrc": "0x5", "cmdoutput": "ERROR: The group %s holds no objects" % g["name"]}
        objects = {o[0].lower(): o for o in record}
        for k, v in pairs:
            if k.lower() not in objects:
                return {"cmdrc": "0x5", "cmdoutput": "ERROR: Invalid object name: %s" % k}
            if objects[k.lower()][2] == "ro" and k.lower() != index_key:
                return {"cmdrc": "0xc", "cmdoutput": "ERROR: Object %s is read-only" % k}
            if self.refused(record, k, v):
                return {"cmdrc": "0x2", "cmdoutput": INVALID_VALUE}
        if apply:
            with self.lock:
                self.set_values(g, record, [(objects[k.lower()], v) for k, v in pairs
                                            if objects[k.lower()][2] != "ro"])
        return {"cmdrc": "0x0", "cmdoutput": ""}

    def log_reply(self, words):
        log = words[0]
        own = "logs" not in self.script
        total = len(CONTROLLER_LOGS[log]) if own else int(self.script["logs"].get(log, 0))
        if "-i" in words:
            text = self.script.get("log_count_text")
            return {"cmdoutput": text if text is not None else "Total Records: %d" % total}
        try:
            count = int(words[words.index("-c") + 1])
            start = int(words[words.index("-s") + 1])
        except (ValueError, IndexError):
            return {"cmdrc": "0x2", "cmdoutput": "ERROR: Invalid syntax"}
        per = int(self.script.get("log_lines_per_record", 1))
        width = int(self.script.get("log_line_length", 0))
        out = []
        for n in range(start, min(start + count, total + 1)):
            if own:
                out += controller_log_record(log, n)
                continue
            for part in range(per):
                line = "%s record %d line %d" % (log, n, part + 1)
                out.append(line.ljust(width, "."))
        return {"cmdoutput": "".join(l + "\n" for l in out)}

    def answer(self, command, reply):
        """The exec reply of one command, merged into the scripted reply."""
        for rule in self.script.get("commands", []):
            if re.search(rule["match"], command):
                merged = dict(reply)
                merged.update({k: v for k, v in rule.items() if k != "match"})
                return merged
        if "cmdoutput" in reply or "cmdrc" in reply:
            return reply
        out = dict(reply)
        out.update(self.built(command))
        return out

    def built(self, command):
        if not command.startswith("kivadm "):
            return {}
        body = command[len("kivadm "):]
        words = split_words(body.split("\n")[0])
        if not words:
            return {}
        if re.match(r"^config -f (-c )?-g ", body):
            return self.config_section(body, apply="-c" not in body.split("\n")[0].split())
        if body == "getconfig -h":
            return {"cmdoutput": "Available Configuration Groups:\r\n" +
                    "".join("%s\r\n" % g["name"] for g in self.groups)}
        m = re.match(r"^getconfig -g (\S+)$", body)
        if m and m.group(1).lower() == "nokivinfo":
            return {"cmdoutput": "# nokivVersionInfo=%s\r\n# nokivType=%s\r\n" % (
                self.script.get("nokiv_version", self.value("nokivInfo", "nokivVersionInfo", "1.50")),
                self.script.get("nokiv_type", self.value("nokivInfo", "nokivType", "10")))}
        if words[0] == "getconfig" and not body.startswith("getconfig -f "):
            return self.getconfig(words[1:])
        if body == "getsysinfo":
            return {"cmdoutput": self.script["sysinfo"] if "sysinfo" in self.script else self.sysinfo()}
        if body == "getniccfg":
            return {"cmdoutput": self.niccfg()}
        m = re.match(r"^getconfig -f config -g (\S+)$", body)
        if m:
            g = self.group(m.group(1))
            if g is None:
                return {"cmdrc": "0x0", "cmdoutput": "ERROR: Invalid group name: %s" % m.group(1)}
            return {"cmdoutput": self.file_form(g)}
        if words[0] in ("getsel", "getkivlog", "gettracelog"):
            return self.log_reply(words)
        if re.match(r"^sslcertdownload -f sslcertfile -t \d+$", body):
            return {"cmdoutput": PEM_CERT}
        if re.match(r"^sslcsrgen -f csrfile( -t \d+)?$", body):
            return {"cmdoutput": PEM_CSR}
        if re.match(r"^sslcsrgen -[gs]( -t \d+)?$", body):
            return {"cmdoutput": "CSR generation %s" % ("started" if "-g" in words else "status: done")}
        if body == "sslresetcfg":
            return {"drop": True}
        for pattern, name, text in UPLOAD_COMMANDS:
            if re.search(pattern, body):
                if not os.path.exists(os.path.join(self.workdir, "uploads", name)):
                    return {"cmdrc": "0x8", "cmdoutput": "ERROR: No file was uploaded"}
                return {"cmdoutput": text}
        if words[0] == "config" and "-f" not in words:
            return self.config_object(words[1:])
        # What the controller does not know is refused, never answered empty
        # (script key "unknown" gives another reply, for tests of command texts).
        return dict(self.script.get("unknown", {"cmdrc": "0x2", "cmdoutput": INVALID_SUBCOMMAND}))

    def config_object(self, words):
        """config -g <group> -o <object> [-i <index>] <value>: one object written."""
        opts = {}
        rest = list(words)
        while len(rest) >= 2 and rest[0] in ("-g", "-o", "-i") and rest[0] not in opts:
            opts[rest[0]] = rest[1]
            rest = rest[2:]
        if "-g" not in opts or "-o" not in opts or len(rest) > 1:
            return {"cmdrc": "0x2", "cmdoutput": SYNTAX}
        value = rest[0] if rest else ""
        g = self.group(opts["-g"])
        if g is None:
            return {"cmdrc": "0x2", "cmdoutput": INVALID_GROUP}
        index_key = g.get("index")
        if index_key and "-i" not in opts:
            return {"cmdrc": "0x2", "cmdoutput": NEEDS_INDEX}
        if not index_key and "-i" in opts:
            return {"cmdrc": "0x2", "cmdoutput": NOT_INDEXED}
        records = g["records"]
        if index_key:
            records = [r for r in [self.record_at(g, opts["-i"])] if r is not None]
            if not records:
                return {"cmdrc": "0x8", "cmdoutput": NO_SUCH_INDEX % opts["-i"]}
        for o in records[0] if records else []:
            if o[0].lower() == opts["-o"].lower():
                if o[2] == "ro":
                    return {"cmdrc": "0xc", "cmdoutput": "ERROR: Object %s is read-only" % o[0]}
                if self.refused(records[0], o[0], value):
                    return {"cmdrc": "0x2", "cmdoutput": INVALID_VALUE}
                with self.lock:
                    self.set_values(g, records[0], [(o, value)])
                return {"cmdoutput": "Object value modified successfully"}
        return {"cmdrc": "0x2", "cmdoutput": INVALID_OBJECT}

    def getconfig(self, words):
        """getconfig -g <group> [-i <index>] [-o <object>] from the store."""
        opts = {}
        rest = list(words)
        while rest:
            if rest[0] not in ("-g", "-i", "-o"):
                # A form this store does not hold (-u, -v, -h with -g).
                return dict(self.script.get("unknown", {"cmdrc": "0x2", "cmdoutput": INVALID_SUBCOMMAND}))
            if len(rest) < 2 or rest[0] in opts:
                return {"cmdrc": "0x2", "cmdoutput": SYNTAX}
            opts[rest[0]] = rest[1]
            rest = rest[2:]
        if "-g" not in opts:
            return {"cmdrc": "0x2", "cmdoutput": SYNTAX}
        g = self.group(opts["-g"])
        if g is None:
            return {"cmdrc": "0x2", "cmdoutput": INVALID_GROUP}
        index_key = g.get("index")
        records = g["records"]
        if "-i" in opts:
            if not index_key:
                return {"cmdrc": "0x2", "cmdoutput": NOT_INDEXED}
            records = [r for r in [self.record_at(g, opts["-i"])] if r is not None]
            if not records:
                return {"cmdrc": "0x8", "cmdoutput": NO_SUCH_INDEX % opts["-i"]}
        elif index_key and "-o" in opts:
            return {"cmdrc": "0x2", "cmdoutput": NEEDS_INDEX}
        if "-o" in opts:
            for name, value, kind in records[0] if records else []:
                if name.lower() == opts["-o"].lower():
                    shown = "******** (Write-Only)" if kind == "wo" else value
                    return {"cmdoutput": shown if kind == "rw" else "# " + shown}
            return {"cmdrc": "0x2", "cmdoutput": INVALID_OBJECT}
        return {"cmdoutput": self.display_form({"records": records})}

    def info_values(self):
        """The values getsysinfo and getniccfg show, from the store's groups."""
        lan = lambda name, default="": self.value("cfgLanNetworking", name, default)
        v6 = lambda name, default="": self.value("cfgIPv6LanNetworking", name, default)
        return {
            "version": self.value("nokivInfo", "nokivVersionInfo", ""),
            "build": self.value("nokivInfo", "nokivBuildInfo", ""),
            "mac": lan("cfgNicMacAddress"), "ip": lan("cfgNicIpAddress"), "gateway": lan("cfgNicGateway"),
            "netmask": lan("cfgNicNetmask"), "dhcp": lan("cfgNicUseDhcp", "0"), "nic": lan("cfgNicEnable", "1"),
            "ipv4": lan("cfgNicIPv4Enable", "1"), "dns_register": lan("cfgDNSRegisterKiv", "0"),
            "dns_name": lan("cfgDNSKivName"), "dns_domain": lan("cfgDNSDomainName"),
            "domain_dhcp": lan("cfgDNSDomainNameFromDHCP", "0"), "dns1": lan("cfgDNSServer1"),
            "dns2": lan("cfgDNSServer2"), "dns_dhcp": lan("cfgDNSServersFromDHCP", "0"),
            "ipv6": v6("cfgIPv6Enable", "0"), "ipv6_addr": v6("cfgIPv6Address1"),
            "ipv6_gateway": v6("cfgIPv6Gateway"), "ipv6_auto": v6("cfgIPv6AutoConfig", "0"),
            "prefix": v6("cfgIPv6PrefixLength"), "link_local": v6("cfgIPv6LinkLocalAddress"),
            "dns6_dhcp": v6("cfgIPv6DNSServersFromDHCP6", "0"), "dns6_1": v6("cfgIPv6DNSServer1"),
            "dns6_2": v6("cfgIPv6DNSServer2"),
            "host": self.value("ifcKivManagedNodeOs", "ifcKivMnOsHostname"),
            "os": self.value("ifcKivManagedNodeOs", "ifcKivMnOsOsName"),
        }

    def sysinfo(self):
        """The getsysinfo text of the controller this store describes."""
        return SYSINFO_TEXT % self.info_values()

    def niccfg(self):
        """The getniccfg text of the controller's own network interface."""
        return NICCFG_TEXT % self.info_values()


class State:
    def __init__(self, args, script):
        self.args = args
        self.script = script
        self.users = script.get("users", DEFAULT_USERS)
        self.lock = threading.Lock()
        self.counters = {}
        self.sessions = set()
        self.connections = 0
        self.uploads = {}
        self.journal = open(os.path.join(args.workdir, "journal.jsonl"), "a")
        self.alt_addr = None
        self.port = None
        os.makedirs(os.path.join(args.workdir, "uploads"), exist_ok=True)
        self.store = Store(args.workdir, script, self.lock)

    def next_reply(self, kind):
        replies = self.script.get(kind) or [{}]
        with self.lock:
            n = self.counters.get(kind, 0)
            self.counters[kind] = n + 1
        return dict(replies[min(n, len(replies) - 1)])

    def log(self, entry):
        with self.lock:
            self.journal.write(json.dumps(entry) + "\n")
            self.journal.flush()

    def new_connection(self):
        with self.lock:
            self.connections += 1
            return self.connections


class Handler(socketserver.BaseRequestHandler):
    def setup(self):
        self.state = self.server.state
        self.conn_id = self.state.new_connection()
        self.request.settimeout(30)
        # Each reply leaves at once, as a controller's does, not after the
        # delayed acknowledgement of the request's last segment.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def handle(self):
        if self.state.script.get("tls") == "silent":
            try:
                while self.request.recv(4096):
                    pass
            except OSError:
                pass
            return
        try:
            self.tls = self.server.context.wrap_socket(self.request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            self.state.log({"listener": self.server.name, "conn": self.conn_id, "tls_error": str(e)})
            return
        self.buffer = b""
        try:
            while self.serve_one():
                pass
        except (ssl.SSLError, OSError, ValueError) as e:
            self.state.log({"listener": self.server.name, "conn": self.conn_id, "error": str(e)})
        finally:
            try:
                self.tls.close()
            except OSError:
                pass

    def read_until(self, marker, limit=16384):
        while marker not in self.buffer:
            if len(self.buffer) > limit:
                raise ValueError("request headers too long")
            data = self.tls.recv(65536)
            if not data:
                return None
            self.buffer += data
        head, self.buffer = self.buffer.split(marker, 1)
        return head

    def read_exact(self, n):
        while len(self.buffer) < n:
            data = self.tls.recv(65536)
            if not data:
                raise ValueError("connection closed inside a request body")
            self.buffer += data
        body, self.buffer = self.buffer[:n], self.buffer[n:]
        return body

    def serve_one(self):
        head = self.read_until(b"\r\n\r\n")
        if head is None:
            return False
        lines = head.decode("latin-1").split("\r\n")
        request_line = lines[0]
        parts = request_line.split(" ")
        method, path, version = (parts + ["", "", ""])[:3]
        headers = {}
        header_lines = []
        for line in lines[1:]:
            header_lines.append(line)
            if ":" in line:
                k, v = line.split(":", 1)
                headers[k.strip().lower()] = v.strip()
        length = int(headers.get("content-length", "0") or "0")
        body = self.read_exact(length) if length > 0 else b""
        entry = {"listener": self.server.name, "conn": self.conn_id, "method": method, "path": path,
                 "version": version, "headers": header_lines, "body_len": len(body)}
        sid = None
        m = re.search(r"sid=([^;]*)", headers.get("cookie", ""))
        if m:
            sid = m.group(1)
        entry["sid_valid"] = sid in self.state.sessions if sid is not None else None
        kind = path[len("/cgi-bin/"):] if path.startswith("/cgi-bin/") else path
        reply = self.state.next_reply(kind) if kind in ("discover", "login", "ssn_stat", "exec", "putfile",
                                                        "logout") else {"status": 404, "body": ""}
        if kind == "putfile":
            entry["chunk"] = self.take_chunk(body, sid, reply)
        else:
            text = body.decode("latin-1")
            entry["nul_terminated"] = text.endswith("\0")
            text = text.rstrip("\0")
            if kind == "login":
                entry["body"] = re.sub("<PASSWORD>.*?</PASSWORD>", "<PASSWORD>***</PASSWORD>", text)
            else:
                entry["body"] = text
            if kind == "exec":
                cmd = tag(text, "CMDINPUT")
                command = xml_decode(cmd) if cmd is not None else None
                if command is not None and sid in self.state.sessions:
                    reply = self.state.store.answer(command, reply)
                # The journal keeps the command with its secrets masked.
                entry["command"] = masked_command(command) if command is not None else None
                if cmd is not None:
                    entry["body"] = text.replace("<CMDINPUT>%s</CMDINPUT>" % cmd,
                                                 "<CMDINPUT>%s</CMDINPUT>" % xml_encode(entry["command"]), 1)
        self.state.log(entry)
        if reply.get("silent"):
            time.sleep(float(reply.get("silent_seconds", 20)))
            return False
        if reply.get("drop"):
            return False
        close = headers.get("connection", "").lower() == "close"
        keep = self.send_reply(kind, reply, body, sid)
        return keep and not close

    def take_chunk(self, body, sid, reply):
        if len(body) < 40:
            reply.setdefault("word", 2)
            return {"error": "short chunk", "length": len(body)}
        name = body[:32].split(b"\0", 1)[0].decode("latin-1")
        n = struct.unpack("<I", body[32:36])[0]
        flag = body[36]
        data = body[40:]
        info = {"name": name, "n": n, "flag": flag, "data_len": len(data)}
        if n != len(data) or sid not in self.state.sessions:
            reply.setdefault("word", 2)
            return info
        if reply.get("word", 0) != 0:
            return info
        path = os.path.join(self.state.args.workdir, "uploads", os.path.basename(name) or "unnamed")
        with self.state.lock:
            mode = "wb" if flag in (0, 1) else "ab"
            with open(path, mode) as f:
                f.write(data)
        return info

    def built_body(self, kind, reply, body, sid):
        def tags(pairs):
            return "".join("<%s>%s</%s>" % (k, v, k) for k, v in pairs if v is not None)

        def pick(key, default):
            return reply[key] if key in reply else default

        text = body.decode("latin-1").rstrip("\0")
        if kind == "discover":
            return "<?xml version='1.0'?><DISCOVER><RESP>%s</RESP></DISCOVER>" % tags([
                ("RC", pick("rc", "0x0")), ("ENDPOINTTYPE", pick("endpointtype", "Nokiv")),
                ("ENDPOINTVER", pick("endpointver", "1.50")), ("PROTOCOLTYPE", pick("protocoltype", "HTTPS")),
                ("PROTOCOLVER", pick("protocolver", "2.0"))])
        if kind == "login":
            if reply.get("refresh") and self.state.alt_addr:
                return ('<HTML><HEAD><META HTTP-EQUIV="refresh" CONTENT="0;URL=https://%s:%d/cgi-bin/login">'
                        "</HEAD></HTML>" % (self.state.alt_addr, self.state.port))
            user = xml_decode(tag(text, "USERNAME") or "")
            password = xml_decode(tag(text, "PASSWORD") or "")
            if user not in self.state.users:
                rc = "0x140004"
            elif self.state.users[user] != password:
                rc = "0x140005"
            else:
                rc = "0x0"
            rc = pick("rc", rc)
            new_sid = None
            if rc == "0x0" or "sid" in reply:
                new_sid = pick("sid", secrets.token_hex(16))
                if new_sid is not None:
                    with self.state.lock:
                        self.state.sessions.add(new_sid)
            return "<?xml version='1.0'?><LOGIN><RESP>%s</RESP></LOGIN>" % tags([
                ("RC", rc), ("SID", new_sid), ("STATE", pick("state", "0x0"))])
        if kind == "ssn_stat":
            return "<?xml version='1.0'?><SSNSTAT><RESP>%s</RESP></SSNSTAT>" % tags([
                ("STATE", pick("state", "0x0" if sid in self.state.sessions else "0x2"))])
        if kind == "exec":
            valid = sid in self.state.sessions
            out = pick("cmdoutput", "")
            return "<?xml version='1.0'?><EXEC><RESP>%s</RESP></EXEC>" % tags([
                ("RC", pick("rc", "0x0" if valid else "0x140003")), ("CMDRC", pick("cmdrc", "0x0")),
                ("CMDOUTPUT", xml_encode(out) if out is not None else None)])
        if kind == "logout":
            valid = sid in self.state.sessions
            if valid:
                with self.state.lock:
                    self.state.sessions.discard(sid)
            return "<?xml version='1.0'?><LOGOUT><RESP>%s</RESP></LOGOUT>" % tags([
                ("RC", pick("rc", "0x0" if valid else "0x1"))])
        return ""

    def send_reply(self, kind, reply, body, sid):
        status = int(reply.get("status", 200))
        reason = reply.get("reason", {200: "OK", 302: "Found", 403: "Forbidden", 404: "Not Found",
                                      407: "Proxy Authentication Required",
                                      500: "Internal Server Error"}.get(status, "Status"))
        if "body" in reply:
            payload = reply["body"].encode("latin-1")
        elif kind == "putfile":
            payload = struct.pack("<I", int(reply.get("word", 0)))
        else:
            payload = self.built_body(kind, reply, body, sid).encode("latin-1")
        content_type = "application/octet-stream" if kind == "putfile" else "text/xml"
        lines = ["HTTP/1.1 %d %s" % (status, reason), "Content-Type: %s" % content_type]
        if "location" in reply:
            lines.append("Location: %s" % reply["location"])
        cl = reply.get("content_length")
        if cl is None:
            lines.append("Content-Length: %d" % len(payload))
        elif cl == "negative":
            lines.append("Content-Length: -%d" % max(len(payload), 1))
        elif cl == "nondigit":
            lines.append("Content-Length: 12ab")
        elif cl != "missing":
            lines.append("Content-Length: %s" % cl)
        if "pad_header" in reply:
            lines.append("X-Pad: " + "a" * int(reply["pad_header"]))
        lines.append("Connection: keep-alive")
        data = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + payload
        if "trickle" in reply:
            # One byte at a time, each its own TLS record, this many seconds apart.
            for i in range(len(data)):
                self.tls.sendall(data[i:i + 1])
                time.sleep(float(reply["trickle"]))
        elif "split_at" in reply:
            at = int(reply["split_at"])
            self.tls.sendall(data[:at])
            self.tls.sendall(data[at:])
        else:
            self.tls.sendall(data)
        return not reply.get("close_after")


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, addr, port, name, state, context):
        family = socket.AF_INET6 if ":" in addr else socket.AF_INET
        self.address_family = family
        self.name = name
        self.state = state
        self.context = context
        super().__init__((addr, port), Handler)


def context_for(pem, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(pem, key)
    return ctx


def main():
    p = argparse.ArgumentParser(description="simulated controller web service")
    p.add_argument("--workdir", required=True)
    p.add_argument("--addr", default="auto", help="listening address; auto picks a 127.0.0.0/8 address")
    p.add_argument("--alt", action="store_true", help="a second listener (refresh target) on the same port")
    p.add_argument("--cert-mode", default="good", choices=["good", "wronghost", "selfsigned"])
    p.add_argument("--script", help="JSON file of scripted replies and faults")
    p.add_argument("--lifetime", type=float, default=180)
    p.add_argument("--watch-stdin", action="store_true", help="stop when standard input ends")
    args = p.parse_args()
    os.makedirs(args.workdir, exist_ok=True)
    script = {}
    if args.script:
        with open(args.script) as f:
            script = json.load(f)
    state = State(args, script)
    make_ca(args.workdir)

    server = None
    for _ in range(50):
        addr = random_loopback() if args.addr == "auto" else args.addr
        try:
            pem, key = make_leaf(args.workdir, "server", addr, args.cert_mode)
            server = Server(addr, 0, "primary", state, context_for(pem, key))
            break
        except OSError:
            if args.addr != "auto":
                raise
    state.port = server.server_address[1]
    alt = None
    if args.alt:
        for _ in range(50):
            alt_addr = random_loopback()
            try:
                pem, key = make_leaf(args.workdir, "alt", alt_addr, "good")
                alt = Server(alt_addr, state.port, "alt", state, context_for(pem, key))
                state.alt_addr = alt_addr
                break
            except OSError:
                continue
        if alt is None:
            sys.exit("no alternate address could be bound")

    # SIGTERM and the end of standard input wake the main thread: the signal
    # through the interpreter's wakeup pipe, written whichever thread the
    # signal lands on; the lifetime bounds the wait, and the process then ends
    # whatever its server and request threads are doing (each journal line is
    # flushed as it is written).
    wake_r, wake_w = os.pipe()
    os.set_blocking(wake_w, False)
    signal.set_wakeup_fd(wake_w)
    signal.signal(signal.SIGTERM, lambda *_: None)

    for s in (server, alt):
        if s is not None:
            threading.Thread(target=s.serve_forever, daemon=True).start()

    print("ADDR %s" % server.server_address[0])
    print("PORT %d" % state.port)
    if alt is not None:
        print("ALT %s" % state.alt_addr)
    print("READY", flush=True)

    watched = [wake_r] + ([0] if args.watch_stdin else [])
    deadline = time.monotonic() + args.lifetime
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select(watched, [], [], left)
        if wake_r in ready:
            break
        if 0 in ready:
            try:
                if not os.read(0, 4096):
                    break
            except OSError:
                break
    # A journal line being written is finished first, for a bounded time.
    state.lock.acquire(timeout=2)
    os._exit(0)


if __name__ == "__main__":
    main()
