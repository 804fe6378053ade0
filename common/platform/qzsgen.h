// Interface of the host service's library libqzsgen.so.8 as the tools call it:
// the data-manager forwarders (qzsmil.h) and the self-describing-object (SDO)
// binary calls.
#ifndef KIV_PLATFORM_QZSGEN_H
#define KIV_PLATFORM_QZSGEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The smallest block that can hold an SDO binary's header: a caller asks for
// the size of a block only when it has at least this many bytes.
enum { SMSDO_BINARY_MIN_SIZE = 12 };

// SDO field type byte: bits 7-6 format, bit 5 private, bit 4 array, bits 3-0
// the value type (1 boolean ... 12 nested SDO binary, 13 configuration).
enum {
  SMSDO_TYPE_BOOLN = 1,
  SMSDO_TYPE_S8 = 2,
  SMSDO_TYPE_S16 = 3,
  SMSDO_TYPE_S32 = 4,
  SMSDO_TYPE_S64 = 5,
  SMSDO_TYPE_U8 = 6,
  SMSDO_TYPE_U16 = 7,
  SMSDO_TYPE_U32 = 8,
  SMSDO_TYPE_U64 = 9,
  SMSDO_TYPE_ASTRING = 10,
  SMSDO_TYPE_USTRING = 11,
  SMSDO_TYPE_SDOBINARY = 12,
  SMSDO_TYPE_SDOCONFIG = 13,
  SMSDO_TYPE_ARRAY = 0x10,
};

// A configuration: an opaque 32-bit handle (0: none). A configuration field
// (type 13, or 29 for an array) holds handles, 4 bytes each; the holder owns
// and frees them, and a replaced field's configurations are freed.
typedef uint32_t SMSDOConfig;
SMSDOConfig SMSDOConfigAlloc(void);
// Frees the configuration and those it holds (not one another configuration holds).
void SMSDOConfigFree(SMSDOConfig config);
// Adds a field, or replaces the field of that id: 0, 2 when refused.
int32_t SMSDOConfigAddData(SMSDOConfig config, uint16_t fid, uint8_t type, const void* value, uint32_t size,
                           int32_t flag);
int32_t SMSDOConfigGetCount(SMSDOConfig config);  // negative for a bad handle
uint32_t SMSDOConfigGetBinarySize(SMSDOConfig config);
// The binary form into buf of *pSize bytes: 0 and the size written; 16 and the
// size needed when there is no buffer or a short one.
int32_t SMSDOConfigToBinary(SMSDOConfig config, void* buf, uint32_t* pSize);
// Field reads: with no buffer or a short one, 16 and the size needed; 0 with
// the value copied; 256 for an unknown id or an index past the last.
int32_t SMSDOConfigGetDataByID(SMSDOConfig config, uint16_t fid, uint8_t* pType, void* buf, uint32_t* pSize);
int32_t SMSDOConfigGetDataByIndex(SMSDOConfig config, uint32_t index, uint16_t* pFieldId, uint8_t* pType, void* buf,
                                  uint32_t* pSize);

// Size of the binary (header included), 0 when the block is not an SDO binary.
uint32_t SMSDOBinaryGetSize(const void* binary, int32_t reserved);
// Number of fields or elements; *pIsArray (may be null) tells which.
uint32_t SMSDOBinaryGetCount(const void* binary, int16_t* pIsArray);
// Field index of a binary: with no buffer or a short one, 16 and the size
// needed; 0 with the field copied; 256 past the last field; 2 when malformed.
int32_t SMSDOBinaryGetDataByIndex(const void* binary, uint32_t index, uint16_t* pFieldId, uint8_t* pType, void* buf,
                                  uint32_t* pSize);
int32_t SMSDOBinaryGetDataByID(const void* binary, uint16_t fid, uint8_t* pType, void* buf, uint32_t* pSize);
// Replaces the value of a field of a converted binary in its buffer of *pSize
// bytes: a value that does not fit the field is appended (the old bytes stay
// unused), an equal or smaller one is written in place; 0 and the binary's
// new size, 16 and the size needed when the buffer is short, 256 no such field.
int32_t SMSDOBinarySetData(void* binary, uint32_t* pSize, uint16_t fid, uint8_t type, const void* value, uint32_t size);
// An array of binaries: an 8-byte header the binaries are copied behind.
int32_t SMSDOBinaryArrayInitHeader(void* array, uint32_t size);
// Copies a binary in; *pSize: the array buffer's size in, the array's used size out.
int32_t SMSDOBinaryArrayAddData(void* array, uint32_t* pSize, const void* binary, uint32_t binarySize);
// Element index of an array binary of binarySize bytes, with the same answers.
int32_t SMSDOBinaryArrayGetByIndex(const void* binary, uint32_t binarySize, uint32_t index, void* buf, uint32_t* pSize);

#ifdef __cplusplus
}
#endif

#endif
