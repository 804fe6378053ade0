// The stand-in libipmi.so.1 on its own: it refuses what the flasher must never
// send (so the flasher's runs that show no refusal mean something), keeps the
// session in the caller's record, and the flash service checks every block.
#include "common/testing/temp_dir.h"
#include "common/platform/libipmi.h"
#include "sim/controller/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The common reflected CRC-32, worked out bit by bit: it starts from all ones and is inverted at
// the end. The text "123456789" gives 0xCBF43926, and no bytes give 0.
uint32_t crc(const uint8_t* p, size_t n) {
  uint32_t r = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    r ^= p[i];
    for (int k = 0; k < 8; ++k) r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0);
  }
  return ~r;
}

// Each test gets its own temporary folder, which holds the controller state and is also the
// working directory, because the library opens "scsidev" by a relative name.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("kivipmiXXXXXX");
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    state_ = dir_ + "/state";
    setenv("KIV_SIM_STATE", state_.c_str(), 1);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // Leaves the folder before deleting it. A failure is recorded without stopping, so the removal
    // is still tried.
    if (chdir("/") != 0) ADD_FAILURE();
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  // The Session lives only as long as this helper, so its lock is free again before the next
  // library call opens its own.
  void set(const char* k, const char* v) {
    kivsim::Session s(state_);
    s.state().set(k, v);
  }
  std::string get(const char* k) {
    kivsim::Session s(state_);
    return s.state().get(k);
  }
  std::string journal() { return kivsim::journalRead(state_); }
  void device(const char* name) { std::ofstream(dir_ + "/scsidev") << name << "\n"; }
  // The defaults are the accepted arguments, so a test changes just one of them to see that one
  // refused.
  uint16_t open(IPMI20_SESSION_T& s, uint16_t port = 623, int timeout = 3000, uint8_t priv = 4) {
    return LIBIPMI_Create_IPMI20_Session(&s, "", port, nullptr, nullptr, 0, 0, 0, &priv, 6, 0xC2, 0x20, nullptr, 0,
                                         timeout);
  }
  void ready() {
    set("usb.attached", "1");
    set("usb.sg_loaded", "1");
    device("sg2");
  }
  std::string dir_, state_;
};

}  // namespace

TEST_F(StandIn, SessionNeedsTheRightArgumentsAndTheAttachedDevice) {
  IPMI20_SESSION_T s;
  device("sg2");
  // 0x1083 is 0x1000 with completion code 0x83: the arguments passed and the service said no. A
  // refused argument returns 1 instead.
  EXPECT_EQ(open(s), 0x1083) << "the medium is not attached";
  ready();
  EXPECT_EQ(open(s, 624), 1);
  EXPECT_EQ(open(s, 623, 5000), 1);
  EXPECT_EQ(open(s, 623, 3000, 3), 1);
  device("sg3");
  EXPECT_EQ(open(s), 0x1083) << "not the controller's device";
  device("sg2");
  ASSERT_EQ(open(s), 0);
  EXPECT_EQ(std::memcmp(s.opaque, "KIVSIPMI", 8), 0);
  EXPECT_NE(get("ipmi.session"), "0");
  EXPECT_NE(journal().find("ipmi LIBIPMI_Create_IPMI20_Session refused port"), std::string::npos);
  EXPECT_EQ(LIBIPMI_CloseSession(&s), 0);
  EXPECT_EQ(get("ipmi.session"), "0");
  EXPECT_EQ(LIBIPMI_CloseSession(&s), 1) << "closed twice";
  uint8_t params[kFlashParamsSize] = {}, reply[kInitFlashReplySize] = {};
  // The time-out is the accepted one, so the cleared record is what causes the refusal.
  EXPECT_EQ(IPMICMD_AMIInitFlash(&s, params, reply, 100000), 1) << "no session";
}

TEST_F(StandIn, BlocksAreCheckedAndTheImageReassembled) {
  ready();
  IPMI20_SESSION_T s;
  ASSERT_EQ(open(s), 0);
  uint8_t params[kFlashParamsSize] = {}, reply[kInitFlashReplySize] = {};
  EXPECT_EQ(IPMICMD_AMIInitFlash(&s, params, reply, 1000), 1) << "time-out argument";
  ASSERT_EQ(IPMICMD_AMIInitFlash(&s, params, reply, 100000), 0);
  EXPECT_EQ(reply[0], 0);
  // The erase block size is a 24-bit little-endian field at parameter byte 24, one further on in
  // the reply because of the completion code: 00 00 01 gives 0x10000.
  EXPECT_EQ(reply[1 + 24] | reply[1 + 25] << 8 | reply[1 + 26] << 16, 0x10000) << "erase block";

  std::vector<uint8_t> b(kUploadBlockSize, 0);
  // The offset in the first four bytes stays 0. The CRC covers only the data after it and is
  // stored right behind that data.
  for (size_t i = 0; i < kUploadDataSize; ++i) b[4 + i] = uint8_t(i * 7);
  uint32_t c = crc(&b[4], kUploadDataSize);
  std::memcpy(&b[4 + kUploadDataSize], &c, 4);  // little-endian host
  EXPECT_EQ(LIBIPMI_HL_AMIUpgradeBlock(&s, b.data(), 10000), 0);
  b[4 + 100] ^= 1;
  EXPECT_EQ(LIBIPMI_HL_AMIUpgradeBlock(&s, b.data(), 10000), 0x1080) << "CRC does not match";
  // Flips the same bit back, so the data matches its CRC again and the next error comes from the
  // last-block mark alone. That mark lies outside the CRC, which needs no update.
  b[4 + 100] ^= 1;
  b[kUploadBlockSize - 1] = 1;
  EXPECT_EQ(LIBIPMI_HL_AMIUpgradeBlock(&s, b.data(), 10000), 0x10CC) << "offset 0 does not close a sector";

  // Half an image is not an image.
  uint8_t cc = 0xFF;
  EXPECT_EQ(IPMICMD_AMIExitFlash(&s, params, &cc, 20000), 0);
  EXPECT_EQ(cc, 0x81);
  // 32768 is half of the 0x10000 erase block read above.
  EXPECT_EQ(get("flash.last_check"), "size 32768");
  EXPECT_EQ(IPMICMD_AMIResetCard(&s, params, &cc, 5000), 0);
  EXPECT_EQ(cc, 0);
  EXPECT_EQ(get("usb.attached"), "0") << "the controller restarted";
  // The session still closes without error although the restart has detached the medium.
  EXPECT_EQ(LIBIPMI_CloseSession(&s), 0);
}
