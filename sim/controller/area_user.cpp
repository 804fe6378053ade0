// IPMI users (netfn 06h): Set/Get User Access (43h/44h), Set/Get User Name
// (45h/46h), Set User Password (47h), Get Session Info (3Dh), Set/Get User
// Payload Access (4Ch/4Dh).
//
// Per user N (1..16): user.N.name (16 bytes), user.N.password (16 or 20
// bytes: its length is its form), user.N.enable.C (per channel: "enabled",
// "disabled" or "not stated"), user.N.access.C (per channel: bit 6 callback only, bit 5
// link authentication, bit 4 IPMI messaging, bits 3-0 privilege limit) and
// user.N.payload.C (the 4 payload access bytes).
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static const unsigned kMaxUsers = 16;

static bool validUser(uint8_t id) { return id >= 1 && id <= kMaxUsers; }
static std::string userKey(unsigned id, const char* what) { return "user." + std::to_string(id) + "." + what; }
static std::string userKey(unsigned id, const char* what, unsigned channel) {
  return userKey(id, what) + "." + std::to_string(channel);
}
// A channel that exists (its medium type is stated).
static bool validChannel(const State& s, uint8_t channel) {
  Bytes m;
  return fromHex(s.get("chan." + std::to_string(channel & 0x0F), "-"), m) && m.size() == 1;
}

static void setUserAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 3 && req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t req1 = req.data[0], id = req.data[1] & 0x3F, limits = req.data[2];
  uint8_t channel = req1 & 0x0F;
  if (!validUser(id) || !validChannel(s, channel)) {
    rsp.cc = 0xCC;
    return;
  }
  std::string key = userKey(id, "access", channel);
  Bytes cur = areaBytes(s, key);
  uint8_t access = cur.size() == 1 ? cur[0] : 0;
  if (req1 & 0x80) access = uint8_t((access & 0x0F) | (req1 & 0x70));
  access = uint8_t((access & 0xF0) | (limits & 0x0F));
  s.setBytes(key, {access});
}

static void getUserAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, id = req.data[1] & 0x3F;
  if (!validUser(id) || !validChannel(s, channel)) {
    rsp.cc = 0xCC;
    return;
  }
  unsigned enabled = 0;
  for (unsigned u = 1; u <= kMaxUsers; ++u)
    if (areaGet(s, userKey(u, "enable", channel)) == "enabled") ++enabled;
  std::string state = areaGet(s, userKey(id, "enable", channel), "not stated");
  uint8_t stateBits = state == "enabled" ? 0x40 : (state == "disabled" ? 0x80 : 0x00);
  Bytes cur = areaBytes(s, userKey(id, "access", channel));
  uint8_t access = cur.size() == 1 ? cur[0] : 0x0F;  // no access
  rsp.data = {uint8_t(kMaxUsers), uint8_t(stateBits | enabled), 0x01, access};
}

static void setUserName(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 17) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t id = req.data[0] & 0x3F;
  if (!validUser(id) || id == 1) {
    rsp.cc = 0xCC;
    return;
  }  // user 1 has a fixed (empty) name
  s.setBytes(userKey(id, "name"), Bytes(req.data.begin() + 1, req.data.end()));
}

static void getUserName(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 1) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t id = req.data[0] & 0x3F;
  if (!validUser(id)) {
    rsp.cc = 0xCC;
    return;
  }
  Bytes name = areaBytes(s, userKey(id, "name"));
  name.resize(16);
  rsp.data = name;
}

// Operations: 0 disable, 1 enable, 2 set password, 3 test password. Bit 7 of
// the user byte selects the 20-byte form of the password.
static void setUserPassword(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t id = req.data[0] & 0x3F, op = req.data[1] & 0x03;
  size_t form = (req.data[0] & 0x80) ? 20 : 16;
  if (!validUser(id)) {
    rsp.cc = 0xCC;
    return;
  }
  if (op <= 1) {
    if (req.data.size() != 2) {
      rsp.cc = 0xC7;
      return;
    }
    for (uint8_t c = 1; c <= 7; ++c)  // the operation names no channel: every channel
      if (validChannel(s, c)) s.set(userKey(id, "enable", c), op ? "enabled" : "disabled");
    return;
  }
  if (req.data.size() != 2 + form) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes given(req.data.begin() + 2, req.data.end());
  if (op == 2) {
    s.setBytes(userKey(id, "password"), given);
    return;
  }
  Bytes stored = areaBytes(s, userKey(id, "password"));
  if (stored.empty()) stored.assign(16, 0);
  if (stored.size() != form) {
    rsp.cc = 0x81;
    return;
  }                                    // wrong password size
  if (stored != given) rsp.cc = 0x80;  // wrong password
}

static void getSessionInfo(State& s, const Request& req, Response& rsp) {
  if (req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes info = areaBytes(s, "session.info");
  info.resize(3);
  if (req.data[0] != 0 && req.data[0] > (info[2] & 0x3F)) {
    rsp.cc = 0xCB;
    return;
  }  // no such session
  rsp.data = info;
}

static void setUserPayloadAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, id = req.data[1] & 0x3F, op = req.data[1] >> 6;
  if (!validUser(id) || !validChannel(s, channel) || op > 1) {
    rsp.cc = 0xCC;
    return;
  }
  std::string key = userKey(id, "payload", channel);
  Bytes cur = areaBytes(s, key);
  cur.resize(4);
  for (size_t i = 0; i < 4; ++i)
    cur[i] = op == 0 ? uint8_t(cur[i] | req.data[2 + i]) : uint8_t(cur[i] & ~req.data[2 + i]);
  s.setBytes(key, cur);
}

static void getUserPayloadAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F, id = req.data[1] & 0x3F;
  if (!validUser(id) || !validChannel(s, channel)) {
    rsp.cc = 0xCC;
    return;
  }
  Bytes cur = areaBytes(s, userKey(id, "payload", channel));
  cur.resize(4);
  rsp.data = cur;
}

static const HandlerRow rows[] = {
    {0x06, 0x43, "Set User Access", setUserAccess},
    {0x06, 0x44, "Get User Access", getUserAccess},
    {0x06, 0x45, "Set User Name", setUserName},
    {0x06, 0x46, "Get User Name", getUserName},
    {0x06, 0x47, "Set User Password", setUserPassword},
    {0x06, 0x3D, "Get Session Info", getSessionInfo},
    {0x06, 0x4C, "Set User Payload Access", setUserPayloadAccess},
    {0x06, 0x4D, "Get User Payload Access", getUserPayloadAccess},
};

const Area kAreaUser = {"user", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
