/*
 * Runs the INI reader and writer on real files in a temporary folder made anew for each test. Text
 * goes to disk through write(), is parsed by one of the opening functions, and the object is then
 * checked through the getters, or saved and compared byte for byte through read(). Tests close the
 * objects they receive, since the fixture removes only the folder. Two sets of limits are pinned
 * down: wide ones for text read from a file and tighter ones for names and values set by call.
 */
#include "common/testing/temp_dir.h"
#include "kivcommon/inifile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniFileTest : public testing::Test {
 protected:
  // mkdtemp fills in the pattern in place, so dir_ is copied from it only after the call has
  // succeeded.
  void SetUp() override {
    kivtest::TempTemplate pattern("kiv_inifile_XXXXXX");
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The quotes keep a folder path with blanks in it one argument of the shell.
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)system(cmd.c_str());
  }
  std::string write(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a reader gets the path. Binary mode and the string's own length bring CR, LF and NUL
    // bytes to the disk as given.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Parses content that the reader is expected to accept. A wrong status is recorded without
  // ending the test, so callers check the pointer for null before they use it, and close the
  // object themselves.
  IniFile* open(const std::string& content) {
    IniFile* ini = nullptr;
    EXPECT_EQ(inifileOpen(write("in.ini", content).c_str(), &ini), INIFILE_OK);
    return ini;
  }
  std::string dir_;
};

TEST_F(IniFileTest, BlanksCommentsAndLineNumbers) {
  // Blanks go both inside the brackets and around the name and the value, and the text from ';' on
  // is no part of the value. Line numbers count from 1.
  IniFile* ini = open("   [  cfgSerial  ]\n  name  =  value ; trailing comment\n");
  ASSERT_NE(ini, nullptr);
  ASSERT_EQ(ini->sectionCount, 1u);
  IniSection* s = inifileGetSection(ini, 0);
  EXPECT_STREQ(inifileGetSectionName(s), "cfgSerial");
  EXPECT_EQ(inifileGetSectionLineNumber(s), 1);
  IniKey* k = inifileGetKey(s, 0);
  EXPECT_STREQ(inifileGetKeyName(k), "name");
  EXPECT_STREQ(inifileGetKeyValue(k), "value");
  EXPECT_EQ(inifileGetKeyLineNumber(k), 2);
  EXPECT_EQ(inifileClose(ini), INIFILE_OK);
}

TEST_F(IniFileTest, LinesThatAreNotKeys) {
  IniFile* ini = open(
      "# a comment before the first section\n"
      "[s] trailing text\n"  // text after ']' without '=' is ignored
      "# comment\n"
      "; comment\n"
      "#read-only=value\n"  // a saved read-only object
      "empty=\n"            // empty value
      "=novalue\n"          // empty name
      "tab\tbed\t=\tv\tal\r\n"
      "semi=a;b\n"
      "   \t \n"
      "\n");
  ASSERT_NE(ini, nullptr);
  ASSERT_EQ(ini->sectionCount, 1u);
  IniSection* s = inifileGetSection(ini, 0);
  EXPECT_STREQ(inifileGetSectionName(s), "s");
  // Four of the eleven lines make keys: empty=, =novalue, the tabbed one and semi=. The line
  // "#read-only=value" holds an '=' too, but its leading '#' makes it a comment.
  ASSERT_EQ(s->keyCount, 4u);
  EXPECT_STREQ(inifileGetKeyName(inifileGetKey(s, 0)), "empty");
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKey(s, 0)), "");
  EXPECT_STREQ(inifileGetKeyName(inifileGetKey(s, 1)), "");
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKey(s, 1)), "novalue");
  EXPECT_STREQ(inifileGetKeyName(inifileGetKey(s, 2)), "tabbed");
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKey(s, 2)), "val");
  EXPECT_EQ(inifileGetKeyLineNumber(inifileGetKey(s, 2)), 8);
  // A ';' ends the value even with no blank before it.
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKey(s, 3)), "a");
  // An index past the last key gives null, which is how a caller walking by index finds the end; a
  // negative one gives null as well.
  EXPECT_EQ(inifileGetKey(s, 4), nullptr);
  EXPECT_EQ(inifileGetKey(s, -1), nullptr);
  inifileClose(ini);
}

// Repeated names stay separate entries in file order, and a look-up by name gives the first: k is
// "1", not "2". The later [a] is not merged into the earlier one, so the first keeps two keys and
// the file counts three sections.
TEST_F(IniFileTest, DuplicatesAreKept) {
  IniFile* ini = open("[a]\nk=1\nk=2\n[b]\nx=1\n[a]\nk=3\n");
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(ini->sectionCount, 3u);
  IniSection* first = inifileGetSectionByName(ini, "a");
  EXPECT_EQ(first, inifileGetSection(ini, 0));
  EXPECT_EQ(first->keyCount, 2u);
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKeyByName(first, "k")), "1");
  EXPECT_EQ(inifileGetSectionByName(ini, "A"), nullptr);  // names are case-sensitive
  EXPECT_EQ(inifileGetKeyByName(first, "K"), nullptr);
  inifileClose(ini);
}

TEST_F(IniFileTest, LongLinesAreReadWhole) {
  // A line of 300 characters is one line, its value whole.
  std::string value(300 - 2, 'v');
  IniFile* ini = open("[s]\nk=" + value + "\nnext=1\n");
  ASSERT_NE(ini, nullptr);
  IniSection* s = inifileGetSection(ini, 0);
  ASSERT_EQ(s->keyCount, 2u);
  EXPECT_EQ(std::string(inifileGetKeyValue(inifileGetKey(s, 0))), value);
  EXPECT_STREQ(inifileGetKeyName(inifileGetKey(s, 1)), "next");
  EXPECT_EQ(inifileGetKeyLineNumber(inifileGetKey(s, 1)), 3);
  inifileClose(ini);
  // The readers' limits: values of 1,025 and lines of 2,048 characters;
  // longer ones fail the reading with the line's number.
  const struct {
    std::string text;
    int status;
    int line;
  } limits[] = {
      {"[s]\nk=" + std::string(INIFILE_MAX_VALUE, 'v') + "\n", INIFILE_OK, 0},
      {"[s]\nk=" + std::string(INIFILE_MAX_VALUE + 1, 'v') + "\n", INIFILE_ERR_TOO_LONG, 2},
      {"[s]\n\n#" + std::string(INIFILE_LINE_LIMIT - 1, 'x') + "\r\n", INIFILE_OK, 0},
      {"[s]\n\n#" + std::string(INIFILE_LINE_LIMIT, 'x') + "\n", INIFILE_ERR_TOO_LONG, 3},
  };
  for (const auto& c : limits) {
    FILE* file = fopen(write("limit.ini", c.text).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    IniFile* read = nullptr;
    // Neither answer is -1, so the check below also shows that a successful reading sets the line,
    // to 0.
    int line = -1;
    EXPECT_EQ(inifileReadChecked(file, "limit.ini", &read, &line), c.status) << c.text.size();
    EXPECT_EQ(line, c.line) << c.text.size();
    // The stream belongs to the caller, who closes it whether or not the reading gave an object.
    fclose(file);
    if (read != nullptr) inifileClose(read);
  }
}

TEST_F(IniFileTest, SetAndSaveRoundTrip) {
  IniFile* ini = inifileCreate();
  ASSERT_NE(ini, nullptr);
  IniSection* a = inifileAddNewSection(ini, "cfgLanNetworking");
  IniSection* b = inifileAddNewSection(ini, "cfgSerial");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(inifileSetKeyValueByHandle(a, "cfgNicEnable", "1"), INIFILE_OK);
  EXPECT_EQ(inifileSetKeyValueByHandle(a, "cfgNicIpAddress", "192.168.0.120"), INIFILE_OK);
  EXPECT_EQ(inifileSetKeyValueByHandle(a, "cfgNicEnable", "0"), INIFILE_OK);  // replaced in place
  EXPECT_EQ(inifileSetKeyValueByHandle(b, "cfgSerialBaudRate", "57600"), INIFILE_OK);
  std::string path = dir_ + "/out.ini";
  ASSERT_EQ(inifileSave(ini, path.c_str()), INIFILE_OK);
  // The second setting of cfgNicEnable changed the value but not the position, so it still comes
  // before cfgNicIpAddress. An empty line separates the sections and none follows the last.
  EXPECT_EQ(read(path),
            "[cfgLanNetworking]\ncfgNicEnable=0\ncfgNicIpAddress=192.168.0.120\n\n"
            "[cfgSerial]\ncfgSerialBaudRate=57600\n");
  inifileClose(ini);

  IniFile* back = nullptr;
  ASSERT_EQ(inifileOpen(path.c_str(), &back), INIFILE_OK);
  EXPECT_EQ(back->sectionCount, 2u);
  EXPECT_STREQ(inifileGetKeyValue(inifileGetKeyByName(inifileGetSectionByName(back, "cfgSerial"), "cfgSerialBaudRate")),
               "57600");
  EXPECT_EQ(inifileGetSectionLineNumber(inifileGetSection(back, 1)), 5);
  std::string again = dir_ + "/again.ini";
  ASSERT_EQ(inifileSave(back, again.c_str()), INIFILE_OK);
  // Saving what was read gives the same bytes, so repeated saves neither gather empty lines nor
  // change the order.
  EXPECT_EQ(read(again), read(path));
  inifileClose(back);
}

TEST_F(IniFileTest, SaveSkipsEmptyNames) {
  IniFile* ini = open("[]\nk=1\n[s]\n=v\nk=2\n");
  ASSERT_NE(ini, nullptr);
  std::string path = dir_ + "/out.ini";
  ASSERT_EQ(inifileSave(ini, path.c_str()), INIFILE_OK);
  // The reader accepts empty names, but the writer drops them: the nameless section goes together
  // with its k=1, and [s] loses only "=v". The line feed between the sections is written all the
  // same.
  EXPECT_EQ(read(path), "\n[s]\nk=2\n");
  inifileClose(ini);

  IniFile* none = inifileCreate();
  // This saves over the output above, so an object without sections must leave an empty file and
  // none of the earlier text.
  ASSERT_EQ(inifileSave(none, path.c_str()), INIFILE_OK);
  EXPECT_EQ(read(path), "");
  inifileClose(none);
}

TEST_F(IniFileTest, ArgumentAndLengthChecks) {
  IniFile* ini = nullptr;
  EXPECT_EQ(inifileOpen(nullptr, &ini), INIFILE_ERR_OPEN);
  EXPECT_EQ(inifileOpen("/tmp/x", nullptr), INIFILE_ERR_OPEN);
  EXPECT_EQ(inifileOpen((dir_ + "/missing.ini").c_str(), &ini), INIFILE_ERR_OPEN);
  // The failed openings left the pointer null, so there is nothing to close before it is used
  // again.
  EXPECT_EQ(ini, nullptr);
  std::string longPath = "/" + std::string(256, 'p');
  EXPECT_EQ(inifileOpen(longPath.c_str(), &ini), INIFILE_ERR_OPEN);

  ini = inifileCreate();
  // The calls that add or set take at most 255 characters for a name or value. The file reader
  // takes more, up to INIFILE_MAX_VALUE for a value, so an object read from a file can hold values
  // that could not be set by call.
  std::string name255(255, 'n');
  std::string name256(256, 'n');
  EXPECT_NE(inifileAddNewSection(ini, name255.c_str()), nullptr);
  EXPECT_EQ(inifileAddNewSection(ini, name256.c_str()), nullptr);
  IniSection* s = inifileAddNewSection(ini, "s");
  EXPECT_EQ(inifileSetKeyValueByHandle(s, name255.c_str(), name255.c_str()), INIFILE_OK);
  EXPECT_EQ(inifileSetKeyValueByHandle(s, name256.c_str(), "v"), INIFILE_ERR_TOO_LONG);
  EXPECT_EQ(inifileSetKeyValueByHandle(s, "k", name256.c_str()), INIFILE_ERR_TOO_LONG);
  EXPECT_EQ(inifileSetKeyValueByHandle(s, nullptr, "v"), INIFILE_ERR_NULL);
  EXPECT_EQ(inifileSetKeyValueByHandle(s, "k", nullptr), INIFILE_ERR_NULL);
  // A null section counts as a bad handle (INIFILE_ERR_MAGIC), while a null name or value gives
  // INIFILE_ERR_NULL. For saving and closing, a null object gives INIFILE_ERR_NULL too.
  EXPECT_EQ(inifileSetKeyValueByHandle(nullptr, "k", "v"), INIFILE_ERR_MAGIC);
  EXPECT_EQ(inifileSave(ini, (dir_ + "/no/such/dir.ini").c_str()), INIFILE_ERR_WRITE);
  EXPECT_EQ(inifileSave(nullptr, "/tmp/x"), INIFILE_ERR_NULL);

  // Handles of the wrong kind are refused.
  IniSection bogus{};
  // A zeroed structure was not made by the library: the getters answer null, or -1 for a line
  // number.
  EXPECT_EQ(inifileGetSectionName(&bogus), nullptr);
  EXPECT_EQ(inifileGetSectionLineNumber(&bogus), -1);
  EXPECT_EQ(inifileGetKey(&bogus, 0), nullptr);
  IniKey bogusKey{};
  EXPECT_EQ(inifileGetKeyName(&bogusKey), nullptr);
  EXPECT_EQ(inifileGetKeyValue(&bogusKey), nullptr);
  EXPECT_EQ(inifileGetKeyLineNumber(&bogusKey), -1);
  IniFile bogusIni{};
  // The refusal has to come before anything is freed, since bogusIni lives on the stack.
  EXPECT_EQ(inifileClose(&bogusIni), INIFILE_ERR_MAGIC);
  EXPECT_EQ(inifileSave(&bogusIni, "/tmp/x"), INIFILE_ERR_MAGIC);
  EXPECT_EQ(inifileGetSection(&bogusIni, 0), nullptr);
  EXPECT_EQ(inifileAddNewSection(&bogusIni, "s"), nullptr);
  EXPECT_EQ(inifileClose(nullptr), INIFILE_ERR_NULL);
  EXPECT_EQ(inifileClose(ini), INIFILE_OK);
}

TEST(IniFileText, TrimAndStrip) {
  // The text functions edit their argument in place, so the test passes writable arrays, not
  // string literals.
  char a[] = "   a b  ";
  inifileTrimLeft(a);
  // The array still starts at the same address, so the text must have been moved down to it; the
  // blank inside stays.
  EXPECT_STREQ(a, "a b  ");
  inifileTrimRight(a);
  EXPECT_STREQ(a, "a b");
  char blanks[] = "    ";
  // With nothing but blanks, trimming from the right has to stop at the start of the string.
  inifileTrimRight(blanks);
  EXPECT_STREQ(blanks, "");
  char empty[] = "";
  inifileTrimLeft(empty);
  inifileTrimRight(empty);
  EXPECT_STREQ(empty, "");
  char tabs[] = "\ta\tb\t";
  // Stripping removes the character wherever it stands, the inner tab included, unlike the trims.
  inifileStripChar(tabs, '\t');
  EXPECT_STREQ(tabs, "ab");
}

// Malformed input gives an object or a refusal naming the line, never a
// crash; a refused file gives no object.
TEST_F(IniFileTest, MalformedInput) {
  // One input and the answer expected for it. The fault text is compared for accepted files too,
  // where it is empty; the two counts are checked only for those.
  struct Case {
    const char* what;
    std::string content;
    int status;
    int line;  // the line refused (0: none)
    const char* fault;
    uint32_t sections;
    uint32_t keysInFirst;
  };
  // Gathers the 254 byte values other than NUL and line feed, so that they form a single line. The
  // CR among them is the fault reported.
  std::string binary;
  for (int i = 1; i < 256; ++i) {
    if (i != '\n') binary.push_back(static_cast<char>(i));
  }
  const char* noKey = "it is no section line, no key line (name=value) and no comment";
  const Case cases[] = {
      {"binary bytes", "[s]\nk=v\n" + binary + "\n", INIFILE_ERR_BAD_LINE, 3, "a carriage return stands inside it", 0,
       0},
      {"255-character line", "[s]\n" + std::string(255, 'x') + "\nk=v\n", INIFILE_ERR_BAD_LINE, 2, noKey, 0, 0},
      {"256-character key line", "[s]\nk=" + std::string(254, 'v') + "\n", INIFILE_OK, 0, "", 1, 1},
      {"a long line is one line", "[s]\n" + std::string(255, 'x') + "k2=v\n", INIFILE_OK, 0, "", 1, 1},
      {"300-character section line", "[" + std::string(298, 's') + "]\nk=v\n", INIFILE_OK, 0, "", 1, 1},
      {"'[' without ']'", "[s\nk=v\n", INIFILE_ERR_BAD_LINE, 1, noKey, 0, 0},
      {"'=' at the start", "[s]\n=v\n", INIFILE_OK, 0, "", 1, 1},
      {"keys before sections", "# c\na=1\nb=2\n[s]\n", INIFILE_ERR_BAD_LINE, 2, "a key stands before the first section",
       0, 0},
      {"a key on a section's line", "[cfgSerial] cfgSerialBaudRate=57600\n", INIFILE_ERR_BAD_LINE, 1,
       "a key stands on the section's line", 0, 0},
      {"nothing but blanks", "   \n\t\t\n", INIFILE_OK, 0, "", 0, 0},
      {"empty file", "", INIFILE_OK, 0, "", 0, 0},
      {"no final line end", "[s]\nk=v", INIFILE_OK, 0, "", 1, 1},
      {"CR LF without a final line feed", "[s]\r\nk=v\r", INIFILE_OK, 0, "", 1, 1},
      {"NUL inside a value",
       std::string("[s]\nk=576\0"
                   "00\nz=1\n",
                   15),
       INIFILE_ERR_BAD_LINE, 2, "it holds a NUL character", 0, 0},
      {"NUL inside a comment", std::string("[s]\n# c\0d\n", 10), INIFILE_ERR_BAD_LINE, 2, "it holds a NUL character", 0,
       0},
      {"CR only line ends", "[s]\rk=v\r", INIFILE_ERR_BAD_LINE, 1, "a carriage return stands inside it", 0, 0},
      {"byte-order mark", "\xEF\xBB\xBF[s]\nk=v\n", INIFILE_ERR_BAD_LINE, 1, "it begins with a byte-order mark", 0, 0},
      {"a bad line after good ones", "[s]\nk=v\n\nplain words\n", INIFILE_ERR_BAD_LINE, 4, noKey, 0, 0},
  };
  for (const auto& c : cases) {
    IniFile* ini = nullptr;
    int line = -1;
    // The reader must replace this null even when it accepts the file, then with an empty string.
    const char* fault = nullptr;
    ASSERT_EQ(inifileOpenDetailed(write("m.ini", c.content).c_str(), &ini, &line, &fault), c.status) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
    ASSERT_NE(fault, nullptr) << c.what;
    EXPECT_STREQ(fault, c.fault) << c.what;
    if (c.status != INIFILE_OK) {
      EXPECT_EQ(ini, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(ini, nullptr) << c.what;
    EXPECT_EQ(ini->sectionCount, c.sections) << c.what;
    // Blank or empty input is accepted with no sections, and then there is no first section to ask
    // for its keys.
    if (c.sections > 0) {
      EXPECT_EQ(inifileGetSection(ini, 0)->keyCount, c.keysInFirst) << c.what;
    }
    // What the reader accepts, the writer must be able to save; the bytes written are not compared
    // here.
    EXPECT_EQ(inifileSave(ini, (dir_ + "/m-out.ini").c_str()), INIFILE_OK) << c.what;
    EXPECT_EQ(inifileClose(ini), INIFILE_OK) << c.what;
  }
}

// The file is read whole within bounds before anything is made of it: an
// endless stream and a FIFO nobody writes end the reading at once.
TEST_F(IniFileTest, EndlessAndWriterlessInputsAreRefused) {
  const std::string fifo = dir_ + "/fifo";
  // A plain blocking open of a FIFO waits for a writer, so a reader that did that would hang this
  // test, not fail it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // After the header there are only empty lines, so no line comes near its own limit and the total
  // size alone brings the refusal.
  const std::string large = write("large.ini", "[s]\n" + std::string(4u << 20, '\n'));  // 4 MiB and 4 bytes
  const struct {
    const char* what;
    std::string path;
    int status;
    int line;
  } cases[] = {
      {"the zero device", "/dev/zero", INIFILE_ERR_TOO_LONG, 1},
      {"a FIFO without a writer", fifo, INIFILE_ERR_OPEN, 0},
      {"a file over the limit", large, INIFILE_ERR_TOO_LONG, 0},
      {"a folder", dir_, INIFILE_ERR_OPEN, 0},
  };
  for (const auto& c : cases) {
    IniFile* ini = nullptr;
    int line = -1;
    const char* fault = nullptr;
    EXPECT_EQ(inifileOpenDetailed(c.path.c_str(), &ini, &line, &fault), c.status) << c.what;
    EXPECT_EQ(ini, nullptr) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
  }
}

}  // namespace
