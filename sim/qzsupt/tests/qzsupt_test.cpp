// The support-library stand-in: INI statuses and order, typed conversions,
// words, paths and semaphores.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/platform/qzsupt.h"
#include "hostsvc/tests/tool_runner.h"

using hostsvc_test::ReadFile;
using hostsvc_test::TempDir;
using hostsvc_test::WriteFile;

namespace {

// Exercises the support library through its public calls, from INI files and typed conversions to
// XML buffers, hash IDs and loaded functions. WriteText and ReadText wrap the INI calls for text
// values: a null value asks for removal, and a null key or section asks for a list. INI tests work
// on files in a TempDir of their own, so they do not depend on each other. Many cases sit in
// tables whose rows carry the expected status beside the expected value, since callers depend on
// the exact status numbers.
int32_t WriteText(const std::string& path, const char* s, const char* k, const char* v) {
  return SMWriteINIPathFileValue(s, k, SM_INI_TYPE_UTF8, v, v ? static_cast<uint32_t>(strlen(v) + 1) : 0, path.c_str(),
                                 1);
}

// A list comes back as NUL-terminated names closed by an empty one, and is joined here with bars,
// so keys b and a read as "b|a|". Other results are taken as one text, the default "dflt"
// included. The spare zero byte keeps the text terminated even when the call fills the whole
// buffer.
int32_t ReadText(const std::string& path, const char* s, const char* k, std::string* out, uint32_t size = 256) {
  std::vector<char> buf(size + 1, 0);
  uint32_t sz = size;
  int32_t st = SMReadINIPathFileValue(s, k, SM_INI_TYPE_UTF8, buf.data(), &sz, "dflt", 5, path.c_str(), 1);
  if (k == nullptr && st == 0) {
    out->clear();
    for (const char* p = buf.data(); *p; p += strlen(p) + 1) *out += std::string(p) + "|";
  } else {
    *out = buf.data();
  }
  return st;
}

TEST(QzsuptIni, StatusesOfReadsListsAndRemovals) {
  TempDir d;
  std::string ini = d / "a.ini";
  std::string v;
  // The file does not exist yet: reads answer 260 yet still deliver the default, while removals
  // answer 264 because there is nothing to remove.
  EXPECT_EQ(ReadText(ini, "s", "k", &v), 260);
  EXPECT_EQ(v, "dflt");
  EXPECT_EQ(ReadText(ini, nullptr, nullptr, &v), 260);
  EXPECT_EQ(WriteText(ini, "s", "k", nullptr), 264);
  EXPECT_EQ(WriteText(ini, "s", nullptr, nullptr), 264);
  ASSERT_EQ(WriteText(ini, "s", "k", "v1"), 0);
  WriteFile(d / "empty.ini", "; only a comment\n");
  // A file that exists but holds no section answers 262 instead of 260.
  EXPECT_EQ(ReadText(d / "empty.ini", nullptr, nullptr, &v), 262);
  struct Case {
    const char* section;
    const char* key;
    int32_t status;
    std::string value;
  };
  ASSERT_EQ(WriteText(ini, "e", "x", "1"), 0);
  ASSERT_EQ(WriteText(ini, "e", "x", nullptr), 0);  // section e stays, without keys
  // Names match without regard to case. A missing key gives 7 and the default whether or not its
  // section exists, but lists tell an unknown section (262) from one without keys (263).
  const std::vector<Case> reads = {
      {"s", "k", 0, "v1"},     {"S", "K", 0, "v1"},         {"s", "nokey", 7, "dflt"}, {"nosec", "k", 7, "dflt"},
      {"s", nullptr, 0, "k|"}, {"nosec", nullptr, 262, ""}, {"e", nullptr, 263, ""},   {nullptr, nullptr, 0, "s|e|"},
  };
  for (const Case& c : reads) {
    std::string got;
    EXPECT_EQ(ReadText(ini, c.section, c.key, &got), c.status)
        << (c.section ? c.section : "-") << "/" << (c.key ? c.key : "-");
    // The content of a failed list is not checked, only its status; a failed read of a key must
    // still give the default.
    if (c.status == 0 || c.key != nullptr) {
      EXPECT_EQ(got, c.value) << (c.section ? c.section : "-");
    }
  }
  EXPECT_EQ(WriteText(ini, "s", "nokey", nullptr), 264);
  EXPECT_EQ(WriteText(ini, "nosec", nullptr, nullptr), 264);
  EXPECT_EQ(WriteText(ini, "s", "k", nullptr), 0);
  EXPECT_EQ(WriteText(ini, "s", nullptr, nullptr), 0);
  EXPECT_EQ(ReadText(ini, "s", nullptr, &v), 262);
}

// The size argument goes both ways: room offered on entry, bytes needed on return. It must
// therefore be set again before each call.
TEST(QzsuptIni, ShortBufferGivesSizeNeeded) {
  TempDir d;
  std::string ini = d / "a.ini";
  ASSERT_EQ(WriteText(ini, "sec", "key", "0123456789"), 0);
  ASSERT_EQ(WriteText(ini, "sec", "key2", "x"), 0);
  char buf[4];
  uint32_t sz = sizeof buf;
  EXPECT_EQ(SMReadINIPathFileValue("sec", "key", 1, buf, &sz, nullptr, 0, ini.c_str(), 1), 16);
  // Ten digits and the NUL.
  EXPECT_EQ(sz, 11u);
  sz = 4;
  EXPECT_EQ(SMReadINIPathFileValue("sec", nullptr, 1, buf, &sz, nullptr, 0, ini.c_str(), 1), 16);
  EXPECT_EQ(sz, 10u);  // "key\0key2\0\0"
  sz = 2;
  EXPECT_EQ(SMReadINIPathFileValue(nullptr, nullptr, 1, buf, &sz, nullptr, 0, ini.c_str(), 1), 16);
  // "sec", its NUL and the NUL that closes the list: 3 + 1 + 1.
  EXPECT_EQ(sz, 5u);
  // A buffer of exactly the reported size must be enough.
  std::vector<char> big(11);
  sz = 11;
  EXPECT_EQ(SMReadINIPathFileValue("sec", "key", 1, big.data(), &sz, nullptr, 0, ini.c_str(), 1), 0);
  EXPECT_STREQ(big.data(), "0123456789");
}

TEST(QzsuptIni, KeysKeepFileOrderAndNewKeysAppendToTheirSection) {
  TempDir d;
  std::string ini = d / "a.ini";
  WriteFile(ini, "; header comment\n[one]\nb=2\na=1\n\n[two]\nz=9\n");
  ASSERT_EQ(WriteText(ini, "one", "c", "3"), 0);
  ASSERT_EQ(WriteText(ini, "two", "y", "8"), 0);
  ASSERT_EQ(WriteText(ini, "one", "a", "11"), 0);
  ASSERT_EQ(WriteText(ini, "three", "k", "v"), 0);
  // The new key c goes after the last key of its section and before the blank line, the changed a
  // keeps its place, and a new section is set off by a blank line at the end. The comment
  // survives.
  EXPECT_EQ(ReadFile(ini), "; header comment\n[one]\nb=2\na=11\nc=3\n\n[two]\nz=9\ny=8\n\n[three]\nk=v\n");
  std::string v;
  EXPECT_EQ(ReadText(ini, "one", nullptr, &v), 0);
  EXPECT_EQ(v, "b|a|c|");
}

TEST(QzsuptIni, TypedValuesAndRefusals) {
  TempDir d;
  std::string ini = d / "a.ini";
  WriteFile(ini, "[t]\nb1=TRUE\nb2=false\nb3=TrUe\nb4=maybe\nu=4000000000\nh=0x10\ns=-7\nbad=12x\n");
  struct Case {
    const char* key;
    int32_t type;
    int32_t status;
    int64_t value;
  };
  // Type 4 is a 16-bit truth value, 5 an unsigned and 6 a signed 32-bit number. 4000000000 fits
  // below 4294967295 but exceeds 2147483647, so the same text reads well as 5 and is refused as 6.
  // Text that does not convert gives 2 and an absent key 7, both with the default 77.
  const std::vector<Case> cases = {
      {"b1", 4, 0, 1}, {"b2", 4, 0, 0}, {"b3", 4, 0, 1}, {"b4", 4, 2, 77},  {"u", 5, 0, 4000000000LL},
      {"h", 5, 0, 16}, {"s", 6, 0, -7}, {"u", 6, 2, 77}, {"bad", 5, 2, 77}, {"none", 5, 7, 77},
  };
  for (const Case& c : cases) {
    uint32_t u = 0;
    int16_t b = 0;
    void* p = c.type == 4 ? static_cast<void*>(&b) : static_cast<void*>(&u);
    uint32_t sz = c.type == 4 ? 2 : 4;
    uint32_t def32 = 77;
    int16_t def16 = 77;
    const void* def = c.type == 4 ? static_cast<const void*>(&def16) : static_cast<const void*>(&def32);
    EXPECT_EQ(SMReadINIPathFileValue("t", c.key, c.type, p, &sz, def, c.type == 4 ? 2 : 4, ini.c_str(), 1), c.status)
        << c.key;
    // For type 6 the bits in u are read as signed before widening; otherwise -7 would show as
    // 4294967289.
    int64_t got = c.type == 4 ? b : (c.type == 6 ? static_cast<int32_t>(u) : static_cast<int64_t>(u));
    EXPECT_EQ(got, c.value) << c.key;
  }
  uint32_t u = 300000;
  ASSERT_EQ(SMWriteINIPathFileValue("t", "w", 5, &u, 4, ini.c_str(), 1), 0);
  int16_t b = 0;
  ASSERT_EQ(SMWriteINIPathFileValue("t", "wb", 4, &b, 2, ini.c_str(), 1), 0);
  int32_t s = -12;
  ASSERT_EQ(SMWriteINIPathFileValue("t", "ws", 6, &s, 4, ini.c_str(), 1), 0);
  EXPECT_NE(ReadFile(ini).find("w=300000\nwb=FALSE\nws=-12\n"), std::string::npos);
  // Names and values that would change the file's structure are refused.
  std::string before = ReadFile(ini);
  // A line break would start a new line, an equals sign would move the split between key and
  // value, and a leading semicolon would turn the entry into a comment.
  const std::vector<std::pair<const char*, const char*>> bad = {{"k", "a\nb"}, {"k", "a\rb"}, {"k\n", "v"},
                                                                {"k=x", "v"},  {"", "v"},     {";k", "v"}};
  for (const auto& c : bad) EXPECT_EQ(WriteText(ini, "t", c.first, c.second), 2) << c.first;
  EXPECT_EQ(WriteText(ini, "t]x", "k", "v"), 2);
  EXPECT_EQ(WriteText(ini, "t\n[x", "k", "v"), 2);
  // A refusal must not touch the file, not even to add an empty section.
  EXPECT_EQ(ReadFile(ini), before);
  // The folder is missing, and a write does not create it.
  EXPECT_EQ(WriteText(d / "missing/a.ini", "t", "k", "v"), 260);
}

// Each child writes keys of its own, such as p2k17, into one shared section. If two processes read
// and rewrote the file at the same time, the later one would drop the other's keys and the final
// count would fall short.
TEST(QzsuptIni, ProcessesWritingOneFileLoseNothing) {
  TempDir d;
  std::string ini = d / "shared.ini";
  const int kProcs = 4, kKeys = 40;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcs; p++) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int k = 0; k < kKeys; k++) {
        std::string key = "p" + std::to_string(p) + "k" + std::to_string(k);
        if (WriteText(ini, "s", key.c_str(), "v") != 0) _exit(1);
      }
      // _exit ends the child without running the rest of the tests or the parent's cleanup, such
      // as removing the folder.
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  std::string v;
  // The 160 names need 921 bytes with their NULs, more than the default 256 of ReadText.
  ASSERT_EQ(ReadText(ini, "s", nullptr, &v, 1 << 16), 0);
  int n = 0;
  // One bar follows each key, so the bars count the keys.
  for (char ch : v) n += ch == '|';
  EXPECT_EQ(n, kProcs * kKeys);
}

TEST(QzsuptWords, ValuesByNameAndType) {
  std::vector<std::string> w = {"Count=12", "flag=TRUE", "neg=-5", "big=4294967296", "hex=0x1F", "x=", "t=abc"};
  std::vector<char*> argv;
  // The pointers lead into the strings of w, which must not change while argv is in use.
  for (std::string& s : w) argv.push_back(&s[0]);
  int32_t n = static_cast<int32_t>(argv.size());
  // The last argument 1 ignores case, so "count" finds "Count=12"; with 0 it does not.
  EXPECT_STREQ(SMNVPGetUTF8ParamValueByUTF8Name(n, argv.data(), "count", 1), "12");
  EXPECT_EQ(SMNVPGetUTF8ParamValueByUTF8Name(n, argv.data(), "count", 0), nullptr);
  EXPECT_STREQ(SMNVPGetUTF8ParamValueByUTF8Name(n, argv.data(), "x", 1), "");
  // A name must match in full; "c" is not taken as the start of "Count".
  EXPECT_EQ(SMNVPGetUTF8ParamValueByUTF8Name(n, argv.data(), "c", 1), nullptr);
  int32_t s = 0;
  uint32_t u = 0;
  int16_t b = 0;
  uint8_t u8 = 0;
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "count", 1, &s, 4, 3), 0);
  EXPECT_EQ(s, 12);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "neg", 1, &s, 4, 3), 0);
  EXPECT_EQ(s, -5);
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "neg", 1, &u, 4, 7), 0);
  // 4294967296 is one more than the largest unsigned 32-bit value, so it must be refused and not
  // wrap to 0.
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "big", 1, &u, 4, 7), 0);
  // An empty value is found as text but is no number.
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "x", 1, &u, 4, 7), 0);
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "t", 1, &u, 4, 7), 0);
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "absent", 1, &u, 4, 7), 0);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "flag", 1, &b, 2, 0), 0);
  EXPECT_EQ(b, 1);
  EXPECT_NE(SMNVPUTF8ToTypeValue(n, argv.data(), "t", 1, &b, 2, 0), 0);
  // With 0x400 the text must be written in hex with its 0x, and without it hex is refused: 31 and
  // 0x1F are each accepted in one form only.
  EXPECT_EQ(SMXLTUTF8ToTypeValue("0x1F", &u8, 1, 0x400 | 5), 0);
  EXPECT_EQ(u8, 0x1F);
  // 0x100 is 256, too much for one byte.
  EXPECT_NE(SMXLTUTF8ToTypeValue("0x100", &u8, 1, 0x400 | 5), 0);
  EXPECT_NE(SMXLTUTF8ToTypeValue("31", &u8, 1, 0x400 | 5), 0);
  EXPECT_EQ(SMXLTUTF8ToTypeValue("31", &u8, 1, 5), 0);
  EXPECT_NE(SMXLTUTF8ToTypeValue("0x1F", &u8, 1, 5), 0);
  char text[8];
  uint32_t sz = sizeof text;
  uint32_t v = 77;
  EXPECT_EQ(SMXLTTypeValueToUTF8(&v, 4, text, &sz, 7), 0);
  EXPECT_STREQ(text, "77");
  sz = 1;
  EXPECT_EQ(SMXLTTypeValueToUTF8(&v, 4, text, &sz, 7), 16);
  // Two digits and the NUL.
  EXPECT_EQ(sz, 3u);
}

TEST(QzsuptPaths, ProductFoldersBelowTheInstallFolder) {
  TempDir d;
  // Paths are built below this variable's folder, so the expected values start with the temporary
  // one.
  setenv("QZSIM_ROOT", d.path().c_str(), 1);
  char* p = SMMakePathFileNameByPIDAndType(34, 64, "ini", "qzsndy32.ini");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p), d.path() + "/ulvane/ini/qzsndy32.ini");
  SMFreeGeneric(p);
  char buf[512];
  uint32_t sz = sizeof buf;
  EXPECT_EQ(SMGetPathByProductIDandType(34, 4, buf, &sz), 0);
  EXPECT_EQ(std::string(buf), d.path() + "/var/ulvane");
  // On success the size comes back as the length without the NUL.
  EXPECT_EQ(sz, strlen(buf));
  sz = 3;
  // The folder is known but three bytes cannot hold it, which gives 16; an unknown product gives 2
  // instead.
  EXPECT_EQ(SMGetPathByProductIDandType(35, 64, buf, &sz), 16);
  EXPECT_EQ(SMGetPathByProductIDandType(99, 64, buf, &sz), 2);
  EXPECT_EQ(SMMakePathFileNameByPIDAndType(99, 64, "ini", "x"), nullptr);
  EXPECT_EQ(SMProductSIDToID("instsvc"), 35);
  EXPECT_EQ(SMProductSIDToID("nosuch"), 0);
  char* sid = SMProductIDToSID(34);
  EXPECT_STREQ(sid, "ulvane");
  SMFreeGeneric(sid);
  EXPECT_EQ(SMProductIDToSID(1234), nullptr);
  // The folder goes away with d, so later tests must not find the variable still pointing to it.
  unsetenv("QZSIM_ROOT");
}

TEST(QzsuptSync, SemaphoreCountsAndTimeouts) {
  void* s = SMSemaphoreCreate(nullptr, 0);
  ASSERT_NE(s, nullptr);
  // The count is 0, so this waits out its 20 ms.
  EXPECT_NE(SMSemaphoreAcquireWait(s, 20), 0);
  // Two units are released, so the next two waits succeed, one without waiting and one without a
  // limit, and the third fails.
  EXPECT_EQ(SMSemaphoreRelease(s, 2, nullptr), 0);
  EXPECT_EQ(SMSemaphoreAcquireWait(s, 0), 0);
  EXPECT_EQ(SMSemaphoreAcquireWait(s, -1), 0);
  EXPECT_NE(SMSemaphoreAcquireWait(s, 0), 0);
  SMSemaphoreDestroy(s);
  void* m = SMMutexCreate(nullptr);
  EXPECT_EQ(SMMutexLock(m, -1), 0);
  EXPECT_EQ(SMMutexUnLock(m), 0);
  SMMutexDestroy(m);
  char* list = SMUTF8ConvertXSVToYSV("a,,bc,", ',', 0, 0, 0);
  ASSERT_NE(list, nullptr);
  // Empty fields are dropped and a second NUL closes the list. memcmp is needed because a string
  // comparison would stop after "a".
  EXPECT_EQ(memcmp(list, "a\0bc\0\0", 6), 0);
  SMFreeGeneric(list);
  EXPECT_EQ(SMUTF8ConvertXSVToYSV(nullptr, ',', 0, 0, 0), nullptr);
}

TEST(QzsuptWords, StatusesAndRadixForms) {
  std::vector<std::string> w = {"oid=0x2A", "dec=42", "bad=zz"};
  std::vector<char*> argv;
  for (std::string& x : w) argv.push_back(&x[0]);
  int32_t n = static_cast<int32_t>(argv.size());
  uint32_t u = 0;
  uint16_t t = 0;
  // An absent name gives 256, a value that cannot be read as the type gives 271.
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "absent", 1, &u, 4, 7), 256);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "bad", 1, &u, 4, 7), 271);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "dec", 1, &u, 4, 0x407), 271);
  // 0x300 accepts either form, decimal 42 and hex 0x2A alike, where 0x400 takes hex alone and the
  // bare type code decimal alone.
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "dec", 1, &u, 4, 0x307), 0);
  EXPECT_EQ(u, 42u);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "oid", 1, &u, 4, 0x307), 0);
  EXPECT_EQ(u, 0x2Au);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "oid", 1, &t, 2, 0x406), 0);
  EXPECT_EQ(t, 0x2A);
  EXPECT_EQ(SMNVPUTF8ToTypeValue(n, argv.data(), "oid", 1, &t, 2, 6), 271);
  uint8_t b = 200;
  char text[64];
  uint32_t sz = sizeof text;
  EXPECT_EQ(SMXLTTypeValueToUTF8(&b, 1, text, &sz, 5), 0);
  // Read as a signed byte, 200 would print as -56.
  EXPECT_STREQ(text, "200");
}

TEST(QzsuptXml, BuffersElementsAndAttributes) {
  // Eight bytes cannot hold the later text, so the buffers have to grow.
  SMXGBuf* doc = SMXGBufAlloc(8, 1);
  SMXGBuf* attr = SMXGBufAlloc(8, 0);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(attr, nullptr);
  SMXGValOpts hex = {0x400, 0};
  uint32_t v = 320;
  int32_t neg = -320;
  EXPECT_EQ(SMXGBufCatAttribute(attr, "id", &v, 4, 7, &hex), 0);
  EXPECT_EQ(SMXGBufCatAttribute(attr, "name", "a<\"&'b", 0, 13, nullptr), 0);
  // The size 3 cuts the text to "abc", while size 0 takes it up to its NUL.
  EXPECT_EQ(SMXGBufCatAttribute(attr, "cut", "abcdef", 3, 13, nullptr), 0);
  // The refused attribute must leave no trace, which the full text below confirms.
  EXPECT_NE(SMXGBufCatAttribute(attr, "bad name", "x", 0, 13, nullptr), 0);
  EXPECT_EQ(SMXGBufCatBeginNode(doc, "root", nullptr), 0);
  // The hex option applied only to the id attribute; this value is written in decimal with its
  // sign.
  EXPECT_EQ(SMXGBufCatNode(doc, "n", attr, &neg, 4, 3, 0), 0);
  EXPECT_EQ(SMXGBufCatBeginNode(doc, "v", nullptr), 0);
  EXPECT_EQ(SMXGBufCatNodeValue(doc, &v, 4, 7, 0), 0);
  EXPECT_EQ(SMXGBufCatEndNode(doc, "v"), 0);
  EXPECT_EQ(SMXGBufCatEmptyNode(doc, "e", 0), 0);
  EXPECT_EQ(SMXGBufCatEndNode(doc, "root"), 0);
  EXPECT_STREQ(doc->pText,
               "<root><n id=\"0x140\" name=\"a&lt;&quot;&amp;&apos;b\" cut=\"abc\">-320</n>"
               "<v>320</v><e/></root>");
  EXPECT_EQ(doc->len, strlen(doc->pText));
  // The buffer can be used again: its text is gone and its size is exactly the one asked for.
  EXPECT_EQ(SMXGBufReInit(doc, 256), 0);
  EXPECT_STREQ(doc->pText, "");
  EXPECT_EQ(doc->size, 256u);
  SMXGBufFree(doc);
  SMXGBufFree(attr);
}

TEST(QzsuptLibs, OwnerTagsTicksAndThreadIds) {
  void* fn = SMFLibLinkToExportFN("owner", "libc.so.6", "strlen");
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(SMFLibLinkToExportFN("owner", "libc.so.6", "no_such_function_here"), nullptr);
  EXPECT_EQ(SMFLibLinkToExportFN("owner", "libnot-there.so", "x"), nullptr);
  // The failed lookups above leave nothing extra to unload, so one unload is enough and a second
  // has nothing left.
  EXPECT_EQ(SMFLibUnLoad("owner", "libc.so.6"), 0);
  EXPECT_NE(SMFLibUnLoad("owner", "libc.so.6"), 0);
  uint64_t a = SMRefTicksGet();
  usleep(20000);
  uint64_t b = SMRefTicksGet(), d = 0;
  EXPECT_EQ(SMRefTicksDiffCheckTimer(a, b, -1, -1, &d, 0, 0), 0);
  // The sleep lasts at least 20 ms; one unit of slack allows for rounding of the ticks.
  EXPECT_GE(d, 19u);
  EXPECT_EQ(SMThreadGetID(), SMThreadGetID());
}

TEST(QzsuptXlt, CodesBothWays) {
  struct Case {
    int32_t type;
    std::vector<uint8_t> value;
    const char* text;
  };
  // Values are listed low byte first, as in memory on a little-endian machine: F0 FF is 0xFFF0,
  // which is -16 as a signed 16-bit number. The time in type 11 counts seconds from 1970:
  // 0x05F5E100 is 100000000. With 0x400, type 12 puts commas between its bytes.
  const Case cases[] = {
      {0, {1, 0}, "TRUE"},
      {1, {0xF8}, "-8"},
      {2, {0xF0, 0xFF}, "-16"},
      {3, {0xE0, 0xFF, 0xFF, 0xFF}, "-32"},
      {4, {0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-64"},
      {5, {8}, "8"},
      {6, {16, 0}, "16"},
      {7, {32, 0, 0, 0}, "32"},
      {8, {64, 0, 0, 0, 0, 0, 0, 0}, "64"},
      {10, {0x04, 0x04, 0, 0}, "langid-0404"},
      {11, {0x00, 0xE1, 0xF5, 0x05}, "1973-03-03 09:46:40"},
      {12, {0xAB, 0x01}, "AB01"},
      {0x40C, {0xAB, 0x01}, "AB,01"},
      {0x407, {0x2A, 0, 0, 0}, "0x2A"},
  };
  for (const Case& c : cases) {
    char text[64];
    uint32_t sz = sizeof text;
    ASSERT_EQ(SMXLTTypeValueToUTF8(c.value.data(), static_cast<uint32_t>(c.value.size()), text, &sz, c.type), 0)
        << c.type;
    EXPECT_STREQ(text, c.text) << c.type;
    // Filled with 0xEE so that a byte the conversion fails to write shows up in the comparison.
    std::vector<uint8_t> back(c.value.size(), 0xEE);
    EXPECT_EQ(SMXLTUTF8ToTypeValue(c.text, back.data(), static_cast<uint32_t>(back.size()), c.type), 0) << c.type;
    EXPECT_EQ(back, c.value) << c.type;
  }
  // d64, UCS-2 (the value size counts characters), a short buffer.
  double d = 6.4, e = 0;
  char text[64];
  uint32_t sz = sizeof text;
  EXPECT_EQ(SMXLTTypeValueToUTF8(&d, 8, text, &sz, 9), 0);
  EXPECT_STREQ(text, "6.4");
  EXPECT_EQ(SMXLTUTF8ToTypeValue(text, &e, 8, 9), 0);
  EXPECT_EQ(e, 6.4);
  const uint16_t ustr[] = {'a', 'b', 0};
  sz = sizeof text;
  // The length is given in characters, here 2, while the way back takes the buffer size in bytes,
  // here 6.
  EXPECT_EQ(SMXLTTypeValueToUTF8(ustr, SMUCS2Strlen(ustr), text, &sz, 14), 0);
  EXPECT_STREQ(text, "ab");
  uint16_t wide[3] = {9, 9, 9};
  EXPECT_EQ(SMXLTUTF8ToTypeValue("ab", wide, sizeof wide, 14), 0);
  EXPECT_EQ(memcmp(wide, ustr, sizeof ustr), 0);
  // Three characters and the terminator need 8 bytes, but wide has 6.
  EXPECT_EQ(SMXLTUTF8ToTypeValue("abc", wide, sizeof wide, 14), 16);
  uint8_t two[2];
  // Six digits make three bytes, which is too many for two and gives 16; an odd number of digits
  // is malformed and gives 2.
  EXPECT_EQ(SMXLTUTF8ToTypeValue("AB01CD", two, 2, 12), 16);
  EXPECT_EQ(SMXLTUTF8ToTypeValue("ABC", two, 2, 12), 2);
}

// The IDs a table gives out next at the edges of its bytes: bit n of the
// table is ID n (bit 0 is no ID); a full table gives 0.
TEST(QzsuptHash, LowestAndHighestAvailableAtByteEdges) {
  struct Case {
    const char* what;
    std::vector<uint8_t> table;
    uint32_t lowest, highest, maxInUse;
  };
  // Three bytes cover IDs 1 to 23. The lowest choice is the first clear bit, the highest is one
  // above the largest ID in use, or 0 when that is already 23. In "all but ID 12" the byte 0xEF
  // has bit 4 clear, which is ID 8 + 4 = 12, so the lowest choice finds it and the highest gives
  // 0.
  const Case cases[] = {
      {"empty", {0x00, 0x00, 0x00}, 1, 1, 0},
      {"bit 0 only, which is no ID", {0x01, 0x00, 0x00}, 1, 1, 0},
      {"IDs 1 to 7", {0xFE, 0x00, 0x00}, 8, 8, 7},
      {"ID 8 only", {0x00, 0x01, 0x00}, 1, 9, 8},
      {"IDs 1 to 15", {0xFE, 0xFF, 0x00}, 16, 16, 15},
      {"ID 16 only", {0x00, 0x00, 0x01}, 1, 17, 16},
      {"the highest ID only", {0x00, 0x00, 0x80}, 1, 0, 23},
      {"all but ID 12", {0xFE, 0xEF, 0xFF}, 12, 0, 23},
      {"full", {0xFF, 0xFF, 0xFF}, 0, 0, 23},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> t = c.table;
    const uint32_t size = uint32_t(t.size());
    // Asked before anything is acquired, since acquiring sets a bit in the table.
    EXPECT_EQ(SMGetMaxInUseID(t.data(), size), c.maxInUse) << c.what;
    EXPECT_EQ(SMAcquireHashID(t.data(), size, SM_HASH_TYPE_LOWEST_AVAILABLE), c.lowest) << c.what;
    if (c.lowest != 0) {
      EXPECT_EQ(SMVerifyHashID(t.data(), size, c.lowest), 0) << c.what << ": taken";
    }
    // A fresh copy, because the first acquire has already taken an ID.
    t = c.table;
    EXPECT_EQ(SMAcquireHashID(t.data(), size, SM_HASH_TYPE_HIGHEST_AVAILABLE), c.highest) << c.what;
    if (c.highest != 0) {
      EXPECT_EQ(SMVerifyHashID(t.data(), size, c.highest), 0) << c.what << ": taken";
    }
  }
}

}  // namespace
