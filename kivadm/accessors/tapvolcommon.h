// Steps shared by the SD card and partition accessors.
#pragma once

#include "accessors/field_engine.h"
#include "oem/kivpowersd.h"

#include <cstdint>

// The outcome text of an operation entry ("" when finished but not complete).
const char* TapvolOutcomeText(const TapvolStatusEntry& entry);
// Writes text, cut to the caller's length and terminated.
void TapvolPut(char* buffer, uint16_t length, const char* text);
// Reads a 32-bit card value: 0 with value and status word, or 11.
typedef KivIpmiStatus (*KivIpmi::*TapvolCardSlot)(KivIpmi*, uint32_t*, uint32_t*);
AccessorStatus TapvolReadCard(TapvolCardSlot slot, uint32_t* value, uint32_t* status, AccSite site);
// The card presence before a size is read: 0 with *done clear when the card
// is there (status 0, value 1); else the text of the case ("0" when the card
// did not carry out the request, nothing when it is absent) has been written
// and *done is set.
AccessorStatus TapvolCardPresence(char* buffer, uint16_t length, uint32_t* status, bool* done, AccSite site);
