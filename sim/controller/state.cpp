/*
 * Keeps the simulated controller's state as text: key and value pairs plus a list of fault plans,
 * with getters and setters that convert numbers and bytes to and from hexadecimal on the way.
 * serialize and parse are the two halves of the file form and must agree, as must Fault::toText
 * and Fault::fromText. Changes to the pairs pass through KeyValues, which renews a stamp when its
 * content really changes. defaultState builds the starting content.
 */
#include "state.h"

#include "common/kiv_iana.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kivsim {

std::string toHex(const uint8_t* p, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts digits of either case, with blanks or colons between whole bytes: "0A:1b 2C" gives three
// bytes, while "1 2" and "123" are refused. On failure out keeps the bytes read so far, so callers
// must not use it.
bool fromHex(const std::string& text, Bytes& out) {
  out.clear();
  int hi = -1;
  for (char c : text) {
    if (c == ' ' || c == ':') {
      if (hi >= 0) return false;
      continue;
    }
    int d = hexDigit(c);
    if (d < 0) return false;
    if (hi < 0) {
      hi = d;
    } else {
      out.push_back(uint8_t(hi << 4 | d));
      hi = -1;
    }
  }
  return hi < 0;
}

// These words and those of kindName must match the ones fromText compares with, or a saved plan
// could not be read back.
static const char* roadName(Road r) {
  switch (r) {
    case Road::Typed:
      return "typed";
    case Road::Raw:
      return "raw";
    default:
      return "any";
  }
}

static const char* kindName(FaultKind k) {
  switch (k) {
    case FaultKind::Timeout:
      return "timeout";
    case FaultKind::Cc:
      return "cc";
    case FaultKind::Status:
      return "status";
    case FaultKind::Ioctl:
      return "ioctl";
    case FaultKind::Transport:
      return "transport";
    case FaultKind::Stop:
      return "stop";
    default:
      return "length";
  }
}

// A typed cc plan with netfn 6, cmd 1, data0 -1, value C3h and count 2 becomes "typed 06 01 - cc
// C3 2": the count is decimal, the other numbers are hexadecimal.
std::string Fault::toText() const {
  char d0[4] = "-";
  if (data0 >= 0) std::snprintf(d0, sizeof d0, "%02X", unsigned(data0 & 0xFF));
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %02X %02X %s %s %X %d", roadName(road), netfn, cmd, d0, kindName(kind), value,
                count);
  return buf;
}

static bool parseHexNumber(const std::string& s, uint32_t max, uint32_t& out) {
  // Eight digits fill 32 bits exactly, so the shifts below lose nothing; out is written only on
  // success.
  if (s.empty() || s.size() > 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return false;
    v = v << 4 | uint32_t(d);
  }
  if (v > max) return false;
  out = v;
  return true;
}

// Fills f field by field, so after a false return it may be partly changed and should be dropped.
// The text must have exactly seven words.
bool Fault::fromText(const std::string& text, Fault& f) {
  std::istringstream in(text);
  std::string road, netfn, cmd, data0, kind, value;
  int count = 0;
  if (!(in >> road >> netfn >> cmd >> data0 >> kind >> value >> count)) return false;
  std::string extra;
  if (in >> extra) return false;
  if (road == "typed")
    f.road = Road::Typed;
  else if (road == "raw")
    f.road = Road::Raw;
  else if (road == "any")
    f.road = Road::Any;
  else
    return false;
  uint32_t v = 0;
  if (!parseHexNumber(netfn, 0x3F, v)) return false;
  f.netfn = uint8_t(v);
  if (!parseHexNumber(cmd, 0xFF, v)) return false;
  f.cmd = uint8_t(v);
  if (data0 == "-") {
    f.data0 = -1;
  } else {
    if (!parseHexNumber(data0, 0xFF, v)) return false;
    f.data0 = int(v);
  }
  static const struct {
    const char* name;
    FaultKind kind;
  } kinds[] = {{"timeout", FaultKind::Timeout},
               {"cc", FaultKind::Cc},
               {"status", FaultKind::Status},
               {"ioctl", FaultKind::Ioctl},
               {"transport", FaultKind::Transport},
               {"length", FaultKind::Length},
               {"stop", FaultKind::Stop}};
  bool known = false;
  for (const auto& k : kinds) {
    if (kind == k.name) {
      f.kind = k.kind;
      known = true;
    }
  }
  if (!known) return false;
  if (!parseHexNumber(value, 0xFFFFFFFFu, v)) return false;
  f.value = v;
  if (count < -1 || count == 0) return false;
  f.count = count;
  return true;
}

std::string State::get(const std::string& key, const std::string& dflt) const {
  auto it = kv.find(key);
  return it == kv.end() ? dflt : it->second;
}

uint32_t State::getU(const std::string& key, uint32_t dflt) const {
  auto it = kv.find(key);
  uint32_t v = 0;
  // A value that is not a hexadecimal number counts as missing; "20" reads as 32.
  if (it == kv.end() || !parseHexNumber(it->second, 0xFFFFFFFFu, v)) return dflt;
  return v;
}

void State::setU(const std::string& key, uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", value);
  kv.set(key, buf);
}

Bytes State::getBytes(const std::string& key) const {
  Bytes b;
  auto it = kv.find(key);
  // Malformed text gives an empty result, the same as a missing key; clear drops the bytes fromHex
  // had already stored.
  if (it != kv.end() && !fromHex(it->second, b)) b.clear();
  return b;
}

void State::setBytes(const std::string& key, const Bytes& value) { kv.set(key, toHex(value)); }

// One counter serves the KeyValues objects together, so two changes do not get the same stamp,
// even in different states or threads. Numbers start at 1.
void KeyValues::touch() {
  static std::atomic<uint64_t> last{0};
  stamp_ = ++last;
}

void KeyValues::set(const std::string& key, const std::string& value) {
  auto it = map_.find(key);
  // Writing the value already there keeps the stamp, so an unchanged content does not look
  // changed.
  if (it != map_.end() && it->second == value) return;
  map_[key] = value;
  touch();
}

void KeyValues::set(const std::string& key, std::string&& value) {
  auto it = map_.find(key);
  if (it != map_.end() && it->second == value) return;
  map_[key] = std::move(value);
  touch();
}

size_t KeyValues::erase(const std::string& key) {
  size_t n = map_.erase(key);
  if (n) touch();
  return n;
}

KeyValues::const_iterator KeyValues::erase(const_iterator it) {
  touch();
  return map_.erase(it);
}

void KeyValues::clear() {
  if (map_.empty()) return;
  map_.clear();
  touch();
}

// File form: one "key=value" line per entry, then one "fault=..." line per plan.
std::string State::serialize() const {
  std::string s = "# simulated controller state\n";
  // Nothing is escaped, so neither key nor value may hold a line break, and a key may not hold
  // '='.
  for (const auto& e : kv) s += e.first + "=" + e.second + "\n";
  for (const auto& f : faults) s += "fault=" + f.toText() + "\n";
  return s;
}

bool State::parse(const std::string& text, State& out) {
  // Starts from an empty state; when a line is refused, out holds the entries before it.
  out = State();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Split at the first '=', so "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // "fault" is reserved for plans; repeated fault lines add up in file order, while a repeated
    // ordinary key keeps the last value.
    if (key == "fault") {
      Fault f;
      if (!Fault::fromText(value, f)) return false;
      out.faults.push_back(f);
    } else {
      out.kv.set(key, std::move(value));
    }
  }
  return true;
}

// setU stores hexadecimal text, so 0x20 is kept as "20". The channel entries are set as text
// because "-" is no number, and getU answers its default for it.
State defaultState() {
  State s;
  // Controller identity, shared by every area that reports it.
  s.setU("id.device_id", 0x20);
  s.setU("id.device_rev", 0x01);
  s.setU("id.fw_major", 0x02);
  s.setU("id.fw_minor", 0x10);  // BCD: firmware 2.10
  s.setU("id.fw_build", 0x0F);
  s.setU("id.ipmi_version", 0x02);
  s.setU("id.device_support", 0xBF);
  s.setU("id.manufacturer", kKivIanaEnterpriseNumber);
  s.setU("id.product", 0x0100);
  s.setU("id.type_code", 0x01);  // sensor 70h byte 2: monolithic, current family
  s.setU("id.middleware", 1);    // the controller's command middleware is present
  s.setU("id.sd_emulation", 1);  // SD partition emulation type: 1 HDD
  s.setU("id.bmc_address", 0x20);
  // Channels 1..7: medium type per channel, "-" for no such channel.
  s.set("chan.1", "04");  // 802.3 LAN
  s.set("chan.2", "-");
  s.set("chan.3", "05");  // asynchronous serial
  s.set("chan.4", "-");
  s.set("chan.5", "-");
  s.set("chan.6", "-");
  s.set("chan.7", "-");
  // Power supply redundancy (sensor 74h, system information parameter FEh).
  s.setBytes("psu.sensor", {0x00, 0xC0, 0x01, 0x00, 0x00});
  s.setU("psu.caps", 0x03);    // non-redundant and 1+1 available
  s.setU("psu.policy", 0x02);  // 1+1
  s.setU("psu.supported", 1);
  // MAC address list (system information parameter DAh): 8-byte entries, byte
  // 0 flags (bit 4: iSCSI), byte 1 the port (0-3), bytes 2-7 the address. Four
  // embedded Ethernet ports, the first two also offloading iSCSI.
  s.setBytes("sysinfo.mac_list",
             {0x00, 0x00, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x20, 0x00, 0x01, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x22,
              0x00, 0x02, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x24, 0x00, 0x03, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x26,
              0x10, 0x00, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x21, 0x10, 0x01, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x23});
  // Boot options (parameter 05h) and the valid-bit clearing byte (parameter 03h).
  s.setBytes("boot.flags", {0x00, 0x00, 0x00, 0x00, 0x00});
  s.setU("boot.clear_override", 0x00);
  // OEM requests.
  s.setBytes("oem.chassis_mac", {0x00, 0x1E, 0xC9, 0xAA, 0xBB, 0xCC});
  s.setBytes("oem.lom.0", {0x01, 0x00});  // selector 0: data bytes 1 and 2
  // Selector 2: speed (low half) and duplex (high half) of the link, as the
  // network tuning group holds them: 10 Mb/s, full duplex.
  s.setBytes("oem.lom.2", {0x00, 0x10});
  s.setBytes("oem.lom.other", {0x00, 0x01});
  s.setU("oem.nic_selection", 0x02);
  return s;
}

}  // namespace kivsim
