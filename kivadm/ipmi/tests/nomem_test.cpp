// The start when memory runs out: calloc is wrapped at link time
// (-Wl,--wrap=calloc) so the n-th allocation of the layer fails.
#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/table/ipmi_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

extern "C" void* __real_calloc(size_t n, size_t size);

namespace {
int g_failAt = 0;  // 0: never; n: the n-th call from now fails
int g_calls = 0;
}  // namespace

extern "C" void* __wrap_calloc(size_t n, size_t size) {
  if (g_failAt && ++g_calls == g_failAt) return nullptr;
  return __real_calloc(n, size);
}

static void failAt(int n) {
  g_calls = 0;
  g_failAt = n;
}

TEST(StartWithoutMemory, EachAllocationOfTheStartGivesTwelve) {
  // 1 the table, 2 the 80-byte block, 3 the private block, 4 its copy of the
  // block, 5 the library entry table.
  for (int n = 1; n <= 5; ++n) {
    failAt(n);
    EXPECT_EQ(FwcoreInit(), 12u) << n;
    g_failAt = 0;
    if (n >= 3) {
      ASSERT_NE(g_pKivIpmi, nullptr);
      void* slots[KIV_IPMI_SLOT_COUNT];
      std::memcpy(slots, g_pKivIpmi, sizeof slots);
      for (void* s : slots) EXPECT_EQ(s, nullptr) << n;
      EXPECT_EQ(g_pPrivateData, nullptr);
    }
    EXPECT_EQ(FwcoreUninit(), 0u);
    EXPECT_EQ(g_pKivIpmi, nullptr);
  }
}

TEST(StartWithoutMemory, NullTableIsRefused) {
  EXPECT_EQ(KivIpmiInit(nullptr, nullptr), 4u);
  EXPECT_EQ(KivIpmiUninit(nullptr), 4u);
  KivIpmi t;
  std::memset(&t, 0x5A, sizeof t);
  t.pPrivateData = nullptr;
  EXPECT_EQ(KivIpmiUninit(&t), 0u);  // a table whose start failed is only zeroed
  void* slots[KIV_IPMI_SLOT_COUNT];
  std::memcpy(slots, &t, sizeof slots);
  for (void* s : slots) EXPECT_EQ(s, nullptr);
}
