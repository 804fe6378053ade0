// Chassis: system boot options (00h/08h set, 00h/09h get).
#include "areas.h"

namespace kivsim {

// The sizes checked count the selector byte: 6 is the selector and five bytes of flags, stored
// without it.
static void setBootOptions(State& s, const Request& req, Response& rsp) {
  if (req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  // The top bit is masked off, so 85h sets the boot flags just as 05h does.
  switch (req.data[0] & 0x7F) {
    case 0x05:  // boot flags
      if (req.data.size() != 6) {
        rsp.cc = 0xC7;
        return;
      }
      s.setBytes("boot.flags", Bytes(req.data.begin() + 1, req.data.end()));
      return;
    case 0x03:  // boot flag valid bit clearing
      if (req.data.size() != 2) {
        rsp.cc = 0xC7;
        return;
      }
      s.setU("boot.clear_override", req.data[1]);
      return;
    default:
      rsp.cc = 0x80;
  }
}

static void getBootOptions(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3) {
    rsp.cc = 0xC7;
    return;
  }
  // Only the boot flags can be read back; selector 03h, which the set command takes, gets 80h
  // here.
  if ((req.data[0] & 0x7F) != 0x05) {
    rsp.cc = 0x80;
    return;
  }
  Bytes flags = s.getBytes("boot.flags");
  // Keeps the reply at seven bytes whatever length is stored, filling with zeros.
  flags.resize(5);
  rsp.data = {0x01, 0x05};  // parameter version, parameter valid + selector
  rsp.data.insert(rsp.data.end(), flags.begin(), flags.end());
}

static const HandlerRow rows[] = {
    {0x00, 0x08, "Set System Boot Options", setBootOptions},
    {0x00, 0x09, "Get System Boot Options", getBootOptions},
};

const Area kAreaChassis = {"chassis", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
