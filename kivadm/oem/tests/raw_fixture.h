// Base of the tests over the raw request double: a fresh double and a table
// around it for each case (SetUp may be called again inside a case to start
// over), with the requests it was sent.
#pragma once

#include "fake_raw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace fakeraw {

struct RawTest : ::testing::Test {
  void SetUp() override {
    reset();
    t = std::make_unique<Table>();
  }
  KivIpmi* table() { return &t->table; }
  size_t sent() const { return lib().requests.size(); }
  std::vector<uint8_t> req(size_t i) const { return requestBytes(lib().requests.at(i)); }
  uint32_t rspLen(size_t i) const { return lib().requests.at(i).RspDataLen; }
  // Every request is answered with these data bytes and completion code.
  void answer(const std::vector<uint8_t>& reply, uint8_t cc = 0) {
    lib().responder = [reply, cc](const KordiCmdBuffer&) { return ok(reply, cc); };
  }
  std::unique_ptr<Table> t;
};

}  // namespace fakeraw
