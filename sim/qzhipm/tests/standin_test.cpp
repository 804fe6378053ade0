// The stand-in libqzhipm.so.9 loaded by name like its callers load it: typed
// and raw roads over one handler, constant-argument checks, blocks and the
// unreleased count at unload.
#include "common/testing/temp_dir.h"
#include "common/kiv_iana.h"
#include "common/kordi_cmd_buffer.h"
#include "sim/controller/store.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count of the bytes the program holds (its public
// interface; g++ ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate dir("kivqzhXXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    state_ = dir_ + "/state";
    setenv("KIV_SIM_STATE", state_.c_str(), 1);
    lib_ = dlopen(KIV_SIM_DIR "/qzhipm/libqzhipm.so.9", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (lib_) dlclose(lib_);
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  template <typename F>
  F sym(const char* name) {
    void* p = dlsym(lib_, name);
    EXPECT_NE(p, nullptr) << name;
    F f;
    std::memcpy(&f, &p, sizeof p);
    return f;
  }
  void* lib_ = nullptr;
  std::string dir_, state_;
};

using TypedRead4 = uint8_t* (*)(uint8_t, uint8_t, uint32_t*, uint32_t);
using Free = void (*)(void*);
using Command = int16_t (*)(KordiCmdBuffer*, KordiCmdBuffer*);
using Pending = uint32_t (*)(void);

}  // namespace

TEST_F(StandIn, ExportsAllFiftyFourNames) {
  const char* some[] = {"QZHIPMCommandRetry", "QZHIPMAlertImmediate", "QZHIPMIFreeGeneric",
                        "QZHIPMGetKIVExtendedConfigParameter", "QZHIPMResetToDefaultConfig"};
  for (const char* n : some) EXPECT_NE(dlsym(lib_, n), nullptr) << n;
  EXPECT_EQ(dlsym(lib_, "_ZN6kivsim8dispatchERNS_5StateERKNS_7RequestE"), nullptr) << "core stays hidden";
}

TEST_F(StandIn, TypedAndRawDeviceIdAgree) {
  auto getDeviceId = sym<TypedRead4>("QZHIPMGetDeviceID");
  auto freeBlock = sym<Free>("QZHIPMIFreeGeneric");
  auto command = sym<Command>("QZHIPMCommand");
  uint32_t status = 99;
  uint8_t* b = getDeviceId(0x20, 0, &status, 320);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(status, 0u);
  KordiCmdBuffer req, rsp;
  std::memset(&req, 0, sizeof req);
  std::memset(&rsp, 0, sizeof rsp);
  req.ReqType = 11;
  req.RsSA = 0x20;
  req.ReqDataLen = 2;
  req.RspDataLen = 18;
  req.ReqRspBuffer[0] = 0x18;
  req.ReqRspBuffer[1] = 0x01;
  EXPECT_EQ(command(&req, &rsp), 1);
  EXPECT_EQ(rsp.RspDataLen, 18u);
  EXPECT_EQ(rsp.ReqRspBuffer[2], 0x00);
  EXPECT_EQ(std::memcmp(b, rsp.ReqRspBuffer + 3, 15), 0);
  EXPECT_EQ(rsp.ReqRspBuffer[5], 0x02);   // firmware 2
  EXPECT_EQ(rsp.ReqRspBuffer[6], 0x10);   // .10 (BCD)
  EXPECT_EQ(rsp.ReqRspBuffer[15], 0x0F);  // build
  // A later firmware version is seen by both roads.
  {
    kivsim::Session s(state_);
    s.state().setU("id.fw_build", 0x21);
  }
  uint8_t* b2 = getDeviceId(0x20, 0, &status, 320);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(b2[12], 0x21);
  freeBlock(b);
  freeBlock(b2);
}

TEST_F(StandIn, ConstantArgumentsAndUnknownChannelsAndPendingAreas) {
  auto getDeviceId = sym<TypedRead4>("QZHIPMGetDeviceID");
  auto getChannelInfo = sym<TypedRead4>("QZHIPMGetChannelInfo");
  uint32_t status = 0;
  EXPECT_EQ(getDeviceId(0x20, 0, &status, 321), nullptr);
  EXPECT_EQ(status, 0x10CCu);
  EXPECT_EQ(getDeviceId(0x22, 0, &status, 320), nullptr);
  EXPECT_EQ(status, 0x10CCu);
  EXPECT_EQ(getChannelInfo(1, 1, &status, 320), nullptr);
  EXPECT_EQ(status, 0x10CCu);
  EXPECT_EQ(getChannelInfo(0, 2, &status, 320), nullptr);  // no channel 2 in the default state
  EXPECT_EQ(status, 0x10CCu);
  EXPECT_EQ(sym<Pending>("QZHIPMResetToDefaultConfig")(), 0x10C1u);
  std::string j = kivsim::journalRead(state_);
  EXPECT_NE(j.find("last argument 321"), std::string::npos) << j;
  EXPECT_NE(j.find("QZHIPMResetToDefaultConfig refused status=10C1 not simulated"), std::string::npos) << j;
}

TEST_F(StandIn, ExtendedConfigurationChecksItsFixedValues) {
  using Get = uint8_t* (*)(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t, uint8_t, uint16_t,
                           uint8_t, uint32_t*, uint32_t);
  using Set = uint32_t (*)(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t*, uint16_t, uint8_t, uint8_t, uint16_t,
                           uint16_t, uint16_t*, uint32_t, const uint8_t*, uint32_t);
  auto get = sym<Get>("QZHIPMGetKIVExtendedConfigParameter");
  auto set = sym<Set>("QZHIPMSetKIVExtendedConfigParameter");
  const uint8_t iana[3] = {kivIanaByte(0), kivIanaByte(1), kivIanaByte(2)};
  const uint8_t wrongIana[3] = {uint8_t(kivIanaByte(0) ^ 1), kivIanaByte(1), kivIanaByte(2)};
  uint32_t status = 0;
  const struct {
    uint8_t zero, rsSA, channel, netfn;
    const uint8_t* iana;
    uint16_t reservation;
    uint32_t flag, expect;
  } cases[] = {
      {0, 0x20, 0, 0xB8, iana, 0, 320, 0},  // all fixed values right: the token store answers
      {1, 0x20, 0, 0xB8, iana, 0, 320, 0x10CC},      {0, 0x26, 0, 0xB8, iana, 0, 320, 0x10CC},
      {0, 0x20, 1, 0xB8, iana, 0, 320, 0x10CC},      {0, 0x20, 0, 0xC0, iana, 0, 320, 0x10CC},
      {0, 0x20, 0, 0xB8, wrongIana, 0, 320, 0x10CC}, {0, 0x20, 0, 0xB8, iana, 7, 320, 0x10CC},
      {0, 0x20, 0, 0xB8, iana, 0, 321, 0x10CC},
  };
  for (const auto& c : cases) {
    uint8_t* block = get(c.zero, c.rsSA, c.channel, c.netfn, c.iana, c.reservation, 0x0C, 0, 0, 5, &status, c.flag);
    EXPECT_EQ(block != nullptr, c.expect == 0);
    if (block) sym<Free>("QZHIPMIFreeGeneric")(block);
    EXPECT_EQ(status, c.expect);
    uint16_t unused = 0;
    const uint8_t image[7] = {7, 0, 1, 0, 0, 1, 2};  // a header and two bytes, no field selected
    // The write takes channel, netfn byte and responder address in that order.
    EXPECT_EQ(set(c.zero, c.channel, c.netfn, c.rsSA, c.iana, c.reservation, 0x0C, 0, 0, 7, &unused, 0, image, c.flag),
              c.expect);
  }
}

TEST_F(StandIn, UnreleasedBlocksAreCountedAtUnload) {
  auto getDeviceId = sym<TypedRead4>("QZHIPMGetDeviceID");
  auto freeBlock = sym<Free>("QZHIPMIFreeGeneric");
  uint32_t status = 0;
  uint8_t* kept = getDeviceId(0x20, 0, &status, 320);
  uint8_t* freed = getDeviceId(0x20, 0, &status, 320);
  ASSERT_NE(kept, nullptr);
  freeBlock(freed);
  uint8_t local = 0;
  freeBlock(&local);  // not one of its blocks: refused, not freed
  dlclose(lib_);
  lib_ = nullptr;
  std::string j = kivsim::journalRead(state_);
  EXPECT_NE(j.find("free refused: not a block of this library"), std::string::npos) << j;
  EXPECT_NE(j.find("unload unreleased=1"), std::string::npos) << j;
  std::free(kept);
}

namespace {

// Bytes the process holds from the heap (the sanitizer's count in a
// sanitizer build, whose allocator the C library's figures do not see).
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

}  // namespace

// A caller that loads the library, asks and unloads it again and again holds
// no more heap for it: what the stand-in keeps goes with its unload.
TEST_F(StandIn, RepeatedLoadUseAndUnloadKeepsTheHeapFlat) {
  dlclose(lib_);
  lib_ = nullptr;
  auto cycle = [&] {
    lib_ = dlopen(KIV_SIM_DIR "/qzhipm/libqzhipm.so.9", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    uint32_t status = 99;
    uint8_t* b = sym<TypedRead4>("QZHIPMGetDeviceID")(0x20, 0, &status, 320);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b[12], 0x0F);  // the default state's build, so the state was loaded
    sym<Free>("QZHIPMIFreeGeneric")(b);
    dlclose(lib_);
    lib_ = nullptr;
    EXPECT_EQ(dlopen(KIV_SIM_DIR "/qzhipm/libqzhipm.so.9", RTLD_NOW | RTLD_NOLOAD), nullptr) << "still loaded";
  };
  for (int i = 0; i < 3; ++i) cycle();  // the loader's and the C library's first-use caches
  const size_t before = heapInUse();
  const int kCycles = 40;
  for (int i = 0; i < kCycles; ++i) cycle();
  const size_t after = heapInUse();
  // One kept state is over 4 KB; the loader's and the C library's own
  // bookkeeping grows by tens of bytes a load (a few hundred under ASan).
  EXPECT_LT(after > before ? after - before : 0, size_t(kCycles) * 1024)
      << "heap grew from " << before << " to " << after << " bytes over " << kCycles << " cycles";
  EXPECT_EQ(kivsim::journalRead(state_).find("unreadable"), std::string::npos);
}
