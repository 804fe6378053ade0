// IPsec policies 1 to 16 (123-byte records) and IKE policies 1 to 4 (70
// bytes): indexed accessors, the instance number first; any other instance
// gives 2 before anything is read or sent.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// The instance number itself (buffer of at least 4 bytes), without a read.
AccessorStatus IPSecGetInstanceID(uint32_t index, char* buffer, uint16_t length);
// The policy name has room for 20 characters; the getter needs 21 bytes to hold them with the
// terminator.
AccessorStatus IPSecGetFrPlyName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetFrPlyName(uint32_t index, const char* value);
// The remote address is kept as text in a 40-character area, so the getter needs 41 bytes.
AccessorStatus IPSecGetRemoteAddr(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetRemoteAddr(uint32_t index, const char* value);
// The setter keeps the low 8 bits of the number, so "300" is stored as 44; the getter needs at
// least 2 bytes.
AccessorStatus IPSecGetRemotePrefix(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetRemotePrefix(uint32_t index, const char* value);
// The port occupies two bytes of the record; a number beyond 32 bits gives 14. The local and
// remote ports follow the same rule.
AccessorStatus IPSecGetProtocolPort(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetProtocolPort(uint32_t index, const char* value);
// The setter takes a flag text, while the getter prints the stored byte as a number, so a byte
// other than 0 or 1 is shown as it is. The same holds for the local and remote directions.
AccessorStatus IPSecGetProtocolPortDir(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetProtocolPortDir(uint32_t index, const char* value);
AccessorStatus IPSecGetLocalPort(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetLocalPort(uint32_t index, const char* value);
AccessorStatus IPSecGetLocalPortDir(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetLocalPortDir(uint32_t index, const char* value);
AccessorStatus IPSecGetRemotePort(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetRemotePort(uint32_t index, const char* value);
AccessorStatus IPSecGetRemotePortDir(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetRemotePortDir(uint32_t index, const char* value);
// One byte in the record, scanned and cut like the remote prefix.
AccessorStatus IPSecGetTrnfmGrp(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetTrnfmGrp(uint32_t index, const char* value);
// Four bytes in the record, but the setter carries only 16 bits of the number: 65537 (10001h)
// would be stored as 1.
AccessorStatus IPSecGetTrnfmGrpSet(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetTrnfmGrpSet(uint32_t index, const char* value);
// Has the same form and limits as the remote address, in an area of its own.
AccessorStatus IPSecGetTunnelAddr(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetTunnelAddr(uint32_t index, const char* value);
AccessorStatus IPSecGetTunnelTrnfmGrp(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetTunnelTrnfmGrp(uint32_t index, const char* value);
AccessorStatus IPSecGetTunnelTrnfmGrpSet(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IPSecSetTunnelTrnfmGrpSet(uint32_t index, const char* value);

// Accepts 1 to 4 and prints the index without asking the controller.
AccessorStatus IkeGetInstanceID(uint32_t index, char* buffer, uint16_t length);
// Name, remote address and remote prefix lie in the 63 bytes both policy records share, so the
// limits given for the IPsec ones hold here too.
AccessorStatus IkeGetFrPlyName(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetFrPlyName(uint32_t index, const char* value);
AccessorStatus IkeGetRemoteAddr(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetRemoteAddr(uint32_t index, const char* value);
AccessorStatus IkeGetRemotePrefix(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetRemotePrefix(uint32_t index, const char* value);
// The IKE settings from here on have no IPsec counterpart; they share the 70 - 63 = 7 bytes behind
// the common part.
AccessorStatus IkeGetSaLifetime(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetSaLifetime(uint32_t index, const char* value);
AccessorStatus IkeGetPfsMode(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetPfsMode(uint32_t index, const char* value);
AccessorStatus IkeGetDhGrp(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetDhGrp(uint32_t index, const char* value);
AccessorStatus IkeGetAuth(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetAuth(uint32_t index, const char* value);
AccessorStatus IkeGetEncryption(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetEncryption(uint32_t index, const char* value);
AccessorStatus IkeGetHash(uint32_t index, char* buffer, uint16_t length);
AccessorStatus IkeSetHash(uint32_t index, const char* value);
