// Seeded values of the standard IPMI areas (users, channels, LAN, serial and
// SOL parameters, system information texts, FRU, watchdog, chassis).
//
// A key the state file does not hold reads as its seeded value, so a state
// written before these areas existed still gets them; the first write of a
// key stores it in the state.
#pragma once

#include "state.h"

#include <string>

namespace kivsim {

// The stored value of `key`, else its seeded value, else `dflt`.
std::string areaGet(const State& s, const std::string& key, const std::string& dflt = "");
Bytes areaBytes(const State& s, const std::string& key);
// Notes the end of a firmware update: its time by the controller's clock (its
// SEL time) becomes the last update the firmware settings report.
void noteFirmwareUpdated(State& s);
// areaBytes() decoded once and kept until the state changes (for large values
// read piece by piece: the event log, the sensor records).
const Bytes& areaBytesKept(const State& s, const std::string& key);

// A FRU image (common header and product info area) whose product
// manufacturer field has type/length byte `typeLength` and the bytes `field`.
Bytes fruImage(uint8_t typeLength, const Bytes& field);

// A full sensor record (type 01h) of sensor `number` owned by 20h.
Bytes fullSensorRecord(uint16_t id, uint8_t number, uint8_t entity, uint8_t sensorType, uint8_t eventType,
                       const std::string& name);
// A system event record (type 02h) from generator 20h.
Bytes selRecord(uint16_t id, uint32_t time, uint8_t sensorType, uint8_t number, uint8_t eventDir, uint8_t d1,
                uint8_t d2, uint8_t d3);

// "Name" as a zero-padded field of `size` bytes.
Bytes textField(const std::string& text, size_t size);
// A system information string value: encoding, length, characters.
Bytes sysInfoString(uint8_t encoding, const std::string& text);

}  // namespace kivsim
