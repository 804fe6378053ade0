// The group accessors when the record cannot be allocated: this binary is
// linked with calloc wrapped, and the wrapper fails while a test asks it to.
// Shows the order of each family's checks: arguments refused before the
// allocation still give 2, accessors that allocate first give 12, and the
// records held by the accessor need no allocation at all.
#include "accessors/group_accessors.h"
#include "table_double.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {
bool g_failCalloc = false;
}

extern "C" void* __real_calloc(size_t n, size_t size);
extern "C" void* __wrap_calloc(size_t n, size_t size) {
  if (g_failCalloc) return nullptr;
  return __real_calloc(n, size);
}

namespace {

class NoMemory : public ::testing::Test {
 protected:
  void SetUp() override { accdouble::install(); }
  void TearDown() override {
    g_failCalloc = false;
    accdouble::uninstall();
  }
};

TEST_F(NoMemory, SettersCheckInTheirFamilysOrder) {
  const std::string long64(64, '1'), key33(33, 'k');
  const struct {
    accdouble::Setter set;
    const char* text;
    AccessorStatus rc;
  } cases[] = {
      {WebserverSetHttpsPortNumber, "443", 12},
      {WebserverSetHttpsPortNumber, long64.c_str(), 2},  // the length check comes first
      {WebserverSetHttpsPortNumber, "0", 12},            // the range only after the allocation
      {WebserverEnable, "x", 2},
      {WebserverEnable, "1", 12},
      {SmtpSetServerIpAddress, "mail", 12},
      {SerialSetEscKey, key33.c_str(), 12},  // the serial shell allocates first
      {SerialEnable, "x", 12},
      {ConsredIEConsoleUsesJavaEnable, "x", 12},
      {ConsredEnable, "x", 2},
      {BbbCfgDisable, "1", 0},  // the configuration disable record needs no allocation
      {LocalCfgDisable, "0", 0},
      {SmclpSetIdleTimeout, "60", 0},  // no record at all
  };
  for (const auto& c : cases) {
    accdouble::clearLog();
    g_failCalloc = true;
    AccessorStatus rc = c.set(c.text);
    g_failCalloc = false;
    EXPECT_EQ(rc, c.rc) << c.text;
    bool sends = rc == 0 && c.set != SmclpSetIdleTimeout;
    EXPECT_EQ(accdouble::writes().size(), sends ? 1u : 0u) << c.text;
  }
}

TEST_F(NoMemory, GettersCheckTheBufferFirst) {
  char buffer[300] = "untouched";
  const struct {
    accdouble::Getter get;
    uint16_t length;
    AccessorStatus rc;
  } cases[] = {
      {WebserverGetHttpsPortNumber, 3, 2},
      {WebserverGetHttpsPortNumber, 6, 12},
      {SerialGetEscKey, 0, 12},
      {LocalCfgDisabled, 2, 0},
  };
  for (const auto& c : cases) {
    g_failCalloc = true;
    AccessorStatus rc = c.get(buffer, c.length);
    g_failCalloc = false;
    EXPECT_EQ(rc, c.rc);
  }
  EXPECT_EQ(std::string(buffer), "0");  // only the held record was read
}

}  // namespace
