// The log display engine (options, range, layouts, severity words, --more),
// the log clearing commands and the core dump commands over the scripted
// object manager.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <utility>

#include "common/testing/temp_dir.h"
#include "cli/localcmd.h"
#include "cli/tests/cmd_fake.h"
#include "kivcommon/kivadmprint.h"

namespace {

// Runs the log display, log clearing and core dump commands against g_cmd, a scripted object
// manager that answers from stored values, instances and method answers and keeps a journal of the
// calls. log() fills a log with numbered records under the keys built by logPath and recordPath,
// the command runs through RunCmd, and the test compares exit status and output. shown() reads the
// journal, so tests can tell which records were requested apart from what was printed. g_cmd is
// shared, so a case resets it before scripting new answers.
std::string logPath(const std::string& log) { return "OEM_ORVO_MessageLog.Name=" + log; }
// The same string keys the stored instance, its scripted failure and its journal entry, so it must
// match the path the command builds, character for character.
std::string recordPath(const std::string& log, unsigned n) {
  return "OEM_ORVO_LogRecord.LogName=" + log + ",RecordNum=" + std::to_string(n);
}

class Getlog : public testing::Test {
 protected:
  void SetUp() override { g_cmd.reset(); }
  // A log of count records; SEL records carry a severity and raw data.
  void log(const std::string& name, unsigned count, const std::string& severity = "2") {
    // The command learns the log's size from this property and not from the instances, so a count
    // of 0 gives a valid, empty log.
    g_cmd.values[logPath(name) + "|NumRecords"] = std::to_string(count);
    for (unsigned n = 1; n <= count; ++n) {
      auto& props = g_cmd.instances[recordPath(name, n)];
      // Order matters: Source sits at position 3 and LogData, where present, comes last, and the
      // layout tests remove them by position. The timestamp uses n % 10 to keep the seconds at two
      // digits, so record 12 ends in :02. Severity 255 marks a record whose severity is not shown.
      props = {{"LogName", name},
               {"RecordNum", std::to_string(n)},
               {"Timestamp", "01/02/2026 10:00:0" + std::to_string(n % 10)},
               {"Source", "system"},
               {"Severity", name == "SEL" ? severity : "255"},
               {"Description", "event " + std::to_string(n)}};
      if (name == "SEL") props.push_back({"LogData", "0x01 0x02"});
    }
  }
  CmdRun run(KivadmHandler handler, const char* name, std::vector<std::string> args) {
    return RunCmd(handler, name, args);
  }
  // Lists the records that were requested, whether or not the read worked or anything was printed.
  // It looks at numbers 1 to 100 only, so it does not suit larger logs.
  std::vector<unsigned> shown(const std::string& name) {
    std::vector<unsigned> numbers;
    for (unsigned n = 1; n <= 100; ++n) {
      if (g_cmd.count("instance " + recordPath(name, n)) > 0) numbers.push_back(n);
    }
    return numbers;
  }
};

TEST_F(Getlog, OptionChecksInOrder) {
  struct Case {
    KivadmHandler handler;
    std::vector<std::string> args;
    const char* err;
  };
  // The first and third rows each break two rules and so fix the order of the checks: an option
  // the log does not support is reported before a bad count, and a bad count before a bad start.
  const Case cases[] = {
      {KivadmGetkivlog, {"-E", "-c", "0"}, "The -E option is not valid for the specified log."},
      {KivadmGettracelog, {"-R"}, "The -R option is not valid for the specified log."},
      {KivadmGetsel, {"-c", "0", "-s", "0"}, "The number of records to display must be greater than zero."},
      {KivadmGetsel, {"--count=-3"}, "The number of records to display must be greater than zero."},
      {KivadmGetsel, {"--start", "-1"}, "The starting record must be greater than zero."},
      {KivadmGetsel, {"-i", "-c", "2"}, "The syntax of the command specified is not correct."},
      {KivadmGetsel, {"-i", "--more"}, "The syntax of the command specified is not correct."},
      {KivadmGetsel, {"-i", "-o"}, "The syntax of the command specified is not correct."},
      {KivadmGetsel, {"-x"}, "The syntax of the command specified is not correct."},
      {KivadmGetsel, {"-c"}, "The syntax of the command specified is not correct."},
      {KivadmGetsel, {"surplus"}, "The syntax of the command specified is not correct."},
  };
  for (const Case& c : cases) {
    SetUp();
    CmdRun r = run(c.handler, "getlog", c.args);
    EXPECT_EQ(r.status, 2u) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, std::string("ERROR: ") + c.err + "\n") << testing::PrintToString(c.args);
    // Wrong options must be refused before the object manager is called at all.
    EXPECT_TRUE(g_cmd.journal.empty());
  }
}

TEST_F(Getlog, CountForms) {
  log("SEL", 12);
  EXPECT_EQ(run(KivadmGetsel, "getsel", {"-i"}).out, "Total Records: 12\n");
  EXPECT_EQ(run(KivadmGetsel, "getsel", {"-i", "-A"}).out, "12\n");
  // The -i form answers from NumRecords alone and must not fetch a single record.
  EXPECT_TRUE(shown("SEL").empty());
  // A refused count read gives exit status 9 and a message, whereas the general failure below
  // gives 1 and prints nothing on either stream.
  g_cmd.getStatus[logPath("SEL") + "|NumRecords"] = 2;
  CmdRun r = run(KivadmGetsel, "getsel", {"-i"});
  EXPECT_EQ(r.status, 9u);
  EXPECT_EQ(r.err, "ERROR: Insufficient user privileges to perform operation.\n");
  g_cmd.getStatus[logPath("SEL") + "|NumRecords"] = 1;
  r = run(KivadmGetsel, "getsel", {});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.out + r.err, "");
}

TEST_F(Getlog, RangeArithmetic) {
  struct Case {
    unsigned count;
    std::vector<std::string> args;
    uint32_t exit;
    std::vector<unsigned> records;
    // An empty text matches any output, so rows that leave it empty check only the status and the
    // records read.
    const char* text;  // in standard output or error
  };
  // Start 5 with count 3 would end at 7 and is cut to the 6 records there are. Start 2 with count
  // 2147483647 would end at 2147483648, one past the signed 32-bit maximum, and must still give 2
  // to 6. An empty log is no error by itself, but an explicit start of 1 already lies beyond it.
  const Case cases[] = {
      {6, {"-s", "5", "-c", "3"}, 0, {5, 6}, ""},
      {6, {"-s", "7"}, 1, {}, "Starting record specified exceeds number of records available."},
      {6, {"-s", "6"}, 0, {6}, ""},
      {6, {"-c", "2"}, 0, {1, 2}, ""},
      {6, {"-s", "2", "-c", "2147483647"}, 0, {2, 3, 4, 5, 6}, ""},
      {6, {"--start=2147483647", "-c", "2147483647"}, 1, {}, "exceeds"},
      {6, {}, 0, {1, 2, 3, 4, 5, 6}, ""},
      {0, {}, 0, {}, "There are no records available to display."},
      {0, {"-s", "1"}, 1, {}, "Starting record specified exceeds number of records available."},
  };
  for (const Case& c : cases) {
    SetUp();
    log("SEL", c.count);
    CmdRun r = run(KivadmGetsel, "getsel", c.args);
    EXPECT_EQ(r.status, c.exit) << testing::PrintToString(c.args);
    // Comparing the reads and not just the text shows that records outside the range are not even
    // fetched.
    EXPECT_EQ(shown("SEL"), c.records) << testing::PrintToString(c.args);
    EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
  }
}

TEST_F(Getlog, Layouts) {
  const std::string dash = std::string(79, '-') + "\n";
  log("SEL", 1);
  CmdRun r = run(KivadmGetsel, "getsel", {});
  EXPECT_EQ(r.out,
            "Record:      1\nDate/Time:   01/02/2026 10:00:01\nSource:      system\nSeverity:    Ok\n"
            "Description: event 1\n" +
                dash);
  // -A drops the labels but keeps the order, with the raw data placed before the description and
  // the dashed line still closing the record.
  r = run(KivadmGetsel, "getsel", {"-E", "-A"});
  EXPECT_EQ(r.out, "01/02/2026 10:00:01\nsystem\nOk\n0x01 0x02\nevent 1\n" + dash);
  r = run(KivadmGetsel, "getsel", {"-E"});
  EXPECT_NE(r.out.find("Log Data:    0x01 0x02\nDescription: event 1\n"), std::string::npos) << r.out;
  r = run(KivadmGetsel, "getsel", {"-o"});
  EXPECT_EQ(r.out, "01/02/2026 10:00:01 system Ok event 1\n");
  // In the one-line layout the raw data gets a line of its own after the event, and no dashed line
  // follows.
  r = run(KivadmGetsel, "getsel", {"-o", "-E"});
  EXPECT_EQ(r.out, "01/02/2026 10:00:01 system Ok event 1\n0x01 0x02\n");
  // -R takes precedence over -o: only the raw data is printed.
  r = run(KivadmGetsel, "getsel", {"-R", "-o"});
  EXPECT_EQ(r.out, "0x01 0x02\n");

  // A record without raw data falls through to the other layouts.
  SetUp();
  log("SEL", 1);
  // Removes LogData, which log() puts last.
  g_cmd.instances[recordPath("SEL", 1)].pop_back();
  r = run(KivadmGetsel, "getsel", {"-R", "-o"});
  EXPECT_EQ(r.out, "01/02/2026 10:00:01 system Ok event 1\n");

  // The controller log carries no severity; an absent property is skipped.
  SetUp();
  log("KIVLOG", 1);
  // Position 3 is Source. Its line must vanish in the labelled layout, and the one-line layout
  // must not leave a double space where it stood.
  g_cmd.instances[recordPath("KIVLOG", 1)].erase(g_cmd.instances[recordPath("KIVLOG", 1)].begin() + 3);
  r = run(KivadmGetkivlog, "getkivlog", {});
  EXPECT_EQ(r.out, "Record:      1\nDate/Time:   01/02/2026 10:00:01\nDescription: event 1\n" + dash);
  r = run(KivadmGetkivlog, "getkivlog", {"-o"});
  EXPECT_EQ(r.out, "01/02/2026 10:00:01 event 1\n");
  // Two displays make two reads, so a record is fetched once as a whole instead of property by
  // property.
  EXPECT_EQ(g_cmd.count("instance OEM_ORVO_LogRecord.LogName=KIVLOG,RecordNum=1"), 2);
}

TEST_F(Getlog, SeverityWords) {
  // Only 1 to 5 have words of their own; 0, 6, 12 and a severity without text must all fall back
  // to Unknown.
  const std::vector<std::pair<std::string, std::string>> words = {
      {"0", "Unknown"},         {"1", "Informational"}, {"2", "Ok"},       {"3", "Non-Critical"}, {"4", "Critical"},
      {"5", "Non-Recoverable"}, {"6", "Unknown"},       {"12", "Unknown"}, {"", "Unknown"},
  };
  for (const auto& w : words) {
    SetUp();
    log("SEL", 1, w.first);
    CmdRun r = run(KivadmGetsel, "getsel", {});
    EXPECT_NE(r.out.find("\nSeverity:    " + w.second + "\n"), std::string::npos) << w.first << r.out;
  }
  SetUp();
  // 255 is not treated as one more unknown value: the whole severity line is left out.
  log("SEL", 1, "255");
  EXPECT_EQ(run(KivadmGetsel, "getsel", {}).out.find("Severity"), std::string::npos);
}

// --more with keys piped into standard input.
TEST_F(Getlog, MorePausesEveryTwentyLines) {
  kivtest::TempTemplate path("kivadm_keys_XXXXXX");
  // mkstemp fills in the name and creates the file. Only the name is needed from here on, so the
  // descriptor is closed at once.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The temporary stream is closed at the end of its statement, so the keys are in the file before
  // standard input is reopened at its start. A failed ASSERT leaves only this lambda, not the
  // test.
  auto keys = [&](const std::string& text) {
    std::ofstream(path) << text;
    ASSERT_NE(freopen(path, "r", stdin), nullptr);
  };
  // After a key the prompt is wiped by returning to the line start, writing 77 spaces and
  // returning again. These bytes are part of the captured output.
  const std::string prompt = std::string("[more]") + "\r" + std::string(77, ' ') + "\r";
  // Each labelled record counts five lines: four records fill a screen.
  log("SEL", 10);
  keys("q");
  CmdRun r = run(KivadmGetsel, "getsel", {"--more"});
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(shown("SEL"), (std::vector<unsigned>{1, 2, 3, 4}));
  // The output must end with the wiped prompt, which shows that nothing more is printed after q.
  EXPECT_EQ(r.out.substr(r.out.size() - prompt.size()), prompt);

  // The x is neither quit key, so it brings the next four records. The upper-case Q then quits
  // just as q does, after 2 * 4 = 8 records.
  keys("xQ");
  // Clears only the journal, because shown() would otherwise count the first run's reads too. A
  // full reset would also drop the ten records.
  g_cmd.journal.clear();
  r = run(KivadmGetsel, "getsel", {"--more"});
  EXPECT_EQ(shown("SEL"), (std::vector<unsigned>{1, 2, 3, 4, 5, 6, 7, 8}));

  // One line per record: twenty records to a screen.
  SetUp();
  log("KIVLOG", 30);
  keys("q");
  r = run(KivadmGetkivlog, "getkivlog", {"--more", "-o"});
  EXPECT_EQ(shown("KIVLOG").size(), 20u);
  // Raw lines are not counted.
  SetUp();
  log("SEL", 30);
  keys("q");
  r = run(KivadmGetsel, "getsel", {"--more", "-R"});
  // All 30 records are read and no prompt appears, so the waiting q is never used.
  EXPECT_EQ(shown("SEL").size(), 30u);
  EXPECT_EQ(r.out.find("[more]"), std::string::npos);
  unlink(path);
}

TEST_F(Getlog, FailedRecordReadStopsAfterTheShownRecords) {
  log("SEL", 3);
  // Record 2 still appears in shown() because the failed request is journaled as well, while
  // record 3 is never asked for.
  g_cmd.instanceFailures[recordPath("SEL", 2)] = CIM_STATUS_FAILED;
  CmdRun r = run(KivadmGetsel, "getsel", {});
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.err, "ERROR: Unable to read available log records.\n");
  EXPECT_NE(r.out.find("event 1"), std::string::npos);
  EXPECT_EQ(r.out.find("event 3"), std::string::npos);
  EXPECT_EQ(shown("SEL"), (std::vector<unsigned>{1, 2}));
}

// Into a file or a pipe the listing goes out a buffer at a time; with
// standard error on the same file ("2>&1") everything shown before a failure
// still comes before its message, and the bytes are those of the separate
// streams.
TEST_F(Getlog, BufferedListingKeepsItsOrderBeforeAnError) {
  for (const char* layout : {"", "-o", "-E"}) {
    g_cmd.reset();
    log("SEL", 300);
    // The read fails at 250, so 249 records come before the message. Even in the short -o layout
    // that is 9 * 38 + 90 * 39 + 150 * 40 = 9852 bytes, well over the 4096 checked below.
    g_cmd.instanceFailures[recordPath("SEL", 250)] = CIM_STATUS_FAILED;
    std::vector<std::string> args;
    // The empty layout stands for the default display and must add no argument, since an operand
    // is not the same as no option.
    if (*layout != '\0') args.push_back(layout);
    CmdRun apart = run(KivadmGetsel, "getsel", args);
    ASSERT_EQ(apart.status, 1u) << layout;
    ASSERT_GT(apart.out.size(), 4096u) << layout;  // more than one buffer
    EXPECT_NE(apart.out.find("event 249"), std::string::npos) << layout;
    EXPECT_EQ(apart.err, "ERROR: Unable to read available log records.\n") << layout;
    // With both streams going to one file, the result equals the two separate outputs joined only
    // if the buffered listing is written out before the error message.
    CmdRun merged = RunCmdMerged(KivadmGetsel, "getsel", args);
    EXPECT_EQ(merged.status, 1u) << layout;
    EXPECT_EQ(merged.out, apart.out + apart.err) << layout;
  }
}

// A record the provider has no content for (a log line the reader skips) is
// left out; the display goes on with the next.
TEST_F(Getlog, RecordWithoutContentIsLeftOut) {
  // The handler decides which log is read. The command name passed below is the same for both and
  // does not select it.
  for (auto handler : {std::make_pair(KivadmGetkivlog, "KIVLOG"), std::make_pair(KivadmGettracelog, "TRACELOG")}) {
    g_cmd.reset();
    log(handler.second, 3);
    // The status makes the difference: NOT_FOUND skips this record and ends in 0, whereas
    // CIM_STATUS_FAILED in the tests above stops the listing with 1.
    g_cmd.instanceFailures[recordPath(handler.second, 2)] = CIM_STATUS_NOT_FOUND;
    CmdRun r = run(handler.first, "getkivlog", {"-o"});
    EXPECT_EQ(r.status, 0u) << handler.second << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("event 1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("event 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event 3"), std::string::npos) << r.out;
    // Record 2 was requested and record 3 after it, so the gap comes from the answer and not from
    // a shortened range.
    EXPECT_EQ(shown(handler.second), (std::vector<unsigned>{1, 2, 3}));
  }
}

TEST(ClearLogs, StatusesAndStreams) {
  struct Case {
    KivadmHandler handler;
    const char* name;
    const char* path;
    // status is the outcome of the call itself and methodStatus the result the method reports.
    // Clearing counts as done only when both are 0.
    unsigned status, methodStatus;
    uint32_t exit;
    const char* out;
    const char* err;
  };
  // The two commands report failure differently. clrsel writes to standard error with the ERROR
  // prefix, while clrkivlog writes the plain text to standard output and leaves standard error
  // empty. Scripts that read these streams depend on the difference.
  const Case cases[] = {
      {KivadmClrsel, "clrsel", "OEM_ORVO_MessageLog.Name=SEL", 0, 0, 0, "The SEL was cleared successfully\n", ""},
      {KivadmClrsel, "clrsel", "OEM_ORVO_MessageLog.Name=SEL", 0, 1, 2, "",
       "ERROR: Unable to clear the SEL. \nPossible reason may be that Local Configuration using KIVADM is "
       "disabled.\n"},
      {KivadmClrsel, "clrsel", "OEM_ORVO_MessageLog.Name=SEL", 2, 0, 9, "",
       "ERROR: Insufficient user privileges to perform operation.\n"},
      {KivadmClrkivlog, "clrkivlog", "OEM_ORVO_MessageLog.Name=KIVLOG", 0, 0, 0,
       "The KIV log was cleared successfully\n", ""},
      {KivadmClrkivlog, "clrkivlog", "OEM_ORVO_MessageLog.Name=KIVLOG", 4, 0, 2,
       "Unable to clear the KIV log. \nPossible reason may be that Local Configuration using KIVADM is disabled.\n",
       ""},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    MethodAnswer a;
    a.status = c.status;
    a.methodStatus = c.methodStatus;
    g_cmd.answer(std::string(c.path) + "|Clear", a);
    CmdRun r = RunCmd(c.handler, {c.name});
    EXPECT_EQ(r.status, c.exit) << c.name;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Clear must be called exactly once and without arguments. The check stands before the second
    // run so that it covers the first run alone.
    EXPECT_EQ(g_cmd.count(std::string("invoke ") + c.path + "|Clear <none>"), 1);
    r = RunCmd(c.handler, {c.name, "-f"});
    EXPECT_EQ(r.status, 2u);
    EXPECT_EQ(r.err, "ERROR: " KIVADM_NO_OPTIONS_TEXT "\n");
  }
}

TEST(Coredump, MethodStatuses) {
  struct Case {
    unsigned status, methodStatus;
    std::string dump;
    uint32_t exit;
    std::string out;
    std::string err;
  };
  const std::string generic = "ERROR: " KIVADM_UNABLE_TO_PERFORM_TEXT "\n";
  // Method status 5 means that no dump is available, so the "stale" data must be ignored and the
  // exit status is still 0. Other failures differ by level: method status 3 exits with 1, a failed
  // call with 2 and a refused one with 9. Of 65536 bytes only 65535 are printed, the last place
  // being kept for the string's end, and a newline follows.
  const Case cases[] = {
      {0, 0, "frame 0\nframe 1", 0, "frame 0\nframe 1\n", ""},
      {0, 0, "", 0, "There is no coredump currently available.\n", ""},
      {0, 5, "stale", 0, "There is no coredump currently available.\n", ""},
      {0, 3, "", 1, "", generic},
      {2, 0, "", 9, "", "ERROR: Insufficient user privileges to perform operation.\n"},
      {1, 0, "", 2, "", generic},
      {0, 0, std::string(65536, 'd'), 0, std::string(65535, 'd') + "\n", ""},
  };
  for (const Case& c : cases) {
    g_cmd.reset();
    MethodAnswer a;
    a.status = c.status;
    a.methodStatus = c.methodStatus;
    a.data = c.dump;
    g_cmd.answer("OEM_ORVO_KIV|GetCoredump", a);
    CmdRun r = RunCmd(KivadmCoredump, {"coredump"});
    EXPECT_EQ(r.status, c.exit) << c.methodStatus;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The length sent to the method and the buffer size handed over with the call must agree, or
    // the method could be told of more room than there is.
    EXPECT_EQ(g_cmd.count("invoke OEM_ORVO_KIV|GetCoredump Length=65536"), 1) << g_cmd.calls();
    EXPECT_EQ(g_cmd.lastDataSize, 65536u);
  }
  g_cmd.reset();
  // A surplus argument is refused before any call is made, as the empty journal shows.
  EXPECT_EQ(RunCmd(KivadmCoredump, {"coredump", "x"}).status, 2u);
  EXPECT_TRUE(g_cmd.journal.empty());

  // Deletion follows the same levels: a failed method gives 1, a failed call 2 and a refused call
  // 9. Method status 5 counts as success here as well, so deleting when there is no dump is not an
  // error.
  const std::vector<std::pair<MethodAnswer, uint32_t>> deletes = {
      {MethodAnswer{0, 0, "", "", ""}, 0}, {MethodAnswer{0, 5, "", "", ""}, 0}, {MethodAnswer{0, 1, "", "", ""}, 1},
      {MethodAnswer{1, 0, "", "", ""}, 2}, {MethodAnswer{2, 0, "", "", ""}, 9},
  };
  for (const auto& d : deletes) {
    g_cmd.reset();
    g_cmd.answer("OEM_ORVO_KIV|DeleteCoredump", d.first);
    CmdRun r = RunCmd(KivadmCoredumpdelete, {"coredumpdelete"});
    EXPECT_EQ(r.status, d.second);
    // Any failing answer must leave standard output empty, so the completion line appears only
    // with exit status 0.
    EXPECT_EQ(r.out, d.second == 0 ? "Coredump request completed successfully\n" : "");
  }
}

TEST(LogHelp, Texts) {
  CmdRun r = RunHelp(KivadmGetselHelp);
  // Position 0 fixes the very start of the help, including its leading blank line. The usage line
  // must list the options that the SEL display accepts.
  EXPECT_EQ(r.out.find("\ngetsel -- display records from the System Event Log (SEL)\n\nUsage:\n\n"
                       " kivadm getsel [-s <start>] [-c <count>] [-A] [-o] [-E] [-R] [--more]\n"),
            0u);
  EXPECT_NE(r.out.find(" -R : display only RAW SEL data for each record\n"), std::string::npos);
  r = RunHelp(KivadmGettracelogHelp);
  EXPECT_NE(r.out.find(" kivadm gettracelog [-s <start>] [-c <count>] [--more] [-A] [-o]\n"), std::string::npos);
  // The trace log help must not mention -E anywhere, not even in its option descriptions, because
  // that option belongs to logs with raw data.
  EXPECT_EQ(r.out.find("-E"), std::string::npos);
  // This help is compared as a whole, so any added line or changed spacing fails the test. Unlike
  // the getsel text, it starts without a blank line.
  EXPECT_EQ(RunHelp(KivadmKivdumpHelp).out,
            "kivdump -- display KIV diagnostic information\n\nUsage:\n\nkivadm kivdump\n\n");
}

}  // namespace
