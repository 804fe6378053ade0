// The controller's extended-configuration token store (netfn 2Eh: 02h read,
// 03h write, as the stand-in's two token entry points send them).
//
// Each token holds its payload per index, kept in the state as "tok.TT.II"
// (hex) and seeded with plausible defaults on first use. The controller knows
// each token's payload as a list of fields in payload order, each with its
// field-mask bit; a write takes only the fields its mask selects and keeps the
// others. Tokens 0Fh and 10h report the controller's identity and firmware
// version as they stand, so a flash shows up in them.
//
// One-shot length faults: "tok.fault.TT" = "header N" answers the next header
// read of token TT with an N-byte block, "chunk M" the next chunk read with M
// data bytes (0, or more than asked); the key is removed when it fires.
#include "area_defaults.h"
#include "areas.h"
#include "cert_view.h"
#include "csr_make.h"
#include "mw_certs.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace kivsim {

namespace {

// One payload field. Layout items: "<bit hex or ->:<form>[=<default>]" with the
// forms bN (N bytes, little-endian number), a (IPv4 address), tN (text: length
// byte and bytes, at most N), TN (the same with a two-byte length), rN (N
// reserved bytes, no bit).
struct Field {
  uint16_t bit = 0;
  char form = 'b';
  uint16_t size = 0;
  std::string dflt;
};

struct TokenSpec {
  uint8_t token;
  uint8_t minIndex, maxIndex;
  bool writable;
  std::string fields;
};

#define EXT_ADDRESS "-:b1=0 -:t40= "
const TokenSpec kTokens[] = {
    {0x01, 0, 0, true, "FF:b49=0"},
    {0x02, 0, 0, true, "1:b1=1 2:b1=1 4:b1=0 8:b1=0 10:b1=1 20:b1=1"},
    {0x03, 0, 0, true, "1:b4=1 2:b4=12 4:b4=60 8:b4=1500 10:b4=64 20:b4=60 40:b4=3 80:b4=3 100:b4=0"},
    {0x04, 0, 16, true, "1:b4=0"},
    {0x05, 0, 0, true, "1:b1=1 2:t32=public 4:t32=private"},
    {0x06, 0, 0, true, "1:b1=0 2:a=192.0.2.53 4:a=192.0.2.54 8:b1=0 10:t64=kiv-host 20:b1=0 40:t256=example.com"},
    {0x07, 0, 0, true,
     "1:b1=0 2:b4=120 4:t256= 8:t256=example.com 10:t256=kiv 20:b1=1 -:r2 100:b1=0 200:t256=dc1.example.com "
     "400:t256= 800:t256= 1000:t256=gc1.example.com 2000:t256= 4000:t256= 8000:b1=1"},
    {0x08, 1, 4, true, "1:b1=0 2:t64= 4:t32="},
    {0x09, 0, 0, true,
     "1:b4=2048 2:t256=kiv.example.com 4:t256=Example 8:t256=Operations 10:t256=Springfield 20:t256=Oregon "
     "40:t4=US 80:t256=admin@example.com"},
    {0x0A, 0, 0, true, "1:b1=1 2:b1=4 -:b1=0 8:b4=1800 10:b2=22"},
    {0x0B, 0, 0, true, "1:b1=0 2:b1=4 -:b1=0 8:b4=1800 10:b2=23 20:b1=0"},
    {0x0C, 0, 0, true, "1:b1=1 2:b1=4 -:b1=0 8:b4=1800 10:b2=80 20:b2=443"},
    {0x0D, 0, 0, true, "1:b1=1 2:b1=4 -:b1=0 8:b2=5900 10:b1=1 20:b1=1 40:b2=5901 80:b1=1 100:b1=0 200:b1=0"},
    {0x0E, 0, 0, true,
     "1:b1=1 2:b1=1 4:b1=0 8:b2=3668 10:b1=0 20:b2=3670 40:b1=0 80:t256= 100:t256= 200:b1=0 400:b1=0 1000:b1=0"},
    {0x0F, 0, 0, false, "-:t32 -:t256 -:t10 -:t64 -:t10"},
    {0x10, 0, 0, true, "1:t17 2:t32 4:b1=0 8:b4=0 10:t256= 20:t32= 40:t40="},
    {0x11, 0, 0, true, "1:b1=1 2:b1=0 4:b1=0 8:b4=300 10:b4=115200 20:b1=0 40:t32=^\\ 80:b4=8192 100:t129="},
    {0x12, 0, 0, true, "1:b1=1 2:b4=0 4:b1=4 8:b4=300 10:t256=192.0.2.25 20:t256= 40:b1=0"},
    {0x13, 0, 0, true, "1:b1=0 2:a=192.168.1.1 4:a=255.255.255.0 8:b1=1 10:b1=3 20:b4=60 40:b4=300"},
    {0x18, 0, 0, true, "1:b1=0 2:b1=0 4:b4=0 8:t256= 10:b1=0 20:b4=0 40:b4=0 80:b4=100 100:b1=0"},
    {0x19, 0, 0, true, "1:b4=0 2:b1=0"},
    {0x1A, 0, 0, false, "-:b1=1"},
    {0x1B, 1, 5, true, "1:t256= 2:t256= 4:b4=0"},
    {0x1D, 0, 0, true, "1:b1=0 2:b1=0"},
    {0x1E, 0, 0, true, "1:b1=0 2:b1=0"},
    {0x20, 0, 0, true,
     "1:b1=0 2:t40= 4:t40= 8:b1=64 10:b1=1 -:t40=fe80::21e:c9ff:fe12:3456 -:t40= 80:b1=0 100:t40= 200:t40= "
     "-:r1 -:b1=0 -:b1=64 -:r12 -:b1=0 " EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS
         EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS EXT_ADDRESS},
    {0x21, 1, 16, true,
     "1:t20= 2:t40= 4:b1=0 8:b2=0 10:b1=0 20:b2=0 40:b1=0 80:b2=0 100:b1=0 200:b1=0 400:b4=0 800:t40= 1000:b1=0 "
     "2000:b4=0"},
    {0x22, 1, 4, true, "1:t20= 2:t40= 4:b1=0 8:b2=28800 10:b1=0 20:b1=2 40:b1=0 80:b1=0 100:b1=0"},
    {0x23, 0, 0, true, "1:t81="},
    {0x24, 1, 40, true, "1:t256="},
    {0x25, 0, 0, true, "1:b1=0 2:b1=0"},
    {0x27, 0, 0, true, "1:b1=0 2:b1=0 4:t255= 8:t255= 10:T512="},
    {0x28, 0, 0, true, "1:b1=0 2:b2=514 4:T512= 8:T512= 10:T512="},
    {0x29, 0, 0, true,
     "1:b1=0 2:T1025=ldap.example.com 4:b2=636 8:t256=dc=example,dc=com 10:t256=uid 20:t256=member 40:b1=1 "
     "80:t256= 100:t256= 200:T1025= 400:b1=1"},
    {0x2A, 1, 5, true, "1:T1025= 2:b4=0"},
    {0x2D, 0, 0, true, "1:b1=0 2:b1=0 4:t256= 8:b1=0 10:t256="},
    {0x14, 0, 4, true, "1:b1=0"},
    {0x15, 1, 3, false, ""},
    {0x16, 1, 9, true, ""},
    {0x1C, 1, 32, true, ""},
    {0x2B, 2, 16, true, ""},
    {0x17, 0, 0, false, ""},
    {0x2E, 0, 0, true, ""},
    {0xF0, 0, 0, false, "-:b251=0"},
    {0xF1, 0, 0, true, "1:b16=1074135049"},  // 40060009h: no update running
};
#undef EXT_ADDRESS

const TokenSpec* findToken(uint8_t token) {
  for (const auto& t : kTokens)
    if (t.token == token) return &t;
  return nullptr;
}

std::vector<Field> parseFields(const std::string& layout) {
  std::vector<Field> out;
  size_t i = 0;
  while (i < layout.size()) {
    size_t end = layout.find(' ', i);
    if (end == std::string::npos) end = layout.size();
    std::string item = layout.substr(i, end - i);
    i = end + 1;
    if (item.empty()) continue;
    Field f;
    size_t colon = item.find(':');
    std::string bit = item.substr(0, colon);
    f.bit = bit == "-" ? 0 : uint16_t(std::strtoul(bit.c_str(), nullptr, 16));
    std::string rest = item.substr(colon + 1);
    size_t eq = rest.find('=');
    if (eq != std::string::npos) f.dflt = rest.substr(eq + 1);
    std::string form = rest.substr(0, eq);
    f.form = form[0];
    f.size = form == "a" ? 4 : uint16_t(std::atoi(form.c_str() + 1));
    out.push_back(f);
  }
  return out;
}

// A field's value as it stands on the wire (a text: its bytes only).
using Values = std::vector<Bytes>;

Bytes defaultValue(const Field& f) {
  Bytes v;
  if (f.form == 't' || f.form == 'T') return Bytes(f.dflt.begin(), f.dflt.end());
  if (f.form == 'a') {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(f.dflt.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return {uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d)};
  }
  unsigned long long n = std::strtoull(f.dflt.c_str(), nullptr, 10);
  for (uint16_t k = 0; k < f.size; ++k) v.push_back(k < 8 ? uint8_t(n >> (8 * k)) : 0);
  return v;
}

// Splits a payload into its fields; false when it ends inside a field or a
// text is longer than its field. With `partial`, the payload may end anywhere:
// a write need not carry the fields behind the last it sets, and the fields it
// does carry are those that lie whole in it.
bool split(const std::vector<Field>& fields, const Bytes& p, Values& out, bool partial) {
  out.clear();
  size_t at = 0;
  for (const auto& f : fields) {
    size_t len = f.size, head = 0;
    if (f.form == 't' || f.form == 'T') {
      head = f.form == 'T' ? 2 : 1;
      if (at + head > p.size()) return partial;
      len = f.form == 'T' ? size_t(p[at] | p[at + 1] << 8) : p[at];
      if (len > f.size) return false;
    }
    if (at + head + len > p.size()) return partial;
    out.emplace_back(p.begin() + long(at + head), p.begin() + long(at + head + len));
    at += head + len;
  }
  return true;
}

Bytes join(const std::vector<Field>& fields, const Values& v) {
  Bytes p;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Field& f = fields[i];
    if (f.form == 't') p.push_back(uint8_t(v[i].size()));
    if (f.form == 'T') {
      p.push_back(uint8_t(v[i].size()));
      p.push_back(uint8_t(v[i].size() >> 8));
    }
    if (f.form == 'r') {
      p.insert(p.end(), f.size, 0);
      continue;
    }
    p.insert(p.end(), v[i].begin(), v[i].end());
  }
  return p;
}

std::string key(uint8_t token, uint8_t index) {
  char k[32];
  std::snprintf(k, sizeof k, "tok.%02X.%02X", token, index);
  return k;
}

std::string text(const char* format, unsigned a, unsigned b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// The MAC address the controller answers with: on the modular kind the
// chassis slot's (when it has one), else the controller NIC's (LAN parameter 5).
Bytes controllerMac(const State& s) {
  if (s.getU("id.type_code") == 0x81) {
    Bytes chassis = s.getBytes("oem.chassis_mac");
    chassis.resize(6);
    for (uint8_t b : chassis)
      if (b != 0) return chassis;
  }
  Bytes nic = areaBytes(s, "lan.5.0");
  nic.resize(6);
  return nic;
}

// The IPv6 link-local address made from a MAC address (modified EUI-64).
std::string linkLocal(const Bytes& mac) {
  const unsigned first = unsigned((mac[0] ^ 0x02) << 8 | mac[1]);
  char buf[48];
  // A first group of 0 joins the zeros before it.
  std::snprintf(buf, sizeof buf, first ? "fe80::%x:%x:%x:%x" : "fe80::%.0x%x:%x:%x", first,
                unsigned(mac[2] << 8 | 0xFF), unsigned(0xFE00 | mac[3]), unsigned(mac[4] << 8 | mac[5]));
  return buf;
}

// The stored field values of a token, seeded when there are none yet (from
// the defaults table where it holds the token's index, else the field
// defaults); a read sees the identity facts of tokens 0Fh and 10h and the
// link-local address of 20h as they stand (a write keeps them out of the store).
Values load(State& s, const TokenSpec& t, const std::vector<Field>& fields, uint8_t index, bool identity = true) {
  Values v;
  if (!split(fields, areaBytes(s, key(t.token, index)), v, false)) {
    v.clear();
    for (const auto& f : fields) v.push_back(defaultValue(f));
    s.setBytes(key(t.token, index), join(fields, v));  // seeded on first use
  }
  auto put = [&](size_t i, const std::string& value) { v[i] = Bytes(value.begin(), value.end()); };
  if (!identity) return v;
  if (t.token == 0x0F) {
    put(0, "KIV");
    put(1, "Embedded remote access controller");
    put(2, s.getU("id.type_code") == 0x81 ? "modular" : "monolithic");
    put(3, text("product %04X", s.getU("id.product")));
    put(4, text("rev %u", s.getU("id.device_rev")));
  } else if (t.token == 0x10) {
    put(0, text("%u.%02X", s.getU("id.fw_major") & 0x7F, s.getU("id.fw_minor")));
    put(1, text("%u", s.getU("id.fw_build")));
    if (s.has("fw.last_update")) put(5, s.get("fw.last_update"));
  } else if (t.token == 0x20) {
    put(5, linkLocal(controllerMac(s)));
  }
  return v;
}

// Applies and removes the one-shot length fault of the token, if it is of this kind.
bool lengthFault(State& s, uint8_t token, const char* kind, unsigned& n) {
  std::string k = text("tok.fault.%02X", token);
  std::string plan = s.get(k);
  std::string prefix = std::string(kind) + " ";
  if (plan.compare(0, prefix.size(), prefix) != 0) return false;
  n = unsigned(std::atoi(plan.c_str() + prefix.size()));
  s.kv.erase(k);
  return true;
}

// ---- controller actions (14h), firmware update status and rollback (F1h) ----
//
// Every action is appended to "act.done" as "CC/II " (code, index, hex). The
// TFTP update (0Eh) takes the file name of the firmware update settings (10h,
// field 5) and starts an update of "fw.tftp_total" bytes (default 40000h) that
// moves a quarter on with every status read: 40060001h (started), 40060003h
// (transferring, amount done and total), 40060006h (done). Done, the
// controller runs the image the server holds, version "fw.tftp_image"
// (M.mm.b, default 2.20.1), updated at the time of its clock. A fresh controller
// reports 40060009h (no update running). A rollback (a write to F1h) makes the
// next "fw.rollback_busy" (default 3) token requests answer C0h (busy) until
// the controller is back, idle again.
enum : uint32_t { FW_STARTED = 0x40060001, FW_TRANSFER = 0x40060003, FW_DONE = 0x40060006, FW_IDLE = 0x40060009 };

void setFwStatus(State& s, uint32_t state, uint32_t done, uint32_t total) {
  Bytes b(16, 0);
  for (int k = 0; k < 4; ++k) {
    b[size_t(k)] = uint8_t(state >> (8 * k));
    b[size_t(4 + k)] = uint8_t(done >> (8 * k));
    b[size_t(8 + k)] = uint8_t(total >> (8 * k));
  }
  s.setBytes(key(0xF1, 0), b);
}

uint32_t fwWord(const Bytes& b, size_t at) {
  return b.size() < at + 4 ? 0 : uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// The end of a TFTP update: the controller runs the fetched image's version
// (the minor number in BCD, as the device identity holds it) and reports the
// time of the update by its clock (its SEL time).
void finishTftpUpdate(State& s) {
  unsigned major = 2, minor = 20, build = 1;
  std::sscanf(s.get("fw.tftp_image", "2.20.1").c_str(), "%u.%u.%u", &major, &minor, &build);
  s.setU("id.fw_major", major & 0x7F);
  s.setU("id.fw_minor", (minor / 10 % 10) * 16 + minor % 10);
  s.setU("id.fw_build", build & 0xFF);
  noteFirmwareUpdated(s);
}

// A status read moves a running update on; a rollback's busy period ends in state 0.
void advanceFwStatus(State& s) {
  Bytes b = s.getBytes(key(0xF1, 0));
  uint32_t state = fwWord(b, 0), done = fwWord(b, 4), total = fwWord(b, 8);
  if (state == FW_STARTED) {
    setFwStatus(s, FW_TRANSFER, 0, total);
  } else if (state == FW_TRANSFER && done + total / 4 >= total) {
    setFwStatus(s, FW_DONE, total, total);
    finishTftpUpdate(s);
  } else if (state == FW_TRANSFER) {
    setFwStatus(s, FW_TRANSFER, done + total / 4, total);
  }
}

// True when the request is answered busy (the controller restarting after a rollback).
bool rollbackBusy(State& s, Response& rsp) {
  uint32_t left = s.getU("fw.rollback_left");
  if (!left) return false;
  s.setU("fw.rollback_left", left - 1);
  if (left == 1) setFwStatus(s, FW_IDLE, 0, 0);
  rsp.cc = 0xC0;
  return true;
}

// Carries out what a stored action or rollback write asks.
void actionDone(State& s, uint8_t token, uint8_t index, uint8_t code) {
  if (token == 0xF1) {
    s.set("fw.rollback", text("%02X", code));
    setFwStatus(s, FW_IDLE, 0, 0);
    s.setU("fw.rollback_left", s.getU("fw.rollback_busy", 3));
    return;
  }
  s.set("act.done", s.get("act.done") + text("%02X/%02X ", code, index));
  if (code == 0x05) s.setBytes(key(0x15, 1), {});
  if (code == 0x06) s.setU("core.present", 0);
  if (code == 0x0A) {
    s.setBytes(key(0x16, 4), {kCsrInProgress});
    s.setU("csr.left", s.getU("csr.busy_reads", 2) + 1);
  }
  if (code == 0x0E) {
    std::vector<Field> fields = parseFields(findToken(0x10)->fields);
    Values v = load(s, *findToken(0x10), fields, 0);
    s.set("fw.tftp_file", std::string(v[4].begin(), v[4].end()));
    setFwStatus(s, FW_STARTED, 0, s.getU("fw.tftp_total", 0x40000));
  }
}

// ---- the controller log (15h/1) and trace log (15h/3) as text ----
//
// "tok.15.II" holds the text (hex) as a test set it; without it the log has
// "log.II.lines" records (default 6) made up on each read, so a full log costs
// no state. Logs are cleared by action 05h (the controller log) only. Index 2
// is the core dump ("core.present", default 1), cleared by action 06h.
//
// The made-up records are syslog lines: date and time, host, source, colon and
// blank, the message; a controller log message starts with the year (1970
// before the clock was set at boot) and a severity word.
struct LogLine {
  const char* source;
  const char* message;
};
const LogLine kKivLog[] = {
    {"kernel", "1970 info: Booting the controller firmware 2.10 build 15"},
    {"kivd[412]", "2026 notice: Controller clock set from the host"},
    {"webd[877]", "2026 info: Login from 192.0.2.10 (root) succeeded"},
    {"sshd[903]", "2026 warning: Login from 192.0.2.44 (admin) failed: wrong password"},
    {"sensord[415]", "2026 critical: FAN1 RPM below the lower critical threshold"},
    {"kivd[412]", "2026 info: Configuration change: cfgSerialHistorySize"},
};
const LogLine kTraceLog[] = {
    {"kivd[412]", "task scheduler started, 12 tasks"},  {"ipmid[420]", "KCS channel ready, 3 requests queued"},
    {"webd[877]", "TLS session opened for 192.0.2.10"}, {"sensord[415]", "sensor scan took 41 ms"},
    {"vmediad[501]", "virtual media service idle"},     {"kivd[412]", "watchdog ping"},
};

std::string logLine(uint8_t index, uint32_t i) {
  const LogLine& l = index == 1 ? kKivLog[(i - 1) % std::size(kKivLog)] : kTraceLog[(i - 1) % std::size(kTraceLog)];
  uint32_t t = (8 * 3600 + 12 + i * 37) % 86400;
  char buf[160];
  std::snprintf(buf, sizeof buf, "Dec 27 %02u:%02u:%02u kiv %s: %s\n", t / 3600, t / 60 % 60, t % 60, l.source,
                l.message);
  return buf;
}

Bytes logText(State& s, uint8_t index) {
  if (index == 2) {  // the core dump: a short made-up text until action 06h clears it
    std::string dump = "Controller core dump\nsignal 11 in task kivd\npc 0x0001f2c4 lr 0x0001f2a0\n";
    return Bytes(dump.begin(), dump.end());
  }
  Bytes stored = s.getBytes(key(0x15, index));
  if (!stored.empty() || s.kv.count(key(0x15, index))) return stored;
  uint32_t lines = s.getU(text("log.%02X.lines", index), 6);
  std::string out;
  for (uint32_t i = 1; i <= lines && out.size() < 0xFFFF - 5; ++i) out += logLine(index, i);
  if (out.size() > 0xFFFF - 5) out.resize(0xFFFF - 5);
  return Bytes(out.begin(), out.end());
}

// ---- certificates and keys (16h, 1Ch): byte strings kept as written ----
//
// 16h: 1 server certificate, 2 CA certificate, 3 CSR, 4 CSR status, 7 server
// private key, 9 keytab (8 absent; 5 and 6, the text views, absent until
// made from 1 and 2 when they hold a certificate). 1Ch: user u's certificate
// at u, its CA certificate at u + 16, read as their views. An index never
// written answers CBh (absent). Action 0Ah starts a CSR: status
// 12 (in progress) for "csr.busy_reads" (default 2) status reads, then 0
// (generated) with the CSR at 16h/3; 14 until a CSR was ever generated.
// The bytes a read of 16h/1Ch hands out: 16h/5 and 16h/6 the views of 16h/1
// and 16h/2, 1Ch the view of a stored certificate (else its bytes).
Bytes blobBytes(State& s, uint8_t token, uint8_t index) {
  if (token == 0x16 && (index == 5 || index == 6)) {
    std::string v = certView(s.getBytes(key(0x16, uint8_t(index - 4))));
    return Bytes(v.begin(), v.end());
  }
  Bytes stored = s.getBytes(key(token, index));
  if (token == 0x1C) {
    std::string v = certView(stored);
    if (!v.empty()) return Bytes(v.begin(), v.end());
  }
  return stored;
}

bool blobPayload(State& s, uint8_t token, uint8_t index, bool header) {
  if (token == 0x16 && index == 8) return false;
  if (token == 0x16 && index == 4 && !s.kv.count(key(0x16, 4))) s.setBytes(key(0x16, 4), {kCsrNone});
  if (token == 0x16 && (index == 5 || index == 6)) return !blobBytes(s, token, index).empty();
  if (token == 0x16 && index == 4 && header && s.getU("csr.left")) {
    uint32_t left = s.getU("csr.left") - 1;
    s.setU("csr.left", left);
    if (!left) {
      std::string csr = makeCsr(csrSettingsCommonName(s), nullptr);
      s.setBytes(key(0x16, 3), Bytes(csr.begin(), csr.end()));
      s.setBytes(key(0x16, 4), {kCsrGenerated});
    }
  }
  return s.kv.count(key(token, index)) != 0;
}

// ---- public SSH keys (2Bh, per user 2-16), sessions (17h) and close (2Eh) ----
//
// Keys are kept in their wire form: selector, then four u16 lengths each with
// its text. The selector reads 1 ("ssh.selector0" = N: the next N reads answer
// selector 0); "ssh.refuse" = 81..85 refuses the next key request with that
// code. A write's selector (mask bit 0) deletes that key, bits 1-4 set keys 1-4.
// The session table is "tok.17.00" (seeded with two sessions); a close by id
// (FFFFh: all) or by user name removes entries, 82h when none matched.
Bytes sshKeys(State& s, uint8_t user) {
  Bytes b = s.getBytes(key(0x2B, user));
  if (b.empty()) b = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  return b;
}

bool sshRefused(State& s, Response& rsp) {
  uint32_t cc = s.getU("ssh.refuse");
  if (cc < 0x81 || cc > 0x85) return false;
  s.kv.erase("ssh.refuse");
  rsp.cc = uint8_t(cc);
  return true;
}

Bytes sshRead(State& s, uint8_t user, bool selectorRead) {
  Bytes b = sshKeys(s, user);
  uint32_t zero = s.getU("ssh.selector0");
  if (zero) {
    if (selectorRead) s.setU("ssh.selector0", zero - 1);
    b[0] = 0;
  }
  return b;
}

// Splits the wire form into its four texts; false when malformed.
bool sshSplit(const Bytes& b, size_t at, std::vector<Bytes>& keys) {
  keys.clear();
  for (int k = 0; k < 4; ++k) {
    if (at + 2 > b.size()) return false;
    size_t n = size_t(b[at] | b[at + 1] << 8);
    at += 2;
    if (n > 1025 || at + n > b.size()) return false;
    keys.emplace_back(b.begin() + long(at), b.begin() + long(at + n));
    at += n;
  }
  return true;
}

uint8_t sshWrite(State& s, uint8_t user, uint16_t mask, const Bytes& data) {
  std::vector<Bytes> stored, sent;
  if (!sshSplit(sshKeys(s, user), 1, stored) || data.empty() || !sshSplit(data, 1, sent)) return 0xCC;
  if (mask & 1) {
    if (data[0] < 1 || data[0] > 4) return 0xCC;
    stored[size_t(data[0] - 1)].clear();
  }
  for (int k = 0; k < 4; ++k)
    if (mask & (2u << k)) stored[size_t(k)] = sent[size_t(k)];
  Bytes b{1};
  for (const auto& k : stored) {
    b.push_back(uint8_t(k.size()));
    b.push_back(uint8_t(k.size() >> 8));
    b.insert(b.end(), k.begin(), k.end());
  }
  s.setBytes(key(0x2B, user), b);
  return 0;
}

Bytes sessionEntry(uint8_t type, uint32_t login, const std::string& user, const std::string& address, uint16_t id) {
  Bytes b{type, uint8_t(login),      uint8_t(login >> 8), uint8_t(login >> 16), uint8_t(login >> 24), 192, 0, 2, 10,
          2,    uint8_t(user.size())};
  b.insert(b.end(), user.begin(), user.end());
  b.push_back(uint8_t(address.size()));
  b.insert(b.end(), address.begin(), address.end());
  b.push_back(uint8_t(id));
  b.push_back(uint8_t(id >> 8));
  return b;
}

Bytes sessions(State& s) {
  if (s.kv.count(key(0x17, 0))) return s.getBytes(key(0x17, 0));
  Bytes b = sessionEntry(1, 1767225600, "root", "", 0x0101);
  Bytes e = sessionEntry(4, 1767229200, "alice", "2001:db8::10", 0x0102);
  b.insert(b.end(), e.begin(), e.end());
  return b;
}

uint8_t sessionClose(State& s, uint16_t mask, const Bytes& data) {
  if (data.size() < 3 || size_t(3 + data[2]) != data.size()) return 0xCC;
  uint16_t id = uint16_t(data[0] | data[1] << 8);
  std::string name(data.begin() + 3, data.end());
  Bytes all = sessions(s), kept;
  bool matched = false;
  for (size_t at = 0; at + 14 <= all.size();) {
    size_t l1 = all[at + 10];
    if (at + 12 + l1 > all.size()) break;
    size_t l2 = all[at + 11 + l1];
    size_t end = at + 14 + l1 + l2;
    if (end > all.size()) break;
    std::string user(all.begin() + long(at + 11), all.begin() + long(at + 11 + l1));
    uint16_t sid = uint16_t(all[end - 2] | all[end - 1] << 8);
    bool close = name.empty() ? (mask & 1) && (id == 0xFFFF || id == sid) : user == name;
    if (close)
      matched = true;
    else
      kept.insert(kept.end(), all.begin() + long(at), all.begin() + long(end));
    at = end;
  }
  if (!matched) return 0x82;
  s.setBytes(key(0x17, 0), kept);
  return 0;
}

// 02h: token, index, offset (u16), count. Header (offset 0, count 5):
// [5, total length, header byte 1, mask 0]; data from offset 5: [m, bytes].
void readToken(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 5) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t token = req.data[0], index = req.data[1], count = req.data[4];
  unsigned offset = unsigned(req.data[2] | req.data[3] << 8);
  const TokenSpec* t = findToken(token);
  if (!t) {
    rsp.cc = 0xC1;
    return;
  }
  if (index < t->minIndex || index > t->maxIndex) {
    rsp.cc = 0xCB;
    return;
  }
  if (rollbackBusy(s, rsp)) return;
  if (token == 0x14) {
    rsp.cc = 0xD4;
    return;
  }  // actions are written only
  if (token == 0x15 && index == 2 && !s.getU("core.present", 1)) {
    rsp.cc = 0xCB;
    return;
  }  // cleared
  if (token == 0xF1 && offset == 0) advanceFwStatus(s);
  std::vector<Field> fields = parseFields(t->fields);
  if ((token == 0x16 || token == 0x1C) && !blobPayload(s, token, index, offset == 0)) {
    rsp.cc = 0xCB;
    return;
  }
  if (token == 0x2B && sshRefused(s, rsp)) return;
  if (token == 0x2E) {
    rsp.cc = 0xD4;
    return;
  }  // closes are written only
  // A log is read in thousands of chunks: its text is made once per state.
  Bytes built;
  const Bytes& payload = token == 0x15
                             ? s.memo(text("log.%02X.text", index), [&] { return logText(s, index); })
                             : (built = token == 0x2B                    ? sshRead(s, index, offset == 5)
                                        : token == 0x17                  ? sessions(s)
                                        : token == 0x16 || token == 0x1C ? blobBytes(s, token, index)
                                                                         : join(fields, load(s, *t, fields, index)));
  unsigned total = unsigned(payload.size()) + 5;
  unsigned n = 0;
  if (offset == 0) {
    if (count != 5) {
      rsp.cc = 0xCC;
      return;
    }
    rsp.data = {5, uint8_t(total), uint8_t(total >> 8), 1, 0, 0};
    if (lengthFault(s, token, "header", n)) {
      rsp.data.resize(size_t(n) + 1, 0);
      rsp.data[0] = uint8_t(n);
    }
    return;
  }
  if (offset < 5 || count == 0 || count > 16) {
    rsp.cc = 0xCC;
    return;
  }
  if (offset >= total) {
    rsp.cc = 0xC9;
    return;
  }
  unsigned m = total - offset < count ? total - offset : count;
  if (lengthFault(s, token, "chunk", n)) m = n;
  rsp.data.push_back(uint8_t(m));
  for (unsigned i = 0; i < m; ++i) {
    size_t at = offset - 5 + i;
    rsp.data.push_back(at < payload.size() ? payload[at] : 0);
  }
}

// 03h: token, index, image length (u16), image: total length (u16), header
// byte 1, field mask (u16), data. The fields the mask selects are taken.
void writeToken(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 4) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t token = req.data[0], index = req.data[1];
  size_t length = size_t(req.data[2] | req.data[3] << 8);
  Bytes image(req.data.begin() + 4, req.data.end());
  if (image.size() != length || length < 5 || size_t(image[0] | image[1] << 8) != length) {
    rsp.cc = 0xC7;
    return;
  }
  if (image[2] != 1) {
    rsp.cc = 0xCC;
    return;
  }
  uint16_t mask = uint16_t(image[3] | image[4] << 8);
  const TokenSpec* t = findToken(token);
  if (!t) {
    rsp.cc = 0xC1;
    return;
  }
  if (index < t->minIndex || index > t->maxIndex) {
    rsp.cc = 0xCB;
    return;
  }
  if (!t->writable) {
    rsp.cc = 0xD5;
    return;
  }
  if (rollbackBusy(s, rsp)) return;
  if (token == 0x2B) {
    if (!sshRefused(s, rsp)) rsp.cc = sshWrite(s, index, mask, Bytes(image.begin() + 5, image.end()));
    return;
  }
  if (token == 0x2E) {
    rsp.cc = sessionClose(s, mask, Bytes(image.begin() + 5, image.end()));
    return;
  }
  if (token == 0x16 || token == 0x1C) {
    if (mask != 1 || (token == 0x16 && index != 1 && index != 2 && index != 7 && index != 9)) {
      rsp.cc = 0xCC;
      return;
    }
    s.setBytes(key(token, index), Bytes(image.begin() + 5, image.end()));
    return;
  }
  if (token == 0x14 || token == 0xF1) {
    if (length != 6 || mask != 1) {
      rsp.cc = 0xCC;
      return;
    }
    actionDone(s, token, index, image[5]);
    return;
  }
  std::vector<Field> fields = parseFields(t->fields);
  Values stored = load(s, *t, fields, index, false);
  Values sent;
  if (!split(fields, Bytes(image.begin() + 5, image.end()), sent, true)) {
    rsp.cc = 0xCC;
    return;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!(fields[i].bit & mask)) continue;
    if (i >= sent.size()) {
      rsp.cc = 0xCC;
      return;
    }  // a selected field the write does not carry
    stored[i] = sent[i];
  }
  s.setBytes(key(token, index), join(fields, stored));
}

const HandlerRow rows[] = {
    {0x2E, 0x02, "Get Extended Configuration", readToken},
    {0x2E, 0x03, "Set Extended Configuration", writeToken},
};

}  // namespace

const Area kAreaToken = {"token", rows, sizeof rows / sizeof rows[0]};

std::string certSlotKey(uint8_t index) { return key(0x16, index); }

std::string csrSettingsCommonName(State& s) {
  const TokenSpec& t = *findToken(0x09);
  std::vector<Field> fields = parseFields(t.fields);
  Values v = load(s, t, fields, 0);
  return v.size() > 1 ? std::string(v[1].begin(), v[1].end()) : std::string();
}

}  // namespace kivsim
