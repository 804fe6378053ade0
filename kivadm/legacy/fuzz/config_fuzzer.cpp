// Fuzzes the side of the legacy shell's "config -f" that acts on the lines
// of a configuration file: the sections' groups, the entries of the indexed
// groups, the values' checks and the writes (and "-p", which takes the
// password lines out of the file after). The controller is a stand-in of
// the library's table with the groups of both card generations.
//
// Input: [mode][the file's text]. Mode bit 0: a card of the XML generation
// (its groups and objects from "getoid" replies) instead of a
// message-protocol card (the shell's own dictionary, values from the object
// reads); bit 1: "-c" (check only); bit 2: "-p".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/fake_libkiv.h"
#include "common/testing/fuzzkit.h"
#include "legacy/shell/spadm.h"

using namespace kivlegacy;

namespace {

std::string g_path;

// Values of the message-protocol card, one per object, each ended by CR.
std::string fields(std::vector<std::string> values) {
  std::string s;
  for (const auto& v : values) s += v + "\r";
  return s;
}

void controller(bool xml) {
  fakelib::reset();
  auto& s = fakelib::state();
  if (!xml) {
    // Plain groups: every value "0"; cfgSerial as a card holds it.
    for (int g = 1; g <= 18; ++g) s.objects[{g, 0}] = fields(std::vector<std::string>(24, "0"));
    s.objects[{14, 0}] = fields({"c", "57600", "TRUE", "^\\\\", "300", "0", "FALSE", "", "FALSE", "TRUE"});
    // cfgUserAdmin: every entry free; cfgTraps: every entry holds one destination.
    s.objects[{8, 0}] = fields(std::vector<std::string>(31, ""));
    s.objects[{9, 0}] = fields({"1", "c", "10.0.0.1", "TRUE", "public", "0", "0", "0", "0"});
    return;
  }
  // Group lines: id, entries, key object, name (hex numbers).
  s.replies["getoid -t"] = "e 0 0 cfgSerial\n8 10 3 cfgUserAdmin\n9 10 3 cfgTraps\n12 0 0 cfgOobSnmp\n";
  // Object lines: group, entry, id, kind, attributes, access, name, value.
  s.replies["getoid -g cfgSerial"] =
      "e 0 1 3 0 2 cfgSerialCapabilities 0x3\n"
      "e 0 2 1 61 3 cfgSerialBaudRate 57600\n"
      "e 0 3 1 21 3 cfgSerialConsoleEnable TRUE\n"
      "e 0 8 1 a1 3 cfgSerialConsoleCommand \n"
      "e 0 9 1 21 2 cfgSerialTelnetEnable FALSE\n";
  s.replies["getoid -g cfgOobSnmp"] =
      "12 0 2 1 21 3 cfgOobSnmpAgentEnable TRUE\n12 0 3 1 81 3 cfgOobSnmpAgentCommunity public\n";
  s.replies["getoid -g cfgUserAdmin -i 1"] =
      "8 1 1 4 1 2 cfgUserAdminIndex 1\n"
      "8 1 2 3 0 2 cfgUserAdminCapabilities 0x1\n"
      "8 1 3 1 71 3 cfgUserAdminUserName root\n"
      "8 1 4 1 bd 3 cfgUserAdminPassword \n"
      "8 1 5 1 81 3 cfgUserAdminPrivilege 0x1ff\n";
  for (int i = 2; i <= 16; ++i)
    s.replies["getoid -g cfgUserAdmin -i " + std::to_string(i)] =
        "8 1 1 4 1 2 cfgUserAdminIndex " + std::to_string(i) +
        "\n8 1 3 1 71 3 cfgUserAdminUserName \n8 1 4 1 bd 3 cfgUserAdminPassword \n"
        "8 1 5 1 81 3 cfgUserAdminPrivilege 0x0\n";
  // The entries of cfgTraps cannot be read: the card answers with its status.
  for (int i = 1; i <= 16; ++i) s.commandFw["getoid -g cfgTraps -i " + std::to_string(i)] = 254;
}

int run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  return spadm_cmd_config(static_cast<int>(words.size()), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_path = fuzzkit::privateFolder() + "/cfg.ini";
  fuzzkit::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16384) return 0;
  const uint8_t mode = data[0];
  fuzzkit::writeFile(g_path, std::vector<uint8_t>(data + 1, data + size));
  g_verbo = 3;
  g_log = 0;
  pLibkiv = fakelib::table();
  controller(mode & 1);
  card_type = (mode & 1) ? uint32_t{CARD_OKIV4} : uint32_t{CARD_OKIV3};
  g_spadmTransportType = 0;
  std::vector<std::string> words{"config", "-f", g_path};
  if (mode & 2) words.push_back("-c");
  if (mode & 4) words.push_back("-p");
  run(words);
  card_type = 0;
  pLibkiv = nullptr;
  return 0;
}
