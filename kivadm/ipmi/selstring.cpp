/*
 * Turns a sensor type and an event type into a constant name, taken from the catalogue or from
 * fixed texts.
 */
#include "ipmi/selstring.h"

#include "ipmi/selcatalog.h"

const char* CSSGetSensorTypeStr(uint8_t s, uint8_t e) {
  // The bound 0x2C is the last index of the 45-entry table, which keeps the lookup below inside
  // it.
  if (s >= 0x01 && s <= 0x2C) {
    if (e == 0x0B && s == 0x04) return g_FanReduntant;
    if (e == 0x0B && s == 0x08) return g_PSReduntant;
    if (e == 0x70) return "Removable Flash Media";
    return g_SensorTypesTable[s];
  }
  switch (s) {
    case 0xC0: return "Performance status";
    case 0xC1: return e >= 0x70 ? "OEM" : "Link Tuning";
    case 0xC2: return "Non Fatal IO Group";
    case 0xC3: return "Fatal IO Group";
    case 0xC4: return "Upgrade";
    case 0xC5: return "Key Management";
    case 0xC6: return "Chassis Group";
    case 0xC7: return "Memory Riser";
    default: return e >= 0x70 ? "OEM" : g_SensorTypesTable[0];
  }
}
