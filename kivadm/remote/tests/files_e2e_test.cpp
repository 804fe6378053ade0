// The configuration files of the remote mode under trouble: a save killed or
// failing half-way, targets reached through links, long group lists, secrets
// spelled in any case, and files the reader must refuse. The built kivadm
// against the simulated controller web service.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "websim.h"

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
// The same program with the remote waits shortened (1/50) and the waits on
// files a tenth of its own: the input bound is 0.12 s, a FIFO target's 0.2 s.
const std::string kShortFile = std::string(KIV_TEST_DIR) + "/kivadm_remote_shortfile";
// The link and the file it names after a save or -p through the link.
const std::string kKeptState = geteuid() == 0
                                   ? "link, 0640 1234:4321"
                                   : "link, 0640 " + std::to_string(geteuid()) + ":" + std::to_string(getegid());

// A group of the simulated store with one object.
std::string group(const std::string& name, const std::string& object, const std::string& value,
                  const std::string& access = "rw") {
  return "{\"name\": \"" + name + "\", \"records\": [[[\"" + object + "\", \"" + value + "\", \"" + access + "\"]]]}";
}

class RemoteFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.start(script()));
    files_ = sim_.dir() + "/files";
    ASSERT_EQ(0, mkdir(files_.c_str(), 0700));
  }
  virtual std::string script() { return ""; }
  std::vector<std::string> argv(const std::vector<std::string>& command) const {
    std::vector<std::string> a = {kKivadm, "-r", sim_.remote(), "-u", "admin", "-p", "kiv-test-pw"};
    a.insert(a.end(), command.begin(), command.end());
    return a;
  }
  ProgramResult run(const std::vector<std::string>& command) {
    return RunProgram(argv(command), {{"SSL_CERT_FILE", sim_.caFile()}}, 120);
  }
  std::string file(const std::string& name) const { return files_ + "/" + name; }
  // A bash script with "$K" the program and $R its remote options, "$F"
  // the files folder; the descriptors the runner may have left open are
  // closed first, so that none is handed over.
  ProgramResult shell(const std::string& script, const std::string& program = kKivadm) {
    return RunProgram({"/bin/bash", "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; " + script},
                      {{"SSL_CERT_FILE", sim_.caFile()},
                       {"K", program},
                       {"R", "-r " + sim_.remote() + " -u admin -p kiv-test-pw"},
                       {"F", files_}},
                      120);
  }
  std::string store() const { return ReadWholeFile(sim_.dir() + "/store.json"); }
  // The exec commands the controller was sent that begin with prefix.
  size_t sent(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& line : sim_.requests("exec")) {
      if (JournalField(line, "command").compare(0, prefix.size(), prefix) == 0) ++n;
    }
    return n;
  }
  // link.cfg names real.cfg, of mode 0640 and (as root) another owner.
  bool linkToForeignFile() const {
    return chmod(file("real.cfg").c_str(), 0640) == 0 &&
           (geteuid() != 0 || chown(file("real.cfg").c_str(), 1234, 4321) == 0) &&
           symlink("real.cfg", file("link.cfg").c_str()) == 0;
  }

  WebSim sim_;
  std::string files_;
};

// The controller never answers the second group: the save is killed while it
// waits, like an interrupted run (kivadm ignores SIGINT and SIGTERM).
class StalledGroup : public RemoteFiles {
 protected:
  std::string script() override {
    return "{\"commands\": [{\"match\": \"-g cfgLanNetworking$\", \"silent\": true, \"silent_seconds\": 60}]}";
  }
};

TEST_F(StalledGroup, KilledSaveLeavesTheOldFileAndNoTemporaryFile) {
  const std::string old = "[cfgSerial]\ncfgSerialBaudRate=9600\n";
  WriteWholeFile(file("backup.cfg"), old);
  pid_t pid = StartProgram(argv({"getconfig", "-f", file("backup.cfg")}), {{"SSL_CERT_FILE", sim_.caFile()}},
                           sim_.dir() + "/kivadm.out");
  ASSERT_GT(pid, 0);
  // Wait (bounded) until the controller holds the stalled request.
  bool waiting = false;
  for (int i = 0; i < 3000 && !waiting; ++i) {
    for (const std::string& line : sim_.requests("exec")) {
      if (JournalField(line, "command") == "kivadm getconfig -f config -g cfgLanNetworking") waiting = true;
    }
    if (!waiting) {
      struct timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  kill(pid, SIGKILL);
  WaitProgram(pid);
  ASSERT_TRUE(waiting) << ReadWholeFile(sim_.dir() + "/kivadm.out");
  EXPECT_EQ(old, ReadWholeFile(file("backup.cfg")));
  EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
}

// The three groups of a small store: cfgSerial first, user index 3 last.
class SmallStoreFiles : public RemoteFiles {
 protected:
  std::string script() override { return "{\"groups\": " + SmallStoreGroups() + "}"; }
};

TEST_F(SmallStoreFiles, SaveThroughALinkReplacesTheFileItNamesWhole) {
  WriteWholeFile(file("real.cfg"), "[old]\nx=1\n");
  ASSERT_TRUE(linkToForeignFile());
  ProgramResult r = run({"getconfig", "-f", file("link.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration saved to file successfully"));
  EXPECT_EQ(kKeptState, LinkedFileState(file("link.cfg"), file("real.cfg")));
  std::string saved = ReadWholeFile(file("real.cfg"));
  EXPECT_EQ(0u, saved.find("[cfgSerial]\n")) << saved;
  EXPECT_NE(std::string::npos, saved.find("[cfgUserAdmin]\n# cfgUserAdminIndex=3\n")) << saved;
  EXPECT_EQ((std::vector<std::string>{"link.cfg", "real.cfg"}), FolderEntries(files_));
}

// Many groups: a list far longer than 2 KiB is saved whole.
class ManyGroups : public RemoteFiles {
 protected:
  std::string script() override {
    std::string groups;
    for (int i = 0; i < 300; ++i) {
      groups += (i ? "," : "") + group("cfgGroupNumber" + std::to_string(1000 + i), "cfgValue", "v");
    }
    return "{\"groups\": [" + groups + "]}";
  }
};

TEST_F(ManyGroups, EveryGroupOfALongListIsSaved) {
  ProgramResult r = run({"getconfig", "-f", file("all.cfg")});
  ASSERT_EQ(0, r.status) << r.err;
  std::string saved = ReadWholeFile(file("all.cfg"));
  for (int i = 0; i < 300; ++i) {
    std::string section = "[cfgGroupNumber" + std::to_string(1000 + i) + "]";
    EXPECT_NE(std::string::npos, saved.find(section)) << section;
  }
}

// A list longer than a reply may be is cut by the protocol: no short backup.
class TooManyGroups : public RemoteFiles {
 protected:
  std::string script() override {
    std::string names;
    for (int i = 0; i < 3500; ++i) names += "cfgGroupNumber" + std::to_string(10000 + i) + "\\r\\n";
    return "{\"commands\": [{\"match\": \"^kivadm getconfig -h$\", \"cmdoutput\": "
           "\"Available Configuration Groups:\\r\\n" +
           names + "\"}]}";
  }
};

TEST_F(TooManyGroups, CutListIsAFailureAndTheOldFileStays) {
  WriteWholeFile(file("backup.cfg"), "[old]\nx=1\n");
  ProgramResult r = run({"getconfig", "-f", file("backup.cfg")});
  EXPECT_EQ(1, r.status) << r.out << r.err;
  EXPECT_EQ(std::string::npos, r.out.find("saved to file successfully"));
  EXPECT_NE(std::string::npos, r.err.find("list of configuration groups")) << r.out << r.err;
  EXPECT_EQ("[old]\nx=1\n", ReadWholeFile(file("backup.cfg")));
  EXPECT_EQ(std::vector<std::string>{"backup.cfg"}, FolderEntries(files_));
}

// A user group and the IPMI key, write-only as on the controller.
class SecretGroups : public RemoteFiles {
 protected:
  std::string script() override {
    return "{\"groups\": [{\"name\": \"cfgUserAdmin\", \"index\": \"cfgUserAdminIndex\", \"records\": [["
           "[\"cfgUserAdminIndex\", \"2\", \"ro\"], [\"cfgUserAdminUserName\", \"root\", \"rw\"],"
           "[\"cfgUserAdminPassword\", \"\", \"wo\"]]]}," +
           group("cfgIpmiLan", "cfgIpmiEncryptionKey", "", "wo") + "]}";
  }
};

const std::string kKey = "0123456789abcdef0123456789abcdef01234567";

// Secrets spelled in any case, and the write-only key, are applied, never
// traced, and removed by -p from the file the path names (through a link,
// owner and mode kept).
TEST_F(SecretGroups, SecretsAreAppliedNeverTracedAndRemoved) {
  const std::string text =
      "[cfgUserAdmin]\n# cfgUserAdminIndex=2\ncfgUserAdminPASSWORD=CaseSecret99\n"
      "# cfgUserAdminPassword=******** (Write-Only)\n\n[cfgIpmiLan]\ncfgIpmiEncryptionKey=" +
      kKey + "\n";
  WriteWholeFile(file("real.cfg"), text);
  ASSERT_TRUE(linkToForeignFile());
  ProgramResult r = run({"-d", "config", "-f", file("link.cfg"), "-p"});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  EXPECT_NE(std::string::npos, r.out.find("KIV configuration from file completed successfully"));
  EXPECT_NE(std::string::npos, r.out.find("INFO:  Group: cfgIpmiLan")) << "no trace was written";
  for (const std::string& secret : {std::string("CaseSecret99"), kKey}) {
    EXPECT_NE(std::string::npos, store().find(secret)) << secret << " was not applied";
    EXPECT_EQ(std::string::npos, (r.out + r.err).find(secret)) << secret << " traced";
  }
  EXPECT_EQ(
      "[cfgUserAdmin]\n# cfgUserAdminIndex=2\n# cfgUserAdminPassword=******** (Write-Only)\n\n"
      "[cfgIpmiLan]\n",
      ReadWholeFile(file("real.cfg")));
  EXPECT_EQ(kKeptState, LinkedFileState(file("link.cfg"), file("real.cfg")));
  EXPECT_EQ((std::vector<std::string>{"link.cfg", "real.cfg"}), FolderEntries(files_));
}

// Files the reader cannot take give a message and a failure, in bounded time.
TEST_F(RemoteFiles, FilesWithoutValidDataAreRefused) {
  std::vector<std::pair<std::string, std::string>> cases = MakeFilesWithoutSections(files_);
  cases.push_back({"zero device", "/dev/zero"});
  for (const auto& c : cases) {
    ProgramResult r = run({"config", "-f", c.second});
    const char* message = c.first == "folder" || c.first == "zero device" ? "Unable to open file."
                                                                          : "does not seem to contain valid data";
    EXPECT_EQ(17, r.status) << c.first << "\n" << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(message)) << c.first << "\n" << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully")) << c.first;
  }
}

// Targets and inputs of the remote save and restore: a descriptor the
// caller did not hand over is refused before anything is sent (it would be
// the connection); standard output's file gets the configuration alone; a
// FIFO without a peer is refused, an input that never comes is bounded. The
// runs are of the build with the file waits shortened (a FIFO target 0.2 s,
// an input 0.12 s), which the waiting ones wait out.
TEST_F(SmallStoreFiles, TargetsAndInputsFollowTheDescriptorAndFifoRules) {
  ProgramResult r = run({"getconfig", "-f", file("plain.cfg")});
  ASSERT_EQ(0, r.status) << r.out << r.err;
  const std::string expected = ReadWholeFile(file("plain.cfg"));
  ASSERT_EQ(0u, expected.find("[cfgSerial]\n")) << expected;
  unlink(file("plain.cfg").c_str());
  const std::string before = store();
  const std::string notOpen = "the descriptor it names was not open when the program started";
  const std::string noInput = "cannot be read: no input came within 1 seconds.";
  const struct {
    const char* name;
    const char* script;
    int status;
    std::string err;    // a part of standard error
    size_t groupsRead;  // "getconfig -f config" commands sent
    const char* saved;  // the file that must hold the save, or ""
    int waitMs;         // the bound the run waits out, 0 for none
  } cases[] = {
      {"/dev/fd/3 not handed over", "$K $R getconfig -f /dev/fd/3", 1, notOpen, 0, "", 0},
      {"/dev/stdout closed at start", "$K $R getconfig -f /dev/stdout >&-", 1, notOpen, 0, "", 0},
      {"/dev/stdout into a file", "$K $R getconfig -f /dev/stdout >\"$F/b.cfg\"", 0,
       "KIV configuration saved to file successfully", 3, "b.cfg", 0},
      {"/dev/stdout into a pipe", "$K $R getconfig -f /dev/stdout | gzip -c | gunzip -c >\"$F/b.cfg\"", 0,
       "KIV configuration saved to file successfully", 3, "b.cfg", 0},
      {"save into a FIFO nobody reads", "mkfifo \"$F/p\" && $K $R getconfig -f \"$F/p\"", 1,
       "The target was refused: a FIFO that no process reads.", 0, "", 200},
      {"restore from /dev/fd/3 not handed over", "$K $R config -f /dev/fd/3", 17,
       "Unable to open file.\nThe file /dev/fd/3 cannot be read: " + notOpen, 0, "", 0},
      {"restore from a FIFO whose writer never writes",
       "mkfifo \"$F/p\" && exec 3<>\"$F/p\" && $K $R config -f \"$F/p\"", 17, noInput, 0, "", 120},
      {"restore from a pipe whose writer never writes",
       "exec 3< <(exec sleep 30 2>/dev/null); w=$!; $K $R config -f /dev/stdin <&3; s=$?; kill $w; exit $s", 17,
       noInput, 0, "", 120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, std::system(("rm -f '" + files_ + "'/*").c_str()));
    const size_t groupsBefore = sent("kivadm getconfig -f config");
    const size_t sectionsBefore = sent("kivadm config -f");
    const auto start = std::chrono::steady_clock::now();
    r = shell(c.script, kShortFile);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.waitMs));
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    EXPECT_EQ(c.groupsRead, sent("kivadm getconfig -f config") - groupsBefore);
    EXPECT_EQ(sectionsBefore, sent("kivadm config -f"));
    EXPECT_EQ(before, store());
    if (c.saved[0] == '\0') continue;
    EXPECT_EQ(expected, ReadWholeFile(file(c.saved)));
    // The file restores as it is.
    r = run({"config", "-f", file(c.saved)});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(before, store());
  }
}

// Targets whose names take 245 to 255 characters are saved: the temporary
// name is short.
TEST_F(SmallStoreFiles, LongestTargetNamesAreSaved) {
  for (size_t length : {245u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'n') + ".cfg";
    WriteWholeFile(file(name), "old\n");
    ProgramResult r = run({"getconfig", "-f", file(name)});
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_EQ(0u, ReadWholeFile(file(name)).find("[cfgSerial]\n"));
    EXPECT_EQ(std::vector<std::string>{name}, FolderEntries(files_));
    unlink(file(name).c_str());
  }
}

// A refused section is named with its line; a file over the reader's limit
// keeps the old first line and says why. Nothing is applied.
TEST_F(SmallStoreFiles, RefusalsNameTheirReason) {
  const std::string before = store();
  const struct {
    const char* name;
    std::string text;
    int status;
    std::string err;
  } cases[] = {
      {"a value the KIV refuses", "[cfgLanNetworking]\ncfgNicEnable=1\n\n[cfgSerial]\ncfgSerialBaudRate=1234\n", 1,
       "ERROR: The KIV refused the section [cfgSerial] at line [4] of the configuration file.\n"},
      {"a file over 4 MiB", "[cfgSerial]\n" + std::string(4u << 20, '\n'), 17,
       "ERROR: Unable to open file.\nThe file " + files_ +
           "/in.cfg cannot be read: it is larger than 4194304 bytes.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(file("in.cfg"), c.text);
    ProgramResult r = run({"config", "-f", file("in.cfg")});
    EXPECT_EQ(c.status, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.err.find(c.err)) << r.err;
    EXPECT_EQ(std::string::npos, r.out.find("successfully"));
    EXPECT_EQ(before, store());
    EXPECT_EQ(c.text, ReadWholeFile(file("in.cfg")));
  }
}

}  // namespace
