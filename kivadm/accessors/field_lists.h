// The descriptors of the accessor families whose groups are extended
// configuration tokens, by token, for the checks that walk them against the
// controller layer's group layouts.
#pragma once

#include "accessors/field_engine.h"

#include <cstddef>

struct AccFieldList {
  uint8_t token;
  const AccField* const* fields;
  size_t count;
};

extern const AccFieldList accNicLinkFields;       // 02h
extern const AccFieldList accLanTuneFields;       // 03h
extern const AccFieldList accDnsFields;           // 06h
extern const AccFieldList accKivInfoFields;       // 0Fh
extern const AccFieldList accKivFwUpdateFields;   // 10h
extern const AccFieldList accAccessPolicyFields;  // 13h
extern const AccFieldList accTeamingFields;       // 18h
extern const AccFieldList accKivTimeZoneFields;   // 19h
extern const AccFieldList accIpv6Fields;          // 20h
extern const AccFieldList accIpsecFields;         // 21h
extern const AccFieldList accIkeFields;           // 22h
extern const AccFieldList accIpv6UrlFields;       // 23h
