// Platform event filter and trap destination accessors against the
// in-process interface table double: index limits, the display rule table,
// action and enabled state, IPv4 and IPv6 destinations and their policy
// entries.
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "ipmi/areas/ipmi_pet_pef.h"
#include "system_double.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using sysdouble::state;

// Puts the interface table double in place for each test. Through state() a test plants entries,
// makes a numbered slot fail and looks at the logged calls.
class Pef : public ::testing::Test {
 protected:
  void SetUp() override { sysdouble::install(); }
  void TearDown() override { sysdouble::uninstall(); }
};

// Entry bytes are numbered 1 to 20: severity 4, sensor type 7, trigger 9.
void setEntry(int filter, uint8_t severity, uint8_t sensorType, uint8_t trigger) {
  // The remaining bytes stay zero. Subtracting 1 below turns the entry's own numbering into vector
  // indexes.
  std::vector<uint8_t> e(20);
  e[4 - 1] = severity;
  e[7 - 1] = sensorType;
  e[9 - 1] = trigger;
  e[8 - 1] = 1;  // a sensor number
  state().pefEntry[filter] = e;
}

// The rule is a plain function of three bytes, so this test needs no fixture. Several rows differ
// from a neighbour in one input: severity 0x02 with sensor 0x15 is shown for trigger 0xF0 but not
// for 0x70.
TEST(PefRule, DisplayTable) {
  struct {
    uint8_t severity, sensor, trigger;
    int shown;
  } cases[] = {
      {0x04, 0x07, 0x01, 0}, {0x04, 0x15, 0xF0, 0}, {0x02, 0x15, 0xF0, 1}, {0x02, 0x15, 0x70, 0},
      {0x02, 0x07, 0xF0, 0}, {0x08, 0x07, 0x81, 1}, {0x08, 0x08, 0x81, 1}, {0x08, 0x01, 0x81, 0},
      {0x08, 0x01, 0x01, 1}, {0x10, 0x02, 0x6F, 1}, {0x20, 0x0C, 0xEF, 0},
  };
  for (auto& c : cases)
    EXPECT_EQ(PefDisplayable(c.severity, c.sensor, c.trigger), c.shown)
        << int(c.severity) << " " << int(c.sensor) << " " << int(c.trigger);
}

TEST_F(Pef, DisplayableReadsTheEntry) {
  char buffer[4];
  // The same bytes as two rows of the rule table, now taken from a stored entry: sensor type 0x07
  // is shown, 0x01 is not.
  setEntry(3, 0x08, 0x07, 0x81);
  ASSERT_EQ(PefGetFilterDisplayable(3, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "1");
  setEntry(3, 0x08, 0x01, 0x81);
  ASSERT_EQ(PefGetFilterDisplayable(3, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "0");
  ASSERT_EQ(PefGetFilterDisplayable(0, buffer, 2), 0u);  // 0 is accepted here
  EXPECT_EQ(PefGetFilterDisplayable(40, buffer, 2), 2u);
  EXPECT_EQ(PefGetFilterDisplayable(3, buffer, 1), 2u);
  // A failed entry read gives 4 here, not the 11 of the action accessors, and leaves the buffer
  // alone.
  state().fail[23] = true;
  std::strcpy(buffer, "k");
  EXPECT_EQ(PefGetFilterDisplayable(3, buffer, 2), 4u);
  EXPECT_STREQ(buffer, "k");
}

TEST_F(Pef, ActionAndEnabled) {
  char buffer[8];
  // Filters run from 1 to 39 for these accessors, and the empty call log below shows that the
  // check comes before any request.
  for (uint32_t bad : {0u, 40u, 256u}) {
    EXPECT_EQ(PefGetEventFilterAction(bad, buffer, sizeof buffer), 2u);
    EXPECT_EQ(PefSetEventFilterAction(bad, "1"), 2u);
    EXPECT_EQ(PefGetFilterEnabled(bad, buffer, sizeof buffer), 2u);
    EXPECT_EQ(PetGetAlertEnable(bad, buffer, sizeof buffer), 2u);
    EXPECT_EQ(PefGetFilterName(bad, buffer, sizeof buffer), 2u);
  }
  EXPECT_TRUE(state().calls.empty());
  // The enable setter does not check: filter 40 reaches the controller.
  ASSERT_EQ(PefSetFilterEnable(40, "1"), 0u);
  EXPECT_EQ(state().calls.back().user, 40);

  ASSERT_EQ(PefSetFilterEnable(5, "1"), 0u);
  ASSERT_EQ(PefGetFilterEnabled(5, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "1");
  ASSERT_EQ(PefSetEventFilterAction(5, "0"), 0u);  // the action byte carries the enabled bit
  ASSERT_EQ(PefGetFilterEnabled(5, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "0");
  // 0x181 is cut to 0x81: bit 7 is the enabled bit and the low seven bits hold action 1.
  ASSERT_EQ(PefSetEventFilterAction(5, "0x181"), 0u);  // the low 8 bits replace the byte
  EXPECT_EQ(state().pefAction[5], 0x81u);
  // Four bytes are required, enough for three digits and the NUL, although the text here is a
  // single digit.
  EXPECT_EQ(PefGetEventFilterAction(5, buffer, 3), 2u);
  ASSERT_EQ(PefGetEventFilterAction(5, buffer, 4), 0u);
  EXPECT_STREQ(buffer, "1");  // bits 6-0
  EXPECT_EQ(PefSetFilterEnable(5, "yes"), 2u);
  EXPECT_EQ(PefGetFilterKeyValue(5, buffer, sizeof buffer), 1u);
  state().fail[25] = state().fail[24] = true;
  EXPECT_EQ(PefGetEventFilterAction(5, buffer, 4), 11u);
  EXPECT_EQ(PefSetEventFilterAction(5, "1"), 11u);
}

TEST_F(Pef, FilterName) {
  char buffer[64];
  setEntry(2, 0x08, 0x01, 0x01);
  EXPECT_EQ(PefGetFilterName(2, buffer, 63), 2u);
  EXPECT_TRUE(state().calls.empty());
  ASSERT_EQ(PefGetFilterName(2, buffer, 64), 0u);
  // The name is the controller layer's name of the entry in bytes 1 to 20.
  PefFilterRecord record{};
  // Byte 0 of the record stays zero, so that indexes 1 to 20 agree with the entry's numbering.
  std::memcpy(record.bytes + 1, state().pefEntry[2].data(), 20);
  EXPECT_STREQ(buffer, CPDCGetPEFName(&record));
  // Without this, two empty names would pass the comparison above.
  EXPECT_GT(std::strlen(buffer), 0u);
  state().fail[23] = true;
  EXPECT_EQ(PefGetFilterName(2, buffer, 64), 4u);
}

TEST_F(Pef, TrapDestinations) {
  char buffer[64];
  // The width is fixed by the address family, 33 bytes for IPv4 and 40 for IPv6, even though the
  // answer is one digit. It comes from the index itself, without a call.
  EXPECT_EQ(PetGetEventIndex(3, buffer, 32), 2u);
  ASSERT_EQ(PetGetEventIndex(3, buffer, 33), 0u);
  EXPECT_STREQ(buffer, "3");
  EXPECT_EQ(PetGetEventIndex(5, buffer, 33), 2u);
  ASSERT_EQ(PetIpv6GetEventIndex(4, buffer, 40), 0u);
  EXPECT_STREQ(buffer, "4");
  EXPECT_EQ(PetIpv6GetEventIndex(4, buffer, 39), 2u);
  EXPECT_TRUE(state().calls.empty());

  // Octets are not range checked here but cut to 8 bits: 300 - 256 = 44.
  ASSERT_EQ(PetSetDestinationAddress(1, "300.1.2.3"), 0u);
  ASSERT_EQ(PetGetDestinationAddress(1, buffer, 33), 0u);
  EXPECT_STREQ(buffer, "44.1.2.3");
  EXPECT_EQ(PetSetDestinationAddress(1, "1.2.3"), 14u);
  // This text is 34 characters long and has three parts. Three parts alone give 14, as above, so
  // the 2 shows that the length is checked first.
  EXPECT_EQ(PetSetDestinationAddress(1, (std::string(30, '1') + ".2.3").c_str()), 2u);
  EXPECT_EQ(PetSetDestinationAddress(5, "1.2.3.4"), 2u);
  EXPECT_EQ(PetGetDestinationAddress(1, buffer, 32), 2u);

  ASSERT_EQ(PetIpv6SetDestinationAddress(2, "fd00::1"), 0u);
  ASSERT_EQ(PetIpv6GetDestinationAddress(2, buffer, 40), 0u);
  EXPECT_STREQ(buffer, "fd00::1");
  // Forty characters are too many and 39 are accepted, even when they do not form an address.
  EXPECT_EQ(PetIpv6SetDestinationAddress(2, std::string(40, 'a').c_str()), 2u);
  EXPECT_EQ(PetIpv6SetDestinationAddress(2, std::string(39, 'a').c_str()), 0u);
  EXPECT_EQ(PetIpv6SetDestinationAddress(0, "::1"), 2u);

  // IPv4 destination i uses policy entry i, IPv6 destination i entry i + 4.
  state().calls.clear();
  ASSERT_EQ(PetIpv6SetAlertEnable(2, "1"), 0u);
  ASSERT_EQ(PetSetAlertEnable(2, "0"), 0u);
  // Destination 2 gives 2 + 4 = 6 for IPv6 and plain 2 for IPv4.
  EXPECT_EQ(state().calls[0].user, 6);
  EXPECT_EQ(state().calls[1].user, 2);
  // The same index holds opposite states in the two families, so neither write may have touched
  // the other's entry.
  ASSERT_EQ(PetIpv6GetAlertEnable(2, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "1");
  ASSERT_EQ(PetGetAlertEnable(2, buffer, 2), 0u);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(PetSetAlertEnable(2, "on"), 2u);
  state().fail[51] = state().fail[283] = true;
  EXPECT_EQ(PetSetDestinationAddress(1, "1.2.3.4"), 11u);
  EXPECT_EQ(PetIpv6GetDestinationAddress(2, buffer, 40), 11u);
}

}  // namespace
