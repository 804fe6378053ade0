// The SD card: sizes, health, write protection, enable and initialise,
// presence and the progress of the last card initialisation.
#include "accessors/tapvol.h"

#include "accessors/output.h"
#include "accessors/tapvolcommon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Operation {
  uint8_t code;
  const char* name;
};
const Operation TapvolOperationNames[] = {
    {0x01, "Initialize SD Card"}, {0x12, "Attach Partition"}, {0x13, "Detach Partition"},
    {0x20, "Create Partition"},   {0x21, "Format Partition"}, {0x23, "Delete Partition"},
};

const char* const kHealth[] = {"OK", "Warning", "Critical", "Undefined"};
const uint16_t kFlagBuffer = 2;

bool refuse(char* buffer, uint32_t length, uint16_t minimum, uint32_t* status) {
  if (status) *status = 0;
  return !buffer || !status || length < minimum;
}

// "1" when the card carried out the request and the value is 1.
AccessorStatus flag(TapvolCardSlot slot, char* buffer, uint16_t length, uint32_t* status, AccSite site) {
  if (refuse(buffer, length, kFlagBuffer, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t value = 0;
  AccessorStatus rc = TapvolReadCard(slot, &value, status, site);
  if (rc) return rc;
  TapvolPut(buffer, length, *status == 0 && value == 1 ? "1" : "0");
  return ACCESSOR_SUCCESS;
}

// A card size in megabytes as "N MB" ("0 MB" when the card did not carry out the request).
AccessorStatus sizeText(TapvolCardSlot slot, char* buffer, uint16_t length, uint32_t* status, AccSite site) {
  uint32_t size = 0;
  AccessorStatus rc = TapvolReadCard(slot, &size, status, site);
  if (rc) return rc;
  char text[24];
  std::snprintf(text, sizeof text, "%d MB", int(size));
  TapvolPut(buffer, length, *status != 0 ? "0 MB" : text);
  return ACCESSOR_SUCCESS;
}

// Whether the card is initialised before a value is read of it: 0 with *done
// clear when it is; else the text for an uninitialised card has been written
// and *done is set.
AccessorStatus initialised(char* buffer, uint16_t length, uint32_t* status, const char* notText, bool* done,
                           AccSite site) {
  *done = true;
  AccessorStatus initialized = TapvolSDInitialized(status);
  if (initialized == ACCESSOR_INTERFACE_FAILED) return AccFail(initialized, site);
  if (initialized == 0) {
    TapvolPut(buffer, length, notText);
    return ACCESSOR_SUCCESS;
  }
  *done = false;
  return ACCESSOR_SUCCESS;
}

}  // namespace

// ---------------------------------------------------------------- shared steps

const char* TapvolOutcomeText(const TapvolStatusEntry& entry) {
  switch (entry.status) {
    case 0:
      return entry.percent == 100 ? "Complete" : "";
    case 26:
      return "In Progress";
    case 99:
      return "Unknown Error";
    default:
      return "Failed";
  }
}

void TapvolPut(char* buffer, uint16_t length, const char* text) {
  if (length) std::snprintf(buffer, length, "%s", text);
}

AccessorStatus TapvolCardPresence(char* buffer, uint16_t length, uint32_t* status, bool* done, AccSite site) {
  uint32_t present = 0;
  AccessorStatus rc = TapvolReadCard(&KivIpmi::getKivTapvolSDPresent, &present, status, site);
  if (rc) return rc;
  *done = true;
  if (*status != 0) {
    TapvolPut(buffer, length, "0");
  } else if (present != 1) {
    *status = TAPVOL_CARD_ABSENT;
  } else {
    *done = false;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolReadCard(TapvolCardSlot slot, uint32_t* value, uint32_t* status, AccSite site) {
  uint32_t word = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*slot)(g_pKivIpmi, value, &word) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  *status = word;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolSDDToCmdName(uint8_t code, const char** name) {
  for (const Operation& o : TapvolOperationNames) {
    if (o.code == code) {
      *name = o.name;
      return ACCESSOR_SUCCESS;
    }
  }
  *name = "<UNKNOWN>";
  return ACCESSOR_NOT_SUPPORTED;
}

// ---------------------------------------------------------------- card

AccessorStatus TapvolSDInitialized(uint32_t* status) {
  uint32_t word = 0, value = 0;
  if (TapvolReadCard(&KivIpmi::getKivTapvolSDInitialized, &value, &word, ACC_SITE)) return ACCESSOR_INTERFACE_FAILED;
  if (status) *status = word;
  return word == 0 && value == 1 ? 1 : 0;
}

AccessorStatus TapvolSDSize(char* buffer, uint16_t length, uint32_t* status) {
  if (refuse(buffer, length, 2, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  buffer[0] = '\0';
  bool done = false;
  AccessorStatus rc = TapvolCardPresence(buffer, length, status, &done, ACC_SITE);
  if (rc || done) return rc;
  return sizeText(&KivIpmi::getKivTapvolSDSize, buffer, length, status, ACC_SITE);
}

AccessorStatus TapvolSDGetAvailableSize(char* buffer, uint16_t length, uint32_t* status) {
  if (refuse(buffer, length, 2, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  buffer[0] = '\0';
  bool done = false;
  AccessorStatus rc = initialised(buffer, length, status, "Card not Initialized", &done, ACC_SITE);
  if (rc || done) return rc;
  return sizeText(&KivIpmi::getKivTapvolSDAvailableSize, buffer, length, status, ACC_SITE);
}

AccessorStatus TapvolSDGetHealth(char* buffer, uint16_t length, uint32_t* status) {
  if (refuse(buffer, length, 2, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  buffer[0] = '\0';
  bool done = false;
  AccessorStatus rc = initialised(buffer, length, status, kHealth[0], &done, ACC_SITE);
  if (rc || done) return rc;
  uint32_t health = 0;
  rc = TapvolReadCard(&KivIpmi::getKivTapvolSDHealth, &health, status, ACC_SITE);
  if (rc) return rc;
  if (health < 4) TapvolPut(buffer, length, kHealth[health]);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolSDGetWriteProtect(char* buffer, uint16_t length, uint32_t* status) {
  return flag(&KivIpmi::getKivTapvolSDWriteProtect, buffer, length, status, ACC_SITE);
}

AccessorStatus TapvolSDEnabled(char* buffer, uint16_t length, uint32_t* status) {
  return flag(&KivIpmi::getKivTapvolSDEnabled, buffer, length, status, ACC_SITE);
}

AccessorStatus TapvolSDCheckCard(char* buffer, uint32_t length, uint32_t* status) {
  if (refuse(buffer, length, kFlagBuffer, status)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t present = 0;
  AccessorStatus rc = TapvolReadCard(&KivIpmi::getKivTapvolSDPresent, &present, status, ACC_SITE);
  if (rc) return rc;
  if (*status == 0) TapvolPut(buffer, uint16_t(length > 0xFFFF ? 0xFFFF : length), present == 1 ? "1" : "0");
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolSDEnable(const char* value, uint32_t* status) {
  if (status) *status = 0;
  if (!value || !status) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  uint32_t request = uint8_t(std::strtol(value, nullptr, 10));
  uint32_t word = 0;
  if (!g_pKivIpmi || g_pKivIpmi->setKivTapvolSDEnable(g_pKivIpmi, &request, &word) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  *status = word;
  return ACCESSOR_SUCCESS;
}

AccessorStatus TapvolSDInitialize(uint32_t* status) { return TapvolSDEnable("2", status); }

AccessorStatus TapvolSDStatus(char* row192) {
  TapvolSDStatusRow* row = reinterpret_cast<TapvolSDStatusRow*>(row192);
  if (!row) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  TapvolStatusEntry* entry = static_cast<TapvolStatusEntry*>(std::calloc(1, sizeof(TapvolStatusEntry)));
  if (!entry) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  std::memset(row, 0, sizeof *row);
  uint32_t word = 0;
  if (!g_pKivIpmi || g_pKivIpmi->getKivTapvolSDStatus(g_pKivIpmi, entry, &word) != KIV_IPMI_SUCCESS) {
    std::free(entry);
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  }
  std::snprintf(row->progress, sizeof row->progress, "%d %%", int(entry->percent));
  std::snprintf(row->outcome, sizeof row->outcome, "%s", TapvolOutcomeText(*entry));
  std::snprintf(row->operation, sizeof row->operation, "Initialize SD Card");
  std::free(entry);
  return ACCESSOR_SUCCESS;
}
