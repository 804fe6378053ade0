// System information parameters (Get/Set System Info Parameters, 06h/59h and
// 06h/58h). Each parameter is one row of the parameter table below; a
// parameter without a row answers 80h (parameter not supported).
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static const uint8_t kRevision = 0x11;

// FEh: power supply redundancy. The read gives the capabilities in its second
// and the policy in its fourth data byte; a write carries the new policy in
// its second data byte.
static void getRedundancy(State& s, const Request&, Response& rsp) {
  if (!s.getU("psu.supported")) {
    rsp.cc = 0x80;
    return;
  }
  rsp.data = {kRevision, 0x00, uint8_t(s.getU("psu.caps")), 0x00, uint8_t(s.getU("psu.policy")), 0x00};
}

static void setRedundancy(State& s, const Request& req, Response& rsp) {
  if (!s.getU("psu.supported")) {
    rsp.cc = 0x80;
    return;
  }
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t policy = req.data[2];
  uint8_t caps = uint8_t(s.getU("psu.caps"));
  bool oneBit = policy && !(policy & (policy - 1));
  if (!oneBit || !(policy & caps)) {
    rsp.cc = 0xCC;
    return;
  }
  s.setU("psu.policy", policy);
}

// DAh: the list of MAC addresses. With length 0 the read gives the list's byte
// count; otherwise 16 bytes from the offset (zero beyond the list).
static void getMacList(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes list = s.getBytes("sysinfo.mac_list");
  uint8_t offset = req.data[4], length = req.data[5];
  if (length == 0) {
    rsp.data = {kRevision, uint8_t(list.size() > 255 ? 255 : list.size())};
    return;
  }
  if (length > 16) {
    rsp.cc = 0xC9;
    return;
  }
  rsp.data.push_back(kRevision);
  for (size_t i = 0; i < 16; ++i) {
    size_t at = size_t(offset) + i;
    rsp.data.push_back(at < list.size() ? list[at] : 0);
  }
}

// Parameters of the system interface area. A value of "-" answers 80h.
static bool unsupported(const State& s, const std::string& key, Response& rsp) {
  if (areaGet(s, key) != "-") return false;
  rsp.cc = 0x80;
  return true;
}

// String parameters 1, 2, 4 and D1h: sysinfo.str.<parameter> holds the value
// (encoding, length byte, characters); set selector k reads its 16 bytes from
// 16k on (zeros past the value).
static void getString(State& s, const Request& req, Response& rsp) {
  std::string key = "sysinfo.str." + std::to_string(req.data[1]);
  if (unsupported(s, key, rsp)) return;
  Bytes value = areaBytes(s, key);
  uint8_t set = req.data[2];
  if (set > 15) {
    rsp.cc = 0xC9;
    return;
  }
  rsp.data = {kRevision, set};
  for (size_t i = 0; i < 16; ++i) {
    size_t at = size_t(set) * 16 + i;
    rsp.data.push_back(at < value.size() ? value[at] : 0);
  }
}

// C5h (system tag: length byte and 7 characters) and F4h (system revision).
static void getFixed(State& s, Response& rsp, const char* key, size_t length) {
  if (unsupported(s, key, rsp)) return;
  Bytes value = areaBytes(s, key);
  value.resize(length);
  rsp.data = {kRevision};
  rsp.data.insert(rsp.data.end(), value.begin(), value.end());
}
static void getTag(State& s, const Request&, Response& rsp) { getFixed(s, rsp, "sysinfo.tag", 8); }
static void getRevisionParam(State& s, const Request&, Response& rsp) { getFixed(s, rsp, "sysinfo.revision", 1); }

// F0h: the IPv6 alert destination of block selector 1..4, kept as its text in
// sysinfo.ipv6alert.<destination>. Set 0 carries data byte 1 = length + 3 and
// the first 11 characters from data byte 5; sets 1 and on 16 characters each.
static bool ipv6Destination(const Request& req, size_t blockAt, Response& rsp, std::string& key) {
  uint8_t dest = req.data[blockAt];
  if (dest < 1 || dest > 4) {
    rsp.cc = 0xC9;
    return false;
  }
  key = "sysinfo.ipv6alert." + std::to_string(dest);
  return true;
}

static void getIpv6Alert(State& s, const Request& req, Response& rsp) {
  std::string key;
  if (!ipv6Destination(req, 3, rsp, key)) return;
  Bytes text = areaBytes(s, key);
  uint8_t set = req.data[2];
  rsp.data = {kRevision, set, req.data[3]};
  Bytes data(16, 0);
  if (set == 0) {
    data[1] = text.empty() ? 0 : uint8_t(text.size() + 3);
    for (size_t i = 0; i < 11 && i < text.size(); ++i) data[5 + i] = text[i];
  } else {
    size_t from = 11 + size_t(set - 1) * 16;
    if (from >= text.size()) {
      rsp.cc = 0xC9;
      return;
    }
    for (size_t i = 0; i < 16 && from + i < text.size(); ++i) data[i] = text[from + i];
  }
  rsp.data.insert(rsp.data.end(), data.begin(), data.end());
}

static void setIpv6Alert(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 3) {
    rsp.cc = 0xC7;
    return;
  }
  std::string key;
  if (!ipv6Destination(req, 2, rsp, key)) return;
  uint8_t set = req.data[1];
  Bytes data(req.data.begin() + 3, req.data.end());
  Bytes text = areaBytes(s, key);
  if (set == 0) {
    if (data.size() < 5 || data.size() > 16 || data[1] < 3) {
      rsp.cc = 0xC7;
      return;
    }
    size_t total = size_t(data[1]) - 3, here = data.size() - 5;
    if (here > total) {
      rsp.cc = 0xCC;
      return;
    }
    text.assign(total, 0);
    for (size_t i = 0; i < here; ++i) text[i] = data[5 + i];
  } else {
    size_t from = 11 + size_t(set - 1) * 16;
    if (data.empty() || data.size() > 16 || from + data.size() > text.size()) {
      rsp.cc = 0xCC;
      return;
    }
    for (size_t i = 0; i < data.size(); ++i) text[from + i] = data[i];
  }
  s.setBytes(key, text);
}

struct SysInfoParam {
  uint8_t selector;
  Handler get;  // request data: get-revision byte, selector, set, block[, more]
  Handler set;  // request data: selector, parameter data
};

static const SysInfoParam params[] = {
    {0xFE, getRedundancy, setRedundancy},
    {0xDA, getMacList, nullptr},
    {0x01, getString, nullptr},
    {0x02, getString, nullptr},
    {0x04, getString, nullptr},
    {0xD1, getString, nullptr},
    {0xC5, getTag, nullptr},
    {0xF4, getRevisionParam, nullptr},
    {0xF0, getIpv6Alert, setIpv6Alert},
};

static const SysInfoParam* findParam(uint8_t selector) {
  for (const auto& p : params)
    if (p.selector == selector) return &p;
  return nullptr;
}

static void getSysInfoParam(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 4) {
    rsp.cc = 0xC7;
    return;
  }
  const SysInfoParam* p = findParam(req.data[1]);
  if (!p || !p->get) {
    rsp.cc = 0x80;
    return;
  }
  if (req.data[0] & 0x80) {  // revision only
    rsp.data = {kRevision};
    return;
  }
  p->get(s, req, rsp);
}

static void setSysInfoParam(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 2) {
    rsp.cc = 0xC7;
    return;
  }
  const SysInfoParam* p = findParam(req.data[0]);
  if (!p || !p->set) {
    rsp.cc = 0x80;
    return;
  }
  p->set(s, req, rsp);
}

static const HandlerRow rows[] = {
    {0x06, 0x59, "Get System Info Parameters", getSysInfoParam},
    {0x06, 0x58, "Set System Info Parameters", setSysInfoParam},
};

const Area kAreaSysInfo = {"sysinfo", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
