// Support-library tests end to end: INI lists and the INI test, install
// paths, XML buffers and hash IDs.
#include <algorithm>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"

using namespace hostsvc_test;
using qzetst_test::kTool;

namespace {

// Runs the tool's support-library commands and checks the exit code, the output text and, for
// some, the file they leave behind. The INI test builds on its own earlier runs: the first one
// leaves the file that the later reads, the edit and the listings need, so its steps cannot be
// reordered. Large statuses are written as a remainder of 256 because a process exit code keeps
// just the low 8 bits, so 271 arrives as 15.
class SuptTests : public qzetst_test::ToolTest {};

TEST_F(SuptTests, IniTestWritesThenReads) {
  std::string ini = dir_ / "t.ini";
  RunResult r = Run({"command=suptinitest", "iniPFName=" + ini});
  EXPECT_NE(r.exitCode, 0);
  // The INI file does not exist yet, so each of the 10 sections x 10 keys gives one failure. The
  // run still leaves the values behind, since the next run succeeds on the same file.
  EXPECT_EQ(Count(r.err, "failed with status:"), 100u);
  EXPECT_NE(r.out.find("\nTest failed\n"), std::string::npos);
  r = Run({"command=suptinitest", "iniPFName=" + ini, "numiterate=2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 2 iterations x 10 sections x 10 keys.
  EXPECT_EQ(Count(r.out, "SMReadINIPathFileValue: Read Section:"), 200u);
  EXPECT_NE(r.out.find("SMReadINIPathFileValue: Read Section:Section Header Number 10 Key:Key Number 10 Value:10\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Exit iteration: 1\n\nTest successful\n"), std::string::npos);
  // A value changed in the file is read as it is; the loop goes on.
  std::string text = ReadFile(ini);
  size_t at = text.find("Key Number 5=5");
  ASSERT_NE(at, std::string::npos);
  // 14 is the length of "Key Number 5=5", and the new text is just as long. The search stops at
  // the first match, which lies in section 1, the section checked below.
  text.replace(at, 14, "Key Number 5=3");
  WriteFile(ini, text);
  r = Run({"command=suptinitest", "iniPFName=" + ini});
  EXPECT_NE(r.out.find("Section:Section Header Number 1 Key:Key Number 5 Value:3\n"
                       "SMReadINIPathFileValue: Read Section:Section Header Number 1 Key:Key Number 6 Value:6\n"),
            std::string::npos)
      << r.out;
  // The lists.
  r = Run({"command=suptinilistsections", "inipfname=" + ini});
  EXPECT_EQ(r.exitCode, 0);
  // A reverse search from position 0 can match only at the very start, so this checks that the
  // output begins with the text.
  EXPECT_EQ(r.out.rfind("\nINI file: " + ini + "\n\nSections\n--------\nSection Header Number 1\n", 0), 0u) << r.out;
  EXPECT_EQ(Count(r.out, "Section Header Number"), 10u);
  r = Run({"command=suptinilistseckeys", "inipfname=" + ini, "secname=Section Header Number 2", "hexdump=true"});
  EXPECT_NE(r.out.find("Section name: Section Header Number 2\n\nKeys\n----\nKey Number 1\n"), std::string::npos);
  // Nine names of 12 characters plus a NUL, "Key Number 10" with 13 plus a NUL, and one closing
  // NUL make 117 + 14 + 1 = 132. The bytes 4B 65 79 20 spell "Key ".
  EXPECT_NE(r.out.find("Data size: 132\n4B 65 79 20"), std::string::npos) << r.out;  // 9 x 13 + 14 + 1
  r = Run({"command=suptinilistseckeys", "inipfname=" + ini, "secname=nosuch"});
  EXPECT_EQ(r.exitCode, 262 % 256);
  EXPECT_EQ(r.err, "Error! Section not found\n");
  r = Run({"command=suptinilistsections", "inipfname=" + (dir_ / "none.ini")});
  EXPECT_EQ(r.exitCode, 260 % 256);
  EXPECT_EQ(r.err, "Error! INI file not found\n");
  r = Run({"command=suptinilistseckeys", "inipfname=" + ini});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_EQ(r.err, "Error! Section name not specified\n");
}

TEST_F(SuptTests, PathsXmlBuffersAndHashIds) {
  RunResult r = Run({"command=suptgetpathtest"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Count(r.out, "path("), 16u);
  EXPECT_NE(r.out.find("\nTesting product: BVUlvane\npath(" + dir_.path() + "/ulvane)"), std::string::npos) << r.out;
  // The label has 20 characters, and 49 dots fill it up to 69 before the verdict.
  EXPECT_NE(r.out.find("\nOverall Test Status:" + std::string(49, '.') + "[  OK  ]\n"), std::string::npos);
  r = Run({"command=suptgetpathtest", "productID=33"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_NE(r.out.find("Overall Test Status:" + std::string(49, '.') + "[FAILED]\n"), std::string::npos);
  r = Run({"command=suptgetpathtest", "pathType=32"});
  // The tool wraps its lines at a fixed width: a long temporary folder spans two.
  std::string unwrapped = r.out;
  unwrapped.erase(std::remove(unwrapped.begin(), unwrapped.end(), '\n'), unwrapped.end());
  EXPECT_EQ(Count(unwrapped, "path(" + dir_.path() + "/log)"), 4u) << r.out;
  r = Run({"command=suptgetpathtest", "pathType=12"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  r = Run({"command=suptgetpathtest", "productID=35", "pathType=64"});
  // The wrap cuts the word "and" in two, so the expected text carries the line break inside it.
  EXPECT_NE(r.out.find("Testing SMGetPathByProductIDandType for product: Instrumentation a\nnd pathType: 64path("),
            std::string::npos)
      << r.out;
  r = Run({"command=suptxmlbuftest"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Count(r.out, "[  OK  ]\n"), 10u);
  // Fixes the exact serialised form: the apostrophe is escaped, displayName comes before type, and
  // a node without content closes itself.
  EXPECT_NE(r.out.find("Result XML:\n<TESTING><u32Test type=\"u32\">320</u32Test><s32Test displayName=\"You&apos;re "
                       "Friend\" type=\"s32\">-320</s32Test><EmptyNodeTest/></TESTING>\n"),
            std::string::npos)
      << r.out;
  r = Run({"command=supthashid"});
  EXPECT_EQ(r.exitCode, 0);
  // The whole output is compared, so one extra line from the command would fail the test.
  EXPECT_EQ(r.out, "Start testing hash id generation\nThis may take a while\n\nDone\n");
}

TEST_F(SuptTests, ConversionChainAndXmlLog) {
  RunResult r = Run({"command=suptxltapitest"});
  EXPECT_EQ(r.exitCode, 0) << r.out;
  // Sizes of text results include the closing NUL: "Hello, uWorld" is 13 + 1 = 14. The hex list of
  // such a 14-byte string needs 28 digits, 13 commas and a NUL, which gives 42.
  for (const char* line : {"  ustr->astr size(14)  val(Hello, uWorld)\n", "  astr->langid size(4)  val(1028)\n",
                           "  binary_hexlist->astr size(42)  val:\n48,65,6C,6C,6F,2C,20,61,57,6F,72,6C,64,00\n",
                           "  astr->binary_hex size(256)  val(Hello, aWorld)\n", "  astr->s64 size(8)  val(-64)\n",
                           "  astr->u16 size(2)  val(16)\n", "  astr->d64 size(8)  val(6.400000)\n",
                           "  astr->binary_hex_dump !NOT YET SUPPORTED!\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_NE(r.out.find("\n\n" + std::string(69, '.') + "[  OK  ]\n"), std::string::npos);
  // Without language identifiers the chain stops at the langid line.
  WriteFile(dir_ / "sim/xlt.ini", "nolangid=1\n");
  r = Run({"command=suptxltapitest"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("  langid->astr size("), std::string::npos);
  // The step after the failing one must be absent, which shows that the chain stopped and did not
  // just report the error.
  EXPECT_EQ(r.out.find("astr->langid"), std::string::npos);
  EXPECT_NE(r.out.find("[FAILED]\n"), std::string::npos);
  // The XML log: one record per child of the parent, per iteration.
  mkdir((dir_ / "dm").c_str(), 0755);
  // The first number is the object and the second its parent, so objects 3 and 4 are the children
  // of object 2.
  WriteFile(dir_ / "dm/tree.txt", "1 0 1 2\n2 1 17 2\n3 2 224 2\n4 2 225 2\n");
  r = Run({"command=suptxmllogtest", "poid=0x2", "numiterate=2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "XML Log API test begin\n..\nXML Log API test success\n");
  std::string log = ReadFile(dir_ / "log/xlogtst.xml");
  // 2 children x 2 iterations. The two dots in the output above count iterations, not records.
  EXPECT_EQ(Count(log, "<record "), 4u);
  EXPECT_EQ(log.rfind("<record oid=\"0x00000003\" user=\"uvtst32\" label=\"OID(0x00000003)\" size=\"80\">", 0), 0u)
      << log;
  r = Run({"command=suptxmllogtest", "poid=99"});
  // The low 8 bits of 256 are 0, which would read as success, so the expected exit code is 1 and
  // not a remainder.
  EXPECT_EQ(r.exitCode, 1);  // 256
  EXPECT_EQ(r.err, "Error: failed to get child objects for oid: 99\n");
}

}  // namespace
