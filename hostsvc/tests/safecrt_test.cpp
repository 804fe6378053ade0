// The bounds-checked functions at their boundary sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>

#include "hostsvc/framework/safecrt.h"

namespace {

// Each row loads start into the buffer, makes one call with the declared size, then checks both
// the status and what the buffer holds. Statuses are errno values: 22 is EINVAL for a null
// argument, 34 is ERANGE for a destination that is too small. A refused copy or append must leave
// the old text intact.
TEST(SafeCrt, NarrowCopyAndAppend) {
  struct Case {
    const char* name;
    int (*fn)(char*, size_t, const char*);
    const char* start;
    size_t size;
    const char* src;
    int status;
    const char* result;
  };
  // The terminator counts towards the size: "abc" plus "defg" needs 7 + 1 = 8 and fits, while
  // "defgh" needs 9 and is refused.
  const Case cases[] = {
      {"strcpy 7 into 8", strcpy_s, "old", 8, "1234567", 0, "1234567"},
      {"strcpy 8 into 8", strcpy_s, "old", 8, "12345678", 34, "old"},
      {"strcpy size 0", strcpy_s, "old", 0, "", 34, "old"},
      {"strcat fits exactly", strcat_s, "abc", 8, "defg", 0, "abcdefg"},
      {"strcat one over", strcat_s, "abc", 8, "defgh", 34, "abc"},
      {"strcat size 0", strcat_s, "abc", 0, "d", 34, "abc"},
  };
  for (const Case& c : cases) {
    // Larger than every declared size, so a write past that size would still land inside the
    // array.
    char buf[32];
    strcpy(buf, c.start);
    EXPECT_EQ(c.fn(buf, c.size, c.src), c.status) << c.name;
    EXPECT_STREQ(buf, c.result) << c.name;
  }
  char buf[8] = "x";
  EXPECT_EQ(strcpy_s(nullptr, 8, "a"), 22);
  EXPECT_EQ(strcpy_s(buf, 8, nullptr), 22);
  EXPECT_EQ(strcat_s(nullptr, 8, "a"), 22);
  EXPECT_EQ(strcat_s(buf, 8, nullptr), 22);
}

TEST(SafeCrt, CountedCopiesRespectTheDestination) {
  char buf[8];
  // The fill shows which bytes a call wrote: a count of 4 with "ab" writes two letters and two
  // NULs, and the last four bytes stay 'z'.
  memset(buf, 'z', sizeof buf);
  // strncpy rules: padding with NULs, no terminator when the source is longer.
  EXPECT_EQ(strncpy_s(buf, 8, "ab", 4), 0);
  EXPECT_EQ(memcmp(buf, "ab\0\0zzzz", 8), 0);
  EXPECT_EQ(strncpy_s(buf, 8, "abcdefghij", 8), 0);
  // All eight bytes are text with no terminator, so only a memory compare is valid here.
  EXPECT_EQ(memcmp(buf, "abcdefgh", 8), 0);
  memcpy(buf, "keepthis", 8);
  EXPECT_EQ(strncpy_s(buf, 8, "abcdefghij", 9), 34);  // would pass the destination
  EXPECT_EQ(memcmp(buf, "keepthis", 8), 0);
  // A zero size gives 22 here, whereas strcpy_s and strcat_s answer it with 34.
  EXPECT_EQ(strncpy_s(buf, 0, "a", 1), 22);
  EXPECT_EQ(strncpy_s(nullptr, 8, "a", 1), 22);

  char cat[8] = "abc";
  // Takes 4 of the 5 source characters: 3 + 4 + 1 fills the 8 bytes exactly.
  EXPECT_EQ(strncat_s(cat, 8, "defgh", 4), 0);
  EXPECT_STREQ(cat, "abcdefg");
  strcpy(cat, "abc");
  // The source would fit, but the count is what is measured: 3 + 5 + 1 = 9 exceeds 8.
  EXPECT_EQ(strncat_s(cat, 8, "d", 5), 34);  // the table checks the count itself
  EXPECT_STREQ(cat, "abc");

  // Sizes of the wide functions count wchar_t elements, not bytes.
  wchar_t w[4];
  wmemset(w, L'q', 4);
  EXPECT_EQ(wcsncpy_s(w, 4, L"ab", 4), 0);
  EXPECT_EQ(wmemcmp(w, L"ab\0\0", 4), 0);
  wmemset(w, L'q', 4);
  EXPECT_EQ(wcsncpy_s(w, 4, L"abcdef", 5), 34);
  EXPECT_EQ(w[0], L'q');
  wchar_t wc[4] = L"a";
  EXPECT_EQ(wcsncat_s(wc, 4, L"bcdef", 2), 0);
  EXPECT_EQ(std::wstring(wc), L"abc");
  EXPECT_EQ(wcsncat_s(wc, 4, L"d", 1), 34);
  EXPECT_EQ(std::wstring(wc), L"abc");
  EXPECT_EQ(wcsncat_s(wc, 0, L"d", 1), 22);
  wchar_t ws[4] = L"abc";
  EXPECT_EQ(_wcsnset_s(ws, 4, L'x', 2), 0);
  EXPECT_EQ(std::wstring(ws), L"xxc");
  EXPECT_EQ(_wcsnset_s(ws, 4, L'y', 5), 34);
  EXPECT_EQ(std::wstring(ws), L"xxc");
  // Overwrites up to the existing terminator and keeps it, so the length stays 3.
  EXPECT_EQ(_wcsset_s(ws, 4, L'k'), 0);
  EXPECT_EQ(std::wstring(ws), L"kkk");
  EXPECT_EQ(_wcsset_s(nullptr, 4, L'k'), 22);
  wchar_t wd[4] = L"ab";
  EXPECT_EQ(wcscpy_s(wd, 4, L"xyz"), 0);
  EXPECT_EQ(wcscpy_s(wd, 4, L"wxyz"), 34);
  EXPECT_EQ(std::wstring(wd), L"xyz");
  // Cuts the text to "x", so that appending "ab" fills the four elements and the next append has
  // no room.
  wd[1] = 0;
  EXPECT_EQ(wcscat_s(wd, 4, L"ab"), 0);
  EXPECT_EQ(wcscat_s(wd, 4, L"c"), 34);
}

TEST(SafeCrt, Formatting) {
  char buf[8];
  EXPECT_EQ(sprintf_s(buf, 8, "%s", "1234567"), 7);
  EXPECT_STREQ(buf, "1234567");
  // Unlike a refused strcpy_s, a refused format empties the buffer.
  EXPECT_EQ(sprintf_s(buf, 8, "%s", "12345678"), -1);  // no room for the terminator
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(sprintf_s(nullptr, 8, "x"), -1);
  EXPECT_EQ(sprintf_s(buf, 0, "x"), -1);
  char big[16];
  memset(big, 'z', sizeof big);
  // Bounded by the smaller of count and size.
  EXPECT_EQ(_snprintf_s(big, 4, 10, "%s", "abcdefgh"), 8);
  // The call returned 8, the full untruncated length, although only three characters and the
  // terminator fit in size 4.
  EXPECT_STREQ(big, "abc");
  EXPECT_EQ(big[4], 'z');
  // The count includes the terminator: 3 leaves room for "12", while the return value is still the
  // 5 digits of 12345.
  EXPECT_EQ(_snprintf_s(big, 16, 3, "%d", 12345), 5);
  EXPECT_STREQ(big, "12");
  EXPECT_EQ(_snprintf_s(big, 0, 3, "x"), -1);
}

TEST(SafeCrt, NumberTexts) {
  struct Case {
    bool isSigned;
    long value;
    int radix;
    size_t size;
    int status;
    const char* text;
  };
  // Binary and hexadecimal texts of a negative long show its low 32 bits, hence eight f's for -1.
  // A radix of 7 or 3 falls back to decimal with status 0. Size must cover sign and terminator:
  // "-12" fits in 4, "-123" needs 5.
  const Case cases[] = {
      {true, -1, 16, 16, 0, "ffffffff"},
      {true, -1, 10, 16, 0, "-1"},
      {true, -1, 2, 40, 0, "11111111111111111111111111111111"},
      {true, 8, 8, 16, 0, "10"},
      {true, 123, 7, 16, 0, "123"},
      {false, 5, 2, 16, 0, "101"},
      {false, 0, 2, 16, 0, "0"},
      {false, 0, 16, 16, 0, "0"},
      {false, 255, 16, 3, 0, "ff"},
      {false, 4096, 16, 4, 34, ""},
      {false, 42, 3, 16, 0, "42"},
      {true, -12, 10, 4, 0, "-12"},
      {true, -123, 10, 4, 34, ""},
  };
  for (const Case& c : cases) {
    char buf[64] = "";
    int st = c.isSigned ? _ltoa_s(c.value, buf, c.size, c.radix)
                        : _ultoa_s(static_cast<unsigned long>(c.value), buf, c.size, c.radix);
    EXPECT_EQ(st, c.status) << c.value << " radix " << c.radix;
    EXPECT_STREQ(buf, c.text) << c.value << " radix " << c.radix;
  }
  EXPECT_EQ(_ultoa_s(1, nullptr, 4, 10), 22);
  char b[4];
  EXPECT_EQ(_ltoa_s(1, b, 0, 10), 22);
}

TEST(SafeCrt, Environment) {
  setenv("SAFECRT_TEST_VAR", "hello", 1);
  unsetenv("SAFECRT_TEST_NONE");
  size_t need = 99;
  // A null buffer with size 0 asks for the needed size: five letters plus the terminator.
  EXPECT_EQ(getenv_s(&need, nullptr, 0, "SAFECRT_TEST_VAR"), 0);
  EXPECT_EQ(need, 6u);
  char buf[6];
  EXPECT_EQ(getenv_s(&need, buf, 5, "SAFECRT_TEST_VAR"), 34);
  EXPECT_EQ(getenv_s(&need, buf, 6, "SAFECRT_TEST_VAR"), 0);
  EXPECT_STREQ(buf, "hello");
  // An unset variable is a success with size 0 and an emptied buffer; _dupenv_s reports 22 for the
  // same case.
  EXPECT_EQ(getenv_s(&need, buf, 6, "SAFECRT_TEST_NONE"), 0);
  EXPECT_EQ(need, 0u);
  EXPECT_STREQ(buf, "");
  // Buffer and size must agree: a buffer with size 0 is refused, and so is a null buffer with a
  // nonzero size.
  EXPECT_EQ(getenv_s(&need, buf, 0, "SAFECRT_TEST_VAR"), 22);
  EXPECT_EQ(getenv_s(&need, nullptr, 4, "SAFECRT_TEST_VAR"), 22);
  EXPECT_EQ(getenv_s(nullptr, buf, 6, "SAFECRT_TEST_VAR"), 22);
  char* dup = reinterpret_cast<char*>(1);
  size_t size = 9;
  EXPECT_EQ(_dupenv_s(&dup, &size, "SAFECRT_TEST_VAR"), 0);
  EXPECT_STREQ(dup, "hello");
  EXPECT_EQ(size, 6u);
  // The caller owns the copy. The pointer keeps its stale value, so the next call has to reset it
  // to null.
  free(dup);
  EXPECT_EQ(_dupenv_s(&dup, &size, "SAFECRT_TEST_NONE"), 22);
  EXPECT_EQ(dup, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(_dupenv_s(nullptr, &size, "X"), 22);
}

TEST(SafeCrt, Times) {
  char buf[32];
  struct tm tm;
  memset(&tm, 0, sizeof tm);
  tm.tm_mday = 1;
  // Years count from 1900, so this is 2000, and weekday 6 is Saturday.
  tm.tm_year = 100;
  tm.tm_wday = 6;
  EXPECT_EQ(asctime_s(buf, 26, &tm), 0);
  EXPECT_STREQ(buf, "Sat Jan  1 00:00:00 2000\n");
  strcpy(buf, "junk");
  // The text has 25 characters, so 26 is the smallest size accepted.
  EXPECT_EQ(asctime_s(buf, 25, &tm), 22);
  EXPECT_STREQ(buf, "");
  tm.tm_sec = 60;
  strcpy(buf, "junk");
  EXPECT_EQ(asctime_s(buf, 26, &tm), 22);
  EXPECT_STREQ(buf, "");
  // Restored so that the day of the year, whose last valid value is 365, is the only field out of
  // range.
  tm.tm_sec = 0;
  tm.tm_yday = 366;
  EXPECT_EQ(asctime_s(buf, 26, &tm), 22);
  EXPECT_EQ(asctime_s(buf, 26, nullptr), 22);
  EXPECT_EQ(asctime_s(nullptr, 26, &tm), 22);
  time_t t = 0;
  EXPECT_EQ(ctime_s(buf, 26, &t), 0);
  // Only the length is checked, since the text depends on the local time zone.
  EXPECT_EQ(strlen(buf), 25u);
  t = -1;
  EXPECT_EQ(ctime_s(buf, 26, &t), 22);
  EXPECT_EQ(ctime_s(buf, 26, nullptr), 22);
  t = 86400;
  EXPECT_EQ(localtime_s(&tm, &t), 0);
  EXPECT_EQ(localtime_s(nullptr, &t), 22);
  long tz = 1;
  EXPECT_EQ(_get_timezone(&tz), 0);
  EXPECT_EQ(_get_timezone(nullptr), 22);
}

TEST(SafeCrt, FilesAndTokens) {
  // A non-null start value proves that a failed open clears the pointer; the descriptor below is
  // likewise expected to become -1.
  FILE* f = reinterpret_cast<FILE*>(1);
  EXPECT_EQ(fopen_s(&f, "/nonexistent/dir/x", "r"), ENOENT);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(fopen_s(&f, nullptr, "r"), 22);
  EXPECT_EQ(fopen_s(&f, "/dev/null", "r"), 0);
  fclose(f);
  int fd = 5;
  EXPECT_EQ(_sopen_s(&fd, "/nonexistent/dir/x", O_RDONLY), ENOENT);
  EXPECT_EQ(fd, -1);
  EXPECT_EQ(_sopen_s(nullptr, "/dev/null", O_RDONLY), 22);
  char name[20];
  EXPECT_EQ(tmpnam_s(name, sizeof name), 0);
  EXPECT_EQ(strncmp(name, "/tmp/", 5), 0);
  char small[8];
  EXPECT_EQ(tmpnam_s(small, sizeof small), 34);
  EXPECT_EQ(tmpnam_s(nullptr, 20), 22);
  // A writable array, because the tokenizer writes NULs over separators; ctx carries the position
  // between calls.
  char text[] = "a,b;;c";
  char* ctx = nullptr;
  std::string got;
  for (char* t = strtok_s(text, ",;", &ctx); t; t = strtok_s(nullptr, ",;", &ctx)) got += t;
  EXPECT_EQ(got, "abc");
  wchar_t wtext[] = L"x y";
  wchar_t* wctx = nullptr;
  EXPECT_EQ(std::wstring(wcstok_s(wtext, L" ", &wctx)), L"x");
  EXPECT_EQ(std::wstring(wcstok_s(nullptr, L" ", &wctx)), L"y");
}

}  // namespace
