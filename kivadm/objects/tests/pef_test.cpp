// The platform event filter provider over a filter table double: the display
// mapping (built once), the action bit field edits and the statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/provider/base_provider.h"
#include "objects/provider/pef.h"

namespace {

// Stands in for the controller's filter table with one global struct, because the accessors are
// plain function pointers and carry no context of their own. The fixture resets that struct and
// the provider's state before each test, then passes calls with a display index through the
// provider to the accessors, which receive the controller's filter number. Tests compare the
// status, the returned text and the ordered log of writes.
struct FilterDouble {
  std::map<uint32_t, bool> displayable;  // filters the controller has
  std::map<uint32_t, uint32_t> action;
  bool actionFails = false;
  int displayableCalls = 0;
  std::vector<std::string> writes;
};
FilterDouble g_f;

uint32_t getDisplayable(uint32_t n, char* buffer, uint16_t size) {
  ++g_f.displayableCalls;
  auto it = g_f.displayable.find(n);
  // The failure for an unknown number is what ends the provider's scan, whereas a hidden filter
  // succeeds with "0" and is skipped.
  if (it == g_f.displayable.end()) return 1;
  snprintf(buffer, size, "%s", it->second ? "1" : "0");
  return 0;
}
uint32_t getAction(uint32_t n, char* buffer, uint16_t size) {
  // Only reads fail under this flag; setAction still succeeds, so a failing set of the action must
  // come from the read before it.
  if (g_f.actionFails) return 1;
  snprintf(buffer, size, "%u", g_f.action[n]);
  return 0;
}
uint32_t setAction(uint32_t n, const char* value) {
  g_f.writes.push_back("action " + std::to_string(n) + "=" + value);
  g_f.action[n] = static_cast<uint32_t>(strtoul(value, nullptr, 10));
  return 0;
}
uint32_t getEnabled(uint32_t n, char* buffer, uint16_t size) {
  // The text carries the filter number, so a result such as "e3" shows which filter a display
  // index reached.
  snprintf(buffer, size, "e%u", n);
  return 0;
}
uint32_t setEnabled(uint32_t n, const char* value) {
  g_f.writes.push_back("enabled " + std::to_string(n) + "=" + value);
  return 0;
}
uint32_t getName(uint32_t n, char* buffer, uint16_t size) {
  snprintf(buffer, size, "filter %u", n);
  return 0;
}
uint32_t getKeyValue(uint32_t, char*, uint16_t) { return 1; }  // a stub that always fails

// The state receives no row count, so the row of nulls marks the end. Row order matters too:
// instances list their properties in it. A null setter makes the property read-only.
const IndexedPropertyRow kTable[] = {
    {"FilterAction", getAction, setAction},   {"FilterEnabled", getEnabled, setEnabled},
    {"FilterName", getName, nullptr},         {"FilterKeyValue", getKeyValue, nullptr},
    {"Displayable", getDisplayable, nullptr}, {nullptr, nullptr, nullptr},
};

class PefTest : public testing::Test {
 protected:
  void SetUp() override {
    g_f = FilterDouble();
    // Filters 2 and 4 are hidden, so display indexes 1, 2 and 3 stand for filters 1, 3 and 5.
    for (uint32_t n = 1; n <= 5; ++n) g_f.displayable[n] = n != 2 && n != 4;
    state = PefState{kTable, {}, 0, 0};
    memset(&record, 0, sizeof record);
    record.rights = &all;
  }
  // The index is text so that tests can also pass malformed keys such as "2x" or an empty one.
  std::string p(const char* index) { return std::string("OEM_ORVO_PEF.FilterIndex=") + index; }
  CIM_STATUS get(const char* index, const char* name, std::string* value = nullptr) {
    // Zeroed so that the copy below is a valid string even when the call fails without writing.
    char buffer[256] = {};
    const CIM_STATUS s = MePefStateGetProperty(&state, &record, p(index).c_str(), name, sizeof buffer, buffer);
    if (value) *value = buffer;
    return s;
  }
  CIM_STATUS set(const char* index, const char* name, const char* value) {
    return MePefStateSetProperty(&state, &record, p(index).c_str(), name, value);
  }
  PefState state;
  KivAuthContext all = {0xFFFFFFFFu, 0, 1};
  KivAuthContext readOnly = {0x1, 0, 1};
  ProviderRecord record;
};

TEST_F(PefTest, MappingSkipsHiddenFiltersAndIsBuiltOnce) {
  uint8_t index = 0;
  ASSERT_EQ(MePefStateLookup(&state, p("2").c_str(), &index), 0u);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(state.maxIndex, 3u);
  // The mapping is zero-based: the filter for display index i is at i - 1.
  EXPECT_EQ(state.mapping[0], 1u);
  EXPECT_EQ(state.mapping[1], 3u);
  EXPECT_EQ(state.mapping[2], 5u);
  const int calls = g_f.displayableCalls;
  EXPECT_EQ(calls, 6);  // filters 1..5 and the one that ends the scan
  const struct {
    const char* key;
    CIM_STATUS status;
    uint8_t index;
  } cases[] = {{"1", 0, 1}, {"3", 0, 3},  {"0x02", 0, 2}, {"4", 6, 0},
               {"0", 6, 0}, {"2x", 6, 0}, {"", 6, 0},     {"0x", 6, 0}};
  for (const auto& c : cases) {
    // Reset each round, so the check below shows that a failed lookup stores no index.
    index = 0;
    EXPECT_EQ(MePefStateLookup(&state, p(c.key).c_str(), &index), c.status) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  // A key name in the wrong case, a second key or no key at all gives 4, unlike the 6 for a bad
  // index value.
  EXPECT_EQ(MePefStateLookup(&state, "OEM_ORVO_PEF.filterindex=1", &index), 4u);
  EXPECT_EQ(MePefStateLookup(&state, "OEM_ORVO_PEF.FilterIndex=1,X=2", &index), 4u);
  EXPECT_EQ(MePefStateLookup(&state, "OEM_ORVO_PEF", &index), 4u);
  g_f.displayable[4] = true;  // not seen by a running process
  EXPECT_EQ(MePefStateLookup(&state, p("4").c_str(), &index), 6u);
  EXPECT_EQ(g_f.displayableCalls, calls);
  std::string value;
  EXPECT_EQ(get("2", "FilterName", &value), 0u);
  EXPECT_EQ(value, "filter 3");
  // FilterIndex has no accessor row; it reads back the display index 2, not filter number 3.
  EXPECT_EQ(get("2", "FilterIndex", &value), 0u);
  EXPECT_EQ(value, "2");
}

TEST_F(PefTest, ActionBitField) {
  // Bit 0 is the alert flag and bits 1 to 3 stand for actions 1 to 3, the lowest set bit winning:
  // 7 has bits 1 and 2 set and reads as action 1, 12 has bits 2 and 3 and reads as 2.
  const struct {
    uint32_t field;
    const char* action;
    const char* alerts;
  } reads[] = {{7, "1", "1"}, {12, "2", "0"}, {1, "0", "1"}, {8, "3", "0"}, {0, "0", "0"}};
  for (const auto& r : reads) {
    g_f.action[3] = r.field;
    std::string value;
    EXPECT_EQ(get("2", "FilterAction", &value), 0u);
    EXPECT_EQ(value, r.action) << r.field;
    EXPECT_EQ(get("2", "EnableAlerts", &value), 0u);
    EXPECT_EQ(value, r.alerts) << r.field;
  }
  // An action write keeps bit 0 and drops the rest: 0x31 with action 3 becomes 1 + 8 = 9. Action 7
  // is out of range and leaves just the alert bit. An alert write keeps the action bits, and is
  // skipped when the flag already has the wanted value.
  const struct {
    const char* property;
    uint32_t before;
    const char* value;
    const char* written;  // null: no write
  } writes[] = {
      {"FilterAction", 0x31, "3", "9"}, {"FilterAction", 0x31, "0", "1"},    {"FilterAction", 0x0, "2", "4"},
      {"FilterAction", 0x3, "7", "1"},  {"EnableAlerts", 0x1, "1", nullptr}, {"EnableAlerts", 0x3, "0", "2"},
      {"EnableAlerts", 0x4, "1", "5"},  {"EnableAlerts", 0x4, "0", nullptr},
  };
  for (const auto& w : writes) {
    g_f.action[5] = w.before;
    g_f.writes.clear();
    EXPECT_EQ(set("3", w.property, w.value), 0u) << w.property << " " << w.value;
    if (w.written) {
      EXPECT_EQ(g_f.writes, std::vector<std::string>{std::string("action 5=") + w.written});
    } else {
      EXPECT_TRUE(g_f.writes.empty());
    }
  }
  g_f.actionFails = true;
  EXPECT_EQ(get("1", "FilterAction"), 1u);
  EXPECT_EQ(get("1", "EnableAlerts"), 1u);
  // Both sets need the old field to merge into, so a failed read fails them.
  EXPECT_EQ(set("1", "FilterAction", "1"), 1u);
  EXPECT_EQ(set("1", "EnableAlerts", "1"), 1u);
}

TEST_F(PefTest, StatusesAndInstance) {
  EXPECT_EQ(set("1", "FilterIndex", "2"), 7u);
  EXPECT_EQ(set("1", "FilterName", "x"), 1u);
  EXPECT_EQ(set("4", "FilterEnabled", "1"), 6u);
  EXPECT_EQ(get("1", "Nope"), 6u);
  std::string value = "x";
  // Unlike a failed FilterAction read, this one reports success with an empty value.
  EXPECT_EQ(get("1", "FilterKeyValue", &value), 0u);  // its stub accessor always fails
  EXPECT_EQ(value, "");
  record.rights = &readOnly;
  EXPECT_EQ(set("1", "FilterEnabled", "1"), 2u);
  record.rights = nullptr;
  EXPECT_EQ(get("1", "FilterName"), 4u);
  record.rights = &all;

  g_f.action[3] = 3;
  // Raw bytes need the alignment of Instance before one can be built in them.
  alignas(Instance) static uint8_t buffer[4096];
  Instance* inst = ObjMgrInitInstance(buffer, sizeof buffer);
  ASSERT_EQ(MePefStateGetInstance(&state, &record, p("2").c_str(), nullptr, inst), 0u);
  std::vector<std::string> pairs;
  for (uint32_t i = 0; i < inst->propertyCount; ++i) {
    pairs.push_back(std::string(inst->table[i]->name) + "=" + inst->table[i]->value);
  }
  EXPECT_EQ(pairs, (std::vector<std::string>{"FilterIndex=2", "FilterAction=1", "FilterEnabled=e3",
                                             "FilterName=filter 3", "FilterKeyValue=", "Displayable=1"}));

  g_f.writes.clear();
  g_f.action[1] = 0;
  EXPECT_EQ(MePefStateModifyInstance(&state, &record, p("1").c_str(), "FilterEnabled=1,FilterAction=2"), 0u);
  // The action is written first although the text names FilterEnabled first; action 2 on an empty
  // field is bit 2, hence 4.
  EXPECT_EQ(g_f.writes, (std::vector<std::string>{"action 1=4", "enabled 1=1"}));
  EXPECT_EQ(MePefStateModifyInstance(&state, &record, p("1").c_str(), "EnableAlerts=1"), 4u);
  EXPECT_EQ(MePefStateModifyInstance(&state, &record, p("1").c_str(), "FilterName=x"), 1u);
  record.rights = nullptr;
  EXPECT_EQ(MePefStateModifyInstance(&state, &record, p("1").c_str(), "FilterEnabled=1"), 4u);
}

TEST_F(PefTest, NoControllerLeavesNoIndex) {
  g_f.displayable.clear();
  uint8_t index = 0;
  EXPECT_EQ(MePefStateLookup(&state, p("1").c_str(), &index), 6u);
  // A scan that finds no filter still counts as done.
  EXPECT_EQ(state.initialized, 1u);
  EXPECT_EQ(state.maxIndex, 0u);
}

TEST_F(PefTest, ScanStopsAtSixtyThreeDisplayedFilters) {
  for (uint32_t n = 1; n <= 80; ++n) g_f.displayable[n] = true;
  EXPECT_EQ(MePefStateInit(&state), 0u);
  EXPECT_EQ(state.maxIndex, 63u);
  EXPECT_EQ(state.mapping[62], 63u);
  // All 80 filters are displayable, so the limit ends the scan here and the entry after the 63rd
  // stays zero.
  EXPECT_EQ(state.mapping[63], 0u);
}

}  // namespace
