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

// The held request holds "adalock" while this process waits for
// "g_ada_lock": run with private locks so that no other process's scan can
// take part in the wait.
TEST_F(LifecycleTest, RequestHeldPastTheRescanWait) {
  auto a = sim().addAdapter("sg0", Form::Havrest48xx);
  hvsim::Reply r;
  r.data.assign(64, 1);
  a->scripted[0xF002] = r;
  int failures = hvtest::inPrivateTmp([&] {
    int bad = 0;
    if (HV_API_Initialize() != 0) return 100;
    a->hold = true;  // the adapter holds the next request until released
    HV_STATUS held = 99;
    std::thread t([&] {
      uint8_t count = 0, cfg[64];
      held = HV_Adapter_GetConfig(0, &count, cfg);
    });
    while (a->held.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bad += HV_API_RescanAdapter() != 1;  // users did not leave in time
    uint8_t cfg[64] = {0};
    bad += HV_Adapter_SetConfig(0, cfg) != 187;  // a call with a reference
    bad += HV_BBU_SetStatus(0, 1) != 13;         // a call without one sees no adapter
    bad += HV_Adapter_GetCount() != 0;
    a->hold = false;
    t.join();
    bad += held != 0;
    bad += HV_API_GetRescanCount(1) != 0;
    bad += HV_Adapter_GetCount() != 1;
    bad += HV_API_RescanAdapter() != 0;
    HV_API_Finalize();
    return bad;
  });
  if (failures < 0) KIV_SKIP_UNLESS_REQUIRED("no private mount and IPC namespaces here (root is needed)");
  EXPECT_EQ(failures, 0);
}

}  // namespace
