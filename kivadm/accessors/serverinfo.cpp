// The managed server's first boot device and boot-once choice: the IPMI boot
// flags (boot option parameter 5) and, for an SD card partition, the card's
// boot partition.
#include "accessors/serverinfo.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "kivcommon/strlib.h"
#include "oem/kivpowersd.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstring>

// The boot flags requests and the SD card's boot reset live beside the
// table's own functions and come into a program with them. Held weakly, so
// that linking these accessors alone (tests with doubles of the controller
// kind) does not pull the controller interface in; without them a request
// fails.
KivIpmiStatus setBootFlags(KivIpmi* table, const uint8_t* flags5) __attribute__((weak));
KivIpmiStatus getBootFlags(KivIpmi* table, uint8_t* flags5) __attribute__((weak));
KivIpmiStatus setBootFlagsClearOverride(KivIpmi* table, uint8_t value) __attribute__((weak));
KivIpmiStatus setKivTapvolSDResetBootDevice(KivIpmi* t, uint32_t* sdReturnStatus) __attribute__((weak));

namespace {

bool readBootFlags(uint8_t* flags) {
  return g_pKivIpmi && getBootFlags && getBootFlags(g_pKivIpmi, flags) == KIV_IPMI_SUCCESS;
}
bool writeBootFlags(const uint8_t* flags) {
  return g_pKivIpmi && setBootFlags && setBootFlags(g_pKivIpmi, flags) == KIV_IPMI_SUCCESS;
}
bool clearOverride(uint8_t value) {
  return g_pKivIpmi && setBootFlagsClearOverride && setBootFlagsClearOverride(g_pKivIpmi, value) == KIV_IPMI_SUCCESS;
}

struct Device {
  const char* name;
  uint8_t selector;
};
const Device DeviceNameTable[] = {
    {"No-Override", 0}, {"PXE", 1},     {"HDD", 2},   {"CD-DVD", 5},  {"BIOS", 6},
    {"vFDD", 7},        {"vCD-DVD", 8}, {"iSCSI", 9}, {"TAPVOL", 11}, {"FDD", 15},
};

const uint8_t kSdSelector = 0x1F;
const uint8_t kSdInstance = 0x1F;
const uint32_t kSdNumber = 16;  // the numeric name of the SD card
const size_t kLabelMax = 6;
const uint8_t kValid = 0x80, kPersistent = 0x40;
const uint8_t kClearOverride = 0x08;

// Scratch of the boot flags: zeroed before each read.
uint8_t BootFlagsBuffer[5];

AccessorStatus readFlags(AccSite site) {
  std::memset(BootFlagsBuffer, 0, sizeof BootFlagsBuffer);
  if (!readBootFlags(BootFlagsBuffer)) return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

// A numeric selector: 0, or 2 for a number beyond 0 to 16.
AccessorStatus numericSelector(const char* value, uint8_t* selector, uint8_t* instance) {
  if (value[0] == '-' || AccNumberOverflows(value)) return ACCESSOR_BAD_ARGUMENT;
  uint32_t n = StrToUINT32(value);
  if (n > kSdNumber) return ACCESSOR_BAD_ARGUMENT;
  if (n == kSdNumber) {
    *selector = kSdSelector;
    *instance = kSdInstance;
  } else {
    *selector = uint8_t(n);
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus bootFromPartition(const char* label, AccSite site) {
  if (std::strlen(label) > kLabelMax) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint8_t label6[kLabelMax] = {};
  std::memcpy(label6, label, std::strlen(label));
  uint32_t partition = 0, status = 0;
  if (!g_pKivIpmi ||
      g_pKivIpmi->setKivTapvolSDBootPartition(g_pKivIpmi, &partition, label6, &status) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  if (status != 0) return AccFail(ACCESSOR_NOT_SUPPORTED, site);
  BootFlagsBuffer[0] = kValid;
  if (!writeBootFlags(BootFlagsBuffer) || !clearOverride(kClearOverride))
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

}  // namespace

AccessorStatus DevNameToDevID(const char* name, uint8_t* selector) {
  for (const Device& d : DeviceNameTable) {
    if (StrEqualNoCase(name, d.name)) {
      *selector = d.selector;
      return ACCESSOR_SUCCESS;
    }
  }
  return ACCESSOR_NOT_SUPPORTED;
}

AccessorStatus DevIDToDevName(uint8_t selector, const char** name) {
  for (const Device& d : DeviceNameTable) {
    if (d.selector == selector) {
      *name = d.name;
      return ACCESSOR_SUCCESS;
    }
  }
  *name = "UNKNOWN";
  return ACCESSOR_NOT_SUPPORTED;
}

AccessorStatus ServerInfoGetBootOnce(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  AccessorStatus rc = readFlags(ACC_SITE);
  if (rc) return rc;
  return AccDeliver(buffer, length, (BootFlagsBuffer[0] & kPersistent) ? "0" : "1", ACC_SITE);
}

AccessorStatus ServerInfoSetBootOnce(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  AccessorStatus rc = readFlags(ACC_SITE);
  if (rc) return rc;
  uint8_t clear = 0x00;
  if (value[0] == '0') {
    bool selected = (BootFlagsBuffer[1] & 0x3C) != 0;
    BootFlagsBuffer[0] = selected ? uint8_t(kValid | kPersistent) : kPersistent;
    clear = selected ? kClearOverride : 0x00;
  } else if (value[0] == '1') {
    BootFlagsBuffer[0] = kValid;
    clear = kClearOverride;
  }
  if (!clearOverride(clear) || !writeBootFlags(BootFlagsBuffer)) return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus ServerInfoGetBootDevice(char* buffer, uint16_t length) {
  if (!buffer) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t partition = 0, status = 0;
  uint8_t label[9] = {};
  if (!g_pKivIpmi ||
      g_pKivIpmi->getKivTapvolSDBootPartition(g_pKivIpmi, &partition, label, &status) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // The card answers status 0 also when none of its partitions is the boot
  // device: it then names partition 0, and the boot flags decide.
  if (status == 0 && partition != 0) {
    label[8] = 0;
    return AccDeliver(buffer, length, reinterpret_cast<const char*>(label), ACC_SITE);
  }
  AccessorStatus rc = readFlags(ACC_SITE);
  if (rc) return rc;
  uint8_t selector = (BootFlagsBuffer[1] >> 2) & 0x0F;
  const char* name = "SD";
  if (selector != 15 || (BootFlagsBuffer[4] & 0x0F) != 0x0F) DevIDToDevName(selector, &name);
  return AccDeliver(buffer, length, name, ACC_SITE);
}

AccessorStatus ServerInfoSetBootDevice(const char* value) {
  if (!value) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  AccessorStatus rc = readFlags(ACC_SITE);
  if (rc) return rc;
  uint8_t selector = 0;
  uint8_t instance = BootFlagsBuffer[4];
  if (StrIsNumeric(value) || StrIsHexValue(value)) {
    rc = numericSelector(value, &selector, &instance);
    if (rc) return AccFail(rc, ACC_SITE);
  } else if (StrEqualNoCase(value, "SD")) {
    selector = kSdSelector;
    instance = kSdInstance;
  } else if (DevNameToDevID(value, &selector) != ACCESSOR_SUCCESS) {
    return bootFromPartition(value, ACC_SITE);
  }
  BootFlagsBuffer[1] = uint8_t(selector * 4);
  BootFlagsBuffer[4] = instance;
  if (!writeBootFlags(BootFlagsBuffer) || !clearOverride(selector ? kClearOverride : 0x00))
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  uint32_t status = 0;
  if (!setKivTapvolSDResetBootDevice || setKivTapvolSDResetBootDevice(g_pKivIpmi, &status) != KIV_IPMI_SUCCESS ||
      status != 0)
    AccTraceAssert(ACC_SITE);
  return ACCESSOR_SUCCESS;
}
