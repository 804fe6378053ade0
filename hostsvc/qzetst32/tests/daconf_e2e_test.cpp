// datest and daconftest end to end against the qzeda stand-in and the test
// data accessors.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "hostsvc/tests/tool_runner.h"

using namespace hostsvc_test;

namespace {

// Runs the built tool as a child process in a temp directory, once for each case, and checks its
// exit code, output, error text and result files. The fixture writes the answer rules and a set of
// configuration files there, and the tests then change single files to reach other outcomes. The
// rules fix what a command answers and the configuration fixes what is asked and what passes, so
// the expected lines and counts follow from both texts together. An exit code holds only the low 8
// bits of a status: -1 is seen as 255, 271 as 15 and 264 as 8.
const std::string kTool = std::string(KIV_BIN_DIR) + "/qzetst32";
const std::string kDADir = std::string(KIV_SIM_DIR) + "/qzeda-da";

const char kRules[] =
    "bvacmd=getsummary => <root><ObjCount>2</ObjCount><Name>ABC</Name><Count>7</Count><Name>DEF</Name></root>\n"
    "bvacmd=getzero => <root><ObjCount>0</ObjCount></root>\n"
    "bvacmd=getnone => <root><Name>x</Name></root>\n"
    "bvacmd=setval => <root><SMStatus>0</SMStatus></root>\n"
    "bvacmd=setbad => <root><SMStatus>0</SMStatus><SMStatus>5</SMStatus></root>\n"
    "bvacmd=getval => <root><ObjCount>1</ObjCount><value>{value}</value></root>\n";

// T05 asks for instance 1 of Name, counted from 0, so it reads DEF and not ABC. T04 passes with 7
// against 5 only because of resultgtok. No other.ini is created, so a loader that followed the
// master's include would report a file it can't access.
const char kMaster[] =
    "[GLOBALS]\nCMD=getsummary\n"
    "[SYSTEMMAP]\n0x1A2B=sys.ini\n"
    "[INCLUDE]\nother.ini=true\n"
    "[T01]\ntype=get\ndesc=Summary ${CMD}\nnvpcmd=bvacmd=${CMD}\nnvpresult=Name=abc\nresultcmpignorecase=true\n"
    "[T02]\ntype=get\ndesc=Zero count\nnvpcmd=bvacmd=getzero\n"
    "[T03]\ntype=set\ndesc=Set value\nnvpcmd=bvacmd=setval\nnvpcmdverify=bvacmd=getval\nsetvalue=value=%u\n"
    "nvpresult=value=%u\nresultdesc=value is %s\n"
    "[T04]\ntype=get\ndesc=Greater\nnvpcmd=bvacmd=getsummary\nnvpresult=Count=5\nresultgtok=true\n"
    "[T05]\ntype=get\ndesc=Second name\nnvpcmd=bvacmd=getsummary\nnvpresult=Name\nresultinstance=1\n";

class DAConf : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"dm", "sim", "conf"}) mkdir((dir_ / d).c_str(), 0755);
    WriteFile(dir_ / "sim/qzeda.rules", kRules);
    WriteFile(dir_ / "conf/daconf.ini", kMaster);
    // sys.ini and inc.ini include each other, so a run that reads them also checks that the loader
    // ends a cycle.
    WriteFile(dir_ / "conf/sys.ini", "[FAILOKLIST]\nT02=1\n[INCLUDE]\ninc.ini=true\n");
    WriteFile(dir_ / "conf/inc.ini",
              "[INCLUDE]\nsys.ini=true\n[EXCLUSIONLIST]\nT05=1\n"
              "[T06]\ntype=get\ndesc=Pairs out of order\nnvpcmd=bvacmd=getsummary\nnvpresult=Count=7 Name=ABC\n");
  }
  RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    Child c(kTool, args, dir_.path(), SimLibPath({"qzsupt", "qzsmil", "qzsgen", "qzeda"}), env, dir_.path());
    return c.Wait();
  }
  RunResult Conf(std::vector<std::string> args) {
    args.insert(args.begin(), {"command=daconftest", "configpath=" + (dir_ / "conf")});
    return Run(args);
  }
  TempDir dir_;
};

TEST_F(DAConf, DatestThreadsIterationsAndRequest) {
  RunResult r = Run(
      {"command=datest", "daname=TestDA", "bvacmd=getsummary", "libpath=" + kDADir, "numthreads=4", "numiterate=10"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (int i = 0; i < 4; i++)
    EXPECT_NE(r.out.find("DATestThread: enter thread: " + std::to_string(i) + " id: 0x"), std::string::npos);
  // The result once, wrapped in the lower-case name; the request ends with the user words.
  const std::string result =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><testda><count>7</count><w>daname=TestDA</w>"
      "<w>bvacmd=getsummary</w><w>libpath=" +
      kDADir +
      "</w><w>numthreads=4</w>"
      "<w>numiterate=10</w><w>bvausrinfo=qzetstuser</w><w>bvausrmask=7</w></testda>\n";
  size_t at = r.out.find(result);
  EXPECT_NE(at, std::string::npos) << r.out;
  // Several threads and iterations send the same request, so a repeated print would show up past
  // the first match.
  EXPECT_EQ(r.out.find(result, at + 1), std::string::npos);
  EXPECT_NE(r.out.find("\nStatus: 0\n"), std::string::npos);
  // Two words: four request words; verbose 3 lists them.
  r = Run({"command=datest", "daname=testda", "bvacmd=getsummary", "libpath=" + kDADir + "/", "verbose=3"});
  // Four words follow command here, and bvausrinfo and bvausrmask are added: 4 + 2 = 6, so the
  // last index is 5.
  EXPECT_NE(r.out.find("DATest: numNVP: 6\n"), std::string::npos) << r.out;  // libpath and verbose are words too
  EXPECT_NE(r.out.find("DATest: ppCmdArgv[5] bvausrmask=7\n"), std::string::npos);
  // Missing bvacmd: 271; an accessor without _freeData or no library: -1, no message.
  EXPECT_EQ(Run({"command=datest", "daname=x"}).exitCode, 271 % 256);
  r = Run({"command=datest", "daname=nofree", "bvacmd=x", "libpath=" + kDADir});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Run({"command=datest", "daname=testda", "bvacmd=x", "libpath=" + dir_.path()}).exitCode, 255);
  // Failed requests: the largest time, status -1.
  r = Run({"command=datest", "daname=testda", "bvacmd=x", "libpath=" + kDADir}, {"QZSIM_TESTDA_FAIL=1"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("DATest: failed iteration: 0 id: 0x"), std::string::npos);
  // The lowest time is still the largest signed 64-bit integer, 9223372036854775807. Divided by
  // 1000 it is rounded to the nearest double, and doubles of this size are 2 apart, hence the 776
  // at the end.
  EXPECT_NE(r.out.find("LowResponseTime: 9223372036854776.000000 secs\n"), std::string::npos) << r.out;
  // Result files: daoutpfn truncates, daoutpfna alone names a file opened for appending.
  std::string f = dir_ / "r.xml";
  Run({"command=datest", "daname=testda", "bvacmd=a", "libpath=" + kDADir, "daoutpfna=" + f});
  Run({"command=datest", "daname=testda", "bvacmd=b", "libpath=" + kDADir, "daoutpfna=" + f});
  std::string text = ReadFile(f);
  EXPECT_NE(text.find("bvacmd=a"), std::string::npos);
  EXPECT_NE(text.find("bvacmd=b"), std::string::npos);
  Run({"command=datest", "daname=testda", "bvacmd=c", "libpath=" + kDADir, "daoutpfn=" + f});
  EXPECT_EQ(ReadFile(f).find("bvacmd=a"), std::string::npos);
}

TEST_F(DAConf, RunWithIncludesExclusionsFailOkAndSets) {
  RunResult r = Conf({});
  EXPECT_EQ(r.exitCode, 255) << r.out << r.err;  // T06 fails
  // Six tests are defined and T05 is excluded, which leaves five. Only T06 fails, as T02 counts as
  // a warning: 1 / 5 is 20.00 %.
  EXPECT_NE(r.out.find("Failure Rate:            20.00 %\n"), std::string::npos);
  EXPECT_NE(r.out.find("Using system ID: 0x1a2b\n"), std::string::npos);
  // The status starts at a fixed column: 23 characters of text and 46 dots make 69, as do 12 and
  // 57 for Zero count.
  EXPECT_NE(r.out.find("Summary getsummary: ABC" + std::string(46, '.') + "[  OK  ]\n"), std::string::npos) << r.out;
  // T02 has no nvpresult, so ObjCount is looked at. Its 0 is a failure that the FAILOKLIST entry
  // turns into a warning.
  EXPECT_NE(r.out.find("Zero count: " + std::string(57, '.') + "[ WARN ]\n"), std::string::npos);
  EXPECT_NE(r.out.find("Set value: value is "), std::string::npos);
  EXPECT_NE(r.out.find("Greater: 7"), std::string::npos);
  EXPECT_EQ(r.out.find("Second name"), std::string::npos);  // excluded by the included file
  // The search for Name goes on after Count, where only DEF is left, so the ABC in front of it
  // doesn't match.
  EXPECT_NE(r.out.find("Pairs out of order: found: DEF, expected: Count=7 Name=ABC"), std::string::npos);
  EXPECT_EQ(r.err.find("Failed to access"), std::string::npos) << r.err;
  // T06 failed, yet the other.ini include of the master file had no effect.
  r = Conf({"namefilter=Pairs out of order,Greater"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("Number of tests:         2\nNumber of warnings:      0\nNumber of failures:      1\n"
                       "Failure Rate:            50.00 %\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(dir_ / "daconf.err"), "smstatus=-1\nnumfail=1\n");
  // failonly and titleid; typefilter.
  r = Conf({"failonly=true"});
  EXPECT_NE(r.out.find("T02=WARNING\nT06=FAILURE\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("[  OK  ]"), std::string::npos);
  // Type 2 is set, which leaves T03 alone. T06 is a get test and isn't run, so the exit code is 0.
  r = Conf({"titleid=true", "typefilter=2"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("T03: value is "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Number of tests:         1\n"), std::string::npos);
  // Without the system file nothing is excluded or fail OK.
  r = Conf({"nosyscheck=true"});
  EXPECT_NE(r.out.find("Zero count: " + std::string(57, '.') + "[FAILED]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Second name: DEF"), std::string::npos);
  EXPECT_EQ(r.out.find("Pairs out of order"), std::string::npos);
  // The list.
  r = Conf({"listonly=true", "nosyscheck=true"});
  EXPECT_EQ(r.exitCode, 0);
  // The id column is 36 wide, 3 + 33 here, one more than the 35 characters the loader keeps of an
  // id.
  EXPECT_NE(r.out.find("List of available built-in tests:\n\nT01" + std::string(33, ' ') + "Summary getsummary\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nNumber of test cases:   5\n"), std::string::npos);
}

TEST_F(DAConf, SystemIdAndLoadFailures) {
  WriteFile(dir_ / "sim/qzeda.ini", "machineid=254\nsystemidext=0x1234\n");
  RunResult r = Conf({"listonly=true"});
  EXPECT_NE(r.out.find("Using system ID: 0x1234\n"), std::string::npos) << r.out;
  WriteFile(dir_ / "sim/qzeda.ini", "machineid=-1\n");
  r = Conf({});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "Failed to get system id\n");
  // The error file is written even when no test has run, hence numfail=0 beside a failing
  // smstatus.
  EXPECT_EQ(ReadFile(dir_ / "daconf.err"), "smstatus=-1\nnumfail=0\n");
  WriteFile(dir_ / "sim/qzeda.ini", "null=1\n");
  EXPECT_EQ(Conf({}).exitCode, 255);
  // No system map entry: dacXXXXh.ini looked for.
  WriteFile(dir_ / "sim/qzeda.ini", "machineid=77\n");
  r = Conf({});
  EXPECT_NE(r.err.find("Failed to access file: " + (dir_ / "conf") +
                       "/dac004Dh.ini\n"
                       "Warning: no system configuration file found, ignoring\n"),
            std::string::npos)
      << r.err;
  // A missing master file: 271; a bad type in the master: 264.
  r = Run({"command=daconftest", "configpath=" + (dir_ / "none")});
  EXPECT_EQ(r.exitCode, 271 % 256);
  WriteFile(dir_ / "conf/daconf.ini", "[X1]\ntype=put\ndesc=d\nnvpcmd=bvacmd=a\n");
  r = Conf({});
  EXPECT_EQ(r.exitCode, 264 % 256);
  EXPECT_NE(r.err.find("Error section: X1, unknown type: put\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "daconf.err"), "smstatus=264\nnumfail=0\n");
  // The data manager down: 3.
  WriteFile(dir_ / "dm/down", "");
  EXPECT_EQ(Conf({}).exitCode, 3);
}

}  // namespace
