// Dispatch rules, command tables and the single-instance lock, in-process.
// The entry double stands in for the layers below (controller kind and
// middleware through its environment variables).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/testing/temp_dir.h"
#include "cli/dispatch.h"
#include "cli/kivadmcommands.h"

namespace {

// Counts the rows before the first one with a null name. That row is the only end mark, so a table
// without one would be read past its end.
int usedRows(const KivadmCommandEntry* table) {
  int n = 0;
  while (table[n].name != nullptr) ++n;
  return n;
}

TEST(CommandTables, Shapes) {
  EXPECT_EQ(usedRows(kivadmCommandTable), 44);
  // The 20 slots after the used rows must have null names too, since loops over a table stop at
  // the first null name and have no other bound.
  for (int i = 44; i < 64; ++i) EXPECT_EQ(kivadmCommandTable[i].name, nullptr) << i;
  EXPECT_EQ(usedRows(Kcs_Pt_CommandTable), 50);
  EXPECT_EQ(usedRows(kivadmCommandTableInternal), 1);
  EXPECT_STREQ(kivadmCommandTableInternal[0].name, "vmkey");

  // Every row has a description and a help function; every row that may run
  // locally has a handler.
  for (const KivadmCommandEntry* table : {kivadmCommandTable, Kcs_Pt_CommandTable, kivadmCommandTableInternal}) {
    for (const KivadmCommandEntry* row = table; row->name != nullptr; ++row) {
      EXPECT_NE(row->description, nullptr) << row->name;
      EXPECT_NE(row->help, nullptr) << row->name;
      // Bit 0 is the local bit. A row without it may have a null handler, but then its mask has to
      // be exactly 0x3000003A.
      if (row->supportMask & 1) {
        EXPECT_NE(row->handler, nullptr) << row->name;
      } else {
        EXPECT_EQ(row->supportMask, 0x3000003Au) << row->name;
      }
    }
  }
}

TEST(CommandTables, PassThroughRowsDifferOnlyWhereListed) {
  // Names exempt from the field comparison. Six of the 11 are also in added and have no row in the
  // main table; the other five are in both tables and may differ.
  const std::set<std::string> changed = {
      "getled",      "getversion", "getwexversion",         "setled",       "sslcertdownload", "sslcertupload",
      "sslcertview", "sslcsrgen",  "sslencryptionstrength", "sslkeyupload", "sslresetcfg"};
  const std::set<std::string> added = {"getled",     "getversion", "getwexversion", "setled", "sslencryptionstrength",
                                       "sslresetcfg"};
  int shared = 0;
  for (const KivadmCommandEntry* pt = Kcs_Pt_CommandTable; pt->name != nullptr; ++pt) {
    const KivadmCommandEntry* main = nullptr;
    for (const KivadmCommandEntry* m = kivadmCommandTable; m->name != nullptr; ++m) {
      // The comparison is exact, unlike KivadmFindCommand, which ignores case.
      if (strcmp(m->name, pt->name) == 0) main = m;
    }
    // Checks both directions: a row missing from the main table must be in added, and a name in
    // added must be missing from the main table.
    EXPECT_EQ(main == nullptr, added.count(pt->name) == 1) << pt->name;
    if (main != nullptr && changed.count(pt->name) == 0) {
      ++shared;
      EXPECT_EQ(main->handler, pt->handler) << pt->name;
      EXPECT_EQ(main->help, pt->help) << pt->name;
      EXPECT_STREQ(main->description, pt->description) << pt->name;
      EXPECT_EQ(main->supportMask, pt->supportMask) << pt->name;
    }
  }
  // Proves that the comparison was not skipped for more rows than listed: 50 rows less 11 leaves
  // 39. Adding the five changed rows that both tables have gives the 44 of the main table.
  EXPECT_EQ(shared, 50 - 11);
  // The pass-through rows of the same name keep the object table's help for
  // the certificate commands, and use the pass-through handlers.
  const KivadmCommandEntry* upload = KivadmFindCommand(Kcs_Pt_CommandTable, "sslcertupload");
  ASSERT_NE(upload, nullptr);
  EXPECT_EQ(upload->handler, &KcsPtSslcertupload);
  EXPECT_EQ(upload->help, &KivadmSslcertuploadHelp);
}

TEST(Dispatch, LookupRules) {
  // The row returned is the table's own, so its name has the table's spelling and not that of the
  // caller.
  const KivadmCommandEntry* row = KivadmFindCommand(kivadmCommandTable, "GETCONFIG");
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row->name, "getconfig");
  EXPECT_STREQ(KivadmFindCommand(kivadmCommandTable, "TapVolSD")->name, "tapvolsd");
  // The hidden row is found after either main table.
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, "vmkey"), &kivadmCommandTableInternal[0]);
  EXPECT_EQ(KivadmFindCommand(Kcs_Pt_CommandTable, "VMKEY"), &kivadmCommandTableInternal[0]);
  // Rows only the pass-through table has.
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, "getled"), nullptr);
  EXPECT_NE(KivadmFindCommand(Kcs_Pt_CommandTable, "getled"), nullptr);
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, "nosuch"), nullptr);
  // The whole word has to match: a trailing blank is not trimmed. An empty or null word finds
  // nothing, and in particular not the end row.
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, "getconfig "), nullptr);
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, ""), nullptr);
  EXPECT_EQ(KivadmFindCommand(kivadmCommandTable, nullptr), nullptr);
}

// Sets the controller kind that the entry double reports. The double reads the variable at each
// call, so one test can switch kinds halfway; TearDown removes it so that the next test starts
// from the default, 0.
class KindTest : public testing::Test {
 protected:
  void TearDown() override { unsetenv("KIVADM_DOUBLE_KIND"); }
  static void kind(int k) { setenv("KIVADM_DOUBLE_KIND", std::to_string(k).c_str(), 1); }
  // Counts the rows that can run locally on the current kind. The sum is a count because
  // KivadmRowSupported returns 0 or 1.
  static int supported(const KivadmCommandEntry* table) {
    int n = 0;
    for (const KivadmCommandEntry* row = table; row->name != nullptr; ++row) {
      n += KivadmRowSupported(row, KIVADM_INTERFACE_LOCAL);
    }
    return n;
  }
};

// In these cases kind 0 needs bit 0, while kind 1 needs bits 0 and 28. So 0x20000003 passes on
// kind 0 only, and 0x3000003A, which has bit 28 but not bit 0, passes on neither.
TEST_F(KindTest, SupportMasks) {
  struct {
    uint32_t mask;
    int monolithic;
    int modular;
  } cases[] = {
      {0xFFFFFFFFu, 1, 1}, {0x30000003u, 1, 1}, {0x30000001u, 1, 1}, {0x3000003Bu, 1, 1}, {0x20000003u, 1, 0},
      {0x2000003Bu, 1, 0}, {0x3000003Au, 0, 0}, {0x10000000u, 0, 0}, {0x10000001u, 1, 1}, {0x00000001u, 1, 0},
  };
  for (const auto& c : cases) {
    KivadmCommandEntry row = {"x", nullptr, "", nullptr, c.mask};
    kind(0);
    EXPECT_EQ(KivadmRowSupported(&row, KIVADM_INTERFACE_LOCAL), c.monolithic) << std::hex << c.mask;
    kind(1);
    EXPECT_EQ(KivadmRowSupported(&row, KIVADM_INTERFACE_LOCAL), c.modular) << std::hex << c.mask;
  }
  // A mask of exactly bit 28 passes the interface half only for interface words with that bit.
  KivadmCommandEntry modularOnly = {"x", nullptr, "", nullptr, 0x10000000u};
  kind(1);
  // Asks the kind half alone. The same mask gave 0 on both kinds above, where the local interface
  // word was tested as well.
  EXPECT_EQ(KivadmRowSupportedOnKind(&modularOnly), 1);
  kind(0);
  EXPECT_EQ(KivadmRowSupportedOnKind(&modularOnly), 0);
}

// Of the 44 main rows, five never run locally, which leaves 39, and three more drop out on kind 1,
// which leaves 36. The pass-through table goes from 45 to 40. The help tests of the whole program
// expect the same four numbers, so a new row changes both places.
TEST_F(KindTest, ListedRowCounts) {
  kind(0);
  EXPECT_EQ(supported(kivadmCommandTable), 39);
  EXPECT_EQ(supported(Kcs_Pt_CommandTable), 45);
  kind(1);
  EXPECT_EQ(supported(kivadmCommandTable), 36);
  EXPECT_EQ(supported(Kcs_Pt_CommandTable), 40);
}

TEST_F(KindTest, SubcommandListLayout) {
  kind(0);
  KivadmExecutionContext context{};
  context.interfaceWord = KIVADM_INTERFACE_LOCAL;
  // KivadmShowSubcommands has no table parameter; it lists the table this global points to, so it
  // must be set before the call.
  pCommandTableTemp = kivadmCommandTable;
  testing::internal::CaptureStdout();
  KivadmShowSubcommands(&context);
  std::string out = testing::internal::GetCapturedStdout();
  std::istringstream lines(out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // Fatal on a mismatch, because the fixed indexes below rely on the size. The list itself has no
  // blank lines around it; those come from its callers.
  ASSERT_EQ(rows.size(), 39u);
  // After one leading blank the name is padded to 23 characters, so the dashes start at the same
  // column in each row.
  EXPECT_EQ(rows[0], " help [subcommand]      -- display usage summary for a subcommand");
  EXPECT_EQ(rows[1], " clearasrscreen         -- clear the last ASR (crash) screen");
  EXPECT_EQ(rows[19], " localconredirdisable   -- disable the Virtual Console from a local Console");
  EXPECT_EQ(rows.back(), " vmdisconnect           -- disconnect Virtual Media connections");
  // A plain substring search over names and descriptions alike: a listed description with these
  // letters in it would fail here too.
  EXPECT_EQ(out.find("arp"), std::string::npos);
  EXPECT_EQ(out.find("vmkey"), std::string::npos);
}

// A process hands only the low eight bits of its exit value to its parent, so 256 or 512 would
// arrive as 0. Those become 1, while 1000 (0x3E8) stays, as its low byte is 232.
TEST(ExitStatus, LowByteZeroNeverReadsAsSuccess) {
  struct {
    uint32_t status;
    int exit;
  } cases[] = {{0, 0}, {1, 1}, {20, 20}, {255, 255}, {256, 1}, {512, 1}, {1000, 1000}, {0x14, 0x14}};
  for (const auto& c : cases) {
    EXPECT_EQ(KivadmExitStatus(c.status), c.exit) << c.status;
    // For a nonzero status the low byte must not be 0; for status 0 it must not be 1.
    EXPECT_NE(KivadmExitStatus(c.status) & 0xFF, c.status != 0 ? 0 : 1) << c.status;
  }
}

// Gives each test a pid file path in a new folder of its own, so the machine's real pid file is
// not touched.
class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    kivtest::TempTemplate pattern("kiv_pidlock_XXXXXX");
    // mkdtemp replaces the X's in the pattern itself, so dir_ can be copied only after it.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/local_kivadm.pid";
  }
  void TearDown() override {
    unlink(path_.c_str());
    // rmdir removes only an empty folder, so a test that creates other files has to unlink them
    // itself.
    rmdir(dir_.c_str());
  }
  std::string content() const {
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  std::string path_;
};

TEST_F(InstanceLockTest, WritesThePidAndRefusesWhileHeld) {
  // A stale pid of a process that is alive (this one's parent) does not block.
  std::ofstream(path_) << getppid() << "999";
  testing::internal::CaptureStdout();
  ASSERT_EQ(KivadmAcquireInstanceLock(path_.c_str()), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(content(), std::to_string(getpid()));

  // Another open file description of the same file cannot take the lock
  // while this process holds it, whatever the file says.
  int other = open(path_.c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  // flock ties a lock to the open file description, so a second open conflicts even within one
  // process. LOCK_NB makes the call fail instead of waiting forever.
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);

  // A second acquisition from a separate process is refused with 18 and the
  // one-instance message, and leaves the file as it was.
  fflush(stdout);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    // _exit does not flush stdio, so the message reaches the pipe only if
    // KivadmAcquireInstanceLock flushes it before returning.
    _exit(static_cast<int>(KivadmAcquireInstanceLock(path_.c_str())));
  }
  // While the parent keeps its write end open, the read loop below never sees the end of the data.
  close(fds[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int raw = 0;
  waitpid(child, &raw, 0);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 18);
  EXPECT_EQ(said, "\nOne Instance of Local KIVADM is already executing. Exiting the current session.\n\n");
  EXPECT_EQ(content(), std::to_string(getpid()));
}

// A link planted at the pid file's path is refused, whether it names a file or
// nothing: the file it names keeps its bytes and none is created.
TEST_F(InstanceLockTest, LinkAtThePathIsRefused) {
  const std::string victim = dir_ + "/victim";
  std::ofstream(victim) << "keep me";
  for (const std::string& target : {victim, dir_ + "/absent"}) {
    SCOPED_TRACE(target);
    ASSERT_EQ(symlink(target.c_str(), path_.c_str()), 0);
    testing::internal::CaptureStderr();
    // Status 2 means the file cannot be used, as opposed to 18 for a lock held by another
    // instance.
    EXPECT_EQ(KivadmAcquireInstanceLock(path_.c_str()), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: Unable to perform the requested operation\nThe pid file " + path_ +
                  " cannot be used: it is a symbolic link, which is never written through.\n");
    // symlink fails if the path exists, so the second round needs it free.
    unlink(path_.c_str());
  }
  std::ifstream in(victim);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "keep me");
  EXPECT_NE(access((dir_ + "/absent").c_str(), F_OK), 0);
  unlink(victim.c_str());
}

TEST_F(InstanceLockTest, UnwritableLocation) {
  testing::internal::CaptureStderr();
  // Missing parent folders fail for root as well, which a permission test would not.
  EXPECT_EQ(KivadmAcquireInstanceLock((dir_ + "/no/such/dir/pid").c_str()), 2u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Unable to perform the requested operation\nThe pid file " +
                                                        dir_ +
                                                        "/no/such/dir/pid cannot be used: No such file or "
                                                        "directory.\n");
}

}  // namespace
