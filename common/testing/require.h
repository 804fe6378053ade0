// Skips of tests that need something of the machine (root, an IPv6 loopback,
// a loop device, private namespaces). With KIV_REQUIRE_ALL=1 in the
// environment (the CI run sets it) such a skip fails the test instead, so a
// machine that lost what the suite needs is seen, not passed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace kivtest {

inline bool requireAll() {
  const char* v = getenv("KIV_REQUIRE_ALL");
  return v && strcmp(v, "1") == 0;
}

}  // namespace kivtest

// Leaves the test naming why: a skip, or a failure under KIV_REQUIRE_ALL=1.
#define KIV_SKIP_UNLESS_REQUIRED(reason)                                    \
  do {                                                                      \
    const std::string kivWhy_ = (reason);                                   \
    if (::kivtest::requireAll()) {                                          \
      GTEST_FAIL() << "KIV_REQUIRE_ALL=1 and this test lacks: " << kivWhy_; \
    } else {                                                                \
      GTEST_SKIP() << kivWhy_;                                              \
    }                                                                       \
  } while (0)

// Root, or the skip (failure) above naming why root is needed.
#define KIV_REQUIRE_ROOT(reason)                          \
  do {                                                    \
    if (geteuid() != 0) KIV_SKIP_UNLESS_REQUIRED(reason); \
  } while (0)
