// Test fixture for the layers over the simulated controller's command
// middleware: a controller state of its own in a temporary folder, reached
// through the stand-in libqzhipm.so.9 on the library path; the controller
// interface is released after each case.
#pragma once

#include "sim/controller/middleware.h"
#include "sim_fixture.h"

#include <string>
#include <vector>

class MiddlewareFixture : public SimControllerTest {
 protected:
  MiddlewareFixture() : SimControllerTest("kivmw") {}
  // The command texts the middleware has run.
  std::vector<kivsim::LoggedCommand> log() {
    std::vector<kivsim::LoggedCommand> out;
    edit([&](kivsim::State& s) { out = kivsim::middlewareLog(s); });
    return out;
  }
  void canned(const std::string& prefix, const std::string& reply) {
    edit([&](kivsim::State& s) { kivsim::middlewareAddCanned(s, prefix, reply); });
  }
};
