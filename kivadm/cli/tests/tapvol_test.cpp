// tapvolsd and tapvolpartition over the scripted object manager: word and
// option checks in their order, the card check replies, the status rule and
// the displays.
#include <gtest/gtest.h>

#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"

namespace {

// Runs both command functions against the scripted g_cmd and compares exit status, standard
// output, standard error and the recorded calls. The fixture answers both check methods with a
// present, enabled card, so a test scripts just the later call it is about. Loops call SetUp again
// per case, because g_cmd is shared and would otherwise carry calls and answers over from the
// previous case. The expected texts are exact, so a change in wording, column width or order of
// checks shows up here.
const char* const kCardCheck = "OEM_ORVO_TapvolSD|check";
const char* const kPartCheck = "OEM_ORVO_TapvolPartition|TapvolPartitionCheck";

// Leaves the call status untouched, so the answer stands for a call whose text, method status and
// data matter. The counterpart status() leaves the text and data untouched instead.
MethodAnswer reply(const std::string& text, unsigned methodStatus = 0, const std::string& data = "") {
  MethodAnswer a;
  a.reply = text;
  a.methodStatus = methodStatus;
  a.data = data;
  return a;
}

// The first number is the result of the call itself, the second the word the method returned:
// status(2) is a refused call, status(0, 8u << 16) a completed call that reports a problem.
MethodAnswer status(unsigned s, unsigned methodStatus = 0) {
  MethodAnswer a;
  a.status = s;
  a.methodStatus = methodStatus;
  return a;
}

class Tapvol : public testing::Test {
 protected:
  // The reset has to come first, since it would drop the two answers. googletest calls this once
  // per test, so a test with several runs calls it by hand between them.
  void SetUp() override {
    g_cmd.reset();
    g_cmd.answer(kCardCheck, reply("Present=1,Enabled=1"));
    g_cmd.answer(kPartCheck, reply("Present=1,Enabled=1"));
  }
  CmdRun sd(std::vector<std::string> args) { return RunCmd(KivadmTapvolsd, "tapvolsd", args); }
  CmdRun part(std::vector<std::string> args) { return RunCmd(KivadmTapvolpartition, "tapvolpartition", args); }
};

TEST_F(Tapvol, CardWordsAreExact) {
  // The count of words is judged before their spelling: two valid words together are a syntax
  // error, while a single "Status" is an unknown subcommand because case matters.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "ERROR: The syntax of the command specified is not correct.\n"},
      {{"status", "initialize"}, "ERROR: The syntax of the command specified is not correct.\n"},
      {{"Status"}, "ERROR: Invalid subcommand specified.\n"},
      {{"init"}, "ERROR: Invalid subcommand specified.\n"},
  };
  for (const auto& c : cases) {
    SetUp();
    CmdRun r = sd(c.first);
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, c.second);
    // An empty journal proves the refusal came before the card check, which would have been
    // recorded as a call.
    EXPECT_TRUE(g_cmd.journal.empty());
  }
}

// The card check's replies and call statuses, for both commands.
TEST_F(Tapvol, CheckReplies) {
  // One check answer is fed to both commands. The exit status must agree, while the text may
  // differ because the general failure line names the SD card or the partition.
  struct Case {
    MethodAnswer check;
    uint32_t exit;
    const char* cardErr;
    const char* partErr;
  };
  // A failed call exits with 9 even when the text is the general one, as for status 1. A completed
  // call with an unusable reply exits with 2. A missing name is a general failure, whereas a name
  // with the value 0 has its own message: "Present=1" fails generally, "Present=1,Enabled=0" says
  // not enabled.
  const Case cases[] = {
      {status(2), 9, "Insufficient user privileges to perform operation.",
       "Insufficient user privileges to perform operation."},
      {status(1), 9, "Failed to perform Tapvol SD operation.", "Failed to perform Tapvol Partition operation."},
      {reply("Enabled=1"), 2, "Failed to perform Tapvol SD operation.",
       "Failed to perform Tapvol Partition operation."},
      {reply("Present=0,Enabled=1"), 2, "SD card not present.", "SD card not present."},
      {reply("Present=1"), 2, "Failed to perform Tapvol SD operation.",
       "Failed to perform Tapvol Partition operation."},
      {reply("Present=1,Enabled=0"), 2, "Tapvol not enabled.", "Tapvol not enabled."},
  };
  for (const Case& c : cases) {
    // A bare reset rather than SetUp, so the case's answer is the one scripted for the check and
    // no enabled card is queued beside it.
    g_cmd.reset();
    g_cmd.answer(kCardCheck, c.check);
    CmdRun r = sd({"initialize"});
    EXPECT_EQ(r.status, c.exit) << c.cardErr;
    EXPECT_EQ(r.err, std::string("ERROR: ") + c.cardErr + "\n");
    // The rejected check must end the command before the card is touched.
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolSD|initialize"), 0);
    EXPECT_EQ(g_cmd.lastReplySize, 64u);

    g_cmd.reset();
    g_cmd.answer(kPartCheck, c.check);
    r = part({"list"});
    EXPECT_EQ(r.status, c.exit) << c.partErr;
    EXPECT_EQ(r.err, std::string("ERROR: ") + c.partErr + "\n");
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolPartition|TapvolPartitionList"), 0);
  }
}

TEST_F(Tapvol, StatusRuleOnTheInitialize) {
  struct Case {
    // The word has two halves of 16 bits. The low half is judged first, and the high half supplies
    // the message when the low half is 0.
    unsigned word;
    uint32_t exit;
    const char* err;
  };
  // Low 2 and high 26 count as success, alone or together. In 9 | (8u << 16) the low 9 picks the
  // manufacturing mode line although the high 8 has a text of its own, which 8u << 16 then shows
  // with a low half of 0.
  const Case cases[] = {
      {0, 0, ""},
      {2, 0, ""},
      {26u << 16, 0, ""},
      {(26u << 16) | 2, 0, ""},
      {1, 2, "ERROR: Tapvol - operation failed.\n"},
      {9 | (8u << 16), 2, "ERROR: Tapvol - not in manufacturing mode.\n"},
      {8u << 16, 2, "ERROR: Partition does not exist.\n"},
      {97u << 16, 2, "ERROR: Invalid password.\n"},
      {50u << 16, 2, ""},  // in neither table: fails without a line
      {10, 2, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    g_cmd.answer("OEM_ORVO_TapvolSD|initialize", status(0, c.word));
    CmdRun r = sd({"initialize"});
    EXPECT_EQ(r.status, c.exit) << std::hex << c.word;
    EXPECT_EQ(r.err, c.err) << std::hex << c.word;
    // The progress line may appear on success alone. A failure without a known text leaves both
    // outputs empty, so the exit status is then the sole sign.
    EXPECT_EQ(r.out, c.exit == 0 ? "Initialization of the Tapvol SD Card is now in progress.\n" : "");
  }
  SetUp();
  // Here the call itself is refused, so the result is 9 and not the 2 that the method status rule
  // gives.
  g_cmd.answer("OEM_ORVO_TapvolSD|initialize", status(2));
  EXPECT_EQ(sd({"initialize"}).status, 9u);
}

TEST_F(Tapvol, CardStatusDisplay) {
  // Three 64-byte texts in a plain 192-byte output: last action, progress,
  // status.
  MethodAnswer filled;
  // The third text starts at byte 128 and "Complete" has 8 letters, so the data stops at byte 136
  // with no padding after the last letter. The display must still end the text there.
  filled.output = Fields({"Initialize", "100 %", "Complete"}, 64).substr(0, 128 + 8);
  g_cmd.answer("OEM_ORVO_TapvolSD|status", filled);
  CmdRun r = sd({"status"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "\n LastAction            Progress       Status               \n" + std::string(58, '=') +
                       "\n Initialize            100 %          Complete            \n  \n\n");
  // The status method is called once and without input arguments.
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolSD|status <none>"), 1);

  // A pending check status passes the rule without any status read.
  SetUp();
  // Assigning the list replaces the enabled-card answer from SetUp. The empty reply shows that a
  // nonzero method status is handled before the reply text is looked at.
  g_cmd.methods[kCardCheck] = {reply("", 26u << 16)};
  r = sd({"status"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.out, "Status pending. Requested operation in progress.\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolSD|status"), 0);
  SetUp();
  // High half 4 gives the same line as "Enabled=0" in a reply, but it comes from the status rule,
  // since this reply is empty.
  g_cmd.methods[kCardCheck] = {reply("", 4u << 16)};
  r = sd({"status"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: Tapvol not enabled.\n");
}

// Cases carry several mistakes at once, and the expected line tells which one is found first. The
// sequence is presence of -i -o -e -t -f, then label, emulation type, image type, format, index,
// and last the presence of -s.
TEST_F(Tapvol, CreateValidationOrder) {
  const std::string syntax = "ERROR: The syntax of the command specified is not correct.\n";
  // A missing option prints two error lines, the general syntax line first.
  const std::string missing = syntax +
                              "ERROR: Some Necessary tag(s) are missing: -i -o -e -t -f & -s must be specified "
                              "for create partition.\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Index 99 sits in the middle cases to show that the range check comes late: with "-f ntfs" the
  // format is reported, not the index. Index 16 without -s passes the range 1 to 16 and only then
  // meets the missing size. "Image" is recognised whatever its case and gets its own refusal,
  // while "full" is simply invalid.
  const Case cases[] = {
      {{"-o", "D1", "-e", "hdd", "-t", "empty", "-f", "raw", "-s", "5"}, missing},
      {{"-i", "1", "-e", "hdd", "-t", "empty", "-f", "raw", "-s", "5"}, missing},
      {{"-i", "1", "-o", "D1", "-t", "empty", "-f", "raw", "-s", "5"}, missing},
      {{"-i", "1", "-o", "D1", "-e", "hdd", "-f", "raw", "-s", "5"}, missing},
      {{"-i", "1", "-o", "D1", "-e", "hdd", "-t", "empty", "-s", "5"}, missing},
      {{"-i", "1", "-o", "D_1", "-e", "bad", "-t", "empty", "-f", "raw", "-s", "5"},
       "ERROR: Partition label must be an alphanumeric character string.\n"},
      {{"-i", "99", "-o", "Drive12", "-e", "bad", "-t", "empty", "-f", "raw", "-s", "5"},
       "ERROR: Partition label exceeds maximum limit of 6 alphanumeric characters.\n"},
      {{"-i", "99", "-o", "D1", "-e", "usb", "-t", "bad", "-f", "raw"}, "ERROR: Invalid partition emulation type.\n"},
      {{"-i", "99", "-o", "D1", "-e", "hdd", "-t", "Image", "-f", "bad"},
       "ERROR: Partition of type \"image\" not supported on local kivadm.\n"},
      {{"-i", "99", "-o", "D1", "-e", "hdd", "-t", "full", "-f", "bad"}, "ERROR: Invalid partition image type.\n"},
      {{"-i", "99", "-o", "D1", "-e", "hdd", "-t", "empty", "-f", "ntfs"}, "ERROR: Invalid partition format type.\n"},
      {{"-i", "17", "-o", "D1", "-e", "hdd", "-t", "empty", "-f", "raw"}, "ERROR: Invalid partition index value.\n"},
      {{"-i", "0", "-o", "D1", "-e", "hdd", "-t", "empty", "-f", "raw"}, "ERROR: Invalid partition index value.\n"},
      {{"-i", "16", "-o", "D1", "-e", "hdd", "-t", "empty", "-f", "raw"}, missing},
      {{"-i", "1", "-q"}, syntax},
  };
  for (const Case& c : cases) {
    SetUp();
    std::vector<std::string> args = c.args;
    // The action word is put into a copy, so that failure messages print the case as listed.
    args.insert(args.begin(), "create");
    CmdRun r = part(args);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
    // These mistakes are found locally, before the partition check is called.
    EXPECT_TRUE(g_cmd.journal.empty());
  }
}

TEST_F(Tapvol, CreateAndDeleteArguments) {
  // High half 26 counts as success, so the creation is reported as initiated with exit 0.
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionCreate", status(0, 26u << 16));
  // The label is sent in upper case, Drive1 as DRIVE1, while HDD, Empty and FAT16 go out as typed.
  // -n, -u and -p are accepted, yet the expected call carries nothing from them.
  CmdRun r = part({"create", "-i", "3", "-o", "Drive1", "-e", "HDD", "-t", "Empty", "-f", "FAT16", "-s", "20", "-n",
                   "x", "-u", "y", "-p", "z"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "Partition creation has been initiated.\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolPartition|TapvolPartitionCreate emulationtype=HDD,oslabel=DRIVE1,"
                        "userindex=3,readwrite=0,imagetype=Empty,size=20,format=FAT16"),
            1)
      << g_cmd.calls();

  SetUp();
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionDelete", status(0));
  // 16 is the highest index accepted, and 17 is refused further down.
  r = part({"delete", "-i", "16"});
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_EQ(r.out, "Partition deletion has been initiated.\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolPartition|TapvolPartitionDelete userindex=16"), 1);
  // Unlike create, delete prints just the syntax line when its index is missing. The first element
  // names its type so that the braces deduce a list of vectors.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"delete"}, {"delete", "-x"}}) {
    SetUp();
    r = part(args);
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
  }
  SetUp();
  r = part({"delete", "-i", "17"});
  EXPECT_EQ(r.err, "ERROR: Invalid partition index value.\n");
  SetUp();
  // The low half is 0, so the high half 15 chooses the message and the exit status becomes 2.
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionDelete", status(0, 15u << 16));
  r = part({"delete", "-i", "2"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "ERROR: Partition busy.\n");
}

TEST_F(Tapvol, ActionWordsAndStatusIndex) {
  // A status needs -a or a usable -i, and a bad index is a plain syntax error here, not the index
  // message that create and delete print. 273 is refused like 17, which is 273 - 256.
  const std::vector<std::vector<std::string>> syntax = {
      {},
      {"Create"},
      {"status"},
      {"status", "-x"},
      {"status", "-i"},
      {"status", "-i", "0"},
      {"status", "-i", "17"},
      {"status", "-i", "273"},
      {"status", "-i", "abc"},
      {"list", "-a"},
  };
  for (const auto& args : syntax) {
    SetUp();
    CmdRun r = part(args);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(args);
    EXPECT_EQ(r.err, "ERROR: The syntax of the command specified is not correct.\n");
    EXPECT_TRUE(g_cmd.journal.empty());
  }
  SetUp();
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionStatusIndex", reply("Return=0"));
  // 257 is taken as 1, which is 257 - 256, in both the call and the message. "Return=0" means no
  // such partition: the line goes to standard error, but the exit status stays 0. The extra word
  // does not disturb the run.
  CmdRun r = part({"status", "-i", "257", "ignored"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.err, "ERROR: Partition 1 does not exist.\n");
  EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_TapvolPartition|TapvolPartitionStatusIndex 1"), 1) << g_cmd.calls();
  // One status row is four texts of 64 bytes, so 4 * 64 = 256.
  EXPECT_EQ(g_cmd.lastDataSize, 256u);
}

// "NumPartitions" and "Return" answers of the three displays.
TEST_F(Tapvol, ReplyCounts) {
  // Four fields per status row and seven per list row, giving 256 and 448 bytes. The row number is
  // the first field, as text.
  auto statusRow = [](int n) { return Fields({std::to_string(n), "50 %", "Create", "In Progress"}, 64); };
  auto listRow = [](int n) {
    return Fields({std::to_string(n), "LBL" + std::to_string(n), "20MB", "Detached", "ReadWrite", "HDD", "fat16"}, 64);
  };
  std::string statusRows, listRows;
  // Sixteen rows fill both displays to their limit, and the cases with a count of 17 reuse the
  // same data.
  for (int n = 1; n <= 16; ++n) {
    statusRows += statusRow(n);
    listRows += listRow(n);
  }
  // An empty out leaves standard output unchecked, and rows above 0 asks for a line count instead.
  struct Case {
    std::vector<std::string> args;
    const char* method;
    std::string reply;
    std::string data;
    uint32_t exit;
    std::string out;  // a part expected in standard output
    std::string err;
    int rows;  // data lines expected
  };
  const std::string failed = "ERROR: Failed to get Status of Tapvol Partitions.\n";
  // A count of 0 is a success with its own sentence, 16 is the largest accepted, and 17 fails
  // although rows were supplied. A missing count name fails as well. For a single index,
  // "Return=1" is the row found and 2 is already an error.
  const Case cases[] = {
      {{"status", "-a"},
       "TapvolPartitionStatusAll",
       "NumPartitions=0",
       "",
       0,
       "No Tapvol activity currently in progress.\n",
       "",
       0},
      {{"status", "-a"}, "TapvolPartitionStatusAll", "NumPartitions=16", statusRows, 0, "", "", 16},
      {{"status", "-a"}, "TapvolPartitionStatusAll", "NumPartitions=17", statusRows, 2, "", failed, 0},
      {{"status", "-a"}, "TapvolPartitionStatusAll", "Other=1", "", 2, "", failed, 0},
      {{"status", "-i", "4"}, "TapvolPartitionStatusIndex", "Return=1", statusRow(4), 0, "", "", 1},
      {{"status", "-i", "4"}, "TapvolPartitionStatusIndex", "Return=2", statusRow(4), 2, "", failed, 0},
      {{"list"}, "TapvolPartitionList", "Return=0", "", 0, "No Tapvol partitions currently exist.\n", "", 0},
      {{"list"}, "TapvolPartitionList", "Return=16", listRows, 0, "", "", 16},
      {{"list"}, "TapvolPartitionList", "Return=17", listRows, 2, "", failed, 0},
      {{"list"}, "TapvolPartitionList", "", "", 2, "", failed, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    g_cmd.answer(std::string("OEM_ORVO_TapvolPartition|") + c.method, reply(c.reply, 0, c.data));
    CmdRun r = part(c.args);
    std::string label = c.method + std::string(" ") + c.reply;
    EXPECT_EQ(r.status, c.exit) << label << r.err;
    EXPECT_EQ(r.err, c.err) << label;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out) << label;
    }
    if (c.rows > 0) {
      // The frame adds five line feeds: the leading one, header, rule and two closing. One row
      // therefore gives 6 and sixteen give 21.
      size_t lines = 0;
      for (char ch : r.out) lines += ch == '\n';
      EXPECT_EQ(lines, static_cast<size_t>(c.rows) + 5) << r.out;  // header, rule, rows, closing
    }
  }
  SetUp();
  // The single row is numbered 7, which shows that the printed number comes from the data and not
  // from the row's position.
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionStatusAll", reply("NumPartitions=1", 0, statusRow(7)));
  CmdRun r = part({"status", "-a"});
  EXPECT_EQ(r.out, "\n Partition    LastAction            Progress     Status               \n" + std::string(62, '=') +
                       "\n 7            Create                50 %         In Progress         \n"
                       "  \n\n");
  // The buffer holds sixteen status rows whatever the count says: 16 * 256 = 4096.
  EXPECT_EQ(g_cmd.lastDataSize, 4096u);
  SetUp();
  // The row's seventh field, fat16, has no column in the expected display.
  g_cmd.answer("OEM_ORVO_TapvolPartition|TapvolPartitionList", reply("Return=1", 0, listRow(2)));
  r = part({"list"});
  EXPECT_EQ(r.out, "\n Partition   Label    Size      State      Access       Device Type   \n" + std::string(68, '=') +
                       "\n 2           LBL2     20MB      Detached   ReadWrite    HDD        \n  \n\n");
  // Sixteen list rows of 448 bytes make 7168.
  EXPECT_EQ(g_cmd.lastDataSize, 7168u);
}

TEST(TapvolHelp, Texts) {
  CmdRun r = RunHelp(KivadmTapvolsdHelp);
  // A position of 0 means the output starts with this text, while the comparisons with npos accept
  // it anywhere.
  EXPECT_EQ(r.out.find("\ntapvolsd -- perform Tapvol SD Card initialization\n\nUsage:\n\n"), 0u);
  EXPECT_NE(r.out.find("\n" + std::string(53, '-') + "\n\n"), std::string::npos);
  r = RunHelp(KivadmTapvolpartitionHelp);
  EXPECT_EQ(r.out.find("\ntapvolpartition -- manage partitions on the Tapvol SD card\n"), 0u);
  EXPECT_NE(r.out.find("  kivadm tapvolpartition create -i 1 -o Drive1 -e hdd -t empty -f fat16 -s 20\n"),
            std::string::npos);
}

}  // namespace
