// Fuzzes the registry engine over an arbitrary registry INI file: ordinal
// lookup, add with load-before, listing and removal must give statuses, never
// a crash. The file lives in a private folder of the fuzzer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "common/testing/fuzzkit.h"
#include "hostsvc/registry/valias.h"

UVCmdCDTEntry cdt[] = {{"x", nullptr}};
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = 1;
  return cdt;
}

namespace {
std::string gRoot, gIni;
FILE* gNull = nullptr;
void Cleanup() {
  unlink(gIni.c_str());
  rmdir((gRoot + "/ulvane/ini").c_str());
  rmdir((gRoot + "/ulvane").c_str());
  rmdir(gRoot.c_str());
}
const VAliasKind kKind = {
    "f.ini",     "L",      "p",         "image.pathfilename", "display.name", "d.fn",
    "disabled",  "manual", "automatic", "startup.type",       "dep",          SM_PRODUCT_ID_ULVANE,
    {0, 0, 0, 0}};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the machine allows: every input writes the file.
  static const std::string folder = fuzzkit::privateFolder() + "/registry";
  if (mkdir(folder.c_str(), 0755) != 0) abort();
  const char* d = folder.c_str();
  setenv("QZSIM_ROOT", d, 1);
  setenv("QZSIM_NO_FSYNC", "1", 1);  // the folder goes with the run
  std::string root = d;
  mkdir((root + "/ulvane").c_str(), 0755);
  mkdir((root + "/ulvane/ini").c_str(), 0755);
  gRoot = root;
  gIni = root + "/ulvane/ini/f.ini";
  atexit(Cleanup);
  // The engine's own messages go to a null stream of the control block; the
  // process's stderr stays the fuzzer's, so a crash report reaches it.
  gNull = fopen("/dev/null", "w");
  if (gNull == nullptr) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  int fd = open(gIni.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  close(fd);
  UVCmdControl ctl;
  memset(&ctl, 0, sizeof ctl);
  ctl.pOutStream = gNull;
  ctl.pErrStream = gNull;
  int32_t ord = FindNextOrdinal(&ctl, "a", 0, gIni.c_str(), "L");
  if (ord < -2 || ord >= VALIAS_MAX_ORDINALS) __builtin_trap();
  VAliasData d = {"n", "disp", nullptr, "/x", "a,b", "a", VALIAS_FLAG_UPDATE | VALIAS_FLAG_MANUAL};
  AddVAliasEntry(&ctl, &kKind, &d);
  ListVAliasEntries(&ctl, &kKind, nullptr, 1);
  ListVAliasEntries(&ctl, &kKind, "b", 0);
  RemoveVAliasEntry(&ctl, &kKind, "n");
  return 0;
}
