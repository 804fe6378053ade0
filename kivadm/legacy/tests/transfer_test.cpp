// The file transfers driven through the library's table against the
// simulated older controller: over the local service (TFTP-style packets in
// type-7 frames), and the scenarios of its packets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"
#include "legacy/transports.h"
#include "sim_peer.h"
#include "transfer_util.h"

using namespace kivlegacy;
using simpeer::field;
using simpeer::SimController;
using simpeer::TempFolder;
using xfertest::pattern;
using xfertest::readFile;
using xfertest::writeFile;

namespace {

class LocalTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    xfertest::stopLibrary();
    sim_ = std::make_unique<SimController>("spcmp", socketFolder_.socketPath(),
                                           std::vector<std::string>{"--files", files_.path()});
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    OSCommonPipeSetSocketFolder(socketFolder_.path().c_str());
    ASSERT_EQ(0, libkivSetTransport(LIBKIV_TRANSPORT_SERVICE));
    ASSERT_EQ(0, libkivInit());
    lib_ = libkivGetInterface(LIBKIV_SIGNATURE);
  }
  void TearDown() override {
    xfertest::stopLibrary();
    OSCommonPipeSetSocketFolder(nullptr);
  }
  std::string local(const std::string& name) const { return work_.path() + "/" + name; }
  std::string remote(const std::string& name) const { return files_.path() + "/" + name; }
  std::vector<std::string> tftp(const std::string& op) {
    return sim_->journal({"\"event\": \"tftp\"", "\"op\": \"" + op + "\""});
  }

  TempFolder socketFolder_, files_, work_;
  std::unique_ptr<SimController> sim_;
  const LIBKIV_INTERFACE* lib_ = nullptr;
};

TEST_F(LocalTransfer, PutsAndGetsEverySize) {
  for (size_t size : {0u, 100u, 2048u, 2049u, 4096u}) {
    SCOPED_TRACE(size);
    sim_->clear();
    const auto data = pattern(size);
    writeFile(local("up.bin"), data);
    ASSERT_EQ(0, lib_->okivPutFile(3, local("up.bin").c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(remote("fw.bin")));
    // The upload ends with a short block: an empty one after full blocks.
    auto blocks = tftp("data");
    ASSERT_EQ(size / 2048 + 1, blocks.size());
    EXPECT_EQ(std::to_string(size % 2048), field(blocks.back(), "length"));

    ASSERT_EQ(0, lib_->okivGetFile(3, local("down.bin").c_str(), "fw.bin"));
    EXPECT_EQ(data, readFile(local("down.bin")));
    struct stat st;
    ASSERT_EQ(0, stat(local("down.bin").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    // The final acknowledgement was sent (and answered) once.
    EXPECT_EQ(1u, sim_->journal({"\"op\": \"ack\"", "\"final\": true"}).size());
  }
  EXPECT_EQ(xfertest::listFolder(work_.path()), (std::vector<std::string>{"down.bin", "up.bin"}));
}

TEST_F(LocalTransfer, DownloadScenarios) {
  writeFile(remote("big.bin"), pattern(5000));
  struct Case {
    const char* fault;
    int count;
    int status;
  } cases[] = {
      {"tftp_dup", 3, 0},           // three duplicates are acknowledged again
      {"tftp_dup", 4, 533},         // the fourth in a row gives up
      {"tftp_error", 1, 533},       // an error packet instead of data
      {"tftp_wrong_type", 1, 0},    // a type-8 reply frame is retried
      {"tftp_wrong_type", 7, 524},  // ... within the attempts of one packet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + " x" + std::to_string(c.count));
    sim_->clear();
    writeFile(local("keep.bin"), {'o', 'l', 'd'});
    sim_->fault(c.fault, c.count);
    EXPECT_EQ(c.status, lib_->okivGetFile(3, local("keep.bin").c_str(), "big.bin"));
    // A failed download leaves the file that was there untouched.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    EXPECT_EQ(c.status == 0 ? pattern(5000) : old, readFile(local("keep.bin")));
    EXPECT_EQ(std::vector<std::string>{"keep.bin"}, xfertest::listFolder(work_.path()));
  }
  sim_->clear();
  EXPECT_EQ(533, lib_->okivGetFile(3, local("none.bin").c_str(), "missing.bin"));
  EXPECT_EQ(514, lib_->okivGetFile(3, nullptr, "big.bin"));
  EXPECT_EQ(538, lib_->okivGetFile(3, (work_.path() + "/no/such/dir/x").c_str(), "big.bin"));
}

// The download ends after one reply wait for the answer to its final
// acknowledgement (a wait this program sets), never sent again.
TEST_F(LocalTransfer, UnansweredFinalAcknowledgementEndsTheDownload) {
  const int wait = 300;
  tftpSetServiceReplyWait(wait);
  writeFile(remote("small.bin"), pattern(100));
  sim_->fault("tftp_silent_final");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(0, lib_->okivGetFile(3, local("small.bin").c_str(), "small.bin"));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  tftpSetServiceReplyWait(0);
  EXPECT_GE(took, wait / 1000.0 - 0.01);
  EXPECT_LT(took, wait / 1000.0 + 0.7);
  EXPECT_EQ(pattern(100), readFile(local("small.bin")));
  EXPECT_EQ(1u, sim_->journal({"\"op\": \"ack\"", "\"final\": true"}).size());
}

TEST_F(LocalTransfer, UploadScenarios) {
  const auto data = pattern(6 * 2048 + 10);
  writeFile(local("up.bin"), data);
  // The controller asks again from an earlier block: the sender goes back
  // through its resend queue.
  sim_->fault("tftp_rewind3");
  ASSERT_EQ(0, lib_->okivPutFile(3, local("up.bin").c_str(), "up.bin"));
  EXPECT_EQ(data, readFile(remote("up.bin")));
  auto blocks = tftp("data");
  ASSERT_EQ(10u, blocks.size());  // 1 2 3 4 (rewound to 2) 2 3 4 5 6 7
  EXPECT_EQ("2", field(blocks[4], "block"));

  // An error packet, or a missing controller file name.
  sim_->clear();
  sim_->fault("tftp_error");
  EXPECT_EQ(532, lib_->okivPutFile(3, local("up.bin").c_str(), "other.bin"));
  EXPECT_TRUE(sim_->journal({"\"op\": \"complete\""}).empty());
  EXPECT_EQ(536, lib_->okivPutFile(3, local("up.bin").c_str(), ""));
  EXPECT_EQ(538, lib_->okivPutFile(3, local("absent.bin").c_str(), "x.bin"));
  EXPECT_EQ(514, lib_->okivPutFile(3, local("up.bin").c_str(), nullptr));
}

TEST_F(LocalTransfer, EveryFrameOfATransferCarriesItsId) {
  writeFile(local("a.bin"), pattern(3000));
  const uint8_t putId = okivSpcmpPutFileId();
  ASSERT_EQ(0, lib_->okivPutFile(3, local("a.bin").c_str(), "a.bin"));
  EXPECT_EQ(static_cast<uint8_t>(putId + 1), okivSpcmpPutFileId());
  const uint8_t getId = okivSpcmpGetFileId();
  ASSERT_EQ(0, lib_->okivGetFile(3, local("b.bin").c_str(), "a.bin"));
  EXPECT_EQ(static_cast<uint8_t>(getId + 1), okivSpcmpGetFileId());
  // Failed calls use up their id too.
  EXPECT_EQ(514, lib_->okivGetFile(3, nullptr, nullptr));
  EXPECT_EQ(static_cast<uint8_t>(getId + 2), okivSpcmpGetFileId());
}

TEST(LocalTransferNoService, ConnectFailureIsReported) {
  xfertest::stopLibrary();
  TempFolder empty, work;
  OSCommonPipeSetSocketFolder(empty.path().c_str());
  ASSERT_EQ(0, libkivSetTransport(LIBKIV_TRANSPORT_SERVICE));
  writeFile(work.path() + "/f", pattern(10));
  EXPECT_EQ(520, okivSpcmpPutFile(3, (work.path() + "/f").c_str(), "f"));
  EXPECT_EQ(520, okivSpcmpGetFile(3, (work.path() + "/g").c_str(), "f"));
  EXPECT_EQ(std::vector<std::string>{"f"}, xfertest::listFolder(work.path()));
  OSCommonPipeSetSocketFolder(nullptr);
}

}  // namespace
