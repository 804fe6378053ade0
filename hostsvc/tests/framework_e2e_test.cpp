// The framework end to end through the test tool: usage and help, exit codes,
// redirection, timestamps, scripts, signals and worker threads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "hostsvc/tests/tool_runner.h"

using namespace hostsvc_test;

namespace {

// KIV_TEST_DIR comes from the build as a macro, so the tests start the tool by its full path and
// need no PATH lookup.
const std::string kTool = std::string(KIV_TEST_DIR) + "/uvtesttool";

// Googletest builds a new fixture object for each test, so each test has its own dir_. Names such
// as s.txt and out.txt can therefore be reused between tests without one seeing the other's files.
class FrameworkE2E : public ::testing::Test {
 protected:
  // Starts the tool and blocks until it ends, so it suits runs that end by themselves. Tests that
  // must act while the tool is still running, for example to send a signal or close a FIFO, build
  // a Child directly and call Wait later.
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    Child c(kTool, args, dir_.path(), SimLibPath({"qzsupt"}), env, dir_.path());
    return c.Wait();
  }
  TempDir dir_;
};

// The leading newline makes the match hold only where OPTIONS: begins a line. Only the first
// option is included, so the options after it can change without breaking the tests.
const char kFooterStart[] = "\nOPTIONS:\n  -?                  Display help\n";
const char kBanner[] = "Host Service Command Tool Version 8.2.0 (BLD_1739)\n";
const char kUsage[] = "Usage: uvtesttool command=COMMAND [PARAMETERS...] [OPTIONS...]\n";

TEST_F(FrameworkE2E, CommonCommandLines) {
  // The texts in has and hasNot are looked for in standard output alone, each on its own, so their
  // order in the lists says nothing about their order in the output.
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> has;
    std::vector<std::string> hasNot;
  };
  // Bad command lines leave with 15, and help that was asked for leaves with 0: no words at all
  // and "-?" print the same usage but differ in status. Invalid parameters are reported from the
  // last to the first, so "Value=3 size==3" names size==3 before Value=3. Help wins over the
  // parameter check, as "bogus=1 -?" shows. Once an option has been read, a following plain word
  // is taken as an option too, so "-ts 1 size=2" complains about an invalid option. Password
  // values appear as eight asterisks whichever message carries them.
  const std::vector<Case> cases = {
      {{}, 15, {kBanner, kUsage, kFooterStart}, {"COMMANDS:"}},
      {{"-?"}, 0, {kBanner, kUsage, kFooterStart}, {"COMMANDS:", "Error!"}},
      {{"command=?"}, 0, {kBanner, "\nCOMMANDS:\n  command=hello\n  command=iterate\n", kFooterStart}, {}},
      {{"command"}, 0, {"\nCOMMANDS:\n"}, {}},
      {{"commandx"}, 0, {"\nCOMMANDS:\n"}, {}},
      {{"command=typed", "-?"},
       0,
       {"\nCOMMAND:\n  typed               Shows its typed parameters\n", kFooterStart},
       {"words="}},
      {{"command=nope"}, 15, {"Error! command nope not found\n\n", kBanner, kFooterStart}, {"COMMANDS:", "COMMAND:"}},
      {{"command=Typed"}, 15, {"Error! command Typed not found\n"}, {}},
      {{"command="}, 15, {"Error! command name length out of range [1...256]\n"}, {}},
      {{"command=" + std::string(256, 'a')}, 15, {"Error! command name length out of range [1...256]\n"}, {}},
      {{"command=typed", "Value=3", "size==3"},
       15,
       {"Error! invalid parameter: size==3\nError! invalid parameter: Value=3\n" + std::string(kBanner),
        "\nCOMMAND:\n  typed", kFooterStart},
       {"words="}},
      {{"command=typed", "name=", "count=-4", "size=7", "flag=TRUE", "commandfoo"},
       0,
       {"flag=1\ncount=-4\nsize=7\nname=[]\nwords=5\n"},
       {"Usage:", "OPTIONS:"}},
      {{"command=typed", "bogus=1", "-?"}, 0, {"COMMAND:"}, {"Error!"}},
      {{"/opt/bin/x"}, 15, {}, {}},
      {{"command=hello"}, 0, {"Hello from qzecfg32\n"}, {"COMMAND:"}},
      {{"command=hello", "-?"},
       0,
       {"\nCOMMAND:\n  hello               \n\nPARAMETERS:\n  NONE\nHello from qzecfg32\n"},
       {}},
      {{"command=typed", "x=1", "-outc"}, 15, {"Error! option -outc needs a value\n"}, {"words="}},
      {{"command=typed", "-bogus"}, 15, {"Error! invalid option -bogus\n", kBanner}, {"words="}},
      {{"command=typed", "-script"}, 15, {"Error! invalid option -script\n"}, {}},
      {{"command=typed", "-ts"}, 15, {"Error! option -ts needs a value\n", kBanner}, {"words="}},
      {{"command=typed", "-errc"}, 15, {"Error! option -errc needs a value\n", kBanner}, {"words="}},
      {{"command=typed", "count=1", "-outa"}, 15, {"Error! option -outa needs a value\n"}, {"words="}},
      {{"command=typed", "-ts", "5"}, 15, {"Error! invalid timestamp level\n"}, {}},
      {{"command=typed", "-ts", "12"}, 15, {"Error! invalid timestamp level\n"}, {}},
      {{"command=typed", "count=1", "-ts", "1", "size=2"}, 15, {"Error! invalid option size=2\n"}, {}},
      {{"command=typed", "count=1", "-ts", "1", "newpw=S3cretPw"},
       15,
       {"Error! invalid option newpw=********\n"},
       {"S3cretPw"}},
      {{"command=typed", "oldpw=S3cretPw", "password=S3cretPw"},
       15,
       {"Error! invalid parameter: password=********\nError! invalid parameter: oldpw=********\n"},
       {"S3cretPw"}},
      {{"command=password=S3cretPw"}, 15, {"Error! command password=******** not found\n"}, {"S3cretPw"}},
  };
  for (const Case& c : cases) {
    std::string label;
    // Each word is cut to 40 characters so that the case with 256 letters does not flood the
    // failure message.
    for (const std::string& a : c.args) label += a.substr(0, 40) + " ";
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << label << "\n" << r.out;
    for (const std::string& h : c.has)
      EXPECT_NE(r.out.find(h), std::string::npos) << label << " lacks [" << h << "]\n" << r.out;
    // These checks catch a handler that ran after an error: "words=" is printed by the typed
    // command itself, so its absence shows that the command was stopped beforehand.
    for (const std::string& h : c.hasNot)
      EXPECT_EQ(r.out.find(h), std::string::npos) << label << " has [" << h << "]\n" << r.out;
  }
}

// The tool is started through a symbolic link, so the name in the usage line has to come from how
// the program was called, with the directory cut off, and not from the file the link leads to.
TEST_F(FrameworkE2E, UsageShowsBaseNameOfProgram) {
  std::string link = dir_ / "qzrenamed";
  // Without the link there is nothing to start, so the test stops here instead of reporting a
  // misleading usage failure.
  ASSERT_EQ(symlink(kTool.c_str(), link.c_str()), 0);
  Child c(link, {}, dir_.path(), SimLibPath({"qzsupt"}), {}, dir_.path());
  RunResult r = c.Wait();
  EXPECT_NE(r.out.find("Usage: qzrenamed command=COMMAND"), std::string::npos) << r.out;
}

TEST_F(FrameworkE2E, ExitStatusOfHandlers) {
  // 256 and 512 would reach the shell as 0: they leave with 1.
  const std::vector<std::pair<std::string, int>> cases = {{"0", 0},    {"1", 1},    {"7", 7},    {"256", 1},
                                                          {"512", 1},  {"300", 44}, {"301", 45}, {"-1", 255},
                                                          {"272", 16}, {"257", 1}};
  // A process passes on only the low eight bits of its status: 300 - 256 = 44, 272 - 256 = 16, and
  // -1 becomes 255. 257 gives 1 by the same rule, while a nonzero multiple of 256 needs the
  // special treatment, or a failure would look like success.
  for (const auto& c : cases) {
    RunResult r = Run({"command=status", "value=" + c.first});
    EXPECT_EQ(r.exitCode, c.second) << c.first;
    // The status command prints its error line only for a nonzero value, which
    // ScriptStatusAndMaxErrors relies on when it counts the lines that ran.
    if (c.first != "0") {
      EXPECT_NE(r.out.find("Error! status " + c.first + " asked\n"), std::string::npos) << r.out;
    }
  }
}

TEST_F(FrameworkE2E, RedirectionOfBothSides) {
  std::string out = dir_ / "out.txt", err = dir_ / "err.txt";
  RunResult r = Run({"command=writers", "-outc", out, "-errc", err});
  EXPECT_EQ(r.exitCode, 0);
  // With both sides redirected, nothing may leak to the original streams. The file checks alone
  // would not notice output that was written twice.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(out), "out line\nhigh line\n00 41 FF\n");
  EXPECT_EQ(ReadFile(err), "err line\n");
  // Append keeps what is there; create truncates.
  r = Run({"command=writers", "-outa", out, "-erra", err});
  EXPECT_EQ(ReadFile(out), "out line\nhigh line\n00 41 FF\nout line\nhigh line\n00 41 FF\n");
  EXPECT_EQ(ReadFile(err), "err line\nerr line\n");
  // Only the output side is redirected this time, so the error line has to come back on the normal
  // error stream. The output file holds two copies from the append run, and a single copy
  // afterwards proves the truncation.
  r = Run({"command=writers", "-outc", out});
  EXPECT_EQ(ReadFile(out), "out line\nhigh line\n00 41 FF\n");
  EXPECT_EQ(r.err, "err line\n");
  // Help follows the output redirection.
  r = Run({"command=typed", "-?", "-outc", out});
  EXPECT_EQ(r.out, "");
  // "-?" stands before "-outc" on the command line, yet the help lands in the file, so the options
  // are all read before the help is printed.
  EXPECT_NE(ReadFile(out).find("COMMAND:\n  typed"), std::string::npos);
}

TEST_F(FrameworkE2E, RedirectFileThatCannotBeOpened) {
  // The directory "missing" is never created, so opening the file fails both for creating and for
  // appending.
  std::string bad = dir_ / "missing/err.txt";
  RunResult r = Run({"command=writers", "-errc", bad});
  EXPECT_EQ(r.exitCode, 15);
  // The message is expected on standard output even though the error side was the one to be
  // redirected.
  EXPECT_NE(r.out.find("Error! unable to open file " + bad + " for writing\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kBanner), std::string::npos);
  EXPECT_EQ(r.out.find("out line"), std::string::npos);  // the handler did not run
  r = Run({"command=writers", "-outa", bad});
  EXPECT_NE(r.out.find("Error! unable to open file " + bad + " for appending\n"), std::string::npos) << r.out;
  // A name of 256 characters is also too long for a usual Linux file system. The length message,
  // in place of the "unable to open" one, shows that the length is checked before the open is
  // tried.
  r = Run({"command=writers", "-outc", std::string(256, 'f')});
  EXPECT_NE(r.out.find("Error! file name length out of range [1...256]\n"), std::string::npos) << r.out;
}

TEST_F(FrameworkE2E, TimestampLevels) {
  // This is the layout of asctime: the day of the month is padded with a space, as in "Tue Mar  5
  // 09:07:03 2024", hence [ 0-9] before the second digit. That text has 3+1+3+1+2+1+8+1+4 = 24
  // characters, the count used by the looser pattern below.
  const std::regex stamped(R"(^\[[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\] out line$)");
  const std::regex stampedHigh(R"(^\[[^\]]{24}\] high line$)");
  struct Case {
    std::vector<std::string> ts;
    bool outStamped, highStamped;
  };
  // -ts 2 and 3 include the high bit (0x20) that the filtered write asks for.
  const std::vector<Case> cases = {{{}, false, false},          {{"-ts", "1"}, false, false},
                                   {{"-ts", "2"}, false, true}, {{"-ts", "3"}, false, true},
                                   {{"-ts", "4"}, true, true},  {{"-ts", "1", "-ts", "4"}, true, true}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"command=writers"};
    args.insert(args.end(), c.ts.begin(), c.ts.end());
    RunResult r = Run(args);
    // Only the first two lines matter here. The hex line that the command writes third is left
    // unread.
    std::istringstream in(r.out);
    std::string l1, l2;
    std::getline(in, l1);
    std::getline(in, l2);
    EXPECT_EQ(std::regex_match(l1, stamped), c.outStamped) << l1;
    // The pattern check alone would accept a malformed stamp as "not stamped". This one demands
    // that an unstamped line is exactly the plain text.
    EXPECT_EQ(l1 == "out line", !c.outStamped) << l1;
    EXPECT_EQ(std::regex_match(l2, stampedHigh), c.highStamped) << l2;
  }
}

TEST_F(FrameworkE2E, OverlongErrorMessageStillFailsTheRun) {
  // "invalid option %s" with a 300-character word: the message is kept
  // shortened, so the run fails instead of running the handler.
  std::string word = "-" + std::string(299, 'z');
  RunResult r = Run({"command=typed", word});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_EQ(r.out.find("words="), std::string::npos);
  // The text "invalid option " takes 15 characters and the word 300, which makes 315. The stored
  // message holds 255, so 255 - 15 = 240 characters of the word remain. "Error! " is added when
  // printing and does not count towards the limit.
  std::string shortened = "Error! invalid option " + word.substr(0, 255 - 15) + "\n";
  EXPECT_NE(r.out.find(shortened), std::string::npos) << r.out;
  // The reported size is the full length that was needed, 15 + 300, and not the length that was
  // kept.
  EXPECT_NE(r.err.find("buffer overflow with size (315)"), std::string::npos) << r.err;
}

TEST_F(FrameworkE2E, ScriptRunsLinesWithCommentsAndQuotes) {
  std::string script = dir_ / "s.txt";
  // The lines cover, in order: both comment signs, with and without leading blanks, an empty line,
  // a quoted value with a space, a leading tab with an escaped quote, a doubled quote, -script
  // inside a script, and a last line with no newline at its end.
  WriteFile(script,
            "; a comment\n"
            "   # another comment\n"
            "\n"
            "command=typed name=\"two words\" count=3\n"
            "\tcommand=typed name=a\\\"b\n"
            "command=typed name=\"say \"\"hi ; note\n"
            "command=typed name=\"\" -script other\n"
            "command=hello");
  RunResult r = Run({"-script", script});
  // The final hello succeeds with 0, so the 15 has to come from an earlier line, here the one with
  // -script.
  EXPECT_EQ(r.exitCode, 15) << r.out;  // the status of the last line that failed
  // "words" counts the words after the command: the quoted name is one and count=3 is the other,
  // so the space inside the quotes does not split the value.
  EXPECT_NE(r.out.find("count=3\nname=[two words]\nwords=2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("name=[a\"b]\nwords=1\n"), std::string::npos) << r.out;
  // A doubled quote inside quotes gives one quote and ends the quoting; ";" and
  // "note" are words of the command (and fail its check).
  EXPECT_NE(r.out.find("Error! invalid parameter: note\nError! invalid parameter: ;\n"), std::string::npos) << r.out;
  // A script line cannot start another script: there -script is an unknown option like any other.
  EXPECT_NE(r.out.find("Error! invalid option -script\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Hello from qzecfg32\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("a comment"), std::string::npos);
}

TEST_F(FrameworkE2E, ScriptStatusAndMaxErrors) {
  std::string script = dir_ / "s.txt";
  // A run ends with the last line's status when that line failed, else with
  // the status of the last line that failed.
  struct Case {
    std::vector<int> statuses;  // one script line each
    std::vector<std::string> extra;
    int exit;
    int lines;  // lines that ran
  };
  const std::vector<int> middle = {0, 3, 4, 0};
  // With {0, 3, 4, 0} and a limit of 1, the run stops after the second line and leaves with 3. A
  // limit of 2 lets the third line run and gives 4. Limits of 0 and "abc" stop nothing. A limit of
  // -1 ends the run after the first line even though that line succeeded, hence status 0 and one
  // line. The capital letters in -MAXERRORS, and in -SCRIPT below, show that these names are
  // matched without regard to case.
  const std::vector<Case> cases = {{middle, {}, 4, 4},
                                   {middle, {"-maxerrors", "0"}, 4, 4},
                                   {middle, {"-maxerrors", "1"}, 3, 2},
                                   {middle, {"-MAXERRORS", "2"}, 4, 3},
                                   {middle, {"-maxerrors", "-1"}, 0, 1},
                                   {middle, {"-maxerrors", "abc"}, 4, 4},
                                   {{5, 0}, {}, 5, 2},
                                   {{0, 3, 0, 6}, {}, 6, 4},
                                   {{6, 3, 0}, {}, 3, 3},
                                   {{0, 0}, {}, 0, 2}};
  for (const Case& c : cases) {
    std::string text, label;
    for (int v : c.statuses) {
      text += "command=status value=" + std::to_string(v) + "\n";
      label += std::to_string(v) + " ";
    }
    WriteFile(script, text);
    std::vector<std::string> args = {"-SCRIPT", script};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    for (const std::string& e : c.extra) label += e + " ";
    RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, c.exit) << label;
    int ran = 0;
    // Each failing line prints "asked" once. Moving p one past the match keeps the search from
    // finding the same place again.
    for (size_t p = 0; (p = r.out.find("asked", p)) != std::string::npos; p++) ran++;
    // Lines with status 0 print nothing; count the failing ones that ran.
    int failing = 0;
    for (int i = 0; i < c.lines; i++) failing += c.statuses[i] != 0;
    EXPECT_EQ(ran, failing) << label << "\n" << r.out;
  }
  // Words before -script are ignored; the file may be missing or all comments.
  RunResult missing = Run({"-script", dir_ / "nothing.txt"});
  // 255 stands for a script from which no command was run, which sets it apart from the status of
  // a failed line.
  EXPECT_EQ(missing.exitCode, 255);
  EXPECT_NE(
      missing.err.find("Error! unable to open script " + (dir_ / "nothing.txt") + ": No such file or directory\n"),
      std::string::npos)
      << missing.err;
  WriteFile(script, "; only\n\n# comments\n");
  RunResult r = Run({"command=hello", "-script", script});
  EXPECT_EQ(r.exitCode, 255);
  // The hello before -script must leave no trace: the script holds only comments, so any output
  // here would come from that ignored command.
  EXPECT_EQ(r.out, "");
  // -script as the last word is no script option.
  r = Run({"command=typed", "-script"});
  EXPECT_EQ(r.exitCode, 15);
}

TEST_F(FrameworkE2E, ScriptLinesNeverShowPasswords) {
  std::string script = dir_ / "s.txt";
  // One line for each way a password can reach a message: as an unexpected option, as a parameter
  // with a space in its quoted value, and as part of a file name. The third open fails because the
  // directory "password=nodir" does not exist, which brings the name into the error text.
  WriteFile(script,
            "command=typed -ts 1 newpw=S3cretPw\n"
            "command=typed oldpw=\"S3cret Pw\"\n"
            "command=typed -outc password=nodir/S3cretPw\n");
  RunResult r = Run({"-script", script});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.out.find("Error! invalid option newpw=********\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error! invalid parameter: oldpw=********\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Error! unable to open file password=******** for writing\n"), std::string::npos) << r.out;
  // Both streams are searched, and for the shorter "S3cret", so that a value masked only up to its
  // space or slash would also be caught.
  EXPECT_EQ((r.out + r.err).find("S3cret"), std::string::npos) << r.out << r.err;
}

TEST_F(FrameworkE2E, ScriptLineRedirectionLastsOneLine) {
  std::string script = dir_ / "s.txt", out = dir_ / "o.txt";
  WriteFile(script, "command=typed count=1 -outc " + out + "\ncommand=typed count=2 -outc " + out +
                        "\ncommand=typed count=3\n");
  RunResult r = Run({"-script", script});
  EXPECT_EQ(r.exitCode, 0);
  // Both lines create the same file, so the second truncates what the first wrote and count=1 is
  // gone. The third line names no file and writes to the original output again.
  EXPECT_EQ(ReadFile(out), "count=2\nwords=1\n");
  EXPECT_EQ(r.out, "count=3\nwords=1\n");
}

TEST_F(FrameworkE2E, OverlongScriptLineIsSkippedWhole) {
  std::string script = dir_ / "s.txt";
  std::string longLine = "command=typed name=" + std::string(300, 'x') + " count=9";
  // The text "command=typed name=" has 19 characters, so 236 more make a line of exactly 255, the
  // longest that still runs.
  std::string exact = "command=typed name=" + std::string(255 - 19, 'y');
  WriteFile(script, longLine + "\n" + exact + "\ncommand=typed count=5\n");
  RunResult r = Run({"-script", script});
  EXPECT_EQ(r.exitCode, 15);  // the skipped line's status: the later lines worked
  EXPECT_NE(r.err.find("script line 1 is longer than 255 characters, skipped"), std::string::npos) << r.err;
  // count=9 stands at the end of the overlong line. If the rest of the line were read as a line of
  // its own, this text would be able to show up.
  EXPECT_EQ(r.out.find("count=9"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("name=[xxx"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("name=[" + std::string(255 - 19, 'y') + "]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("count=5"), std::string::npos);
  // The skipped line counts as failed.
  WriteFile(script, longLine + "\ncommand=typed count=5\n");
  r = Run({"-script", script, "-maxerrors", "1"});
  EXPECT_EQ(r.exitCode, 15);
  // The skipped line uses up the limit of one error, so the valid line after it must not run.
  EXPECT_EQ(r.out.find("count=5"), std::string::npos);
}

// A script that cannot be read line by line ends at once with a failure
// and a message (before, a directory or a failing read spun for ever).
TEST_F(FrameworkE2E, UnreadableScriptEndsWithAFailure) {
  const std::string fifo = dir_ / "nobody.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string nulls = dir_ / "nulls.txt";
  // The NUL bytes are added through a std::string of a given length, because a plain literal would
  // end at the first of them.
  WriteFile(nulls, "command=typed count=1\n" + std::string(3, '\0') + "\ncommand=typed count=2\n");
  const struct Case {
    std::string path;
    int exit;
    std::string message;
  } cases[] = {
      {dir_.path(), 255, "Error! script " + dir_.path() + " is a directory\n"},
      // Reading from offset 0 of a process's own memory fails (EIO).
      {"/proc/self/mem", 255, "Error! reading script /proc/self/mem failed after line 0: "},
      // A FIFO that no process writes is not waited for.
      {fifo, 255, "Error! unable to open script " + fifo + ": a FIFO that no process writes\n"},
      // Lines of NUL bytes without end: an error of the script, not empty lines.
      {"/dev/zero", 15, "Error! script line 1 holds a NUL character\n"},
      {nulls, 15, "Error! script line 2 holds a NUL character\n"},
  };
  // The scripts that cannot be opened or read leave with 255, while a NUL character is an error of
  // a line and leaves with 15.
  for (const auto& c : cases) {
    auto t0 = std::chrono::steady_clock::now();
    RunResult r = Run({"-script", c.path});
    EXPECT_EQ(r.exitCode, c.exit) << c.path;
    // This matters for the file with NUL bytes: the valid line behind the bad one must not run, so
    // the error ends the script instead of skipping one line.
    EXPECT_EQ(r.out.find("count=2"), std::string::npos) << c.path << ": " << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.path << ": " << r.err;
    // The bound covers the whole run of the tool and turns endless reading, which /dev/zero would
    // allow, into a test failure.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << c.path;
  }
}

// A script read from a FIFO that a process holds for writing runs as a file
// would: the lines wait in the FIFO, the end comes when the writer closes.
TEST_F(FrameworkE2E, ScriptFromAFifoWithAWriterRuns) {
  const std::string fifo = dir_ / "lines.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // O_CLOEXEC keeps this descriptor out of the started tool. If the tool inherited it, the FIFO
  // would still have a writer after the close below and the script would never end.
  int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer (and reader) that never waits
  ASSERT_GE(writer, 0);
  const char lines[] = "command=typed count=7\ncommand=typed count=8\n";
  // The closing NUL of the array is left out, since the tool refuses a script line that holds one.
  // The few bytes fit into the FIFO's buffer, so the write does not wait for a reader.
  ASSERT_EQ(write(writer, lines, sizeof lines - 1), ssize_t(sizeof lines - 1));
  Child c(kTool, {"-script", fifo}, dir_.path(), SimLibPath({"qzsupt"}), {}, dir_.path());
  // The writer must stay open until the tool has read the lines. Closed earlier, the tool could
  // find a FIFO without a writer and refuse it.
  bool ran = c.WaitForOutput("count=8\nwords=1\n");
  // The tool sees the end of the script only after this close, so it has to come before Wait.
  close(writer);
  RunResult r = c.Wait();
  // Checked only now, so that a failed wait still closes the FIFO and collects the tool, and its
  // output can be shown.
  ASSERT_TRUE(ran) << r.out << r.err;
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "count=7\nwords=1\ncount=8\nwords=1\n");
}

TEST_F(FrameworkE2E, SigintStopsForeverIteratorAndCallsListenerOnce) {
  // A negative count means no practical end: the tool reports 2147483647, the largest 32-bit int.
  // The pause of 10 seconds is twice the limit checked below, so a run that ends in time must have
  // cut the pause short.
  Child c(kTool, {"command=iterate", "numiterate=-5", "pausemsecs=10000"}, dir_.path(), SimLibPath({"qzsupt"}), {},
          dir_.path());
  // Waiting for the first iteration makes sure that the signal meets a running iterator and not a
  // tool that is still starting.
  ASSERT_TRUE(c.WaitForOutput("iteration 0 of 2147483647\n"));
  auto t0 = std::chrono::steady_clock::now();
  kill(c.pid(), SIGINT);
  RunResult r = c.Wait();
  // The pause in progress ended at once.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  size_t first = r.out.find("listener called\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  // The search starts one past the first match, so it succeeds only if the listener was called a
  // second time.
  EXPECT_EQ(r.out.find("listener called\n", first + 1), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("iterator ended 0 0\nlate listener -1\n"), std::string::npos) << r.out;
}

TEST_F(FrameworkE2E, SigtermWakesWaiterAndEndsWithTheRunsStatus) {
  Child c(kTool, {"command=wait"}, dir_.path(), SimLibPath({"qzsupt"}), {}, dir_.path());
  ASSERT_TRUE(c.WaitForOutput("waiting\n"));
  kill(c.pid(), SIGTERM);
  RunResult r = c.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Comparing the whole output also fixes the order: the listener has run before the waiting
  // command reports that it woke.
  EXPECT_EQ(r.out, "waiting\nlistener called\nwoken\n");
}

TEST_F(FrameworkE2E, SigtermDuringIteratorAndRepeatedSignals) {
  Child c(kTool, {"command=iterate", "numiterate=-1", "pausemsecs=20"}, dir_.path(), SimLibPath({"qzsupt"}), {},
          dir_.path());
  ASSERT_TRUE(c.WaitForOutput("iteration 2 of"));
  // Two pending signals of the same kind can merge into one, so the SIGTERM makes sure that a
  // second, different signal arrives. The listener must still be called just once.
  kill(c.pid(), SIGINT);
  kill(c.pid(), SIGINT);
  kill(c.pid(), SIGTERM);
  RunResult r = c.Wait();
  EXPECT_EQ(r.exitCode, 0);
  size_t first = r.out.find("listener called\n");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("listener called\n", first + 1), std::string::npos) << r.out;
}

TEST_F(FrameworkE2E, IteratorCountsAndLimits) {
  RunResult r = Run({"command=iterate", "numiterate=2"});
  EXPECT_EQ(r.out, "iteration 0 of 2\niteration 1 of 2\niterator ended 0 0\n");
  r = Run({"command=iterate", "numiterate=0"});
  // A count of zero is valid: no iteration runs, but the iterator still ends normally.
  EXPECT_EQ(r.out, "iterator ended 0 0\n");
  r = Run({"command=iterate"});
  // With no parameter given the count is 3, so the last index is 2.
  EXPECT_NE(r.out.find("iteration 2 of 3\n"), std::string::npos);
  r = Run({"command=iterate", "numiterate=5", "failat=1"});
  EXPECT_EQ(r.exitCode, 5);
  // The end line follows index 1 directly, so the iterator stops at the failure and indexes 2 to 4
  // do not run.
  EXPECT_NE(r.out.find("iteration 1 of 5\niterator ended 5 5\n"), std::string::npos) << r.out;
  // 1001 is the first value above the maximum of 1000.
  r = Run({"command=iterate", "numiterate=1001"});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.err.find("Parameter numiterate exceeds limits min: 0 max: 1000\n"), std::string::npos);
}

TEST_F(FrameworkE2E, WorkerThreadLimits) {
  RunResult r = Run({"command=threads", "numthreads=-1"});
  EXPECT_EQ(r.exitCode, 0);
  // -1 selects the largest allowed number of threads, 6. The lines are looked for one by one
  // because threads may print in any order.
  for (int i = 0; i < 6; i++) EXPECT_NE(r.out.find("worker " + std::to_string(i) + " of 6\n"), std::string::npos);
  EXPECT_NE(r.out.find("joined 6 threads, 0 live\n"), std::string::npos);
  r = Run({"command=threads"});
  EXPECT_NE(r.out.find("joined 2 threads, 0 live\n"), std::string::npos);
  // The two values next to the allowed range of 1 to 6.
  for (const char* bad : {"numthreads=0", "numthreads=7"}) {
    r = Run({"command=threads", bad});
    EXPECT_EQ(r.exitCode, 15) << bad;
    EXPECT_NE(r.err.find("Parameter numthreads exceeds limits min: 1 max: 6\n"), std::string::npos) << bad;
    EXPECT_NE(r.out.find("COMMAND:\n  threads"), std::string::npos);
  }
  // A thread that does not start: the others run and join.
  r = Run({"command=threads", "numthreads=3", "sleepms=20"}, {"QZSIM_THREAD_START_FAIL=2"});
  EXPECT_EQ(r.exitCode, 0);
  // The variable counts starts from 1 and the message counts indexes from 0, so failing start 2 is
  // reported as index 1. The summary still says 3, the number asked for, and not the 2 that ran.
  EXPECT_NE(r.err.find("Failed to create thread index: 1\n"), std::string::npos);
  EXPECT_NE(r.out.find("worker 0 of 3\n"), std::string::npos);
  EXPECT_NE(r.out.find("worker 2 of 3\n"), std::string::npos);
  EXPECT_EQ(r.out.find("worker 1 of 3\n"), std::string::npos);
  EXPECT_NE(r.out.find("joined 3 threads, 0 live\n"), std::string::npos);
}

TEST_F(FrameworkE2E, ToolNeedsTheSupportLibraryOnTheLoaderPath) {
  // With an empty library path the dynamic loader cannot find the library and ends the process
  // with 127 before main is entered, so even "-?" prints no help.
  Child c(kTool, {"-?"}, dir_.path(), "", {}, dir_.path());
  RunResult r = c.Wait();
  EXPECT_EQ(r.exitCode, 127);
  EXPECT_NE(r.err.find("libqzsupt.so.8"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Returns the output of nm as it stands. An nm that is absent or fails yields an empty string,
// because its messages are discarded, so callers must check for that before they take a missing
// name as proof.
std::string DynamicSymbols(const std::string& bin) {
  std::string out;
  FILE* p = popen(("nm -D --defined-only '" + bin + "' 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  pclose(p);
  return out;
}

// The name is what follows the last space, as in "0000000000001234 T UVCmdOutf". It is compared
// whole, so a symbol that merely contains the wanted name, or carries a version suffix, does not
// count.
bool Defines(const std::string& syms, const std::string& name) {
  std::istringstream in(syms);
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.rfind(' ');
    if (sp != std::string::npos && line.substr(sp + 1) == name) return true;
  }
  return false;
}

TEST(HostServiceTools, BannersAndExportedFramework) {
  TempDir dir;
  const std::string ecfg = std::string(KIV_BIN_DIR) + "/qzecfg32";
  const std::string icfg = std::string(KIV_BIN_DIR) + "/qzicfg32";
  Child e(ecfg, {"-?"}, dir.path(), SimLibPath({"qzsupt", "qzecfl"}), {}, dir.path());
  RunResult r = e.Wait();
  EXPECT_EQ(r.exitCode, 0);
  // rfind with position 0 can match only at the start, so this means "begins with": nothing may be
  // printed before the banner.
  EXPECT_EQ(r.out.rfind("Host Service Command Tool Version 8.2.0 (BLD_1739)\nUsage: qzecfg32 command=COMMAND", 0), 0u)
      << r.out;
  Child i(icfg, {"command=hello"}, dir.path(), SimLibPath({"qzsupt", "qzicfl"}), {}, dir.path());
  r = i.Wait();
  EXPECT_EQ(r.exitCode, 0);
  // The greeting names qzecfg32 here too, although qzicfg32 is running: the text is fixed and does
  // not follow the program name.
  EXPECT_EQ(r.out, "Hello from qzecfg32\n");
  Child i2(icfg, {"command=?"}, dir.path(), SimLibPath({"qzsupt", "qzicfl"}), {}, dir.path());
  r = i2.Wait();
  EXPECT_NE(r.out.find("Version 8.4.0 (BLD_2193)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  command=hello\n"), std::string::npos);

  const std::vector<std::string> framework = {"cdt",
                                              "NVPCmdGetCDT",
                                              "ModuleMain",
                                              "UVCmdModuleAttach",
                                              "UVCmdControlAttach",
                                              "UVCmdSendCmd",
                                              "UVCmdOutf",
                                              "UVCmdErrf",
                                              "UVCmdPrintHelpCmdParamList",
                                              "UVCmdValidateInputParameter",
                                              "CmdScriptParseLine",
                                              "UVCmdNThreadCreate",
                                              "UVCmdFunctionIterator",
                                              "ModExitSignalListenerAdd",
                                              "CMDHello",
                                              "gCD"};
  // These names must be exported by qzecfg32 but not by qzicfg32, unlike the list above, which
  // both must export.
  const std::vector<std::string> safeSet = {"strcpy_s",  "strncpy_s", "strcat_s",  "sprintf_s",   "fopen_s",
                                            "_dupenv_s", "getenv_s",  "asctime_s", "_snprintf_s", "_wcsnset_s"};
  std::string es = DynamicSymbols(ecfg), is = DynamicSymbols(icfg);
  // Stops early when nm gave nothing, instead of failing once per name. An empty list for qzicfg32
  // is caught by the first loop, so the EXPECT_FALSE checks below cannot pass unnoticed for lack
  // of data.
  ASSERT_FALSE(es.empty());
  for (const std::string& n : framework) {
    EXPECT_TRUE(Defines(es, n)) << "qzecfg32 " << n;
    EXPECT_TRUE(Defines(is, n)) << "qzicfg32 " << n;
  }
  for (const std::string& n : safeSet) {
    EXPECT_TRUE(Defines(es, n)) << "qzecfg32 " << n;
    EXPECT_FALSE(Defines(is, n)) << "qzicfg32 " << n;
  }
}

}  // namespace
