// Whole runs of the ThreadSanitizer build of rovcli through the session's two
// ways to end: a login the controller refuses (the end comes from the receive
// thread) and the release of every medium (the normal end). Any report of
// the sanitizer (a race, a thread never joined) ends the run with its own
// status and text.
#include <gtest/gtest.h>

#include "rovcli/tests/AppHarness.h"

using rovtest::Peer;
using rovtest::RunResult;
using rovtest::TempDir;

namespace {

const char kCredentials[] =
    "\"credentials\": {\"replies\": [{\"body\": \"<status>0</status><userName>tmpuser</userName>"
    "<password>tmp-pass</password><vport>{vm_port}</vport>\"}]}";

std::string scenario(const std::string& steps) {
  return std::string("{") + kCredentials + ", \"tunr\": {\"capabilities\": 5, \"session_id_len\": 16}, \"steps\": [" +
         steps + "]}";
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

TEST(AppThreads, EndsOfTheSessionAreClean) {
  struct Case {
    const char* name;
    std::string steps;
    int exit;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"login refused", "{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": 3}, {\"wait_close\": 10}",
       3, " Login failed : Check your user name, password and user privileges.\n"},
      {"login refused, redirection in use",
       "{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": 8}, {\"wait_close\": 10}", 8,
       " Virtual Media redirection is already in use by another user.\n"},
      {"all media released",
       "{\"expect\": \"0100\"}, {\"send\": \"login_response\", \"status\": 0}, {\"expect\": \"0200\"},"
       " {\"send\": \"vdisk_info\", \"disks\": [[4, 0]]}, {\"expect\": \"0211,0210\"},"
       " {\"send\": \"release\", \"disk\": 0}, {\"expect\": \"0220\"}, {\"wait_close\": 10}",
       0, "All Virtual Media Released.\n"},
  };
  rovtest::runSideBySide(
      cases,
      [](const Case& c, const TempDir& dir) {
        return std::make_unique<Peer>(scenario(c.steps), dir, Peer::StartOnly{});
      },
      [](const Case&, const Peer& peer) {
        return std::vector<std::string>{
            "-r", "127.0.0.1:" + std::to_string(peer.httpsPort()), "-u", "admin", "-p", "secret", "-f", "f.img"};
      },
      [](const Case& c, const Peer&, const RunResult& r) {
        EXPECT_EQ(r.status, c.exit) << c.name << "\n" << r.out << r.err;
        EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << c.name << "\n" << r.err;
        EXPECT_TRUE(contains(r.out + r.err, c.text)) << c.name << "\n" << r.out << r.err;
      });
}
