// Test program: starts and stops the controller interface in a process of its
// own (so each run can have its own library path) and reports what it saw.
//   kivipmi_probe [-d] [-s]   -d: trace at every level; -s: one more readiness test after the start
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool again = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-d") == 0) {
      TraceLogSetLevel(TRACE_LEVEL_ALL);
      TraceLogSetComponent(0xFFFFFFFFu);
      TraceLogSetTarget(1);
    } else if (std::strcmp(argv[i], "-s") == 0) {
      again = true;
    }
  }
  AccessorStatus rc = FwcoreInit();
  size_t nonNull = 0;
  if (g_pKivIpmi) {
    void* slots[KIV_IPMI_SLOT_COUNT];
    std::memcpy(slots, g_pKivIpmi, sizeof slots);
    for (void* s : slots)
      if (s) ++nonNull;
  }
  std::printf("FwcoreInit=%u table=%s slots=%zu type=%u\n", rc, g_pKivIpmi ? "yes" : "no", nonNull, getKivType());
  if (again && rc == 0) {
    uint32_t word = 0;
    std::printf("getKivStatus=%u\n", g_pKivIpmi->getKivStatus(g_pKivIpmi, &word));
  }
  AccessorStatus un = FwcoreUninit();
  std::printf("FwcoreUninit=%u table=%s\n", un, g_pKivIpmi ? "yes" : "no");
  return 0;
}
