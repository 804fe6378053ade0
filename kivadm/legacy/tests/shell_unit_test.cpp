// The legacy shell's own logic over a stand-in library table: the option
// reader, joining and numbers, statuses and messages, card notes and usage,
// the log file, card detection, the firmware help and the dictionary lists
// with their reply parsers (well-formed and malformed).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/temp_dir.h"
#include "fake_libkiv.h"
#include "legacy/shell/spadm.h"
#include "sim_peer.h"

using namespace kivlegacy;

namespace {

// The pointers lead into the strings of words, so that vector must outlive the result and stay
// unchanged while it is in use. The closing null is not part of the argument count that callers
// pass.
std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> v;
  for (auto& w : words) v.push_back(&w[0]);
  v.push_back(nullptr);
  return v;
}

// The shell keeps its state in globals, so each test starts from a reset fake library and known
// values, whatever the test before it left behind.
class Shell : public ::testing::Test {
 protected:
  // g_verbo is a mask of message classes: 3 prints classes 1 and 2 and hides class 4. Mask 0 in
  // g_log keeps the log file out of the tests that do not ask for it.
  void SetUp() override {
    fakelib::reset();
    pLibkiv = fakelib::table();
    g_verbo = 3;
    g_log = 0;
    card_type = 0;
    g_spadmTransportType = 0;
    std::snprintf(g_hdr, sizeof g_hdr, "kivadm test:");
  }
  void TearDown() override {
    pLibkiv = nullptr;
    card_type = 0;
    g_spadmTransportType = 0;
    g_hdr[0] = '\0';
  }
  // Captures cannot nest, so f must not call out itself. An EXPECT inside f still counts, but its
  // failure text goes to standard output and so ends up in the returned string. An ASSERT inside f
  // would leave only f.
  template <typename F>
  std::string out(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

// ---------------------------------------------------------------- option reader

TEST_F(Shell, OptionReaderStopsAtTheFirstWordAndReadsArguments) {
  // For "-ab x" the reader gives 'a', then 'b' with the next word as its argument, and stops with
  // optind 3, which is written "a b=x |3". An error gives '?' with no argument, so nothing follows
  // it.
  struct Case {
    std::vector<std::string> words;
    const char* optstring;
    std::string expect;  // letters seen, with their arguments, then "|" and optind
  } cases[] = {
      {{"p", "-a", "-b", "x", "rest"}, "ab:", "a b=x |4"},
      {{"p", "-ab", "x"}, "ab:", "a b=x |3"},
      {{"p", "-bx", "y"}, "ab:", "b=x |2"},
      {{"p", "y", "-a"}, "ab:", "|1"},  // never permuted
      {{"p", "-a", "--", "-b"}, "ab:", "a |3"},
      {{"p", "-z", "-a"}, "ab:", "? a |3"},
      {{"p", "-b"}, "ab:", "? |2"},                    // argument missing
      {{"p", "-u", "root", "-r", "h"}, "r:", "? |2"},  // the probe's scan ends at "root"
      {{"p", "-xr", "h", "w"}, "r:", "? r=h |3"},
      {{"p", "-r"}, "r:", "? |2"},
      {{"p", "-"}, "a", "|1"},
      {{"p", "-:"}, "a:", "? |2"},
  };
  for (auto& c : cases) {
    auto argv = argvOf(c.words);
    std::string seen;
    // Several rows end in '?', which would print a message at a higher mask; the texts themselves
    // are checked in OptionReaderMessages.
    g_verbo = 0;
    // The reader remembers its place between calls, so without a reset each row would go on from
    // where the last one ended.
    o3getoptReset();
    for (int ch; (ch = o3getopt(static_cast<int>(c.words.size()), argv.data(), c.optstring)) != -1;) {
      seen += static_cast<char>(ch);
      // The names must be qualified: unistd.h declares a global optarg and optind too, and with
      // the using directive the bare names would be ambiguous.
      if (kivlegacy::optarg) seen += std::string("=") + kivlegacy::optarg;
      seen += " ";
    }
    EXPECT_EQ(c.expect, seen + "|" + std::to_string(kivlegacy::optind)) << c.words[1];
  }
  o3getoptReset();
}

TEST_F(Shell, OptionReaderMessages) {
  std::vector<std::string> words = {"kivadm", "-q", "-b"};
  auto argv = argvOf(words);
  o3getoptReset();
  // Both errors return '?' and not -1, so one loop passes both bad words. The prefix is "kivadm:",
  // not the fixture's g_hdr text "kivadm test:".
  std::string text = out([&] {
    while (o3getopt(3, argv.data(), "ab:") != -1) {
    }
  });
  EXPECT_EQ("kivadm: illegal option -- q\nkivadm: option requires an argument -- b\n", text);
  o3getoptReset();
}

// ---------------------------------------------------------------- joining and numbers

TEST_F(Shell, CmdcatBudget) {
  char line[256];
  std::vector<std::string> three = {"a", "b", "c"};
  auto v = argvOf(three);
  // Each word is followed by a blank, the last one too, so the joined text ends in a blank.
  // Command texts looked up in the fake library rely on this.
  spadm_cmdcat(3, v.data(), line);
  EXPECT_STREQ("a b c ", line);
  // 255 characters with their blanks still fit; one more is refused whole.
  std::vector<std::string> fits = {std::string(200, 'x'), std::string(53, 'y')};
  // 200 + 1 + 53 + 1 = 255 characters, which with the terminator fill the 256 bytes exactly.
  auto f = argvOf(fits);
  spadm_cmdcat(2, f.data(), line);
  EXPECT_EQ(255u, std::strlen(line));
  // 200 + 1 + 54 + 1 = 256 leaves no room for the terminator. The result is the marker alone:
  // neither the first word, which fitted, nor the later "z" is kept.
  std::vector<std::string> over = {std::string(200, 'x'), std::string(54, 'y'), "z"};
  auto o = argvOf(over);
  spadm_cmdcat(3, o.data(), line);
  EXPECT_STREQ("!?", line);
}

TEST_F(Shell, FindNumTakesTheLastDigitRun) {
  struct {
    const char* text;
    int rc;
    uint32_t value;
    const char* rest;
  } cases[] = {
      {"user 12 slot 7", 0, 7, "user 12 slot "},
      {"abc0042", 0, 34, "abc"},  // a leading 0 reads as octal
      {"99", 0, 99, ""},
      {"no digits", 1, 0, "no digits"},
      {"", 1, 0, ""},
  };
  for (const auto& c : cases) {
    // The function cuts the number off the text in place, so it needs a writable copy. From "user
    // 12 slot 7" it takes 7 and leaves "user 12 slot " with its blank; 0042 in octal is 4 * 8 + 2
    // = 34.
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.text);
    uint32_t v = 0;
    EXPECT_EQ(c.rc, spadm_util_find_num(text, &v)) << c.text;
    EXPECT_EQ(c.value, v) << c.text;
    EXPECT_STREQ(c.rest, text);
  }
}

TEST_F(Shell, MessageLevelsAndExitStatus) {
  // 99 is outside the valid range, so reading 7 afterwards proves that the value was stored.
  uint32_t m = 99;
  EXPECT_EQ(0, check_msg_level("7", &m));
  EXPECT_EQ(7u, m);
  EXPECT_EQ(0, check_msg_level("0", &m));
  EXPECT_EQ(0u, m);
  // Only one digit from 0 to 7 is a level, which covers every mix of the class bits 1, 2 and 4. A
  // refused text leaves the stored value alone: it is still the 0 from the last good call.
  for (const char* bad : {"8", "x", "", "1z", "-1", "0x10"}) EXPECT_EQ(255, check_msg_level(bad, &m)) << bad;
  EXPECT_EQ(0u, m);

  // A process hands only the low 8 bits of its status to its parent, so 256 would arrive as 0.
  // 0x221 keeps a low byte of 0x21 and needs no change.
  EXPECT_EQ(0, spadmExitStatus(0));
  EXPECT_EQ(7, spadmExitStatus(7));
  EXPECT_EQ(255, spadmExitStatus(256));  // low 8 bits 0: never success
  EXPECT_EQ(255, spadmExitStatus(512));
  EXPECT_EQ(0x221, spadmExitStatus(0x221));  // other statuses pass unchanged
  // The note belongs to class 4: mask 7 shows it, while mask 3 below hides it and the result is
  // still 1. As 32 bits, -5 is 0xfffffffb.
  g_verbo = 7;
  EXPECT_EQ("kivadm:NOTE: converting negative return of 0xfffffffb to 1.\n",
            out([] { EXPECT_EQ(1, spadmExitStatus(-5)); }));
  g_verbo = 3;
  EXPECT_EQ("", out([] { EXPECT_EQ(1, spadmExitStatus(-5)); }));
}

TEST_F(Shell, MessageMasks) {
  g_verbo = 0;
  EXPECT_EQ("", out([] {
              spadm_msg(1, "a");
              spadm_msg(2, "b");
              spadm_msg(4, "c");
            }));
  // Mask 2 prints "b" but not "a", which shows that the value is tested bit by bit and is not a
  // threshold.
  g_verbo = 2;
  EXPECT_EQ("b", out([] {
              spadm_msg(1, "a");
              spadm_msg(2, "b");
              spadm_msg(4, "c");
            }));
  g_verbo = 3;
  // A text is never a format.
  EXPECT_EQ("100%s %d", out([] { spadm_msg(1, "100%s %d"); }));
}

// ---------------------------------------------------------------- error texts

TEST_F(Shell, TransportErrorTexts) {
  // One line while it fits in 75 characters.
  std::snprintf(g_hdr, sizeof g_hdr, "kivadm getniccfg:");
  EXPECT_EQ("kivadm getniccfg: ERROR - Invalid message ID\n", out([] { EXPECT_EQ(523, spadm_tp_err_msg(523)); }));
  // A 59-character text under a 20-character prefix: two lines.
  std::snprintf(g_hdr, sizeof g_hdr, "kivadm getsysinfo12:");
  // Prefix and text alone make 20 + 59 = 79 characters, over the limit of 75, so the text moves to
  // its own line and the dash is dropped. The case before stays far below with 17 + 18.
  EXPECT_EQ("kivadm getsysinfo12: ERROR \nA connection to the KIV controller could not be established\n",
            out([] { EXPECT_EQ(520, spadm_tp_err_msg(520)); }));
  // Firmware statuses get the firmware's text.
  std::snprintf(g_hdr, sizeof g_hdr, "kivadm x:");
  EXPECT_EQ("kivadm x: ERROR - Firmware: [0x00000001] UNKNOWN COMMAND\n\n", out([] { spadm_tp_err_msg(1); }));
  // Without the library: the default text, at class 1.
  pLibkiv = nullptr;
  EXPECT_EQ("kivadm x: Transport: ERROR: (RC=530)\n", out([] { EXPECT_EQ(530, spadm_tp_err_msg(530)); }));
  // With class 1 masked out the default text disappears.
  g_verbo = 2;
  EXPECT_EQ("", out([] { spadm_tp_err_msg(530); }));
}

TEST_F(Shell, PassThroughAndExitMessage) {
  // The key ends in a blank because the words are joined with a blank after each one.
  fakelib::state().replies["getniccfg -A "] = "NIC=1\n";
  std::vector<std::string> words = {"getniccfg", "-A"};
  auto v = argvOf(words);
  EXPECT_EQ("NIC=1\n", out([&] { EXPECT_EQ(0, spadm_sendcommand(2, v.data())); }));
  // With a firmware status the same reply is taken as an error text: it gets the g_hdr prefix and
  // the status is returned.
  fakelib::state().fw = 12;
  fakelib::state().replies["getniccfg -A "] = "bad args\n";
  EXPECT_EQ("kivadm test: Firmware: bad args\n", out([&] { EXPECT_EQ(12, spadm_sendcommand(2, v.data())); }));
  // The firmware status 12 is still set here. The library status wins: 521 is returned and the
  // reply is not shown.
  fakelib::state().lib = 521;
  EXPECT_EQ("kivadm test: ERROR - Failed to perform read operation with KIV controller\n",
            out([&] { EXPECT_EQ(521, spadm_sendcommand(2, v.data())); }));
}

// ---------------------------------------------------------------- versions

TEST_F(Shell, FirmwareVersionCheckComparesNumbers) {
  // The version starts after the first '=', so "3.2=x" still reads as 3.2, and a part that is
  // absent counts as 0, which makes it equal to 3.2.0. An empty version is lower than 1.0 and is
  // refused.
  struct {
    const char* reply;
    const char* minimum;
    int rc;
  } cases[] = {
      {"FIRMWARE_REVISION=3.10\n", "3.9", 0},  // as text "3.10" < "3.9"
      {"FIRMWARE_REVISION=3.9\n", "3.10", 255}, {"FIRMWARE_REVISION=3.20\r\n", "3.20", 0},
      {"FIRMWARE_REVISION=3.2=x", "3.2.0", 0},  {"4.01", "3.99", 0},  // no '=': the whole reply
      {"FIRMWARE_REVISION=", "1.0", 255},
  };
  for (const auto& c : cases) {
    fakelib::state().replies["o3debug propget FIRMWARE_REVISION"] = c.reply;
    std::string text = out([&] { EXPECT_EQ(c.rc, verifyKivFwVer(c.minimum)) << c.reply; });
    if (c.rc == 255) {
      EXPECT_EQ(
          std::string("ERROR: This command is only supported on KIV firmware version ") + c.minimum + " or later.\n",
          text);
    }
  }
  // When the version cannot be read, the firmware's own status 4 comes back, not the 255 that
  // means too old.
  fakelib::state().replies["o3debug propget FIRMWARE_REVISION"] = "";
  fakelib::state().fw = 4;
  EXPECT_EQ("kivadm test: Firmware: ERROR: Could not return target firmware version.",
            out([] { EXPECT_EQ(4, verifyKivFwVer("1.0")); }));
  // The second parts decide, 9 against 10, before the third part is looked at.
  EXPECT_LT(spadmCompareVersions("1.9.9", "1.10"), 0);
  EXPECT_GT(spadmCompareVersions("2", "1.99"), 0);
  EXPECT_EQ(0, spadmCompareVersions("1.0.0", "1"));
}

// ---------------------------------------------------------------- table, notes, usage

TEST_F(Shell, CommandTableShape) {
  // The table ends at the first row without a name. CardNotes addresses rows by number, so a row
  // inserted in the middle shifts its cases as well as this count.
  int rows = 0;
  while (spadm_cmdtable[rows].name) ++rows;
  EXPECT_EQ(47, rows);
  EXPECT_STREQ("help", spadm_cmdtable[0].name);
  EXPECT_STREQ("vmdisconnect", spadm_cmdtable[46].name);
  for (int r = 0; r < rows; ++r) {
    // These two rows carry level 2 and every other row 3. Another command with level 2 has to be
    // named here, or the loop fails at its row.
    const bool hidden =
        std::strcmp(spadm_cmdtable[r].name, "o3debug") == 0 || std::strcmp(spadm_cmdtable[r].name, "setsystag") == 0;
    EXPECT_EQ(hidden ? 2u : 3u, spadm_cmdtable[r].level) << spadm_cmdtable[r].name;
    EXPECT_NE(nullptr, spadm_cmdtable[r].handler);
  }
  EXPECT_EQ(1, cmdTableKnownCommand("o3debug"));
  // An empty name is reported as known, so a result of 1 alone does not prove that a row was
  // found. Names are compared with their case.
  EXPECT_EQ(1, cmdTableKnownCommand(""));
  EXPECT_EQ(0, cmdTableKnownCommand("GETNICCFG"));
}

TEST_F(Shell, CardNotes) {
  struct {
    int row;
    int listMode;
    int rc;
    const char* note;
  } cases[] = {
      {0, 1, 0, ""},                                              // help: every card
      {1, 0, 1, "                     (not valid on OKIV 4)\n"},  // 0xffbf, also in single mode
      {12, 1, 1, "                     (YEB/MC only)\n"},         // 0x0004
      {12, 0, 1, "(YEB/MC only)\n"},
      {19, 0, 1, "(OKIV 3 only)\n"},  // 0x0008
      {46, 0, 1, "(OKIV 4 only)\n"},  // 0x0040
  };
  // The result is 1 when a note was printed. The masks have one bit per card: 0x0040 alone is OKIV
  // 4, and 0xffbf is all 16 bits except that one, hence "not valid on OKIV 4". The list mode
  // changes only the padding before the note.
  for (const auto& c : cases)
    EXPECT_EQ(c.note, out([&] { EXPECT_EQ(c.rc, DisplayOkivCommandLimitations(c.row, c.listMode)); })) << c.row;
}

TEST_F(Shell, UsageWrapsAbove69) {
  // The first line holds 66 characters with its last blank. Adding "[-p] " would make 71, above
  // 69, so that option starts the next line.
  EXPECT_EQ(
      "\nUsage:\n\nkivadm config [-f<filename>] [-g<group>] [-o<object>] [-i<index>] \n"
      "              [-p] [-c] \n\n"
      " -f : config file to use for setting KIV configuration\n"
      " -g : group containing object to be set (used with -o option)\n"
      " -o : name of object to set (used with -g option)\n"
      " -i : specifies the object index (used for indexed groups only)\n"
      " -p : delete passwords in configuration file after config completion\n"
      " -c : validate syntax of configuration file\n",
      out([] { DisplayCommandUsage("config"); }));
  // A positional entry has no brackets; a row without entries shows its prefix.
  EXPECT_EQ("\nUsage:\n\nkivadm help <subcmd>\n\n <subcmd> : subcommand to display help for\n",
            out([] { DisplayCommandUsage("help"); }));
  EXPECT_EQ("\nUsage:\n\nkivadm getniccfg \n", out([] { DisplayCommandUsage("getniccfg"); }));
  EXPECT_EQ("", out([] { DisplayCommandUsage("GETNICCFG"); }));  // exact name only
  // Entries for other cards are left out.
  card_type = CARD_OKIV3;
  // The search covers both the bracketed usage line and the explanations, so the option must be
  // gone from both on this card.
  std::string sysinfo = out([] { DisplayCommandUsage("getsysinfo"); });
  EXPECT_EQ(std::string::npos, sysinfo.find("-c"));
  card_type = CARD_YEB_MC;
  EXPECT_NE(std::string::npos, out([] { DisplayCommandUsage("getsysinfo"); }).find(" -c : display chassis details\n"));
}

// ---------------------------------------------------------------- the log file

class LogFile : public Shell {
 protected:
  // If the folder cannot be made, the test body is skipped but TearDown still runs, with dir_
  // empty.
  void SetUp() override {
    Shell::SetUp();
    kivtest::TempTemplate tmpl("kl40logXXXXXX");
    // mkdtemp writes the final name into the template itself, so dir_ may be taken from it only
    // after the call.
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  // The log is closed before its folder is removed, and g_logfile gets its plain name back so that
  // no later test points into the removed folder.
  void TearDown() override {
    spadm_stop_log();
    g_log = 0;
    std::snprintf(g_logfile, sizeof g_logfile, "kivadm.log");
    std::string cmd = "rm -rf " + dir_;
    (void)!system(cmd.c_str());
    Shell::TearDown();
  }
  // A file that cannot be opened gives an empty text, the same as an empty file.
  std::string read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(LogFile, ClassesReachTheLogByItsMask) {
  const std::string path = dir_ + "/kivadm.log";
  std::snprintf(g_logfile, sizeof g_logfile, "%s", path.c_str());
  // The log and the screen have separate masks: with these values a class 2 message reaches the
  // file although nothing is printed.
  g_log = 2;
  g_verbo = 0;
  ASSERT_EQ(0, spadm_start_log());
  spadm_msg(1, "output\n");
  spadm_msg(2, "error\n");
  // Closing writes the second banner, so the file is read only after this. The banner must follow
  // "error" directly, which shows that nothing came between.
  spadm_stop_log();
  std::string text = read(path);
  EXPECT_EQ(0u,
            text.find("\n\n*******************************************************\n* kivadm log file opened at  "));
  EXPECT_NE(
      std::string::npos,
      text.find("error\n\n*******************************************************\n* kivadm log file closed at  "));
  EXPECT_EQ(std::string::npos, text.find("output"));
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // Appended, never truncated.
  ASSERT_EQ(0, spadm_start_log());
  spadm_stop_log();
  // The whole first session must still stand at the start of the file; the second one adds its own
  // pair of banners behind it.
  EXPECT_EQ(0u, read(path).find(text));
  EXPECT_GT(read(path).size(), text.size());
}

TEST_F(LogFile, OnlyARegularFileNeverThroughALink) {
  const std::string target = dir_ + "/victim";
  { std::ofstream(target) << "keep\n"; }
  const std::string link = dir_ + "/link.log";
  ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
  // A plain blocking open of a FIFO for writing waits for a reader, and there is none here, so
  // such an open would hang the test and not just fail it.
  const std::string fifo = dir_ + "/fifo.log";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  g_log = 3;
  for (const std::string& p : {link, dir_, fifo}) {
    std::snprintf(g_logfile, sizeof g_logfile, "%s", p.c_str());
    EXPECT_EQ("spadm: cannot open log file \"" + p + "\"\n", out([] { EXPECT_EQ(255, spadm_start_log()); }));
  }
  // Even an opening banner written through the link would change this text.
  EXPECT_EQ("keep\n", read(target));
  // No log mask: nothing is opened at all.
  g_log = 0;
  EXPECT_EQ(0, spadm_start_log());
}

// ---------------------------------------------------------------- card detection

TEST_F(Shell, CardDetection) {
  // Types 3 and 5 settle the card at once. Type 4 asks for the name, and a readable name that
  // matches nothing leads on to the platform. Types 0 and 9 go straight to the platform. Numbers
  // may be written as "0x3" or "04".
  struct {
    const char* type;
    const char* name;  // null: the name read fails
    const char* platform;
    int rc;
    uint32_t card;
    const char* message;
  } cases[] = {
      {"0x3", "x", "9", 0, CARD_OKIV3, ""},
      {"5", "x", "9", 0, CARD_OKIV4, ""},
      {"4", "KIV=OKIV III/XT", "9", 0, CARD_OKIV3_XT, ""},
      {"4", "Name=YEB/O card", "9", 0, CARD_YEB_O, ""},
      {"4", "YEB/MC", "9", 0, CARD_YEB_MC, ""},
      {"4", "a=YEB", "9", 0, CARD_YEB, ""},
      {"4", nullptr, "9", 0, 4, ""},               // name unreadable: stays 4 (YEB/MC)
      {"4", "YEB=other", "2", 0, CARD_YEB_O, ""},  // only after the '='; then the platform
      {"0x9", "x", "1", 0, CARD_OKIV3, ""},
      {"0", "x", "0x3", 0, CARD_YEB, ""},
      {"0", "x", "04", 0, CARD_YEB_MC, ""},
      {"0", "x", "5", 0, CARD_OKIV4, ""},
      {"0", "x", "6", 255, 0, "ERROR: Unknown KIV platform: 6\n"},
      {"0", "x", nullptr, 255, 0, "kivadm test: ERROR: Unable to get OKIV platform type\n"},
  };
  for (const auto& c : cases) {
    // Values and failure statuses stay in the fake library until a reset, so the failed name read
    // of one row would otherwise spoil the rows after it.
    fakelib::reset();
    auto& s = fakelib::state();
    s.objects[{1, 2}] = c.type;
    if (c.name)
      s.objects[{1, 6}] = c.name;
    else
      s.objectFw[{1, 6}] = 7;
    if (c.platform)
      s.objects[{17, 7}] = c.platform;
    else
      s.objectFw[{17, 7}] = 7;
    card_type = 0;
    EXPECT_EQ(c.message, out([&] { EXPECT_EQ(c.rc, spadmDetectCardType()) << c.type; }));
    // For the failing rows the card in the table is only a filler, so it is not compared.
    if (c.rc == 0) {
      EXPECT_EQ(c.card, card_type) << c.type << " " << (c.name ? c.name : "-");
    }
  }
  // A firmware status on the type object: unknown, nothing restricted.
  fakelib::reset();
  fakelib::state().objectFw[{1, 2}] = 7;
  card_type = 0;
  EXPECT_EQ(0, spadmDetectCardType());
  EXPECT_EQ(0u, card_type);
  // A library status is the caller's to report.
  fakelib::state().lib = 569;
  EXPECT_EQ(-569, spadmDetectCardType());
}

// ---------------------------------------------------------------- firmware help

TEST_F(Shell, FirmwareCommandListAndUsage) {
  auto& s = fakelib::state();
  s.replies["o3debug gethelp"] = "getniccfg\r\ngetpowerstate\r\no3debug\r\n";
  EXPECT_EQ(1, spadmCheckFirmwarePublicCommand("getpowerstate"));
  EXPECT_EQ(1, spadmCheckFirmwarePublicCommand("niccfg"));  // the search is by substring
  // "getnic" also occurs inside "getniccfg" but is refused, while "niccfg" passes. A match may
  // start in the middle of a listed name but must reach its end.
  EXPECT_EQ(0, spadmCheckFirmwarePublicCommand("getnic"));
  EXPECT_EQ(0, spadmCheckFirmwarePublicCommand("setled"));
  EXPECT_EQ(0, spadmCheckFirmwarePublicCommand(nullptr));
  // The reply still lists the command; the firmware status alone makes the answer 0.
  s.fw = 1;
  EXPECT_EQ(0, spadmCheckFirmwarePublicCommand("getpowerstate"));
  s.fw = 0;

  // getniccfg and o3debug are left out because the shell has them in its own table. newcmd has
  // neither a description nor a line feed and is still shown.
  s.replies["o3debug gethelp -v"] = "getniccfg shows it\ngetpowerstate   the power state\no3debug x\nnewcmd";
  EXPECT_EQ(" getpowerstate    -- the power state\n newcmd           -- \n",
            out([] { EXPECT_EQ(0, displayCommandExtensions()); }));
  // The first line is split into command and description; what follows it is printed below the
  // usage heading.
  s.replies["o3debug gethelp -v -y"] = "getpowerstate  the power state\ngetpowerstate [-A]\n";
  EXPECT_EQ("getpowerstate -- the power state\n\nUsage:\n\n getpowerstate [-A]\n",
            out([] { EXPECT_EQ(0, cmdtableDisplayFirmwareCommandUsage("getpowerstate")); }));
  s.fw = 3;
  EXPECT_EQ("", out([] { EXPECT_EQ(3, displayCommandExtensions()); }));
  s.fw = 0;
  s.lib = 521;
  EXPECT_EQ(521, cmdtableDisplayFirmwareCommandUsage("x"));
}

// ---------------------------------------------------------------- dictionary lists

TEST_F(Shell, StaticDictionary) {
  uint32_t id = 0, count = 0, oid = 0;
  const SpcmpObjectEntry* objects = nullptr;
  // The group lookup also hands out the group's object list, which the object lookup then needs.
  // Both compare names with their case, and their failures differ: 254 for the group and 255 for
  // the object.
  EXPECT_EQ(0, spcmpGetGroupIdByName("cfgOobSnmp", &id, &objects));
  EXPECT_EQ(12u, id);
  EXPECT_EQ(0, spcmpGetColumnIdByName(objects, "cfgOobSnmpAgentEnable", &oid));
  EXPECT_EQ(3u, oid);
  EXPECT_EQ(255, spcmpGetColumnIdByName(objects, "cfgoobsnmpagentenable", &oid));
  EXPECT_EQ(254, spcmpGetGroupIdByName("CFGOOBSNMP", &id, &objects));
  // Group 8 is indexed with 16 entries, group 14 is plain and counts as 1, and an unknown group
  // number gives 1 as the return status, not as the count.
  EXPECT_EQ(0, getGroupIndexMax(&count, 8));
  EXPECT_EQ(16u, count);
  EXPECT_EQ(0, getGroupIndexMax(&count, 14));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(1, getGroupIndexMax(&count, 19));
  int objectsTotal = 0;
  // Groups and objects both end at an entry with id 0. A change to the static dictionary must be
  // matched by the totals here and below.
  for (const SpcmpGroupEntry* g = groupTbl; g->id; ++g)
    for (const SpcmpObjectEntry* o = g->objects; o->id; ++o) ++objectsTotal;
  EXPECT_EQ(182, objectsTotal);

  const SpcmpGroupEntry* list = nullptr;
  // n goes in as the capacity and comes out as the number of groups. A capacity of 5 shortens the
  // list without an error, but 0 is refused with status 39.
  int n = 64;
  EXPECT_EQ(0, getconfigGetGroupList(&list, &n));
  EXPECT_EQ(18, n);
  EXPECT_EQ(groupTbl, list);
  getconfigGetGroupListFree(list, n);  // the static table stays
  n = 5;
  EXPECT_EQ(0, getconfigGetGroupList(&list, &n));
  EXPECT_EQ(5, n);
  n = 0;
  EXPECT_EQ(39, getconfigGetGroupList(&list, &n));
  EXPECT_STREQ("ERROR: Invalid internal parameters\n", getcfgMsg);

  uint32_t max = 0;
  EXPECT_EQ(0, getconfigGetGroupIndexMax("cfgTraps", &max));
  EXPECT_EQ(16u, max);
  // Here a plain group has the maximum 1; with the list read from the firmware in
  // XmlGenerationLists it has 0.
  EXPECT_EQ(0, getconfigGetGroupIndexMax("cfgSerial", &max));
  EXPECT_EQ(1u, max);
  EXPECT_EQ(40, getconfigGetGroupIndexMax("nosuch", &max));
  EXPECT_STREQ("ERROR: group \"nosuch\" is not found", getcfgMsg);
}

TEST_F(Shell, StaticGroupObjects) {
  auto& s = fakelib::state();
  s.objects[{4, 0}] = "caps\r1\r10.0.0.2\r255.0.0.0\r10.0.0.1\r0\r";
  SpcmpObjectEntry* list = nullptr;
  int n = 0;
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgLanNetworking", 0, &list, 64, &n));
  ASSERT_EQ(6, n);
  EXPECT_STREQ("cfgNicIpAddress", list[2].name);
  EXPECT_STREQ("10.0.0.2", list[2].value);
  EXPECT_EQ(0x11, list[2].attributes);
  EXPECT_EQ(0x03, list[2].access);
  // The list is made by the call and belongs to the caller, who gives it back with the count that
  // was returned.
  getconfigGetGroupObjectsFree(list, n);
  // More values than objects end with the list; a missing CR ends early;
  // the capacity bounds it.
  s.objects[{3, 0}] = "a\rb\rc\rd\re\r";
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n));
  EXPECT_EQ(3, n);
  getconfigGetGroupObjectsFree(list, n);
  s.objects[{3, 0}] = "a\rb";
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n));
  EXPECT_EQ(1, n);
  getconfigGetGroupObjectsFree(list, n);
  s.objects[{3, 0}] = "a\rb\rc\r";
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgMonitor", 0, &list, 2, &n));
  EXPECT_EQ(2, n);
  getconfigGetGroupObjectsFree(list, n);
  // A value over 511 characters.
  s.objects[{3, 0}] = "a\r" + std::string(512, 'v') + "\r";
  EXPECT_EQ(37, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n));
  EXPECT_EQ(0, n);
  EXPECT_EQ(nullptr, list);
  // Errors.
  EXPECT_EQ(11, getconfigGetGroupObjects("nosuch", 0, &list, 64, &n));
  EXPECT_STREQ("ERROR: group \"nosuch\" is not found", getcfgMsg);
  EXPECT_EQ(39, getconfigGetGroupObjects("cfgMonitor", 0, &list, 0, &n));
  s.objectFw[{3, 0}] = 254;
  // Captured output is no terminal: no line clearing before the error.
  EXPECT_EQ("kivadm test: ERROR - Firmware: [0x000000fe] SPCMP: invalid group\n",
            out([&] { EXPECT_EQ(254, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n)); }));
  // The firmware status is still set, but the library failure goes first. It is returned as 14,
  // and the number 521 does not reach the caller.
  s.lib = 521;
  EXPECT_NE(std::string::npos,
            out([&] { EXPECT_EQ(14, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n)); }).find("ERROR - "));
  // While a configuration file is generated the error text is held back, but the status stays the
  // same. The fixture does not reset this flag, so the test has to clear it again.
  g_spadmGeneratingConfigFile = true;
  EXPECT_EQ("", out([&] { EXPECT_EQ(14, getconfigGetGroupObjects("cfgMonitor", 0, &list, 64, &n)); }));
  g_spadmGeneratingConfigFile = false;
  // The recorded call is group 3, object 0, index 0; object 0 asks for the whole group at once.
  EXPECT_EQ("get 3.0.0", s.calls.back());
}

TEST_F(Shell, XmlGenerationLists) {
  // This card type makes the same calls read the dictionary from the firmware with getoid and not
  // from the static table.
  card_type = CARD_OKIV4;
  auto& s = fakelib::state();
  // The numbers are hexadecimal: 10 is 16 indexes and 0e is group 14. "zz" is no number and ends
  // the list, so the well-formed line after it is not reached.
  s.replies["getoid -t"] = "1 0 0 idKivInfo\n8 10 3 cfgUserAdmin\n0e 0 0 cfgSerial\r\nzz 0 0 broken\n9 10 3 x\n";
  const SpcmpGroupEntry* groups = nullptr;
  int n = 64;
  ASSERT_EQ(0, getconfigGetGroupList(&groups, &n));
  ASSERT_EQ(3, n);  // ends at the malformed line
  EXPECT_EQ(8, groups[1].id);
  EXPECT_EQ(16, groups[1].indexCount);
  EXPECT_EQ(3u, groups[1].keyObject);
  EXPECT_STREQ("cfgSerial", groups[2].name);
  getconfigGetGroupListFree(groups, n);
  // A last line without its line feed is not counted.
  s.replies["getoid -t"] = "1 0 0 idKivInfo\n8 10 3 cfgUserAdmin";
  n = 64;
  ASSERT_EQ(0, getconfigGetGroupList(&groups, &n));
  EXPECT_EQ(1, n);
  getconfigGetGroupListFree(groups, n);

  uint32_t max = 9;
  s.replies["getoid -t"] = "1 0 0 idKivInfo\n8 10 3 cfgUserAdmin\n";
  EXPECT_EQ(0, getconfigGetGroupIndexMax("idKivInfo", &max));
  EXPECT_EQ(0u, max);  // plain: 0 on this generation
  EXPECT_EQ(0, getconfigGetGroupIndexMax("cfgUserAdmin", &max));
  EXPECT_EQ(16u, max);
  EXPECT_EQ(40, getconfigGetGroupIndexMax("cfgSerial", &max));
  EXPECT_STREQ("ERROR: specified group \"cfgSerial\" is not valid", getcfgMsg);

  // After the name, one blank starts the value, which may hold blanks itself. The password line
  // ends in that blank and so has an empty value; the privilege line lacks it and is malformed.
  // The fifth and sixth numbers become attributes and access.
  s.replies["getoid -g cfgUserAdmin -i 2"] =
      "8 2 1 4 1 2 cfgUserAdminIndex 2\r\n"
      "8 2 2 3 0 2 cfgUserAdminCapabilities 0x1\r\n"
      "8 2 3 1 71 3 cfgUserAdminUserName ops team\r\n"
      "8 2 4 1 bd 3 cfgUserAdminPassword \r\n"
      "8 2 5 1 81 3 cfgUserAdminPrivilege\r\n"
      "8 2 6 1 81 3 never read\n";
  SpcmpObjectEntry* list = nullptr;
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgUserAdmin", 2, &list, 64, &n));
  ASSERT_EQ(3, n);  // capabilities dropped; the line without a value ends the list
  EXPECT_STREQ("cfgUserAdminIndex", list[0].name);
  EXPECT_STREQ("ops team", list[1].value);
  EXPECT_EQ(0x71, list[1].attributes);
  EXPECT_EQ(3, list[1].access);
  EXPECT_STREQ("", list[2].value);
  getconfigGetGroupObjectsFree(list, n);
  // Object 1 capabilities of a plain group are dropped too; empty reply: empty list.
  s.replies["getoid -g cfgSerial"] = "e 0 1 3 0 2 cfgSerialCapabilities 0\ne 0 2 1 61 3 cfgSerialBaudRate 57600";
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgSerial", 0, &list, 64, &n));
  ASSERT_EQ(1, n);
  EXPECT_STREQ("57600", list[0].value);
  getconfigGetGroupObjectsFree(list, n);
  s.replies["getoid -g cfgSerial"] = "";
  ASSERT_EQ(0, getconfigGetGroupObjects("cfgSerial", 0, &list, 64, &n));
  EXPECT_EQ(0, n);
  s.fw = 254;
  EXPECT_NE(std::string::npos, out([&] {
                                 EXPECT_EQ(254, getconfigGetGroupObjects("cfgSerial", 0, &list, 64, &n));
                               }).find("invalid group"));
}

TEST_F(Shell, MalformedReplyLines) {
  // Group lines: id, index count and key object in hexadecimal, then the name.
  struct {
    // An id must fit in one byte, so 100 (256) is refused, and so is 0, which marks the end of a
    // group table. A tab does not separate fields.
    const char* line;
    int rc;
  } groups[] = {
      {"1 0 0 idKivInfo", 0},   {"", -1},         {"1 0 0", -1},     {"1 0 0 ", -1},
      {"g 0 0 x", -1},          {"1 0x 0 x", -1}, {"100 0 0 x", -1}, {"0 0 0 x", -1},
      {"1 0 ffffffffff x", -1}, {"   ", -1},      {"1\t0 0 x", -1},
  };
  for (const auto& c : groups) {
    SpcmpGroupEntry g;
    EXPECT_EQ(c.rc, spadmParseGroupLine(c.line, std::strlen(c.line), &g)) << c.line;
    // The name is allocated only when the line was accepted, and then belongs to the caller.
    if (c.rc == 0) delete[] g.name;
  }
  SpcmpGroupEntry g;
  const std::string longName = "1 0 0 " + std::string(300, 'n');
  ASSERT_EQ(0, spadmParseGroupLine(longName.c_str(), longName.size(), &g));
  // A name that is too long is cut to 127 characters and not refused.
  EXPECT_EQ(127u, std::strlen(g.name));
  delete[] g.name;

  struct {
    const char* line;
    // A full line gives 8. "3q" is not a number and stops the count at 5, the fields before it.
    // Object 0 and attribute 171, which is over 0xff, are numbers out of range and give 7 although
    // all eight texts are present.
    int fields;
  } objects[] = {
      {"8 1 3 1 71 3 name value", 8},
      {"8 1 3 1 71 3 name ", 8},
      {"8 1 3 1 71 3 name", 7},
      {"8 1 3 1 71", 5},
      {"", 0},
      {"x", 0},
      {"8 1 3 1 71 3 ", 6},
      {"8 1 0 1 71 3 n v", 7},
      {"8 1 3 1 171 3 n v", 7},
      {"8 1 3 1 71 3q n v", 5},
  };
  for (const auto& c : objects) {
    uint32_t flag = 0;
    SpcmpObjectEntry o;
    EXPECT_EQ(c.fields, spadmParseObjectLine(c.line, std::strlen(c.line), &flag, &o)) << c.line;
    // Below 8 there is no name or value to free, even when the name was read.
    if (c.fields == 8) {
      delete[] o.name;
      delete[] o.value;
    }
  }
  uint32_t flag = 0;
  SpcmpObjectEntry o;
  // Both texts are cut to their limits here and the line still counts as complete, while the
  // static reader in StaticGroupObjects refuses a value of 512 characters.
  const std::string big = "8 1 3 1 71 3 " + std::string(400, 'n') + " " + std::string(900, 'v') + "\r";
  ASSERT_EQ(8, spadmParseObjectLine(big.c_str(), big.size(), &flag, &o));
  EXPECT_EQ(256u, std::strlen(o.name));
  EXPECT_EQ(512u, std::strlen(o.value));
  delete[] o.name;
  delete[] o.value;

  // Help lines and version replies.
  char command[64], description[129];
  cmdtableParseCommandAndDesc(("x" + std::string(100, 'c') + "  " + std::string(200, 'd')).c_str(), command,
                              description);
  EXPECT_EQ(63u, std::strlen(command));
  EXPECT_EQ(128u, std::strlen(description));
  cmdtableParseCommandAndDesc("", command, description);
  EXPECT_STREQ("", command);
  // Without a description the result is a lone line feed and not an empty text.
  EXPECT_STREQ("\n", description);
  char version[16];
  spadmFirmwareVersionOfReply("A=1.2.3.4.5.6.7.8.9.10.11.12", version, sizeof version);
  EXPECT_EQ(15u, std::strlen(version));
  spadmFirmwareVersionOfReply("", version, sizeof version);
  EXPECT_STREQ("", version);
  EXPECT_EQ(0, spadmCompareVersions("", ""));
  // The number does not fit in 64 bits. It must still compare as larger than 1 and not wrap round
  // to a small or negative value.
  EXPECT_GT(spadmCompareVersions("99999999999999999999999", "1"), 0);
}

}  // namespace
