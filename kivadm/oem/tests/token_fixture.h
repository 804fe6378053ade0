// Base of the tests over the token-call double: a fresh double and a table
// around it for each case; no block may be left out at the end.
#pragma once

#include "fake_tokens.h"

#include <gtest/gtest.h>

#include <memory>

namespace faketok {

class TokenTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { EXPECT_EQ(lib().blocksOut, 0) << "every block is given back"; }
  // A new double and table, as at the start of a case.
  void fresh() {
    reset();
    t_ = std::make_unique<Table>();
  }
  KivIpmi* t() { return &t_->table; }
  std::unique_ptr<Table> t_;
};

}  // namespace faketok
