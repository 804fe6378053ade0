// Channel access (06h/40h set, 06h/41h get) and the channel security keys
// (06h/56h, write-only here).
//
// chanacc.C.nv and chanacc.C.v: the non-volatile and volatile copies, each
// the access byte (bits 5-0) and the privilege limit byte (bits 3-0).
// key.C.K: key K of channel C, stored and never read back.
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static bool validChannel(const State& s, uint8_t channel) {
  Bytes m;
  return fromHex(s.get("chan." + std::to_string(channel), "-"), m) && m.size() == 1;
}

static std::string accessKey(uint8_t channel, bool nv) {
  return "chanacc." + std::to_string(channel) + (nv ? ".nv" : ".v");
}

static Bytes accessOf(const State& s, uint8_t channel, bool nv) {
  Bytes b = areaBytes(s, accessKey(channel, nv));
  b.resize(2);
  return b;
}

// Bits 7-6 of each byte: 00b leave, 01b non-volatile, 10b volatile, 11b reserved.
static void setChannelAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, access = req.data[1], limits = req.data[2];
  if (!validChannel(s, channel) || (access >> 6) == 3 || (limits >> 6) == 3) {
    rsp.cc = 0xCC;
    return;
  }
  if ((limits & 0xC0) && (limits & 0x0F) == 0) {
    rsp.cc = 0xCC;
    return;
  }  // no such privilege
  for (bool nv : {true, false}) {
    uint8_t want = nv ? 1 : 2;
    Bytes cur = accessOf(s, channel, nv);
    if ((access >> 6) == want) cur[0] = access & 0x3F;
    if ((limits >> 6) == want) cur[1] = limits & 0x0F;
    s.setBytes(accessKey(channel, nv), cur);
  }
}

static void getChannelAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, which = req.data[1] >> 6;
  if (!validChannel(s, channel) || (which != 1 && which != 2)) {
    rsp.cc = 0xCC;
    return;
  }
  rsp.data = accessOf(s, channel, which == 1);
}

// Operations: 0 read (refused: the keys are write-only), 1 set, 2 lock.
static void setChannelSecurityKeys(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 3) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, op = req.data[1] & 0x03, id = req.data[2];
  if (!validChannel(s, channel) || (id != 0 && id != 1) || op == 0 || op == 3) {
    rsp.cc = 0xCC;
    return;
  }
  if (op == 1) {
    if (req.data.size() != 3 + 20) {
      rsp.cc = 0xC7;
      return;
    }
    s.setBytes("key." + std::to_string(channel) + "." + std::to_string(id),
               Bytes(req.data.begin() + 3, req.data.end()));
  }
  rsp.data = {0x00};  // lock status: not lockable
}

static const HandlerRow rows[] = {
    {0x06, 0x40, "Set Channel Access", setChannelAccess},
    {0x06, 0x41, "Get Channel Access", getChannelAccess},
    {0x06, 0x56, "Set Channel Security Keys", setChannelSecurityKeys},
};

const Area kAreaChannel = {"channel", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
