// Power consumption statistics, capping, headroom, readings and the power
// supplies: raw requests through QZHIPMCommand, each operation one row of a
// table that drives a single request engine.
#include "common/byteorder.h"
#include "common/kordi_cmd_buffer.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "ipmi/transport/kordi/ipmi_kordi_call.h"
#include "oem/kivpowersd.h"
#include "ipmi/raw/ipmi_raw.h"

#include <cstring>

namespace {

// ---------------------------------------------------------------- the exchange

using PowerExchange = KivRawExchange;

// One raw request. Data bytes not listed in an initialiser are zero, and count decides how many of
// the 13 are sent, so count may exceed the number listed.
struct PowerRequest {
  uint8_t netfn;
  uint8_t cmd;
  uint8_t data[13];
  uint8_t count;       // request data bytes (the instance byte, if any, comes after)
  uint32_t rspLen;     // expected response length
  bool write = false;  // the request changes the controller
};

KivIpmiStatus powerStart(KivIpmi* t, const char* op, bool argsOk) {
  TRACE_DEBUG("\n****************************************\nKivIpmi::%s:\n\n", op);
  return kivRawStart(t, argsOk);
}

// Sends one request (with `instance` appended when `withInstance`) and tells
// whether the exchange succeeded: the call returned 1, Status, the completion
// code and the IOCTL data status are 0, and the reply holds the completion
// code and the `need` data bytes the operation reads (a shorter reply is a
// failed exchange).
bool powerExchange(KivIpmi* t, PowerExchange& x, const PowerRequest& r, bool withInstance, uint8_t instance,
                   uint32_t need) {
  // One byte more than the request data, so an instance byte still fits after a full 13.
  uint8_t data[sizeof r.data + 1];
  std::memcpy(data, r.data, r.count);
  if (withInstance) data[r.count] = instance;
  kivRawSend(t, x, r.netfn, r.cmd, data, r.count + (withInstance ? 1u : 0u), r.rspLen,
             r.write ? KIV_RAW_WRITE : KIV_RAW_READ);
  // The 3 stands for the reply bytes up to and including the completion code. For a two-byte value
  // at data offset 7, need is 9 and at least 12 bytes must have arrived.
  return x.delivered() && x.cc() == 0 && x.received >= 3 + need;
}

// The call's return value is cut to 16 bits, so it prints as at most four hex digits.
void traceFailed(const PowerExchange& x) {
  TRACE_DEBUG("QZHIPCommand failed: ret = %x ESM Status = %x IOCTL Status = %x IPMI Completion Code = %x\n\n",
              unsigned(uint16_t(x.ret)), x.rsp.Status, x.rsp.IoctlDataStatus, unsigned(x.cc()));
}

// The response bytes from the network-function byte on, as many as expected.
void traceBytes(const PowerExchange& x, const char* title, bool trailer) {
  if (title) TRACE_DEBUG("%s", title);
  // The length comes from the request, so it is capped at the buffer size to keep the loop inside
  // the reply buffer.
  uint32_t n = x.req.RspDataLen < KORDI_BUFFER_SIZE ? x.req.RspDataLen : uint32_t(KORDI_BUFFER_SIZE);
  for (uint32_t i = 0; i < n; ++i) TRACE_DEBUG(" %02x\n", x.rsp.ReqRspBuffer[i]);
  if (trailer) TRACE_DEBUG("\n\n");
}

const char kTitle[] = "Returned Data = \n";

// ---------------------------------------------------------------- the reads

enum class Attempts : uint8_t {
  Once,      // one request
  Repeat8,   // the same request up to 8 times
  Inst0to8,  // instance scan 0..8
  Inst1to8,  // instance scan 1..8
  Supply,    // one request, the caller's supply number as the instance
};

// What a read does when no attempt succeeded. Only One turns the failure into an error result;
// with the others the caller gets 0 and cannot tell a failed read from a good one by the result.
enum class OnFail : uint8_t {
  ZeroTraced,   // the failure line, value 0, result 0 (statistics)
  One,          // the failure line, value unchanged, result 1
  ZeroQuiet,    // value 0, result 0, nothing traced
  SupplyError,  // the ERROR line, value 0 (first byte for text), result 0
  Unchanged,    // value unchanged, result 0, nothing traced
};

// One row describes a whole read operation: what to send, how often, where the value lies in the
// reply and what a failure leaves behind. powerRead is the engine that carries it out.
struct PowerRead {
  const char* op;
  PowerRequest req;
  Attempts attempts;
  uint8_t offset;   // first data byte of the value
  uint8_t width;    // data bytes of the value; 8: bytes copied as they are
  // May exceed width: the supply type is one data byte handed out as a 16-bit value.
  uint8_t outSize;  // bytes of the caller's value
  bool bit0;        // only bit 0 of the byte
  OnFail onFail;
  bool trailer;  // an empty line after the response bytes
};

// For text one zero byte is enough to make an empty string; numbers are cleared in full.
void storeZero(const PowerRead& r, void* out) {
  if (r.width == 8)
    static_cast<uint8_t*>(out)[0] = 0;
  else
    std::memset(out, 0, r.outSize);
}

// Decodes little-endian reply bytes to a host number. The memcpy is needed because out is untyped
// here and width and outSize alone say how much may be written.
void storeValue(const PowerRead& r, const uint8_t* d, void* out) {
  const uint8_t* p = d + r.offset;
  switch (r.width) {
    case 8:
      // Exactly 8 bytes are copied and no zero is added, so the caller must not rely on a
      // terminator.
      std::memcpy(out, p, 8);
      return;
    case 4: {
      uint32_t v = wire::getLe32(p);
      std::memcpy(out, &v, 4);
      return;
    }
    case 2: {
      uint16_t v = wire::getLe16(p);
      std::memcpy(out, &v, 2);
      return;
    }
    default: {
      // With bit0 set, a status byte of 0x83 becomes 1; the upper bits are discarded.
      uint8_t b = r.bit0 ? uint8_t(p[0] & 1) : p[0];
      // The byte is widened first, so both bytes of a 16-bit target are written and none keeps an
      // old value.
      if (r.outSize == 2) {
        uint16_t v = b;
        std::memcpy(out, &v, 2);
      } else {
        std::memcpy(out, &b, 1);
      }
    }
  }
}

// Runs one table row: start checks, the attempts, then either storing the value or the row's
// failure handling. Because x is declared outside the attempts, the traces show the last exchange
// made.
KivIpmiStatus powerRead(KivIpmi* t, const PowerRead& r, uint8_t supply, void* out) {
  KivIpmiStatus rc = powerStart(t, r.op, out != nullptr);
  if (rc == KIV_IPMI_SUCCESS) {
    PowerExchange x;
    // The reply must reach the end of the value: offset 22 and width 2 need 24 data bytes. A
    // shorter reply counts as a failed attempt, so a scan goes on to the next instance.
    uint32_t need = uint32_t(r.offset) + r.width;
    bool ok = false;
    switch (r.attempts) {
      case Attempts::Once:
        ok = powerExchange(t, x, r.req, false, 0, need);
        break;
      case Attempts::Supply:
        ok = powerExchange(t, x, r.req, true, supply, need);
        break;
      case Attempts::Repeat8:
        // Repeats without a pause and stops at the first success.
        for (int i = 0; i < 8 && !ok; ++i) ok = powerExchange(t, x, r.req, false, 0, need);
        break;
      case Attempts::Inst0to8:
      case Attempts::Inst1to8:
        // The two scans differ only in their first instance, 0 or 1, which makes at most 9 or 8
        // requests. The first instance that answers in full supplies the value.
        for (unsigned i = r.attempts == Attempts::Inst0to8 ? 0 : 1; i <= 8 && !ok; ++i)
          ok = powerExchange(t, x, r.req, true, uint8_t(i), need);
        break;
    }
    if (ok) {
      traceBytes(x, kTitle, r.trailer);
      storeValue(r, x.data(), out);
    } else {
      switch (r.onFail) {
        case OnFail::ZeroTraced:
          traceFailed(x);
          storeZero(r, out);
          break;
        case OnFail::One:
          traceFailed(x);
          // The caller's value is left untouched in this case, so the result code is the only sign
          // of the failure.
          rc = 1;
          break;
        case OnFail::ZeroQuiet:
          storeZero(r, out);
          break;
        case OnFail::SupplyError:
          TRACE_ERROR("\n IPMI Command Failure....\n\n");
          storeZero(r, out);
          break;
        case OnFail::Unchanged:
          break;
      }
    }
  }
  return KIV_IPMI_DONE(r.op, rc);
}

// Requests.
constexpr PowerRequest kAverages = {0x06, 0x59, {0x00, 0xEB, 0x00, 0x00}, 4, 16};
constexpr PowerRequest kMaxima = {0x06, 0x59, {0x00, 0xEC, 0x00, 0x00}, 4, 28};
constexpr PowerRequest kMinima = {0x06, 0x59, {0x00, 0xED, 0x00, 0x00}, 4, 28};
constexpr PowerRequest kCapGet = {0x06, 0x59, {0x00, 0xEA, 0x00, 0x00}, 4, 16};
constexpr PowerRequest kCapSwitchGet = {0x30, 0xBA, {0x01, 0xFF}, 2, 4};
// A count of 0 sends no data bytes at all.
constexpr PowerRequest kHeadroom = {0x30, 0xBB, {}, 0, 8};
constexpr PowerRequest kPeak = {0x30, 0x9C, {0x0A}, 1, 29};
constexpr PowerRequest kPresent = {0x30, 0xB3, {0x0A}, 1, 11};
constexpr PowerRequest kPowerState = {0x00, 0x01, {}, 0, 8};
// Holds one byte of its own; powerExchange appends the instance or supply number as the second.
constexpr PowerRequest kSupply = {0x30, 0xB0, {0x0A}, 1, 28};

// The name becomes both the trace text and the k_ constant that the slot macros look up. The width
// serves as outSize too, so a statistic is handed out in the size it has in the reply.
#define STAT(name, req, off, w) \
  constexpr PowerRead k_##name = {#name, req, Attempts::Once, off, w, w, false, OnFail::ZeroTraced, true};
// The tables share one pattern: hour, day and week powers lie at offsets 3, 5 and 7, and in the
// minima and maxima their times at 13, 17 and 21. The last week time ends at data byte 25, which
// with the 3 leading bytes uses up the expected 28.
STAT(getKivPowerGetLastMinAvg, kAverages, 1, 2)
STAT(getKivPowerGetLastHourAvg, kAverages, 3, 2)
STAT(getKivPowerGetLastDayAvg, kAverages, 5, 2)
STAT(getKivPowerGetLastWeekAvg, kAverages, 7, 2)
STAT(getKivPowerGetLastHourMinPower, kMinima, 3, 2)
STAT(getKivPowerGetLastHourMinTime, kMinima, 13, 4)
STAT(getKivPowerGetLastHourMaxPower, kMaxima, 3, 2)
STAT(getKivPowerGetLastHourMaxTime, kMaxima, 13, 4)
STAT(getKivPowerGetLastDayMinPower, kMinima, 5, 2)
STAT(getKivPowerGetLastDayMinTime, kMinima, 17, 4)
STAT(getKivPowerGetLastDayMaxPower, kMaxima, 5, 2)
STAT(getKivPowerGetLastDayMaxTime, kMaxima, 17, 4)
STAT(getKivPowerGetLastWeekMinPower, kMinima, 7, 2)
STAT(getKivPowerGetLastWeekMinTime, kMinima, 21, 4)
STAT(getKivPowerGetLastWeekMaxPower, kMaxima, 7, 2)
STAT(getKivPowerGetLastWeekMaxTime, kMaxima, 21, 4)
#undef STAT

#define READ(name, req, att, off, w, out, bit0, fail) \
  constexpr PowerRead k_##name = {#name, req, Attempts::att, off, w, out, bit0, OnFail::fail, false};
READ(getKivPowerGroupStatus, kPowerState, Once, 0, 1, 1, true, One)
READ(getKivPowerGroupConsumption, kPresent, Inst0to8, 0, 2, 2, false, ZeroQuiet)
READ(getKivPowerGroupMin, kCapGet, Once, 6, 2, 2, false, One)
READ(getKivPowerGroupMax, kCapGet, Once, 4, 2, 2, false, One)
READ(getKivPowerGroupCapWatts, kCapGet, Once, 1, 2, 2, false, One)
READ(getKivPowerGroupPeakPower, kPeak, Inst1to8, 22, 2, 2, false, ZeroQuiet)
READ(getKivPowerGroupPeakTime, kPeak, Inst1to8, 18, 4, 4, false, ZeroQuiet)
READ(getKivPowerGroupEnabled, kCapSwitchGet, Once, 0, 1, 1, true, One)
READ(getKivPowerGetInstHeadroom, kHeadroom, Repeat8, 0, 2, 2, false, ZeroQuiet)
READ(getKivPowerGetPeakHeadroom, kHeadroom, Repeat8, 2, 2, 2, false, ZeroQuiet)
READ(getKivPowerActualAmperage, kPresent, Inst0to8, 2, 2, 2, false, ZeroQuiet)
READ(getKivPowerCumulPower, kPeak, Inst1to8, 4, 4, 4, false, ZeroQuiet)
READ(getKivPowerCumulPowTimeStamp, kPeak, Inst1to8, 0, 4, 4, false, ZeroQuiet)
READ(getKivPowerPeakAmp, kPeak, Inst1to8, 16, 2, 2, false, ZeroQuiet)
READ(getKivPowerPeakAmpTimeStamp, kPeak, Inst1to8, 12, 4, 4, false, ZeroQuiet)
READ(getKivPowerGroupAvailable, kSupply, Inst1to8, 0, 2, 2, false, Unchanged)
READ(getKivPowerSupplyMaxInPower, kSupply, Supply, 0, 2, 2, false, SupplyError)
READ(getKivPowerSupplyMaxOpPower, kSupply, Supply, 19, 2, 2, false, SupplyError)
READ(getKivPowerSupplyFwVer, kSupply, Supply, 10, 8, 8, false, SupplyError)
READ(getKivPowerSupplyStatus, kSupply, Supply, 21, 1, 1, false, SupplyError)
READ(getKivPowerSupplyCurrDraw, kSupply, Supply, 2, 2, 2, false, SupplyError)
READ(getKivPowerSupplyType, kSupply, Supply, 18, 1, 2, false, SupplyError)
#undef READ

template <const PowerRead& R, typename T>
KivIpmiStatus readSlot(KivIpmi* t, T* out) {
  // The 0 goes unused, since no row bound through readSlot has the Supply attempt. T must be as
  // large as the row's outSize; the template does not compare the two.
  return powerRead(t, R, 0, out);
}
// Taking the row as a template argument gives each row a function of its own, whose plain pointer
// fits a table slot.
template <const PowerRead& R, typename T>
KivIpmiStatus supplySlot(KivIpmi* t, uint8_t supply, T* out) {
  return powerRead(t, R, supply, out);
}

// ---------------------------------------------------------------- the writes

KivIpmiStatus setKivPowerGroupCapWatts(KivIpmi* t, uint16_t cap) {
  const char op[] = "setKivPowerGroupCapWatts";
  KivIpmiStatus rc = powerStart(t, op, true);
  // A cap of 0 sends nothing and still returns success.
  if (rc == KIV_IPMI_SUCCESS && cap != 0) {
    // The cap goes low byte first: 300 is 0x012C and gives EA 2C 01. The count of 13 also sends
    // the ten zero bytes behind it.
    PowerRequest r = {0x06, 0x58, {0xEA, uint8_t(cap), uint8_t(cap >> 8)}, 13, 5, true};
    PowerExchange x;
    // A write reads no value back, so need is 0 and a completion code of 0 is enough.
    if (powerExchange(t, x, r, false, 0, 0)) {
      traceBytes(x, nullptr, false);
    } else {
      traceFailed(x);
      rc = 1;
    }
  }
  return KIV_IPMI_DONE(op, rc);
}

KivIpmiStatus enableKivPowerGroupCap(KivIpmi* t, uint8_t on) {
  const char op[] = "enableKivPowerGroupCap";
  KivIpmiStatus rc = powerStart(t, op, true);
  if (rc == KIV_IPMI_SUCCESS) {
    // The same command as kCapSwitchGet, with 0x00 instead of 0x01 as the first data byte. The
    // switch byte is passed on as given, without a range test.
    PowerRequest r = {0x30, 0xBA, {0x00, on}, 2, 4, true};
    PowerExchange x;
    if (powerExchange(t, x, r, false, 0, 0)) {
      traceBytes(x, kTitle, false);
    } else {
      traceFailed(x);
      rc = 1;
    }
  }
  return KIV_IPMI_DONE(op, rc);
}

// A clear of the peak or cumulative readings: sent only for a switch byte of
// 1, to instances 1 to 8 until one accepts; 1 when all refused.
KivIpmiStatus clearReadings(KivIpmi* t, const char* op, uint8_t type, uint8_t on) {
  KivIpmiStatus rc = powerStart(t, op, true);
  // Any switch byte other than 1 skips the requests and returns success.
  if (rc == KIV_IPMI_SUCCESS && on == 1) {
    PowerRequest r = {0x30, 0x9D, {0x0A}, 1, 4, true};
    PowerExchange x;
    bool ok = false;
    for (unsigned i = 1; i <= 8 && !ok; ++i) {
      // The instance stands between the fixed byte and the type, so it is set here; powerExchange
      // could only append it at the end. Instance 2 with type 0x03 gives 0A 02 03.
      r.data[1] = uint8_t(i);
      r.data[2] = type;
      r.count = 3;
      ok = powerExchange(t, x, r, false, 0, 0);
    }
    // Comes after the loop and so shows only the last reply, the accepted one if there was one.
    TRACE_DEBUG("Clear response: %02x %02x %02x %02x\n", x.rsp.ReqRspBuffer[0], x.rsp.ReqRspBuffer[1],
                x.rsp.ReqRspBuffer[2], x.rsp.ReqRspBuffer[3]);
    if (!ok) rc = 1;
  }
  return KIV_IPMI_DONE(op, rc);
}

// The type 0x03 is 0x01 and 0x02 of the two functions below combined.
KivIpmiStatus clearKivPowerData(KivIpmi* t, uint8_t on) { return clearReadings(t, "clearKivPowerData", 0x03, on); }
KivIpmiStatus setPowerPeakPowerClear(KivIpmi* t, uint8_t on) {
  return clearReadings(t, "setPowerPeakPowerClear", 0x02, on);
}
KivIpmiStatus setKivPowerCumulPowerClear(KivIpmi* t, uint8_t on) {
  return clearReadings(t, "setKivPowerCumulPowerClear", 0x01, on);
}

// The PCIe power allocation is set and read through the text command channel;
// these slots send nothing.
KivIpmiStatus getKivPciePowerAllocation(KivIpmi* t, uint16_t* out) {
  const char op[] = "getKivPciePowerAllocation";
  KivIpmiStatus rc = powerStart(t, op, out != nullptr);
  // Success with a value of 0, written only after the start checks have accepted table and
  // pointer.
  if (rc == KIV_IPMI_SUCCESS) *out = 0;
  return KIV_IPMI_DONE(op, rc);
}
KivIpmiStatus setKivPciePowerAllocation(KivIpmi* t, uint16_t) {
  const char op[] = "setKivPciePowerAllocation";
  // The start checks still run, so an unusable table is reported even though the value is ignored.
  return KIV_IPMI_DONE(op, powerStart(t, op, true));
}

}  // namespace

void fillPowerOperations(KivIpmi* t) {
// One name selects both the table slot and the k_ row, so a misspelt or missing row stops the
// build. T has to match the slot's pointer type.
#define R(name, T) t->name = readSlot<k_##name, T>;
// For rows whose slot takes a supply number, which powerRead sends as the instance byte.
#define S(name, T) t->name = supplySlot<k_##name, T>;
  R(getKivPowerGetLastMinAvg, uint16_t)
  R(getKivPowerGetLastHourAvg, uint16_t)
  R(getKivPowerGetLastDayAvg, uint16_t)
  R(getKivPowerGetLastWeekAvg, uint16_t)
  R(getKivPowerGetLastHourMinPower, uint16_t)
  R(getKivPowerGetLastHourMinTime, uint32_t)
  R(getKivPowerGetLastHourMaxPower, uint16_t)
  R(getKivPowerGetLastHourMaxTime, uint32_t)
  R(getKivPowerGetLastDayMinPower, uint16_t)
  R(getKivPowerGetLastDayMinTime, uint32_t)
  R(getKivPowerGetLastDayMaxPower, uint16_t)
  R(getKivPowerGetLastDayMaxTime, uint32_t)
  R(getKivPowerGetLastWeekMinPower, uint16_t)
  R(getKivPowerGetLastWeekMinTime, uint32_t)
  R(getKivPowerGetLastWeekMaxPower, uint16_t)
  R(getKivPowerGetLastWeekMaxTime, uint32_t)
  R(getKivPowerGroupStatus, uint8_t)
  R(getKivPowerGroupConsumption, uint16_t)
  R(getKivPowerGroupMin, uint16_t)
  R(getKivPowerGroupMax, uint16_t)
  R(getKivPowerGroupCapWatts, uint16_t)
  R(getKivPowerGroupPeakPower, uint16_t)
  R(getKivPowerGroupPeakTime, uint32_t)
  R(getKivPowerGroupEnabled, uint8_t)
  R(getKivPowerGetInstHeadroom, uint16_t)
  R(getKivPowerGetPeakHeadroom, uint16_t)
  R(getKivPowerActualAmperage, uint16_t)
  R(getKivPowerCumulPower, uint32_t)
  R(getKivPowerCumulPowTimeStamp, uint32_t)
  R(getKivPowerPeakAmp, uint16_t)
  R(getKivPowerPeakAmpTimeStamp, uint32_t)
  R(getKivPowerGroupAvailable, uint16_t)
  S(getKivPowerSupplyMaxInPower, uint16_t)
  S(getKivPowerSupplyMaxOpPower, uint16_t)
  S(getKivPowerSupplyFwVer, char)
  S(getKivPowerSupplyStatus, uint8_t)
  S(getKivPowerSupplyCurrDraw, uint16_t)
  S(getKivPowerSupplyType, uint16_t)
#undef R
#undef S
  t->setKivPowerGroupCapWatts = setKivPowerGroupCapWatts;
  t->enableKivPowerGroupCap = enableKivPowerGroupCap;
  t->clearKivPowerData = clearKivPowerData;
  t->setPowerPeakPowerClear = setPowerPeakPowerClear;
  t->setKivPowerCumulPowerClear = setKivPowerCumulPowerClear;
  t->getKivPciePowerAllocation = getKivPciePowerAllocation;
  t->setKivPciePowerAllocation = setKivPciePowerAllocation;
}

// The one filler that fillOemOperations calls for both the power and the SD slots.
void fillPowerSdOperations(KivIpmi* t) {
  fillPowerOperations(t);
  fillSdOperations(t);
}
