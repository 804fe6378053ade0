// The configuration group model of the local commands (groups of objects over
// the managed classes and their properties), the getconfig / config / NIC
// commands built on it, and the configuration file they write and read.
#ifndef KIVADM_CLI_KIVADMCONFIG_H
#define KIVADM_CLI_KIVADMCONFIG_H

#include <cstdint>
#include <cstdio>

#include "cli/dispatch.h"
#include "kivcommon/inifile.h"
#include "objects/config_file_mode.h"

// What the commands do differently for one group; every field zero (or
// null) is the plain behaviour. A group without a record has none of these.
struct KivadmConfigGroupTraits {
  // Entry 1 is fixed: a file's section for it is passed over and a file's
  // key lookup starts at index 2.
  bool firstEntryFixed;
  // The highest index when getSpecificKivType answers 1 (0: the table's).
  uint16_t specificKindOneEnd;
  // The last index saved from a controller of the first kind (0: the table's).
  uint16_t firstKindSaveEnd;
  // Not saved from the first firmware of the first controller kind.
  bool leftOutOnFirstFirmware;
  // An entry whose key holds the unused value is not saved.
  bool unusedLeftOut;
  // The entry's key read at another class (null: the group's own).
  const char* keyClass;
  const char* keyIndexProperty;
  const char* keyProperty;
  // A read answering 1000 when the entry is not there (null: no such read);
  // without index property the class alone is read.
  const char* presenceClass;
  const char* presenceIndexProperty;
  const char* savePresenceProperty;
  const char* displayPresenceProperty;
};

// One row of kivadmConfigGroupTable; a row whose group name is null ends it.
struct KivadmConfigGroupEntry {
  const char* groupName;
  const char* indexProperty;  // null for a group without index
  const char* keyProperty;    // non-null exactly for an indexed group
  const char* emptyValue;     // key property's value at an unused index
  uint16_t maxIndex;
  uint16_t supportMask;
  const KivadmConfigGroupTraits* traits;  // null: a plain group
};

// The roles a key plays beyond storing its value (bits of a mapping row's roles).
enum : uint32_t {
  KIVADM_KEY_SECRET = 1u << 0,      // write-only: never kept by -p, never traced
  KIVADM_KEY_ACTING = 1u << 1,      // a file's write does more than store: not sent when held
  KIVADM_KEY_EMPTY_KEPT = 1u << 2,  // an empty value in a file is "none": never written
  KIVADM_KEY_CAP_WATTS = 1u << 3,   // the power cap views, in the order of their exactness
  KIVADM_KEY_CAP_BTU = 1u << 4,
  KIVADM_KEY_CAP_PERCENT = 1u << 5,
  KIVADM_KEY_CAP_MIN = 1u << 6,  // the range a percent view is taken in
  KIVADM_KEY_CAP_MAX = 1u << 7,
  KIVADM_KEY_BOOT_DEVICE = 1u << 8,        // names a device, a number or a partition label
  KIVADM_KEY_PARTITION_LABEL = 1u << 9,    // the labels a boot device may name
  KIVADM_KEY_MIDDLEWARE_WRITE = 1u << 10,  // written back through the middleware only: not saved without it
  KIVADM_KEY_USER_NAME = 1u << 11,         // a duplicate value is a duplicate user
  KIVADM_KEY_NOT_FROM_FILE = 1u << 12,     // a file's key of this name is passed over
  KIVADM_KEY_QUIET_CHECK = 1u << 13,       // no progress line while an indexed section is validated
  KIVADM_KEY_VIDEO_NOTE = 1u << 14,        // its 0 takes a while: config says so
  KIVADM_KEY_PREFIX_FOLLOWS = 1u << 15,    // an address shown with the next row's prefix length
  KIVADM_KEY_HEADING = 1u << 16,           // the labelled display starts its settings here
  KIVADM_KEY_LOCAL_LOCK = 1u << 17,        // refused while local configuration or smart card logon locks it
};

// One row of kivadmConfigMappingTable; a row whose group name is null ends it.
struct KivadmConfigMappingEntry {
  const char* groupName;
  const char* objectName;
  const char* className;
  const char* propertyName;
  uint32_t supportMask;  // only the low 16 bits are read
  uint32_t roles;        // KIVADM_KEY_* bits
  const char* label;     // its name in the labelled display (null: not shown there)
};

enum : uint32_t {
  KIVADM_CONFIG_GROUP_ROWS = 34,
  KIVADM_CONFIG_MAPPING_ROWS = 280,
};

// Group and object support mask values.
constexpr uint16_t KIVADM_CFG_MASK_ALL = 0x0FFF;
constexpr uint16_t KIVADM_CFG_MASK_NOT_MODULAR = 0x0001;
constexpr uint16_t KIVADM_CFG_MASK_MODULAR = 0x0002;
constexpr uint16_t KIVADM_CFG_MASK_HIDDEN = 0x1000;
constexpr uint16_t KIVADM_CFG_MASK_MIDDLEWARE = 0x8000;
constexpr uint16_t KIVADM_CFG_MASK_UNKNOWN = 0xFFFF;

// Index values of the command lines.
constexpr uint16_t KIVADM_INDEX_NONE = 0xFFFF;     // config: no -i given; GetIndex: no index free
constexpr uint16_t KIVADM_INDEX_INVALID = 0xFFFE;  // an index that no group accepts

// Buffer sizes of the property reads.
enum : uint32_t {
  KIVADM_VALUE_SIZE = 1026,
  KIVADM_PROBE_SIZE = 256,
  KIVADM_DESCRIPTION_SIZE = 64,
  KIVADM_GROUP_NAME_LIMIT = 64,
  // Longest value line the configuration file reader takes (a value the
  // getconfig read can hold plus its name).
  KIVADM_CONFIG_LINE_LIMIT = 2048,
  // Largest configuration file the readers take (a saved configuration of
  // every group and index is far smaller), so an endless stream ends.
  KIVADM_CONFIG_FILE_LIMIT = 4u << 20,
};

extern const KivadmConfigGroupEntry kivadmConfigGroupTable[KIVADM_CONFIG_GROUP_ROWS + 1];
extern const KivadmConfigMappingEntry kivadmConfigMappingTable[KIVADM_CONFIG_MAPPING_ROWS + 1];

// Lookups over the two tables.
const char* KivadmObjTableGetClassNameFromGroupName(const char* group);
const char* KivadmObjTableGetObjectNameFromPropertyName(const char* group, const char* property);
const char* KivadmGetConfigGetClassName(const char* group, const char* object);
const char* KivadmGetConfigGetPropertyName(const char* group, const char* object);
uint16_t KivadmGetConfigGetSupportMask(const char* group, const char* object);
uint16_t KivadmObjTableGetMaxGroupIndex(const char* group);
const char* KivadmGetConfigGetIndexName(const char* group);
const char* KivadmGetConfigGetKeyName(const char* group);
const char* KivadmGetConfigGetEmptyValue(const char* group);
uint16_t KivadmGetGroupSupportMask(const char* group);

// The bits of the context's interface word on which the file forms are not offered.
constexpr uint32_t KIVADM_INTERFACES_WITHOUT_FILES = 8u | 16u | 32u;

// Row finders (case-insensitive); null when absent.
const KivadmConfigGroupEntry* KivadmConfigFindGroup(const char* group);
const KivadmConfigMappingEntry* KivadmConfigFindObject(const char* group, const char* object);
// The roles of the rows whose object name is `object` in any group (compared
// exactly or letter case ignored); 0 when none.
uint32_t KivadmConfigRolesOf(const char* object, int exact);
// The first row (of `group` when given, else of any group) holding a role.
const KivadmConfigMappingEntry* KivadmConfigFindRole(uint32_t role, const char* group = nullptr);
// A group's record of differences (exact group name); null for a plain or unknown group.
const KivadmConfigGroupTraits* KivadmConfigTraitsExact(const char* group);
// The group's first mapping row, group compared as the caller asks.
const KivadmConfigMappingEntry* KivadmConfigFirstRow(const char* group, int exact);

// Support tests, as pure rules over the masks and the controller facts.
int KivadmConfigGroupKindPasses(uint16_t groupMask, int modular, uint32_t interfaceWord);
int KivadmConfigGroupMiddlewarePasses(uint16_t groupMask, int middlewareAvailable);
int KivadmConfigObjectListed(uint16_t objectMask, int modular, uint32_t interfaceWord);
int KivadmConfigObjectAccessible(uint16_t objectMask, uint16_t groupMask, int write, int modular,
                                 uint32_t interfaceWord);

// The access marks the class catalogue gives a row's property: read-only
// (the "Read" qualifier) or write-only ("Write"). Every command asks here.
enum class KivadmAccessMark { ReadOnly, WriteOnly };
bool KivadmConfigRowMarked(const KivadmExecutionContext* context, const KivadmConfigMappingEntry* row,
                           KivadmAccessMark mark);

// The same tests asking the controller now.
int KivadmConfigIsModular(void);
int KivadmConfigGroupKindTest(const KivadmExecutionContext* context, uint16_t groupMask);
int KivadmConfigGroupMiddlewareTest(uint16_t groupMask);

// Highest index of an indexed group for the commands (the table value, or the
// traits' specificKindOneEnd when getSpecificKivType answers 1).
uint16_t KivadmConfigIndexRangeEnd(const KivadmConfigGroupEntry* group);
// Object path of the entry at index (index property set) or the class alone.
// 0 when it fit, 1 when the buffer was too small (the text is then cut).
int KivadmConfigObjectPath(char* buffer, size_t size, const char* className, const char* indexProperty, unsigned index);

// Clears the progress line on standard output.
void KivadmConfigClearProgress(void);
// Whether an IPv6 address is shown with its prefix length: an unset address
// (empty, or "::") is shown alone.
int KivadmConfigAddressShowsPrefix(const char* address);

// Commands and the operations other parts call.
uint32_t KivadmGetConfigDisplayGroup(KivadmExecutionContext* context, const char* group, uint16_t index, int verbose);
uint32_t KivadmGetConfigDisplayObject(KivadmExecutionContext* context, const char* group, const char* object,
                                      uint16_t index, int labelled);
uint32_t KivadmGetConfigDisplayUserInfo(KivadmExecutionContext* context, const char* user, int verbose);
uint32_t KivadmGetConfigDisplayGroupList(KivadmExecutionContext* context);
uint32_t KivadmGetconfigToFile(KivadmExecutionContext* context, const char* path, const char* group);
uint32_t KivadmGetConfigIsEmptyGroup(KivadmExecutionContext* context, const char* group, uint16_t index);
uint32_t KivadmGetConfigGetPropertyDescriptor(KivadmExecutionContext* context, const char* className,
                                              const char* property, const char* value, char* buffer, uint32_t size);
uint32_t KivadmGetConfigIPAddress(KivadmExecutionContext* context, const char* group, const char* object,
                                  uint16_t index);

uint32_t KivadmConfigSetObjectValue(KivadmExecutionContext* context, const char* group, const char* object,
                                    uint16_t index, const char* value, int validateOnly);

// Configuration file.
int KivadmIniFileOpen(const char* path, IniFile** out);
void KivIniFileTrimLeft(char* text);
uint32_t KivadmConfigFromFile(KivadmExecutionContext* context, const char* path, uint32_t optionWord);
uint32_t KivadmConfigSection(KivadmExecutionContext* context, IniSection* section, int validateOnly);
uint16_t KivadmConfigGetIndex(KivadmExecutionContext* context, const char* group, const char* object,
                              const char* keyValue);
uint32_t KivadmConfigRemovePasswordsFromFile(const char* path);

#endif
