#include "area_defaults.h"

#include <cstdlib>
#include <ctime>
#include <map>

namespace kivsim {

Bytes textField(const std::string& text, size_t size) {
  Bytes b(size, 0);
  for (size_t i = 0; i < text.size() && i < size; ++i) b[i] = uint8_t(text[i]);
  return b;
}

Bytes sysInfoString(uint8_t encoding, const std::string& text) {
  Bytes b;
  b.push_back(encoding);
  b.push_back(uint8_t(text.size()));
  for (char c : text) b.push_back(uint8_t(c));
  return b;
}

Bytes fullSensorRecord(uint16_t id, uint8_t number, uint8_t entity, uint8_t sensorType, uint8_t eventType,
                       const std::string& name) {
  Bytes r(48, 0);
  r[0] = uint8_t(id);
  r[1] = uint8_t(id >> 8);
  r[2] = 0x51;
  r[3] = 0x01;
  r[5] = 0x20;
  r[7] = number;
  r[8] = entity;
  r[9] = 0x01;
  r[12] = sensorType;
  r[13] = eventType;
  r[47] = uint8_t(0xC0 | name.size());
  for (char c : name) r.push_back(uint8_t(c));
  r[4] = uint8_t(r.size() - 5);
  return r;
}

Bytes selRecord(uint16_t id, uint32_t time, uint8_t sensorType, uint8_t number, uint8_t eventDir, uint8_t d1,
                uint8_t d2, uint8_t d3) {
  return {uint8_t(id),
          uint8_t(id >> 8),
          0x02,
          uint8_t(time),
          uint8_t(time >> 8),
          uint8_t(time >> 16),
          uint8_t(time >> 24),
          0x20,
          0x00,
          0x04,
          sensorType,
          number,
          eventDir,
          d1,
          d2,
          d3};
}

static Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

static uint8_t checksum(const Bytes& b, size_t from, size_t to) {
  uint8_t sum = 0;
  for (size_t i = from; i < to; ++i) sum = uint8_t(sum + b[i]);
  return uint8_t(-sum);
}

Bytes fruImage(uint8_t typeLength, const Bytes& field) {
  // Common header: version 1, product area at offset 8 (one 8-byte unit).
  Bytes img = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  img[7] = checksum(img, 0, 7);
  Bytes area = {0x01, 0x00, 0x00, typeLength};  // version, length (below), language
  for (uint8_t b : field) area.push_back(b);
  area.push_back(0xC1);  // end of fields
  while ((area.size() + 1) % 8) area.push_back(0x00);
  area.push_back(0x00);
  area[1] = uint8_t(area.size() / 8);
  area.back() = checksum(area, 0, area.size() - 1);
  img.insert(img.end(), area.begin(), area.end());
  return img;
}

static std::string hex(const Bytes& b) { return toHex(b); }
static std::string hexText(const std::string& t, size_t n) { return toHex(textField(t, n)); }

static const std::map<std::string, std::string>& seeds() {
  static const std::map<std::string, std::string> m = {
      // Users 1..16: user 1 is the anonymous user, user 2 the named administrator.
      {"user.1.name", hexText("", 16)},
      {"user.1.enable.1", "disabled"},
      {"user.1.enable.3", "disabled"},
      {"user.2.name", hexText("root", 16)},
      {"user.2.password", hexText("Kiv2Pass", 16)},
      {"user.2.enable.1", "enabled"},
      {"user.2.enable.3", "enabled"},
      {"user.2.access.1", "14"},  // IPMI messaging on, administrator
      {"user.2.access.3", "14"},
      {"user.2.payload.1", hex({0x02, 0x00, 0x00, 0x00})},  // serial over LAN
      {"tok.04.02", hex({0xFF, 0x01, 0x00, 0x00})},         // its controller privileges: administrator (1FFh)
      {"session.info", hex({0x00, 0x05, 0x01})},            // handle, possible, active
      // Channel access (byte 0 access settings, byte 1 privilege limit).
      {"chanacc.1.nv", hex({0x02, 0x04})},
      {"chanacc.1.v", hex({0x02, 0x04})},
      {"chanacc.3.nv", hex({0x02, 0x04})},
      {"chanacc.3.v", hex({0x02, 0x04})},
      // LAN parameters of channel 1 (data bytes after the revision).
      {"lan.3.0", hex({192, 168, 0, 120})},
      {"lan.4.0", hex({0x01})},
      {"lan.5.0", hex({0x00, 0x1E, 0xC9, 0x12, 0x34, 0x56})},
      {"lan.6.0", hex({255, 255, 255, 0})},
      {"lan.12.0", hex({192, 168, 0, 1})},
      {"lan.20.0", hex({0x01, 0x00})},  // VLAN id 1, not enabled
      {"lan.21.0", hex({0x00})},
      {"lan.16.0", hexText("public", 18)},
      {"lan.19.0", hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"lan.19.1", hex({1, 0, 0, 192, 168, 0, 10, 0, 0, 0, 0, 0, 0})},
      {"lan.19.2", hex({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"lan.19.3", hex({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"lan.19.4", hex({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      // Platform event filters (20 of the 39 a table may hold) and alert policies 1-8.
      {"pef.filters", "14"},
      {"pef.filter.1", hex({0x80, 0x01, 0x01, 0x08, 0x20, 0x00, 0x01, 0x30, 0x01, 0x02,
                            0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0})},  // temperature warning
      {"pef.filter.2", hex({0x80, 0x01, 0x01, 0x10, 0x20, 0x00, 0x03, 0x21, 0x01, 0x02,
                            0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0})},  // system power critical
      {"pef.policy.1", hex({0x18, 0x11, 0x00})},
      {"pef.policy.2", hex({0x10, 0x12, 0x00})},
      // Serial/modem parameters of the serial channel.
      {"serial.3.0", hex({0x01})},         // basic mode
      {"serial.7.0", hex({0x40, 0x0A})},   // RTS/CTS, 115200
      {"serial.29.0", hex({0x26, 0x11})},  // line editing, delete, echo; CR-LF out, CR in
      // SOL parameters.
      {"sol.1.0", hex({0x01})},
      {"sol.2.0", hex({0x04})},
      {"sol.3.0", hex({0x0C, 0x60})},
      {"sol.5.0", hex({0x0A})},
      {"sol.6.0", hex({0x0A})},
      // System information parameters.
      {"sysinfo.str.1", hex(sysInfoString(0, "2.4.3"))},
      {"sysinfo.str.2", hex(sysInfoString(0, "srv-lab-01"))},
      {"sysinfo.str.4", hex(sysInfoString(0, "Linux 6.1"))},
      {"sysinfo.str.209", hex(sysInfoString(0, "Rack server K2"))},
      {"sysinfo.tag", hex({0x05, 'A', 'B', 'C', '1', '2', 0x00, 0x00})},
      {"sysinfo.revision", hex({0x01})},
      // FRU 0 and the chassis.
      {"fru.0", hex(fruImage(0xC5, {'N', 'o', 'k', 'i', 'v'}))},
      {"watchdog", hex({0x44, 0x01, 0x00, 0x00, 0x58, 0x02, 0x2C, 0x01})},
      {"chassis.status", hex({0x01, 0x00, 0x00, 0x00})},
      {"chassis.controls", ""},
      // A small event log whose entries name sensors of the repository:
      // temperature and fan thresholds, a power supply failure logged before
      // the clock was set, a voltage threshold, a corrected memory error and a
      // maker's record without a time stamp.
      {"sel.time", "6595B2A0"},
      {"sel.entries",
       hex(cat({selRecord(1, 0x6595A000, 0x01, 0x30, 0x01, 0x57, 0x2D, 0x28),
                selRecord(2, 0x6595A100, 0x04, 0x31, 0x01, 0x52, 0x05, 0x06),
                selRecord(3, 0x00001234, 0x08, 0x32, 0x6F, 0x01, 0xFF, 0xFF),
                selRecord(4, 0x6595A200, 0x02, 0x33, 0x01, 0x59, 0x9A, 0x96),
                selRecord(5, 0x6595A300, 0x0C, 0x34, 0x6F, 0xA0, 0xA0, 0x01),
                {0x06, 0x00, 0xE0, 0x57, 0x01, 0x00, 0x10, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}))},
      {"sdr.count", "5"},
      {"sdr.record.0", hex(fullSensorRecord(1, 0x30, 0x07, 0x01, 0x01, "Inlet Temp"))},
      {"sdr.record.1", hex(fullSensorRecord(2, 0x31, 0x1D, 0x04, 0x01, "FAN1 RPM"))},
      {"sdr.record.2", hex(fullSensorRecord(3, 0x32, 0x0A, 0x08, 0x6F, "Status"))},
      {"sdr.record.3", hex(fullSensorRecord(4, 0x33, 0x03, 0x02, 0x01, "CPU1 VCORE"))},
      {"sdr.record.4", hex(fullSensorRecord(5, 0x34, 0x20, 0x0C, 0x6F, "ECC Corr Err"))},
  };
  return m;
}

std::string areaGet(const State& s, const std::string& key, const std::string& dflt) {
  if (s.has(key)) return s.get(key);
  auto it = seeds().find(key);
  return it == seeds().end() ? dflt : it->second;
}

void noteFirmwareUpdated(State& s) {
  time_t now = time_t(std::strtoul(areaGet(s, "sel.time", "0").c_str(), nullptr, 16));
  struct tm utc;
  char when[32] = "";
  if (gmtime_r(&now, &utc)) strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &utc);
  s.set("fw.last_update", when);
}

Bytes areaBytes(const State& s, const std::string& key) {
  Bytes b;
  if (!fromHex(areaGet(s, key), b)) b.clear();
  return b;
}

const Bytes& areaBytesKept(const State& s, const std::string& key) {
  return s.memo("bytes:" + key, [&] { return areaBytes(s, key); });
}

}  // namespace kivsim
