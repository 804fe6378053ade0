// The extended-configuration token protocol: every token access of the OEM
// extension operations goes through these two calls. A token is read as a
// 5-byte header and then its data in chunks of at most 16 bytes; it is written
// as one image (u16 total length, header byte, u16 field mask, data).
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// Tokens whose failures the protocol maps on its own.
enum : uint8_t {
  KIV_TOKEN_CSR_SETTINGS = 0x09,
  KIV_TOKEN_VM = 0x0E,
  KIV_TOKEN_KIV_INFO = 0x0F,
  KIV_TOKEN_ACTION = 0x14,
  KIV_TOKEN_CERTIFICATES = 0x16,
  KIV_TOKEN_PK_SSH = 0x2B,
  KIV_TOKEN_SESSION_CLOSE = 0x2E,
};

enum : uint16_t {
  KIV_EXT_HEADER_SIZE = 5,
  KIV_EXT_CHUNK_SIZE = 16,
  KIV_EXT_MAX_DATA = 0xFFFF - KIV_EXT_HEADER_SIZE,  // 65,530: the u16 total length
};

enum : int { KIV_EXT_ATTEMPTS = 10, KIV_EXT_RETRY_SECONDS = 5 };

// Reads token (token, index) into destination (capacity bytes); the out length
// counts the bytes copied. 0, 4, 5, 10 (a header or chunk block of a length
// not asked for), 11, 15, 18.
KivIpmiStatus getKivExtCfgParam(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint16_t capacity,
                                uint16_t* outLength, uint8_t* destination);

// The same; `timedOut` (may be null) tells whether the read failed because
// all attempts of one of its requests timed out.
KivIpmiStatus getKivExtCfgParamTimed(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint16_t capacity,
                                     uint16_t* outLength, uint8_t* destination, bool* timedOut);

// Writes one token image of `length` data bytes. 0, 2, 4 (also for more than
// 65,530 data bytes, refused before anything is sent), 11, 17.
KivIpmiStatus setKivExtCfgParam(KivIpmiPrivateData* priv, uint8_t token, uint8_t index, uint8_t headerByte,
                                uint16_t fieldMask, uint16_t length, const uint8_t* data);
