// The IPMI LAN class's own operations: the channel encryption key is checked,
// written as 20 bytes and never read back; everything else is the base
// provider's.
#ifndef KIVADM_OBJECTS_PROVIDER_IPMILAN_H
#define KIVADM_OBJECTS_PROVIDER_IPMILAN_H

#include "objects/omprovider.h"

enum : uint32_t {
  ME_IPMI_KEY_BYTES = 20,
  ME_IPMI_KEY_MAX_DIGITS = 40,
  ME_IPMI_ALL_PRIVILEGES = 0x1FF,
};

// Where the key bytes go: the controller accessor IpmiLanSetEncryptionKey
// (tests put a recorder in its place).
typedef uint32_t (*IpmiLanKeyWriter)(const uint8_t* key, uint32_t size);
extern IpmiLanKeyWriter g_meIpmiLanKeyWriter;

CIM_STATUS MeIpmiLanPropertyValidate(ProviderRecord* record, const char* className, const char* property,
                                     const char* value, const ProviderPropertyRow* table);
CIM_STATUS MeIpmiLanSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeIpmiLanGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                char* buffer);

#endif
