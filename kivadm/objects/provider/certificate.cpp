// OEM_ORVO_Certificate: uploads, downloads and the labelled views of the web
// server and directory-service CA certificates, the server key, user
// certificates and the Kerberos keytab.
#include <cstdlib>
#include <cstring>

#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/bounded_text.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

struct ViewLabel {
  const char* name;
  // Used as a printf format with the field as its only argument, so each line needs exactly one
  // %s.
  const char* line;  // with headers
};

const ViewLabel kSerialLabel = {"serial", "Serial Number            : %s\n"};
// Names are compared whole, so "C" and "CN" can't be confused and the order of rows does not
// matter. Lines appear in the order of the controller's tokens, not of this table.
const ViewLabel kFieldLabels[] = {
    {"C", "Country Code (CC)        : %s\n"},           {"ST", "State (S)                : %s\n"},
    {"L", "Locality (L)             : %s\n"},           {"O", "Organization (O)         : %s\n"},
    {"OU", "Organizational Unit (OU) : %s\n"},          {"CN", "Common Name (CN)         : %s\n"},
    {"notBefore", "\nValid From               : %s\n"}, {"notAfter", "Valid To                 : %s\n"},
};

// Whether the token is the pair name=value with a value shorter than the
// field; the value is copied into field.
bool tokenPair(const char* token, size_t length, const char* name, char (&field)[ME_CERT_FIELD_SIZE]) {
  // The first '=' splits the pair, so a value may itself contain one. For "CN=host1" the length is
  // 8 and the name takes 2, which leaves 8 - 2 - 1 = 5 characters for the value.
  const char* equal = static_cast<const char*>(memchr(token, '=', length));
  if (equal == nullptr) return false;
  const size_t nameLength = static_cast<size_t>(equal - token);
  if (nameLength != strlen(name) || memcmp(token, name, nameLength) != 0) return false;
  const size_t valueLength = length - nameLength - 1;
  // A value of 63 characters still fits with its terminator; one of 64 makes the pair count as no
  // match, and its line is left out of the view.
  if (valueLength >= sizeof field) return false;  // counts as absent
  memcpy(field, equal + 1, valueLength);
  field[valueLength] = '\0';
  return true;
}

// The token is a slice of a longer text with no terminator of its own, so strstr could find a
// match in a later token. Adding partLength on the left also avoids an unsigned underflow when the
// token is shorter than the part.
bool tokenHolds(const char* token, size_t length, const char* part) {
  const size_t partLength = strlen(part);
  for (size_t at = 0; at + partLength <= length; ++at) {
    if (memcmp(token + at, part, partLength) == 0) return true;
  }
  return false;
}

// Appends the line of one token (or nothing when it matches no label).
void formatToken(const char* token, size_t length, bool headers, MeBoundedText* out) {
  // The text "subject=/C=US" arrives as two tokens. With headers the first gives the subject
  // heading and the second the country line; without headers only "US" is written. Whatever else
  // stands in a subject or issuer token is dropped.
  char field[ME_CERT_FIELD_SIZE];
  const ViewLabel* label = nullptr;
  if (tokenPair(token, length, kSerialLabel.name, field)) {
    label = &kSerialLabel;
  } else if (tokenHolds(token, length, "subject=")) {
    if (headers) MeBoundedAppend(out, "%s", "\nSubject Information:\n");
    return;
  } else if (tokenHolds(token, length, "issuer=")) {
    if (headers) MeBoundedAppend(out, "%s", "\nIssuer Information:\n");
    return;
  } else {
    for (const ViewLabel& candidate : kFieldLabels) {
      if (tokenPair(token, length, candidate.name, field)) {
        label = &candidate;
        break;
      }
    }
  }
  if (label == nullptr) return;
  if (headers) {
    // The append result is not needed here: an overflow is remembered in out and reported by
    // MeCertFormatView.
    MeBoundedAppend(out, label->line, field);
  } else {
    MeBoundedAppend(out, "%s\n", field);
  }
}

uint32_t argument(const char* arguments, const char* name, char (&value)[ME_CERT_VALUE_SIZE]) {
  return NvPairListGetValue(arguments, name, sizeof value, value);
}

CIM_STATUS view(const char* method, const char* arguments, uint8_t type, bool user, uint32_t outputSize, char* output,
                uint32_t* methodStatus) {
  char value[ME_CERT_VALUE_SIZE];
  uint32_t index = 0;
  if (user) {
    if (argument(arguments, "Index", value) != NVPAIR_OK) {
      TRACE_ERROR("'Index' parameter not specified, but required\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    // Converted at once, because the same value buffer is used again for ShowHeaders.
    index = StrToUINT32(value);
  }
  if (output == nullptr || outputSize == 0) {
    TRACE_ERROR("%s: no output buffer given\n", method);
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // Headers are on by default; only a ShowHeaders value equal to "FALSE" turns them off. A missing
  // or different value leaves them on.
  const bool headers = !(argument(arguments, "ShowHeaders", value) == NVPAIR_OK && StrEqual(value, "FALSE"));
  // Zeroed, so the buffer reads as empty text if the controller call writes nothing. From here on
  // each path must reach the free below.
  char* work = static_cast<char*>(calloc(1, ME_CERT_WORK_SIZE));
  if (work == nullptr) {
    TRACE_ERROR("Unable to allocate the certificate work buffer\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  *methodStatus = user ? g_meCalls.userCertView(work, ME_CERT_WORK_SIZE, type, index)
                       : g_meCalls.certView(work, ME_CERT_WORK_SIZE, type);
  // The parser runs to the terminator, so one is forced at the end in case the call filled the
  // whole buffer.
  work[ME_CERT_WORK_SIZE - 1] = '\0';
  // After a failed call the text is discarded and no line is added to output. The function can
  // still return success; the failure is then in methodStatus.
  if (*methodStatus != 0) work[0] = '\0';
  const CIM_STATUS status = MeCertFormatView(work, headers, output, outputSize);
  free(work);
  return status;
}

}  // namespace

// Lines go after any text already in output, so a caller who wants only the view must pass an
// empty string in it. A null controller text adds nothing and succeeds.
CIM_STATUS MeCertFormatView(const char* controllerText, bool headers, char* output, uint32_t outputSize) {
  MeBoundedText out = MeBoundedTextOpen(output, outputSize);
  if (controllerText == nullptr) return CIM_STATUS_SUCCESS;
  for (const char* token = controllerText;;) {
    const size_t length = strcspn(token, "/\r\n");
    // Neighbouring separators, such as "\r\n", produce empty tokens, which are passed over.
    if (length != 0) formatToken(token, length, headers, &out);
    // Must come before the step forward, which would otherwise jump over the terminator and read
    // past the text.
    if (token[length] == '\0') break;
    token += length + 1;
  }
  if (out.overflow) {
    TRACE_ERROR("the certificate view does not fit %u bytes\n", outputSize);
    return CIM_STATUS_BUFFER_TOO_SMALL;
  }
  return CIM_STATUS_SUCCESS;
}

// Checks run from general to specific: pointers, the write right, arguments, then the parameters
// of the method. The write right is needed even for View and UserView. Since Type is read before
// the method name is fully checked, an unknown method without Type gets "invalid parameter", not
// "not supported".
CIM_STATUS MeCertInvokeMethod(ProviderRecord* record, const char*, const char* method, const char* arguments,
                              uint32_t outputSize, char* output, uint32_t* methodStatus) {
  TRACE_DEBUG("certificate method %s\n", method != nullptr ? method : "(null)");
  if (record == nullptr || method == nullptr || methodStatus == nullptr) {
    TRACE_ASSERT();
    return CIM_STATUS_INVALID_PARAMETER;
  }
  if (!MeHasRight(record, ME_RIGHT_WRITE)) return CIM_STATUS_ACCESS_DENIED;
  *methodStatus = 0;
  if (arguments == nullptr) {
    TRACE_ERROR("Input parameters required for certificate methods!\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  char value[ME_CERT_VALUE_SIZE];
  uint8_t type = 0;
  // The keytab upload is the one method that takes no Type; its call below does not use the
  // variable.
  if (!StrEqual(method, "KrbKeytabUpload")) {
    if (argument(arguments, "Type", value) != NVPAIR_OK) {
      TRACE_ERROR("Certificate 'Type' parameter not specified, but required\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    type = static_cast<uint8_t>(StrToUINT32(value));
  }
  // Groups the methods that need a FileName, which is why Download is among them; the two views
  // write to output instead.
  const bool upload = StrEqual(method, "KeyUpload") || StrEqual(method, "Upload") || StrEqual(method, "UserUpload") ||
                      StrEqual(method, "Download") || StrEqual(method, "KrbKeytabUpload");
  if (!upload) {
    if (StrEqual(method, "View")) return view(method, arguments, type, false, outputSize, output, methodStatus);
    if (StrEqual(method, "UserView")) return view(method, arguments, type, true, outputSize, output, methodStatus);
    TRACE_ERROR("certificate method %s not supported\n", method);
    return CIM_STATUS_NOT_SUPPORTED;
  }
  uint32_t index = 0;
  if (StrEqual(method, "UserUpload")) {
    if (argument(arguments, "Index", value) != NVPAIR_OK) {
      TRACE_ERROR("'Index' parameter not specified, but required\n");
      return CIM_STATUS_INVALID_PARAMETER;
    }
    index = StrToUINT32(value);
  }
  // Reset is optional, but if given it must be a boolean, or the upload is refused before the
  // controller is called.
  if (StrEqual(method, "Upload") && argument(arguments, "Reset", value) == NVPAIR_OK) {
    if (!StrIsBoolean(value)) {
      TRACE_ERROR("Invalid parameter for Reset: %s\n", value);
      return CIM_STATUS_INVALID_PARAMETER;
    }
    TRACE_DEBUG("Reset: %s\n", value);
  }
  // Has its own buffer, separate from value, because it must last until the call below.
  char fileName[ME_CERT_VALUE_SIZE];
  if (argument(arguments, "FileName", fileName) != NVPAIR_OK) {
    TRACE_ERROR("'FileName' parameter not specified, but required\n");
    return CIM_STATUS_INVALID_PARAMETER;
  }
  // The last branch can only be KrbKeytabUpload, since the test above lets just five names
  // through. A new method must be added in both places, or it would be refused or run as a keytab
  // upload.
  if (StrEqual(method, "KeyUpload")) {
    *methodStatus = g_meCalls.keyUpload(type, fileName);
  } else if (StrEqual(method, "Upload")) {
    *methodStatus = g_meCalls.certUpload(type, fileName);
  } else if (StrEqual(method, "UserUpload")) {
    *methodStatus = g_meCalls.userCertUpload(type, fileName, index);
  } else if (StrEqual(method, "Download")) {
    *methodStatus = g_meCalls.certDownload(type, fileName);
  } else {
    *methodStatus = g_meCalls.krbKeytabUpload(fileName);
  }
  // Success means that the controller call was made; its own result is in methodStatus.
  return CIM_STATUS_SUCCESS;
}
