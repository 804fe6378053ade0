// Provider of OEM_ORVO_KMS_Profile: key-management server profiles (the setter's status passed up, 2 as 4).
#include "kivcommon/tracelog.h"
#include "objects/classes/provider_tables.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/indexed_provider.h"

// Shared by the lookup, get and set functions below. It differs from the IPsec and LDAP
// descriptors in its write rule, INDEXED_WRITE_PASS_STATUS, so callers of a set can get other
// statuses here than from those classes.
const IndexedClass meKmsProfileClass = {"OEM_ORVO_KMS_Profile",
                                        "KmsProfileIndex",
                                        2,
                                        ME_INDEXED_PATH_SIZE,
                                        false,
                                        "DEBUG: %s [%d]: Invalid Index for KmsProfile %s\n",
                                        oemKMSProfileTable,
                                        INDEXED_WRITE_PASS_STATUS,
                                        nullptr,
                                        false};

CIM_STATUS MeKmsProfileGetId(const char* path, uint8_t* index) {
  const CIM_STATUS status = MeIndexedLookup(&meKmsProfileClass, path, index);
  // Traced only after success, because *index is not known to hold a value otherwise.
  if (status == CIM_STATUS_SUCCESS) TRACE_DEBUG(" In MeKmsProfileGetId Index value = %d\n", *index);
  return status;
}

CIM_STATUS MeKmsProfileGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                   char* buffer) {
  return MeIndexedGetProperty(&meKmsProfileClass, record, path, property, size, buffer);
}

CIM_STATUS MeKmsProfileSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(&meKmsProfileClass, record, path, property, value);
}

// No method of the profiles is carried out here: every method name is refused
// as not supported, after the argument and rights checks.
CIM_STATUS MeKmsProfileInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                                    uint32_t, char*, uint32_t* methodStatus) {
  // Null arguments are refused although nothing reads them, so a caller must pass at least an
  // empty text to reach the answers below.
  if (record == nullptr || method == nullptr || arguments == nullptr || methodStatus == nullptr) {
    TRACE_DEBUG("Invalid Parameters for TestConnectivity\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *methodStatus = 0;
  // Only a rights record that is present and lacks the write bit gives access denied; without a
  // record the call goes on and ends as not supported. Neither way carries anything out.
  // *methodStatus is already 0 in both cases, so the returned status alone tells the refusal.
  if (record->rights != nullptr && (record->rights->privilegeMask & ME_RIGHT_WRITE) == 0)
    return CIM_STATUS_ACCESS_DENIED;
  return CIM_STATUS_NOT_SUPPORTED;
}
