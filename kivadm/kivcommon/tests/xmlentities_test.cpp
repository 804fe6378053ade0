// The shared entity encoder at the edges of the two bounds its callers pass:
// an exact fit (the legacy access library) and a fixed room before each
// character (the remote mode).
#include "kivcommon/xmlentities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XmlEntities, EncodesAtTheEdgeOfEachBound) {
  const struct {
    const char* name;
    std::string text;
    size_t outSize, minRoom;
    bool fits;
    std::string encoded;
  } cases[] = {
      {"exact fit: entity and terminator", "\"", 7, 0, true, "&quot;"},
      {"exact fit: one byte short", "a\"", 7, 0, false, ""},
      {"exact fit: plain text fills the area", std::string(9, 'a'), 10, 0, true, std::string(9, 'a')},
      {"exact fit: one character too many", std::string(10, 'a'), 10, 0, false, ""},
      {"room 7: last character with 7 bytes left", std::string(14, 'a'), 20, 7, true, std::string(14, 'a')},
      {"room 7: a character with 6 bytes left", std::string(15, 'a'), 20, 7, false, ""},
      {"room 7: entity with 7 bytes left", std::string(13, 'a') + "&", 20, 7, true, std::string(13, 'a') + "&amp;"},
      {"every entity", "a\"b<c&d>e'f", 64, 7, true, "a&quot;b&lt;c&amp;d&gt;e&apos;f"},
      {"empty text", "", 1, 0, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out(c.outSize, 'x');
    EXPECT_EQ(kivxml::EncodeEntities(c.text.c_str(), &out[0], c.outSize, c.minRoom), c.fits);
    EXPECT_STREQ(out.c_str(), c.encoded.c_str());
    if (c.fits) {
      std::string back(c.outSize, 'x');
      kivxml::DecodeEntities(out.c_str(), &back[0], c.outSize);
      EXPECT_STREQ(back.c_str(), c.text.c_str());
    }
  }
  char none[1] = {'x'};
  EXPECT_FALSE(kivxml::EncodeEntities("a", none, 0, 0));
  EXPECT_EQ(none[0], 'x');
}

}  // namespace
