// The controller maker's direct requests on OEM netfn 30h: chassis-assigned
// MAC address (C9h), LAN-on-motherboard status (C1h), NIC selection (25h).
#include "areas.h"

namespace kivsim {

static void getChassisMac(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  if (req.data[0] != 0x01) {
    rsp.cc = 0xCC;
    return;
  }
  Bytes mac = s.getBytes("oem.chassis_mac");
  mac.resize(6);
  rsp.data = {0x01, 0x06};
  rsp.data.insert(rsp.data.end(), mac.begin(), mac.end());
  rsp.data.resize(32, 0);  // the controller answers 32 data bytes
}

static void getLomStatus(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes v = s.getBytes(req.data[0] == 0 ? "oem.lom.0" : req.data[0] == 2 ? "oem.lom.2" : "oem.lom.other");
  v.resize(2);
  rsp.data = {v[0], v[1], 0x00};
}

static void getNicSelection(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  rsp.data = {uint8_t(s.getU("oem.nic_selection")), 0x00};
}

static const HandlerRow rows[] = {
    {0x30, 0xC9, "Get Chassis Assigned MAC", getChassisMac},
    {0x30, 0xC1, "Get LOM Status", getLomStatus},
    {0x30, 0x25, "Get NIC Selection", getNicSelection},
};

const Area kAreaOem = {"oem", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
