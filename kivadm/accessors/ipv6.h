// IPv6 settings of the controller's network interface (the IPv6 group,
// 812 bytes) and its IPv6 URL (82 bytes). Addresses are texts as the user or
// the controller wrote them; a stored length beyond an area counts as the
// area. In the "Enabled" pair the reader is IPv6Enable and the writer
// IPv6Enabled.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

AccessorStatus IPv6Enable(char* buffer, uint16_t length);
AccessorStatus IPv6Enabled(const char* value);
AccessorStatus IPv6GetIPAddress(char* buffer, uint16_t length);
AccessorStatus IPv6SetIPAddress(const char* value);
AccessorStatus IPv6GetIPGateway(char* buffer, uint16_t length);
AccessorStatus IPv6SetIPGateway(const char* value);
AccessorStatus IPv6GetPrefixLen(char* buffer, uint16_t length);
// One "%u" number, its low 8 bits; a text of 5 characters or more gives 2.
AccessorStatus IPv6SetPrefixLen(const char* value);
AccessorStatus IPv6GetAutoConfig(char* buffer, uint16_t length);
AccessorStatus IPv6SetAutoConfig(const char* value);
// The stored byte as a number.
AccessorStatus IPv6GetAutoDns(char* buffer, uint16_t length);
AccessorStatus IPv6SetAutoDns(const char* value);
AccessorStatus IPv6GetDnsSr1Address(char* buffer, uint16_t length);
AccessorStatus IPv6SetDnsSr1Address(const char* value);
AccessorStatus IPv6GetDnsSr2Address(char* buffer, uint16_t length);
AccessorStatus IPv6SetDnsSr2Address(const char* value);
AccessorStatus IPv6GetLinkAddress(char* buffer, uint16_t length);
AccessorStatus IPv6GetLinkLocalPrefixLen(char* buffer, uint16_t length);

// The addresses the controller assigns, 2 to 15, and their prefix lengths.
#define KIV_IPV6_EXTENDED_ADDRESSES(X) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15)
#define KIV_IPV6_EXTENDED(n)                                       \
  AccessorStatus IPv6GetExtAddr##n(char* buffer, uint16_t length); \
  AccessorStatus IPv6GetExtAddr##n##PrefixLen(char* buffer, uint16_t length);
KIV_IPV6_EXTENDED_ADDRESSES(KIV_IPV6_EXTENDED)
#undef KIV_IPV6_EXTENDED

// The controller's IPv6 URL: at most 80 characters; the getter needs 82 bytes.
AccessorStatus IPv6URLGet(char* buffer, uint16_t length);
AccessorStatus IPv6URLSet(const char* value);
