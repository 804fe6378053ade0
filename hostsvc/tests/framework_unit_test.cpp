// Table-driven tests of the framework's parts in process: the script splitter,
// run attach, help layout, writers, the error list and the word searches.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "hostsvc/framework/uvcmd.h"
#include "hostsvc/tests/tool_runner.h"

using hostsvc_test::ReadFile;
using hostsvc_test::TempDir;

// Feeds literal inputs to the command framework and compares the returned status, the filled run
// record and the written text with exact expected values. Most tests loop over a table of cases
// and attach the input to a failed check as its label. The command table defined here is what the
// framework sorts and searches, so it is shared, and the dispatch test reorders it in place.
// Output checks go through Capture, which points a run record at a temporary file, while ErrorList
// flattens the record's message list for comparison. The iterator and thread tests also share the
// global gCD, so each attaches the module first and detaches it at the end.
static int32_t CMDNoop(UVCmdControl*, int32_t, char**) { return 0; }
// Kept out of alphabetical order on purpose, so the dispatch test can tell that sorting really
// moved the entries.
UVCmdCDTEntry cdt[] = {{"zeta", CMDNoop}, {"alpha", CMDNoop}, {"mid", CMDNoop}};
// The framework gets its command table through this function. The count must match the number of
// entries in cdt, because the caller has no other way to know where the table ends.
UVCmdCDTEntry* NVPCmdGetCDT(int32_t* pCount) {
  if (pCount) *pCount = 3;
  return cdt;
}

namespace {

// Splits one line and returns the words without the program name. A non-zero status gives an empty
// result, so a caller that must tell failure from an empty line passes the status pointer.
std::vector<std::string> Split(const char* line, int32_t* status = nullptr) {
  int32_t n = 0;
  char** words = nullptr;
  int32_t st = CmdScriptParseLine("prog", line, &n, &words);
  if (status) *status = st;
  std::vector<std::string> out;
  if (st != 0) return out;
  // The array has one slot more than the count, and that slot holds null, as in the argv of main.
  EXPECT_EQ(words[n], nullptr);
  EXPECT_STREQ(words[0], "prog");
  for (int32_t i = 1; i < n; i++) out.push_back(words[i]);
  // The words are copied into strings above because the array they came from is released here.
  SMFreeMem(words);
  return out;
}

// Blanks and tabs separate words outside quotes, and quotes may start in the middle of a word.
// Backslashes are special only in front of a quote: each pair becomes one backslash, and an odd
// one left over makes the quote literal. Three backslashes and a quote therefore give one
// backslash and a literal quote.
TEST(ScriptSplitter, Table) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"   \t ", {}},
      {"a b\tc", {"a", "b", "c"}},
      {"a   b   ", {"a", "b"}},
      {"name=\"two words\"", {"name=two words"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\\\"b", {"a\"b"}},                         // 1 backslash + quote: literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},                 // 2 backslashes + quote: one backslash, quoting
      {"a\\\\\\\"b", {"a\\\"b"}},                   // 3 backslashes + quote
      {"a\\b\\\\c", {"a\\b\\\\c"}},                 // backslashes without a quote stay
      {"\"say \"\"hi\"\" x\"", {"say \"hi", "x"}},  // the second pair opens and closes quoting
      {"\"a\"\"b", {"a\"b"}},                       // doubled quote ends quoting
      {"\"unterminated text", {"unterminated text"}},
      {"x=\"a\tb\"", {"x=a\tb"}},
      {"command=x ; note", {"command=x", ";", "note"}},
      {"trailing\\", {"trailing\\"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.words) << "[" << c.line << "]";
}

// Only missing pointers are an error (271). Odd quoting, lone backslashes and bytes outside ASCII
// still split with status 0.
TEST(ScriptSplitter, MalformedInputGivesClearResults) {
  int32_t st = 0;
  int32_t n = 0;
  char** w = nullptr;
  EXPECT_EQ(CmdScriptParseLine("p", nullptr, &n, &w), 271);
  EXPECT_EQ(CmdScriptParseLine("p", "x", nullptr, &w), 271);
  const char* odd[] = {"\"", "\\", "\\\\\\", "\"\"\"\"\"", "\xff\xfe \x01\x02", "a\"b\"c\"d", "\t\"\t"};
  for (const char* line : odd) {
    std::vector<std::string> words = Split(line, &st);
    EXPECT_EQ(st, 0) << line;
  }
  // Of five quotes the first opens quoting, the next two give one literal quote and end quoting,
  // and the last two open and close an empty part. The result is a single word holding one quote.
  EXPECT_EQ(Split("\"\"\"\"\""), std::vector<std::string>({"\""}));
  std::string big(10000, 'x');
  big[5000] = ' ';
  // The blank at index 5000 cuts the text into words of 5000 and 4999 characters, which shows that
  // long words are not cut short.
  EXPECT_EQ(Split(big.c_str()).size(), 2u);
}

struct AttachCase {
  std::vector<std::string> words;  // after the program name
  int32_t status;
  // Counts the program name, the command word and everything from the first option on. Parameters
  // before the first option are left out: command=abc p=1 -? gives 3, and command=abc p=1 q=2
  // gives 2.
  int32_t consumed;
  // 0x10 is present in every case. command=? adds 0x01, -? adds 0x02, -erra adds 0x04 and -outa
  // adds 0x08. The -ts levels 2, 3 and 4 give 0x30, 0x70 and 0xF0.
  uint32_t flags;  // flags after attach
  std::string cmd;
  std::string errors;  // error list, messages joined by '|'
};

// The list is a run of texts, each ended by a zero byte, and strCurLen counts those bytes too. The
// walk steps over one text and its terminator at a time, and stops at the used length or at an
// empty text. A list without a buffer gives an empty string.
std::string ErrorList(const UVCmdControl& c) {
  std::string s;
  const char* p = c.errList.pStr;
  if (p == nullptr) return s;
  const char* end = p + c.errList.strCurLen;
  while (p < end && *p) {
    s += (s.empty() ? "" : "|") + std::string(p);
    p += strlen(p) + 1;
  }
  return s;
}

// Each case attaches a fresh record and checks five results. A repeated -ts takes the last value,
// so 1 then 3 gives 0x70. An invalid option drops the help bit set by an earlier -?, but a failed
// open after -erra keeps 0x04. Name matching for hidden values ignores case and needs the whole
// name, so OLDPW is masked while newpwx and pw are shown. The mask has a fixed width and does not
// tell the length of the value.
TEST(RunAttach, OptionTable) {
  TempDir dir;
  std::string f = dir / "o.txt";
  const std::vector<AttachCase> cases = {
      {{}, 271, 0, 0x10, "", ""},
      {{"x=1"}, 271, 1, 0x10, "", ""},
      {{"command=abc", "p=1", "q=2"}, 0, 2, 0x10, "abc", ""},
      {{"command=abc", "p=1", "-?"}, 0, 3, 0x12, "abc", ""},
      {{"command=?"}, 0, 2, 0x11, "", ""},
      {{"command"}, 0, 2, 0x11, "", ""},
      {{"command="}, 271, 2, 0x10, "", "command name length out of range [1...256]"},
      {{"-?"}, 0, 2, 0x12, "", ""},
      {{"command=a", "-ts", "1", "-ts", "3"}, 0, 6, 0x70, "a", ""},
      {{"command=a", "-ts", "4"}, 0, 4, 0xF0, "a", ""},
      {{"command=a", "-ts", "2"}, 0, 4, 0x30, "a", ""},
      {{"command=a", "-ts"}, 271, 3, 0x10, "a", "option -ts needs a value"},
      {{"command=a", "-errc"}, 271, 3, 0x10, "a", "option -errc needs a value"},
      {{"command=a", "-ts", "0"}, 271, 4, 0x10, "a", "invalid timestamp level"},
      {{"command=a", "-outc", f, "v=1"}, 271, 5, 0x10, "a", "invalid option v=1"},
      {{"command=a", "-outa", f}, 0, 4, 0x18, "a", ""},
      {{"command=a", "-erra", f}, 0, 4, 0x14, "a", ""},
      {{"command=a", "-outcx", f}, 0, 4, 0x10, "a", ""},
      {{"command=a", "-x", "-y"}, 271, 4, 0x10, "a", "invalid option -x|invalid option -y"},
      {{"command=a", "-script", "f"}, 271, 4, 0x10, "a", "invalid option -script|invalid option f"},
      {{"command=a", "-?", "-bad"}, 271, 4, 0x10, "a", "invalid option -bad"},
      {{"Command=a"}, 271, 1, 0x10, "", ""},
      {{"a=1", "b=2", "-?"}, 0, 2, 0x12, "", ""},
      // password words are shown by their names: their values never reach a message
      {{"command=a", "-ts", "1", "newpw=S3cretPw"}, 271, 5, 0x10, "a", "invalid option newpw=********"},
      {{"command=a", "-x", "OLDPW=old pw", "Password=p"},
       271,
       5,
       0x10,
       "a",
       "invalid option -x|invalid option OLDPW=********|invalid option Password=********"},
      {{"command=a", "-outc", "password=nodir/x"},
       271,
       4,
       0x10,
       "a",
       "unable to open file password=******** for writing"},
      {{"command=a", "-erra", "newpw=nodir/x"}, 271, 4, 0x14, "a", "unable to open file newpw=******** for appending"},
      {{"command=a", "-y", "newpwx=shown", "pw=shown"},
       271,
       5,
       0x10,
       "a",
       "invalid option -y|invalid option newpwx=shown|invalid option pw=shown"},
  };
  for (const AttachCase& c : cases) {
    std::vector<std::string> all = {"tool"};
    all.insert(all.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so that vector must not change until the attach and
    // detach calls are done.
    for (std::string& w : all) argv.push_back(&w[0]);
    UVCmdControl ctl;
    // Attach starts from a zeroed record, so nothing from the previous case can show up in the
    // flags, name or error list.
    memset(&ctl, 0, sizeof ctl);
    // Help printed by attach goes to a file, not the test's output.
    FILE* sink = fopen("/dev/null", "w");
    int32_t consumed = -1;
    // Descriptor 1 itself is redirected, and a duplicate is kept so the real output can be put
    // back after the call.
    int saved = dup(1);
    dup2(fileno(sink), 1);
    int32_t st = UVCmdControlAttach(static_cast<int32_t>(argv.size()), argv.data(), &ctl, &consumed);
    // Text still in the stdout buffer must go out while descriptor 1 is the sink. Flushed after
    // the restore, it would land in the test's output.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    fclose(sink);
    std::string label = all.size() > 1 ? all[1] : "";
    for (size_t i = 2; i < all.size(); i++) label += " " + all[i];
    EXPECT_EQ(st, c.status) << label;
    EXPECT_EQ(consumed, c.consumed) << label;
    EXPECT_EQ(ctl.flags, c.flags) << label;
    EXPECT_EQ(std::string(ctl.cmdName), c.cmd) << label;
    EXPECT_EQ(ErrorList(ctl), c.errors) << label;
    // Detach runs for failed attaches too, since those can leave an error list in the record.
    UVCmdControlDetach(&ctl);
  }
  // Without a record there is nowhere to put a message, so the result is -1 and not the usual 271.
  EXPECT_EQ(UVCmdControlAttach(1, nullptr, nullptr, nullptr), -1);
}

// Sorting comes first because the checks below expect the table in name order. A name that differs
// only in case is not found: it returns 271 and leaves a message in the list.
TEST(Dispatch, TableIsSortedAndLookupIsCaseSensitive) {
  ASSERT_EQ(UVCmdSortCmdDispatchTable(), 0);
  EXPECT_STREQ(cdt[0].pCmdName, "alpha");
  EXPECT_STREQ(cdt[1].pCmdName, "mid");
  EXPECT_STREQ(cdt[2].pCmdName, "zeta");
  UVCmdControl ctl;
  memset(&ctl, 0, sizeof ctl);
  // No attach ran on this record, so the test makes the error list itself. The failed lookup below
  // needs it for its message.
  SMSSUTF8StrAlloc(&ctl.errList, 256);
  strcpy(ctl.cmdName, "mid");
  EXPECT_EQ(UVCmdSendCmd(&ctl, 0, nullptr), 0);
  strcpy(ctl.cmdName, "Mid");
  EXPECT_EQ(UVCmdSendCmd(&ctl, 0, nullptr), 271);
  EXPECT_EQ(ErrorList(ctl), "command Mid not found\n");
  SMSSUTF8StrFree(&ctl.errList);
}

// A run record whose output side is a temporary file.
class Capture {
 public:
  // Builds by hand the parts of a run record that the writers need. Both streams are the same
  // file, so normal and error text appear in the order they were written.
  Capture() {
    memset(&ctl, 0, sizeof ctl);
    ctl.flags = 0x10;
    path_ = dir_ / "cap.txt";
    ctl.pOutStream = fopen(path_.c_str(), "w+");
    ctl.pErrStream = ctl.pOutStream;
    SMSSUTF8StrAlloc(&ctl.errList, 256);
  }
  // The body runs before the members are destroyed, so the file is closed before its temporary
  // directory object goes away.
  ~Capture() {
    fclose(ctl.pOutStream);
    SMSSUTF8StrFree(&ctl.errList);
  }
  // Returns everything written since construction, not just the newest text. The flush is needed
  // because the file is read by path, past the stream's buffer.
  std::string Text() {
    fflush(ctl.pOutStream);
    return ReadFile(path_);
  }
  UVCmdControl ctl;

 private:
  TempDir dir_;
  std::string path_;
};

// Compares a whole help block byte for byte. The label column is 20 wide after the indent:
// password=STRING takes 15 and gets 5 blanks, while abcdefghijklmn=BOOLN fills it and its text
// follows directly.
TEST(Help, BlockLayoutGolden) {
  const UVCmdParamDesc params[] = {
      {"password", SMNATIVE_STRING, 0, "(required) SMUX password"},
      {"value", 0x10007, 0, "type looked at by its low 16 bits"},
      {"abcdefghijklmn", SMNATIVE_BOOLN, 0, "exactly 19 columns"},
      {"abcdefghijklmnopq", SMNATIVE_u32, 0, "past 19 columns"},
      {"odd", 99, 0, "unknown type"},
  };
  const UVCmdHelpDesc help = {"Sets the password", "Line one.\nLine two.", params, 5};
  Capture c;
  strcpy(c.ctl.cmdName, "setsmuxpassword");
  EXPECT_EQ(UVCmdPrintHelpCmdParamList(&c.ctl, &help), 0);  // no -?
  EXPECT_EQ(c.Text(), "");
  // The forced form prints although the record has no help flag, and returns 1 to say that it
  // printed.
  EXPECT_EQ(UVCmdPrintHelpCmdParamListForce(&c.ctl, &help, 1), 1);
  EXPECT_EQ(c.Text(),
            "\nCOMMAND:\n"
            "  setsmuxpassword     Sets the password\n"
            "\nPARAMETERS:\n"
            "  password=STRING     (required) SMUX password\n"
            "  value=u32           type looked at by its low 16 bits\n"
            "  abcdefghijklmn=BOOLNexactly 19 columns\n"
            "  abcdefghijklmnopq=u32                      past 19 columns\n"
            "  odd=???             unknown type\n"
            "\nCOMMENTS:\nLine one.\nLine two.\n");
}

// Null comments leave out the COMMENTS part. A null parameter array prints NONE, but an array with
// a count of 0 prints only the heading, so the pointer and not the count decides.
TEST(Help, BlocksWithoutParametersAndLongNames) {
  Capture c;
  strcpy(c.ctl.cmdName, "abcdefghijklmnopqrst");  // 20 characters: no blanks
  const UVCmdHelpDesc none = {"S", nullptr, nullptr, 0};
  c.ctl.flags |= UVCMD_FLAG_HELP;
  EXPECT_EQ(UVCmdPrintHelpCmdParamList(&c.ctl, &none), 1);
  const UVCmdParamDesc p[] = {{"x", 0, 0, "never shown"}};
  const UVCmdHelpDesc zero = {"T", nullptr, p, 0};
  UVCmdPrintHelpCmdParamList(&c.ctl, &zero);
  EXPECT_EQ(c.Text(),
            "\nCOMMAND:\n  abcdefghijklmnopqrstS\n\nPARAMETERS:\n  NONE\n"
            "\nCOMMAND:\n  abcdefghijklmnopqrstT\n\nPARAMETERS:\n");
  EXPECT_EQ(UVCmdPrintHelpCmdParamListForce(nullptr, &none, 1), 0);
  EXPECT_EQ(UVCmdPrintHelpCmdParamListForce(&c.ctl, nullptr, 1), 0);
}

TEST(Help, TypeNames) {
  const std::vector<std::pair<uint32_t, const char*>> cases = {
      {0, "BOOLN"}, {1, "s8"},   {2, "s16"},  {3, "s32"},      {4, "s64"},     {5, "u8"},
      {6, "u16"},   {7, "u32"},  {8, "u64"},  {9, "d64"},      {13, "STRING"}, {14, "USTRING"},
      {33, "S16"},  {34, "S32"}, {35, "S64"}, {37, "U16"},     {38, "U32"},    {39, "U64"},
      {40, "D64"},  {10, "???"}, {36, "???"}, {0x20003, "s32"}};
  for (const auto& c : cases) EXPECT_STREQ(UVCmdSMNativeVTypeToStr(c.first), c.second) << c.first;
}

// A word passes when it starts with a known name, in the same case, followed by exactly one equals
// sign. An empty value passes even for a numeric type. Words that start with command are skipped,
// so commandfoo passes too. With several bad words the last one is reported first, which is why
// b=2 comes before a=1.
TEST(Validate, ParameterWords) {
  const UVCmdParamDesc params[] = {{"value", 7, 0, ""}, {"name", 13, 0, ""}};
  const UVCmdHelpDesc help = {"", nullptr, params, 2};
  const UVCmdHelpDesc empty = {"", nullptr, nullptr, 0};
  struct Case {
    std::vector<std::string> words;
    const UVCmdHelpDesc* help;
    int32_t ok;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{}, &help, 1, ""},
      {{"value=5", "name=x y"}, &help, 1, ""},
      {{"value="}, &help, 1, ""},
      {{"value==5"}, &help, 0, "invalid parameter: value==5"},
      {{"Value=5"}, &help, 0, "invalid parameter: Value=5"},
      {{"value"}, &help, 0, "invalid parameter: value"},
      {{"valuex=1"}, &help, 0, "invalid parameter: valuex=1"},
      {{"commandfoo", "command=zz"}, &help, 1, ""},
      {{"a=1", "value=1", "b=2"}, &help, 0, "invalid parameter: b=2|invalid parameter: a=1"},
      {{"x=1"}, &empty, 0, "invalid parameter: x=1"},
      {{"command=1"}, &empty, 1, ""},
  };
  for (const Case& c : cases) {
    Capture cap;
    std::vector<std::string> w = c.words;
    std::vector<char*> argv;
    for (std::string& s : w) argv.push_back(&s[0]);
    EXPECT_EQ(UVCmdValidateInputParameter(&cap.ctl, static_cast<int32_t>(argv.size()), argv.data(), c.help), c.ok);
    EXPECT_EQ(ErrorList(cap.ctl), c.errors);
  }
  EXPECT_EQ(UVCmdValidateInputParameter(nullptr, 0, nullptr, &help), 0);
}

// A stamp is written when the record's flags contain the bit of the message level. Level 0x80
// needs flags 0xF0, while 0x70 is not enough. The return value is 1 with or without a stamp, so it
// counts only the message.
TEST(Writers, StampMatrix) {
  // The day of the month may be padded with a blank, so its first position accepts a blank or a
  // digit.
  const std::regex stamp(R"(^\[[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\] m$)");
  struct Case {
    uint32_t flags, level, mask;
    bool stamped;
  };
  const std::vector<Case> cases = {
      {0x10, 0x80, 0x80, false}, {0x30, 0x80, 0x80, false}, {0x70, 0x80, 0x80, false},
      {0xF0, 0x80, 0x80, true},  {0x10, 0x10, 0x10, true},  {0x10, 0x20, 0x20, false},
      {0x30, 0x20, 0x20, true},  {0x00, 0x10, 0xF0, false}, {0x70, 0x40, 0x40, true},
  };
  for (const Case& c : cases) {
    Capture cap;
    cap.ctl.flags = c.flags;
    EXPECT_EQ(UVCmdOutfv(&cap.ctl, c.level, c.mask, "m"), 1);
    std::string t = cap.Text();
    EXPECT_EQ(std::regex_match(t, stamp), c.stamped) << t << " flags " << c.flags;
    if (!c.stamped) {
      EXPECT_EQ(t, "m");
    }
  }
  // A message of several lines carries one stamp.
  Capture cap;
  cap.ctl.flags = 0xF0;
  UVCmdOutf(&cap.ctl, "a\nb\n");
  std::string t = cap.Text();
  // The stamp takes 27 characters: 24 for date and time, two brackets and one blank. What follows
  // must be the message, with no second stamp before b.
  EXPECT_EQ(t.substr(27), "a\nb\n");
}

// The 0x100 and 0x200 bits of the level must all be in the mask for the text to be written. Level
// 0x300 with mask 0x100 is held back, while level 0x080 passes even with mask 0. Held-back text
// and missing arguments both return -2.
TEST(Writers, VerbosityFilterAndMissingArguments) {
  struct Case {
    uint32_t level, mask;
    bool writes;
  };
  const std::vector<Case> cases = {
      {0x300, 0x100, false}, {0x300, 0x300, true}, {0x300, 0xF00, true}, {0x080, 0x000, true}, {0x100, 0x080, false}};
  for (const Case& c : cases) {
    Capture cap;
    int32_t n = UVCmdErrfv(&cap.ctl, c.level, c.mask, "x");
    EXPECT_EQ(n, c.writes ? 1 : -2);
    EXPECT_EQ(cap.Text(), c.writes ? "x" : "");
  }
  EXPECT_EQ(UVCmdOutf(nullptr, "x"), -2);
  Capture cap;
  EXPECT_EQ(UVCmdOutf(&cap.ctl, nullptr), -2);
}

// The name is padded to the given width, so name with width 10 gets 6 blanks. Width 100 is limited
// to 63 columns, and a name of 70 characters is cut to 62. A name longer than its width is kept
// whole, with no blank before the value.
TEST(Writers, NameValueLine) {
  Capture c;
  UVCmdOutNVLinef(&c.ctl, "name", 10, "%d\n", 5);
  UVCmdOutNVLinef(&c.ctl, "name", 100, "v\n");
  UVCmdOutNVLinef(&c.ctl, std::string(70, 'n').c_str(), 10, "w\n");
  UVCmdOutNVLinef(&c.ctl, "longername", 3, "z\n");
  EXPECT_EQ(c.Text(), "name      5\n" + std::string("name") + std::string(59, ' ') + "v\n" + std::string(62, 'n') +
                          "w\n" + "longernamez\n");
}

TEST(Writers, DumpBuffer) {
  Capture c;
  std::vector<unsigned char> b(18);
  // Multiples of 15 give both small values, which need a leading zero (0F), and the largest byte:
  // 17 * 15 is 255, or FF. With 18 bytes the dump fills one row of 16 and starts a second.
  for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<unsigned char>(i * 15);
  UVCmdDumpBufOutf(&c.ctl, b.data(), static_cast<uint32_t>(b.size()));
  EXPECT_EQ(c.Text(), "00 0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1\nF0 FF\n");
}

// Two limits apply: a format may have at most 127 characters, and the finished text at most 255. A
// longer format is dropped, whereas a longer text is cut to 255 and reported on the output.
// Together the three kept messages take 128 + 256 + 256 bytes, so the list must grow past its
// starting size of 256.
TEST(ErrorList, Limits) {
  Capture c;
  std::string fmt128(128, 'f');
  UVCmdControlAddErrorMssgf(&c.ctl, fmt128.c_str(), 0);  // dropped without a trace
  EXPECT_EQ(c.ctl.errList.strCurLen, 0u);
  std::string fmt127(127, 'g');
  UVCmdControlAddErrorMssgf(&c.ctl, "%s", "");  // empty: nothing
  UVCmdControlAddErrorMssgf(&c.ctl, fmt127.c_str(), 0);
  // 127 characters and the terminator.
  EXPECT_EQ(c.ctl.errList.strCurLen, 128u);
  UVCmdControlAddErrorMssgf(&c.ctl, "%s", std::string(255, 'k').c_str());
  UVCmdControlAddErrorMssgf(&c.ctl, "%s", std::string(256, 'm').c_str());
  EXPECT_EQ(ErrorList(c.ctl), fmt127 + "|" + std::string(255, 'k') + "|" + std::string(255, 'm'));
  EXPECT_NE(c.Text().find("buffer overflow with size (256)\nMessage format is (%s)\n"), std::string::npos);
  // A null record or a null format must simply return.
  UVCmdControlAddErrorMssgf(nullptr, "x");
  UVCmdControlAddErrorMssgf(&c.ctl, nullptr);
}

// Equal messages are kept as separate entries. The printer adds a line end to each message, so the
// one that already ends in a newline is followed by an empty line.
TEST(ErrorList, PrintsInOrderAddedAndTwice) {
  Capture c;
  UVCmdControlAddErrorMssgf(&c.ctl, "first %d", 1);
  UVCmdControlAddErrorMssgf(&c.ctl, "same");
  UVCmdControlAddErrorMssgf(&c.ctl, "same");
  UVCmdControlAddErrorMssgf(&c.ctl, "command %s not found\n", "x");
  UVCmdPrintParamErrMssg(&c.ctl);
  EXPECT_EQ(c.Text(), "Error! first 1\nError! same\nError! same\nError! command x not found\n\n");
}

// UVCmdGetArgKeyValue ignores case, and its last argument chooses the result: 0 gives the word
// after the match and 1 the matched word. In the other two searches the last argument turns on
// matching without case.
TEST(Words, Searches) {
  std::vector<std::string> w = {"prog", "-Script", "file", "X=1", "x=1"};
  std::vector<char*> argv;
  for (std::string& s : w) argv.push_back(&s[0]);
  int32_t n = static_cast<int32_t>(argv.size());
  EXPECT_STREQ(UVCmdGetArgKeyValue(n, argv.data(), "-script", 0), "file");
  EXPECT_STREQ(UVCmdGetArgKeyValue(n, argv.data(), "-SCRIPT", 1), "-Script");
  // The search stops at X=1 in position 3, because case is ignored, and returns the word after it
  // in position 4.
  EXPECT_EQ(UVCmdGetArgKeyValue(n, argv.data(), "x=1", 0), argv[4]);
  EXPECT_EQ(UVCmdGetArgKeyValue(n, argv.data(), "X=1", 0), argv[4]);
  EXPECT_EQ(UVCmdGetArgKeyValue(n, argv.data(), "prog", 1), nullptr);  // word 0 is not searched
  EXPECT_EQ(UVCmdGetArgKeyValue(1, argv.data(), "prog", 1), nullptr);
  EXPECT_EQ(UVCmdGetArgKeyValue(n, argv.data(), "nothing", 1), nullptr);
  std::vector<std::string> w2 = {"a", "-k"};
  std::vector<char*> a2 = {&w2[0][0], &w2[1][0]};
  // The key is the last word, so there is no following word to return.
  EXPECT_EQ(UVCmdGetArgKeyValue(2, a2.data(), "-k", 0), nullptr);
  EXPECT_EQ(UVCmdNVPIsUTF8ParamPresent(n, argv.data(), "x=1", 0), 1);
  EXPECT_EQ(UVCmdNVPIsUTF8ParamPresent(n, argv.data(), "FILE", 0), 0);
  EXPECT_EQ(UVCmdNVPIsUTF8ParamPresent(n, argv.data(), "FILE", 1), 1);
  EXPECT_EQ(UVCmdNVPIsUTF8ParamPresent(n, argv.data(), nullptr, 1), 0);
  // The literal's own terminator adds a second zero byte after Two, which marks the end of the
  // list.
  const char list[] = "one\0Two\0";
  EXPECT_EQ(NNSVContainsString(list, "two", 1), 1);
  EXPECT_EQ(NNSVContainsString(list, "two", 0), 0);
  EXPECT_EQ(NNSVContainsString(list, "one", 0), 1);
  EXPECT_EQ(NNSVContainsString("", "one", 0), 0);
  EXPECT_EQ(NNSVContainsString(nullptr, "one", 0), 0);
}

// A shell sees only the low 8 bits of an exit status, so 271 becomes 15 and -1 becomes 255.
// Non-zero multiples of 256 would come out as 0, which means success, so they are turned into 1.
TEST(ExitCode, ShellNeverSeesZeroForFailure) {
  const std::vector<std::pair<int32_t, int>> cases = {{0, 0},   {271, 15}, {272, 16}, {-1, 255}, {-2, 254},
                                                      {256, 1}, {512, 1},  {-256, 1}, {300, 44}, {255, 255}};
  for (const auto& c : cases) EXPECT_EQ(UVCmdExitCode(c.first), c.second) << c.first;
}

// Records the index and total of each call, so tests can check the order. The non-zero result at
// index 3 lets an unlimited run end.
int32_t CountWorker(void* arg, int32_t index, int32_t total) {
  auto* v = static_cast<std::vector<std::pair<int32_t, int32_t>>*>(arg);
  v->push_back({index, total});
  return index == 3 ? 9 : 0;
}

// The return value is the worker's result, while the status pointer reports on the iteration
// itself and may be null. A non-zero worker result ends the loop at once.
TEST(Iterator, CountsAndStopsOnResult) {
  ASSERT_EQ(UVCmdModuleAttach(), 1);
  std::vector<std::pair<int32_t, int32_t>> calls;
  // Starts at a value the iterator would not give for success, so the check for 0 proves that it
  // was written.
  int32_t st = -5;
  EXPECT_EQ(UVCmdFunctionIteratorNum(nullptr, CountWorker, &calls, &st, 2, 0), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(calls, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {1, 2}}));
  calls.clear();
  // A count of -1 means no limit, and the worker sees 2147483647 as the total. Indexes 0 to 3 give
  // four calls, and the last returns 9.
  EXPECT_EQ(UVCmdFunctionIteratorNum(nullptr, CountWorker, &calls, nullptr, -1, 0), 9);
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].second, 2147483647);
  calls.clear();
  EXPECT_EQ(UVCmdFunctionIteratorNum(nullptr, CountWorker, &calls, &st, 0, 0), 0);
  EXPECT_TRUE(calls.empty());
  // numiterate=0 with a minimum of 0 calls nothing.
  Capture c;
  std::string w = "numiterate=0";
  char* argv[] = {&w[0]};
  EXPECT_EQ(UVCmdFunctionIterator(&c.ctl, 1, argv, CountWorker, &calls, &st, 0, 10, 5), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(UVCmdFunctionIterator(nullptr, 1, argv, CountWorker, &calls, &st, 0, 10, 5), 271);
  EXPECT_EQ(st, 271);
  // Module exiting: no call at all, result 0.
  gCD.running = 0;
  EXPECT_EQ(UVCmdFunctionIteratorNum(nullptr, CountWorker, &calls, &st, -1, 0), 0);
  EXPECT_TRUE(calls.empty());
  // free only serves as a non-null function address here. The refusal comes from the exiting
  // state.
  EXPECT_EQ(ModExitSignalListenerAdd(reinterpret_cast<void (*)(void*)>(&free), nullptr), -1);
  // Set back to 1 so that the next refusal is due to the null handler and not to the exiting
  // state.
  gCD.running = 1;
  EXPECT_EQ(ModExitSignalListenerAdd(nullptr, nullptr), -1);
  UVCmdModuleDetach();
  EXPECT_EQ(gCD.hExitSem, nullptr);
  EXPECT_EQ(gCD.running.load(), 0);
}

// Counts finished workers. It is atomic because several threads raise it at once.
std::atomic<int> gReleased{0};
// Sleeps for the number of milliseconds in arg and counts itself only afterwards, so a wait that
// returns too early shows up as a low count.
int32_t SlowWorker(void* arg, int32_t, int32_t) {
  usleep(static_cast<useconds_t>(*static_cast<int*>(arg)) * 1000);
  gReleased++;
  return 0;
}

// Checks that both join and destroy wait for the workers. They all read ms from this stack frame,
// so the test must not return while one is still running.
TEST(Threads, JoinReturnsWhenLastWorkerEnds) {
  ASSERT_EQ(UVCmdModuleAttach(), 1);
  Capture c;
  int ms = 50;
  int32_t st = -5;
  gReleased = 0;
  UVCmdNThreadCtrl* p = UVCmdNThreadCreateNum(&c.ctl, SlowWorker, &ms, &st, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(p->threadCount, 4);
  UVCmdNThreadJoin(p, 10);
  EXPECT_EQ(gReleased.load(), 4);
  // The control block can still be read after the join; it is given up only by the destroy call
  // below.
  EXPECT_EQ(p->liveCount, 0);
  UVCmdNThreadDestroy(p);
  // Destroy right after create waits for the workers.
  p = UVCmdNThreadCreateNum(&c.ctl, SlowWorker, &ms, &st, 3);
  ASSERT_NE(p, nullptr);
  UVCmdNThreadDestroy(p);
  // The count was not reset: 4 from the first group and 3 from this one. Without the wait in
  // destroy, the sleeping workers would be missing.
  EXPECT_EQ(gReleased.load(), 7);
  UVCmdNThreadJoin(nullptr, 1);
  UVCmdNThreadDestroy(nullptr);
  UVCmdModuleDetach();
}

}  // namespace
