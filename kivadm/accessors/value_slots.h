// Value slots of the controller interface seen by the field engine: a slot
// pair that reads and writes one value (a number, or a few address bytes)
// becomes a group of one small record held in the accessor. Numbers travel
// in the record little-endian; byte strings (addresses) are the record itself.
//
//   const AccGroup kRate = accValueGroup("SOL bit rate", accValueSlot<&KivIpmi::getSolBaudRate>,
//                                        accValueSlot<&KivIpmi::setSolBaudRate>);
#pragma once

#include "accessors/field_engine.h"
#include "common/byteorder.h"

template <auto Slot>
struct AccValueSlot;

// Write slots taking a number.
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint32_t)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, wire::getLe32(r));
  }
};
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint16_t)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, wire::getLe16(r));
  }
};
// Write slots taking bytes.
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, const uint8_t*)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, r);
  }
};
// Read slots of a 32-bit or 16-bit number.
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint32_t*)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    uint32_t v = 0;
    KivIpmiStatus rc = (g_pKivIpmi->*Slot)(g_pKivIpmi, &v);
    wire::putLe32(r, v);
    return rc;
  }
};
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint16_t*)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    uint16_t v = 0;
    KivIpmiStatus rc = (g_pKivIpmi->*Slot)(g_pKivIpmi, &v);
    wire::putLe16(r, v);
    return rc;
  }
};
// Read slots of one byte or of address bytes: into the record.
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint8_t*)>
struct AccValueSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    return (g_pKivIpmi->*Slot)(g_pKivIpmi, r);
  }
};

template <auto Slot>
constexpr AccSlotCall accValueSlot = &AccValueSlot<Slot>::call;

// The read slot of a 32-bit on/off value for a flag field at offset 0: the
// record's first byte is 1 only when the value is exactly 1.
template <auto Slot>
struct AccFlagSlot;
template <KivIpmiStatus (*KivIpmi::*Slot)(KivIpmi*, uint32_t*)>
struct AccFlagSlot<Slot> {
  static KivIpmiStatus call(uint8_t, uint16_t, uint8_t* r) {
    if (!g_pKivIpmi) return KIV_IPMI_INTERFACE_NOT_READY;
    uint32_t v = 0;
    KivIpmiStatus rc = (g_pKivIpmi->*Slot)(g_pKivIpmi, &v);
    r[0] = v == 1;
    return rc;
  }
};
template <auto Slot>
constexpr AccSlotCall accFlagSlot = &AccFlagSlot<Slot>::call;

// A value of up to 8 bytes (a number: 4) held in the accessor: no allocation.
constexpr AccGroup accValueGroup(const char* name, AccSlotCall read, AccSlotCall write, uint16_t size = 4) {
  return accGroup(name, size, read, write).localRecord();
}
