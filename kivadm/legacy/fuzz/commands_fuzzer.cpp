// Fuzzes what the firmware update, log, dump and certificate commands read
// from a controller: progress replies, log trailers and next offsets, event
// counts, CSR statuses and the platform and revision texts. The data is
// the reply of every request, through a scripted stand-in of the library's
// table. Waits return at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/legcmd_fake.h"
#include "legacy/shell/spadm.h"
#include "instant_waits.h"

using namespace kivlegacy;

namespace {
int run(SpadmHandler handler, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return handler(static_cast<int>(words.size()), argv.data());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_verbo = 0;
  g_log = 0;
  g_bRemote = 0;
  const std::string text(reinterpret_cast<const char*>(data), size > 4095 ? 4095 : size);
  legfake::reset();
  pLibkiv = &legfake::table();
  auto& s = legfake::state();
  s.fallback = legfake::Answer{0, 0, text};
  s.script.clear();
  // A controller that answers every offset alike would keep a listing
  // going; the session ends after a bounded number of requests.
  s.callLimit = 400;
  s.objects[{17, 7}] = legfake::Answer{0, 0, text.substr(0, 79)};
  s.objects[{9, 4}] = legfake::Answer{0, 0, text.substr(0, 10)};
  s.objects[{9, 3}] = legfake::Answer{0, 0, text.substr(text.size() / 2)};
  s.objects[{18, 13}] = legfake::Answer{0, 0, text.substr(0, 9)};
  for (uint32_t card : {uint32_t{CARD_OKIV3}, uint32_t{CARD_YEB}}) {
    card_type = card;
    s.calls.clear();
    run(spadm_cmd_getkivlog, {"getkivlog", "-v"});
    run(spadm_cmd_getkivlog, {"getkivlog", "-c", "5"});
    run(spadm_cmd_getsel, {"getsel", "-V"});
    run(spadm_cmd_gettracelog, {"gettracelog"});
    run(spadm_cmd_coredump, {"coredump"});
    run(spadm_cmd_qelcdump, {"kivdump"});
  }
  card_type = CARD_OKIV3;
  s.calls.clear();
  run(spadm_cmd_fwupdate, {"fwupdate", "-g", "-u"});
  run(spadm_cmd_fwupdate, {"fwupdate", "-u"});
  run(spadm_cmd_fwupdate, {"fwupdate", "-p", "-f", "/nonexistent/firmimg.bin"});
  run(spadm_cmd_sslcsrgen, {"sslcsrgen", "-g"});
  run(spadm_cmd_sslcsrgen, {"sslcsrgen", "-u", "-f", "/nonexistent/csr"});
  run(spadm_cmd_localauthenable, {"localauthenable"});
  run(spadm_cmd_testtrap, {"testtrap", "-i", "1"});
  run(spadm_cmd_serveraction, {"serveraction"});
  card_type = 0;
  pLibkiv = nullptr;
  return 0;
}
