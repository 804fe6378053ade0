/*
 * Pins the bit packing, struct offsets and byte order that command senders depend on, so a changed
 * layout fails here first.
 */
#include "common/kiv_iana.h"
#include "common/kordi_cmd_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(KordiCmdBuffer, NetFnByteShiftsAndKeepsLun) {
  EXPECT_EQ(kordiNetFnByte(0x00), 0x00);
  EXPECT_EQ(kordiNetFnByte(0x04), 0x10);
  EXPECT_EQ(kordiNetFnByte(0x06), 0x18);
  EXPECT_EQ(kordiNetFnByte(0x30), 0xC0);
  EXPECT_EQ(kordiNetFnByte(0x2E), 0xB8);
  // The function number moves up two bits and the LUN fills the gap: 0x06 << 2 is 0x18, plus 1 is
  // 0x19.
  EXPECT_EQ(kordiNetFnByte(0x06, 1), 0x19);
}

TEST(KordiCmdBuffer, FieldsSitAtTheLibraryOffsets) {
  KordiCmdBuffer b;
  std::memset(&b, 0, sizeof b);
  b.ReqType = KORDI_REQ_TYPE;
  b.RsSA = KORDI_BMC_RSSA;
  b.ReqDataLen = 0x01020304;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&b);
  EXPECT_EQ(p[16], 11);
  EXPECT_EQ(p[20], 0x20);
  EXPECT_EQ(p[24], 0x04);  // little-endian host, as the library expects
  EXPECT_EQ(p[27], 0x01);
}

TEST(KivIana, ThreeBytesLeastSignificantFirst) {
  uint32_t back = uint32_t(kivIanaByte(0)) | uint32_t(kivIanaByte(1)) << 8 | uint32_t(kivIanaByte(2)) << 16;
  EXPECT_EQ(back, kKivIanaEnterpriseNumber);
#if KIV_IANA_ENTERPRISE_NUMBER == 32473
  // 32473 is 0x7ED9, so the low byte 0xD9 comes first.
  EXPECT_EQ(kivIanaByte(0), 0xD9);
  EXPECT_EQ(kivIanaByte(1), 0x7E);
  EXPECT_EQ(kivIanaByte(2), 0x00);
#endif
}
