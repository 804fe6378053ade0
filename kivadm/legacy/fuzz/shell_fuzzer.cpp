// Fuzzes what the legacy shell reads from a controller: "getoid -t" and
// "getoid -g" lines, the firmware's help lists, the version reply, and the
// type and platform texts of the card detection. The data is the reply of
// every request, through a stand-in of the library's table; the same text
// also goes through the value checks of config.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../tests/fake_libkiv.h"
#include "legacy/shell/spadm.h"

using namespace kivlegacy;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_verbo = 0;
  g_log = 0;
  pLibkiv = fakelib::table();
  const std::string text(reinterpret_cast<const char*>(data), size > 4095 ? 4095 : size);
  fakelib::reset();
  auto& s = fakelib::state();
  s.replies[""] = text;
  for (int g = 1; g <= 18; ++g) s.objects[{g, 0}] = text;
  s.objects[{1, 2}] = text.substr(0, 39);
  s.objects[{1, 6}] = text.substr(text.size() / 2, 39);
  s.objects[{17, 7}] = text.substr(text.size() / 3, 39);

  // The line parsers on their own.
  SpcmpGroupEntry g;
  if (spadmParseGroupLine(text.data(), text.size(), &g) == 0) delete[] g.name;
  uint32_t flag = 0;
  SpcmpObjectEntry o;
  if (spadmParseObjectLine(text.data(), text.size(), &flag, &o) == 8) {
    delete[] o.name;
    delete[] o.value;
  }
  char command[64], description[129];
  cmdtableParseCommandAndDesc(text.c_str(), command, description);
  char version[128];
  spadmFirmwareVersionOfReply(text.c_str(), version, sizeof version);

  // The operations that read replies, on both generations.
  card_type = 0;
  spadmDetectCardType();
  spadmCheckFirmwarePublicCommand("getniccfg");
  displayCommandExtensions();
  cmdtableDisplayFirmwareCommandUsage("getniccfg");
  verifyKivFwVer("3.20");
  for (uint32_t card : {uint32_t{CARD_OKIV3}, uint32_t{CARD_OKIV4}}) {
    card_type = card;
    const SpcmpGroupEntry* groups = nullptr;
    int n = 64;
    if (getconfigGetGroupList(&groups, &n) == 0) getconfigGetGroupListFree(groups, n);
    uint32_t max = 0;
    getconfigGetGroupIndexMax("cfgUserAdmin", &max);
    SpcmpObjectEntry* list = nullptr;
    if (getconfigGetGroupObjects("cfgUserAdmin", 1, &list, 64, &n) == 0) getconfigGetGroupObjectsFree(list, n);
    getconfigDisplayGroup("cfgSerial", 0);
  }
  // Values as a configuration file or the command line gives them.
  char reason[256];
  for (int cls = 0; cls <= 11; ++cls) verifyDataSize(cls, text.c_str(), reason);
  card_type = 0;
  return 0;
}
