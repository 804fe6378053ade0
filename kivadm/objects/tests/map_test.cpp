// Start and stop of the layer over the controller binding double.
#include <gtest/gtest.h>

#include "kivcommon/memmgr.h"
#include "objects/map.h"
#include "objects/omapi.h"
#include "objects/omstate.h"
#include "objects/tests/doubles.h"

namespace {

class MapTest : public testing::Test {
 protected:
  void SetUp() override {
    g_catalogue.reset();
    g_fwcore = FwcoreDouble();
  }
  void TearDown() override { MapUninit(); }
};

TEST_F(MapTest, AFailedBindingIsUndoneAndTheStartCanBeRetried) {
  // The binding's statuses: not present, interface not ready, command failed,
  // library missing, memory.
  for (uint32_t failure : {20u, 22u, 11u, 23u, 12u}) {
    SCOPED_TRACE(failure);
    g_fwcore = FwcoreDouble();
    g_fwcore.initResult = failure;
    EXPECT_EQ(MapInit(), failure);
    EXPECT_EQ(g_fwcore.initCalls, 1);
    EXPECT_EQ(g_fwcore.uninitCalls, 1);  // what the binding got is released
    EXPECT_EQ(pObjMgr, nullptr);
    // The memory manager was stopped again: it can be started afresh.
    ASSERT_EQ(MemMgrInit(), 0);
    ASSERT_EQ(MemMgrUninit(), 0);
    // A session cannot be had while the start fails; each try starts again.
    ObjMgrSession* session = nullptr;
    EXPECT_EQ(ObjMgrGetInterface()->OpenSession(&session), CIM_STATUS_FAILED);
    EXPECT_EQ(session, nullptr);
    EXPECT_EQ(g_fwcore.initCalls, 2);
    // Stopping a layer that never started touches nothing.
    EXPECT_EQ(MapUninit(), 0u);
    EXPECT_EQ(g_fwcore.uninitCalls, 2);
  }
  g_fwcore = FwcoreDouble();
  ASSERT_EQ(MapInit(), 0u);
  EXPECT_NE(pObjMgr, nullptr);
  ObjMgrSession* session = nullptr;
  EXPECT_EQ(ObjMgrGetInterface()->OpenSession(&session), CIM_STATUS_SUCCESS);
  EXPECT_EQ(g_fwcore.initCalls, 1);  // the open found the layer started
  EXPECT_EQ(ObjMgrGetInterface()->CloseSession(session), CIM_STATUS_SUCCESS);
}

TEST_F(MapTest, AMemoryManagerThatCannotStartAnswers12300) {
  ASSERT_EQ(MemMgrInit(), 0);  // taken by someone else
  EXPECT_EQ(MapInit(), CIM_STATUS_MEMMGR_FAILED);
  EXPECT_EQ(g_fwcore.initCalls, 0);
  ASSERT_EQ(MemMgrUninit(), 0);
  EXPECT_EQ(MapInit(), 0u);
}

TEST_F(MapTest, StartAndStopRunOnce) {
  EXPECT_EQ(MapUninit(), 0u);
  EXPECT_EQ(g_fwcore.uninitCalls, 0);
  ASSERT_EQ(MapInit(), 0u);
  ASSERT_EQ(MapInit(), 0u);
  EXPECT_EQ(g_fwcore.initCalls, 1);
  EXPECT_EQ(MapUninit(), 0u);
  EXPECT_EQ(g_fwcore.uninitCalls, 1);
  EXPECT_EQ(g_catalogue.teardownCalls, 1);
  EXPECT_EQ(pObjMgr, nullptr);
  EXPECT_EQ(MapUninit(), 0u);
  EXPECT_EQ(g_fwcore.uninitCalls, 1);
  // A new start after the stop builds everything again.
  ASSERT_EQ(MapInit(), 0u);
  EXPECT_EQ(g_fwcore.initCalls, 2);
  EXPECT_NE(pObjMgr, nullptr);
}

}  // namespace
