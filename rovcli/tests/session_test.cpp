// The virtual-media session on its own against the simulated controller:
// login data, map request checks, read responses split by the maximum.
#include <gtest/gtest.h>

#include <fstream>

#include "rovcli/src/LinuxVMProvider.h"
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

// A medium that gives back at most three blocks and a part of a fourth per
// read, and from block 46 on less than one block.
class ShortReads : public LinuxVMProvider {
 public:
  int64_t readDrive(LocalDevice& device, int fd, uint64_t at, uint64_t count, uint8_t* buffer) override {
    if (at >= 46) return 100;
    int64_t n = LinuxVMProvider::readDrive(device, fd, at, std::min<uint64_t>(count, 3), buffer);
    return n > 0 ? n + 100 : n;
  }
};

}  // namespace

// Short reads: each response carries the whole blocks read (never the part of
// a block), the rest is asked for again from where it stopped, and a read
// that brings back less than one block ends the request with status 2.
TEST(TOSKSession, ShortReadsSendTheWholeBlocksThenStatusTwo) {
  rovtest::TempDir dir;
  std::string iso = dir.file("c.iso");
  {
    std::ofstream f(iso, std::ios::binary);
    for (int b = 0; b < 64; ++b) f << std::string(2048, char(b));
  }
  rovtest::Peer peer(
      "{\"tunr\": {\"capabilities\": 1}, \"steps\": [{\"expect\": \"0200\"}, {\"send\": \"read\", "
      "\"disk\": 2, \"block\": 40, \"count\": 8, \"max\": 4}, {\"wait_close\": 10}]}",
      dir);
  TOSKSession s;
  testing::internal::CaptureStdout();
  s.connect("127.0.0.1", peer.vmPort());
  DeviceManager& dm = s.getDeviceManager();
  dm.setProvider(std::make_unique<ShortReads>());
  std::vector<std::unique_ptr<RemoteDevice>> list;
  list.push_back(std::make_unique<RemoteDevice>(&dm, 2, REMOTE_CD_DVD, 0, "CD/DVD (0)"));
  dm.updateRemoteDeviceList(std::move(list));
  LocalDevice cd(&dm, 0, TYPE_ISO_IMAGE, iso);
  ASSERT_EQ(cd.getCapacity(), 64u);
  s.sendMapRequest(&cd, dm.getRemoteDeviceById(2));
  testing::internal::GetCapturedStdout();
  s.requestVDiskInfo();  // the peer's cue to ask for the blocks
  ASSERT_TRUE(peer.waitFor("name=client_status", 10)) << peer.journal();
  auto responses = recvOf(peer, "0300");
  ASSERT_EQ(responses.size(), 2u) << peer.journal();
  EXPECT_EQ(field(responses[0], "body"), "0000002800000003");  // blocks 40-42
  EXPECT_EQ(field(responses[0], "len"), "6164");
  EXPECT_EQ(field(responses[1], "body"), "0000002b00000003");  // blocks 43-45
  EXPECT_EQ(field(responses[1], "len"), "6164");
  auto statuses = recvOf(peer, "0410");
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(field(statuses[0], "body"), "00000002");
  testing::internal::CaptureStderr();
  s.stopSession();
  testing::internal::GetCapturedStderr();
  cd.closeDevice();
}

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
