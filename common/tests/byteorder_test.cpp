/*
 * Pins the byte-order helpers by looking at single stored bytes as well as round trips, so a put
 * and get that were both swapped would not pass, and checks that bounded reading and writing
 * report running out of room.
 */
#include "common/byteorder.h"

#include <gtest/gtest.h>

using namespace wire;

TEST(ByteOrder, RawAccessorsBothOrders) {
  uint8_t b[8];
  putLe32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x44);
  EXPECT_EQ(b[3], 0x11);
  EXPECT_EQ(getLe32(b), 0x11223344u);
  putBe32(b, 0x11223344u);
  EXPECT_EQ(b[0], 0x11);
  EXPECT_EQ(b[3], 0x44);
  EXPECT_EQ(getBe32(b), 0x11223344u);
  putLe64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(getLe64(b), 0x0102030405060708ull);
  putBe64(b, 0x0102030405060708ull);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(getBe64(b), 0x0102030405060708ull);
  putLe24(b, 0xabcdef);
  EXPECT_EQ(getLe24(b), 0xabcdefu);
  EXPECT_EQ(b[0], 0xef);
  putBe24(b, 0xabcdef);
  EXPECT_EQ(getBe24(b), 0xabcdefu);
  EXPECT_EQ(b[0], 0xab);
  putBe16(b, 0xfffe);
  EXPECT_EQ(getBe16(b), 0xfffe);
  // The buffer holds ff fe from putBe16, so the little-endian read gives 0xfeff.
  EXPECT_EQ(getLe16(b), 0xfeff);
}

TEST(ByteOrder, ReaderStopsAtEndAndStaysFailed) {
  const uint8_t b[] = {1, 0, 0, 0, 2, 'a', 'b', 0, 'z'};
  Reader r(b, sizeof b);
  EXPECT_EQ(r.le32(), 1u);
  EXPECT_EQ(r.u8(), 2);
  EXPECT_EQ(r.text(4), "ab");
  EXPECT_TRUE(r.ok());
  // 4 + 1 + 4 bytes have used up all nine.
  EXPECT_EQ(r.le16(), 0);  // only 0 bytes left
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // still failed, nothing read
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteOrder, WriterBoundedAndBuilderPatches) {
  uint8_t b[5] = {};
  Writer w(b, sizeof b);
  w.be16(0x0102).text("xyz", 3);
  EXPECT_TRUE(w.ok());
  // 2 + 3 bytes already fill the five-byte buffer.
  w.u8(9);
  EXPECT_FALSE(w.ok());
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[4], 'z');

  Builder m;
  m.be32(0).text("ab", 4).le16(7);
  // Patched last, when the length is known: 4 + 4 + 2 = 10.
  m.patchBe32(0, uint32_t(m.size()));
  ASSERT_EQ(m.size(), 10u);
  EXPECT_EQ(getBe32(m.data().data()), 10u);
  EXPECT_EQ(m.data()[6], 0);
  EXPECT_EQ(getLe16(m.data().data() + 8), 7);
}
