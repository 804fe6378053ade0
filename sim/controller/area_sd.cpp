// The SD card (OEM 30h/A4h TapvolSDCommand): one state machine of the card,
// its partitions, the boot partition and the progress of the long operations.
// The first request data byte selects the sub-command.
//
// Keys (hexadecimal; a missing key reads as its default):
//   sd.present (1), sd.enabled (1), sd.initialised (1), sd.wp (0), sd.health (0),
//   sd.size (MB, 7A0h)
//   sd.part.<i>.size           partition i exists while this key is present
//   sd.part.<i>.label          six bytes; .emu, .format, .access, .attach
//   sd.boot                    index of the boot partition, 0 none
//   sd.op.<i>, sd.pct.<i>      operation and percent of the last long operation
//                              of partition i (0: the card); each progress
//                              query moves the percent on by sd.step (19h)
//   sd.cc                      a completion code every request answers (tests)
// Card refusals answer completion code 0 with the card status code in reply
// byte 0: 1 not present, 4 not enabled, 7 not initialised, 8 no such
// partition, 9 no space, 14 duplicate label (or index in use), 2 busy (a
// request refused while a long operation runs; 26, "in progress", is only the
// progress query's answer for a running operation).
#include "areas.h"

#include <string>

namespace kivsim {

namespace {

enum : uint8_t {
  kNotPresent = 1,
  kNotEnabled = 4,
  kNotInitialised = 7,
  kNoPartition = 8,
  kNoSpace = 9,
  kDuplicate = 14,
  kPending = 26,
  kBusy = 2,
};

std::string pk(unsigned i, const char* what) { return "sd.part." + std::to_string(i) + "." + what; }
std::string opKey(unsigned i) { return "sd.op." + std::to_string(i); }
std::string pctKey(unsigned i) { return "sd.pct." + std::to_string(i); }

bool exists(const State& s, unsigned i) { return i >= 1 && i <= 16 && s.has(pk(i, "size")); }

void le32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

Bytes labelOf(const State& s, unsigned i) {
  Bytes l = s.getBytes(pk(i, "label"));
  l.resize(6, 0);
  return l;
}

uint32_t used(const State& s) {
  uint32_t n = 0;
  for (unsigned i = 1; i <= 16; ++i)
    if (exists(s, i)) n += s.getU(pk(i, "size"));
  return n;
}

// A long operation still running anywhere on the card.
bool busy(const State& s) {
  for (unsigned i = 0; i <= 16; ++i)
    if (s.has(opKey(i)) && s.getU(pctKey(i)) < 100) return true;
  return false;
}

void startOp(State& s, unsigned i, uint8_t op, uint32_t pct) {
  s.setU(opKey(i), op);
  s.setU(pctKey(i), pct);
}

// The card state a partition or card command needs: 0 or the status code.
uint8_t cardReady(const State& s) {
  if (!s.getU("sd.present", 1)) return kNotPresent;
  if (!s.getU("sd.enabled", 1)) return kNotEnabled;
  if (!s.getU("sd.initialised", 1)) return kNotInitialised;
  return 0;
}

// The reply of a refusal or of a command with nothing to return: the status
// code followed by zero bytes, `size` reply bytes in all.
void status(Response& rsp, uint8_t code, size_t size) {
  rsp.data.assign(size, 0);
  rsp.data[0] = code;
}

uint16_t maskOf(const Request& req) { return uint16_t((req.data[1] << 8) | req.data[2]); }

// Every partition of a mask must exist.
bool maskOk(const State& s, uint16_t mask) {
  if (!mask) return false;
  for (unsigned i = 1; i <= 16; ++i)
    if ((mask & (1u << (i - 1))) && !exists(s, i)) return false;
  return true;
}

void cardInfo(State& s, const Request&, Response& rsp) {
  bool present = s.getU("sd.present", 1);
  if (!present) return status(rsp, kNotPresent, 12);
  bool init = s.getU("sd.initialised", 1);
  uint8_t flags = uint8_t((s.getU("sd.health") & 3) | 0x04 | (s.getU("sd.wp") ? 0x08 : 0) |
                          (s.getU("sd.enabled", 1) ? 0x10 : 0) | (init ? 0x80 : 0));
  uint32_t size = s.getU("sd.size", 0x7A0);
  rsp.data = {0, flags};
  le32(rsp.data, size);
  le32(rsp.data, init ? size - used(s) : 0);
  rsp.data.resize(12, 0);
}

void cardEnable(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  if (!s.getU("sd.present", 1)) return status(rsp, kNotPresent, 8);
  uint8_t v = req.data[1];
  if (v == 0 || v == 1) {
    s.setU("sd.enabled", v);
    return status(rsp, 0, 8);
  }
  if (v != 2) {
    rsp.cc = 0xCC;
    return;
  }
  if (!s.getU("sd.enabled", 1)) return status(rsp, kNotEnabled, 8);
  if (busy(s)) return status(rsp, kBusy, 8);
  // Initialising wipes the partitions and the boot choice; the card is
  // initialised when the progress reaches 100 %.
  for (unsigned i = 1; i <= 16; ++i)
    for (const char* f : {"size", "label", "emu", "format", "access", "attach"}) s.kv.erase(pk(i, f));
  for (unsigned i = 1; i <= 16; ++i) {
    s.kv.erase(opKey(i));
    s.kv.erase(pctKey(i));
  }
  s.setU("sd.boot", 0);
  s.setU("sd.initialised", 0);
  startOp(s, 0, 0x01, 0);
  status(rsp, 0, 8);
}

void partitionIndex(State& s, const Request&, Response& rsp) {
  if (uint8_t c = cardReady(s)) return status(rsp, c, 5);
  uint16_t mask = 0;
  for (unsigned i = 1; i <= 16; ++i)
    if (exists(s, i)) mask = uint16_t(mask | (1u << (i - 1)));
  rsp.data = {0, uint8_t(mask >> 8), uint8_t(mask), 0, 0};
}

void attributes(State& s, const Request& req, Response& rsp) {
  size_t size = req.data.size() == 2 ? 18 : 14;  // the label read expects 18 reply bytes
  if (req.data.size() != 2 && req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, size);
  unsigned i = req.data[1];
  if (!exists(s, i)) return status(rsp, kNoPartition, size);
  rsp.data = {0};
  Bytes l = labelOf(s, i);
  rsp.data.insert(rsp.data.end(), l.begin(), l.end());
  rsp.data.push_back(uint8_t((s.getU(pk(i, "emu")) & 7) | ((s.getU(pk(i, "access")) & 3) << 3) |
                             ((s.getU(pk(i, "attach")) & 3) << 6)));
  le32(rsp.data, s.getU(pk(i, "size")));
  rsp.data.push_back(uint8_t((s.getU(pk(i, "format")) & 7) << 5));
  rsp.data.resize(size, 0);
}

void attachDetach(State& s, const Request& req, Response& rsp, uint8_t op) {
  if (req.data.size() != 5) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, 8);
  uint16_t mask = maskOf(req);
  if (!maskOk(s, mask)) return status(rsp, kNoPartition, 8);
  for (unsigned i = 1; i <= 16; ++i)
    if (mask & (1u << (i - 1))) {
      s.setU(pk(i, "attach"), op == 0x12 ? 1 : 0);
      startOp(s, i, op, 100);
    }
  status(rsp, 0, 8);
}
void attach(State& s, const Request& req, Response& rsp) { attachDetach(s, req, rsp, 0x12); }
void detach(State& s, const Request& req, Response& rsp) { attachDetach(s, req, rsp, 0x13); }

void bootSet(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 11) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, 4);
  bool byLabel = req.data[1] == 1;
  unsigned index = req.data[2];
  if (!byLabel && index == 0) {  // reset: no first boot device on the card
    s.setU("sd.boot", 0);
    return status(rsp, 0, 4);
  }
  if (byLabel) {
    Bytes want(req.data.begin() + 3, req.data.begin() + 9);
    index = 0;
    for (unsigned i = 1; i <= 16 && !index; ++i)
      if (exists(s, i) && labelOf(s, i) == want) index = i;
  }
  if (!exists(s, index)) return status(rsp, kNoPartition, 4);
  s.setU("sd.boot", index);
  status(rsp, 0, 4);
}

void bootGet(State& s, const Request&, Response& rsp) {
  if (uint8_t c = cardReady(s)) return status(rsp, c, 12);
  unsigned index = s.getU("sd.boot");
  rsp.data = {0, uint8_t(exists(s, index) ? index : 0)};
  Bytes l = exists(s, index) ? labelOf(s, index) : Bytes(6, 0);
  rsp.data.insert(rsp.data.end(), l.begin(), l.end());
  rsp.data.resize(12, 0);
}

void create(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 15) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, 8);
  unsigned i = req.data[1];
  if (i < 1 || i > 16) return status(rsp, kNoPartition, 8);
  if (busy(s)) return status(rsp, kBusy, 8);
  Bytes label(req.data.begin() + 2, req.data.begin() + 8);
  if (exists(s, i)) return status(rsp, kDuplicate, 8);
  for (unsigned k = 1; k <= 16; ++k)
    if (exists(s, k) && labelOf(s, k) == label) return status(rsp, kDuplicate, 8);
  uint32_t size =
      uint32_t(req.data[9]) | uint32_t(req.data[10]) << 8 | uint32_t(req.data[11]) << 16 | uint32_t(req.data[12]) << 24;
  if (size == 0 || size > s.getU("sd.size", 0x7A0) - used(s)) return status(rsp, kNoSpace, 8);
  uint8_t afd = req.data[8];
  s.setU(pk(i, "size"), size);
  s.setBytes(pk(i, "label"), label);
  s.setU(pk(i, "emu"), afd & 7);
  s.setU(pk(i, "format"), (afd >> 3) & 7);
  s.setU(pk(i, "access"), (afd >> 7) & 1);
  s.setU(pk(i, "attach"), 0);
  startOp(s, i, 0x20, 0);
  status(rsp, 0, 8);
}

void setAccess(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, 4);
  uint16_t mask = maskOf(req);
  if (!maskOk(s, mask)) return status(rsp, kNoPartition, 4);
  if (req.data[3] > 1) {
    rsp.cc = 0xCC;
    return;
  }
  for (unsigned i = 1; i <= 16; ++i)
    if (mask & (1u << (i - 1))) s.setU(pk(i, "access"), req.data[3]);
  status(rsp, 0, 4);
}

void removePartitions(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 5) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t c = cardReady(s)) return status(rsp, c, 4);
  uint16_t mask = maskOf(req);
  if (!maskOk(s, mask)) return status(rsp, kNoPartition, 4);
  if (busy(s)) return status(rsp, kBusy, 4);
  for (unsigned i = 1; i <= 16; ++i)
    if (mask & (1u << (i - 1))) {
      for (const char* f : {"size", "label", "emu", "format", "access", "attach"}) s.kv.erase(pk(i, f));
      if (s.getU("sd.boot") == i) s.setU("sd.boot", 0);
      startOp(s, i, 0x23, 100);
    }
  status(rsp, 0, 4);
}

// Each query of a running operation moves it on; at 100 % it is done (the
// card's initialisation then takes effect).
void progress(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  unsigned i = req.data[1];
  if (i > 16) return status(rsp, kNoPartition, 14);
  if (i != 0 && !s.has(opKey(i)) && !exists(s, i)) return status(rsp, kNoPartition, 14);
  uint8_t op = uint8_t(s.getU(opKey(i)));
  uint32_t pct = s.has(opKey(i)) ? s.getU(pctKey(i)) : 100;
  if (pct < 100) {
    pct += s.getU("sd.step", 0x19);
    if (pct > 100) pct = 100;
    s.setU(pctKey(i), pct);
    if (pct == 100 && i == 0 && op == 0x01) s.setU("sd.initialised", 1);
  }
  rsp.data = {uint8_t(pct < 100 ? kPending : 0), uint8_t(pct), 0, 0, 0, 0, op, uint8_t(i)};
  rsp.data.resize(14, 0);
}

struct SubCommand {
  uint8_t sub;
  Handler fn;
};

const SubCommand kSubs[] = {
    {0x00, cardInfo}, {0x01, cardEnable}, {0x10, partitionIndex},   {0x11, attributes},
    {0x12, attach},   {0x13, detach},     {0x14, bootSet},          {0x15, bootGet},
    {0x20, create},   {0x22, setAccess},  {0x23, removePartitions}, {0x25, progress},
};

void sdCommand(State& s, const Request& req, Response& rsp) {
  if (req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  if (uint8_t cc = uint8_t(s.getU("sd.cc"))) {
    rsp.cc = cc;
    return;
  }
  for (const auto& c : kSubs)
    if (c.sub == req.data[0]) return c.fn(s, req, rsp);
  rsp.cc = 0xCC;
}

const HandlerRow rows[] = {
    {0x30, 0xA4, "TapvolSDCommand", sdCommand},
};

}  // namespace

const Area kAreaSd = {"sd", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
