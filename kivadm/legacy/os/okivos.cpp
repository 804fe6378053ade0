/*
 * Collects facts about the host (time, name, release text, machine type), writes such facts to the
 * controller, reads the controller's address and state, and wraps signal setup and stdio files.
 * The controller calls go through the spcmp functions, which give two results, a transport status
 * and the controller's own; the setters and the address getter return the first when it is not 0,
 * else the second. The host getters send nothing, so passing their results to the setters is left
 * to the caller. The release file paths are shared state that okivOsSetReleaseFiles can replace.
 */
#include "legacy/os/okivos.h"

#include <sys/utsname.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"

namespace kivlegacy {

namespace {

const char* const kDefaultReleaseFiles[3] = {"/etc/redhat-release", "/etc/SuSE-release", "/etc/os-release"};
std::string g_releaseFiles[3] = {kDefaultReleaseFiles[0], kDefaultReleaseFiles[1], kDefaultReleaseFiles[2]};

constexpr int kOsTextSize = 255;

// The first line of a file, read one byte at a time: false when the file
// does not open. A line of 255 characters or more gives an empty text.
bool readFirstLine(const char* path, char* out) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  int n = 0;
  bool tooLong = false;
  for (;;) {
    int c = std::fgetc(f);
    if (c == EOF || c == '\n') break;
    // Index 254 is kept for the terminator: a text of 254 characters fits, and a 255th makes the
    // whole text empty instead of cut.
    if (n >= kOsTextSize - 1) {
      tooLong = true;
      break;
    }
    out[n++] = static_cast<char>(c);
  }
  std::fclose(f);
  out[tooLong ? 0 : n] = '\0';
  return true;
}

// The PRETTY_NAME of an os-release file (quotes removed); its first line
// when it has none.
bool readOsRelease(const char* path, char* out) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char line[1024];
  bool found = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "PRETTY_NAME=", 12) != 0) continue;
    std::string v(line + 12);
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    // Only a matching pair is removed, so a lone quote at one end stays part of the name.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    // A value of 255 characters or more becomes empty, so the copy below, terminator included,
    // stays within 255 bytes.
    if (v.size() >= static_cast<size_t>(kOsTextSize)) v.clear();
    std::memcpy(out, v.c_str(), v.size() + 1);
    found = true;
    break;
  }
  std::fclose(f);
  if (found) return true;
  return readFirstLine(path, out);
}

int objectSetStatus(int family, int group, int object, const char* value) {
  int fw = 0;
  int st = spcmpObjectIdSet(family, group, object, 0, value, &fw);
  return st != 0 ? st : fw;
}

}  // namespace

void okivOsSetReleaseFiles(const char* first, const char* second, const char* third) {
  const char* given[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) g_releaseFiles[i] = given[i] ? given[i] : kDefaultReleaseFiles[i];
}

// The offset is the one in force at t itself, daylight saving included: two hours east gives 7200.
// A failed conversion gives 0, the same as UTC.
int okivOsUtcOffset(int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm local;
  if (!localtime_r(&tt, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int okivGetOsTime(uint32_t* utcSeconds, int* offset) {
  if (!utcSeconds || !offset) return LIBKIV_UNKNOWN_FAILURE;
  time_t now = std::time(nullptr);
  if (now == 0 || now == static_cast<time_t>(-1)) return LIBKIV_UNKNOWN_FAILURE;
  *utcSeconds = static_cast<uint32_t>(now);
  *offset = okivOsUtcOffset(now);
  return 0;
}

int okivGetOsHostname(char* out255) {
  if (!out255) return -1;
  struct utsname u;
  if (uname(&u) != 0) return -1;
  // strncpy adds no terminator when the source fills the count, so the last byte is set
  // separately.
  std::strncpy(out255, u.nodename, kOsTextSize - 1);
  out255[kOsTextSize - 1] = '\0';
  return 0;
}

int okivGetOsName(char* out255) {
  if (!out255) return LIBKIV_UNKNOWN_FAILURE;
  out255[0] = '\0';
  // The first file that opens decides, even when its text comes out empty; the next one is tried
  // only when this one does not open.
  if (readFirstLine(g_releaseFiles[0].c_str(), out255)) return 0;
  if (readFirstLine(g_releaseFiles[1].c_str(), out255)) return 0;
  if (readOsRelease(g_releaseFiles[2].c_str(), out255)) return 0;
  return LIBKIV_UNKNOWN_FAILURE;
}

int okivOsTypeOfMachine(const char* machine) { return (machine && std::strcmp(machine, "x86_64") == 0) ? 3 : 2; }

bool okivOsIs64Bit() {
  struct utsname u;
  // A failed uname counts as not 64-bit, so okivGetOsType then reports 2 and still succeeds.
  return uname(&u) == 0 && std::strcmp(u.machine, "x86_64") == 0;
}

int okivGetOsType(int* type) {
  if (!type) return LIBKIV_UNKNOWN_FAILURE;
  *type = okivOsIs64Bit() ? 3 : 2;
  return 0;
}

int okivSetTimeOnKiv(int family, uint32_t utcSeconds, int offset) {
  char command[64];
  // The offset goes out as 32-bit two's complement: -3600, one hour west, becomes 0xfffff1f0.
  std::snprintf(command, sizeof command, "setgmt -u 0x%x -o 0x%x", utcSeconds, static_cast<uint32_t>(offset));
  char answer[16];
  int fw = 0;
  int st = spcmpObjectName(family, command, answer, sizeof answer, &fw);
  return st != 0 ? st : fw;
}

// Host and OS names are host text (a release file's line can hold a '"'):
// escaped like every value the controller reads.
int escapedSetStatus(int family, int group, int object, const char* text) {
  if (!text) return LIBKIV_INVALID_PARAMETER;
  // Room for 256 characters that each grow to two, plus the terminator.
  char escaped[2 * 256 + 1];
  int st = okivEscapeValue(text, escaped, sizeof escaped);
  return st != 0 ? st : objectSetStatus(family, group, object, escaped);
}

int okivSetHostnameOnKiv(int family, const char* hostName) { return escapedSetStatus(family, 17, 2, hostName); }
int okivSetOsNameOnKiv(int family, const char* osName) { return escapedSetStatus(family, 17, 3, osName); }

int okivSetOsTypeOnKiv(int family, int osType) {
  char value[16];
  std::snprintf(value, sizeof value, "0x%x", static_cast<unsigned>(osType));
  return objectSetStatus(family, 17, 4, value);
}

int okivGetInBandIpAddress(uint32_t family, char* out32) {
  int fw = 0;
  int st = spcmpObjectIdGet(static_cast<int>(family), 16, 2, 0, out32, 32, &fw);
  return st != 0 ? st : fw;
}

// Only tells whether getniccfg succeeds over family 3: the answer text is dropped, and a transport
// failure and a controller failure both give 1.
int okivGetKivStatus() {
  std::unique_ptr<char[]> answer(new (std::nothrow) char[1024]);
  if (!answer) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Failed to allocate buffers!\n");
    return LIBKIV_NO_MEMORY;
  }
  int fw = 0;
  int st = spcmpObjectName(3, "getniccfg", answer.get(), 1024, &fw);
  return (st == 0 && fw == 0) ? 0 : 1;
}

// Catching SIGPIPE replaces its default action, which would end the process on a write to a closed
// peer. The handler installs itself again and does nothing for other signals.
void libkiv_sig_handler(int signal) {
  if (signal == SIGPIPE) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = libkiv_sig_handler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGPIPE, &sa, nullptr);
  }
}

// The signal action belongs to the whole process, so this displaces a SIGPIPE handler the
// application set earlier.
int libkivOsInit() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = libkiv_sig_handler;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGPIPE, &sa, nullptr);
  return 0;
}

int libkivOsUninit() { return 0; }

FILE* okivOsOpenFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  return std::fopen(path, mode);
}

// fclose must not be given a null pointer, so that case is answered with -1 here.
int okivOsCloseFile(FILE* file) { return file ? std::fclose(file) : -1; }

// With an item size of 1 the result is a byte count. It is short at end of file or on an error,
// and 0 also for bad arguments.
int okivOsReadFile(FILE* file, void* buffer, int length) {
  if (!file || !buffer || length <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), file));
}

int okivOsWriteFile(FILE* file, const void* buffer, int length) {
  if (!file || !buffer || length <= 0) return 0;
  return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(length), file));
}

}  // namespace kivlegacy
