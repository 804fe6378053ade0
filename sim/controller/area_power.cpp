// Power monitoring and capping: the OEM system information parameters EAh
// (cap with its limits), EBh (averages), ECh (maxima) and EDh (minima), and
// the OEM commands of network function 30h: 9Ch peak and cumulative
// readings, 9Dh clear readings, B0h power supply information, B3h present
// readings, BAh cap switch and BBh headroom. The power state itself is the
// chassis status of the system area (one fact with Chassis Control).
//
// Keys (hexadecimal numbers; a missing key reads as its default below):
//   power.clock            seconds since 1970 the tests set (never wall time)
//   power.base             the server's base consumption, W
//   power.tick             requests of the present readings so far; each read
//                          moves the present consumption by one step
//   power.cap, power.cap_min, power.cap_max, power.cap_enabled
//   power.cumul, power.cumul_start, power.peak, power.peak_time,
//   power.peak_amp, power.peak_amp_time
//   power.psu.<n>.cc       the completion code supply instance n answers
//                          (default 0 for supplies 1 and 2, CBh otherwise)
//   power.psu.<n>.fw       its firmware version text (up to 8 characters)
//   power.psu.<n>.type, power.psu.<n>.status, power.psu.<n>.max_in,
//   power.psu.<n>.max_out
// Other system information parameters go on to the system information area.
#include "areas.h"

#include <string>

namespace kivsim {

namespace {

uint32_t clockOf(const State& s) { return s.getU("power.clock", 0x5F5E1000); }
uint32_t baseOf(const State& s) { return s.getU("power.base", 200); }
uint32_t capMin(const State& s) { return s.getU("power.cap_min", 150); }
uint32_t capMax(const State& s) { return s.getU("power.cap_max", 600); }

void le16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void le32(Bytes& b, uint32_t v) {
  le16(b, v & 0xFFFF);
  le16(b, v >> 16);
}

std::string psuKey(uint8_t n, const char* what) { return "power.psu." + std::to_string(n) + "." + what; }

// The completion code supply instance `n` answers with.
uint8_t psuAnswer(const State& s, uint8_t n) {
  return uint8_t(s.getU(psuKey(n, "cc"), (n == 1 || n == 2) ? 0x00 : 0xCB));
}

// The present consumption: the base plus a step that moves with every read.
uint32_t present(const State& s) { return baseOf(s) + (s.getU("power.tick") % 16) * 3; }
uint32_t amps(uint32_t watts) { return watts * 10 / 120; }  // tenths of an ampere at 120 V

// The system information handlers of the next area, for the other parameters.
void passOn(State& s, const Request& req, Response& rsp) {
  for (size_t i = 0; i < kAreaSysInfo.count; ++i)
    if (kAreaSysInfo.rows[i].netfn == req.netfn && kAreaSysInfo.rows[i].cmd == req.cmd) {
      kAreaSysInfo.rows[i].fn(s, req, rsp);
      return;
    }
  rsp.cc = 0xC1;
}

void statistics(const State& s, uint8_t selector, Bytes& d) {
  uint32_t base = baseOf(s), now = clockOf(s);
  d.push_back(0x01);  // revision
  if (selector == 0xEB) {
    for (uint32_t k = 0; k < 4; ++k) le16(d, base + k);
    d.resize(13, 0);
    return;
  }
  bool max = selector == 0xEC;
  le16(d, 0);
  const uint32_t spread[3] = {20, 35, 50};
  for (uint32_t k : spread) le16(d, max ? base + k : base - k);
  d.resize(13, 0);
  const uint32_t ago[3] = {600, 40000, 300000};
  for (uint32_t a : ago) le32(d, now > a ? now - a : 0);
}

void getParam(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 4 || req.data[1] < 0xEA || req.data[1] > 0xED) return passOn(s, req, rsp);
  if (req.data[0] & 0x80) {
    rsp.data = {0x01};
    return;
  }
  uint8_t selector = req.data[1];
  if (selector == 0xEA) {
    rsp.data = {0x01};
    le16(rsp.data, s.getU("power.cap", 400));
    rsp.data.push_back(0);
    le16(rsp.data, capMax(s));
    le16(rsp.data, capMin(s));
    rsp.data.resize(13, 0);
    return;
  }
  statistics(s, selector, rsp.data);
}

void setParam(State& s, const Request& req, Response& rsp) {
  if (req.data.empty() || req.data[0] != 0xEA) return passOn(s, req, rsp);
  if (req.data.size() != 13) {
    rsp.cc = 0xC7;
    return;
  }
  uint32_t cap = uint32_t(req.data[1] | (req.data[2] << 8));
  // FFFFh removes the cap; any other cap must lie in the range.
  if (cap != 0xFFFF && (cap < capMin(s) || cap > capMax(s))) {
    rsp.cc = 0xC9;
    return;
  }
  s.setU("power.cap", cap);
}

// Requests with the 0Ah lead byte and a supply instance: false (with the
// completion code set) when the instance does not answer.
bool instanceOk(const State& s, const Request& req, size_t size, Response& rsp) {
  if (req.data.size() != size || req.data[0] != 0x0A) {
    rsp.cc = 0xC7;
    return false;
  }
  rsp.cc = psuAnswer(s, req.data[1]);
  return rsp.cc == 0;
}

void readings(State& s, const Request& req, Response& rsp) {
  if (!instanceOk(s, req, 2, rsp)) return;
  uint32_t now = clockOf(s);
  Bytes& d = rsp.data;
  le32(d, s.getU("power.cumul_start", now - 86400));
  le32(d, s.getU("power.cumul", 0x00012345));
  le32(d, 0);
  le32(d, s.getU("power.peak_amp_time", now - 3600));
  le16(d, s.getU("power.peak_amp", amps(baseOf(s) + 45)));
  le32(d, s.getU("power.peak_time", now - 3600));
  le16(d, s.getU("power.peak", baseOf(s) + 45));
  le16(d, 0);
}

void clearReadings(State& s, const Request& req, Response& rsp) {
  if (!instanceOk(s, req, 3, rsp)) return;
  uint8_t type = req.data[2];
  if (type < 1 || type > 3) {
    rsp.cc = 0xCC;
    return;
  }
  uint32_t now = clockOf(s), p = present(s);
  if (type & 1) {
    s.setU("power.cumul", 0);
    s.setU("power.cumul_start", now);
  }
  if (type & 2) {
    s.setU("power.peak", p);
    s.setU("power.peak_time", now);
    s.setU("power.peak_amp", amps(p));
    s.setU("power.peak_amp_time", now);
  }
}

void presentReadings(State& s, const Request& req, Response& rsp) {
  if (!instanceOk(s, req, 2, rsp)) return;
  s.setU("power.tick", s.getU("power.tick") + 1);
  uint32_t p = present(s);
  le16(rsp.data, p);
  le16(rsp.data, amps(p));
  le32(rsp.data, 0);
}

void supplyInfo(State& s, const Request& req, Response& rsp) {
  if (!instanceOk(s, req, 2, rsp)) return;
  uint8_t n = req.data[1];
  Bytes& d = rsp.data;
  le16(d, s.getU(psuKey(n, "max_in"), 1100));
  le16(d, amps(present(s)) / 2);
  d.resize(10, 0);
  std::string fw = s.get(psuKey(n, "fw"), "07.2B.1" + std::to_string(n));
  fw.resize(8, '\0');
  d.insert(d.end(), fw.begin(), fw.end());
  d.push_back(uint8_t(s.getU(psuKey(n, "type"), 0)));
  le16(d, s.getU(psuKey(n, "max_out"), 1000));
  d.push_back(uint8_t(s.getU(psuKey(n, "status"), 0x01)));
  d.resize(25, 0);
}

void capSwitch(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 2) {
    rsp.cc = 0xC7;
    return;
  }
  if (req.data[0] == 0x00) {
    if (req.data[1] > 1) {
      rsp.cc = 0xCC;
      return;
    }
    s.setU("power.cap_enabled", req.data[1]);
  } else if (req.data[0] == 0x01) {
    rsp.data = {uint8_t(s.getU("power.cap_enabled") & 1)};
  } else {
    rsp.cc = 0xCC;
  }
}

void headroom(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  uint32_t max = capMax(s), p = present(s), peak = s.getU("power.peak", baseOf(s) + 45);
  le16(rsp.data, max > p ? max - p : 0);
  le16(rsp.data, max > peak ? max - peak : 0);
  rsp.data.push_back(0);
}

const HandlerRow rows[] = {
    {0x06, 0x59, "Get System Info Parameters", getParam}, {0x06, 0x58, "Set System Info Parameters", setParam},
    {0x30, 0x9C, "Get Power Readings", readings},         {0x30, 0x9D, "Clear Power Readings", clearReadings},
    {0x30, 0xB0, "Get Power Supply Info", supplyInfo},    {0x30, 0xB3, "Get Present Power", presentReadings},
    {0x30, 0xBA, "Power Cap Switch", capSwitch},          {0x30, 0xBB, "Get Power Headroom", headroom},
};

}  // namespace

const Area kAreaPower = {"power", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
