// OEM_ORVO_CSR (generate, status, status text and download of the signing
// request; validation of its subject properties) and OEM_ORVO_CSRData (the two
// data sets the controller keeps, addressed by "cfgKivSecCsrIndex").
#include <cstdio>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/objpath.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// The two validators below each compare the class they are given with just one of these names, so
// a property sent under the other class is refused before it is looked at.
const char kCsrClass[] = "OEM_ORVO_CSR";
const char kCsrDataClass[] = "OEM_ORVO_CSRData";
const char kCsrDataKey[] = "cfgKivSecCsrIndex";

// CountryCode and Email are left out because MeCsrPropertyValidate tests their values by separate
// rules. The names here pass with any non-null value, and a property that is in neither group is
// refused, so a new free-text property has to be added to this list.
const char* const kCsrFreeProperties[] = {"KeySize", "CommonName", "OrgName", "OrgUnit", "Locality", "StateName"};
// Unlike the names above, these still have their value checked by commandSafe before it is
// accepted.
const char* const kCsrDataFreeProperties[] = {"cfgKivSecCsrKeySize", "cfgKivSecCsrCommonName", "cfgKivSecCsrOrgName",
                                              "cfgKivSecCsrOrgUnit", "cfgKivSecCsrLocality",   "cfgKivSecCsrStateName"};

// Taking the array by reference lets N be deduced, so the loop covers exactly the entries written
// and the lists need no null entry at the end.
template <size_t N>
bool listed(const char* const (&names)[N], const char* property) {
  for (const char* name : names) {
    if (StrEqual(name, property)) return true;
  }
  return false;
}

// CSR data values go into a controller command text inside double quotes.
bool commandSafe(const char* value) {
  // The bytes are read as unsigned because plain char may be signed: a UTF-8 byte such as 0xC3
  // would then be negative, compare below 0x20 and be refused as a control character.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(value); *c != '\0'; ++c) {
    // A double quote would end the quoted value early, and the rest would be read as part of the
    // command. The limit 0x20 keeps the space and refuses tab, line feed and carriage return.
    if (*c == '"' || *c < 0x20) return false;
  }
  return true;
}

// Hands the status back unchanged, so a validator can log its result in the return statement
// itself. The null-argument exits of the validators do not go through it.
CIM_STATUS traced(CIM_STATUS status) {
  TRACE_DEBUG("Function Return Value = %d\n", static_cast<int>(status));
  return status;
}

// Gives null both when no table has been set in g_meCalls and when the name is not in it. The walk
// stops at the row whose name is null, so a table must end with one.
const IndexedPropertyRow* csrDataRow(const char* property) {
  for (const IndexedPropertyRow* row = g_meCalls.csrDataRows; row != nullptr && row->name != nullptr; ++row) {
    if (StrEqual(row->name, property)) return row;
  }
  return nullptr;
}

}  // namespace

// There are two separate results. The return value says whether the call was accepted and
// dispatched, while *methodStatus carries what the CSR call answered, so a failed generation still
// returns CIM_STATUS_SUCCESS with a nonzero *methodStatus.
CIM_STATUS MeCsrInvokeMethod(ProviderRecord* record, const char*, const char* method, const char*, uint32_t outputSize,
                             char* output, uint32_t* methodStatus) {
  if (record == nullptr || methodStatus == nullptr || method == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  // Generate writes no output, so it is handled before the buffer check and may be called with a
  // null output.
  if (StrEqual(method, "Generate")) {
    *methodStatus = g_meCalls.csrGenerate();
    return CIM_STATUS_SUCCESS;
  }
  // The least output size is settled by method name before anything is called, so an unknown
  // method or a short buffer is refused without reaching the controller calls.
  uint32_t needed = 0;
  if (StrEqual(method, "GetStatus") || StrEqual(method, "Download")) {
    needed = ME_CSR_STATUS_OUTPUT;
  } else if (StrEqual(method, "GetStatusMessage")) {
    needed = ME_CSR_MESSAGE_OUTPUT;
  } else {
    TRACE_ERROR("CSR method %s not supported\n", method);
    return CIM_STATUS_NOT_SUPPORTED;
  }
  if (output == nullptr || outputSize < needed) {
    TRACE_ERROR("CSR method %s: output missing or smaller than %u bytes\n", method, needed);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (StrEqual(method, "GetStatus")) {
    uint32_t code = 0;
    *methodStatus = g_meCalls.csrGetGenStatus(&code);
    // The code is written as decimal text, so 3 becomes "3". When the call fails, output stays as
    // the caller passed it and only *methodStatus tells of the failure.
    if (*methodStatus == 0) snprintf(output, outputSize, "%u", code);
  } else if (StrEqual(method, "GetStatusMessage")) {
    *methodStatus = g_meCalls.csrGetGenStatusMessage(output, outputSize);
  } else {
    uint32_t length = outputSize;  // in: the output's size; out: the CSR's length
    *methodStatus = g_meCalls.csrDownload(output, &length);
    TRACE_DEBUG("CSR length %u\n", length);
  }
  return CIM_STATUS_SUCCESS;
}

// An empty country code or email is accepted, which lets a field be left blank. The record and the
// table row are not used, so the outcome depends on the class, property and value alone.
CIM_STATUS MeCsrPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                 const ProviderPropertyRow*) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  if (!StrEqual(className, kCsrClass)) {
    TRACE_ERROR("Invalid class name %s\n", className);
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  if (StrEqual(property, "CountryCode")) {
    // Both conditions are needed: "US" passes, "USA" fails on length and "U1" fails on the digit.
    if (value[0] != '\0' && !(StrIsAlphabetic(value) && strlen(value) == 2)) {
      TRACE_ERROR("Invalid Country Code = %s\n", value);
      return traced(CIM_STATUS_INVALID_PARAMETER);
    }
    return traced(CIM_STATUS_SUCCESS);
  }
  if (StrEqual(property, "Email")) {
    if (value[0] != '\0' && !(strchr(value, '@') != nullptr && StrIsValidEmailAddress(value))) {
      TRACE_ERROR("Email ID = %s\n", value);
      return traced(CIM_STATUS_INVALID_PARAMETER);
    }
    return traced(CIM_STATUS_SUCCESS);
  }
  return traced(listed(kCsrFreeProperties, property) ? CIM_STATUS_SUCCESS : CIM_STATUS_INVALID_PARAMETER);
}

// The checks run from general to particular: class, known property, characters allowed in a
// command, then the format of the country code or email. The character check covers all eight
// properties, the free-text ones included.
CIM_STATUS MeCsrDataPropertyValidate(ProviderRecord*, const char* className, const char* property, const char* value,
                                     const ProviderPropertyRow*) {
  if (className == nullptr || property == nullptr || value == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_FAILED;
  }
  if (!StrEqual(className, kCsrDataClass)) {
    TRACE_ERROR("Invalid class name %s\n", className);
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  const bool country = StrEqual(property, "cfgKivSecCsrCountryCode");
  const bool email = StrEqual(property, "cfgKivSecCsrEmail");
  if (!country && !email && !listed(kCsrDataFreeProperties, property)) {
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  if (!commandSafe(value)) {
    TRACE_ERROR("%s: a double quote or a control character is not allowed\n", property);
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  if (country && value[0] != '\0' && !(StrIsAlphabetic(value) && strlen(value) <= 2)) {
    TRACE_ERROR("Invalid Country Code = %s\n", value);
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  if (email && value[0] != '\0' && strchr(value, '@') == nullptr) {
    TRACE_ERROR("Email ID = %s\n", value);
    return traced(CIM_STATUS_INVALID_PARAMETER);
  }
  return traced(CIM_STATUS_SUCCESS);
}

CIM_STATUS MeCsrDataGetId(const char* path, uint8_t* index) {
  if (path == nullptr || index == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // ObjectPathInit builds an ObjectPath at the start of this buffer, so it needs pointer
  // alignment. The parsed view is used only inside this function, while the buffer exists.
  alignas(void*) char buffer[ME_CSR_DATA_PATH_SIZE];
  const CIM_STATUS status = ObjectPathInit(buffer, sizeof buffer, path);
  if (status != CIM_STATUS_SUCCESS) {
    TRACE_ERROR("Unable to initialize Object Path: status = %d\n", static_cast<int>(status));
    return status;
  }
  const ObjectPath* parsed = reinterpret_cast<const ObjectPath*>(buffer);
  // The count is tested before keys[0] is read, since a path without keys has no first entry to
  // look at.
  if (parsed->keyCount != 1) {
    TRACE_ERROR("Invalid number of keys specified in Object Path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!StrEqual(parsed->keys[0].name, kCsrDataKey)) {
    TRACE_ERROR("Invalid Object Path: %s\n", path);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  const uint8_t set = static_cast<uint8_t>(StrToUINT32(parsed->keys[0].value));
  // A path of the right form that names neither set 1 nor set 2 answers CIM_STATUS_NOT_FOUND,
  // which sets it apart from a malformed path. *index is written only on success.
  if (set != 1 && set != 2) {
    TRACE_ERROR("Invalid CSR data set index: %s\n", parsed->keys[0].value);
    return CIM_STATUS_NOT_FOUND;
  }
  *index = set;
  return CIM_STATUS_SUCCESS;
}

namespace {

// The common start of the CSR data property operations: the arguments, the
// right and the data set of the path. 0 and the index, or the refusal.
CIM_STATUS csrDataAccess(const ProviderRecord* record, const char* path, const char* property, const void* data,
                         uint8_t right, uint8_t* index) {
  // The data argument stands for the read buffer or the value to write; it is only tested for null
  // here.
  if (record == nullptr || record->rights == nullptr || path == nullptr || property == nullptr || data == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  TRACE_DEBUG("CSR data path %s\n", path);
  // The right is checked before the path is parsed, so a caller without it gets
  // CIM_STATUS_ACCESS_DENIED whatever the path holds.
  if (!MeHasRight(record, right)) return CIM_STATUS_ACCESS_DENIED;
  const CIM_STATUS status = MeCsrDataGetId(path, index);
  if (status != CIM_STATUS_SUCCESS) TRACE_ERROR("Invalid object path: %s\n", path);
  return status;
}

}  // namespace

CIM_STATUS MeCSRDataGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                char* buffer) {
  uint8_t index = 0;
  // A buffer of size 0 is passed on as null, so the shared argument check refuses it together with
  // a missing buffer.
  const CIM_STATUS status = csrDataAccess(record, path, property, size != 0 ? buffer : nullptr, ME_RIGHT_READ, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const IndexedPropertyRow* row = csrDataRow(property);
  // The data set is read through a command text; a failed read leaves the
  // buffer as the object manager cleared it.
  if (row != nullptr && row->getter != nullptr) row->getter(index, buffer, size);
  return CIM_STATUS_SUCCESS;
}

CIM_STATUS MeCSRDataSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value) {
  uint8_t index = 0;
  const CIM_STATUS status = csrDataAccess(record, path, property, value, ME_RIGHT_WRITE, &index);
  if (status != CIM_STATUS_SUCCESS) return status;
  const IndexedPropertyRow* row = csrDataRow(property);
  // A write to a property without a row or a setter fails, whereas the read above answers success
  // and leaves the buffer alone.
  if (row == nullptr || row->setter == nullptr) return CIM_STATUS_FAILED;
  const uint32_t result = row->setter(index, value);
  // Only the accessor's bad-argument code is translated; any other result, 0 for success included,
  // goes up as the status.
  return result == ACCESSOR_BAD_ARGUMENT ? CIM_STATUS_INVALID_PARAMETER : result;
}

CIM_STATUS MeCsrDataInvokeMethod(ProviderRecord* record, const char*, const char* method, const char*, uint32_t, char*,
                                 uint32_t* methodStatus) {
  TRACE_DEBUG("CSR data method %s\n", method != nullptr ? method : "(null)");
  if (record == nullptr || method == nullptr || methodStatus == nullptr) {
    TRACE_ERROR("Invalid Parameters for csrGenerate\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *methodStatus = 0;
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  // The class has no method that does anything: none may answer success.
  TRACE_ERROR("CSR data method %s not supported\n", method);
  return CIM_STATUS_NOT_SUPPORTED;
}
