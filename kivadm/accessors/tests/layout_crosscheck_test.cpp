// Every field descriptor of the accessor families whose groups are extended
// configuration tokens, checked against the controller layer's layout of that
// group: the field at the descriptor's offset starts there, has its width (a
// text: its length width, area and at least its capacity) and, for a field a
// setter writes, the same mask bit. The two were written apart from each
// other, so a wrong offset or mask in either shows here.
#include "accessors/field_lists.h"
#include "oem/kivextgroups.h"

#include <gtest/gtest.h>

namespace {

const AccFieldList* const kLists[] = {
    &accNicLinkFields,     &accLanTuneFields,      &accDnsFields,     &accKivInfoFields,
    &accKivFwUpdateFields, &accAccessPolicyFields, &accTeamingFields, &accKivTimeZoneFields,
    &accIpv6Fields,        &accIpsecFields,        &accIkeFields,     &accIpv6UrlFields,
};

TEST(LayoutCrossCheck, DescriptorsMatchTheGroupLayouts) {
  size_t checked = 0;
  for (const AccFieldList* list : kLists) {
    const KivExtGroup* group = kivExtGroupByToken(list->token);
    ASSERT_NE(group, nullptr) << std::hex << int(list->token);
    ASSERT_GT(list->count, 0u);
    for (size_t i = 0; i < list->count; ++i) {
      const AccField& f = *list->fields[i];
      std::string where = std::string(group->name) + " field " + std::to_string(i) + " at " + std::to_string(f.offset);
      EXPECT_EQ(f.group->recordSize, group->recordSize) << where;
      KivExtPlace place{};
      const KivExtField* ext = kivExtFieldAt(*group->layout, f.offset, &place);
      ASSERT_NE(ext, nullptr) << where;
      EXPECT_EQ(place.offset, f.offset) << where << " (" << ext->name << ")";
      if (f.mask) {
        EXPECT_EQ(ext->mask, f.mask) << where << " (" << ext->name << ")";
      }
      switch (f.kind) {
        case ACC_TEXT:
          EXPECT_EQ(place.width, f.width) << where << " (" << ext->name << ")";
          EXPECT_EQ(place.areaOffset, f.areaOffset) << where << " (" << ext->name << ")";
          EXPECT_LE(f.capacity, place.areaSize) << where << " (" << ext->name << ")";
          break;
        case ACC_IPV4:
          EXPECT_EQ(place.width, 4u) << where;
          break;
        default:
          EXPECT_EQ(place.width, f.width) << where << " (" << ext->name << ")";
          break;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 100u);
}

}  // namespace
