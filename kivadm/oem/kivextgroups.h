// The settings groups carried as extended-configuration tokens: each group's
// field layout (record order, form, field-mask bit, write limit), the packing
// and unpacking walks between the fixed record and the token payload, and the
// common getter and setter with the group caches of the private block.
//
// Records are handled as byte strings of their group's size: the field at a
// record offset is read and written with the byte helpers, never through a
// struct cast.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

// How a field sits in the record and in the token payload.
enum KivExtForm : uint8_t {
  KX_U8,  // the same width in record and payload
  KX_U16,
  KX_U32,
  KX_IPV4,          // 4 bytes, first octet first
  KX_BLOCK,         // `size` bytes carried whole
  KX_TEXT,          // record: u8 length + area of `size`; payload: the length and exactly that many bytes
  KX_TEXT16,        // the same with a u16 length
  KX_RESERVED,      // `size` bytes at their place in both; reads leave them 0, writes send 0
  KX_PAYLOAD_ONLY,  // `size` bytes in the payload only: reads skip them, writes send 0
  KX_RECORD_ONLY,   // `size` bytes in the record only: never filled, never sent
  KX_LENGTH_ONLY,   // a text of which only the length travels: reads skip the bytes, writes send zeros
};

struct KivExtField {
  const char* name;
  uint16_t mask;  // field-mask bit; 0: no write carries the field
  KivExtForm form;
  uint16_t size;   // width, text capacity or count of bytes
  uint16_t limit;  // longest text a write sends (a longer one gives 10); 0: any that fits its area
  int16_t at;      // record offset of the field (of a text: its length); -1: right after the previous field
  int16_t areaAt;  // record offset of a text's area; -1: right after its length
};

struct KivExtLayout {
  const KivExtField* fields;
  size_t count;
  uint16_t recordSize;
  size_t writeFields;  // a write carries the first writeFields fields ...
  uint16_t writeTail;  // ... followed by this many zero bytes
};

// Where a field lies in the record.
struct KivExtPlace {
  uint16_t offset;      // of the field, or of a text's length
  uint16_t width;       // bytes at `offset` (a text: its length width)
  uint16_t areaOffset;  // texts: the area; others: = offset
  uint16_t areaSize;    // texts: the capacity; others: 0
};
// The place of field i of the layout.
KivExtPlace kivExtPlace(const KivExtLayout& layout, size_t i);

// The field whose record bytes hold `offset` (of a text: its length or its
// area), with its place; null when no field does.
const KivExtField* kivExtFieldAt(const KivExtLayout& layout, uint16_t offset, KivExtPlace* place);

// Unpacks a payload of n bytes into the record (recordSize bytes, zeroed by the
// caller). 0, or 13 when a text is longer than its area or a field runs past
// the payload; the record is then not valid.
KivIpmiStatus kivExtUnpack(const KivExtLayout& layout, const uint8_t* payload, size_t n, uint8_t* record);
// Packs the fields that `mask` selects into buf (capacity bytes, at least the
// record size); every field keeps its place. 0 with the payload length, or 10
// for a text over its limit or its area.
KivIpmiStatus kivExtPack(const KivExtLayout& layout, const uint8_t* record, uint16_t mask, uint8_t* buf,
                         size_t capacity, uint16_t* length);

// One settings group.
struct KivExtGroup {
  uint8_t token;
  const char* name;
  uint16_t recordSize;
  uint8_t maxIndex;  // 0: one instance (index 0); else indexes 1..maxIndex
  bool packed;       // payload per the layout; else the record byte for byte
  const KivExtLayout* layout;
  uint8_t* (*cache)(KivIpmiExtData& ext, uint8_t index, uint32_t** valid);
};

// The groups, in token order; null for a token that is no cached group.
const KivExtGroup* kivExtGroupByToken(uint8_t token);
const KivExtGroup* const* kivExtGroups(size_t* count);

// The public SSH key cache of user index 2..16; null for any other index.
KivExtGroupCache<4109>* kivExtPkSshCache(KivIpmiPrivateData* priv, uint8_t user);

// Fills the slots of the settings groups, the disable switches, access
// security and the time zone.
void fillExtCfgGroupOperations(KivIpmi* t);

// ---- operations without a slot ----
KivIpmiStatus getKivInitStatus(KivIpmi* table, uint32_t* status);
