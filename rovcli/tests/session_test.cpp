// The virtual-media session on its own against the simulated controller:
// login data, map request checks, read responses split by the maximum.
#include <gtest/gtest.h>

#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKSession.h"
#include "rovcli/tests/PeerHarness.h"

using namespace rov;
using rovtest::field;

namespace {

std::vector<std::string> recvOf(const rovtest::Peer& peer, const std::string& type) {
  std::vector<std::string> r;
  for (auto& l : peer.lines("recv"))
    if (field(l, "type") == type) r.push_back(l);
  return r;
}

}  // namespace

TEST(TOSKSession, LoginDataMapChecksAndResponseSplitting) {
  rovtest::trustTestCa();
  rovtest::TempDir dir;
  rovtest::Peer peer("{\"tunr\": {\"capabilities\": 1}, \"steps\": [{\"sleep\": 4}]}", dir);
  TOSKSession s;
  testing::internal::CaptureStdout();
  s.connect("127.0.0.1", peer.vmPort());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  Connecting to 127.0.0.1\n");
  std::string forty(40, 'k');
  forty[31] = 'Z';
  s.sendLoginUser("tmp", forty);
  s.sendLoginUser("tmp", "8bytes!!");
  EXPECT_THROW(s.sendLogin(std::string(96, 'u')), RovError);

  DeviceManager& dm = s.getDeviceManager();
  LocalDevice floppy(&dm, 0, TYPE_FLOPPY_IMAGE, "f.img");
  RemoteDevice remote(&dm, 2, REMOTE_CD_DVD, 0, "CD/DVD (0)");
  try {
    s.sendMapRequest(&floppy, &remote);
    FAIL();
  } catch (const RovError& e) {
    EXPECT_STREQ(e.what(), "Programmer error: Incorrect local device for call");
  }
  EXPECT_EQ(s.getMappedCount(), 0);

  LocalDevice cd(&dm, 0, TYPE_ISO_IMAGE, "c.iso");
  cd.setBlockSize(2048);
  std::vector<uint8_t> data(5 * 2048 + 100, 0x11);  // five blocks and a remainder
  s.sendResponseData(&remote, &cd, 40, 2, data.data(), data.size());
  s.sendResponseData(&remote, &cd, 90, 0, data.data(), data.size());  // at most 0 per response: nothing, no hang

  ASSERT_TRUE(peer.waitFor("name=read_response id=2 len=2068", 5));
  auto logins = recvOf(peer, "0100");
  ASSERT_EQ(logins.size(), 2u);
  std::string a = field(logins[0], "body").substr(97 * 2, 64);
  EXPECT_EQ(a, rovtest::hex(reinterpret_cast<const uint8_t*>(forty.data()), 32));  // the first 32 bytes
  EXPECT_EQ(field(logins[1], "body").substr(97 * 2, 64), "3862797465732121" + std::string(48, '0'));
  auto responses = recvOf(peer, "0300");
  ASSERT_EQ(responses.size(), 3u);
  EXPECT_EQ(field(responses[0], "body"), "0000002800000002");
  EXPECT_EQ(field(responses[1], "body"), "0000002a00000002");
  EXPECT_EQ(field(responses[2], "body"), "0000002c00000001");
  testing::internal::CaptureStderr();
  s.stopSession();
  EXPECT_TRUE(s.isStopped());
  testing::internal::GetCapturedStderr();
}
