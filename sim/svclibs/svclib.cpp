// Stand-in of a host service library (built three times under the names of
// the service libraries): NAME_SMSvcLibAttach and NAME_SMSvcLibDetach, each
// appending its name to $QZSIM_ROOT/sim/svclib.log. The switch NAME=1 in
// $QZSIM_ROOT/sim/svclib.ini makes the attach fail (answer 0).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))
#define CAT2(a, b) a##b
#define CAT(a, b) CAT2(a, b)
#define STR2(a) #a
#define STR(a) STR2(a)

namespace {
std::string Root() {
  const char* r = getenv("QZSIM_ROOT");
  return (r && *r) ? r : "/opt/orvo/hostsvc";
}
void Log(const char* what) {
  std::ofstream log(Root() + "/sim/svclib.log", std::ios::app);
  log << STR(SVC_NAME) << ' ' << what << '\n';
}
}  // namespace

EXPORT int16_t CAT(SVC_NAME, _SMSvcLibAttach)(void) {
  if (qzsim::Setting(Root(), "svclib.ini", STR(SVC_NAME), 0)) return 0;
  Log("attach");
  return 1;
}

EXPORT int16_t CAT(SVC_NAME, _SMSvcLibDetach)(void) {
  Log("detach");
  return 1;
}
