// Class definition of OEM_ORVO_POWER.
#include "objects/classes/oem_classes.h"
#include "objects/classes/oem_entries.h"

namespace {

// Two property sets for OEM_ORVO_POWER are laid out as constant tables and joined in one
// definition for the entry macro. Both cover present power figures, averages, extremes with their
// times, current, cumulative power and the clear switches. They differ in the power cap: the first
// set leaves the cap values without Read and includes CapEnable, while the second marks them Read
// and has no CapEnable. The second also adds PCIeAllocation, so both sets come to 37 properties.
// Each set has its own qualifier arrays, even where the contents are equal.
const QualifierEntry oemPowerClassQualifierTable[] = {
    {"Description", 0, "A class to manage Power configurations", 0, 1},
    {"Version", 0, "1.0.00000", 1, 1},
    {nullptr, 0, nullptr, 0, 0},
};

// Status has no MaxLen because its property row uses 10, the same value as the switches, while the
// measured figures use 0 and carry a length limit.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Read together with a MaxLen of 32 is the usual pair for a reported figure in this class. The
// figure is declared with 0 and limited by length, so no Min or Max applies to it.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Available[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_Consumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Remaining has its own array although the rows equal those of Available, so one can be changed
// without affecting the other.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Remaining[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_MaxDraw[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The peak and its timestamp are separate properties, and a reader needs both to know when the
// peak occurred.
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakConsumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The time is declared like the figures, with 0 and at most 32 characters, so a longer date format
// would need a new limit here and in the second set.
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakConsumptionTimestamp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Write appears without Read, which marks Clear as something to set and not a state to query.
const QualifierEntry oemPowerClassPropertyOKIV5Table_Clear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// No Read row is present, in contrast to the measured figures above. The second set does have one
// for the same property.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapWatts[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The cap in BTU is a property of its own beside watts and percent. Nothing in the tables ties the
// three together, so their agreement is not expressed here.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapBtu[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Two kinds of limit apply at once: MaxLen bounds the text and Min and Max bound the number in it.
// "100" passes both, while "101" is short enough but exceeds Max. This is the only property in the
// class with a numeric range.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CapPercent[] = {
    {"MaxLen", 6, "32", 0, 0},
    {"Min", 7, "0", 0, 0},
    {"Max", 7, "100", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The averages cover the last minute, hour, day and week. The minute has only an average, whereas
// the other three periods also have minimum and maximum entries.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastMinAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// First of twelve arrays for extremes: three periods, each with a minimum and a maximum, and each
// of those with a power and a time.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Belongs with LastHourMinPower, and the two should be kept or removed together in the property
// table.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastHourMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The daily group repeats the order of the hourly one: minimum power, minimum time, maximum power,
// maximum time.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastDayMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The weekly group closes the twelve extremes in the same order.
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_LastWeekMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Headroom comes as a present and a peak value, and neither replaces Remaining, which is listed
// separately.
const QualifierEntry oemPowerClassPropertyOKIV5Table_InstHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Current is reported apart from power, with its own peak and peak time below.
const QualifierEntry oemPowerClassPropertyOKIV5Table_ActualAmpere[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakAmp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The time of the current peak is separate from PeakConsumptionTimestamp, as the two peaks need
// not fall at the same moment.
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakAmpTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The running total has its own time and its own clear switch, so it can be treated apart from the
// peaks.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPowerTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Write only, like Clear, but its property row uses 0 where Clear uses 10. A value written to one
// is therefore not declared in the same form as for the other.
const QualifierEntry oemPowerClassPropertyOKIV5Table_CumlPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Also Write only and declared with 0, as a counterpart to CumlPowerClear for the peak.
const QualifierEntry oemPowerClassPropertyOKIV5Table_PeakPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The order of the rows pairs each property with the array named after it, and the compiler cannot
// catch a wrong pairing because all the arrays have the same type. CapEnable is the only row with
// a null last column, so it carries neither Read nor Write. Status, Clear and CapEnable use 10,
// and the remaining rows use 0.
const ClassPropertyEntry oemPowerClassPropertyOKIV5Table[] = {
    {"Status", "", 10, oemPowerClassPropertyOKIV5Table_Status},
    {"Available", "", 0, oemPowerClassPropertyOKIV5Table_Available},
    {"Consumption", "", 0, oemPowerClassPropertyOKIV5Table_Consumption},
    {"Remaining", "", 0, oemPowerClassPropertyOKIV5Table_Remaining},
    {"MaxDraw", "", 0, oemPowerClassPropertyOKIV5Table_MaxDraw},
    {"PeakConsumption", "", 0, oemPowerClassPropertyOKIV5Table_PeakConsumption},
    {"PeakConsumptionTimestamp", "", 0, oemPowerClassPropertyOKIV5Table_PeakConsumptionTimestamp},
    {"Clear", "", 10, oemPowerClassPropertyOKIV5Table_Clear},
    {"CapWatts", "", 0, oemPowerClassPropertyOKIV5Table_CapWatts},
    {"CapBtu", "", 0, oemPowerClassPropertyOKIV5Table_CapBtu},
    {"CapPercent", "", 0, oemPowerClassPropertyOKIV5Table_CapPercent},
    {"CapEnable", "", 10, nullptr},
    {"LastMinAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastMinAvg},
    {"LastHourAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastHourAvg},
    {"LastDayAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastDayAvg},
    {"LastWeekAvg", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekAvg},
    {"LastHourMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMinPower},
    {"LastHourMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMinTime},
    {"LastHourMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMaxPower},
    {"LastHourMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastHourMaxTime},
    {"LastDayMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMinPower},
    {"LastDayMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMinTime},
    {"LastDayMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMaxPower},
    {"LastDayMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastDayMaxTime},
    {"LastWeekMinPower", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMinPower},
    {"LastWeekMinTime", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMinTime},
    {"LastWeekMaxPower", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMaxPower},
    {"LastWeekMaxTime", "", 0, oemPowerClassPropertyOKIV5Table_LastWeekMaxTime},
    {"InstHeadroom", "", 0, oemPowerClassPropertyOKIV5Table_InstHeadroom},
    {"PeakHeadroom", "", 0, oemPowerClassPropertyOKIV5Table_PeakHeadroom},
    {"ActualAmpere", "", 0, oemPowerClassPropertyOKIV5Table_ActualAmpere},
    {"PeakAmp", "", 0, oemPowerClassPropertyOKIV5Table_PeakAmp},
    {"PeakAmpTime", "", 0, oemPowerClassPropertyOKIV5Table_PeakAmpTime},
    {"CumlPower", "", 0, oemPowerClassPropertyOKIV5Table_CumlPower},
    {"CumlPowerTime", "", 0, oemPowerClassPropertyOKIV5Table_CumlPowerTime},
    {"CumlPowerClear", "", 0, oemPowerClassPropertyOKIV5Table_CumlPowerClear},
    {"PeakPowerClear", "", 0, oemPowerClassPropertyOKIV5Table_PeakPowerClear},
    {nullptr, nullptr, 0, nullptr},
};

// The arrays from here on belong to the second property table. They keep the names of the first
// set apart from the table part, which makes the two easy to compare.
const QualifierEntry oemPowerClassPropertyNokivTable_Status[] = {
    {"Read", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Same pair as in the first set; a new length limit has to be entered in both.
const QualifierEntry oemPowerClassPropertyNokivTable_Available[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_Consumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_Remaining[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_MaxDraw[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Peak and timestamp stay two properties in this set as well.
const QualifierEntry oemPowerClassPropertyNokivTable_PeakConsumption[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakConsumptionTimestamp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Clearing remains possible in this set: the cap values turn into Read properties, but the three
// clear switches keep Write.
const QualifierEntry oemPowerClassPropertyNokivTable_Clear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Read is added here compared with the first set, so the cap in watts is presented as a value to
// look at.
const QualifierEntry oemPowerClassPropertyNokivTable_CapWatts[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Gains Read in the same way as CapWatts, with the length limit unchanged.
const QualifierEntry oemPowerClassPropertyNokivTable_CapBtu[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Min and Max are absent, unlike in the first set, where they limit the percentage to 0 to 100.
// With Read in their place, the array describes a reported value and leaves only the 32-character
// limit.
const QualifierEntry oemPowerClassPropertyNokivTable_CapPercent[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The four averages match the first set in both rows, so a client can read them alike under either
// table.
const QualifierEntry oemPowerClassPropertyNokivTable_LastMinAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekAvg[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The twelve extremes start again here with the hour, in the same order as before.
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastHourMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The day follows the hour, each power value directly before its time.
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastDayMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The week is the longest period covered by the extremes, as it is for the averages.
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMinPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMinTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMaxPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_LastWeekMaxTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Both headroom values keep Read and the limit of 32.
const QualifierEntry oemPowerClassPropertyNokivTable_InstHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakHeadroom[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Current, its peak and the peak time are unchanged from the first set.
const QualifierEntry oemPowerClassPropertyNokivTable_ActualAmpere[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakAmp[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakAmpTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// The total and its time are Read, while the switch that clears them is a separate Write property.
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPower[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPowerTime[] = {
    {"Read", 10, "1", 0, 0},
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Declared with 0 in this table too, so its form agrees with the first set.
const QualifierEntry oemPowerClassPropertyNokivTable_CumlPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
const QualifierEntry oemPowerClassPropertyNokivTable_PeakPowerClear[] = {
    {"Write", 10, "1", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// Found only in this set. It is also the only property here with neither Read nor Write, since its
// array holds nothing but the length limit.
const QualifierEntry oemPowerClassPropertyNokivTable_PCIeAllocation[] = {
    {"MaxLen", 6, "32", 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// CapEnable is missing between CapPercent and LastMinAvg, and PCIeAllocation is added at the end,
// so positions after CapPercent are one lower than in the first table: LastMinAvg is row 12 here
// and row 13 there. Lookups should go by name, not by position. No row has a null qualifier
// pointer except the closing one.
const ClassPropertyEntry oemPowerClassPropertyNokivTable[] = {
    {"Status", "", 10, oemPowerClassPropertyNokivTable_Status},
    {"Available", "", 0, oemPowerClassPropertyNokivTable_Available},
    {"Consumption", "", 0, oemPowerClassPropertyNokivTable_Consumption},
    {"Remaining", "", 0, oemPowerClassPropertyNokivTable_Remaining},
    {"MaxDraw", "", 0, oemPowerClassPropertyNokivTable_MaxDraw},
    {"PeakConsumption", "", 0, oemPowerClassPropertyNokivTable_PeakConsumption},
    {"PeakConsumptionTimestamp", "", 0, oemPowerClassPropertyNokivTable_PeakConsumptionTimestamp},
    {"Clear", "", 10, oemPowerClassPropertyNokivTable_Clear},
    {"CapWatts", "", 0, oemPowerClassPropertyNokivTable_CapWatts},
    {"CapBtu", "", 0, oemPowerClassPropertyNokivTable_CapBtu},
    {"CapPercent", "", 0, oemPowerClassPropertyNokivTable_CapPercent},
    {"LastMinAvg", "", 0, oemPowerClassPropertyNokivTable_LastMinAvg},
    {"LastHourAvg", "", 0, oemPowerClassPropertyNokivTable_LastHourAvg},
    {"LastDayAvg", "", 0, oemPowerClassPropertyNokivTable_LastDayAvg},
    {"LastWeekAvg", "", 0, oemPowerClassPropertyNokivTable_LastWeekAvg},
    {"LastHourMinPower", "", 0, oemPowerClassPropertyNokivTable_LastHourMinPower},
    {"LastHourMinTime", "", 0, oemPowerClassPropertyNokivTable_LastHourMinTime},
    {"LastHourMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastHourMaxPower},
    {"LastHourMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastHourMaxTime},
    {"LastDayMinPower", "", 0, oemPowerClassPropertyNokivTable_LastDayMinPower},
    {"LastDayMinTime", "", 0, oemPowerClassPropertyNokivTable_LastDayMinTime},
    {"LastDayMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastDayMaxPower},
    {"LastDayMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastDayMaxTime},
    {"LastWeekMinPower", "", 0, oemPowerClassPropertyNokivTable_LastWeekMinPower},
    {"LastWeekMinTime", "", 0, oemPowerClassPropertyNokivTable_LastWeekMinTime},
    {"LastWeekMaxPower", "", 0, oemPowerClassPropertyNokivTable_LastWeekMaxPower},
    {"LastWeekMaxTime", "", 0, oemPowerClassPropertyNokivTable_LastWeekMaxTime},
    {"InstHeadroom", "", 0, oemPowerClassPropertyNokivTable_InstHeadroom},
    {"PeakHeadroom", "", 0, oemPowerClassPropertyNokivTable_PeakHeadroom},
    {"ActualAmpere", "", 0, oemPowerClassPropertyNokivTable_ActualAmpere},
    {"PeakAmp", "", 0, oemPowerClassPropertyNokivTable_PeakAmp},
    {"PeakAmpTime", "", 0, oemPowerClassPropertyNokivTable_PeakAmpTime},
    {"CumlPower", "", 0, oemPowerClassPropertyNokivTable_CumlPower},
    {"CumlPowerTime", "", 0, oemPowerClassPropertyNokivTable_CumlPowerTime},
    {"CumlPowerClear", "", 0, oemPowerClassPropertyNokivTable_CumlPowerClear},
    {"PeakPowerClear", "", 0, oemPowerClassPropertyNokivTable_PeakPowerClear},
    {"PCIeAllocation", "", 0, oemPowerClassPropertyNokivTable_PCIeAllocation},
    {nullptr, nullptr, 0, nullptr},
};

// The unnamed namespace keeps this object private to the power class, so it does not collide with
// the one of the same name in the NIC class.
OemVariantChoice choice;
// The first property table goes in the third field and the second in the fourth. Their types are
// equal, so only the order tells them apart, and an exchange would silently give the cap
// properties the wrong access flags.
const OemClassDefinition definition = {"OEM_ORVO_POWER",
                                       oemPowerClassQualifierTable,
                                       oemPowerClassPropertyOKIV5Table,
                                       oemPowerClassPropertyNokivTable,
                                       OEM_VARIANT_MODULAR,
                                       &choice};

}  // namespace

// Comes last because it takes definition as an argument, which must already be declared.
OEM_CLASS_ENTRIES(OemPowerInit, OemPowerUninit, definition)
