// The full lifecycle: hot-plug and rescan, a request held past the rescan's
// wait, finalise and initialise again with every module.
#include <chrono>
#include <thread>

#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

class LifecycleTest : public hvtest::Fixture {};

TEST_F(LifecycleTest, HotPlugRescanAndReinitialise) {
  auto a = sim().addAdapter("sg0", Form::Havrest48xx);
  a->model = std::make_shared<hvsim::DiskModel>();
  a->flash = std::make_shared<hvsim::FlashModel>();
  ASSERT_EQ(HV_API_Initialize(), 0u);
  ASSERT_EQ(HV_Adapter_GetCount(), 1);
  EXPECT_NE(FlashFunctionMNT_getFlash(0)->flash, FlashFunctionMNT_getFlash(5)->flash);
  uint8_t got = 0, rows[64 * 2];
  EXPECT_EQ(HV_EVT_GetEvent(0, 2, &got, rows), 0u);  // event module made on the first call
  EXPECT_TRUE(EventManagement_getEvent(0)->active);
  InfoSpec s;
  s.tag = 9;
  sim().addAdapter("sg1", Form::QB30xx, s);  // hot-added node
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  EXPECT_EQ(HV_Adapter_GetCount(), 2);
  EXPECT_EQ(HV_API_GetRescanCount(0), 1);
  EXPECT_NE(FlashFunctionMNT_getFlash(1)->flash, FlashFunctionMNT_getFlash(5)->flash);
  EXPECT_EQ(HV_API_Finalize(), 0u);
  EXPECT_EQ(FlashFunctionMNT_getFlash(0)->flash, FlashFunctionMNT_getFlash(5)->flash);
  EXPECT_EQ(HV_EVT_GetEvent(0, 2, &got, rows), 13u);
  EXPECT_EQ(sim().openFds(), 0);
  ASSERT_EQ(HV_API_Initialize(), 0u);
  EXPECT_EQ(HV_Adapter_GetCount(), 2);
  EXPECT_EQ(HV_API_GetRescanCount(0), 0);
  EXPECT_EQ(HV_EVT_GetEvent(0, 2, &got, rows), 0u);
}

TEST_F(LifecycleTest, RequestHeldPastTheRescanWait) {
  auto a = sim().addAdapter("sg0", Form::Havrest48xx);
  hvsim::Reply r;
  r.data.assign(64, 1);
  a->scripted[0xF002] = r;
  ASSERT_EQ(HV_API_Initialize(), 0u);
  a->latencyUs = 300000;  // the adapter holds the next request for 300 ms
  HV_STATUS held = 99;
  std::thread t([&] {
    uint8_t count = 0, cfg[64];
    held = HV_Adapter_GetConfig(0, &count, cfg);
  });
  while (a->held.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(HV_API_RescanAdapter(), 1u);  // users did not leave in time
  uint8_t cfg[64] = {0};
  EXPECT_EQ(HV_Adapter_SetConfig(0, cfg), 187u);  // a call with a reference
  EXPECT_EQ(HV_BBU_SetStatus(0, 1), 13u);          // a call without one sees no adapter
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  t.join();
  EXPECT_EQ(held, 0u);
  a->latencyUs = 0;
  EXPECT_EQ(HV_API_GetRescanCount(1), 0);
  EXPECT_EQ(HV_Adapter_GetCount(), 1);
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
}

}  // namespace
