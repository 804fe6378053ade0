// The delivered kivadm picks its command table by the middleware's answer:
// with the middleware on, `kivadm help` lists the pass-through rows; with it
// off, the object-model rows. `-d` dumps the exchanges' header fields only.
#include "local_kivadm_fixture.h"
#include "sim/controller/store.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class KivadmPassThrough : public LocalKivadmTest {
 protected:
  KivadmPassThrough() : LocalKivadmTest("kivadmpt") {}
  void middleware(bool on) {
    kivsim::Session s(state_);
    s.state().setU("id.middleware", on ? 1 : 0);
  }
  // One local run (a private instance, so the single-instance lock refuses
  // nothing here: a refusal in any form fails the case).
  ProgramResult run(const std::vector<std::string>& args) {
    ProgramResult r = runKivadm(args, standIn_);
    EXPECT_EQ(r.out.find("One Instance of Local KIVADM"), std::string::npos) << r.out;
    EXPECT_NE(r.status, 18) << r.out << r.err;
    return r;
  }
  static bool lists(const std::string& out, const std::string& row) {
    return out.find("\n " + row + " ") != std::string::npos;
  }
};

}  // namespace

TEST_F(KivadmPassThrough, HelpListsTheTableTheMiddlewareChooses) {
  middleware(true);
  ProgramResult on = run({"help"});
  EXPECT_EQ(on.status, 0) << on.out << on.err;
  for (const char* row : {"getversion", "getled", "sslencryptionstrength", "sslresetcfg", "getconfig", "version"})
    EXPECT_TRUE(lists(on.out, row)) << row << "\n" << on.out;

  middleware(false);
  ProgramResult off = run({"help"});
  EXPECT_EQ(off.status, 0) << off.out << off.err;
  for (const char* row : {"getversion", "getled", "sslencryptionstrength", "sslresetcfg"})
    EXPECT_FALSE(lists(off.out, row)) << row << "\n" << off.out;
  for (const char* row : {"getconfig", "version", "sslcertupload"}) EXPECT_TRUE(lists(off.out, row)) << row;
  std::string j = kivsim::journalRead(state_);
  EXPECT_NE(j.find("netfn=30 cmd=D2 ret=1 cc=00 recv=5 req=0302 rsp=0001"), std::string::npos) << j;
  EXPECT_NE(j.find("netfn=30 cmd=D2 ret=1 cc=00 recv=5 req=0302 rsp=0000"), std::string::npos) << j;
}

TEST_F(KivadmPassThrough, DebugDumpsHeaderFieldsOnly) {
  middleware(true);
  ProgramResult r = run({"-d", "help"});  // the help handler's own status is not looked at here
  EXPECT_TRUE(lists(r.out, "getversion")) << r.out;
  EXPECT_NE(r.out.find("Checking the Kiv Middleware Availablility\n"), std::string::npos) << r.out;
  // The service check: four request bytes (netfn, command, operation, 02h)
  // and five response bytes.
  std::istringstream in(r.out);
  std::string line;
  std::vector<std::vector<std::string>> blocks;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (line.find("Request data = ") != std::string::npos || line.find("Response data = ") != std::string::npos) {
      blocks.push_back({line.find("Request") != std::string::npos ? "request" : "response"});
      inBlock = true;
      continue;
    }
    size_t at = line.find("]:  ");
    if (inBlock && at != std::string::npos && line.size() == at + 6) {
      blocks.back().push_back(line.substr(at + 4));
    } else {
      inBlock = false;
    }
  }
  ASSERT_EQ(blocks.size(), 2u) << r.out;
  EXPECT_EQ(blocks[0], (std::vector<std::string>{"request", "c0", "d2", "03", "02"}));
  EXPECT_EQ(blocks[1], (std::vector<std::string>{"response", "c4", "d2", "00", "00", "01"}));
}
