/*
 * Holds the run's shared state and the single way out of the process. PrintErr prints a message
 * for its error class and, except for a warning, hands the matching status to ExitProcess, which
 * runs the registered cleanup, flushes the output and ends the process.
 */
#include "src/state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

RunState g_run;

namespace {
void (*g_cleanup)() = nullptr;
std::once_flag g_cleanupOnce;
}  // namespace

// The pointer is not atomic, so set it before other threads can reach ExitProcess.
void SetExitCleanup(void (*cleanup)()) { g_cleanup = cleanup; }

void ExitProcess(int status) {
  // A second thread exiting at the same time waits here until the cleanup has finished. The
  // cleanup must not call ExitProcess itself, since re-entering the same once_flag would deadlock.
  std::call_once(g_cleanupOnce, [] {
    if (g_cleanup) g_cleanup();
  });
  // _Exit does not flush stdio and skips static destructors, so buffered text, including the
  // cleanup's, has to go out first.
  std::fflush(nullptr);
  std::_Exit(status);
}

void CopyText(char* dst, size_t size, const char* src) {
  if (!size) return;
  size_t n = std::strlen(src);
  // Leaves one byte for the NUL: 25 characters into a 20-byte buffer keep the first 19.
  if (n >= size) n = size - 1;
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

void PrintUsageText() {
  std::printf("\n");
  std::printf(
      "Usage 1: dunacli -r <KIV-IP> -u <KIV-USER> -p <KIV-PASSWD> -f <FLOPPY-IMG> | -f <FD/USB Drive:\\>  | "
      "-c <ISO9660-IMG> | -c <CD/DVD Drive:\\>  [ -e ]  \n");
  std::printf("Usage 2: dunacli -i \n");
  std::printf("\n");
  std::printf("Description:\n");
  std::printf("\t<KIV-IP>     - String of the form: 'KIV-IP[:https_port [Default port is 443]]'\n");
  std::printf("\t<KIV-USER>   - KIV user id with virtual media privilege\n");
  std::printf("\t<KIV-PASSWD> - KIV user password\n");
  std::printf("\t<ISO9660-IMG> <FLOPPY-IMG> - Bootable image files\n");
  std::printf("\t<CD/DVD Drive:\\> <FD/USB Drive:\\> - Valid CD/DVD and Floppy/USB drives \n");
  std::printf("\t[-e] - Enable encrypted data transfer through ssl\n");
  std::printf("\t[-i] - Interactive Mode\n");
  std::printf("\t[-v] - Version\n");
}

void PrintUsuage() {
  PrintUsageText();
  ExitProcess(kExitOk);
}

// The cases need no break because ExitProcess does not return. The printed number is the class,
// not the exit status: class 1 exits with 111.
void PrintErr(ErrorClass errorClass, const char* text) {
  switch (errorClass) {
    case kClassConnect:
      std::printf("Error (%d): Unable to connect to the Server : %s\n", errorClass, text);
      std::printf("Please check your network/proxy settings \n");
      ExitProcess(kExitConnect);
    case kClassCommandLine:
      std::printf("Error (%d): Command line Error : %s \n", errorClass, text);
      PrintUsageText();
      ExitProcess(kExitUsage);
    case kClassOverflow:
      std::printf("Error (%d): %s\n", errorClass, text);
      ExitProcess(kExitOverflow);
    case kClassWarning:
      std::printf("Warning (%d): - %s ", errorClass, text);
      // The warning has no newline, so a line-buffered stdout would hold it back.
      std::fflush(stdout);
      return;
    case kClassServerOrFolder:
      std::printf(
          "Error (%d):Could not connect to Server or  Insufficient privilege to create temporary files in the "
          "current folder.You might not have administrator privileges or the current folder is Read-only.\n",
          errorClass);
      ExitProcess(kExitConnect);
    case kClassInput:
      std::printf("Error (%d): Command line Error : %s \n", errorClass, text);
      ExitProcess(kExitUsage);
    case kClassCertificate:
      std::printf("%s \n", text);
      ExitProcess(kExitCertificate);
    default:
      std::printf(" %d Error Unknown: %s\n", errorClass, text);
      ExitProcess(kExitUnknownClass);
  }
}
