// The SDO calls of the libqzsgen.so.8 stand-in: the binary form's size rules
// for in-place edits, ownership of held configurations, the read answers,
// binary arrays and malformed binaries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "common/platform/qzsgen.h"
#include "common/platform/qzsupt.h"

namespace {

// Makes the binary form in two calls: a null buffer answers 16 and sets the size needed, then a
// buffer of that size or more is filled. A capacity above the size leaves zero bytes behind the
// binary, the room an in-place edit needs to grow it. The checks are EXPECT because gtest's ASSERT
// macros do not compile in a function that returns a value.
std::vector<uint8_t> ToBinary(SMSDOConfig c, uint32_t capacity = 0) {
  uint32_t size = 0;
  EXPECT_EQ(SMSDOConfigToBinary(c, nullptr, &size), 16);
  EXPECT_EQ(size, SMSDOConfigGetBinarySize(c));
  std::vector<uint8_t> out(capacity > size ? capacity : size);
  uint32_t got = static_cast<uint32_t>(out.size());
  EXPECT_EQ(SMSDOConfigToBinary(c, out.data(), &got), 0);
  EXPECT_EQ(got, size);
  return out;
}

std::string Text(const std::vector<uint8_t>& bin, uint16_t fid) {
  char buf[256] = {};
  uint32_t size = sizeof buf;
  uint8_t type = 0;
  if (SMSDOBinaryGetDataByID(bin.data(), fid, &type, buf, &size) != 0) return "<none>";
  return std::string(buf, strnlen(buf, size));
}

TEST(SdoStandIn, ReadsAnswerSizeFirst) {
  SMSDOConfig c = SMSDOConfigAlloc();
  ASSERT_NE(c, 0u);
  const uint32_t v[2] = {5, 6};
  ASSERT_EQ(SMSDOConfigAddData(c, 7, SMSDO_TYPE_U32 | SMSDO_TYPE_ARRAY, v, sizeof v, 0), 0);
  uint32_t size = 0;
  uint8_t type = 0;
  uint16_t fid = 0;
  EXPECT_EQ(SMSDOConfigGetDataByIndex(c, 0, &fid, &type, nullptr, &size), 16);
  EXPECT_EQ(size, 8u);
  uint32_t out[2] = {};
  // Four bytes hold one of the two elements. The short read must answer 16 and raise size to 8,
  // and the next call relies on that by passing size on unchanged.
  size = 4;
  EXPECT_EQ(SMSDOConfigGetDataByID(c, 7, &type, out, &size), 16);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(SMSDOConfigGetDataByID(c, 7, &type, out, &size), 0);
  EXPECT_EQ(out[1], 6u);
  EXPECT_EQ(type, SMSDO_TYPE_U32 | SMSDO_TYPE_ARRAY);
  EXPECT_EQ(SMSDOConfigGetDataByID(c, 8, &type, out, &size), 256);
  EXPECT_EQ(SMSDOConfigGetDataByIndex(c, 1, &fid, &type, out, &size), 256);
  // Adding an existing id replaces the field.
  ASSERT_EQ(SMSDOConfigAddData(c, 7, SMSDO_TYPE_U8, "x", 1, 0), 0);
  EXPECT_EQ(SMSDOConfigGetCount(c), 1);
  EXPECT_EQ(SMSDOConfigAddData(c, 9, 0x0E, "x", 1, 0), 2);  // no such type code
  SMSDOConfigFree(c);
  // A freed handle answers a negative count, which keeps it apart from a live, empty configuration
  // with count 0. The ownership test uses the same sign to tell which handles still exist.
  EXPECT_LT(SMSDOConfigGetCount(c), 0);
  EXPECT_EQ(SMSDOConfigAddData(c, 7, SMSDO_TYPE_U8, "x", 1, 0), 2);
}

TEST(SdoStandIn, BinaryEditsFollowTheSizeRules) {
  SMSDOConfig c = SMSDOConfigAlloc();
  ASSERT_EQ(SMSDOConfigAddData(c, 1, SMSDO_TYPE_ASTRING, "first", 6, 0), 0);
  ASSERT_EQ(SMSDOConfigAddData(c, 2, SMSDO_TYPE_ASTRING, "middle", 7, 0), 0);
  ASSERT_EQ(SMSDOConfigAddData(c, 3, SMSDO_TYPE_ASTRING, "last", 5, 0), 0);
  std::vector<uint8_t> bin = ToBinary(c, 1024);
  const uint32_t start = SMSDOBinaryGetSize(bin.data(), 0);
  // The size word works both ways: the buffer's capacity going in, the binary's new size coming
  // out. It therefore has to be set back to 1024 before each further edit.
  uint32_t size = 1024;
  // Equal size: in place.
  ASSERT_EQ(SMSDOBinarySetData(bin.data(), &size, 2, SMSDO_TYPE_ASTRING, "MIDDLE", 7), 0);
  EXPECT_EQ(size, start);
  // Larger: appended, the binary grows by exactly the new value's size.
  const std::string big(100, 'b');
  size = 1024;
  ASSERT_EQ(SMSDOBinarySetData(bin.data(), &size, 1, SMSDO_TYPE_ASTRING, big.c_str(), 101), 0);
  // The growth is the full 101 bytes, not 101 - 6, because the 6 bytes of "first" stay behind as
  // unused space when the new value goes to the end.
  EXPECT_EQ(size, start + 101);
  EXPECT_EQ(SMSDOBinaryGetSize(bin.data(), 0), size);
  // Smaller: in place, the binary shrinks by the difference and the fields behind stay intact.
  size = 1024;
  ASSERT_EQ(SMSDOBinarySetData(bin.data(), &size, 2, SMSDO_TYPE_ASTRING, "m", 2), 0);
  // "MIDDLE" took 7 bytes with its closing zero and "m" takes 2, hence 5 fewer. Fields 1 and 3 are
  // read back because their values lie behind the shortened one and have to be found after the
  // move.
  EXPECT_EQ(size, start + 101 - 5);
  EXPECT_EQ(Text(bin, 1), big);
  EXPECT_EQ(Text(bin, 2), "m");
  EXPECT_EQ(Text(bin, 3), "last");
  size = 1024;
  ASSERT_EQ(SMSDOBinarySetData(bin.data(), &size, 1, SMSDO_TYPE_ASTRING, "f", 2), 0);
  // Field 1 shrinks from 101 bytes to 2, so 99 go. The total is now start - 3, since the 6 bytes
  // left by "first" are not reclaimed.
  EXPECT_EQ(size, start + 101 - 5 - 99);
  EXPECT_EQ(Text(bin, 1), "f");
  EXPECT_EQ(Text(bin, 3), "last");
  // Refusals: no such field, a short buffer (with the size needed), no size word.
  size = 1024;
  EXPECT_EQ(SMSDOBinarySetData(bin.data(), &size, 9, SMSDO_TYPE_ASTRING, "x", 2), 256);
  const uint32_t now = SMSDOBinaryGetSize(bin.data(), 0);
  // Replacing the 5 bytes of "last" with 101 means appending, so now + 101 bytes are needed and
  // ten spare ones are too few. The refusal reports that need and must leave the old value
  // readable.
  size = now + 10;
  EXPECT_EQ(SMSDOBinarySetData(bin.data(), &size, 3, SMSDO_TYPE_ASTRING, big.c_str(), 101), 16);
  EXPECT_EQ(size, now + 101);
  EXPECT_EQ(Text(bin, 3), "last");
  EXPECT_EQ(SMSDOBinarySetData(bin.data(), nullptr, 3, SMSDO_TYPE_ASTRING, "x", 2), 2);
  size = now - 1;  // a buffer smaller than the binary it claims to hold
  EXPECT_EQ(SMSDOBinarySetData(bin.data(), &size, 3, SMSDO_TYPE_ASTRING, "x", 2), 2);
  SMSDOConfigFree(c);
}

TEST(SdoStandIn, HeldConfigurationsBelongToTheirHolder) {
  SMSDOConfig master = SMSDOConfigAlloc(), a = SMSDOConfigAlloc(), b = SMSDOConfigAlloc();
  ASSERT_EQ(SMSDOConfigAddData(a, 1, SMSDO_TYPE_U8, "a", 1, 0), 0);
  ASSERT_EQ(SMSDOConfigAddData(master, 5, SMSDO_TYPE_SDOCONFIG, &a, 4, 1), 0);
  uint32_t size = 0;
  uint8_t type = 0;
  EXPECT_EQ(SMSDOConfigGetDataByID(master, 5, &type, nullptr, &size), 16);
  EXPECT_EQ(size, 4u);  // a handle is 4 bytes
  // Header, one directory entry and the handle: what the held configuration contains does not add
  // to its holder's size.
  EXPECT_EQ(SMSDOConfigGetBinarySize(master), 12u + 12u + 4u);
  // Freeing a held configuration directly is ignored; its holder still has it.
  SMSDOConfigFree(a);
  EXPECT_EQ(SMSDOConfigGetCount(a), 1);
  // Refused: the configuration itself, one held elsewhere, a bad handle, a wrong size.
  EXPECT_EQ(SMSDOConfigAddData(master, 6, SMSDO_TYPE_SDOCONFIG, &master, 4, 1), 2);
  SMSDOConfig other = SMSDOConfigAlloc();
  EXPECT_EQ(SMSDOConfigAddData(other, 6, SMSDO_TYPE_SDOCONFIG, &a, 4, 1), 2);
  // Accepting this would close a ring, with master holding a and a holding master.
  EXPECT_EQ(SMSDOConfigAddData(a, 6, SMSDO_TYPE_SDOCONFIG, &master, 4, 1), 2);  // its own holder
  const SMSDOConfig bad = 0x7FFFFFF0;
  EXPECT_EQ(SMSDOConfigAddData(master, 6, SMSDO_TYPE_SDOCONFIG, &bad, 4, 1), 2);
  // b is held by nobody yet, so the refusal comes from naming the same handle twice in one array.
  const SMSDOConfig two[2] = {b, b};
  EXPECT_EQ(SMSDOConfigAddData(master, 6, SMSDO_TYPE_SDOCONFIG | SMSDO_TYPE_ARRAY, two, 8, 1), 2);
  EXPECT_EQ(SMSDOConfigAddData(master, 6, SMSDO_TYPE_SDOCONFIG, two, 8, 1), 2);  // one handle only
  // Replacing the field frees the configuration it held; the same handle again keeps it.
  ASSERT_EQ(SMSDOConfigAddData(master, 5, SMSDO_TYPE_SDOCONFIG, &b, 4, 1), 0);
  EXPECT_LT(SMSDOConfigGetCount(a), 0);
  ASSERT_EQ(SMSDOConfigAddData(master, 5, SMSDO_TYPE_SDOCONFIG, &b, 4, 1), 0);
  // Count 0 means b is alive and empty. A replacement that freed the old handle without comparing
  // it to the new one would give a negative count here.
  EXPECT_EQ(SMSDOConfigGetCount(b), 0);
  // The holder's free takes what it holds.
  SMSDOConfigFree(master);
  EXPECT_LT(SMSDOConfigGetCount(b), 0);
  // Each attempt to add to this one was refused, so it stands alone and needs its own free.
  SMSDOConfigFree(other);
}

TEST(SdoStandIn, BinaryArrays) {
  kivtest::TempTemplate root("sdo_standin_XXXXXX");
  ASSERT_NE(mkdtemp(root), nullptr);
  setenv("QZSIM_ROOT", root, 1);
  std::vector<std::vector<uint8_t>> bins;
  for (int i = 0; i < 3; i++) {
    SMSDOConfig c = SMSDOConfigAlloc();
    // One 4-byte value each makes the three binaries equally long, which the size sums below
    // depend on, while ids and values differ so that a mixed-up index shows.
    int32_t v = i;
    ASSERT_EQ(SMSDOConfigAddData(c, static_cast<uint16_t>(10 + i), SMSDO_TYPE_S32, &v, 4, 0), 0);
    bins.push_back(ToBinary(c));
    SMSDOConfigFree(c);
  }
  const uint32_t total = 8 + 3 * static_cast<uint32_t>(bins[0].size());
  std::vector<uint8_t> array(total);
  // The array header takes 8 bytes, so 7 is the largest size that must be refused.
  EXPECT_EQ(SMSDOBinaryArrayInitHeader(array.data(), 7), 2);
  ASSERT_EQ(SMSDOBinaryArrayInitHeader(array.data(), total), 0);
  for (int i = 0; i < 3; i++) {
    // Capacity goes in and the bytes used so far come out. With 28-byte binaries (12 + 12 + 4)
    // that gives 36, 64 and 92, the last filling the array exactly.
    uint32_t size = total;
    ASSERT_EQ(SMSDOBinaryArrayAddData(array.data(), &size, bins[i].data(), static_cast<uint32_t>(bins[i].size())), 0);
    EXPECT_EQ(size, 8 + (i + 1) * bins[0].size());
  }
  uint32_t size = total;
  EXPECT_EQ(SMSDOBinaryArrayAddData(array.data(), &size, bins[0].data(), static_cast<uint32_t>(bins[0].size())), 16);
  EXPECT_EQ(size, total + bins[0].size());
  std::vector<uint8_t> out(256);
  for (uint32_t i = 0; i < 3; i++) {
    size = 256;
    ASSERT_EQ(SMSDOBinaryArrayGetByIndex(array.data(), total, i, out.data(), &size), 0);
    EXPECT_EQ(0, memcmp(out.data(), bins[i].data(), bins[i].size()));
  }
  size = 256;
  EXPECT_EQ(SMSDOBinaryArrayGetByIndex(array.data(), total, 3, out.data(), &size), 256);
  EXPECT_EQ(SMSDOBinaryArrayGetByIndex(array.data(), total - 1, 0, out.data(), &size), 2);  // cut short
  // The fault switch: an index past the last is answered.
  std::string ini = std::string(root) + "/sim";
  // The file is written between two identical reads, so the switch has to be picked up at the call
  // and not just once at load time.
  ASSERT_EQ(system(("mkdir -p " + ini + " && echo acceptpastlast=1 > " + ini + "/sdo.ini").c_str()), 0);
  size = 256;
  EXPECT_EQ(SMSDOBinaryArrayGetByIndex(array.data(), total, 3, out.data(), &size), 0);
  ASSERT_EQ(system((std::string("rm -rf ") + root.str()).c_str()), 0);
  unsetenv("QZSIM_ROOT");
}

TEST(SdoStandIn, MalformedBinariesAreRefused) {
  SMSDOConfig c = SMSDOConfigAlloc();
  ASSERT_EQ(SMSDOConfigAddData(c, 1, SMSDO_TYPE_ASTRING, "abc", 4, 0), 0);
  const std::vector<uint8_t> good = ToBinary(c);
  SMSDOConfigFree(c);
  // Each case spoils one byte of a valid one-field binary of 28 bytes. Byte 8 is the low byte of
  // the count; the directory entry starts at 12, with the data size at +4 and the data offset at
  // +8. For example, 0x40 claims 64 bytes of data in a binary of 28.
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"count beyond the entries", 8, 9},
      {"data offset beyond the size", 12 + 8, 0xF0},
      {"data size beyond the size", 12 + 4, 0x40},
      {"data offset inside the directory", 12 + 8, 4},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bin = good;
    bin[k.at] = k.value;
    char buf[64];
    uint32_t size = sizeof buf;
    uint8_t type = 0;
    uint16_t fid = 0;
    EXPECT_EQ(SMSDOBinaryGetDataByIndex(bin.data(), 0, &fid, &type, buf, &size), 2) << k.what;
    size = sizeof buf;
    EXPECT_EQ(SMSDOBinaryGetDataByID(bin.data(), 1, &type, buf, &size), 2) << k.what;
    size = static_cast<uint32_t>(bin.size());
    EXPECT_EQ(SMSDOBinarySetData(bin.data(), &size, 1, SMSDO_TYPE_ASTRING, "x", 2), 2) << k.what;
  }
  std::vector<uint8_t> notBinary(32, 0);
  uint32_t size = 32;
  // The answer is 2 although the buffer is null, so the binary is checked before any size is
  // reported.
  EXPECT_EQ(SMSDOBinaryGetDataByID(notBinary.data(), 1, nullptr, nullptr, &size), 2);
  EXPECT_EQ(SMSDOBinaryArrayGetByIndex(notBinary.data(), 32, 0, nullptr, &size), 2);
}

TEST(SdoStandIn, Ucs2ToUtf8) {
  const uint8_t text[] = {'h', 0, 0xE9, 0, 0xAC, 0x20, 0, 0};  // "h", e acute, euro sign
  char buf[16];
  // The UTF-8 text needs 1 + 2 + 3 bytes and a closing zero, 7 in all. The refused call leaves
  // that number in size for the second one.
  uint32_t size = 3;
  EXPECT_EQ(SMUCS2StrToUTF8Str(buf, &size, text), 16);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(SMUCS2StrToUTF8Str(buf, &size, text), 0);
  EXPECT_STREQ(buf, "h\xC3\xA9\xE2\x82\xAC");
}

}  // namespace
