// An IPsec policy (instance 3) and an IKE policy (instance 4) set through the
// object manager's client operations in this process, against the stand-in
// libqzhipm.so.9 over the simulated controller, then read back by a new
// process (this program again, running only the read-back case). No
// configuration group maps these classes.
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/tests/objmgr_session.h"
#include "common/testing/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const char kReadBackVariable[] = "KIV_POLICY_READ_BACK";

struct Value {
  const char* path;
  const char* property;
  const char* value;
};
const Value kValues[] = {
    {"OEM_ORVO_IPSec.IPSecurityId=3", "FilterPolicyName", "web-in"},
    {"OEM_ORVO_IPSec.IPSecurityId=3", "RemoteAddress", "2001:db8::/32"},
    {"OEM_ORVO_IPSec.IPSecurityId=3", "RemotePrefix", "8"},  // the class admits one character
    {"OEM_ORVO_IPSec.IPSecurityId=3", "ProtocolPort", "443"},
    {"OEM_ORVO_IPSec.IPSecurityId=3", "LocalPortDirection", "1"},
    {"OEM_ORVO_IPSec.IPSecurityId=3", "TransformGroupSetting", "8"},
    {"OEM_ORVO_Ike.IKeyExchangeId=4", "FilterPolicyName", "ike-4"},
    {"OEM_ORVO_Ike.IKeyExchangeId=4", "SAlifetime", "3600"},
    {"OEM_ORVO_Ike.IKeyExchangeId=4", "PFSmode", "1"},
    {"OEM_ORVO_Ike.IKeyExchangeId=4", "Hash", "1"},
};

class PolicyObjects : public objtest::ObjMgrSessionTest {
 protected:
  // The first process makes a state of its own; the read-back process inherits it.
  void SetUp() override { open(KivAuthContext{0x1FF, 1, 0}, !getenv(kReadBackVariable)); }
  std::string get(const char* path, const char* property) {
    char b[128] = {};
    CIM_STATUS s = client_->GetProperty(session_, path, property, sizeof b, b);
    return s ? "status " + std::to_string(s) : std::string(b);
  }
};

TEST_F(PolicyObjects, SetHereReadBackByANewProcess) {
  if (getenv(kReadBackVariable)) GTEST_SKIP() << "the read-back process";
  for (const Value& v : kValues)
    EXPECT_EQ(client_->SetProperty(session_, v.path, v.property, v.value), CIM_STATUS_SUCCESS) << v.property;
  EXPECT_NE(client_->SetProperty(session_, "OEM_ORVO_Ike.IKeyExchangeId=4", "PFSmode", "3"), CIM_STATUS_SUCCESS);
  EXPECT_NE(client_->SetProperty(session_, "OEM_ORVO_Ike.IKeyExchangeId=5", "Hash", "1"), CIM_STATUS_SUCCESS);
  EXPECT_NE(client_->SetProperty(session_, "OEM_ORVO_IPSec.IPSecurityId=17", "RemotePrefix", "8"), CIM_STATUS_SUCCESS);

  // The read-back case names a file in its variable and writes it, so a
  // filter that matches no case is seen.
  std::string ran = kivtest::tempRoot() + "/policy_read_back_XXXXXX";
  int fd = mkstemp(&ran[0]);
  ASSERT_GE(fd, 0);
  close(fd);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv(kReadBackVariable, ran.c_str(), 1);
    execl("/proc/self/exe", "policy_read_back", "--gtest_filter=PolicyObjects.DISABLED_ReadBack",
          "--gtest_also_run_disabled_tests", nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the read-back process failed";
  std::ifstream in(ran);
  std::string line;
  std::getline(in, line);
  unlink(ran.c_str());
  EXPECT_EQ(line, "read back") << "the read-back case did not run";
}

// Runs only in the read-back process (disabled in the test's own run).
TEST_F(PolicyObjects, DISABLED_ReadBack) {
  if (!getenv(kReadBackVariable)) GTEST_SKIP() << "runs in the read-back process";
  std::ofstream(getenv(kReadBackVariable)) << "read back\n";
  for (const Value& v : kValues) EXPECT_EQ(get(v.path, v.property), v.value) << v.path << " " << v.property;
  EXPECT_EQ(get("OEM_ORVO_IPSec.IPSecurityId=3", "IPSecurityId"), "3");
  EXPECT_EQ(get("OEM_ORVO_IPSec.IPSecurityId=2", "FilterPolicyName"), "") << "another policy untouched";
  EXPECT_EQ(get("OEM_ORVO_Ike.IKeyExchangeId=4", "PFSmode"), "1") << "the refused 3 changed nothing";
}

}  // namespace
