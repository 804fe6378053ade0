// The controller maker's IANA enterprise number, sent in the controller's OEM
// requests as three bytes, least significant byte first.
//
// Its value is a setting of the build (CMake cache variable KIV_IANA_ENTERPRISE_NUMBER),
// shared by the programs and the simulated controller. The default is the
// enterprise number reserved for documentation.
#pragma once

#include <cstdint>

#ifndef KIV_IANA_ENTERPRISE_NUMBER
#define KIV_IANA_ENTERPRISE_NUMBER 32473
#endif

constexpr uint32_t kKivIanaEnterpriseNumber = uint32_t(KIV_IANA_ENTERPRISE_NUMBER);
static_assert(kKivIanaEnterpriseNumber <= 0xFFFFFFu, "an IANA enterprise number sent in three bytes");

constexpr uint8_t kivIanaByte(unsigned i) { return uint8_t(kKivIanaEnterpriseNumber >> (8 * i)); }
