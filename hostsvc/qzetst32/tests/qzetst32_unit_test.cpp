// qzetst32's pieces in tables: framed output, level mask and connectors, the
// event printer, the object dump file and malformed objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "hostsvc/qzetst32/qzetst32.h"
#include "hostsvc/tests/tool_runner.h"

using hostsvc_test::ReadFile;
using hostsvc_test::TempDir;
using hostsvc_test::WriteFile;

namespace {

// A run whose output goes to a temporary file.
struct CapturedRun {
  // The control block is zeroed before the streams are stored, because clearing it afterwards
  // would wipe both pointers. Every field a test does not set is therefore zero.
  CapturedRun() {
    memset(&ctl, 0, sizeof ctl);
    ctl.pOutStream = tmpfile();
    ctl.pErrStream = tmpfile();
  }
  // Closing a stream from tmpfile also deletes its file, so a run leaves nothing behind.
  ~CapturedRun() {
    fclose(ctl.pOutStream);
    fclose(ctl.pErrStream);
  }
  // The write position after the flush is taken as the length, then the text is read from the
  // start. Reading does not empty the stream, so a later call returns the earlier text again plus
  // whatever was added.
  static std::string Read(FILE* f) {
    fflush(f);
    long n = ftell(f);
    std::string s(static_cast<size_t>(n), '\0');
    rewind(f);
    size_t got = fread(&s[0], 1, s.size(), f);
    s.resize(got);
    return s;
  }
  std::string Out() { return Read(ctl.pOutStream); }
  std::string Err() { return Read(ctl.pErrStream); }
  UVCmdControl ctl;
};

// The table covers one message line each; the part after the loop keeps one FTestData across
// several lines to check that the column state carries over correctly.
TEST(FramedOutput, ColumnRules) {
  struct Case {
    std::vector<std::string> begins;  // messages before the end
    // FTEST_FLAG_RAW turns off wrapping, and the raw text does not count towards the column.
    uint32_t flags;
    std::string expected;
  };
  const std::string s70(70, 'a');
  // Text wraps after 66 columns and dots fill the line to column 69, where the tag starts. Ten
  // characters get 59 dots; 70 characters wrap into 66 and 4, and the 4 get 65 dots. A newline
  // inside the message restarts the count, so "cd" gets 67. The raw case still gets all 69 dots
  // after its 70 characters.
  const Case cases[] = {
      {{"0123456789"}, 0, "0123456789" + std::string(59, '.') + "[  OK  ]\n"},
      {{s70}, 0, std::string(66, 'a') + "\naaaa" + std::string(65, '.') + "[  OK  ]\n"},
      {{"ab\ncd"}, 0, "ab\ncd" + std::string(67, '.') + "[  OK  ]\n"},
      {{std::string(66, 'b')}, 0, std::string(66, 'b') + "...[  OK  ]\n"},
      {{"x", "y"}, 0, "xy" + std::string(67, '.') + "[  OK  ]\n"},
      {{s70}, FTEST_FLAG_RAW, s70 + std::string(69, '.') + "[  OK  ]\n"},
      {{""}, 0, std::string(69, '.') + "[  OK  ]\n"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    FTestData ft;
    EXPECT_EQ(FTestDataInit(&ft, &run.ctl), run.ctl.pOutStream);
    ft.flags = c.flags;
    // Several begins continue the same line: "x" then "y" leave the column at 2, hence 67 dots.
    for (const std::string& m : c.begins) FTestBeginOutf(&ft, "%s", m.c_str());
    EXPECT_EQ(FTestEndOutf(&ft, 0), 1);
    // Ending a line must reset the column, or the next message would wrap too early and get too
    // few dots.
    EXPECT_EQ(ft.column, 0u);
    EXPECT_EQ(run.Out(), c.expected) << c.begins[0];
  }
  // Column after a wrapped message, tags by status, a text too long for the buffer.
  CapturedRun run;
  FTestData ft;
  FTestDataInit(&ft, &run.ctl);
  EXPECT_EQ(FTestOutf(&ft, "%s", s70.c_str()), 1);
  EXPECT_EQ(ft.column, 4u);
  // Status 302 yields the WARN tag, while 5 below yields FAILED and 0 in the table yields OK.
  FTestEndOutf(&ft, 302);
  FTestOutf(&ft, "t");
  FTestEndOutf(&ft, 5);
  // A text that does not fit is dropped whole and reported by 0. The search below proves it, since
  // "%d%s" follows directly after the FAILED line with no z between them.
  EXPECT_EQ(FTestOutf(&ft, "%s", std::string(2040, 'z').c_str()), 0);
  EXPECT_EQ(FTestOutf(&ft, "%s", ""), 0);
  EXPECT_EQ(FTestOutf(&ft, "%s", "%d%s"), 1);  // a value is never a format
  std::string out = run.Out();
  EXPECT_NE(out.find("aaaa" + std::string(65, '.') + "[ WARN ]\nt" + std::string(68, '.') + "[FAILED]\n%d%s"),
            std::string::npos)
      << out;
  // Without a control block the output falls back to stdout.
  FTestData std0;
  EXPECT_EQ(FTestDataInit(&std0, nullptr), stdout);
}

// Levels 1 to 63 each own one bit of the mask. Level 64 has none, so switching it on changes
// nothing and asking for it gives 0.
TEST(OidTree, LevelMaskAndConnectors) {
  LevelFlags m = LevelFlagsInit();
  m = LevelFlagsLevelOn(m, 1);
  m = LevelFlagsLevelOn(m, 63);
  EXPECT_EQ(LevelFlagsLevelOn(m, 64), m);
  EXPECT_EQ(LevelFlagsIsOn(m, 64), 0);
  EXPECT_EQ(LevelFlagsIsOn(m, 63), 1);
  // Switching off level 63 must leave level 1 untouched, so the result equals a mask built with
  // level 1 alone.
  EXPECT_EQ(LevelFlagsLevelOff(m, 63), LevelFlagsLevelOn(0, 1));
  struct Case {
    LevelFlags mask;
    uint32_t level;
    int16_t more;
    const char* text;
  };
  // Each level above the node's own takes four columns, a bar if its bit is set and blanks if not;
  // then comes the node's connector, "+---" if siblings follow and "`---" for the last one. Mask
  // 0x2 at level 3 gives a bar for level 1, blanks for level 2, then the connector. Level 0 prints
  // nothing.
  const Case cases[] = {
      {0, 0, 1, ""}, {0, 1, 1, "+---"}, {0, 1, 0, "`---"}, {0x2, 3, 1, "|       +---"}, {0x6, 3, 0, "|   |   `---"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    DisplayTreeConnectors(&run.ctl, c.mask, c.level, c.more);
    EXPECT_EQ(run.Out(), c.text);
  }
  EXPECT_STREQ(DataObjStatusToUTF8(5), "NonRecoverable");
  // A status without a name is printed as its decimal number.
  EXPECT_STREQ(DataObjStatusToUTF8(200), "200");
}

// Builds a 16-byte header followed by the body: size in bytes 0 to 3 and type in bytes 4 and 5,
// low byte first, then 0x5A, which is printed as the flags. A 4-byte body gives size 20, stored as
// 14 00 00 00. The remaining zeros make the time print as the start of 1970.
std::vector<uint8_t> Event(uint16_t type, const std::vector<uint8_t>& body, uint32_t sizeField = 0) {
  std::vector<uint8_t> r(16, 0);
  r.insert(r.end(), body.begin(), body.end());
  // A non-zero sizeField replaces the true size, so a record can lie about its length while the
  // buffer still holds a whole header.
  uint32_t size = sizeField ? sizeField : static_cast<uint32_t>(r.size());
  for (int i = 0; i < 4; i++) r[i] = static_cast<uint8_t>(size >> (8 * i));
  r[4] = static_cast<uint8_t>(type);
  r[5] = static_cast<uint8_t>(type >> 8);
  r[6] = 0x5A;
  return r;
}

std::string PrintEvent(const std::vector<uint8_t>& rec) {
  char* text = nullptr;
  size_t len = 0;
  FILE* mem = open_memstream(&text, &len);
  SamConPrintEvent(mem, rec.data());
  // The stream must be closed before text and len are read, since open_memstream sets them on
  // flush or close. The buffer then belongs to the caller, who frees it after copying.
  fclose(mem);
  std::string s(text, len);
  free(text);
  return s;
}

TEST(EventPrinter, EveryTypeAndMalformedBodies) {
  TempDir dir;
  setenv("QZSIM_ROOT", dir.path().c_str(), 1);  // the stand-in's built-in tree
  // The expected texts are compared byte for byte with the printer's output, spelling included.
  const std::string head = "SamConEventListener: Recieved event\nType: ";
  struct Case {
    uint16_t type;
    std::vector<uint8_t> body;
    uint32_t sizeField;
    std::string after;  // the text after the time and flags line
  };
  // A count of 2 followed by the object IDs 4 and 5, each 32 bits with the low byte first.
  const std::vector<uint8_t> list2 = {2, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0};
  // Bodies too short for their type are shown as hex after "malformed event body", or as None when
  // empty. The type 9 case claims three IDs but carries one, so the count is checked against the
  // body's real length. In the type 4 case the object ID sits at offset 8, after the two status
  // bytes and padding.
  const Case cases[] = {
      {0, {}, 0, "Data Consumer recieved non-base event body: None\n"},
      {13, {}, 0, "Data Consumer recieved non-base event body: None\n"},
      {18, {0xAB}, 0, "Data Consumer recieved non-base event body: AB\n\n"},
      {2,
       {4, 0, 0, 0},
       0,
       "Data Consumer recieved obsolete event: DATA_EVENT_SINGLE_DESTROY_OBJTREE_BY_OID\n"
       "objID: 00000004 created by: simpop\n\n"},
      {2,
       {4, 0},
       0,
       "Data Consumer recieved obsolete event: DATA_EVENT_SINGLE_DESTROY_OBJTREE_BY_OID\n"
       "malformed event body: 04 00\n\n"},
      {1,
       {1, 0, 0, 0},
       0,
       "Data Consumer recieved obsolete event: DATA_EVENT_SINGLEPARENT_CREATE_OBJ_BY_OID\n"
       "malformed event body: 01 00 00 00\n\n"},
      {4,
       {1, 2, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0},
       0,
       "Data Consumer recieved DATA_EVENT_OBJ_STATUS_CHG\nprevObjStatus: 01 prevRedStatus: 02\n"
       "objID: 00000009 created by: \n\n"},
      {4, {1, 2, 0, 0}, 0, "Data Consumer recieved DATA_EVENT_OBJ_STATUS_CHG\nmalformed event body: 01 02 00 00\n\n"},
      {8, list2, 0,
       "Data Consumer recieved DATA_EVENT_DATA_OBJ_DESTROY\nobjCount: 2\n"
       "objID[0]: 00000004 created by: simpop\nobjID[1]: 00000005 created by: simpop\n\n"},
      {9,
       {3, 0, 0, 0, 4, 0, 0, 0},
       0,
       "Data Consumer recieved DATA_EVENT_DATA_OBJ_BRANCH_CREATE\n"
       "malformed event body: 03 00 00 00 04 00 00 00\n\n"},
      {10, {}, 0, "Data Consumer recieved DATA_EVENT_DATA_OBJ_BRANCH_DESTROY\nmalformed event body: None\n\n"},
      {16, {}, 0, "Data Consumer recieved DATA_EVENT_DEVICE_ADD\nNone\n"},
      {1100, {}, 0, "Data Consumer recieved non-base event body: None\n"},
  };
  for (const Case& c : cases) {
    std::string text = PrintEvent(Event(c.type, c.body, c.sizeField));
    // Covers the ranges the table uses; type 0 has no source. The higher ranges are checked
    // directly below the loop.
    std::string src = c.type >= 1 && c.type <= 1023      ? "DataManager"
                      : c.type >= 1024 && c.type <= 2047 ? "InstSvcs"
                                                         : "";
    EXPECT_EQ(text, head + std::to_string(c.type) + " Time: 1970-01-01 00:00:00 UTC Flags: 0x5A Source: " + src + "\n" +
                        c.after)
        << c.type;
  }
  // A stated size of 12 is less than the 16-byte header, so the printer reports it and prints
  // neither type nor body.
  EXPECT_EQ(PrintEvent(Event(3, {}, 12)), "SamConEventListener: Recieved malformed event of size 12\n\n");
  EXPECT_STREQ(GetEventSourceString(2048), "StorageSvcs");
  EXPECT_STREQ(GetEventSourceString(3072), "");
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  unsetenv("QZSIM_ROOT");
}

std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Writes two records, checks the exact bytes, then reads them back. Refused opens return null and
// refused writes return 271.
TEST(DumpFile, RoundTripAndRefusals) {
  TempDir dir;
  std::string path = dir / "d.bin";
  EXPECT_EQ(BinObjDumpIOWriteOpen("", "qzetst32.exe"), nullptr);
  EXPECT_EQ(BinObjDumpIOWriteOpen(path.c_str(), nullptr), nullptr);
  // The name is stored in a 13-byte tag including its NUL, so 12 characters is the longest that
  // fits and this one has 13.
  EXPECT_EQ(BinObjDumpIOWriteOpen(path.c_str(), "thirteen-char"), nullptr);
  EXPECT_EQ(BinObjDumpIOWriteOpen((dir / "no/d.bin").c_str(), "qzetst32.exe"), nullptr);
  BinObjDumpIO* w = BinObjDumpIOWriteOpen(path.c_str(), "qzetst32.exe");
  ASSERT_NE(w, nullptr);
  const uint8_t a[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(BinObjDumpIOWrite(w, "DataObjHeader", 0x11, a, sizeof a), 0);
  EXPECT_EQ(BinObjDumpIOWrite(w, "", 7, a, 0), 0);
  // A null body with a non-zero length, a null handle and an overlong name are each refused. The
  // file size checked below shows that these calls write nothing.
  EXPECT_EQ(BinObjDumpIOWrite(w, "x", 7, nullptr, 1), 271);
  EXPECT_EQ(BinObjDumpIOWrite(nullptr, "x", 7, a, 1), 271);
  EXPECT_EQ(BinObjDumpIOWrite(w, std::string(65535, 'n').c_str(), 7, a, 1), 271);
  BinObjDumpIOReadWriteClose(w);
  std::string data = ReadFile(path);
  // The 13-byte tag, then a 12-byte header, the name with its NUL (14) and 5 body bytes, then a
  // second header with just the NUL of an empty name.
  ASSERT_EQ(data.size(), 13u + 12 + 14 + 5 + 12 + 1);
  // The first header holds the record length 31 (12 + 14 + 5), the type 0x11 and the body offset
  // 26 (12 + 14), counted from the start of the record.
  EXPECT_EQ(data.substr(13, 12), std::string("\x1f\0\0\0\x11\0\0\0\x1a\0\0\0", 12));
  // The tag is compared without regard to case.
  BinObjDumpIO* r = BinObjDumpIOReadOpen(path.c_str(), "QZETST32.EXE");
  ASSERT_NE(r, nullptr);
  void* rec = BinObjDumpIORead(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(BinObjDumpGetObjectName(rec), "DataObjHeader");
  uint32_t size = 0;
  const void* body = BinObjDumpGetBinary(rec, &size);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(memcmp(body, a, 5), 0);
  // Each record read belongs to the caller and is released with SMFreeMem, so its name and body
  // are checked first.
  SMFreeMem(rec);
  rec = BinObjDumpIORead(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(BinObjDumpGetObjectName(rec), "");
  BinObjDumpGetBinary(rec, &size);
  EXPECT_EQ(size, 0u);
  SMFreeMem(rec);
  EXPECT_EQ(BinObjDumpIORead(r), nullptr);
  // Null from a read can mean either the end or an error; lastError 0 marks the clean end.
  EXPECT_EQ(r->lastError, 0);
  BinObjDumpIOReadWriteClose(r);
  EXPECT_EQ(BinObjDumpIOReadOpen((dir / "none").c_str(), "qzetst32.exe"), nullptr);
  // A name that is merely the beginning of the stored tag does not match.
  EXPECT_EQ(BinObjDumpIOReadOpen(path.c_str(), "qzetst32"), nullptr);
}

TEST(DumpFile, MalformedFiles) {
  TempDir dir;
  const std::string tag("qzetst32.exe\0", 13);
  // Length and body offset are written as given, unrelated to the real size of rest, so that a
  // header can contradict its contents.
  auto rec = [](uint32_t len, uint32_t bodyOff, const std::string& rest) {
    std::string s;
    for (uint8_t b : Le32(len)) s += static_cast<char>(b);
    s += std::string("\x05\0\x07\0", 4);  // type 5, the zero word not zero here
    for (uint8_t b : Le32(bodyOff)) s += static_cast<char>(b);
    return s + rest;
  };
  struct Case {
    std::string file;
    bool open;
    size_t records;
    const char* why;  // null: clean end
  };
  // Length 17 is the 12-byte header, the name "n" with its NUL and three body bytes; the body
  // therefore starts at 14.
  const std::string good = rec(12 + 2 + 3, 14, std::string("n\0abc", 5));
  // The smallest valid length is 13, a header plus the NUL of an empty name. With length 20, seven
  // bytes after the header are one short of the eight needed; with eight the length fits, but the
  // two bytes before offset 14 hold no NUL. A good record ahead of a bad one is still delivered.
  const Case cases[] = {
      {"qzetst32", false, 0, nullptr},
      {std::string("qzetst32.exeX", 13), false, 0, nullptr},
      {std::string("qzetst32.exe\0garbage", 20).substr(0, 13), true, 0, nullptr},
      {tag + good, true, 1, nullptr},
      {tag + good + "\x01\x02", true, 1, "truncated record header"},
      {tag + good + rec(12, 13, ""), true, 1, "record length below 13"},
      {tag + rec(30, 31, std::string(18, 'x')), true, 0, "body offset outside the record"},
      {tag + rec(0xFFFFFFF0u, 13, std::string(20, 'x')), true, 0, "record longer than the rest of the file"},
      {tag + rec(20, 14, std::string(7, 'x')), true, 0, "record longer than the rest of the file"},
      {tag + rec(20, 14, std::string(8, 'x')), true, 0, "object name without its NUL"},
  };
  for (const Case& c : cases) {
    std::string path = dir / "m.bin";
    WriteFile(path, c.file);
    BinObjDumpIO* h = BinObjDumpIOReadOpen(path.c_str(), "qzetst32.exe");
    EXPECT_EQ(h != nullptr, c.open) << c.file.size();
    if (h == nullptr) continue;
    size_t n = 0;
    while (void* r = BinObjDumpIORead(h)) {
      // The header word written as 7 must come back as zero, so the reader clears it instead of
      // passing on what the file holds.
      EXPECT_EQ(static_cast<const uint8_t*>(r)[6], 0);
      SMFreeMem(r);
      n++;
    }
    EXPECT_EQ(n, c.records);
    if (c.why)
      EXPECT_STREQ(h->errText, c.why);
    else
      EXPECT_EQ(h->lastError, 0);
    BinObjDumpIOReadWriteClose(h);
  }
}

// An object of the data manager: header then body.
std::vector<uint8_t> Obj(uint32_t size, uint32_t oid, uint16_t type, const std::vector<uint8_t>& body = {}) {
  std::vector<uint8_t> o(16, 0);
  o.insert(o.end(), body.begin(), body.end());
  // The buffer is padded up to size but never cut, so a stated size of 4 or 12 still has a full
  // 16-byte header behind it.
  if (o.size() < size) o.resize(size, 0);
  std::vector<uint8_t> s = Le32(size);
  std::copy(s.begin(), s.end(), o.begin());
  std::vector<uint8_t> id = Le32(oid);
  std::copy(id.begin(), id.end(), o.begin() + 4);
  o[8] = static_cast<uint8_t>(type);
  o[9] = static_cast<uint8_t>(type >> 8);
  o[10] = 2;
  return o;
}

std::vector<uint8_t> Hex(const std::string& h) {
  std::vector<uint8_t> v;
  // Takes two digits per byte; a lone digit at the end is ignored.
  for (size_t i = 0; i + 1 < h.size(); i += 2)
    v.push_back(static_cast<uint8_t>(strtoul(h.substr(i, 2).c_str(), nullptr, 16)));
  return v;
}

TEST(ObjectLine, MalformedObjects) {
  TempDir dir;
  setenv("QZSIM_ROOT", dir.path().c_str(), 1);
  struct Case {
    std::vector<uint8_t> obj;
    std::string out;
  };
  // Name offsets count from the start of the object: 0x17 is 23, the last byte of a 24-byte
  // object, and that byte is zero. In the array case the outer size 36 is a 12-byte header plus a
  // nested binary of 24, itself a 12-byte header, an 8-byte field header and a 2-byte value padded
  // to 4.
  const Case cases[] = {
      {Obj(12, 0x30, 5), "[] 0x00000030, ERR: malformed object, ObjSize 12\n"},
      {Obj(4, 0x30, 5), "[] 0x00000030, ERR: malformed object, ObjSize 4\n"},
      // A redundancy object too short for its fields: its bytes.
      {Obj(20, 0x30, 2), "[] 0x00000030, 0x0002, OK\n14 00 00 00 30 00 00 00 02 00 02 00 00 00 00 00\n00 00 00 00\n"},
      // A name offset beyond the object: no name.
      {Obj(24, 0x30, 2, Hex("040003001000FF00")), "[] 0x00000030, 0x0002, OK\nDataObjRedundancy(Full, 3)\n"},
      // A name offset inside the object: the (here empty) text there.
      {Obj(24, 0x30, 2, Hex("0900010017000000")), "[] 0x00000030, 0x0002, OK\nDataObjRedundancy(Undefined, 1, )\n"},
      // An SDO binary claiming more than the body.
      {Obj(28, 0x30, 5,
           Hex("53444F42FF000000"
               "01000000")),
       "[] 0x00000030, 0x0005, OK\nERR: SDOBinary size 255 exceeds the object body of 12 bytes\n"
       "1C 00 00 00 30 00 00 00 05 00 02 00 00 00 00 00\n53 44 4F 42 FF 00 00 00 01 00 00 00\n"},
      // A field that runs past the binary.
      {Obj(36, 0x30, 5,
           Hex("53444F4214000000"
               "01000000"
               "01000800"
               "FF000000")),
       "[] 0x00000030, 0x0005, OK\nSDOBinary(count=1, size=20, isarray=false)\nERR: malformed SDOBinary field 0 (status 2)\n"},
      // An array of one nested binary holding one boolean.
      {Obj(60, 0x30, 5,
           Hex("53444F4224000000"
               "01000100"
               "53444F4218000000"
               "01000000"
               "07000100"
               "02000000"
               "01000000")),
       "[] 0x00000030, 0x0005, OK\nSDOBinary(count=1, size=36, isarray=true)\nSDOBinary(count=1, size=24, isarray=false)\n"
       "  (fid=7, size=2, fmt=0, prv=0, arr=0, type=booln)\n01 00\n"},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    OIDView* v = OIDViewCreate();
    // Without this flag set the view is not asked for bodies, which most of the expected texts
    // contain.
    v->flags = OIDV_SHOWBODY;
    OIDViewLevel lv = {0x30, 0, 0, 0};
    std::vector<uint8_t> obj = c.obj;
    DisplayNodeData(&run.ctl, v, &lv, obj.data(), nullptr);
    EXPECT_EQ(run.Out(), c.out);
    // A malformed object still counts as a visited node.
    EXPECT_EQ(v->nodeCount, 1u);
    OIDViewDestroy(v);
  }
  // Both or neither of object and OID: a program error.
  CapturedRun run;
  OIDView* v = OIDViewCreate();
  OIDViewLevel lv = {1, 0, 0, 0};
  // Neither is given here. The message goes to the error stream and the call returns, so the view
  // must still be destroyed.
  DisplayNodeData(&run.ctl, v, &lv, nullptr, nullptr);
  EXPECT_EQ(run.Err(), "ERR: DisplayNodeData program error, exiting\n");
  OIDViewDestroy(v);
  unsetenv("QZSIM_ROOT");
}

TEST(Shell, TableAndReadinessMessages) {
  int32_t n = 0;
  UVCmdCDTEntry* t = NVPCmdGetCDT(&n);
  // An assertion that stops the test, because the lookups below index up to entry 46.
  ASSERT_EQ(n, 47);
  EXPECT_STREQ(t[0].pCmdName, "oidview");
  EXPECT_STREQ(t[3].pCmdName, "datest");
  EXPECT_STREQ(t[33].pCmdName, "suptsdotest");
  EXPECT_STREQ(t[46].pCmdName, "dirlist");
  TempDir dir;
  // The folder must exist before the "down" file can be created in it; that file makes the data
  // manager appear unreachable.
  mkdir((dir / "dm").c_str(), 0755);
  setenv("QZSIM_ROOT", dir.path().c_str(), 1);
  CapturedRun run;
  char w0[] = "smiltimeout=0";
  char* words[] = {w0};
  EXPECT_EQ(UVCmdIsDataManagerReady(&run.ctl, 1, words), 0);
  WriteFile(dir / "dm/down", "");
  // With a timeout of 0 there is no "Trying to connect" line, just the failure; the timeout of 50
  // below adds it. The second comparison holds both calls' messages because the stream
  // accumulates.
  EXPECT_EQ(UVCmdIsDataManagerReady(&run.ctl, 1, words), 3);
  EXPECT_EQ(run.Err(), "Failed to connect to Data Manager, try later\n");
  char w1[] = "smiltimeout=50";
  char* words1[] = {w1};
  EXPECT_EQ(UVCmdIsDataManagerReady(&run.ctl, 1, words1), 3);
  EXPECT_EQ(run.Err(),
            "Failed to connect to Data Manager, try later\nTrying to connect to Data Manager...\n"
            "Failed to connect to Data Manager, try later\n");
  // Returns 0 for these arguments even though the "down" file is still in place.
  EXPECT_EQ(DTModIsDataManagerReady(0, 0), 0);
  unsetenv("QZSIM_ROOT");
}

TEST(SyncTests, HoldGrowsBySevenMillisecondsUpToASecond) {
  // The hold is 7 ms times the index, at least 7 and at most 1000: index 142 gives 994, while 143
  // would give 1001 and is capped.
  const std::pair<int32_t, uint32_t> cases[] = {{0, 7},     {1, 7},      {2, 14},    {100, 700},
                                                {142, 994}, {143, 1000}, {199, 1000}};
  for (const auto& c : cases) EXPECT_EQ(DTObjTestSleepMs(c.first), c.second) << c.first;
}

// The tests' build of the tool divides the second of sleepsecs; the
// delivered objects sleep whole seconds.
TEST(SyncTests, TheDeliveredBuildSleepsWholeSeconds) { EXPECT_EQ(SyncSleepSecondUs(), 1000000u); }

// The tests' build of the tool divides the fixed pauses of its tests; the
// delivered objects keep them whole.
TEST(ToolPauses, TheDeliveredBuildKeepsTheTestsPauses) {
  EXPECT_EQ(DTForeverPingMs(), 3000);         // between readiness queries without end
  EXPECT_EQ(DTThreadTestPauseMs(), 600u);     // of a thread test thread, per its index
  EXPECT_EQ(DTThreadStartPauseMs(), 1000u);   // between the start-and-release test's starts
  EXPECT_EQ(DTReleasedThreadHoldMs(), 250u);  // of each released thread
}

// The value dump of the self-describing object test, by type code.
TEST(SdoDump, ValuesByTypeCode) {
  // Just the value 1 prints as true; 2 prints as false.
  const int16_t booln[] = {1, 0, 2};
  const int8_t s8[] = {-8, 9};
  const uint16_t u16[] = {161, 162};
  const int64_t s64[] = {-641, 642};
  const uint64_t u64[] = {18446744073709551615ull};
  // Two 16-bit characters and a 16-bit terminator, six bytes in all.
  const uint8_t ucs[] = {'a', 0, 'b', 0, 0, 0};
  // For numbers cnt is the size divided by the element width, so 16 bytes of s64 give 2 and one
  // byte of s32 gives 0. For strings cnt is the size in bytes, including a terminator if the size
  // covers it: "hi" with size 3 prints cnt(3).
  struct Case {
    uint8_t type;
    const void* value;
    uint32_t size;
    int32_t status;
    std::string file;
  } cases[] = {
      {17, booln, 6, 0, "type(booln) cnt(3) val(true,false,false)"},
      {18, s8, 2, 0, "type(s8) cnt(2) val(-8,9)"},
      {23, u16, 4, 0, "type(u16) cnt(2) val(161,162)"},
      {21, s64, 16, 0, "type(s64) cnt(2) val(-641,642)"},
      {9, u64, 8, 0, "type(u64) cnt(1) val(18446744073709551615)"},
      {10, "hi", 3, 0, "type(astring) cnt(3) val(hi)"},
      {10, "abcdef", 3, 0, "type(astring) cnt(3) val(abc)"},  // never past its size
      {27, ucs, 6, 0, "type(ustring) cnt(6) val(ab)"},
      {27, ucs, 2, 0, "type(ustring) cnt(2) val(a)"},
      {4, s8, 1, 0, "type(s32) cnt(0) val()"},  // too short for one element
      {0x0E, s8, 1, -1, ""},
      {0x0F, s8, 1, -1, ""},
  };
  for (const Case& c : cases) {
    CapturedRun run;
    SDOTestDisplay d;
    d.pCtl = &run.ctl;
    // The dump goes to its own file, apart from the run's streams, so an unknown type can be seen
    // to leave it empty while the message lands on the error stream.
    d.file = tmpfile();
    FTestDataInit(&d.ft, &run.ctl);
    EXPECT_EQ(DisplaySDODataTypeValue(&d, c.type, c.value, c.size), c.status) << c.file;
    EXPECT_EQ(CapturedRun::Read(d.file), c.file);
    if (c.status != 0) {
      char hex[8];
      // The message shows the type in hexadecimal without a prefix, so 0x0E appears as "e".
      snprintf(hex, sizeof hex, "%x", c.type);
      EXPECT_EQ(run.Err(), std::string("DisplaySDODataTypeValue: unknown data type(") + hex + ")\n");
    }
    fclose(d.file);
  }
  CapturedRun run;
  SDOTestDisplay d;
  d.pCtl = &run.ctl;
  d.file = tmpfile();
  // 168 is binary 10 1 0 1000; its upper bits read as 2, 1 and 0, the three values printed in fha.
  DisplaySDODataHeader(d.file, 103, 168, 4, 3);
  EXPECT_EQ(CapturedRun::Read(d.file), "fid(103) sz(4) idx(3) fha(2,1,0) ");
  uint32_t total = 0;
  int32_t count = 0;
  // A zero handle and a null binary are both refused with 271.
  EXPECT_EQ(DisplaySDOConfig(&d, 0, &total, &count), 271);
  EXPECT_EQ(DisplaySDOBinary(&d, nullptr, 0, &total, &count), 271);
  fclose(d.file);
}

}  // namespace
