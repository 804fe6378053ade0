// Helpers shared by the remote subcommand handlers.
#include "remote/subcommands/remotehandlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"

// kRemoteNoSuchFile holds a %s and is passed as the format itself, together with the path. The
// other texts take no argument and are printed through "%s".
const char* const kRemoteSyntaxText = "The syntax of the command specified is not correct.";
const char* const kRemoteNeedsParameters = "Subcommand requires parameters";
const char* const kRemoteNoSuchFile = "Specified file %s does not exist.";
const char* const kRemoteCannotRead = "Unable to open specified file for reading.";
const char* const kRemoteNoMemory = "Unable to allocate memory needed to perform operation.";

// A failed calloc leaves data null while size keeps the requested value, so callers test data
// before use. The zero fill makes a new area read as an empty string.
RemoteArea::RemoteArea(uint32_t areaSize) : data(static_cast<char*>(calloc(areaSize, 1))), size(areaSize) {}

RemoteArea::~RemoteArea() { free(data); }

// minWords counts the subcommand word too: a value of 2 asks for one word after the name. argc is
// tested first so that argv[0] is not read from an empty list.
uint32_t RemoteTakeCommand(const char* name, int argc, char* argv[], int minWords, const char* tooFew) {
  if (argc < 1 || strcmp(argv[0], name) != 0) return KIVADM_REMOTE_DECLINED;
  if (argc < minWords) {
    KivadmError("%s", tooFew);
    return KIVADM_INVALID_SYNTAX;
  }
  return KIVADM_SUCCESS;
}

// *status starts as 1, so a caller that looks at it after an early return sees a failure and not a
// leftover 0.
uint32_t RemoteSend(XmlHttpConnection** connection, const char* command, RemoteArea& area, uint32_t* status) {
  *status = 1;
  if (connection == nullptr || *connection == nullptr || area.data == nullptr) {
    TRACE_ASSERT();
    return XML_HTTP_FAILED;
  }
  // An area may serve several commands; clearing it keeps the text of an earlier reply from being
  // taken for this one.
  memset(area.data, 0, area.size);
  uint32_t rc = xmlHttpSendCommand(*connection, command, area.data, area.size, status);
  if (rc != XML_HTTP_OK) RemoteCommandFailed(rc);
  return rc;
}

void RemoteCommandFailed(uint32_t result) {
  KivadmError("The command did not complete: %s.", xmlHttpCommandFailureText(result));
}

// The controller's own text takes precedence. Without any, the status is shown as eight hex
// digits, so 26 appears as 0000001a.
void RemoteOutputOrFirmwareError(const char* output, uint32_t status) {
  if (output != nullptr && output[0] != '\0') {
    RemotePrintOutput(output);
  } else {
    KivadmError("Firmware failed request rc = %08x", status);
  }
}

// The reply is an argument and not the format, so percent signs in it are printed as they are.
void RemotePrintOutput(const char* output) {
  if (output != nullptr && output[0] != '\0') KivadmPrint("%s", KivadmControllerTextForStdout(output).c_str());
}

void RemoteClearLine(void) { KivadmProgressClearLine(); }

int RemoteFileSize(const char* path, uint32_t limit, uint64_t* size) {
  *size = 0;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return 1;
  char block[512];
  // A short block means end of file or a read error. With a limit of 1024 and a file of 5000 bytes
  // the count goes 512, 1024, 1536 and stops, so a size above the limit says "too large" and is
  // not the real length.
  for (;;) {
    size_t n = fread(block, 1, sizeof block, file);
    *size += n;
    // Stop once the limit is passed: a device or a pipe never ends.
    if (n < sizeof block || *size > limit) break;
  }
  // The error flag has to be read before fclose, which ends the life of the stream.
  bool failed = ferror(file) != 0;
  fclose(file);
  return failed ? 1 : 0;
}

uint32_t RemoteCheckUploadFile(const char* path, uint32_t limit, const char* tooBig) {
  if (!OSFileExists(path)) {
    KivadmError(kRemoteNoSuchFile, path);
    return KIVADM_REMOTE_FILE_ERROR;
  }
  uint64_t size = 0;
  if (RemoteFileSize(path, limit, &size) != 0) {
    KivadmError("%s", kRemoteCannotRead);
    return KIVADM_FAILED;
  }
  // A file of exactly limit bytes passes.
  if (size > limit) {
    KivadmError("%s", tooBig);
    return KIVADM_FAILED;
  }
  return KIVADM_SUCCESS;
}

uint32_t RemoteUploadFile(XmlHttpConnection** connection, const char* path, uint32_t limit, const char* tooBig,
                          const char* remoteName, const char* failed, bool privilege) {
  uint32_t check = RemoteCheckUploadFile(path, limit, tooBig);
  if (check != KIVADM_SUCCESS) return check;
  // connection is dereferenced here without a test, so callers must pass a valid pointer.
  uint32_t put = xmlHttpPutFile(*connection, path, remoteName);
  if (put == XML_HTTP_OK) return KIVADM_SUCCESS;
  if (privilege && put == XML_HTTP_PUTFILE_PRIVILEGE) {
    KivadmError("Insufficient user privileges to perform operation.");
  } else {
    KivadmError("%s", failed);
  }
  return KIVADM_FAILED;
}

uint32_t RemoteSendChecked(XmlHttpConnection** connection, const char* command, RemoteArea& area) {
  uint32_t status = 1;
  if (RemoteSend(connection, command, area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) {
    RemoteOutputOrFirmwareError(area.data, status);
    return KIVADM_FAILED;
  }
  return KIVADM_SUCCESS;
}

uint32_t RemoteUploadAndSend(XmlHttpConnection** connection, const char* path, uint32_t limit, const char* tooBig,
                             const char* remoteName, const char* failed, const char* command) {
  // The reply area is obtained before the upload, so a lack of memory is found before anything is
  // put on the controller.
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_NO_RESOURCE;
  }
  uint32_t rc = RemoteUploadFile(connection, path, limit, tooBig, remoteName, failed);
  if (rc != KIVADM_SUCCESS) return rc;
  return RemoteSendChecked(connection, command, area);
}

bool RemoteOutputFilled(const RemoteArea& area) {
  // A terminated string in 65536 bytes has at most 65535 characters, so that length counts as
  // filled, even if the reply happened to fit exactly. strnlen keeps the scan inside the area.
  return area.data != nullptr && area.size > 1 && strnlen(area.data, area.size) >= area.size - 1;
}

int RemoteParseDecimal(const char* text, uint32_t* value, const char** end) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  uint64_t v = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    // Testing after each digit keeps v small enough that the next multiplication cannot overflow
    // 64 bits. 4294967295 is accepted; 4294967296 gives 2, with *value and *end untouched.
    if (v > 0xFFFFFFFFu) return 2;
    ++p;
  }
  if (end != nullptr) *end = p;
  if (p == digits) return 1;
  *value = static_cast<uint32_t>(v);
  return 0;
}

int RemoteParseEndpointType(const char* output, uint32_t* type) {
  const char* at = strstr(output, "Type");
  if (at == nullptr) return 1;
  const char* eq = strchr(at, '=');
  if (eq == nullptr) return 1;
  // At most 4 characters after the '='.
  char digits[5] = {0};
  // The array is zeroed and one byte longer than the copy, so the text stays terminated. "Type=16"
  // followed by CR LF gives 16, with end at the carriage return.
  strncpy(digits, eq + 1, 4);
  uint32_t value = 0;
  const char* end = nullptr;
  if (RemoteParseDecimal(digits, &value, &end) != 0) return 1;
  if (*end != '\0' && *end != '\r' && *end != '\n' && *end != ' ') return 1;
  // A longer number is not a type read in part.
  size_t used = static_cast<size_t>(end - digits);
  // For "Type=12345" the copy holds 1234 and eq[5] is '5', so the number is refused. Four used
  // characters prove that eq[5] still lies within the string, at worst on its NUL.
  if (used == 4 && eq[5] >= '0' && eq[5] <= '9') return 1;
  *type = value;
  return 0;
}

uint32_t RemoteKivadmDiscoverEp(XmlHttpConnection** connection, uint32_t* type) {
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("Failed to allocate memory");
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t status = 1;
  if (RemoteSend(connection, "kivadm getconfig -g nokivInfo", area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  // A missing type is traced but does not change the returned status, so the caller must give
  // *type a starting value.
  if (RemoteParseEndpointType(area.data, type) != 0) TRACE_DEBUG("No controller type in the reply\n");
  return status;
}
