// Configuration parameter stores of the transport netfn (0Ch): LAN (01h set,
// 02h get), serial/modem (10h set, 11h get) and SOL (21h set, 22h get). One
// engine over three parameter tables; a parameter without a row answers 80h.
//
// Values: <store>.<parameter>.<set selector> (decimal), the data bytes after
// the revision. A store's channel must have the store's medium (LAN 04h,
// serial 05h; SOL is addressed to the LAN channel).
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static const uint8_t kParamRevision = 0x11;

struct ParamRow {
  uint8_t number;
  uint8_t length;  // data bytes of a read and of a write
  bool writable;
  bool selected;  // the first data byte of a write is the set selector
};

struct ParamStore {
  const char* prefix;
  uint8_t medium;
  const ParamRow* rows;
  size_t count;
};

// The LAN area's parameters: number, stored length, and the two flags of
// each row (see ParamRow).
static const ParamRow lanRows[] = {
    {3, 4, true, false},    // IP address
    {4, 1, true, false},    // address source
    {5, 6, true, false},    // MAC address
    {6, 4, true, false},    // subnet mask
    {12, 4, true, false},   // default gateway
    {16, 18, true, false},  // community string
    {19, 13, true, true},   // destination addresses (set selector 0..4)
    {20, 2, true, false},   // VLAN id and enable (little-endian word)
    {21, 1, true, false},   // VLAN priority
};
static const ParamRow serialRows[] = {
    {3, 1, true, false},   // connection mode
    {7, 2, true, false},   // IPMI messaging communication settings
    {29, 2, true, false},  // terminal mode configuration
};
static const ParamRow solRows[] = {
    {1, 1, true, false},  // SOL enable
    {2, 1, true, false},  // SOL authentication
    {3, 2, true, false},  // accumulate interval, send threshold
    {5, 1, true, false},  // non-volatile bit rate
    {6, 1, true, false},  // volatile bit rate
};

static const ParamStore kLan = {"lan", 0x04, lanRows, sizeof lanRows / sizeof lanRows[0]};
static const ParamStore kSerial = {"serial", 0x05, serialRows, sizeof serialRows / sizeof serialRows[0]};
static const ParamStore kSol = {"sol", 0x04, solRows, sizeof solRows / sizeof solRows[0]};

static bool channelHasMedium(const State& s, uint8_t channel, uint8_t medium) {
  Bytes m;
  return fromHex(s.get("chan." + std::to_string(channel), "-"), m) && m.size() == 1 && m[0] == medium;
}

static const ParamRow* findRow(const ParamStore& st, uint8_t number) {
  for (size_t i = 0; i < st.count; ++i)
    if (st.rows[i].number == number) return &st.rows[i];
  return nullptr;
}

static std::string valueKey(const ParamStore& st, uint8_t number, uint8_t set) {
  return std::string(st.prefix) + "." + std::to_string(number) + "." + std::to_string(set);
}

// Request: channel, parameter, data.
static void setParam(const ParamStore& st, State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 2) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F;
  if (!channelHasMedium(s, channel, st.medium)) {
    rsp.cc = 0xCC;
    return;
  }
  const ParamRow* row = findRow(st, req.data[1]);
  if (!row) {
    rsp.cc = 0x80;
    return;
  }
  if (!row->writable) {
    rsp.cc = 0x82;
    return;
  }
  if (req.data.size() != 2u + row->length) {
    rsp.cc = 0xC7;
    return;
  }
  Bytes value(req.data.begin() + 2, req.data.end());
  s.setBytes(valueKey(st, row->number, row->selected ? value[0] : 0), value);
}

// Request: channel (bit 7: revision only), parameter, set selector, block selector.
static void getParam(const ParamStore& st, State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t channel = req.data[0] & 0x0F;
  if (!channelHasMedium(s, channel, st.medium)) {
    rsp.cc = 0xCC;
    return;
  }
  const ParamRow* row = findRow(st, req.data[1]);
  if (!row) {
    rsp.cc = 0x80;
    return;
  }
  rsp.data = {kParamRevision};
  if (req.data[0] & 0x80) return;
  std::string key = valueKey(st, row->number, row->selected ? req.data[2] : 0);
  if (row->selected && !s.has(key) && areaGet(s, key).empty()) {
    rsp.cc = 0xC9;
    return;
  }  // no such set
  Bytes value = areaBytes(s, key);
  value.resize(row->length);
  rsp.data.insert(rsp.data.end(), value.begin(), value.end());
}

static void setLan(State& s, const Request& q, Response& r) { setParam(kLan, s, q, r); }
static void getLan(State& s, const Request& q, Response& r) { getParam(kLan, s, q, r); }
static void setSerial(State& s, const Request& q, Response& r) { setParam(kSerial, s, q, r); }
static void getSerial(State& s, const Request& q, Response& r) { getParam(kSerial, s, q, r); }
static void setSol(State& s, const Request& q, Response& r) { setParam(kSol, s, q, r); }
static void getSol(State& s, const Request& q, Response& r) { getParam(kSol, s, q, r); }

static const HandlerRow rows[] = {
    {0x0C, 0x01, "Set LAN Configuration Parameters", setLan},
    {0x0C, 0x02, "Get LAN Configuration Parameters", getLan},
    {0x0C, 0x10, "Set Serial/Modem Configuration", setSerial},
    {0x0C, 0x11, "Get Serial/Modem Configuration", getSerial},
    {0x0C, 0x21, "Set SOL Configuration Parameters", setSol},
    {0x0C, 0x22, "Get SOL Configuration Parameters", getSol},
};

const Area kAreaParams = {"params", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
