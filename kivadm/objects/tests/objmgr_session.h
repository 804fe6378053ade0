// A session of the object manager's client operations in this process, with
// the class catalogue, the real accessors and the stand-in libqzhipm.so.9
// over the simulated controller, on a state of the test's own in a temporary
// folder (removed at the end).
#pragma once

#include "common/testing/temp_dir.h"
#include "objects/map.h"
#include "objects/omapi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace objtest {

class ObjMgrSessionTest : public ::testing::Test {
 protected:
  // Opens the session as the caller. Without a state of its own, the one
  // KIV_SIM_STATE already names (one a parent process made) is used.
  void open(const KivAuthContext& caller, bool ownState = true) {
    if (ownState) {
      kivtest::TempTemplate dir("kivobjXXXXXX");
      ASSERT_NE(mkdtemp(dir), nullptr);
      dir_ = dir;
      setenv("KIV_SIM_STATE", (dir_ + "/controller.state").c_str(), 1);
    }
    caller_ = caller;
    ASSERT_EQ(MapInit(), 0u);
    client_ = ObjMgrGetInterface();
    ASSERT_NE(client_, nullptr);
    ASSERT_EQ(client_->OpenSession(&session_), CIM_STATUS_SUCCESS);
    ASSERT_EQ(client_->SetSessionContext(session_, &caller_), CIM_STATUS_SUCCESS);
  }
  void TearDown() override {
    if (session_ != nullptr) client_->CloseSession(session_);
    MapUninit();
    if (!dir_.empty()) {
      const std::string rm = "rm -rf '" + dir_ + "'";
      if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
    }
  }

  std::string dir_;
  KivAuthContext caller_{};
  const ObjMgrClientInterface* client_ = nullptr;
  ObjMgrSession* session_ = nullptr;
};

}  // namespace objtest
