// The constant data of the SEL text library: event templates, sensor type,
// entity and severity names, POST code texts and the sensor name clean-up
// lists. Texts are 8-bit strings: the registered sign is the Latin-1 byte AEh.
#include "ipmi/texts/ipmi_selcatalog.h"

namespace {

// Holds the constant data that turns a system event log record into words. A row of
// g_SpecificTable or g_GeneralTable ties a sensor type and an event type to a template array,
// whose entries follow the IPMI event offsets. An entry has a severity and text for the event
// being asserted, then a severity and text for it being deasserted; severities are positions in
// g_StatusTable. Further tables name sensor types, entities and POST codes and tidy sensor names.
// Inserting or reordering entries in a table read by position changes what events say.
const SelTemplateEntry ThresholdTemperature[] = {
    {3, "The %s temperature is less than the lower warning threshold.", 2,
     "The %s temperature is within the allowable range."},
    {4, "The %s temperature is less than the lower critical threshold.", 2,
     "The %s temperature is within the allowable range."},
    {4, "The %s temperature is less than the lower critical threshold.", 3,
     "The %s temperature is less than the lower warning threshold."},
    {3, "The %s temperature is less than the lower warning threshold.", 2,
     "The %s temperature is within the allowable range."},
    {5, "The %s temperature is less than the lower critical threshold.", 2,
     "The %s temperature is within the allowable range."},
    {2, "The %s temperature is within the allowable range.", 2, "The %s temperature is within the allowable range."},
    {2, "The %s temperature is within the allowable range.", 2, "The %s temperature is within the allowable range."},
    {3, "The %s temperature is greater than the upper warning threshold.", 2,
     "The %s temperature is within the allowable range."},
    {3, "The %s temperature is greater than the upper warning threshold.", 2,
     "The %s temperature is within the allowable range."},
    {4, "The %s temperature is greater than the upper critical threshold.", 3,
     "The %s temperature is greater than the upper warning threshold."},
    {4, "The %s temperature is greater than the upper critical threshold.", 2,
     "The %s temperature is within the allowable range."},
    {5, "The %s temperature is greater than the upper critical threshold.", 2,
     "The %s temperature is within the allowable range."},
};
// Event type 03h is the IPMI pair "state deasserted" at offset 0 and "state asserted" at offset 1.
// The watched state is being out of range, so offset 0 reads as within range with severity 2 and
// offset 1 as outside with severity 4.
const SelTemplateEntry Discrete3Temperature[] = {
    {2, "The %s temperature is within the allowable range.", 2,
     "The %s temperature is outside of the allowable range."},
    {4, "The %s temperature is outside of the allowable range.", 2,
     "The %s temperature is within the allowable range."},
};
// The twelve entries follow the IPMI threshold offsets, which alternate going low and going high:
// 0 and 1 lower non-critical, 2 and 3 lower critical, 4 and 5 lower non-recoverable, then 6 to 11
// for the upper limits. Offset 2 asserted gives severity 4; deasserted it gives 3, because the
// voltage may still be below the warning threshold.
const SelTemplateEntry ThresholdVoltage[] = {
    {3, "The %s voltage is less than the lower warning threshold.", 2, "The %s voltage is within the allowable range."},
    {4, "The %s voltage is less than the lower critical threshold.", 2,
     "The %s voltage is within the allowable range."},
    {4, "The %s voltage is less than the lower critical threshold.", 3,
     "The %s voltage is less than the lower warning threshold."},
    {3, "The %s voltage is less than the lower warning threshold.", 2, "The %s voltage is within the allowable range."},
    {5, "The %s voltage is less than the lower critical threshold.", 2,
     "The %s voltage is within the allowable range."},
    {2, "The %s voltage is within the allowable range.", 2, "The %s voltage is within the allowable range."},
    {2, "The %s voltage is within the allowable range.", 2, "The %s voltage is within the allowable range."},
    {3, "The %s voltage is greater than the upper warning threshold.", 2,
     "The %s voltage is within the allowable range."},
    {3, "The %s voltage is greater than the upper warning threshold.", 2,
     "The %s voltage is within the allowable range."},
    {4, "The %s voltage is greater than the upper critical threshold.", 3,
     "The %s voltage is greater than the upper warning threshold."},
    {4, "The %s voltage is greater than the upper critical threshold.", 2,
     "The %s voltage is within the allowable range."},
    {5, "The %s voltage is greater than the upper critical threshold.", 2,
     "The %s voltage is within the allowable range."},
};
// The two entries name the same conditions in swapped order. Out of range is severity 4 as offset
// 1 asserted, but 2 as offset 0 deasserted, so text and severity must be taken from the same half
// of an entry.
const SelTemplateEntry Discrete3Voltage[] = {
    {2, "The %s voltage is within the allowable range.", 2, "The %s voltage is outside of the allowable range."},
    {4, "The %s voltage is outside of the allowable range.", 2, "The %s voltage is within the allowable range."},
};
// Entries 0, 2 and 4 are falling crossings of the lower limits, 7, 9 and 11 rising crossings of
// the upper ones. The non-recoverable steps reuse the critical wording: offsets 9 and 11 both say
// greater than the upper critical threshold, and severity 4 or 5 tells them apart.
const SelTemplateEntry ThresholdCurrent[] = {
    {3, "The %s current is less than the lower warning threshold.", 2, "The %s current is within the allowable range."},
    {4, "The %s current is less than the lower critical threshold.", 2,
     "The %s current is within the allowable range."},
    {4, "The %s current is less than the lower critical threshold.", 3,
     "The %s current is less than the lower warning threshold."},
    {3, "The %s current is less than the lower warning threshold.", 2, "The %s current is within the allowable range."},
    {5, "The %s current is less than the lower critical threshold.", 2,
     "The %s current is within the allowable range."},
    {2, "The %s current is within the allowable range.", 2, "The %s current is within the allowable range."},
    {2, "The %s current is within the allowable range.", 2, "The %s current is within the allowable range."},
    {3, "The %s current is greater than the upper warning threshold.", 2,
     "The %s current is within the allowable range."},
    {3, "The %s current is greater than the upper warning threshold.", 2,
     "The %s current is within the allowable range."},
    {4, "The %s current is greater than the upper critical threshold.", 3,
     "The %s current is greater than the upper warning threshold."},
    {4, "The %s current is greater than the upper critical threshold.", 2,
     "The %s current is within the allowable range."},
    {5, "The %s current is greater than the upper critical threshold.", 2,
     "The %s current is within the allowable range."},
};
// Row 5 of g_SpecificTable gives this array the count 2, so offsets 0 and 1 are the valid indexes.
// Offset 1 asserted is the alarm.
const SelTemplateEntry Discrete3Current[] = {
    {2, "The %s current is within the allowable range.", 2, "The %s current is outside of the allowable range."},
    {4, "The %s current is outside of the allowable range.", 2, "The %s current is within the allowable range."},
};
// Used twice: by row 6 of g_SpecificTable for fan sensors and by row 0 of g_GeneralTable for
// threshold events listed under sensor type 00h. A change of wording or severity here reaches
// both.
const SelTemplateEntry ThresholdFan[] = {
    {3, "Fan %s RPM is operating less than the lower warning threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {4, "Fan %s RPM is operating less than the lower critical threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {4, "Fan %s RPM is operating less than the lower critical threshold.", 3,
     "Fan %s RPM is operating less than the lower warning threshold."},
    {3, "Fan %s RPM is operating less than the lower warning threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {5, "Fan %s RPM is operating less than the lower critical threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {2, "Fan %s RPM is operating within the allowable range.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {2, "Fan %s RPM is operating within the allowable range.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {3, "Fan %s RPM is operating greater than the upper warning threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {3, "Fan %s RPM is operating greater than the upper warning threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {4, "Fan %s RPM is operating greater than the upper critical threshold.", 3,
     "Fan %s RPM is operating greater than the upper warning threshold."},
    {4, "Fan %s RPM is operating greater than the upper critical threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
    {5, "Fan %s RPM is operating greater than the upper critical threshold.", 2,
     "Fan %s RPM is operating within the allowable range."},
};
// The text puts the word Fan before the name, and badStrings lists "FAN " and "FAN". With that
// part taken out, a sensor called "FAN 1" reads "Fan 1 RPM" and the word is not doubled.
const SelTemplateEntry Discrete3Fan[] = {
    {2, "Fan %s RPM is operating within the allowable range.", 2,
     "Fan %s RPM is operating outside of the allowable operating range."},
    {4, "Fan %s RPM is operating outside of the allowable operating range", 2,
     "Fan %s RPM is operating within the allowable range."},
};
// Event type 08h is IPMI device presence, offset 0 for absent and offset 1 for present. A removal
// is severity 4 when reported as offset 0 asserted, and 2 when reported as offset 1 deasserted.
const SelTemplateEntry Discrete8Fan[] = {
    {4, "Fan %s is removed.", 2, "Fan %s was inserted."},
    {2, "Fan %s was inserted.", 2, "Fan %s is removed."},
};
// Offsets of the IPMI redundancy event type 0Bh: 0 full, 1 lost, 2 degraded, 3 and 4 not redundant
// but with enough resources, 5 with too few, 6 and 7 degraded, coming from full or from no
// redundancy. Both halves of an entry share one text; only the severity falls to 2.
const SelTemplateEntry FanRedundancy[] = {
    {2, "The fans are redundant.", 2, "The fans are redundant."},
    {4, "Fan redundancy is lost.", 2, "Fan redundancy is lost."},
    {3, "Fan redundancy is degraded.", 2, "Fan redundancy is degraded."},
    {2, "The fans are not redundant.", 2, "The fans are not redundant."},
    {2, "The fans are not redundant.", 2, "The fans are not redundant."},
    {4, "The fans are not redundant. Insufficient resources to maintain normal operations.", 2,
     "The fans are not redundant. Insufficient resources to maintain normal operations."},
    {3, "Fan redundancy is degraded.", 2, "Fan redundancy is degraded."},
    {3, "Fan redundancy is degraded.", 2, "Fan redundancy is degraded."},
};
// Row 10 lists this under event type F1h. The event type field of an IPMI record has seven bits,
// so F1h cannot be read from a record: whoever looks the row up must choose that code. Entry 0 is
// worded for power on, entry 1 for power off.
const SelTemplateEntry SpecialIntrusion[] = {
    {4, "The chassis is open while the power is on.", 2, "The chassis is closed while the power is on."},
    {4, "The chassis is open while the power is off.", 2, "The chassis is closed while the power is off."},
};
// Event type 6Fh means sensor-specific: an offset gets its meaning from the sensor type, here 05h.
// The sentences have no %s, since the offset alone names the area, for example offset 2 the I/O
// card area.
const SelTemplateEntry SpecificIntrusion[] = {
    {4, "The chassis is open.", 2, "The chassis is closed."},
    {4, "The drive bay is open.", 2, "The drive bay is closed."},
    {4, "The I/O card area is open.", 2, "The I/O card area is closed."},
    {4, "The processor area is open.", 2, "The processor area is closed."},
    {4, "The LAN is connected.", 2, "The LAN is disconnected."},
    {4, "Unauthorized docking is detected.", 2, "The docking is authorized."},
    {4, "The fan area is open.", 2, "The fan area is closed."},
};
// Offsets 0 to 10 of the IPMI processor sensor. Offset 7 is presence, so its sides are turned
// round: asserted is severity 2, and deasserted, an absent CPU, is 4. It is the one entry here
// whose second half is the serious one.
const SelTemplateEntry SpecificProcessor[] = {
    {4, "CPU %s has an internal error (IERR).", 2, "CPU %s is operating correctly."},
    {4, "CPU %s has a thermal trip (over-temperature) event.", 2, "CPU %s is operating correctly."},
    {4, "CPU %s has failed the built-in self-test (BIST).", 2, "CPU %s is operating correctly."},
    {4, "CPU %s is stuck in POST.", 2, "CPU %s is operating correctly."},
    {4, "CPU %s failed to initialize or start.", 2, "CPU %s is operating correctly."},
    {4, "CPU %s configuration is unsupported.", 2, "CPU %s is configured correctly."},
    {4, "Unrecoverables CPU complex error detected on CPU %s.", 2, "CPU %s is operating correctly."},
    {2, "CPU %s is present.", 4, "CPU %s is absent."},
    {3, "CPU %s is disabled.", 2, "CPU %s is enabled."},
    {2, "CPU %s terminator is present.", 2, "CPU %s terminator is absent."},
    {3, "CPU %s is throttled.", 2, "CPU %s is operating correctly."},
};
// Found under sensor type 07h, while ThresholdTemperature belongs to type 01h. The order of the
// twelve entries is the same, so a change in the meaning of an offset must be made in both. The %s
// takes the CPU's designation.
const SelTemplateEntry CpuThresholdTemperature[] = {
    {3, "CPU %s temperature is less than the lower warning threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {4, "CPU %s temperature is less than the lower critical threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {4, "CPU %s temperature is less than the lower critical threshold.", 3,
     "CPU %s temperature is less than the lower warning threshold."},
    {3, "CPU %s temperature is less than the lower warning threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {5, "CPU %s temperature is less than the lower critical threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {2, "CPU %s temperature is within the allowable range.", 2, "CPU %s temperature is within the allowable range."},
    {2, "CPU %s temperature is within the allowable range.", 2, "CPU %s temperature is within the allowable range."},
    {3, "CPU %s temperature is greater than the upper warning threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {3, "CPU %s temperature is greater than the upper warning threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {4, "CPU %s temperature is greater than the upper critical threshold.", 3,
     "CPU %s temperature is greater than the upper warning threshold."},
    {4, "CPU %s temperature is greater than the upper critical threshold.", 2,
     "CPU %s temperature is within the allowable range."},
    {5, "CPU %s temperature is greater than the upper critical threshold.", 2,
     "CPU %s temperature is within the allowable range."},
};
// Same polarity as Discrete3Temperature: offset 0 asserted is the normal case and offset 1
// asserted the critical one. Swapping the two entries would report a CPU within its range as
// critical.
const SelTemplateEntry CpuDiscrete3Temperature[] = {
    {2, "CPU %s temperature is within the allowable range.", 2,
     "CPU %s temperature is outside of the allowable range."},
    {4, "CPU %s temperature is outside of the allowable range.", 2,
     "CPU %s temperature is within the allowable range."},
};
// The argument supplies the statement itself; the template adds a full stop, and at offset 6 the
// word "detected". What the entries mainly give is the severity of event type 07h by offset: 0
// normal, 1 to 3 warning, critical and non-recoverable, 4 to 6 the same three again, 7 and 8
// informational.
const SelTemplateEntry Discrete7Processor[] = {
    {2, "%s.", 2, "%s."},          {3, "%s.", 2, "%s."}, {4, "%s.", 2, "%s."},
    {5, "%s.", 2, "%s."},          {3, "%s.", 2, "%s."}, {4, "%s.", 2, "%s."},
    {5, "%s detected.", 2, "%s."}, {1, "%s.", 1, "%s."}, {1, "%s.", 1, "%s."},
};
// Offsets 3 to 5 grade the power input: lost is 4, out of range is 4, out of range but attached is
// 3. Deasserted, the three share one text, so a cleared record does not tell which input fault has
// ended.
const SelTemplateEntry SpecificPowerSupply[] = {
    {2, "Power supply %s is present.", 4, "Power supply %s is absent."},
    {4, "Power supply %s failed.", 2, "Power supply %s is operating normally."},
    {3, "A predictive failure detected on power supply %s.", 2, "Power supply %s is operating normally."},
    {4, "The power input for power supply %s is lost.", 2, "The power input for power supply %s has been restored."},
    {4, "The power input for power supply %s is outside of the allowable range.", 2,
     "The power input for power supply %s has been restored."},
    {3, "The power input for power supply %s is outside of the allowable range, but it is attached to the system.", 2,
     "The power input for power supply %s has been restored."},
    {4, "Power supply %s is incorrectly configure.", 2, "Power supply %s is configured correctly."},
    {3, "Power supply %s is operating at 110 volts, and could cause a circuit breaker fault.", 2,
     "Power supply %s operating at 110 volts has been acknowledged by user."},
};
// Breaks a power supply fault down by cause and sits in row 17 under event type F1h, beside the
// 6Fh array for the same sensor type. Entries 2 and 3 have one text with severities 3 and 4, so
// dropping one as a duplicate would lose a severity and shift the entries behind it.
const SelTemplateEntry PowerSupplyOffset1[] = {
    {4, "Power supply %s failed.", 2, "Power supply %s is operating normally."},
    {4, "Can not communicate with power supply %s.", 2, "Communications are restored for power supply %s."},
    {3, "The temperature for power supply %s is outside of the allowable range.", 2,
     "Power supply %s is operating normally."},
    {4, "The temperature for power supply %s is outside of the allowable range.", 2,
     "Power supply %s is operating normally."},
    {4, "An under voltage fault detected on power supply %s.", 2, "Power supply %s is operating normally."},
    {4, "An over voltage fault detected on power supply %s.", 2, "Power supply %s is operating normally."},
    {4, "An over current fault detected on power supply %s.", 2, "Power supply %s is operating normally."},
    {4, "Fan failure detected on power supply %s.", 2, "Power supply %s is operating normally."},
};
// With a count of 1 in row 18, index 0 is the only valid one, whatever offset the event itself
// carries. The %s follows a full stop, so its argument must be a sentence of its own or empty; the
// deasserted text takes no argument.
const SelTemplateEntry PowerSupplyOffset6[] = {
    {4, "A power supply wattage mismatch is detected. %s", 2, "Power supply wattage mismatch was corrected."},
};
// Unlike FanRedundancy, a loss or degradation that is deasserted here announces the opposite:
// offset 1 goes from "redundancy is lost", severity 4, to "are redundant", severity 2. Offsets 3
// and 4 keep the same text on both sides.
const SelTemplateEntry PowerSupplyRedundancy[] = {
    {2, "The power supplies are redundant.", 2, "The power supplies are not redundant."},
    {4, "Power supply redundancy is lost.", 2, "The power supplies are redundant."},
    {3, "Power supply redundancy is degraded.", 2, "The power supplies are redundant."},
    {2, "The power supplies are not redundant.", 2, "The power supplies are not redundant."},
    {2, "The power supplies are not redundant.", 2, "The power supplies are not redundant."},
    {4, "The power supplies are not redundant. Insufficient resources to maintain normal operations.", 2,
     "The power supplies are redundant."},
    {3, "Power supply redundancy is degraded.", 2, "The power supplies are redundant."},
    {3, "Power supply redundancy is degraded.", 2, "The power supplies are redundant."},
};
// Listed under sensor type 08h with event type F2h. The entries keep the offset order of
// SpecificPowerSupply but end one earlier, so index 7 is valid there and not here. No text says
// what kind of device it is, so the argument must carry that as well as the number.
const SelTemplateEntry SpecificVRM[] = {
    {2, "%s is present.", 4, "%s is absent."},
    {4, "%s failed.", 2, "%s is operating normally."},
    {3, "A predictive failure detected on %s.", 2, "%s is operating normally."},
    {4, "The power input for %s is lost.", 2, "The power input for %s has been restored."},
    {4, "The power input for %s is outside of the allowable range.", 2, "The power input for %s has been restored."},
    {3, "The power input for %s is outside of the allowable range, but it is attached to the system.", 2,
     "The power input for %s has been restored."},
    {4, "%s is incorrectly configure.", 2, "%s is configured correctly."},
};
// Offsets 0 to 10 of the IPMI memory sensor; the %s takes the location of the module. A
// correctable error, offset 0, is a warning, while reaching the correctable error limit, offset 5,
// is critical. At offset 6 the deasserted side, an absent module, is the one that warns.
const SelTemplateEntry SpecificMemory[] = {
    {3, "Persistent correctable memory errors detected on a memory device at location %s.", 2,
     "Memory device at location %s is operating correctly."},
    {4, "Multi-bit memory errors detected on a memory device at location %s.", 2,
     "Memory device at location %s is operating correctly."},
    {4, "Parity memory errors detected on a memory device at location %s.", 2,
     "Memory device at location %s is operating correctly."},
    {4, "Stuck bit memory error detected on a memory device at location %s.", 2,
     "Memory device at location %s is operating correctly."},
    {4, "Memory device at location %s is disabled.", 2, "Memory device at location %s is enabled."},
    {4, "Persistent correctable memory error limit reached for a memory device at location %s.", 2,
     "Persistent correctable memory error limit reset for a memory device at location %s."},
    {2, "Memory device at location %s is present.", 3, "Memory device at location %s is absent."},
    {4, "Unsupported memory configuration; check memory device at location %s.", 2,
     "Memory device at location %s is operating correctly."},
    {2, "Memory device at location %s is spare memory.", 2, "Memory device at location %s is no longer spare memory."},
    {3, "Memory device at location %s is throttled.", 2, "Memory device at location %s is operating correctly."},
    {4, "Memory device at location %s is over heating.", 2, "Memory device at location %s is operating correctly."},
};
// Entries 1 to 6 share one text and differ by severity: 3, 4, 5 and again 3, 4, 5, following the
// transitions of event type 07h. The count of 7 ends before that type's monitor and informational
// offsets, so indexes 7 and 8 exist in Discrete7Processor but lie outside this array.
const SelTemplateEntry Decrete7Memory[] = {
    {2, "The persistent correctable memory error rate is at normal levels for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {3, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {4, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {5, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {3, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {4, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
    {5, "Persistent correctable memory error rate has increased for a memory device at location %s.", 2,
     "The persistent correctable memory error rate is at normal levels for a memory device at location %s."},
};
// The location appears only in the asserted texts for lost and degraded, entries 1, 2, 6 and 7.
// Code that fills these templates must therefore cope with a text that has no placeholder even
// though a location is at hand.
const SelTemplateEntry MemoryRedundancy[] = {
    {2, "The memory is redundant.", 2, "The memory is redundant."},
    {4, "Memory redundancy is lost. Check memory device at location %s.", 2, "Memory redundancy is lost."},
    {3, "Memory redundancy is degraded. Check memory device at location %s.", 2, "Memory redundancy is degraded."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {4, "The memory is not redundant. Insufficient resources to maintain normal operations.", 2,
     "The memory is not redundant. Insufficient resources to maintain normal operations."},
    {3, "Memory redundancy is degraded. Check memory device at location %s.", 2, "Memory redundancy is degraded."},
    {3, "Memory redundancy is degraded. Check memory device at location %s.", 2, "Memory redundancy is degraded."},
};
// Four arrays serve sensor type 0Ch with the same redundancy offsets: 0Bh for memory in general,
// F1h for spare, F2h for mirror and F3h for RAID. Entries 3 to 5 are identical in all four, so an
// edit to one of them belongs in the others too.
const SelTemplateEntry MemorySpare[] = {
    {2, "Memory spare is redundant.", 2, "Memory spare is redundant."},
    {4, "Memory spare redundancy is lost. Check memory device at location %s.", 2, "Memory spare redundancy is lost."},
    {3, "Memory spare redundancy is degraded. Check memory device at location %s.", 2,
     "Memory spare redundancy is degraded."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {4, "The memory is not redundant. Insufficient resources to maintain normal operations.", 2,
     "The memory is not redundant. Insufficient resources to maintain normal operations."},
    {3, "Memory spare redundancy is degraded. Check memory device at location %s.", 2,
     "Memory spare redundancy is degraded."},
    {3, "Memory spare redundancy is degraded. Check memory device at location %s.", 2,
     "Memory spare redundancy is degraded."},
};
// Example with location A3: offset 1 asserted gives "Memory mirror redundancy is lost. Check
// memory device at location A3." with severity 4. Deasserted it gives the same loss without the
// location and severity 2.
const SelTemplateEntry MemoryMirror[] = {
    {2, "Memory mirror is redundant.", 2, "Memory mirror is redundant."},
    {4, "Memory mirror redundancy is lost. Check memory device at location %s.", 2,
     "Memory mirror redundancy is lost."},
    {3, "Memory mirror redundancy is degraded. Check memory device at location %s.", 2,
     "Memory mirror redundancy is degraded."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {4, "The memory is not redundant. Insufficient resources to maintain normal operations.", 2,
     "The memory is not redundant. Insufficient resources to maintain normal operations."},
    {3, "Memory mirror redundancy is degraded. Check memory device at location %s.", 2,
     "Memory mirror redundancy is degraded."},
    {3, "Memory mirror redundancy is degraded. Check memory device at location %s.", 2,
     "Memory mirror redundancy is degraded."},
};
// Offsets 2, 6 and 7 yield the same degraded message with severity 3. The IPMI codes also say
// which state the degradation came from, but that detail does not reach the text.
const SelTemplateEntry MemoryRAID[] = {
    {2, "Memory RAID is redundant.", 2, "Memory RAID is redundant."},
    {4, "Memory RAID redundancy is lost. Check memory device at location %s.", 2, "Memory RAID redundancy is lost."},
    {3, "Memory RAID redundancy is degraded. Check memory device at location %s.", 2,
     "Memory RAID redundancy is degraded."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {2, "The memory is not redundant.", 2, "The memory is not redundant."},
    {4, "The memory is not redundant. Insufficient resources to maintain normal operations.", 2,
     "The memory is not redundant. Insufficient resources to maintain normal operations."},
    {3, "Memory RAID redundancy is degraded. Check memory device at location %s.", 2,
     "Memory RAID redundancy is degraded."},
    {3, "Memory RAID redundancy is degraded. Check memory device at location %s.", 2,
     "Memory RAID redundancy is degraded."},
};
// Event type 0Ah, availability: running, in test, power off, on line, off line, off duty,
// degraded, power save, install error. For offsets 0 to 4 the deasserted side reports a failed
// transition, with severity 3 for the test state and 4 for the others, so there the second half is
// the serious one.
const SelTemplateEntry MemoryPower[] = {
    {2, "Memory device at location %s transition to a running state.", 4,
     "Memory device at location %s failed to transition to a running state."},
    {2, "Memory device at location %s is in test.", 3, "Memory device at location %s failed to transition to in test."},
    {2, "Memory device at location %s is powered off.", 4, "Memory device at location %s failed to power off."},
    {2, "Memory device at location %s is online.", 4, "Memory device at location %s failed to transition to online."},
    {2, "Memory device at location %s is offline.", 4, "Memory device at location %s failed to transition to offline."},
    {2, "Memory device at location %s is off-duty.", 2, "Memory device at location %s is on-duty."},
    {3, "Memory device at location %s is in a degraded state.", 2, "Memory device at location %s is in a full state."},
    {2, "Memory device at location %s is in a power save state.", 2,
     "Memory device at location %s is in a power active state."},
    {4, "Memory device at location %s is not installed correctly.", 2,
     "Memory device at location %s is installed correctly."},
};
// Offsets of the IPMI drive slot sensor. A removed drive, offset 0 deasserted, is severity 4. The
// end of a rebuild is offset 7 deasserted, while an aborted rebuild has offset 8 to itself, with
// the same text on both sides.
const SelTemplateEntry SpecificTypeD[] = {
    {2, "%s is installed.", 4, "%s is removed."},
    {4, "Fault detected on %s.", 2, "%s is operating normally."},
    {3, "A predictive failure detected on %s.", 2, "%s is operating normally."},
    {3, "%s is the hot-spare drive.", 2, "%s is no longer the hot-spare drive."},
    {3, "Consistency check is in progress for %s.", 2, "Consistency check for %s completed."},
    {4, "%s is in the critical array.", 2, "%s is no longer in the critical array."},
    {4, "%s is in the failed array.", 2, "%s is no longer in the failed array."},
    {2, "Rebuild is in progress for %s.", 2, "Rebuild completed for %s."},
    {3, "Rebuild was aborted for %s.", 2, "Rebuild was aborted for %s."},
};
// Names just the class of a POST event: error at offset 0, hang at 1, progress at 2. The wording
// for single POST codes is kept in g_PostMessages. The count of 3 makes higher offsets invalid.
const SelTemplateEntry SpecificTypeF[] = {
    {4, "POST error.", 2, "POST error."},
    {4, "System firmware hang.", 2, "System firmware hang."},
    {4, "System firmware in progress.", 2, "System firmware in progress."},
};
// Each asserted entry is critical and its deasserted half repeats the finding with severity 2.
// Entries 0 and 6, the front panel interrupt and the EISA time-out, have no place to name and so
// no %s; the others take the component's location.
const SelTemplateEntry SpecificType13[] = {
    {4, "The front panel NMI diagnostic interrupt was detected.", 2,
     "The front panel NMI diagnostic interrupt was detected."},
    {4, "A bus time-out was detected on a component at %s.", 2, "A bus time-out was detected on a component at %s."},
    {4, "An I/O channel check NMI was detected on a component at %s.", 2,
     "An I/O channel check NMI was detected on a component at %s."},
    {4, "A software NMI was detected on a component at %s.", 2, "A software NMI was detected on a component at %s."},
    {4, "A PCI parity error was detected on a component at %s.", 2,
     "A PCI parity error was detected on a component at %s."},
    {4, "A PCI system error was detected on a component at %s.", 2,
     "A PCI system error was detected on a component at %s."},
    {4, "An EISA fail-safe time-out was detected.", 2, "An EISA fail-safe time-out was detected."},
    {4, "A bus correctable error was detected on a component at %s.", 2,
     "A bus correctable error was detected on a component at %s."},
    {4, "A bus uncorrectable error was detected on a component at %s.", 2,
     "a bus uncorrectable error was detected on a component at %s."},
    {4, "A fatal NMI was detected on a component at %s.", 2, "A fatal NMI was detected on a component at %s."},
    {4, "A bus fatal error was detected on a component at %s.", 2,
     "A bus fatal error was detect on a component at %s."},
};
// Entry 0 alone takes a location, since it concerns logging for one memory module; the rest speak
// of the log as a whole. A full log, offset 4, is critical and an almost full one, offset 5, a
// warning, while clearing it, offset 2, counts as normal.
const SelTemplateEntry SpecificType10[] = {
    {4, "Persistent correctable memory error logging disabled for a memory device at location %s.", 2,
     "Persistent correctable memory error logging enabled for a memory device at location %s."},
    {4, "Logging is disabled.", 2, "Logging is enabled."},
    {2, "Log cleared.", 2, "Log cleared."},
    {4, "All event logging is disabled.", 2, "All event logging is enabled."},
    {4, "Log is full.", 2, "Log is full."},
    {3, "Log is almost full.", 2, "Log is almost full."},
    {4, "Could not create or initialize the system event log.", 2,
     "The system event log was created or initialized succussfully."},
};
// Offsets 3 to 5 use their two halves for opposite outcomes: entry added or removed, filter action
// executed or failed, clock synchronized or not. Severity stays 2 on both sides there, so the
// outcome has to be read from the text. Offset 2 is the one entry above severity 2.
const SelTemplateEntry SpecificType12[] = {
    {2, "The system was reconfigured.", 2, "The system was reconfigured."},
    {2, "OEM system boot.", 2, "OEM system boot."},
    {4, "An unknown system hardware failure detected.", 2, "The unknown system hardware failure was corrected."},
    {2, "An entry was added to auxilary log.", 2, "An entry was removed from auxilary log."},
    {2, "A platform event filter action was executed.", 2, "The platform event filter action failed."},
    {2, "The time-stamp clock is synchronized.", 2, "The time-stamp clock could not be synchronized."},
};
// A loose or missing cable can be reported in two ways. As offset 1 asserted it is severity 4, as
// offset 0 deasserted the same text has severity 2.
const SelTemplateEntry SpecificType1B[] = {
    {2, "The %s cable is connected.", 2, "The %s cable is not connected, or is improperly connected."},
    {4, "The %s cable is not connected, or is improperly connected.", 2, "The %s cable is connected."},
};
// These are happenings and not states, so there is nothing to undo: both halves of an entry are
// equal in text and severity, and a record reads the same whichever direction it carries.
const SelTemplateEntry SpecificType1D[] = {
    {2, "The system powered up.", 2, "The system powered up."},
    {2, "The system hard reset.", 2, "The system hard reset."},
    {2, "The system warm reset.", 2, "The system warm reset."},
    {2, "User requested a PXE boot.", 2, "User requested a PXE boot."},
    {2, "System booted automatically into diagnostics.", 2, "System booted automatically into diagnostics."},
    {2, "The OS run-time software initiated a hard reset.", 2, "The OS run-time software initiated a hard reset."},
    {2, "The OS run-time software initiated a warm reset.", 2, "The OS run-time software initiated a warm reset."},
    {2, "System restarted.", 2, "System restarted."},
};
// Lists the reasons why a boot failed, by IPMI offset. A deasserted event repeats the text
// unchanged, so the severity, 2 instead of 4, is the sole sign of the direction.
const SelTemplateEntry SpecificType1E[] = {
    {4, "No bootable media found.", 2, "No bootable media found."},
    {4, "Non-bootable diskette detected.", 2, "Non-bootable diskette detected."},
    {4, "The PXE server not found.", 2, "The PXE server not found."},
    {4, "Invalid boot sector found.", 2, "Invalid boot sector found."},
    {4, "Time out occured while waiting for user to select a boot source.", 2,
     "Time out occured while waiting for user to select a boot source."},
};
// Asserted means success here, so the failures sit in the second half with severity 4: offset 2
// gives "PXE boot completed." or "PXE boot failed." Offset 6 covers a boot whose device is not
// stated.
const SelTemplateEntry SpecificType1F[] = {
    {2, "A: boot completed.", 4, "Failed to boot from A."},
    {2, "C: boot completed.", 4, "Failed to boot from C."},
    {2, "PXE boot completed.", 4, "PXE boot failed."},
    {2, "Diagnostic boot completed.", 4, "Diagnostic boot failed."},
    {2, "CD-ROM boot completed.", 4, "Failed to boot from CD-ROM."},
    {2, "ROM boot completed.", 4, "Failed to boot from ROM."},
    {2, "Boot completed.", 4, "Failed to boot."},
};
// Offsets 2 and 3, the graceful stop and shut-down, are planned and get severity 2 when asserted.
// The other four entries are critical, including the soft shut-down started by the platform event
// filter.
const SelTemplateEntry SpecificType20[] = {
    {4, "A critical stop occured during OS load.", 2, "A critical stop occured during OS load."},
    {4, "A runtime critical stop occured.", 2, "A runtime critical stop has occured."},
    {2, "An OS graceful stop occured.", 2, "An OS graceful stop occured."},
    {2, "An OS graceful shut-down occured.", 2, "An OS graceful shut-down occured."},
    {4, "A soft shut-down initiated by platform event filter.", 2,
     "A soft shut-down initiated by platform event filter."},
    {4, "Agent is not responding.", 2, "Agent is not responding."},
};
// The space after \xAE is needed: a C++ hex escape takes in every hex digit that follows, so a
// letter from A to F directly behind it would become part of the number. Row 38 lists the array
// under event type F1h, next to the 6Fh array for the same sensor type.
const SelTemplateEntry SpecificTxt[] = {
    {4, "A critical stop occured during OS load.", 2, "A critical stop occured during OS load."},
    {4, "BIOS detected an error configuring the Intel\xAE Trusted Execution Technology (TXT).", 2,
     "BIOS detected an error configuring the Intel\xAE Trusted Execution Technology (TXT)."},
    {2, "Processor detected an error while performing an Intel\xAE Trusted Execution Technology (TXT) operation.", 2,
     "Processor detected an error while performing an Intel\xAE Trusted Execution Technology (TXT) operation."},
    {2, "BIOS Authenticated Code Module detected an Intel\xAE Trusted Execution Technology (TXT) error during POST.", 2,
     "BIOS Authenticated Code Module detected an Intel\xAE Trusted Execution Technology (TXT) error during POST."},
    {4, "SINIT Authenticated Code Module detected an Intel\xAE Trusted Execution Technology (TXT) error at boot.", 2,
     "SINIT Authenticated Code Module detected an Intel\xAE Trusted Execution Technology (TXT) error at boot."},
};
// Offsets 4 to 7 are reserved in the IPMI watchdog sensor. The four placeholders with severity 0
// hold their places, so that the timer interrupt stays at index 8; without them it would move to
// index 4 and a lookup with offset 8 would miss it.
const SelTemplateEntry SpecificType23[] = {
    {4, "The watchdog timer expired.", 2, "The watchdog timer expired."},
    {4, "The watchdog timer reset the system.", 2, "The watchdog timer reset the system."},
    {4, "The watchdog timer powered off the system.", 2, "The watchdog timer powered off the system."},
    {4, "The watchdog timer power cycled the system.", 2, "The watchdog timer power cycled the system."},
    {0, "unknown event.", 0, "unknown event."},
    {0, "unknown event.", 0, "unknown event."},
    {0, "unknown event.", 0, "unknown event."},
    {0, "unknown event.", 0, "unknown event."},
    {4, "The watchdog timer interrupt was initiated.", 2, "The watchdog timer interrupt was initiated."},
};
// Absence appears twice: as offset 1 asserted with severity 4, and as offset 0 deasserted with
// severity 2. Disabled, offset 2, counts as normal on both sides.
const SelTemplateEntry SpecificType25[] = {
    {2, "The %s is present.", 2, "The %s is absent."},
    {4, "The %s is absent.", 2, "The %s is present."},
    {2, "The %s is disabled.", 2, "The %s is enabled."},
};
// The lost heartbeat comes first, so the alarm is offset 0 asserted with severity 4. Reported as
// offset 1 deasserted, the same loss has severity 2. The name opens the sentence, directly before
// "LAN".
const SelTemplateEntry SpecificType27[] = {
    {4, "%s LAN heartbeat is lost.", 2, "%s LAN heartbeat is detected."},
    {2, "%s LAN heartbeat is detected.", 2, "%s LAN heartbeat is lost."},
};
// The sentences supply the word battery themselves. badStrings lists that word in several forms,
// so a cleaned sensor name does not repeat it. A low battery is a warning, a failed one critical,
// and both clear with the same text.
const SelTemplateEntry SpecificType29[] = {
    {3, "The %s battery is low.", 2, "The %s battery is operating normally."},
    {4, "The %s battery has failed.", 2, "The %s battery is operating normally."},
    {2, "The %s battery is present.", 2, "The %s battery is absent."},
};
// Offsets 0 and 1 merely note a change, 2 to 5 report versions that do not fit, and 6 and 7 the
// outcome of a change. For the last two the deasserted side means failure and so has the higher
// severity, 3 against 2.
const SelTemplateEntry SpecificType2B[] = {
    {2, "Hardware version changed.", 2, "Hardware version changed."},
    {2, "Firmware or software version changed.", 2, "Firmware or software version changed."},
    {4, "A hardware incompatibility detected %s.", 2, "A hardware incompatibility was corrected %s."},
    {3, "A firmware or software incompatibility detected %s.", 2,
     "A firmware or software incompatibility was corrected %s."},
    {4, "The %s is an invalid or unsupported hardware version.", 2, "The %s is a valid hardware version."},
    {4, "The %s is an invalid or unsupported firmware or software version.", 2,
     "The %s is a valid firmware or software version."},
    {2, "Hardware was changed successfully.", 3, "Hardware change was unsuccessful."},
    {2, "Software or firmware changed successfully.", 3, "Software or firmware change was unsuccessful."},
};
// Sensor types from C0h up are the IPMI manufacturer range, past the end of g_SensorTypesTable.
// Entries 1 to 8 give reasons for reduced performance, and each clears with the text of entry 0.
// Severity 4 marks the halted system, entry 6, and power draw over the threshold, entry 8; the
// others are warnings.
const SelTemplateEntry SpecificTypeC0[] = {
    {2, "The system performance restored.", 2, "The system performance restored."},
    {3, "The system performance degraded.", 2, "The system performance restored."},
    {3, "The system performance degraded becuase of thermal protection.", 2, "The system performance restored."},
    {3, "The system performance degraded because cooling capacity has changed.", 2, "The system performance restored."},
    {3, "The system performance degraded because power capacity has changed.", 2, "The system performance restored."},
    {3, "The system performance degraded because of user-defined power capacity has changed.", 2,
     "The system performance restored."},
    {4, "The system halted becuase system power exceeds capacity.", 2, "The system performance restored."},
    {3, "The system performance degraded because power exceeds capacity.", 2, "The system performance restored."},
    {4, "The system performance degraded because power draw exceeds the power threshold.", 2,
     "The system performance restored."},
};
// Entry 0 is the success, 1 to 3 are steps that can fail, each critical. Entries 1 and 2 name the
// component concerned; entry 3, where the data could not be fetched, has no component and no %s.
const SelTemplateEntry SpecificTypeC1[] = {
    {2, "Link Tuning or Varimac updated successfully.", 2, "Link Tuning or Varimac updated successfully."},
    {4, "Failed to program virtual MAC address on a component at %s.", 2,
     "Virtual MAC address for component at %s was successfully programed."},
    {4, "Device option ROM on %s failed to support Link Tuning or Varimac.", 2,
     "Link Tuning or Varimac was successfully updated for %s."},
    {4, "Failed to get Link Tuning or Varimac data from Nokiv.", 2,
     "Link Tuning or Varimac data successfully obtained."},
};
// Holds the errors a system survives, each with severity 3; the fatal ones are in SpecificTypeC3
// with severity 4. Entry 2 concerns the processor interconnect and takes no location, unlike the
// two before it.
const SelTemplateEntry SpecificTypeC2[] = {
    {3, "A PCIe error detected on a component at %s.", 2, "PCIe is operating normally on a component at %s."},
    {3, "A non-fatal IO error detected on a component at %s.", 2,
     "The component at %s recovered from a non-fatal IO error."},
    {3, "The QuickPath Interconnect (QPI) width degraded.", 2, "The QuickPath Interconnect (QPI) width regained."},
};
// Three equal entries, because row 47 covers offsets 0 to 2 and each yields the same message. A
// change of wording has to be made in all three, and the count of 3 relies on them staying.
const SelTemplateEntry SpecificTypeC3[] = {
    {4, "A fatal IO error detected on a component at %s.", 2, "The component at %s recovered from a fatal IO error."},
    {4, "A fatal IO error detected on a component at %s.", 2, "The component at %s recovered from a fatal IO error."},
    {4, "A fatal IO error detected on a component at %s.", 2, "The component at %s recovered from a fatal IO error."},
};
// Success and failure have an offset each, and each is also the other's deasserted side. A failed
// upgrade is severity 4 as offset 1 asserted and 2 as offset 0 deasserted.
const SelTemplateEntry SpecificTypeC4[] = {
    {2, "%s upgrade was successful.", 2, "%s upgrade failed."},
    {4, "%s upgrade failed.", 2, "%s upgrade was successful."},
};
// The %s takes the member's name. For offsets 0 and 1 the deasserted text reports the recovery;
// for offset 2 it reports that the member left the group, so it must not be taken as the end of
// the authentication error.
const SelTemplateEntry SpecificTypeC6[] = {
    {3, "Lost communications with Chassis Group Member %s.", 2,
     "Communications restored with Chassis Group Member %s."},
    {3, "Member %s could not join the Chassis Group.", 2, "Member %s has joined the Chassis Group."},
    {3, "An authentication error detected for Chassis Group Member %s.", 2,
     "Member %s removed from the Chassis Group."},
};
// A mismatch is severity 4 whichever way it is reported, as offset 0 deasserted or as offset 1
// asserted. This differs from SpecificTypeC4, where the deasserted form of a failure drops to 2.
// The texts take no name.
const SelTemplateEntry SpecificTypeC7[] = {
    {2, "The correct memory riser is installed.", 4, "A hardware mismatch detected for memory riser."},
    {4, "A hardware mismatch detected for memory riser.", 2, "The memory riser mismatch was corrected."},
};
// Event type 70h lies in the IPMI manufacturer range 70h to 7Fh, so these offsets are not the
// standard ones for sensor type 15h. In entry 0 the asserted side is absence and presence is the
// deasserted one, the reverse of most presence entries nearby in the IPMI numbering.
const SelTemplateEntry OemType70[] = {
    {2, "Removable Flash Media %s is absent.", 2, "Removable Flash Media %s is present."},
    {2, "Removable Flash Media %s is IPMI-fuction ready.", 3, "Removable Flash Media %s is not IPMI-fuction ready."},
    {2, "Removable Flash Media %s is ready.", 3, "Removable Flash Media %s is not ready."},
    {3, "Removable Flash Media %s is offline.", 2, "Removable Flash Media %s is online."},
    {4, "Failure detected on Removable Flash Media %s.", 2, "Removable Flash Media %s is operating normally."},
    {2, "Removable Flash Media %s was activated.", 2, "Removable Flash Media %s was deactivated."},
    {2, "Removable Flash Media %s is booting.", 2, "Removable Flash Media %s has finshed booting."},
    {3, "Removable Flash Media %s is write protected.", 2, "Removable Flash Media %s is writable."},
    {4, "Media not present for Removable Flash Media %s.", 2, "Media is present for Removable Flash Media %s."},
};
// Follows the offsets of event type 0Bh and describes the media set as a whole, so there is no %s.
// Offset 1 deasserted returns to "is redundant", while the degraded offsets 2, 6 and 7 repeat
// their text and only drop from severity 3 to 2.
const SelTemplateEntry SdRedundancy[] = {
    {2, "Removable Flash Media is redundant.", 2, "Removable Flash Media is redundant."},
    {4, "Removable Flash Media redundancy is lost.", 2, "Removable Flash Media is redundant."},
    {3, "Removable Flash Media redundancy is degraded.", 2, "Removable Flash Media redundancy is degraded."},
    {2, "Removable Flash Media is not redundant.", 2, "Removable Flash Media is not redundant."},
    {2, "Removable Flash Media is not redundant.", 2, "Removable Flash Media is not redundant."},
    {4, "Removable Flash Media is not redundant. Insufficient resources to maintain normal operations.", 2,
     "Removable Flash Media is not redundant. Insufficient resources to maintain normal operations."},
    {3, "Removable Flash Media redundancy is degraded.", 2, "Removable Flash Media redundancy is degraded."},
    {3, "Removable Flash Media redundancy is degraded.", 2, "Removable Flash Media redundancy is degraded."},
};
// Shared by row 53 of g_SpecificTable and row 6 of g_GeneralTable. The offset order is that of
// Discrete8Fan, absent before present; the noun comes from the argument because the sentence
// itself names no kind of device.
const SelTemplateEntry GenericType8[] = {
    {4, "The %s is removed.", 2, "The %s was inserted."},
    {2, "The %s was inserted.", 2, "The %s is removed."},
};
// Shared by row 54 of g_SpecificTable and row 5 of g_GeneralTable. The severity is that of the
// state entered: offset 1, warning from normal, and offset 4, warning from something worse, both
// give 3. The deasserted half keeps the wording, at severity 2 for offsets 0 to 6 and 1 for 7 and
// 8.
const SelTemplateEntry GenericType7[] = {
    {2, "%s changed to a normal state.", 2, "%s changed to a normal state."},
    {3, "%s changed to a warning state from a normal state.", 2, "%s changed to a warning state from a normal state."},
    {4, "%s changed to a critical state from either a normal or warning state.", 2,
     "%s changed to a critical state from either a normal or warning state."},
    {5, "%s changed to a non-recoverable state from a less severe state.", 2,
     "%s changed to a non-recoverable state from less severe state."},
    {3, "%s changed to a warning state from more severe state.", 2,
     "%s changed to a warning state from more severe state."},
    {4, "%s changed to a critical state from a non-recoverable state.", 2,
     "%s changed to a critical state from a non-recoverable state."},
    {5, "%s changed to a non-recoverable state.", 2, "%s changed to a non-recoverable state."},
    {1, "%s is in monitoring mode.", 1, "%s is in monitoring mode."},
    {1, "%s is in informational mode.", 1, "%s is in informational mode."},
};
// Offsets 1 to 7 clear with the same sentence, so a deasserted record alone does not tell which
// fault has ended. Offset 7, a module that powered off, is the one entry with severity 5.
const SelTemplateEntry SpecificType15[] = {
    {2, "%s online.", 3, "%s is offline."},
    {3, "A fabric mismatch detected on %s.", 2, "%s is operating correctly."},
    {3, "A link tuning failure detected on %s.", 2, "%s is operating correctly."},
    {4, "A failure is detected on %s.", 2, "%s is operating correctly."},
    {3, "Console is not available for the %s.", 2, "%s is operating correctly."},
    {4, "%s can not detect any hosts.", 2, "%s is operating correctly."},
    {4, "Pelmo, on screen display is not functional for the %s.", 2, "%s is operating correctly."},
    {5, "%s is not functional, and is powered off.", 2, "%s is operating correctly."},
};
// Found by sensor type C5h with event type 71h, both from manufacturer ranges. Offsets 0 and 1
// clear with a text about the key management service, 2 and 3 with one about the server. There is
// no %s in any of them.
const SelTemplateEntry OemType71[] = {
    {4, "A network problem detected. Can not contact key management server.", 2,
     "The key management service is operating correctly."},
    {4, "Key management server certificate problem detected.", 2, "The key management service is operating correctly."},
    {4, "The key management server received a bad request.", 2, "The key management server is operating correctly."},
    {4, "Key management server error detected.", 2, "The key management server is operating correctly."},
};
// Shared by row 57 of g_SpecificTable and row 8 of g_GeneralTable. Offsets match MemoryPower, but
// the deasserted half denies the state where MemoryPower reports a failed transition. Powered off
// and offline are critical here when asserted, and normal there.
const SelTemplateEntry GenericTypeA[] = {
    {2, "The %s is in a running state.", 2, "The %s is not in a running state."},
    {2, "The %s is in test.", 2, "The %s is not in test."},
    {4, "The %s is powered off.", 2, "The %s is not powered off."},
    {2, "The %s is online.", 2, "The %s is offline."},
    {4, "The %s is offline.", 2, "The %s is online."},
    {2, "The %s is off-duty.", 2, "The %s is on-duty."},
    {3, "The %s is in a degraded state.", 2, "The %s is in a full state."},
    {2, "The %s is in a power save state.", 2, "The %s is in a power active state."},
    {4, "The %s is not installed correctly.", 2, "The %s is installed correctly."},
};
// Shared by row 58 of g_SpecificTable and row 9 of g_GeneralTable. The name opens each sentence,
// so the argument must name the redundant group as a whole. As in FanRedundancy, deasserting
// changes the severity and not the state described.
const SelTemplateEntry GenericTypeB[] = {
    {2, "%s is redundant.", 2, "%s is redundant."},
    {4, "%s redundancy is lost.", 2, "%s redundancy is lost."},
    {3, "%s redundancy is degraded.", 2, "%s redundancy is degraded."},
    {2, "%s is not redundant.", 2, "%s is not redundant."},
    {2, "%s is not redundant.", 2, "%s is not redundant."},
    {4, "%s is not redundant. Insufficient resources to maintain normal operations.", 2,
     "%s is non-redundant. Insufficient resources to maintain normal operations."},
    {3, "%s redundancy is degraded.", 2, "%s redundancy is degraded."},
    {3, "%s redundancy is degraded.", 2, "%s redundancy is degraded."},
};
// Sensor type 16h also has row 58 for redundancy, so the event type, 6Fh here and 0Bh there,
// decides which array applies. Lost communication is critical; being offline or stuck in boot mode
// is a warning.
const SelTemplateEntry SpecificType16[] = {
    {3, "The %s is offline.", 2, "The %s is online."},
    {3, "The %s is stuck in boot mode.", 2, "The %s is booting."},
    {4, "Can not communicate with %s.", 2, "Communications restored for %s."},
};
// The offset says which password or mode was violated: 0 secure mode, 1 user, 2 setup, 3 network
// boot, 4 another password, 5 out-of-band access. Each is a warning that returns to 2, and no text
// names a sensor.
const SelTemplateEntry SpecificType6[] = {
    {3, "A secure mode violation detected.", 2, "A secure mode violation was corrected."},
    {3, "User password violation detected.", 2, "User password violation was corrected."},
    {3, "A setup password violation detected.", 2, "A setup password violation was corrected."},
    {3, "The network boot password violation detected.", 2, "The network boot password violation was corrected."},
    {3, "A password violation detected.", 2, "A password violation was corrected."},
    {3, "An Out-of-band password violation detected.", 2, "An Out-of-band password violation was corrected."},
};
// Offsets 0 and 1, switched off and power cycled, are ordinary operations and have severity 1,
// informational, on both sides. Faults from offset 2 to 6 are critical, and offset 7, the
// predicted failure, is a warning.
const SelTemplateEntry SpecificType9[] = {
    {1, "Power unit %s is off.", 1, "Power unit %s is on."},
    {1, "Power unit %s was power cycled.", 1, "Power unit %s was power cycled."},
    {4, "Could not power down 240VA on power unit %s.", 2, "Power unit %s is on"},
    {4, "An interlock power down error detected on power uint %s.", 2,
     "An interlock power down error was corrected for power unit %s."},
    {4, "Power lost on power uint %s.", 2, "Power restored on power uint %s."},
    {4, "Soft power control failure detected on power unit %s.", 2, "Soft power control restored on power uint %s."},
    {4, "A failure detected on power unit %s.", 2, "Power unit %s is operating normally."},
    {3, "A predictive failure detected on power unit %s.", 2, "Power unit %s is operating normally."},
};
// Offsets 0 to 2 are fixed buttons and take no name; 3 and 4 concern a latch and a service request
// and need one. The placeholder thus varies within the array. Severity is 2 throughout.
const SelTemplateEntry SpecificType14[] = {
    {2, "The power button was pressed.", 2, "The power button was released."},
    {2, "The sleep button was pressed.", 2, "The sleep button was released."},
    {2, "The reset button was pressed.", 2, "The reset button was released."},
    {2, "The %s is latched.", 2, "The %s is unlatched."},
    {2, "The %s service was requested.", 2, "The %s service has completed."},
};
// One entry, so index 0 is the only valid one. A further offset would need both a new entry and a
// higher count in row 63 of g_SpecificTable; either change alone has no effect or reads past the
// end.
const SelTemplateEntry SpecificType19[] = {
    {4, "A soft power control failure was detected for %s.", 2, "The soft power control was successfull for %s."},
};
// Ten slot conditions in IPMI offset order. Fault, offset 0, is critical and disabled, offset 8, a
// warning; the others describe the steps of installing or removing a device and stay at 2.
const SelTemplateEntry SpecificType21[] = {
    {4, "The %s is in a fault state.", 2, "The %s has recovered from a fault state."},
    {2, "The %s is in an identify status.", 2, "The %s is no longer in an identify status."},
    {2, "The %s is installed or attached.", 2, "The %s is removed or detached."},
    {2, "The %s is ready for installation.", 2, "The %s is not ready for installation."},
    {2, "The %s is ready for removal.", 2, "The %s is not ready for removal."},
    {2, "The %s is powered off.", 2, "The %s is powered on."},
    {2, "Removal requested for %s.", 2, "Removal request is completed for %s."},
    {2, "The %s interlock is active.", 2, "The %s interlock is deactivated."},
    {3, "The %s is disabled.", 2, "The %s is enabled."},
    {2, "The %s is a spare device.", 2, "The %s is no longer a spare device."},
};
// Offsets follow the IPMI ACPI power states: 0 working, 1 to 4 the sleep states, 5 and 6 soft-off,
// 7 mechanical off. 5 and 6 share a text because 6 is the code for a soft-off whose exact state,
// S4 or S5, cannot be told. Both halves of each entry are equal.
const SelTemplateEntry SpecificType22[] = {
    {2, "The system is in the ON state.", 2, "The system is in the ON state."},
    {2, "The system is sleeping with system hardware and processor context maintained.", 2,
     "The system is sleeping with system hardware and processor context maintained."},
    {2, "The system is sleeping with lost processor context.", 2,
     "The system is sleeping with lost processor context."},
    {2, "The system is sleeping with system hardware and processor context lost.", 2,
     "The system is sleeping with system hardware and processor context lost."},
    {2, "The system is in a non-volatile sleep state.", 2, "The system is in a non-volatile sleep state."},
    {2, "The system is in a soft-off state.", 2, "The system is in a soft-off state."},
    {2, "The system is in a soft-off state.", 2, "The system is in a soft-off state."},
    {2, "The system is in a mechanical off state.", 2, "The system is in a mechanical off state."},
    {2, "The system is in a sleep state.", 2, "The system is in a sleep state."},
    {2, "The system is in an undermined sleep state.", 2, "The system is in an undermined sleep state."},
    {2, "The system was forced into a soft-off state.", 2, "The system was forced into a soft-off state."},
    {2, "The system is in legacy ON state.", 2, "The system is in legacy ON state."},
    {2, "The system is in legacy OFF state.", 2, "The system is in legacy OFF state."},
};
// The offset tells by which route the platform sent an alert: page, LAN, event trap or SNMP trap.
// The text does not say what caused the alert; severity 4 marks that one went out.
const SelTemplateEntry SpecificType24[] = {
    {4, "The platform generated a page alert.", 2, "The platform generated a page alert."},
    {4, "The platform generated a LAN alert.", 2, "The platform generated a LAN alert."},
    {4, "A platform event trap (PET) was generated.", 2, "A platform event trap (PET) was generated."},
    {4, "The platform generated a SNMP trap.", 2, "The platform generated a SNMP trap."},
};
// Lost access and unavailability, offsets 0 to 3, are warnings; the sensor failure and the device
// failure, 4 and 5, are critical. Only entry 5 takes a name.
const SelTemplateEntry SpecificType28[] = {
    {3, "The management subsystem sensor access is degraded or unavailable.", 2,
     "The management subsystem sensor access is now available."},
    {3, "The management subsystem controller access is degraded or unavailable.", 2,
     "The management subsystem controller access is now available."},
    {3, "The management subsystem controller is offline.", 2, "The management subsystem controller is online."},
    {3, "The management subsystem controller is unavailable.", 2, "The management subsystem controller is available."},
    {4, "The management subsystem sensor failure detected.", 2, "The management subsystem sensor is available."},
    {4, "Failure detected on management subsystem device %s.", 2, "The management subsystem device %s is available."},
};
// A mirrored pair: offset 0 deasserted equals offset 1 asserted in text and in severity, so it
// makes no difference to the reader which form the controller sends.
const SelTemplateEntry SpecificType2A[] = {
    {2, "%s session is active.", 2, "%s session is inactive."},
    {2, "%s session is inactive.", 2, "%s session is active."},
};
// Walks through the IPMI hot-swap states of a replaceable unit, from not installed to lost
// communication. For the two requests, offsets 2 and 5, the deasserted side means that the request
// failed and warns with 3; for the two "in progress" states it means completion.
const SelTemplateEntry SpecificType2C[] = {
    {3, "The %s was not installed.", 2, "The %s is installed."},
    {2, "The %s is in standby.", 2, "The %s is active."},
    {2, "Activation was requested for %s.", 3, "The activation request for %s failed."},
    {2, "The activation for %s is in progress.", 2, "The activation for %s is completed."},
    {2, "The %s is active.", 2, "The %s is inactive."},
    {2, "The deactivation requested for %s.", 3, "The deactivation request for %s failed."},
    {2, "The deactivation request is in progress for %s.", 2, "The deactivation for %s is completed."},
    {4, "Lost communications with %s.", 2, "Communications with %s regained."},
};
// Event type 02h in IPMI is the usage state: 0 idle, 1 active, 2 busy. Only busy raises the
// severity, to 3, and only while asserted.
const SelTemplateEntry GenericType2[] = {
    {2, "%s chnaged to an idle state.", 2, "%s changed to an idle state."},
    {2, "%s changed to an active state.", 2, "%s changed to an active state."},
    {3, "%s changed to a busy state.", 2, "%s changed to a busy state."},
};
// Event type 04h: offset 0 means the predictive failure is deasserted, offset 1 that it is
// asserted. The warning is therefore the first half of entry 1, and the same message in the second
// half of entry 0 has severity 2.
const SelTemplateEntry GenericType4[] = {
    {2, "%s recovered from a predictive failure.", 2, "Predictive failure detected, %s."},
    {3, "Predictive failure detected, %s.", 2, "%s recovered from a predictive failure."},
};
// Event type 05h has the good state at offset 0 and the exceeded limit at offset 1. Offset 0
// deasserted also says that the limit is exceeded, but with severity 2.
const SelTemplateEntry GenericType5[] = {
    {2, "%s limit is not exceeded.", 2, "%s limit exceeded."},
    {3, "%s limit exceeded.", 2, "%s limit is not exceeded."},
};
// Event type 06h, built like 05h: offset 0 performance met, offset 1 performance lags. An event at
// offset 1 gives the warning, its deassertion the "met" text again.
const SelTemplateEntry GenericType6[] = {
    {2, "%s performance is met.", 2, "%s performance lags."},
    {3, "%s performance lags.", 2, "%s performance is met."},
};
// Event type 09h puts disabled first, so here the alarm is offset 0 asserted, severity 4, while
// types 04h to 06h have it at offset 1.
const SelTemplateEntry GenericType9[] = {
    {4, "The %s is disabled.", 2, "The %s is enabled."},
    {2, "The %s is enabled.", 2, "The %s is disabled."},
};

}  // namespace

// After the first column come sensor type, event type, entry count and array. The count is typed
// by hand and must equal the array's length, which a pointer no longer tells: too high reads past
// the end, too low hides entries. No pair of sensor and event type occurs twice, so a search finds
// one row at most. Example: 04h with 0Bh is row 9, and offset 1 there gives "Fan redundancy is
// lost."
const SelTemplateRow g_SpecificTable[] = {
    {0x0F, 0x01, 0x01, 12, ThresholdTemperature},     // row 0
    {0x0F, 0x01, 0x03, 2, Discrete3Temperature},      // row 1
    {0x03, 0x02, 0x01, 12, ThresholdVoltage},         // row 2
    {0x03, 0x02, 0x03, 2, Discrete3Voltage},          // row 3
    {0x03, 0x03, 0x01, 12, ThresholdCurrent},         // row 4
    {0x03, 0x03, 0x03, 2, Discrete3Current},          // row 5
    {0x02, 0x04, 0x01, 12, ThresholdFan},             // row 6
    {0x02, 0x04, 0x03, 2, Discrete3Fan},              // row 7
    {0x02, 0x04, 0x08, 2, Discrete8Fan},              // row 8
    {0x00, 0x04, 0x0B, 8, FanRedundancy},             // row 9
    {0x00, 0x05, 0xF1, 2, SpecialIntrusion},          // row 10
    {0x00, 0x05, 0x6F, 7, SpecificIntrusion},         // row 11
    {0x14, 0x07, 0x6F, 11, SpecificProcessor},        // row 12
    {0x04, 0x07, 0x01, 12, CpuThresholdTemperature},  // row 13
    {0x04, 0x07, 0x03, 2, CpuDiscrete3Temperature},   // row 14
    {0x12, 0x07, 0x07, 9, Discrete7Processor},        // row 15
    {0x06, 0x08, 0x6F, 8, SpecificPowerSupply},       // row 16
    {0x06, 0x08, 0xF1, 8, PowerSupplyOffset1},        // row 17
    {0x10, 0x08, 0xF6, 1, PowerSupplyOffset6},        // row 18
    {0x00, 0x08, 0x0B, 8, PowerSupplyRedundancy},     // row 19
    {0x03, 0x08, 0xF2, 7, SpecificVRM},               // row 20
    {0x10, 0x0C, 0x6F, 11, SpecificMemory},           // row 21
    {0x10, 0x0C, 0x07, 7, Decrete7Memory},            // row 22
    {0x10, 0x0C, 0x0B, 8, MemoryRedundancy},          // row 23
    {0x10, 0x0C, 0xF1, 8, MemorySpare},               // row 24
    {0x10, 0x0C, 0xF2, 8, MemoryMirror},              // row 25
    {0x10, 0x0C, 0xF3, 8, MemoryRAID},                // row 26
    {0x10, 0x0C, 0x0A, 9, MemoryPower},               // row 27
    {0x0A, 0x0D, 0x6F, 9, SpecificTypeD},             // row 28
    {0x00, 0x0F, 0x6F, 3, SpecificTypeF},             // row 29
    {0x10, 0x13, 0x6F, 11, SpecificType13},           // row 30
    {0x10, 0x10, 0x6F, 7, SpecificType10},            // row 31
    {0x00, 0x12, 0x6F, 6, SpecificType12},            // row 32
    {0x03, 0x1B, 0x6F, 2, SpecificType1B},            // row 33
    {0x00, 0x1D, 0x6F, 8, SpecificType1D},            // row 34
    {0x00, 0x1E, 0x6F, 5, SpecificType1E},            // row 35
    {0x00, 0x1F, 0x6F, 7, SpecificType1F},            // row 36
    {0x00, 0x20, 0x6F, 6, SpecificType20},            // row 37
    {0x00, 0x20, 0xF1, 5, SpecificTxt},               // row 38
    {0x00, 0x23, 0x6F, 9, SpecificType23},            // row 39
    {0x03, 0x25, 0x6F, 3, SpecificType25},            // row 40
    {0x03, 0x27, 0x6F, 2, SpecificType27},            // row 41
    {0x03, 0x29, 0x6F, 3, SpecificType29},            // row 42
    {0x10, 0x2B, 0x6F, 8, SpecificType2B},            // row 43
    {0x00, 0xC0, 0x6F, 9, SpecificTypeC0},            // row 44
    {0x13, 0xC1, 0x6F, 4, SpecificTypeC1},            // row 45
    {0x10, 0xC2, 0x6F, 3, SpecificTypeC2},            // row 46
    {0x10, 0xC3, 0x6F, 3, SpecificTypeC3},            // row 47
    {0x02, 0xC4, 0x6F, 2, SpecificTypeC4},            // row 48
    {0x10, 0xC6, 0x6F, 3, SpecificTypeC6},            // row 49
    {0x00, 0xC7, 0x6F, 2, SpecificTypeC7},            // row 50
    {0x02, 0x15, 0x70, 9, OemType70},                 // row 51
    {0x00, 0x15, 0x0B, 8, SdRedundancy},              // row 52
    {0x03, 0x15, 0x08, 2, GenericType8},              // row 53
    {0x03, 0x15, 0x07, 9, GenericType7},              // row 54
    {0x03, 0x15, 0x6F, 8, SpecificType15},            // row 55
    {0x04, 0xC5, 0x71, 4, OemType71},                 // row 56
    {0x01, 0x17, 0x0A, 9, GenericTypeA},              // row 57
    {0x01, 0x16, 0x0B, 8, GenericTypeB},              // row 58
    {0x03, 0x16, 0x6F, 3, SpecificType16},            // row 59
    {0x00, 0x06, 0x6F, 6, SpecificType6},             // row 60
    {0x03, 0x09, 0x6F, 8, SpecificType9},             // row 61
    {0x00, 0x14, 0x6F, 5, SpecificType14},            // row 62
    {0x03, 0x19, 0x6F, 1, SpecificType19},            // row 63
    {0x03, 0x21, 0x6F, 10, SpecificType21},           // row 64
    {0x03, 0x22, 0x6F, 13, SpecificType22},           // row 65
    {0x00, 0x24, 0x6F, 4, SpecificType24},            // row 66
    {0x00, 0x28, 0x6F, 6, SpecificType28},            // row 67
    {0x03, 0x2A, 0x6F, 2, SpecificType2A},            // row 68
    {0x03, 0x2C, 0x6F, 8, SpecificType2C},            // row 69
};
// Counts rows, now 70, and follows added rows by itself. The division must stay in this file,
// where the array's full size is known to the compiler.
const size_t g_SpecificTableSize = sizeof g_SpecificTable / sizeof g_SpecificTable[0];

// The sensor type column is 00h in each row, so the event type alone tells the rows apart. The
// texts are general ones that take their subject from the argument, apart from the fan wording in
// row 0. Four arrays, GenericType7, 8, A and B, are shared with g_SpecificTable.
const SelTemplateRow g_GeneralTable[] = {
    {0x0B, 0x00, 0x01, 12, ThresholdFan},  // row 0
    {0x0B, 0x00, 0x02, 3, GenericType2},   // row 1
    {0x0B, 0x00, 0x04, 2, GenericType4},   // row 2
    {0x0B, 0x00, 0x05, 2, GenericType5},   // row 3
    {0x0B, 0x00, 0x06, 2, GenericType6},   // row 4
    {0x0B, 0x00, 0x07, 9, GenericType7},   // row 5
    {0x0B, 0x00, 0x08, 2, GenericType8},   // row 6
    {0x0B, 0x00, 0x09, 2, GenericType9},   // row 7
    {0x0B, 0x00, 0x0A, 9, GenericTypeA},   // row 8
    {0x01, 0x00, 0x0B, 8, GenericTypeB},   // row 9
};
// Ten rows at present. The loop bound for this table must be this one and not g_SpecificTableSize,
// which is larger and would run past the end.
const size_t g_GeneralTableSize = sizeof g_GeneralTable / sizeof g_GeneralTable[0];

// Indexed directly by the IPMI sensor type code, so each name must stay at its position. The codes
// C0h to C7h used in g_SpecificTable lie far beyond the last entry, 2Ch, and need a check against
// the size first. Codes 11h and 23h, the older and newer watchdog sensors, share a name.
const char* const g_SensorTypesTable[] = {
    "Unknown",           // 00h
    "Temperature",       // 01h
    "Voltage",           // 02h
    "Current",           // 03h
    "Fan",               // 04h
    "Intrusion",         // 05h
    "Secure Mode",       // 06h
    "Processor",         // 07h
    "Power Supply",      // 08h
    "Power Unit",        // 09h
    "Cooling Unit",      // 0Ah
    "Other Units",       // 0Bh
    "Memory",            // 0Ch
    "Drive Slot",        // 0Dh
    "Memory Resize",     // 0Eh
    "Post",              // 0Fh
    "Event Log",         // 10h
    "Watchdog",          // 11h
    "System Event",      // 12h
    "Critical Event",    // 13h
    "Button",            // 14h
    "Module",            // 15h
    "Micro Controller",  // 16h
    "Add-in Card",       // 17h
    "Chassis",           // 18h
    "Chip Set",          // 19h
    "Other FRU",         // 1Ah
    "Cable",             // 1Bh
    "Terminator",        // 1Ch
    "System Boot",       // 1Dh
    "Boot Error",        // 1Eh
    "OS Event",          // 1Fh
    "OS Stop",           // 20h
    "Slot ",             // 21h
    "ACPI",              // 22h
    "Watchdog",          // 23h
    "Platform",          // 24h
    "Presence",          // 25h
    "ASIC Monitor",      // 26h
    "LAN",               // 27h
    "Health",            // 28h
    "Battery",           // 29h
    "Session Audit",     // 2Ah
    "Version Change",    // 2Bh
    "FRU",               // 2Ch
};
// 45 names, for codes 00h to 2Ch; a code equal to this value is already out of range.
const size_t g_SensorTypesTableSize = sizeof g_SensorTypesTable / sizeof g_SensorTypesTable[0];

// Names a redundancy sensor more exactly than g_SensorTypesTable can, where type 04h gives just
// "Fan". As an array its sizeof is 15, terminator included.
const char g_FanReduntant[] = "Fan Redundancy";
// The counterpart for power supplies, whose type 08h reads "Power Supply" in g_SensorTypesTable.
// The sizeof is 14 with the terminator.
const char g_PSReduntant[] = "PS Redundancy";

// Indexed by the IPMI entity ID, counted here in decimal. The eight "reserved" entries, 56 to 63,
// hold the gap open so that 64 to 66, 40h to 42h in the standard's notation, stay in place. Names
// repeat, for example "processor" at 3 and 65, so a name cannot be turned back into one ID.
const char* const g_EntityTable[] = {
    "unspecified",                     // 0
    "other",                           // 1
    "unspecified",                     // 2
    "processor",                       // 3
    "disk area",                       // 4
    "peripheral bay",                  // 5
    "system management module",        // 6
    "system board",                    // 7
    "memory area",                     // 8
    "processor module",                // 9
    "power supply",                    // 10
    "add-in card",                     // 11
    "front panel",                     // 12
    "back panel",                      // 13
    "power system",                    // 14
    "drive backplane",                 // 15
    "internal expansion",              // 16
    "other system board",              // 17
    "processor board",                 // 18
    "power unit",                      // 19
    "power module",                    // 20
    "power management",                // 21
    "chassis back panel",              // 22
    "chassis",                         // 23
    "sub-chassis",                     // 24
    "chassis board",                   // 25
    "disk drive bay",                  // 26
    "peripheral bay",                  // 27
    "device bay",                      // 28
    "fan",                             // 29
    "cooling unit",                    // 30
    "cable",                           // 31
    "memory device",                   // 32
    "system management software",      // 33
    "system firmware",                 // 34
    "operating system",                // 35
    "system bus",                      // 36
    "group",                           // 37
    "out-of-band",                     // 38
    "external environment",            // 39
    "battery",                         // 40
    "server",                          // 41
    "connectivity switch",             // 42
    "processor/memory module",         // 43
    "I/O module",                      // 44
    "processor I/O module",            // 45
    "management controller firmware",  // 46
    "IPMI channel",                    // 47
    "PCI bus",                         // 48
    "PCIe bus",                        // 49
    "SCSI bus",                        // 50
    "SATA/SAS bus",                    // 51
    "processor bus",                   // 52
    "real time clock",                 // 53
    "system firmware",                 // 54
    "air inlet",                       // 55
    "reserved",                        // 56
    "reserved",                        // 57
    "reserved",                        // 58
    "reserved",                        // 59
    "reserved",                        // 60
    "reserved",                        // 61
    "reserved",                        // 62
    "reserved",                        // 63
    "air inlet",                       // 64
    "processor",                       // 65
    "baseboard",                       // 66
};
// 67 names, so 66 is the last valid ID. An entity ID is a byte and can be larger, which makes a
// comparison with this value necessary before indexing.
const size_t g_EntityTableSize = sizeof g_EntityTable / sizeof g_EntityTable[0];

// Indexed by the severity numbers of the templates and POST messages: 2 is normal, 3 warning, 4
// critical, 5 non-recoverable. There is no size constant beside it, so a severity must be known to
// lie in 0 to 5 before it is used here.
const char* const g_StatusTable[] = {"Unknown", "Informational", "Normal", "Warning", "Critical", "Non-Recoverable"};

// The first column is the POST code and has gaps, for instance from 0Eh to 40h, so an entry must
// be searched by code and not indexed. Codes up to 7Fh report progress with severity 2, those from
// 80h up report errors with 4. Example: 41h sits at position 16 and gives "PCI Configuration", 2.
// The double backslash at 0Ch is one character in the text.
const SelPostMessage g_PostMessages[] = {
    {0x00, "No POST Code", 2},
    {0x01, "System Power On", 2},
    {0x02, "CPU Microcode load", 2},
    {0x03, "Chipset Initialization", 2},
    {0x04, "Memory Configuration", 2},
    {0x05, "Shadow BIOS", 2},
    {0x06, "Multiprocessor Initialization", 2},
    {0x07, "POST processing start", 2},
    {0x08, "SMM Mode Initialization", 2},
    {0x09, "PCI Bus Enumeration & Video initialization", 2},
    {0x0A, "BMC is ready", 2},
    {0x0B, "Extended Memory test started", 2},
    {0x0C, "Extended Memory test running \\", 2},
    {0x0D, "Extended Memory test running /", 2},
    {0x0E, "Extended Memory test completed", 2},
    {0x40, "Display sign-on", 2},
    {0x41, "PCI Configuration", 2},
    {0x7F, "Given control to OS", 2},
    {0x80, "No memory is detected.", 4},
    {0x81, "Memory is detected but is not configurable.", 4},
    {0x82, "Memory is configured but not usable.", 4},
    {0x83, "System BIOS shadow failed.", 4},
    {0x84, "CMOS failed.", 4},
    {0x85, "DMA controller failed.", 4},
    {0x86, "Interrupt controller failed.", 4},
    {0x87, "Timer refresh failed.", 4},
    {0x88, "Programmable interval timer error.", 4},
    {0x89, "Parity error.", 4},
    {0x8A, "SIO failed.", 4},
    {0x8B, "Keyboard controller failed.", 4},
    {0x8C, "System management interrupt initialization failed.", 4},
    {0x8D, "QPI RC fatal error.", 4},
    {0x8E, "MRC fatal error.", 4},
    {0x8F, "TxT security violation error.", 4},
    {0xC0, "Shutdown test failed.", 4},
    {0xC1, "BIOS POST memory test failed", 4},
    {0xC2, "Remote access controller configuration failed.", 4},
    {0xC3, "CPU configuration failed.", 4},
    {0xC4, "Incorrect memory configuration.", 4},
    {0xFE, "General failure after video.", 4},
};
// 40 entries; since the codes are sparse this bounds the search and says nothing about the highest
// code, which is FEh.
const size_t g_PostMessagesSize = sizeof g_PostMessages / sizeof g_PostMessages[0];
// Names no code and takes no argument, so it can stand for an error code that g_PostMessages does
// not list, such as 90h.
const char g_defaultPostError[] = "POST fatal error detected.";

// Parts to be taken out of a sensor name because the templates already say them. Spaces belong to
// the pattern: removing " Temp" from "CPU Temp" leaves "CPU" without a trailing blank. Letter case
// counts too, hence "Battery" next to "BATTERY". Longer forms stand before the shorter ones they
// contain, "FAN " before "FAN", so that "FAN 1" becomes "1" and not " 1" when the list is applied
// in order.
const char* const badStrings[] = {
    "FAN ",   "FAN",       " Upgrade", " FAIL",   "CMOS ",    "ROMB ",    " Over Volt", " Cable",
    "Cable ", " Presence", "Presence", "_PRES_N", " Battery", "Battery ", "Battery",    "BATTERY",
    " PRES",  " Temp ",    "Temp ",    " Temp",   "Temp",     "TEMP ",    "TEMP ",      " RPM",
    " Pres",  " Cbl",      " Status",  "Status",  " LAN",     "PSU ",     " Gain",
};
// 31 patterns at present, derived from the array so that an added pattern is counted without a
// further edit.
const size_t badStringsSize = sizeof badStrings / sizeof badStrings[0];

// Pairs of search text and replacement that turn sensor names into words fit for the middle of a
// sentence. A space in the pattern is given back where words must stay apart: "Mem " becomes
// "memory ". Replacements can be longer than what they replace, "MEZ " with 4 characters turning
// into 15, so the target buffer needs room to grow. The last four map whole slot names by list,
// since MEZZ2 and MEZZ4 become B1 and B2.
const char* const replaceText[][2] = {
    {"Machine", "machine"},
    {"Protocol", "protocol"},
    {"HEATSINK", "heatsink"},
    {"Heatsink", "heatsink"},
    {"HeatSink", "heatsink"},
    {"Planar", "planar"},
    {"Bus ", "bus "},
    {"FailSafe", "fail-safe"},
    {"Fail Safe", "fail-safe"},
    {"Ambient", "ambient"},
    {"System Board", "system board"},
    {" Init", " initialization"},
    {" Redun", " redundancy"},
    {"Redun ", "redundancy "},
    {"Memory", "memory"},
    {"Mem ", "memory "},
    {"MEM ", "memory "},
    {"Adapt", "adaptor"},
    {"Adapt ", "adaptor"},
    {"ADAPT", "adaptor"},
    {"Storage", "storage"},
    {"Stor ", "storage "},
    {"STOR ", "storage "},
    {" Err", " error"},
    {"Err ", "error "},
    {"PERR", "parity error"},
    {"Chk", "check"},
    {"Mezz ", "mezzanine card "},
    {"MEZ ", "mezzanine card "},
    {"MEZZ2_FAB_B", "mezzanine card B1"},
    {"MEZZ4_FAB_B", "mezzanine card B2"},
    {"MEZZ1_FAB_C", "mezzanine card C1"},
    {"MEZZ3_FAB_C", "mezzanine card C2"},
};
// Counts pairs, 33 of them, and not single strings: replaceText[0] is a row of two pointers, so
// the division already allows for both columns.
const size_t replaceTextSize = sizeof replaceText / sizeof replaceText[0];
