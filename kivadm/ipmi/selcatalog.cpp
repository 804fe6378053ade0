// The constant data of the SEL text library: sensor type and severity names
// (the event templates, entity names, POST code texts and the sensor name
// clean-up lists come with the SEL text conversion).
#include "ipmi/selcatalog.h"

const char* const g_SensorTypesTable[] = {
    "Unknown",  // 00h
    "Temperature",  // 01h
    "Voltage",  // 02h
    "Current",  // 03h
    "Fan",  // 04h
    "Intrusion",  // 05h
    "Secure Mode",  // 06h
    "Processor",  // 07h
    "Power Supply",  // 08h
    "Power Unit",  // 09h
    "Cooling Unit",  // 0Ah
    "Other Units",  // 0Bh
    "Memory",  // 0Ch
    "Drive Slot",  // 0Dh
    "Memory Resize",  // 0Eh
    "Post",  // 0Fh
    "Event Log",  // 10h
    "Watchdog",  // 11h
    "System Event",  // 12h
    "Critical Event",  // 13h
    "Button",  // 14h
    "Module",  // 15h
    "Micro Controller",  // 16h
    "Add-in Card",  // 17h
    "Chassis",  // 18h
    "Chip Set",  // 19h
    "Other FRU",  // 1Ah
    "Cable",  // 1Bh
    "Terminator",  // 1Ch
    "System Boot",  // 1Dh
    "Boot Error",  // 1Eh
    "OS Event",  // 1Fh
    "OS Stop",  // 20h
    "Slot ",  // 21h
    "ACPI",  // 22h
    "Watchdog",  // 23h
    "Platform",  // 24h
    "Presence",  // 25h
    "ASIC Monitor",  // 26h
    "LAN",  // 27h
    "Health",  // 28h
    "Battery",  // 29h
    "Session Audit",  // 2Ah
    "Version Change",  // 2Bh
    "FRU",  // 2Ch
};
const size_t g_SensorTypesTableSize = sizeof g_SensorTypesTable / sizeof g_SensorTypesTable[0];
static_assert(sizeof g_SensorTypesTable / sizeof g_SensorTypesTable[0] == 45, "45 sensor type names");

const char* const g_StatusTable[] = {"Unknown", "Informational", "Normal", "Warning", "Critical", "Non-Recoverable"};
static_assert(sizeof g_StatusTable / sizeof g_StatusTable[0] == 6, "6 severity names");

const char g_FanReduntant[] = "Fan Redundancy";
const char g_PSReduntant[] = "PS Redundancy";
