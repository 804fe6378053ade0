// Index resolution and the file writer's probes through the real object
// manager, with a small test provider standing in for the alert class.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/testing/temp_dir.h"
#include "cli/configinternal.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/tests/fake_objmgr.h"
#include "accessors/syscore.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/omprovider.h"

// The controller binding is not wanted here: the object manager starts without it.
AccessorStatus FwcoreInit(void) { return 0; }
AccessorStatus FwcoreUninit(void) { return 0; }

namespace {

// Alert entries 1..4 as the test provider serves them: "index|property".
std::map<std::string, std::string> g_alerts;
// Maps an entry index to the status that every property read of that entry returns. It models an
// entry that exists but cannot be read, as opposed to one with an empty AlertID.
std::map<int, CIM_STATUS> g_failingIndex;

// The entry number is taken from the text after the last equals sign, so a path ending in "=3"
// reads entry 3. Text that is not a number becomes 0 through atoi and is refused by the range
// check. Values longer than the caller's buffer are cut off by snprintf.
CIM_STATUS alertGetProperty(ProviderRecord*, const char* path, const char* property, uint16_t size, char* buffer) {
  const char* eq = strrchr(path, '=');
  if (eq == nullptr) return CIM_STATUS_INVALID_PARAMETER;
  int index = atoi(eq + 1);
  if (index < 1 || index > 4) return CIM_STATUS_NOT_FOUND;
  auto failing = g_failingIndex.find(index);
  if (failing != g_failingIndex.end()) return failing->second;
  auto it = g_alerts.find(std::to_string(index) + "|" + property);
  if (it == g_alerts.end()) return CIM_STATUS_NOT_FOUND;
  snprintf(buffer, size, "%s", it->second.c_str());
  return 0;
}

// The session and auth context are static and shared by all tests of this fixture, while the alert
// table, the failure map and the context are rebuilt for each one.
class RealObjMgr : public testing::Test {
 protected:
  void SetUp() override {
    g_fake.reset();
    iface = ObjMgrGetInterface();
    ASSERT_NE(iface, nullptr);
    // Only the first test finds a null session, so opening it and swapping the provider happen
    // once.
    if (session == nullptr) {
      ASSERT_EQ(MapInit(), 0u);
      ASSERT_EQ(iface->OpenSession(&session), 0u);
      ASSERT_EQ(iface->SetSessionContext(session, &auth), 0u);
      // The first use defines the class and registers its provider; ours replaces it.
      ASSERT_NE(iface->GetPropertyDescriptor("OEM_ORVO_Alert", "AlertID"), nullptr);
      ObjMgrUnregisterProvider("OEM_ORVO_Alert");
      // Static storage keeps the record valid after SetUp() returns, in case the object manager
      // holds on to the pointer.
      static ProviderRecord record;
      memset(&record, 0, sizeof record);
      snprintf(record.className, sizeof record.className, "%s", "OEM_ORVO_Alert");
      record.capability = PROVIDER_CAPABILITY;
      record.GetProperty = alertGetProperty;
      ASSERT_EQ(ObjMgrRegisterProvider("OEM_ORVO_Alert", &record), 0u);
    }
    g_failingIndex.clear();
    g_alerts.clear();
    // An empty AlertID marks a free entry, so 1 and 3 are in use and 2 and 4 are free. The free
    // ones still get an address and a message below, which proves that AlertID alone decides.
    const char* ids[] = {"1", "", "3", ""};
    for (int i = 1; i <= 4; ++i) {
      std::string p = std::to_string(i) + "|";
      g_alerts[p + "AlertID"] = ids[i - 1];
      g_alerts[p + "Enabled"] = "1";
      g_alerts[p + "EmailAddress"] = "ops" + std::to_string(i) + "@example.test";
      g_alerts[p + "CustomMessage"] = "m";
    }
    context = KivadmExecutionContext{};
    context.clientInterface = iface;
    context.session = session;
    context.privilegeMask = 0xFFFFFFFFu;
    context.interfaceWord = KIVADM_INTERFACE_LOCAL;
  }
  const ObjMgrClientInterface* iface = nullptr;
  static ObjMgrSession* session;
  static KivAuthContext auth;
  KivadmExecutionContext context;
};
ObjMgrSession* RealObjMgr::session = nullptr;
KivAuthContext RealObjMgr::auth = {0xFFFFFFFFu, 1, 0};

TEST_F(RealObjMgr, SectionIndexResolution) {
  EXPECT_EQ(KivadmConfigGetIndex(&context, "cfgEmailAlert", "cfgEmailAlertIndex", "3"), 3);
  // No entry has ID 9, so the lowest free one, 2, is returned. Once 2 and 4 are filled below, the
  // same request has nowhere to go and yields KIVADM_INDEX_NONE.
  EXPECT_EQ(KivadmConfigGetIndex(&context, "cfgEmailAlert", "cfgEmailAlertIndex", "9"), 2);
  g_alerts["2|AlertID"] = "2";
  g_alerts["4|AlertID"] = "4";
  EXPECT_EQ(KivadmConfigGetIndex(&context, "cfgEmailAlert", "cfgEmailAlertIndex", "9"), KIVADM_INDEX_NONE);
  // Entry 3 would match, but the search meets the unreadable entry 2 first and stops with an error
  // instead of skipping it.
  g_failingIndex[2] = CIM_STATUS_FAILED;
  HandlerRun r = Capture([&] {
    return static_cast<uint32_t>(KivadmConfigGetIndex(&context, "cfgEmailAlert", "cfgEmailAlertIndex", "3"));
  });
  EXPECT_EQ(r.status, KIVADM_INDEX_PROBE_FAILED);
  EXPECT_NE(r.err.find("index 2 of group cfgEmailAlert"), std::string::npos) << r.err;
}

TEST_F(RealObjMgr, EmptyIndexProbeAndFileWriter) {
  EXPECT_EQ(KivadmGetConfigIsEmptyGroup(&context, "cfgEmailAlert", 2), 1u);
  EXPECT_EQ(KivadmGetConfigIsEmptyGroup(&context, "cfgEmailAlert", 1), 0u);
  // Index 0 names no entry, and the probe must not report it as empty.
  EXPECT_EQ(KivadmGetConfigIsEmptyGroup(&context, "cfgEmailAlert", 0), 0u);

  // mkdtemp overwrites the trailing XXXXXX in place, so the template has to be a writable buffer;
  // it holds the real directory name afterwards.
  kivtest::TempTemplate dir("kivadm_cfgidx_XXXXXX");
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/c.txt";
  HandlerRun r = Capture([&] { return KivadmGetconfigToFile(&context, path.c_str(), "cfgEmailAlert"); });
  EXPECT_EQ(r.status, 0u) << r.err;
  std::ifstream f(path);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("cfgEmailAlertAddress=ops1@example.test"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("cfgEmailAlertAddress=ops3@example.test"), std::string::npos);
  // The table does hold addresses for entries 2 and 4, so their absence shows that the writer
  // skipped both as empty.
  EXPECT_EQ(text.str().find("ops2@"), std::string::npos);
  EXPECT_EQ(text.str().find("ops4@"), std::string::npos);

  // Entry 4 is free, yet a failed probe must not pass for an empty one: the writer names the
  // index, returns 1 and prints no success message.
  g_failingIndex[4] = CIM_STATUS_FAILED;
  r = Capture([&] { return KivadmGetconfigToFile(&context, path.c_str(), "cfgEmailAlert"); });
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("index 4 of group cfgEmailAlert"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("saved to file successfully"), std::string::npos);
  // The file has to go first, because rmdir removes only empty directories.
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
