// The managed system: Get Watchdog Timer (06h/25h), Get Chassis Status
// (00h/01h), Chassis Control (00h/02h) and FRU inventory (0Ah/10h area info,
// 0Ah/11h read).
//
// watchdog: the 8 response bytes; chassis.status: the 4 response bytes;
// chassis.controls: every control byte received, in order; fru.D: the FRU
// image of device D.
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static void getWatchdog(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes w = areaBytes(s, "watchdog");
  w.resize(8);
  rsp.data = w;
}

static void getChassisStatus(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes c = areaBytes(s, "chassis.status");
  c.resize(4);
  rsp.data = c;
}

// 0 power down, 1 power up, 2 power cycle, 3 hard reset, 4 pulse diagnostic
// interrupt, 5 soft shutdown; the power state follows.
static void chassisControl(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t control = req.data[0] & 0x0F;
  if (control > 5 || (req.data[0] & 0xF0)) {
    rsp.cc = 0xCC;
    return;
  }
  Bytes log = areaBytes(s, "chassis.controls");
  log.push_back(req.data[0]);
  s.setBytes("chassis.controls", log);
  Bytes c = areaBytes(s, "chassis.status");
  c.resize(4);
  if (control == 0 || control == 5) c[0] &= 0xFE;
  if (control == 1) c[0] |= 0x01;
  s.setBytes("chassis.status", c);
}

static Bytes fruOf(const State& s, const Request& req, Response& rsp) {
  Bytes img = areaBytes(s, "fru." + std::to_string(req.data[0]));
  if (img.empty()) rsp.cc = 0xCB;  // no such FRU device
  return img;
}

static void getFruAreaInfo(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes img = fruOf(s, req, rsp);
  if (rsp.cc) return;
  rsp.data = {uint8_t(img.size()), uint8_t(img.size() >> 8), 0x00};
}

// Request: device, offset (little-endian), count (at most 32).
static void readFru(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes img = fruOf(s, req, rsp);
  if (rsp.cc) return;
  size_t offset = size_t(req.data[1] | (req.data[2] << 8)), count = req.data[3];
  if (count == 0 || count > 32) {
    rsp.cc = 0xC9;
    return;
  }
  if (offset >= img.size()) {
    rsp.cc = 0xC9;
    return;
  }
  if (offset + count > img.size()) count = img.size() - offset;
  rsp.data = {uint8_t(count)};
  rsp.data.insert(rsp.data.end(), img.begin() + long(offset), img.begin() + long(offset + count));
}

static const HandlerRow rows[] = {
    {0x06, 0x25, "Get Watchdog Timer", getWatchdog}, {0x00, 0x01, "Get Chassis Status", getChassisStatus},
    {0x00, 0x02, "Chassis Control", chassisControl}, {0x0A, 0x10, "Get FRU Inventory Area Info", getFruAreaInfo},
    {0x0A, 0x11, "Read FRU Data", readFru},
};

const Area kAreaSystem = {"system", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
