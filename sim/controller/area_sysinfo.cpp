// System information parameters (Get/Set System Info Parameters, 06h/59h and
// 06h/58h). Each parameter is one row of the parameter table below; a
// parameter without a row answers 80h (parameter not supported).
#include "areas.h"

namespace kivsim {

static const uint8_t kRevision = 0x11;

// FEh: power supply redundancy. The read gives the capabilities in its second
// and the policy in its fourth data byte; a write carries the new policy in
// its second data byte.
static void getRedundancy(State& s, const Request&, Response& rsp) {
  if (!s.getU("psu.supported")) { rsp.cc = 0x80; return; }
  rsp.data = {kRevision, 0x00, uint8_t(s.getU("psu.caps")), 0x00, uint8_t(s.getU("psu.policy")), 0x00};
}

static void setRedundancy(State& s, const Request& req, Response& rsp) {
  if (!s.getU("psu.supported")) { rsp.cc = 0x80; return; }
  if (req.data.size() != 6) { rsp.cc = 0xC7; return; }
  uint8_t policy = req.data[2];
  uint8_t caps = uint8_t(s.getU("psu.caps"));
  bool oneBit = policy && !(policy & (policy - 1));
  if (!oneBit || !(policy & caps)) { rsp.cc = 0xCC; return; }
  s.setU("psu.policy", policy);
}

// DAh: the list of MAC addresses. With length 0 the read gives the list's byte
// count; otherwise 16 bytes from the offset (zero beyond the list).
static void getMacList(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) { rsp.cc = 0xC7; return; }
  Bytes list = s.getBytes("sysinfo.mac_list");
  uint8_t offset = req.data[4], length = req.data[5];
  if (length == 0) {
    rsp.data = {kRevision, uint8_t(list.size() > 255 ? 255 : list.size())};
    return;
  }
  if (length > 16) { rsp.cc = 0xC9; return; }
  rsp.data.push_back(kRevision);
  for (size_t i = 0; i < 16; ++i) {
    size_t at = size_t(offset) + i;
    rsp.data.push_back(at < list.size() ? list[at] : 0);
  }
}

struct SysInfoParam {
  uint8_t selector;
  Handler get;  // request data: get-revision byte, selector, set, block[, more]
  Handler set;  // request data: selector, parameter data
};

static const SysInfoParam params[] = {
    {0xFE, getRedundancy, setRedundancy},
    {0xDA, getMacList, nullptr},
};

static const SysInfoParam* findParam(uint8_t selector) {
  for (const auto& p : params)
    if (p.selector == selector) return &p;
  return nullptr;
}

static void getSysInfoParam(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 4) { rsp.cc = 0xC7; return; }
  const SysInfoParam* p = findParam(req.data[1]);
  if (!p || !p->get) { rsp.cc = 0x80; return; }
  if (req.data[0] & 0x80) {  // revision only
    rsp.data = {kRevision};
    return;
  }
  p->get(s, req, rsp);
}

static void setSysInfoParam(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 2) { rsp.cc = 0xC7; return; }
  const SysInfoParam* p = findParam(req.data[0]);
  if (!p || !p->set) { rsp.cc = 0x80; return; }
  p->set(s, req, rsp);
}

static const HandlerRow rows[] = {
    {0x06, 0x59, "Get System Info Parameters", getSysInfoParam},
    {0x06, 0x58, "Set System Info Parameters", setSysInfoParam},
};

const Area kAreaSysInfo = {"sysinfo", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
