// Test program: starts the controller interface in a process of its own (its
// own library path, the sleep recorder preloaded) and reads one token.
//   kivext_probe [-d] TOKEN INDEX    token and index in hexadecimal
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "oem/kivextcfg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int at = 1;
  if (at < argc && std::strcmp(argv[at], "-d") == 0) {
    TraceLogSetLevel(TRACE_LEVEL_ALL);
    TraceLogSetComponent(0xFFFFFFFFu);
    TraceLogSetTarget(TRACE_TARGET_STDOUT);
    ++at;
  }
  if (argc - at != 2) return 2;
  uint8_t token = uint8_t(std::strtoul(argv[at], nullptr, 16));
  uint8_t index = uint8_t(std::strtoul(argv[at + 1], nullptr, 16));
  AccessorStatus init = FwcoreInit();
  if (init != 0 || !g_pKivIpmi) {
    std::printf("FwcoreInit=%u\n", init);
    return 1;
  }
  static uint8_t data[0xFFFF];
  uint16_t got = 0;
  KivIpmiStatus rc = getKivExtCfgParam(g_pKivIpmi->pPrivateData, token, index, sizeof data, &got, data);
  std::printf("read=%u length=%u\n", rc, got);
  FwcoreUninit();
  return 0;
}
