// DNS settings: the DNS and dynamic DNS settings group (333 bytes, slots 118 / 119).
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szDnsPrimaryServerAddress[32];    // "192.168.0.5"
extern const char szDnsSecondaryServerAddress[32];  // "192.168.0.5"
extern const char szDnsDomainNameFromDhcp[32];      // "0"
extern const char szDnsDomainName[32];              // "MYDOMAIN"

AccessorStatus DnsEnabled(char* buffer, uint16_t length);
AccessorStatus DnsEnable(const char* value);
AccessorStatus DnsFromDhcp(char* buffer, uint16_t length);
AccessorStatus DnsEnableDhcp(const char* value);
// The setters store each dotted number's low 8 bits (300 is 44).
AccessorStatus DnsGetPrimaryServerAddress(char* buffer, uint16_t length);
AccessorStatus DnsSetPrimaryServerAddress(const char* value);
AccessorStatus DnsGetSecondaryServerAddress(char* buffer, uint16_t length);
AccessorStatus DnsSetSecondaryServerAddress(const char* value);
// At most 64 characters (9 beyond); the getter needs 65 bytes.
AccessorStatus DnsGetKivName(char* buffer, uint16_t length);
AccessorStatus DnsSetKivName(const char* value);
// "1" for any stored non-zero byte; the buffer holds "0" after a failed read.
AccessorStatus DnsDomainNameFromDhcp(char* buffer, uint16_t length);
AccessorStatus DnsDomainNameEnableDhcp(const char* value);
// At most 255 characters; a stored name that does not fit gives 10.
AccessorStatus DnsGetDomainName(char* buffer, uint16_t length);
AccessorStatus DnsSetDomainName(const char* value);
