// The event log and the sensor repository (storage netfn 0Ah): Get SEL Info
// (40h), Get SEL Entry (43h), Clear SEL (47h), Get SEL Time (48h), Get SDR
// Repository Info (20h), Get SDR (23h).
//
// sel.entries: the 16-byte entries, concatenated; sel.time: the SEL clock;
// sdr.count and sdr.record.N (N from 0): the records, each its header and
// body. Record IDs of both stores are positions from 0; the last entry's
// next ID is FFFFh.
#include "area_defaults.h"
#include "areas.h"

namespace kivsim {

static size_t selCount(const State& s) { return areaBytesKept(s, "sel.entries").size() / 16; }
static size_t sdrCount(const State& s) { return size_t(std::stoul("0" + areaGet(s, "sdr.count", "0"), nullptr, 16)); }

static void getSelInfo(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  size_t n = selCount(s);
  rsp.data = {0x51, uint8_t(n), uint8_t(n >> 8), 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
}

// Request: reservation (2), record ID (2), offset, count (FFh whole).
static void getSelEntry(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  const Bytes& all = areaBytesKept(s, "sel.entries");
  size_t n = all.size() / 16, id = size_t(req.data[2] | (req.data[3] << 8));
  if (id >= n) {
    rsp.cc = 0xCB;
    return;
  }
  size_t next = id + 1 < n ? id + 1 : 0xFFFF;
  rsp.data = {uint8_t(next), uint8_t(next >> 8)};
  rsp.data.insert(rsp.data.end(), all.begin() + long(16 * id), all.begin() + long(16 * id + 16));
}

// Request: reservation (2), 'C', 'L', 'R', AAh (erase) or 00h (status).
static void clearSelEntries(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  if (req.data[2] != 'C' || req.data[3] != 'L' || req.data[4] != 'R') {
    rsp.cc = 0xCC;
    return;
  }
  if (req.data[5] != 0xAA && req.data[5] != 0x00) {
    rsp.cc = 0xCC;
    return;
  }
  // sel.clear_busy: the erase is still in progress (nothing cleared yet).
  if (s.getU("sel.clear_busy")) {
    rsp.data = {0x00};
    return;
  }
  if (req.data[5] == 0xAA) s.setBytes("sel.entries", {});
  rsp.data = {0x01};  // erasure completed
}

static void getSelTime(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  uint32_t t = uint32_t(std::stoul("0" + areaGet(s, "sel.time", "0"), nullptr, 16));
  rsp.data = {uint8_t(t), uint8_t(t >> 8), uint8_t(t >> 16), uint8_t(t >> 24)};
}

static void getSdrInfo(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  size_t n = sdrCount(s);
  rsp.data = {0x51, uint8_t(n), uint8_t(n >> 8), 0x00, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0x02};
}

// Request: reservation (2), record ID (2), offset, count (FFh whole).
static void getSdrRecord(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 6) {
    rsp.cc = 0xC7;
    return;
  }
  size_t n = sdrCount(s), id = size_t(req.data[2] | (req.data[3] << 8));
  if (id >= n) {
    rsp.cc = 0xCB;
    return;
  }
  const Bytes& record = areaBytesKept(s, "sdr.record." + std::to_string(id));
  size_t next = id + 1 < n ? id + 1 : 0xFFFF;
  rsp.data = {uint8_t(next), uint8_t(next >> 8)};
  rsp.data.insert(rsp.data.end(), record.begin(), record.end());
}

static const HandlerRow rows[] = {
    {0x0A, 0x40, "Get SEL Info", getSelInfo},
    {0x0A, 0x43, "Get SEL Entry", getSelEntry},
    {0x0A, 0x47, "Clear SEL", clearSelEntries},
    {0x0A, 0x48, "Get SEL Time", getSelTime},
    {0x0A, 0x20, "Get SDR Repository Info", getSdrInfo},
    {0x0A, 0x23, "Get SDR", getSdrRecord},
};

const Area kAreaSel = {"sel", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
