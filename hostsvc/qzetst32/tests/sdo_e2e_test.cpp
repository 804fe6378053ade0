// The self-describing object test end to end: the script passes against the
// stand-in, writes its dumps with their size checks, and fails where the
// stand-in is switched to accept an array index past the last.
#include <gtest/gtest.h>

#include <regex>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;

namespace {

class SdoTest : public qzetst_test::ToolTest {};

// The field count of every top-level configuration dump, in order.
std::vector<int> ConfigCounts(const std::string& dump, const std::string& handle) {
  std::vector<int> counts;
  std::regex line("SDOConfig\\(" + handle + "\\) count\\((-?[0-9]+)\\)\n");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), line); it != std::sregex_iterator(); ++it) {
    counts.push_back(std::stoi((*it)[1].str()));
  }
  return counts;
}

TEST_F(SdoTest, ScriptPassesAndDumpsEveryObject) {
  RunResult r = Run({"command=suptsdotest", "tmpfilepfn=" + (dir_ / "result.txt")});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("[FAILED]"), std::string::npos) << r.out;
  for (const char* group :
       {"********TEST GROUP: Basic SDO Test\n", "********TEST GROUP: SDO test on arrays size 256\n",
        "********TEST GROUP: SDOConfig pointer type Test\n", "********TEST GROUP: SDO Config replace Binary Test\n"}) {
    EXPECT_NE(r.out.find(group), std::string::npos) << group;
  }
  for (const char* step :
       {"Testing SMSDOConfigAddData on u32[2]", "Testing SMSDOConfigAddData on u16[]",
        "Testing SMSDOConfigGetDataByID find fid(116)", "Testing SMSDOBinarySetData on pSDB4 with larger new data size",
        "Testing SMSDOBinarySetData on pSDB4 now with smaller data size", "Testing SMSDOBinaryArrayGetByIndex",
        "Adding SC2 into SCmaster replacing SC1"}) {
    EXPECT_NE(r.out.find(std::string(step) + "."), std::string::npos) << step;
  }
  EXPECT_NE(r.out.find("Testing SMSDOConfigToBinary on pSDC1 (2)\nRESULT= size("), std::string::npos);

  const std::string dump = ReadFile(dir_ / "result.txt");
  // pSDC1 (handle 1): 33 fields before and after the two replacements.
  EXPECT_EQ(ConfigCounts(dump, "0x00000001"), std::vector<int>({33, 33}));
  EXPECT_NE(dump.find("fid(103) sz(4) idx(3) fha(2,1,0) type(u32) cnt(1) val(32)\n"), std::string::npos);
  EXPECT_NE(dump.find("fid(111) sz(4) idx(11) fha(0,0,1) type(booln) cnt(2) val(false,true)\n"), std::string::npos);
  EXPECT_NE(dump.find("type(booln) cnt(256) val(true,false,true,false,"), std::string::npos);
  EXPECT_NE(dump.find("type(u8) cnt(256) val(1,1,2,3,4,"), std::string::npos);
  EXPECT_NE(dump.find("fid(119) sz(16) idx(19) fha(0,0,1) type(s64) cnt(2) val(-641,-642)\n"), std::string::npos);
  EXPECT_NE(dump.find("type(ustring) cnt(156) val(Now is the time for the quick brown fox to (USTR) jump"),
            std::string::npos);
  EXPECT_NE(dump.find("val(This is a modified version of fid 131 type astring.)\n"), std::string::npos);
  // The binary after the larger and the smaller replacement of fid 120.
  EXPECT_NE(dump.find("fid(120) sz(1331) idx(20) fha(0,0,1) type(astring) cnt(1331) val(" + std::string(35, 'a') +
                      std::string(35, 'b')),
            std::string::npos);
  EXPECT_NE(dump.find("fid(120) sz(281) idx(20) fha(0,0,1) type(astring) cnt(281) val("), std::string::npos);
  EXPECT_NE(dump.find("fid(105) sz(1) idx(5) fha(0,0,0) type(s8) cnt(1) val(9)\n"), std::string::npos);
  // The array's element 1 is config42's binary.
  EXPECT_NE(dump.find("fid(137) sz(4) idx(0) fha(0,0,0) type(s32) cnt(1) val(-421)\n"), std::string::npos);
  EXPECT_NE(dump.find("type(ustring) cnt(14) val(42astr)"), std::string::npos);
  // The nested configurations: list A, then list B after the replacement.
  EXPECT_NE(dump.find("type(u32) cnt(3) val(1,2,3)"), std::string::npos);
  EXPECT_NE(dump.find("type(u32) cnt(3) val(7,8,9)"), std::string::npos);
  EXPECT_NE(dump.find("val(Hello, from pSC2)"), std::string::npos);
  EXPECT_NE(dump.find("sizeCheck("), std::string::npos);
  // The hexadecimal dumps are written unwrapped on the run's output.
  EXPECT_NE(r.out.find("Dumping SB1\n\n53 44 4F 42 "), std::string::npos) << r.out;
}

TEST_F(SdoTest, DefaultResultFileInTheWorkingFolder) {
  RunResult r = Run({"command=suptsdotest"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(ReadFile(dir_ / "sdotest.out").find("sizeCheck("), std::string::npos);
}

TEST_F(SdoTest, ArrayIndexPastTheLastAcceptedFailsTheScript) {
  WriteFile(dir_.path() + "/sim/sdo.ini", "acceptpastlast=1\n");
  RunResult r = Run({"command=suptsdotest", "tmpfilepfn=" + (dir_ / "result.txt")});
  EXPECT_EQ(r.exitCode, 255);  // -1
  EXPECT_TRUE(std::regex_search(r.out, std::regex("\nTesting SMSDOBinaryArrayGetByIndex\\.+\\[FAILED\\]\n"))) << r.out;
  EXPECT_EQ(r.out.find("TEST GROUP: SDOConfig pointer type Test"), std::string::npos);
}

TEST_F(SdoTest, ResultFileThatCannotBeOpened) {
  RunResult r = Run({"command=suptsdotest", "tmpfilepfn=" + dir_.path()});
  EXPECT_EQ(r.exitCode, 17);
  EXPECT_NE(r.err.find("CMDSuptSDOTest: failed to open file " + dir_.path() + " for writing\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("TEST GROUP"), std::string::npos);
  r = Run({"command=suptsdotest", "other=1"});
  EXPECT_EQ(r.exitCode, 271 % 256);
}

}  // namespace
