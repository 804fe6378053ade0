// Fuzz target of the remote handlers' parsers of controller text (group list,
// group reply, record count, version, controller type, server word) and of the
// configuration file reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/testing/temp_dir.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"
#include "remote/subcommands/remotekivadmgetlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();
  std::vector<std::string> groups;
  RemoteParseGroupList(s, &groups);
  RemoteGroupReplyIsError(s);
  // A group's reply as the save checks it: whole, of the group asked for,
  // and with each value the file could not carry named.
  std::string saved;
  std::vector<RemoteUnsavedValue> unsaved;
  if (RemoteCheckGroupReply("cfgSerial", s, &saved, &unsaved) == 0) {
    for (const RemoteUnsavedValue& u : unsaved) {
      if (u.reason.empty() || saved.find("; " + u.object + " was not saved: " + u.reason) == std::string::npos) {
        abort();
      }
    }
  }
  uint32_t value = 0;
  RemoteParseRecordCount(s, &value);
  RemoteParseEndpointType(s, &value);
  RemoteParseServer(s, &value);
  double version = 0;
  RemoteParseVersion(s, &version);
  static const kivtest::TempDir folder("fuzz_remote_ini.");  // removed when the run ends
  static const std::string path = folder / "input.ini";
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  IniFile* ini = nullptr;
  if (RemoteKivadmIniFileOpen(path.c_str(), &ini) == 0) inifileClose(ini);
  FILE* again = fopen(path.c_str(), "rb");
  if (again == nullptr) return 0;
  int line = 0;
  const char* fault = nullptr;
  ini = nullptr;
  int status = RemoteKivadmIniFileReadChecked(again, path.c_str(), &ini, &line, &fault);
  fclose(again);
  // A refusal names its line; a success gives an object.
  if ((status == REMOTE_CONFIG_BAD_LINE || status == REMOTE_CONFIG_NO_DATA_LINE) && (line < 1 || fault == nullptr))
    abort();
  if (ini != nullptr) inifileClose(ini);
  return 0;
}
