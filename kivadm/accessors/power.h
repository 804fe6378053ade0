// Power budget and monitoring (one value per power slot, no settings group)
// and the power supplies 1 to 8. Watts are shown with their Btu/hr value
// (1 W = 3.413 Btu/hr), amperages in amperes, times as UTC.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// w x 3.413 + 0.5 and b / 3.413 + 0.5, truncated toward zero.
int32_t Watt2Btu(float watts);
int32_t Btu2Watt(float btu);
// The percent view of a cap in the range min to max (0 for a cap of 0 or an
// empty range), and the cap of a percent view (truncated toward zero).
int32_t PowerCapPercentOf(uint32_t cap, uint32_t min, uint32_t max);
long double PowerCapFromPercent(unsigned long percent, uint32_t min, uint32_t max);

AccessorStatus PowerStatus(char* buffer, uint16_t length);
AccessorStatus PowerAvailable(char* buffer, uint16_t length);
AccessorStatus PowerConsumption(char* buffer, uint16_t length);
AccessorStatus PowerRemaining(char* buffer, uint16_t length);
AccessorStatus PowerDrawMax(char* buffer, uint16_t length);
AccessorStatus PowerConsumptionPeak(char* buffer, uint16_t length);
AccessorStatus PowerConsumptionPeakTimestamp(char* buffer, uint16_t length);
AccessorStatus PowerConsumptionClear(const char* value);
// The cap: "%d AC W", "%d Btu/hr" (1 and no text without a cap), percent of
// the cap range. A cap outside 1 to 65535 W, given or computed, is refused
// with 2 before it is sent.
AccessorStatus PowerGetCapWatts(char* buffer, uint16_t length);
AccessorStatus PowerSetCapWatts(const char* value);
AccessorStatus PowerGetCapBtu(char* buffer, uint16_t length);
AccessorStatus PowerSetCapBtu(const char* value);
AccessorStatus PowerGetCapPercent(char* buffer, uint16_t length);
AccessorStatus PowerSetCapPercent(const char* value);
AccessorStatus PowerGetCapEnabled(char* buffer, uint16_t length);
AccessorStatus PowerSetCapEnable(const char* value);
AccessorStatus PowerGetLastMinAvg(char* buffer, uint16_t length);
AccessorStatus PowerGetLastHourAvg(char* buffer, uint16_t length);
AccessorStatus PowerGetLastDayAvg(char* buffer, uint16_t length);
AccessorStatus PowerGetLastWeekAvg(char* buffer, uint16_t length);
AccessorStatus PowerGetLastHourMinPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastHourMinTime(char* buffer, uint16_t length);
AccessorStatus PowerGetLastHourMaxPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastHourMaxTime(char* buffer, uint16_t length);
AccessorStatus PowerGetLastDayMinPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastDayMinTime(char* buffer, uint16_t length);
AccessorStatus PowerGetLastDayMaxPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastDayMaxTime(char* buffer, uint16_t length);
AccessorStatus PowerGetLastWeekMinPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastWeekMinTime(char* buffer, uint16_t length);
AccessorStatus PowerGetLastWeekMaxPower(char* buffer, uint16_t length);
AccessorStatus PowerGetLastWeekMaxTime(char* buffer, uint16_t length);
AccessorStatus PowerGetInstHeadroom(char* buffer, uint16_t length);
AccessorStatus PowerGetPeakHeadroom(char* buffer, uint16_t length);
AccessorStatus PowerGetActualAmperage(char* buffer, uint16_t length);
AccessorStatus PowerGetPeakAmperage(char* buffer, uint16_t length);
AccessorStatus PowerGetPeakAmperageTimeStamp(char* buffer, uint16_t length);
AccessorStatus PowerGetCumulativePower(char* buffer, uint16_t length);
AccessorStatus PowerGetCumulativePowerTimeStamp(char* buffer, uint16_t length);
AccessorStatus PowerSetCumulativePowerClear(const char* value);
AccessorStatus PowerSetPeakPowerClear(const char* value);
// PCIe allocation through the controller's command service ("cfgServerPower").
// Without the service the getter shows "0 W AC" and the setter answers 1;
// a failing service check gives 11. Nothing is sent in either case.
AccessorStatus PowerGetPCIeAllocation(char* buffer, uint16_t length);
AccessorStatus PowerSetPCIeAllocation(const char* value);

// Power supplies 1 to 8.
AccessorStatus PowerSupplyGetIndex(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetMaxInPow(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetMaxOpPow(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetPowStatus(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetFwVer(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetCurrentDraw(uint32_t index, char* buffer, uint16_t length);
AccessorStatus PowerSupplyGetType(uint32_t index, char* buffer, uint16_t length);
