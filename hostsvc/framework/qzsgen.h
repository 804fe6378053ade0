// Interface of the host service's library libqzsgen.so.8 as the tools call it:
// the data-manager forwarders (qzsmil.h) and the self-describing-object (SDO)
// binary calls.
#ifndef HOSTSVC_QZSGEN_H
#define HOSTSVC_QZSGEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The smallest block that can hold an SDO binary's header: a caller asks for
// the size of a block only when it has at least this many bytes.
enum { SMSDO_BINARY_MIN_SIZE = 12 };

// SDO field type byte: bits 7-6 format, bit 5 private, bit 4 array, bits 3-0
// the value type (1 boolean ... 12 nested SDO binary).
enum { SMSDO_TYPE_SDOBINARY = 12 };

// Size of the binary (header included), 0 when the block is not an SDO binary.
uint32_t SMSDOBinaryGetSize(const void* binary, int32_t reserved);
// Number of fields or elements; *pIsArray (may be null) tells which.
uint32_t SMSDOBinaryGetCount(const void* binary, int16_t* pIsArray);
// Field index of a binary: with no buffer or a short one, 16 and the size
// needed; 0 with the field copied; 256 past the last field; 2 when malformed.
int32_t SMSDOBinaryGetDataByIndex(const void* binary, uint32_t index, uint16_t* pFieldId,
                                  uint8_t* pType, void* buf, uint32_t* pSize);
// Element index of an array binary of binarySize bytes, with the same answers.
int32_t SMSDOBinaryArrayGetByIndex(const void* binary, uint32_t binarySize, uint32_t index,
                                   void* buf, uint32_t* pSize);

#ifdef __cplusplus
}
#endif

#endif
