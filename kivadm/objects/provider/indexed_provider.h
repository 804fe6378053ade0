// The engine behind the classes whose objects are slots addressed by one index
// key: a class is a row of data (key, range, table, differences) and its named
// operations are thin entries over the shared ones below.
#ifndef KIVADM_OBJECTS_PROVIDER_INDEXED_PROVIDER_H
#define KIVADM_OBJECTS_PROVIDER_INDEXED_PROVIDER_H

#include "objects/omprovider.h"

struct ObjectPath;

enum : uint32_t {
  ME_INDEXED_PATH_SIZE = 256,        // parsed path of most classes
  ME_INDEXED_LONG_PATH_SIZE = 1024,  // parsed path of the LDAP role groups
  ME_INDEXED_VALUE_SIZE = 256,       // a value read into an Instance
  ME_INDEXED_LIST_VALUE_SIZE = 255,  // a value taken from a modification list
  ME_INDEXED_LONG_VALUE_SIZE = 1024,
};

enum IndexedWriteMapping : uint8_t {
  INDEXED_WRITE_FAILED_IS_1,  // a failing setter answers 1
  INDEXED_WRITE_PASS_STATUS,  // the setter's status passed up, 2 becoming 4
};

// Rewrites a value before the setter sees it: 0, or a refusal status.
typedef CIM_STATUS (*IndexedValueFilter)(const char* property, const char* value, char* out, uint32_t size);

struct IndexedClass {
  const char* className;
  const char* keyProperty;
  uint8_t maxIndex;
  uint16_t pathBufferSize;   // ME_INDEXED_PATH_SIZE or ME_INDEXED_LONG_PATH_SIZE
  bool longListValues;       // NvPairListGetLongValue into 1024 bytes
  const char* rangeMessage;  // trace format of an index out of range (path as %s)
  const IndexedPropertyRow* table;
  IndexedWriteMapping writeMapping;
  IndexedValueFilter valueFilter;  // or null
  bool traceWrittenValue;          // the value traced at level 16 before the write
};

// Index of the path's single key: 0 and *index on success; 4 bad path, 504 a
// path too long for the class's buffer, 6 not a whole number 1..maxIndex.
CIM_STATUS MeIndexedLookup(const IndexedClass* cls, const char* path, uint8_t* index);

CIM_STATUS MeIndexedGetProperty(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* property,
                                uint16_t size, char* buffer);
CIM_STATUS MeIndexedSetProperty(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* property,
                                const char* value);
CIM_STATUS MeIndexedGetInstance(const IndexedClass* cls, ProviderRecord* record, const char* path, const char* filter,
                                Instance* instance);
CIM_STATUS MeIndexedModifyInstance(const IndexedClass* cls, ProviderRecord* record, const char* path,
                                   const char* pairs);

// Parses a path into buffer (size bytes, pointer-aligned) and checks it names
// exactly one key: 0 with *parsed set, else the parse status or 4.
CIM_STATUS MeParseSingleKeyPath(const char* path, char* buffer, uint32_t size, const ObjectPath** parsed);

// Parses a path into buffer (size bytes, pointer-aligned) that must name
// exactly the one key, a whole decimal from 1 to most: 0 with *index set,
// else the parse status or 4 (traced as "<invalid>: <path>").
CIM_STATUS MeSingleKeyIndex(const char* path, char* buffer, uint32_t size, const char* key, uint32_t most,
                            const char* invalid, uint8_t* index);

// Adds the key property with the index as its value.
CIM_STATUS MeInstanceAddIndex(Instance* instance, const char* keyProperty, uint32_t index);

// Reads one property of the instance being built: (context, property, size,
// buffer) as a provider's GetProperty.
typedef CIM_STATUS (*MeRowReader)(void* context, const char* property, uint16_t size, char* buffer);
// Adds each row of table that has a getter and whose name holds filter (all
// when null), read into a zeroed value; the first failure ends it.
CIM_STATUS MeIndexedAddRows(const IndexedPropertyRow* table, const char* filter, Instance* instance, MeRowReader read,
                            void* context);

// Writes one property of a modification list: (context, property, value).
typedef CIM_STATUS (*MeRowWriter)(void* context, const char* property, const char* value);
// Writes each row of table that the list names, its value taken long (1024
// bytes) or short (255); a value not taken gives 4, the first failure ends
// it. 0 when one was written, else none.
CIM_STATUS MeIndexedWriteListed(const IndexedPropertyRow* table, const char* pairs, bool longValues, CIM_STATUS none,
                                MeRowWriter write, void* context);

// The row of exactly that name, or null.
const IndexedPropertyRow* MeIndexedFindRow(const IndexedPropertyRow* table, const char* name);
// Whether a name/value list has an item of exactly that name.
bool MeListNamesItem(const char* pairs, const char* name);

// Whether the text is a whole decimal number (blanks before it allowed) that
// fits 32 bits; its value in *number.
bool MeWholeDecimal(const char* text, uint32_t* number);

// A destination address made only of digits and dots must be four parts of
// 0..255; it is printed again without leading zeros. Host names pass unchanged.
CIM_STATUS MePetNormaliseAddress(const char* property, const char* value, char* out, uint32_t size);

// The named operations of the ten classes.
#define ME_INDEXED_LOOKUP(fn) CIM_STATUS fn(const char* path, uint8_t* index);
#define ME_INDEXED_OPS(prefix)                                                                                       \
  CIM_STATUS prefix##GetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,      \
                                 char* buffer);                                                                      \
  CIM_STATUS prefix##SetProperty(ProviderRecord* record, const char* path, const char* property, const char* value); \
  CIM_STATUS prefix##GetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);  \
  CIM_STATUS prefix##ModifyInstance(ProviderRecord* record, const char* path, const char* pairs);

ME_INDEXED_LOOKUP(MeAlertGetAlertId)
ME_INDEXED_LOOKUP(MeSsadGetRoleGroupId)
ME_INDEXED_LOOKUP(MePetGetIndexFromObjectPath)
ME_INDEXED_LOOKUP(MePetIpv6GetIndexFromObjectPath)
ME_INDEXED_LOOKUP(MeUdGetRoleGroupId)
ME_INDEXED_LOOKUP(MeLDAPGetRoleGroupId)
ME_INDEXED_LOOKUP(MeIpSecGetInstanceId)
ME_INDEXED_LOOKUP(MeIkeGetInstanceId)
ME_INDEXED_LOOKUP(MePowerSupplyGroupId)
ME_INDEXED_LOOKUP(MeKmsProfileGetId)

ME_INDEXED_OPS(MeAlert)
ME_INDEXED_OPS(MeSsad)
ME_INDEXED_OPS(MePet)
ME_INDEXED_OPS(MePetIpv6)
ME_INDEXED_OPS(MeUd)
ME_INDEXED_OPS(MeLDAPRoleGroup)
ME_INDEXED_OPS(MeIpSec)
ME_INDEXED_OPS(MeIke)
CIM_STATUS MePowerSupplyGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                    char* buffer);
CIM_STATUS MePowerSupplyGetInstance(ProviderRecord* record, const char* path, const char* filter, Instance* instance);
CIM_STATUS MeKmsProfileGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                   char* buffer);
CIM_STATUS MeKmsProfileSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeKmsProfileInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                    uint32_t outputSize, char* output, uint32_t* methodStatus);

// The class data (for the tests).
extern const IndexedClass meAlertClass, meSsadClass, mePetClass, mePetIpv6Class, meUdClass, meLdapRoleClass,
    meIpSecClass, meIkeClass, mePowerSupplyClass, meKmsProfileClass;

#endif
