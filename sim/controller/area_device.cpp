// Controller identity: Get Device ID, Get Channel Info, and the sensors this
// simulator reads (70h, the controller type sensor; 74h, power supply redundancy).
#include "areas.h"

#include "common/kiv_iana.h"

namespace kivsim {

static void getDeviceId(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  uint32_t manufacturer = s.getU("id.manufacturer", kKivIanaEnterpriseNumber);
  uint32_t product = s.getU("id.product");
  rsp.data = {uint8_t(s.getU("id.device_id")), uint8_t(s.getU("id.device_rev")), uint8_t(s.getU("id.fw_major") & 0x7F),
              uint8_t(s.getU("id.fw_minor")), uint8_t(s.getU("id.ipmi_version")), uint8_t(s.getU("id.device_support")),
              uint8_t(manufacturer), uint8_t(manufacturer >> 8), uint8_t(manufacturer >> 16), uint8_t(product),
              uint8_t(product >> 8),
              // auxiliary firmware revision: the build number in its second byte
              0x00, uint8_t(s.getU("id.fw_build")), 0x00, 0x00};
}

static void getChannelInfo(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F;
  Bytes medium;
  std::string v = s.get("chan." + std::to_string(channel), "-");
  if (v == "-" || !fromHex(v, medium) || medium.size() != 1) {
    rsp.cc = 0xCC;
    return;
  }
  uint8_t protocol = medium[0] == 0x04 ? 0x01 : (medium[0] == 0x05 ? 0x05 : 0x01);
  rsp.data = {channel, medium[0], protocol, 0x80, 0xF2, 0x1B, 0x00, 0x00, 0x00};
}

static void getSensorReading(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  switch (req.data[0]) {
    case 0x70:  // controller type sensor: byte 2 is the type code
      rsp.data = {0x00, 0xC0, uint8_t(s.getU("id.type_code")), 0x00};
      return;
    case 0x74:  // power supply redundancy: reading, flags, state bits
      rsp.data = s.getBytes("psu.sensor");
      return;
    default:
      rsp.cc = 0xCB;  // no such sensor
  }
}

static const HandlerRow rows[] = {
    {0x06, 0x01, "Get Device ID", getDeviceId},
    {0x06, 0x42, "Get Channel Info", getChannelInfo},
    {0x04, 0x2D, "Get Sensor Reading", getSensorReading},
};

const Area kAreaDevice = {"device", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
