// Power budget and monitoring: each property reads or writes one value
// through its power slot and shows it as watts (with Btu/hr), a time, an
// amperage or a flag; the PCIe allocation is a controller text command.
#include "accessors/power.h"

#include "accessors/output.h"
#include "accessors/powertext.h"
#include "accessors/textcmd.h"
#include "accessors/util.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Turns controller power readings into display text and user text into controller settings. Most
// getters share one path: a slot is read, widened to 32 bits and formatted by the text kind in a
// constant row. The cap setters convert watts, Btu/hr or percent to watts and meet in one range
// check ahead of the write. Slot calls go through the shared g_pKivIpmi pointer, which is tested
// for null first and yields ACCESSOR_INTERFACE_FAILED when missing.
const double kBtuPerWatt = 3.413;
const uint16_t kNoCap = 0xFFFF;

// No cap set: an ordinary state, shown as an empty view.
AccessorStatus noCapView(char* buffer, uint16_t length) {
  if (length) buffer[0] = '\0';
  return ACCESSOR_SUCCESS;
}

// The slot names a member that itself holds a function pointer, so it is fetched from g_pKivIpmi
// and then called. T is deduced from the slot, which lets narrower values share a 32-bit result;
// *out is written only on success.
template <typename T>
AccessorStatus readValue(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, T*), uint32_t* out) {
  T value = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, &value) != KIV_IPMI_SUCCESS) return ACCESSOR_INTERFACE_FAILED;
  *out = value;
  return ACCESSOR_SUCCESS;
}
// Fixing the slot at compile time gives each reader the same plain signature, whatever its value
// type, so that it can be stored in a PowerValue row.
template <auto Slot>
AccessorStatus readSlot(uint32_t* out) {
  return readValue(Slot, out);
}
typedef AccessorStatus (*ValueRead)(uint32_t*);

enum PowerTextKind : uint8_t {
  POWER_WATTS,    // "%d AC W | %d Btu/hr"
  POWER_RAISED,   // the same, the Btu value rounded up past its watt
  POWER_LOWERED,  // the same, rounded down
  POWER_TIME,
  POWER_AMPS,
  POWER_FLAG,  // "1" for a stored 1, else "0"
};

struct PowerValue {
  ValueRead read;
  PowerTextKind text;
  bool needsTwo;  // a length below 2 is refused
};

// The Btu value of the maximum draw and the remaining power: the watt value's
// Btu value moved by the part of a watt that its rounding lost or gained.
int32_t shiftedBtu(uint32_t watts, bool raise) {
  int32_t btu = Watt2Btu(float(watts));
  // Without this return, 0 W raised would show 1 Btu/hr: e would be 0.5, and half a watt is 1.7
  // Btu/hr, truncated to 1.
  if (btu == 0) return 0;
  // Converts back to watts to find the rounding part. For 100 W, btu is 341 and e about 100.41, so
  // the fraction is about 0.41. Raising adds trunc(0.59 x 3.413) = 2 and shows 343; lowering takes
  // off trunc(0.41 x 3.413) = 1 and shows 340.
  float e = float(double(btu) / kBtuPerWatt + 0.5);
  float fraction = e - std::trunc(e);
  if (raise) return btu + int32_t(std::trunc((1 - fraction) * kBtuPerWatt));
  return btu - int32_t(std::trunc(fraction * kBtuPerWatt));
}

AccessorStatus getValue(const PowerValue& v, char* buffer, uint16_t length, AccSite site) {
  // Where needsTwo is false, a length of 0 is accepted: the slot is still read and its failure
  // reported, but no text is written.
  if (!buffer || (v.needsTwo && length < 2)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t value = 0;
  AccessorStatus rc = v.read(&value);
  if (rc) return AccFail(rc, site);
  switch (v.text) {
    case POWER_WATTS:
      PowerWattsText(buffer, length, value);
      break;
    case POWER_RAISED:
    case POWER_LOWERED:
      if (length)
        std::snprintf(buffer, length, "%d AC W | %d Btu/hr", int(value),
                      int(shiftedBtu(value, v.text == POWER_RAISED)));
      break;
    case POWER_TIME:
      PowerTimeText(buffer, length, value);
      break;
    case POWER_AMPS:
      PowerAmpsText(buffer, length, value);
      break;
    case POWER_FLAG:
      if (length) std::snprintf(buffer, length, "%s", value == 1 ? "1" : "0");
      break;
  }
  return ACCESSOR_SUCCESS;
}

// Defines a complete getter from one row. ACC_SITE is expanded in the getter and handed down, so
// the shared code does not report a site of its own.
#define POWER_GETTER(name, slot, text, needsTwo)                            \
  AccessorStatus name(char* buffer, uint16_t length) {                      \
    static const PowerValue v = {readSlot<&KivIpmi::slot>, text, needsTwo}; \
    return getValue(v, buffer, length, ACC_SITE);                           \
  }

template <typename T>
AccessorStatus writeValue(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, T), T value, AccSite site) {
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

// Once the text is validated, its first character alone decides between 1 and 0.
AccessorStatus setBoolean(KivIpmiStatus (*KivIpmi::*slot)(KivIpmi*, uint8_t), const char* value, AccSite site) {
  if (!ValidateBooleanValue(value)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  return writeValue(slot, uint8_t(value[0] == '1'), site);
}

// A cap outside 1 to 65535 W would be cut to 16 bits (or, at 0, ignored): refused.
AccessorStatus setCap(long double watts, AccSite site) {
  // The negated form also refuses a NaN. The test comes before the cast because 65536 would become
  // 0 in 16 bits; 65535.9 passes and is cut to 65535.
  if (!(watts >= 1 && watts < 65536)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  return writeValue(&KivIpmi::setKivPowerGroupCapWatts, uint16_t(watts), site);
}

// Failures are already reported here with the caller's site, so callers return the code unchanged.
AccessorStatus readCap(uint32_t* cap, AccSite site) {
  AccessorStatus rc = readSlot<&KivIpmi::getKivPowerGroupCapWatts>(cap);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

// The minimum is not read when the maximum fails; on failure neither output should be used, though
// *max may already be set.
AccessorStatus readRange(uint32_t* min, uint32_t* max, AccSite site) {
  AccessorStatus rc = readSlot<&KivIpmi::getKivPowerGroupMax>(max);
  if (!rc) rc = readSlot<&KivIpmi::getKivPowerGroupMin>(min);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

TextCommandTarget pcieAllocation() { return {"cfgServerPower", "cfgServerPowerPCIeAllocation", false, 0, false}; }

// The command service check: 0 present, 1 absent, 11 when the check fails.
AccessorStatus commandService() {
  // Preset to absent, so only an explicit 0 from a successful call counts as present.
  uint32_t answer = 1;
  if (!g_pKivIpmi || g_pKivIpmi->KcsPtKivCheckMw(g_pKivIpmi, &answer) != KIV_IPMI_SUCCESS)
    return ACCESSOR_INTERFACE_FAILED;
  return answer == 0 ? ACCESSOR_SUCCESS : ACCESSOR_NOT_SUPPORTED;
}

}  // namespace

// The two conversions round positive values to the nearest unit: 300 W is 1023.9, shown as 1024
// Btu/hr, and 1024 Btu/hr is 300.03, which returns to 300 W.
int32_t Watt2Btu(float watts) { return int32_t(double(watts) * kBtuPerWatt + 0.5); }
int32_t Btu2Watt(float btu) { return int32_t(double(btu) / kBtuPerWatt + 0.5); }

int32_t PowerCapPercentOf(uint32_t cap, uint32_t min, uint32_t max) {
  // Equal limits would make the division below divide by zero.
  if (cap == 0 || max == min) return 0;
  // With a range of 200 to 600, a cap of 300 is 25 percent. A cap of 301 gives 25.25 + 0.5 and
  // also shows 25, so the percent view does not always lead back to the exact cap.
  long double share = (static_cast<long double>(cap) - min) / (static_cast<long double>(max) - min) * 100 + 0.5L;
  // The signed step comes first because a cap below the minimum gives a negative share: 100 in the
  // range 200 to 600 is -25 + 0.5, truncated to -24. Converting that directly to an unsigned type
  // would be undefined.
  return int32_t(uint32_t(static_cast<uint64_t>(static_cast<int64_t>(share))));
}

long double PowerCapFromPercent(unsigned long percent, uint32_t min, uint32_t max) {
  // For 25 percent of 200 to 600 this is 400 x 0.25 + 200 = 300. Working in long double keeps a
  // maximum below the minimum from wrapping around as unsigned subtraction would.
  long double cap = (static_cast<long double>(max) - min) * (static_cast<long double>(percent) / 100) + min;
  return std::trunc(cap);
}

void PowerWattsText(char* buffer, uint16_t length, uint32_t watts) {
  if (length) std::snprintf(buffer, length, "%d AC W | %d Btu/hr", int(watts), int(Watt2Btu(float(watts))));
}
void PowerAmpsText(char* buffer, uint16_t length, uint32_t tenths) {
  // The value counts tenths of an ampere: 12 is shown as "1.20 Amps".
  if (length) std::snprintf(buffer, length, "%01.02f Amps", double(float(tenths * 0.1)));
}
void PowerTimeText(char* buffer, uint16_t length, uint32_t seconds) {
  if (!length) return;
  time_t t = time_t(seconds);
  struct tm utc;
  char text[64] = "";
  // If the time cannot be converted, text keeps its initial empty string and the view is empty.
  // The day is padded with a space, not a zero.
  if (gmtime_r(&t, &utc)) std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &utc);
  std::snprintf(buffer, length, "%s", text);
}

POWER_GETTER(PowerStatus, getKivPowerGroupStatus, POWER_FLAG, true)
POWER_GETTER(PowerAvailable, getKivPowerGroupAvailable, POWER_WATTS, false)
POWER_GETTER(PowerConsumption, getKivPowerGroupConsumption, POWER_WATTS, false)
POWER_GETTER(PowerRemaining, getKivPowerGroupMin, POWER_LOWERED, false)
POWER_GETTER(PowerDrawMax, getKivPowerGroupMax, POWER_RAISED, false)
POWER_GETTER(PowerConsumptionPeak, getKivPowerGroupPeakPower, POWER_WATTS, false)
POWER_GETTER(PowerConsumptionPeakTimestamp, getKivPowerGroupPeakTime, POWER_TIME, false)
POWER_GETTER(PowerGetCapEnabled, getKivPowerGroupEnabled, POWER_FLAG, true)
POWER_GETTER(PowerGetLastMinAvg, getKivPowerGetLastMinAvg, POWER_WATTS, true)
POWER_GETTER(PowerGetLastHourAvg, getKivPowerGetLastHourAvg, POWER_WATTS, true)
POWER_GETTER(PowerGetLastDayAvg, getKivPowerGetLastDayAvg, POWER_WATTS, true)
POWER_GETTER(PowerGetLastWeekAvg, getKivPowerGetLastWeekAvg, POWER_WATTS, true)
POWER_GETTER(PowerGetLastHourMinPower, getKivPowerGetLastHourMinPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastHourMinTime, getKivPowerGetLastHourMinTime, POWER_TIME, true)
POWER_GETTER(PowerGetLastHourMaxPower, getKivPowerGetLastHourMaxPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastHourMaxTime, getKivPowerGetLastHourMaxTime, POWER_TIME, true)
POWER_GETTER(PowerGetLastDayMinPower, getKivPowerGetLastDayMinPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastDayMinTime, getKivPowerGetLastDayMinTime, POWER_TIME, true)
POWER_GETTER(PowerGetLastDayMaxPower, getKivPowerGetLastDayMaxPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastDayMaxTime, getKivPowerGetLastDayMaxTime, POWER_TIME, true)
POWER_GETTER(PowerGetLastWeekMinPower, getKivPowerGetLastWeekMinPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastWeekMinTime, getKivPowerGetLastWeekMinTime, POWER_TIME, true)
POWER_GETTER(PowerGetLastWeekMaxPower, getKivPowerGetLastWeekMaxPower, POWER_WATTS, true)
POWER_GETTER(PowerGetLastWeekMaxTime, getKivPowerGetLastWeekMaxTime, POWER_TIME, true)
POWER_GETTER(PowerGetInstHeadroom, getKivPowerGetInstHeadroom, POWER_WATTS, true)
POWER_GETTER(PowerGetPeakHeadroom, getKivPowerGetPeakHeadroom, POWER_WATTS, true)
POWER_GETTER(PowerGetActualAmperage, getKivPowerActualAmperage, POWER_AMPS, true)
POWER_GETTER(PowerGetPeakAmperage, getKivPowerPeakAmp, POWER_AMPS, true)
POWER_GETTER(PowerGetPeakAmperageTimeStamp, getKivPowerPeakAmpTimeStamp, POWER_TIME, true)
POWER_GETTER(PowerGetCumulativePower, getKivPowerCumulPower, POWER_WATTS, true)
POWER_GETTER(PowerGetCumulativePowerTimeStamp, getKivPowerCumulPowTimeStamp, POWER_TIME, true)

AccessorStatus PowerConsumptionClear(const char* value) {
  return setBoolean(&KivIpmi::clearKivPowerData, value, ACC_SITE);
}
AccessorStatus PowerSetCumulativePowerClear(const char* value) {
  return setBoolean(&KivIpmi::setKivPowerCumulPowerClear, value, ACC_SITE);
}
AccessorStatus PowerSetPeakPowerClear(const char* value) {
  return setBoolean(&KivIpmi::setPowerPeakPowerClear, value, ACC_SITE);
}
AccessorStatus PowerSetCapEnable(const char* value) {
  return setBoolean(&KivIpmi::enableKivPowerGroupCap, value, ACC_SITE);
}

AccessorStatus PowerGetCapWatts(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t cap = 0;
  AccessorStatus rc = readCap(&cap, ACC_SITE);
  if (rc) return rc;
  if (length) std::snprintf(buffer, length, "%d AC W", int(cap));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerGetCapBtu(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t cap = 0;
  AccessorStatus rc = readCap(&cap, ACC_SITE);
  if (rc) return rc;
  // The marker must be caught before conversion, or 65535 would be shown as a real cap in Btu/hr.
  if (cap == kNoCap) return noCapView(buffer, length);
  if (length) std::snprintf(buffer, length, "%d Btu/hr", int(Watt2Btu(float(cap))));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerGetCapPercent(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t cap = 0, min = 0, max = 0;
  AccessorStatus rc = readCap(&cap, ACC_SITE);
  if (rc) return rc;
  if (cap == kNoCap) return noCapView(buffer, length);
  // A cap of 0 shows 0 percent whatever the range, so the range is not read and its failure cannot
  // fail the view.
  if (cap != 0) {
    rc = readRange(&min, &max, ACC_SITE);
    if (rc) return rc;
  }
  if (length) std::snprintf(buffer, length, "%d", int(PowerCapPercentOf(cap, min, max)));
  return ACCESSOR_SUCCESS;
}

AccessorStatus PowerSetCapWatts(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Text without a leading number reads as 0, which setCap refuses. Trailing text is ignored, so
  // "300 W" sets 300.
  return setCap(std::strtoll(value, nullptr, 10), ACC_SITE);
}

AccessorStatus PowerSetCapBtu(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // The conversion rounds before the range check: 1 Btu/hr becomes 0 W and is refused, while 2
  // Btu/hr becomes 1 W.
  return setCap(Btu2Watt(float(std::strtoll(value, nullptr, 10))), ACC_SITE);
}

AccessorStatus PowerSetCapPercent(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  unsigned long percent = std::strtoul(value, nullptr, 10);
  uint32_t min = 0, max = 0;
  AccessorStatus rc = readRange(&min, &max, ACC_SITE);
  if (rc) return rc;
  // The percentage is relative to the range just read, so 0 percent means the minimum cap, not 0
  // W.
  return setCap(PowerCapFromPercent(percent, min, max), ACC_SITE);
}

AccessorStatus PowerGetPCIeAllocation(char* buffer, uint16_t length) {
  // No room for even the terminator: refused, as the command read refuses it.
  if (!buffer || length == 0) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  // Covers an absent service and a failed check alike, unlike the setter, which returns the code
  // of either.
  if (commandService() != ACCESSOR_SUCCESS) {
    // Kept as shown without the service: a failing getter would stop whole group displays.
    std::snprintf(buffer, length, "0 W AC");
    return ACCESSOR_SUCCESS;
  }
  AccessorStatus rc = TextCommandRead(pcieAllocation(), buffer, length);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}

AccessorStatus PowerSetPCIeAllocation(const char* value) {
  if (!value || !*value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  AccessorStatus rc = commandService();
  if (rc) return AccFail(rc, ACC_SITE);
  char digits[TEXT_COMMAND_BUFFER_SIZE];
  // Only the leading digits are forwarded, so "25 W" is sent as "25".
  size_t n = std::strspn(value, "0123456789");
  // Leaves one byte for the terminator; a longer number is refused, not shortened.
  if (n >= sizeof digits) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  std::memcpy(digits, value, n);
  digits[n] = '\0';
  rc = TextCommandWrite(pcieAllocation(), digits);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}
