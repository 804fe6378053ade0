// The plug-in alias registry engine, compiled into qzecfg32 and qzicfg32: a
// list section numbers entries with ordinal keys (PREFIX.0xNN) in load order
// and a section named after each entry holds its attributes.
#ifndef HOSTSVC_REGISTRY_VALIAS_H
#define HOSTSVC_REGISTRY_VALIAS_H

#include <cstdint>

#include "hostsvc/framework/uvcmd.h"

// Constant description of one registry.
struct VAliasKind {
  const char* iniFile;
  const char* listSection;
  const char* keyPrefix;
  const char* imageKey;
  const char* displayKey;
  const char* dispatchKey;
  const char* startDisabled;
  const char* startManual;
  const char* startAutomatic;
  const char* startupKey;
  const char* dependKey;  // null when the kind has none
  int32_t productId;
  uint32_t reserved[4];
};

enum : uint32_t {
  VALIAS_FLAG_DISABLED = 0x01,
  VALIAS_FLAG_AUTOMATIC = 0x02,
  VALIAS_FLAG_MANUAL = 0x04,
  VALIAS_FLAG_UPDATE = 0x08,
};

// The alias being added.
struct VAliasData {
  const char* aliasName;
  const char* displayName;
  const char* dispatchFn;
  const char* imagePath;
  const char* dependencies;
  const char* loadBefore;
  uint32_t flags;
};

enum {
  VALIAS_MAX_ORDINALS = 64,
  VALIAS_KEYLIST_SIZE = 8451,
  VALIAS_VALUE_SIZE = 8193,
  VALIAS_STATUS_NO_ENTRIES = 256,
  VALIAS_STATUS_DUPLICATE = 258,
};

UVCMD_EXPORT uint8_t gINIAliasOrdinalMap[VALIAS_MAX_ORDINALS];
UVCMD_EXPORT int16_t gInitFlag;

UVCMD_EXPORT void PopAliasInit(void);
UVCMD_EXPORT int32_t FindNextOrdinal(UVCmdControl* pCtl, const char* aliasName, uint32_t flags, const char* iniPath,
                                     const char* listSection);
UVCMD_EXPORT int32_t AddVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const VAliasData* data);
UVCMD_EXPORT int32_t AddPrecedingVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const VAliasData* data,
                                             const char* iniPath);
UVCMD_EXPORT int32_t FindMatchingPopAlias(const char* aliasName, const char* listSection, const char* iniPath,
                                          const char* keyList, const char** pKeyPos);
UVCMD_EXPORT int32_t InsertPopAlias(const char* aliasName, const char* keyPos, const char* listSection,
                                    const char* iniPath);
UVCMD_EXPORT int32_t RemoveVAliasEntry(UVCmdControl* pCtl, const VAliasKind* kind, const char* aliasName);
UVCMD_EXPORT int32_t ListVAliasEntries(UVCmdControl* pCtl, const VAliasKind* kind, const char* aliasName,
                                       int32_t details);

// Reads the key list of a section into buf (VALIAS_KEYLIST_SIZE bytes);
// reports a failure on the error side as the registry commands do.
int32_t VAliasReadKeyList(UVCmdControl* pCtl, const char* section, const char* iniPath, const char* iniName, char* buf,
                          bool report);
// Reads one text value of a key (VALIAS_VALUE_SIZE bytes).
int32_t VAliasReadValue(const char* section, const char* key, const char* iniPath, char* buf);
// Writes one text value, or removes the key when value is null.
int32_t VAliasWriteText(const char* section, const char* key, const char* value, const char* iniPath);

#endif
