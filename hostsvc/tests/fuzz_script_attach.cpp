// Fuzzes the script line splitter and run attach with the words it yields.
// Redirect targets are replaced by /dev/null so that no file is written.
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "hostsvc/framework/uvcmd.h"

UVCmdCDTEntry cdt[] = {{"x", nullptr}};
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = 1;
  return cdt;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) dup2(fd, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.c_str();  // the runner hands over NUL-ended lines
  int32_t n = 0;
  char** words = nullptr;
  if (CmdScriptParseLine("tool", line.c_str(), &n, &words) != 0) return 0;
  static char devnull[] = "/dev/null";
  for (int32_t i = 1; i + 1 < n; i++) {
    if (strncmp(words[i], "-out", 4) == 0 || strncmp(words[i], "-err", 4) == 0) words[i + 1] = devnull;
  }
  UVCmdControl ctl;
  memset(&ctl, 0, sizeof ctl);
  int32_t consumed = 0;
  int32_t st = UVCmdControlAttach(n, words, &ctl, &consumed);
  if (st != -1) {
    if (consumed < 0 || consumed > n) __builtin_trap();
    UVCmdControlDetach(&ctl);
  }
  SMFreeMem(words);
  return 0;
}
