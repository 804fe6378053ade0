// Platform event filtering (netfn 04h): Set/Get PEF Configuration Parameters
// (12h/13h) and Alert Immediate (16h).
//
// pef.filters: the size of the event filter table (at most 39);
// pef.filter.N (N = 1..size): the 20 entry bytes; pef.policy.N (N = 1..8):
// policy, channel/destination and alert string key; pef.alerts: the
// (channel, destination, alert string) triples of every alert sent.
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static const uint8_t kPefRevision = 0x11;
static const unsigned kMaxFilters = 39, kPolicies = 8;

static unsigned filterCount(const State& s) {
  unsigned n = unsigned(std::stoul("0" + areaGet(s, "pef.filters", "0"), nullptr, 16));
  return n > kMaxFilters ? kMaxFilters : n;
}

// Parameters: 6 event filter table (20 bytes per set), 9 alert policy table
// (3 bytes per set). Request data: parameter, set selector, block selector.
static void getPef(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t parameter = req.data[0] & 0x7F, set = req.data[1];
  std::string key;
  size_t length = 0;
  if (parameter == 6) {
    if (set < 1 || set > filterCount(s)) {
      rsp.cc = 0xC9;
      return;
    }
    key = "pef.filter." + std::to_string(set);
    length = 20;
  } else if (parameter == 9) {
    if (set < 1 || set > kPolicies) {
      rsp.cc = 0xC9;
      return;
    }
    key = "pef.policy." + std::to_string(set);
    length = 3;
  } else {
    rsp.cc = 0x80;
    return;
  }
  Bytes value = areaBytes(s, key);
  value.resize(length);
  rsp.data = {kPefRevision, set};
  rsp.data.insert(rsp.data.end(), value.begin(), value.end());
}

// Request data: parameter, set selector, entry bytes.
static void setPef(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t parameter = req.data[0], set = req.data[1];
  Bytes value(req.data.begin() + 2, req.data.end());
  if (parameter == 6) {
    if (value.size() != 20) {
      rsp.cc = 0xC7;
      return;
    }
    if (set < 1 || set > filterCount(s)) {
      rsp.cc = 0xC9;
      return;
    }
    s.setBytes("pef.filter." + std::to_string(set), value);
  } else if (parameter == 9) {
    if (value.size() != 3) {
      rsp.cc = 0xC7;
      return;
    }
    if (set < 1 || set > kPolicies) {
      rsp.cc = 0xC9;
      return;
    }
    s.setBytes("pef.policy." + std::to_string(set), value);
  } else {
    rsp.cc = 0x80;
  }
}

// Request data: channel, destination selector, alert string selector.
static void alertImmediate(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes m;
  uint8_t channel = req.data[0] & 0x0F, dest = req.data[1] & 0x0F;
  if (!fromHex(s.get("chan." + std::to_string(channel), "-"), m) || m.size() != 1 || m[0] != 0x04 || dest > 4) {
    rsp.cc = 0xCC;
    return;
  }
  Bytes log = areaBytes(s, "pef.alerts");
  log.insert(log.end(), req.data.begin(), req.data.end());
  s.setBytes("pef.alerts", log);
  rsp.data = {0x00};  // alert immediate status: normal end
}

static const HandlerRow rows[] = {
    {0x04, 0x12, "Set PEF Configuration Parameters", setPef},
    {0x04, 0x13, "Get PEF Configuration Parameters", getPef},
    {0x04, 0x16, "Alert Immediate", alertImmediate},
};

const Area kAreaPef = {"pef", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
