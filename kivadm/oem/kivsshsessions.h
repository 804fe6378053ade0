// Public SSH keys per controller user (token 2Bh, cached per user) and the
// controller's session list (token 17h) and session close (token 2Eh).
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t { KIV_TOKEN_SESSIONS = 0x17 };

enum : size_t {
  KIV_PKSSH_RECORD_SIZE = 4109,
  KIV_PKSSH_KEYS = 4,
  KIV_PKSSH_KEY_TEXT = 1025,
  KIV_SESSION_ENTRY_SIZE = 314,
  KIV_SESSION_ENTRIES = 32,
  KIV_SESSION_LIST_SIZE = KIV_SESSION_ENTRY_SIZE * KIV_SESSION_ENTRIES,  // 10,048
  KIV_SESSION_CLOSE_SIZE = 260,
};

enum : int { KIV_PKSSH_READS = 5 };  // reads of a key answer whose selector stays 0 (kinds other than 1)

// Unpacks a token 2Bh payload of n bytes into a zeroed 4,109-byte record.
// 0, or 13 for a key length above 1,025 or one that runs past the payload.
KivIpmiStatus kivPkSshUnpack(const uint8_t* payload, size_t n, uint8_t* record);
// Packs the record's fields that `mask` selects. 0 with the length, or 10 for
// a selected key longer than 1,025 bytes.
KivIpmiStatus kivPkSshPack(const uint8_t* record, uint16_t mask, uint8_t* image, uint16_t* length);
// Parses n bytes of session list into the zeroed 10,048-byte list; the count
// of entries parsed. An entry running past the bytes ends the list.
uint16_t kivSessionParse(const uint8_t* data, size_t n, uint8_t* list);

// Fills slots 166, 189, 190 and 296.
void fillSshSessionOperations(KivIpmi* t);
