// Fuzzes the data-accessor test configuration loader (one file of any text)
// and the XML value matcher (any answer).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "hostsvc/qzetst32/daconf.h"
#include "common/testing/temp_dir.h"

// Feeds the input to the XML matcher when it begins with X, and otherwise writes it to a file that
// is loaded first as master and then as system configuration; the folder and the output stream are
// static, made on the first call and shared by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  static FILE* sink = nullptr;
  if (sink == nullptr) {
    sink = fopen("/dev/null", "w");
    static const kivtest::TempDir folder("qzetst32-daconf-");  // removed when the run ends
    dir = folder.path().empty() ? kivtest::tempRoot() : folder.path();
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text[0] == 'X') {
    std::string v, first;
    bool have = false;
    XMLGetStrValue(text, "ObjCount", -1, &v);
    XMLGetStrValue(text, "A", 1, &v);
    XMLMatchPairs(text, {"A=1", "B=x"}, true, true, &first, &have);
    return 0;
  }
  std::string path = dir + "/c.ini";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  UVCmdControl ctl{};
  ctl.pOutStream = sink;
  ctl.pErrStream = sink;
  DAConfObj conf;
  conf.pCtl = &ctl;
  conf.masterPath = path;
  conf.systemID = 1;
  DAConfObjLoad(&conf, dir, path, true);
  // Without this the second load would find the path already recorded and skip it, leaving the
  // system-file handling unexercised.
  conf.loaded.clear();
  DAConfObjLoad(&conf, dir, path, false);
  DAConfObjUnLoad(&conf);
  return 0;
}
