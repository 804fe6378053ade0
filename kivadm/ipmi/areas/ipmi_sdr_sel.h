// SEL and SDR access: the library's SEL and SDR caches, counts, entries and
// records by index, SEL time and clear, and the SDR walk callbacks.
#pragma once

#include "ipmi/texts/ipmi_cslf.h"
#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// One SEL record as the library returns it (the standard 16-byte layout).
struct SELEntry {
  uint8_t bytes[16];
};

// One sensor data record: header (record ID, version, type, length of the
// rest) and body; longer records are cut to 64 bytes.
struct SDRRecord {
  uint8_t bytes[64];
};

// Attach a cache once (the flag in the private block), detach it once.
KivIpmiStatus attachSelCache(KivIpmiPrivateData* priv);
KivIpmiStatus detachSelCache(KivIpmiPrivateData* priv);
KivIpmiStatus attachSdrCache(KivIpmiPrivateData* priv);
KivIpmiStatus detachSdrCache(KivIpmiPrivateData* priv);

KivIpmiStatus getNumbOfSdrEntries(KivIpmi* table, uint16_t* count);
KivIpmiStatus getFirstSdrRecordNum(KivIpmi* table, uint16_t* index);
KivIpmiStatus getSdr(KivIpmi* table, uint16_t index, SDRRecord* record, uint16_t* next);
KivIpmiStatus getSelTime(KivIpmi* table, uint32_t* seconds);
KivIpmiStatus getNumbOfSelEntries(KivIpmi* table, uint16_t* count);
KivIpmiStatus getFirstSelRecordID(KivIpmi* table, uint16_t* index);
KivIpmiStatus getSel(KivIpmi* table, uint16_t index, SELEntry* entry, uint16_t* next);
KivIpmiStatus clearSel(KivIpmi* table);
// The entry as text (date, description, severity): 0, 4, or 14 when the text
// does not fit its buffers.
KivIpmiStatus convertSelToString(KivIpmi* table, SELEntry* entry, char* description, uint16_t descriptionLength,
                                 char* date, uint16_t dateLength, uint8_t* severity);

// SDR walk callbacks registered with CSLFAttach: the records of the
// repository in order, each valid until the next walk call.
void* getFirstSDR(void* context);
void* getNextSDR(void* previous, void* context);
