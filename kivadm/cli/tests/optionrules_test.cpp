// The option-combination engine: which rule of a table refuses a word of
// facts, and what it prints.
#include <gtest/gtest.h>

#include <string>

#include "cli/dispatch.h"
#include "cli/optionrules.h"

namespace {

constexpr uint32_t A = 1, B = 2, C = 4, D = 8;

const KivadmOptionRule kRules[] = {
    {A | B, 0, 0, "a and b", nullptr},
    {A, C, 0, "a without c", nullptr},
    {D, 0, A | C, "d with a or c", "second line"},
};

TEST(OptionRules, FirstRuleTheFactsMeetRefuses) {
  struct Case {
    uint32_t facts;
    uint32_t status;
    const char* err;
  } cases[] = {
      {0, 0, ""},
      {B | C, 0, ""},
      {A | B, KIVADM_INVALID_SYNTAX, "ERROR: a and b\n"},      // also meets the second rule
      {A | B | C, KIVADM_INVALID_SYNTAX, "ERROR: a and b\n"},  // none is not asked of the first
      {A, KIVADM_INVALID_SYNTAX, "ERROR: a without c\n"},
      {A | C, 0, ""},  // c rules out the second, d is missing
      {D, 0, ""},      // none of any holds
      {C | D, KIVADM_INVALID_SYNTAX, "ERROR: d with a or c\nERROR: second line\n"},
      {A | C | D, KIVADM_INVALID_SYNTAX, "ERROR: d with a or c\nERROR: second line\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    uint32_t status = KivadmCheckOptionRules(c.facts, kRules);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.facts;
    EXPECT_EQ(err, c.err) << c.facts;
  }
}

}  // namespace
