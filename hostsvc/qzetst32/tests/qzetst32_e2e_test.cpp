// qzetst32 end to end against the stand-ins, each test with its own simulated
// install folder and data-manager tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "hostsvc/qzetst32/tests/qzetst_fixture.h"
#include "hostsvc/tests/tool_runner.h"

using namespace hostsvc_test;

namespace {

const std::string kTool = std::string(KIV_BIN_DIR) + "/qzetst32";
// In the tests' build of the tool (qzetst_test::kShortTool) the pause of the
// readiness wait without end is 3 s / QZETST_PAUSE_DIVISOR.
constexpr long long kForeverPingMs = 3000 / QZETST_PAUSE_DIVISOR;

// An SDO body: u32 fields 1 = 42 and text field 2 = "ab".
const char kSdoHex[] =
    "53444F422400000002000000"
    "0100080004000000"
    "2A000000"
    "02000A0003000000"
    "61620000";

// A line holds OID, parent OIDs, object type and status, then optional settings such as a value at
// a byte offset. "3 2 224 4 pop=-" is object 3 below object 2, type 0xE0, status Critical, without
// a populator name. OID 8 is left out, so the tree has eight nodes although the last is 9. The
// text stops after "hex@16=" because SetUp appends the SDO bytes and the line end; a test that
// restores this tree must do the same.
const char kTree[] =
    "1 0 1 2\n"
    "2 1 17 2 u8@12=5\n"
    "3 2 224 4 pop=-\n"
    "4 3 197 7\n"
    "5 3 197 2\n"
    "6 3 197 2\n"
    "7 4 2 2 u8@16=4 u16@18=2 str@20=PSU_RED\n"
    "9 1 225 3 hex@16=";

class Qzetst : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders have to exist before the tree and the control files are written into them.
    for (const char* d : {"dm", "sim"}) mkdir((dir_ / d).c_str(), 0755);
    Tree(std::string(kTree) + kSdoHex + "\n");
  }
  // Replaces the whole tree. The next Run sees it because the tool starts anew each time.
  void Tree(const std::string& text) { WriteFile(dir_ / "dm/tree.txt", text); }
  void Dm(const std::string& name, const std::string& text) { WriteFile(dir_ / ("dm/" + name), text); }
  // Starts an empty call log. A test that reads the log back calls this before the run, so that it
  // sees the calls of that run alone.
  void Log() { WriteFile(dir_ / "dm/calls.log", ""); }
  // The monotonic times of the readiness queries in the call log of the
  // install folder root (the test's own by default).
  std::vector<long long> ReadyTimes(const std::string& root = "") {
    std::vector<long long> v;
    std::istringstream in(ReadFile((root.empty() ? dir_.path() : root) + "/dm/calls.log"));
    long long t;
    std::string what, rest;
    // The loop reads three words at a time and takes no notice of line ends. It relies on each log
    // line having a time, a call name and one more word; a shorter line would shift the ones after
    // it.
    while (in >> t >> what >> rest)
      if (what == "ready") v.push_back(t);
    return v;
  }
  // Includes the converter library qzeda. The tests for a missing converter spell out the list
  // without it.
  std::string LibPath() { return SimLibPath({"qzsupt", "qzsmil", "qzsgen", "qzeda"}); }
  RunResult Run(const std::vector<std::string>& args, int ms = 30000) {
    Child c(kTool, args, dir_.path(), LibPath(), {}, dir_.path());
    return c.Wait(ms);
  }
  // The output after the legend line.
  static std::string Body(const std::string& out) {
    size_t at = out.find("LEGEND:");
    // Text without a legend comes back whole, so error output can be compared as it is. A legend
    // with no line end also gives the whole text, since npos + 1 wraps to 0.
    return at == std::string::npos ? out : out.substr(out.find('\n', at) + 1);
  }
  TempDir dir_;
};

TEST_F(Qzetst, CommandListAndHelpOfEveryCommand) {
  RunResult r = Run({"command=?"});
  EXPECT_EQ(r.exitCode, 0);
  // Listed alphabetically, in the order the tool prints them. A new command has to be added at its
  // sorted place.
  const char* names[] = {"daconftest",
                         "datatypeinfo",
                         "datest",
                         "dirlist",
                         "listchildoid",
                         "listparentoid",
                         "ndxtest",
                         "oidview",
                         "smgetdnssuffixname",
                         "smgetinetaddrlist",
                         "smgetipaddrlist",
                         "smgetiphostname",
                         "smilgetobjtimingtest",
                         "sminetaddrnettoutf8",
                         "sminetaddrutf8tonet",
                         "smipaddrasciitonet",
                         "smipaddrnettoascii",
                         "smosshutdown",
                         "smucs2getiphostname",
                         "steventlistener",
                         "streqsegfault",
                         "streqstresstest",
                         "suptevttest",
                         "suptflibtest",
                         "suptgetpathtest",
                         "suptglbsmptest",
                         "supthashid",
                         "suptinilistseckeys",
                         "suptinilistsections",
                         "suptinitest",
                         "suptlibtest",
                         "suptmemorytest",
                         "suptmtxcreate",
                         "suptmtxopen",
                         "suptmtxtest",
                         "suptrwltest",
                         "suptsdotest",
                         "suptsemcreate",
                         "suptsemopen",
                         "suptthreadsandrtest",
                         "suptthreadtest",
                         "suptthreadyield",
                         "suptxltapitest",
                         "suptxmlbuftest",
                         "suptxmllogtest",
                         "svclibtest",
                         "sysdebugset"};
  std::string expected = "\nCOMMANDS:\n";
  for (const char* n : names) expected += std::string("  command=") + n + "\n";
  // The list is searched as one block between its heading and OPTIONS, so a missing, extra or
  // misplaced command breaks the match.
  EXPECT_NE(r.out.find(expected + "\nOPTIONS:"), std::string::npos) << r.out;
  for (const char* n : names) {
    r = Run({std::string("command=") + n, "-?"});
    EXPECT_EQ(r.exitCode, 0) << n;
    EXPECT_NE(r.out.find(std::string("\nCOMMAND:\n  ") + n), std::string::npos) << n;
  }
  r = Run({"command=oidview", "-?"});
  EXPECT_NE(r.out.find("  showheader=BOOLN    (opt.) include object header info\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("OID, ObjType, Status, ObjSize, ObjFlags, RefreshInt, PopAlias\n"), std::string::npos);
  // bypopalias keeps its help record: the word is refused.
  r = Run({"command=oidview", "bypopalias=simpop"});
  // The tool's code 271 for bad parameters arrives as 15, since an exit status keeps eight bits.
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_NE(r.out.find("Error! invalid parameter: bypopalias=simpop"), std::string::npos);
}

TEST_F(Qzetst, OidviewWholeTreeGolden) {
  RunResult r = Run({"command=oidview", "showheader=true"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // A child with later siblings is drawn with a plus sign and the last one with a backquote; the
  // bar below a plus runs on until that last sibling. Object 7 is the last child of 4, but 4 has
  // siblings after it, so the bar stands before 7. Status 7 has no name and prints as a number,
  // and the missing populator of object 3 prints as a question mark.
  EXPECT_EQ(r.out,
            "LEGEND: OID, ObjType, Status, ObjSize, ObjFlags, RefreshInt, PopAlias\n"
            "[ROOT] 0x00000001, 0x0001, OK, 80, 0x00, 0, simpop\n"
            "+---[Main System Chassis] 0x00000002, 0x0011, OK, 80, 0x00, T02, simpop\n"
            "|   `---0x00000003, 0x00E0, Critical, 80, 0x00, 0, ?\n"
            "|       +---0x00000004, 0x00C5, 7, 80, 0x00, 0, simpop\n"
            "|       |   `---0x00000007, 0x0002, OK, 88, 0x00, 0, simpop\n"
            "|       +---0x00000005, 0x00C5, OK, 80, 0x00, 0, simpop\n"
            "|       `---0x00000006, 0x00C5, OK, 80, 0x00, 0, simpop\n"
            "`---0x00000009, 0x00E1, NonCritical, 80, 0x00, 0, simpop\n"
            "Node Count is 8\n");
}

// An OID that does not read fails the command with its message; it is no
// request for the whole tree.
TEST_F(Qzetst, OidviewRefusesAnOidThatDoesNotRead) {
  // The words cover plain letters, bad hexadecimal digits, digits followed by letters, an empty
  // value and a number too large for 32 bits.
  for (const char* word : {"oid=junk", "oid=0xZZ", "oid=12abc", "oid=", "oid=99999999999"}) {
    RunResult r = Run({"command=oidview", word});
    EXPECT_EQ(r.exitCode, 15) << word;
    // Both streams are joined, so the check holds whichever one carries the message.
    EXPECT_NE((r.out + r.err).find("Error! Invalid oid value specified\n"), std::string::npos)
        << word << r.out << r.err;
    // The absent node count shows that no walk was started.
    EXPECT_EQ(r.out.find("Node Count"), std::string::npos) << word << r.out;
  }
}

TEST_F(Qzetst, OidviewSingleObjectsListsAndBodies) {
  // Without showheader a node line stops after the status, and without getchildren the walk stays
  // on the one object.
  RunResult r = Run({"command=oidview", "oid=2"});
  EXPECT_EQ(Body(r.out), "[Main System Chassis] 0x00000002, 0x0011, OK\nNode Count is 1\n");
  // Hexadecimal and decimal OIDs.
  EXPECT_EQ(Body(Run({"command=oidview", "oid=0x7"}).out), Body(Run({"command=oidview", "oid=7"}).out));
  // The instance-th (from 1) child of a type, drawn as the last line.
  r = Run({"command=oidview", "oid=3", "getchildren=true", "objtype=197", "instance=2"});
  // The children of 3 are 4, 5 and 6, each of type 197 or 0xC5, so instance 2 counted from 1 is
  // object 5. The parent line counts as a node, which makes 2.
  EXPECT_EQ(Body(r.out), "[] 0x00000003, 0x00E0, Critical\n`---0x00000005, 0x00C5, OK\nNode Count is 2\n");
  r = Run({"command=oidview", "oid=3", "getchildren=true", "objtype=0xC5"});
  EXPECT_EQ(Body(r.out),
            "[] 0x00000003, 0x00E0, Critical\n+---0x00000004, 0x00C5, 7\n"
            "+---0x00000005, 0x00C5, OK\n`---0x00000006, 0x00C5, OK\nNode Count is 4\n");
  // The by-type query counts the instance from 0.
  r = Run({"command=oidview", "objtype=197", "instance=2"});
  // The same three objects counted from 0 make instance 2 object 6. The query line is no object,
  // so the count is 1.
  EXPECT_EQ(Body(r.out), "[query by type]\n`---0x00000006, 0x00C5, OK\nNode Count is 1\n");
  // Parents, a redundancy body, a decoded body, a hex body.
  r = Run({"command=oidview", "oid=7", "showbody=true", "showparents=true"});
  // The chain 7, 4, 3, 2, 1 indents four columns per level, and the parents in brackets are not
  // counted as nodes. The body text comes from the tree line of object 7: 4 at offset 16 prints as
  // Full, 2 at offset 18 as the number, then the name at offset 20.
  EXPECT_EQ(Body(r.out),
            "[] 0x00000007, 0x0002, OK\n`---(0x00000004)\n    `---(0x00000003)\n"
            "        `---(0x00000002)\n            `---(0x00000001)\n"
            "DataObjRedundancy(Full, 2, PSU_RED)\nNode Count is 1\n");
  r = Run({"command=oidview", "oid=9", "showbody=true"});
  // The size 36 is the length of the SDO itself, not of the 80-byte object around it. The text
  // field has size 3 because its terminating zero counts.
  EXPECT_EQ(Body(r.out),
            "[] 0x00000009, 0x00E1, NonCritical\nSDOBinary(count=2, size=36, isarray=false)\n"
            "  (fid=1, size=4, fmt=0, prv=0, arr=0, type=u32)\n2A 00 00 00\n"
            "  (fid=2, size=3, fmt=0, prv=0, arr=0, type=astring)\n61 62 00\nNode Count is 1\n");
  r = Run({"command=oidview", "oid=5", "showbody=true"});
  // A body without a decoder is dumped in hexadecimal from the object's header on: size 80 is 50,
  // followed by OID 5 and type C5.
  EXPECT_NE(r.out.find("[] 0x00000005, 0x00C5, OK\n50 00 00 00 05 00 00 00 C5 00 02 00 00 00 00 00\n"),
            std::string::npos)
      << r.out;
  // An object that does not exist.
  r = Run({"command=oidview", "oid=99"});
  // OID 99 prints as 0x63. The count line still appears, so failure has to be read from the exit
  // code.
  EXPECT_EQ(Body(r.out), "ERR: can't get object from OID(0x63)\nNode Count is 0\n");
  EXPECT_EQ(r.exitCode, 255);
}

TEST_F(Qzetst, OidviewXmlBodiesAndFile) {
  WriteFile(dir_ / "sim/qzeda.ini", "ns=1\n");
  RunResult r = Run({"command=oidview", "oid=2", "xmlbody=true", "xmloutpfn=" + (dir_ / "o.xml")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The root element carries the program name. The 128 zeros are 64 body bytes at two digits each,
  // the 80 bytes of the object less its 16-byte header; the one value the tree sets for object 2
  // lies at offset 12 and so does not show here.
  EXPECT_EQ(ReadFile(dir_ / "o.xml"),
            "<qzetst32.exe><object objID=\"0x2\" objType=\"0x11\" namespace=\"Root/Obj2\">"
            "<DataObj oid=\"0x2\" type=\"0x11\" size=\"80\">" +
                std::string(128, '0') + "</DataObj></object></qzetst32.exe>");
  // The ns setting is still in force, yet object 3 gets no namespace attribute.
  r = Run({"command=oidview", "oid=3", "xmlbody=true"});
  EXPECT_NE(r.out.find("<object objID=\"0x3\" objType=\"0xE0\"><DataObj"), std::string::npos) << r.out;
  // The converter failing for a type: no XML, the walk goes on.
  WriteFile(dir_ / "sim/qzeda.ini", "failtype=224\n");
  // Type 224 is 0xE0, the type of object 3, so the one object asked for is the one that fails.
  r = Run({"command=oidview", "oid=3", "xmlbody=true"});
  EXPECT_EQ(r.err, "ERROR: no XML generated\n");
  // An XML file that cannot be opened.
  r = Run({"command=oidview", "xmlbody=true", "xmloutpfn=" + (dir_ / "none/o.xml")});
  // The missing folder makes the open fail. It is tried before the walk, hence no legend in the
  // output.
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "Failed to open file: " + (dir_ / "none/o.xml") + "\n");
  EXPECT_EQ(r.out.find("LEGEND"), std::string::npos);
  // Without the converter: a warning, then the plain body.
  Child c(kTool, {"command=oidview", "oid=7", "xmlbody=true"}, dir_.path(), SimLibPath({"qzsupt", "qzsmil", "qzsgen"}),
          {}, dir_.path());
  r = c.Wait();
  // A missing converter does not fail oidview, whereas ndxtest, which cannot work without it, ends
  // with 255.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "Warning: Unable to load library: libqzeda.so\n");
  EXPECT_NE(r.out.find("DataObjRedundancy(Full, 2, PSU_RED)\n"), std::string::npos);
}

TEST_F(Qzetst, ListChildAndParentOids) {
  // Without objtype the direct children alone are listed: object 7, below 4, is missing here.
  RunResult r = Run({"command=listchildoid", "oid=3"});
  EXPECT_EQ(r.out,
            "Parent OID: 0x00000003\nChild objCount: 3\nChild OID 1: 0x00000004\n"
            "Child OID 2: 0x00000005\nChild OID 3: 0x00000006\n");
  r = Run({"command=listchildoid", "objtype=0x2"});
  // Without oid the search starts at the root, OID 1. With a type it reaches below the direct
  // children: object 7 sits four levels down.
  EXPECT_EQ(r.out, "Parent OID: 0x00000001\nChild objType: 0x0002\nChild objCount: 1\nChild OID 1: 0x00000007\n");
  // The root has no parents, and an empty list is a success. An object that does not exist gives
  // NULL and 255 instead, as the oid=99 run below shows.
  r = Run({"command=listparentoid"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Child OID: 0x00000001\nParent objCount: 0\n");
  r = Run({"command=listparentoid", "oid=7", "objtype=17"});
  // Searching parents by type also climbs: 17 is 0x11, the type of object 2, three levels above 7.
  EXPECT_EQ(r.out, "Child OID: 0x00000007\nParent objType: 0x0011\nParent objCount: 1\nParent OID 1: 0x00000002\n");
  r = Run({"command=listchildoid", "objtype=abc"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_EQ(r.err, "Error! Invalid objtype value specified\n");
  r = Run({"command=listchildoid", "oid=99"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "Parent OID: 0x00000063\nSMILListChildOID returned NULL\n");
  // From here on the data manager counts as down. With no timeout given, the command gives up with
  // code 3.
  Dm("down", "");
  r = Run({"command=listparentoid"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.err, "Failed to connect to Data Manager, try later\n");
}

TEST_F(Qzetst, DirlistPlaceholder) {
  RunResult r = Run({"command=dirlist", "startdir=/tmp"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "CMDDirList: not implemented yet\n");
  // Parameters are checked before the command body runs, so an unknown word gets the parameter
  // error and not the placeholder message.
  r = Run({"command=dirlist", "other=1"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_NE(r.out.find("Error! invalid parameter: other=1"), std::string::npos);
}

// Readiness waits, checked through the stand-in's query times. The cases run
// side by side, each in an install folder of its own with the data manager
// down.
TEST_F(Qzetst, ReadinessWaitsByTimeoutAndPing) {
  struct Case {
    std::vector<std::string> words;
    // How many readiness queries the log must hold, the first one at the start included.
    size_t queries;
    long long interval;  // between queries, ms
  };
  // Queries come at the start and then after each ping that fits into the timeout. 1000 with 300
  // gives 0, 300, 600 and 900, four queries; 600 with 250 gives 0, 250 and 500, three. A ping of 0
  // or one above the timeout leaves a single wait of the full timeout, so two queries 1000 ms
  // apart. Without a timeout there is one query and no wait.
  const Case cases[] = {
      {{}, 1, 0},
      {{"smiltimeout=1000", "smilping=300"}, 4, 300},
      {{"smiltimeout=1000", "smilping=0"}, 2, 1000},
      {{"smiltimeout=1000", "smilping=5000"}, 2, 1000},
      {{"smiltimeout=1000", "smilping=-40"}, 2, 1000},  // a negative ping counts as 0
      {{"smiltimeout=600", "smilping=250"}, 3, 250},
  };
  constexpr size_t kCases = sizeof cases / sizeof cases[0];
  // The folders are declared before the children and so outlive them, as locals are destroyed in
  // reverse order.
  TempDir roots[kCases];
  std::vector<std::unique_ptr<Child>> children;
  for (size_t i = 0; i < kCases; ++i) {
    const std::string root = roots[i].path();
    ASSERT_EQ(mkdir((root + "/dm").c_str(), 0755), 0);
    // Both files must be there before the child starts, as its first query comes at once.
    WriteFile(root + "/dm/down", "");
    WriteFile(root + "/dm/calls.log", "");
    std::vector<std::string> args = {"command=listchildoid"};
    args.insert(args.end(), cases[i].words.begin(), cases[i].words.end());
    children.push_back(std::make_unique<Child>(kTool, args, root, LibPath(), std::vector<std::string>{}, root));
  }
  // Waiting starts after the last child has been launched, so the test takes about as long as its
  // longest case. The gaps come from the logged times, so the order of waiting here does not
  // affect them.
  for (size_t i = 0; i < kCases; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::PrintToString(c.words));
    RunResult r = children[i]->Wait();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, "Failed to connect to Data Manager, try later\n");
    std::vector<long long> t = ReadyTimes(roots[i].path());
    // Ends the test at a wrong count. With one query the loop below has no gap to check.
    ASSERT_EQ(t.size(), c.queries);
    for (size_t j = 1; j < t.size(); j++) {
      // A gap may be 5 ms short or just under 400 ms over, which leaves room for clock rounding
      // and a busy machine.
      EXPECT_GE(t[j] - t[j - 1], c.interval - 5);
      EXPECT_LT(t[j] - t[j - 1], c.interval + 400);
    }
  }
}

// Without end, the tool asks again after its own pause (the ping does not
// count): the shortened one of the tests' build, far below the delivered 3 s
// (ToolPauses.TheDeliveredBuildKeepsTheTestsPauses).
TEST_F(Qzetst, ReadinessForeverUntilUp) {
  Dm("upafter", "1");
  Log();
  Child c(qzetst_test::kShortTool, {"command=listchildoid", "oid=3", "smiltimeout=-1", "smilping=10"}, dir_.path(),
          LibPath(), {}, dir_.path());
  RunResult r = c.Wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::vector<long long> t = ReadyTimes();
  // Has to stop the test on a wrong count, because the next lines index both entries.
  ASSERT_EQ(t.size(), 2u);
  EXPECT_GE(t[1] - t[0], kForeverPingMs - 5);
  EXPECT_LT(t[1] - t[0], kForeverPingMs + 500);
}

TEST_F(Qzetst, ObjectTimingTest) {
  // The log has to be there and empty before the run: the check below takes an empty file as proof
  // that numreqs was refused first.
  Log();
  RunResult r = Run({"command=smilgetobjtimingtest", "oid=2"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_EQ(r.err, "Error! numreqs parameter not specified\n");
  EXPECT_EQ(ReadFile(dir_ / "dm/calls.log"), "");  // no data-manager call
  r = Run({"command=smilgetobjtimingtest", "numreqs=3"});
  EXPECT_EQ(r.err, "Error! oid parameter not specified\n");
  // Zero requests is allowed. The object is still fetched once for the line with its type and
  // size, and the elapsed time is 0.
  r = Run({"command=smilgetobjtimingtest", "oid=2", "numreqs=0"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out,
            "\nOID: 0x00000002 objType: 0x0011 objSize: 80\n\nPerforming test...\n\n"
            "Num requests: 0 Elapsed time: 0 sec(s)\n");
  r = Run({"command=smilgetobjtimingtest", "oid=2", "numreqs=50"});
  EXPECT_NE(r.out.find("Num requests: 50 Elapsed time: "), std::string::npos);
  r = Run({"command=smilgetobjtimingtest", "oid=98", "numreqs=5"});
  EXPECT_EQ(r.exitCode, 255);
  // The OID is printed as eight hexadecimal digits, so 98 shows as 00000062.
  EXPECT_EQ(r.err, "Error! SMILGetObjByOID returned NULL for OID: 00000062\n");
}

TEST_F(Qzetst, StressTestHealthyAndLimits) {
  // Object 6 has the parents 2 and 3 and is reached by two paths. That is no cycle, and the test
  // must accept it.
  Tree("1 0 1 2\n2 1 17 2\n3 2 224 2\n4 3 197 2\n5 3 197 2\n6 2,3 5 2\n");
  RunResult r = Run({"command=streqstresstest", "numthreads=8", "numiterate=2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("CMDSTReqStressTest end: success\n"), std::string::npos);
  // Threads are numbered from 0, so number 7 is the last of 8 and its line shows that the full
  // number was started.
  EXPECT_NE(r.out.find("DMReqStressTestThread: entry thread: 7 of 8\n"), std::string::npos);
  EXPECT_NE(r.out.find("#"), std::string::npos);  // progress marks on standard output
  // 65 is the first value above the upper limit of 64.
  r = Run({"command=streqstresstest", "numthreads=65"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_NE(r.err.find("Parameter numthreads exceeds limits min: 1 max: 64\n"), std::string::npos);
  // Verbose: dashes by depth, redirected output without marks.
  r = Run({"command=streqstresstest", "verbose=true", "-outc", dir_ / "s.txt"});
  EXPECT_EQ(r.exitCode, 0);
  std::string s = ReadFile(dir_ / "s.txt");
  EXPECT_NE(s.find("--Processing object from OID(0x00000002)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("-populator name(simpop)\n"), std::string::npos);
  r = Run({"command=streqstresstest", "-outc", dir_ / "q.txt"});
  EXPECT_EQ(ReadFile(dir_ / "q.txt").find('#'), std::string::npos);
  // OIDs with a nonzero top byte: the ROOT-parent checks pass on a consistent tree.
  Tree("1 0 1 2\n2 1 17 2\n0x01000003 1 224 2\n0x01000004 0x01000003 225 2\n");
  r = Run({"command=streqstresstest", "verbose=true"});
  // Objects 0x01000003 and 0x01000004 have the top byte set, and their parent lines agree with the
  // tree, so the run has to succeed.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Performing invalid set test\n"), std::string::npos);
}

TEST_F(Qzetst, StressTestNegativeTrees) {
  struct Case {
    const char* tree;
    const char* message;
  };
  // Each tree breaks one rule. In the first, object 2 claims 4 as a child while 4 names just 3 as
  // its parent. In the second, 2 and 3 are each other's parent, a cycle. The third has no
  // populator name and the fourth an object of 12 bytes. In the last, object 2 has type 1 like the
  // root, so asking 0x01000002 for its parent of that type finds 2 instead of 1.
  const Case cases[] = {
      // A child whose parent list does not name the object.
      {"1 0 1 2\n2 1 17 2 kids+=4\n3 2 224 2\n4 3 197 2\n", "SMILListParentOID current OID is not a parent of child"},
      {"1 0 1 2\n2 1,3 17 2\n3 2 224 2\n", "is already on the current path"},
      {"1 0 1 2\n2 1 17 2 pop=-\n", "Cannot get populator name for OID(0x00000002)\n"},
      {"1 0 1 2\n2 1 17 2 size=12\n", "SMILGetObjByOID obj size smaller than MIN for OID(0x00000002)\n"},
      {"1 0 1 2\n2 1 1 2\n0x01000002 2 17 2\n",
       "SMILListParentOIDByType entry(0x00000002) is not ROOT for OID(0x01000002)\n"},
  };
  for (const Case& c : cases) {
    Tree(c.tree);
    // Three threads walk the same broken tree, so the message may appear more than once; the check
    // asks for one occurrence.
    RunResult r = Run({"command=streqstresstest", "numthreads=3"});
    EXPECT_EQ(r.exitCode, 255) << c.tree;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.tree << r.err;
    EXPECT_NE(r.out.find("CMDSTReqStressTest end: failed\n"), std::string::npos) << r.out;
  }
}

TEST_F(Qzetst, OidviewCycleAndLostDataManager) {
  Tree("1 0 1 2\n2 1,3 17 2\n3 2 224 2\n4 2 224 2\n");
  RunResult r = Run({"command=oidview"});
  // Objects 2 and 3 are each other's parent. The walk prints 1, 2, 3, then 2 again without going
  // down, then 4. The repeated line counts as well, which makes 5 nodes out of four objects.
  EXPECT_EQ(Body(r.out),
            "[ROOT] 0x00000001, 0x0001, OK\n`---[Main System Chassis] 0x00000002, 0x0011, OK\n"
            "    +---0x00000003, 0x00E0, OK\n    |   `---[Main System Chassis] 0x00000002, 0x0011, OK\n"
            "ERR: OID(0x00000002) is already on the current path, not descended\n"
            "    `---0x00000004, 0x00E0, OK\nNode Count is 5\n");
  // The data manager goes away during the walk: -1 after the node count.
  Tree(std::string(kTree) + kSdoHex + "\n");
  Dm("downafter", "4");
  r = Run({"command=oidview"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.out.find("Node Count is 4\n"), std::string::npos) << r.out;
}

TEST_F(Qzetst, EventListenerReplaysEveryType) {
  std::string script;
  // One script line per type from 0 to 17, with flags of t modulo 10, so type 17 carries 0x7. Type
  // 1 gets a parent and an object, type 2 a single object, and types 3 and 7 to 10 a count of 2
  // followed by objects 5 and 6.
  for (int t = 0; t <= 17; t++) {
    script += std::to_string(t) + " flags=0x" + std::to_string(t % 10) + " time=0";
    if (t == 1) script += " 2 3";
    if (t == 2 || t == 3 || (t >= 7 && t <= 10)) script += t == 2 ? " 4" : " 2 5 6";
    if (t == 4) script += " hex=030200000000000005000000";
    if (t == 16 || t == 17) script += " hex=0102";
    script += "\n";
  }
  // These lines add the odd bodies: bytes for type 13, which had none before, a list that claims 9
  // entries but holds one, and a record of 8 bytes.
  script += "13 time=0 hex=AABB\n1 time=0 2\n3 time=0 9 1\n3 time=0 size=8\n";
  Dm("events.script", script);
  // Object 3 has no populator, so its "created by" stays empty in the expected text, while the
  // other objects named by the events show simpop.
  Tree("1 0 1 2\n2 1 17 2\n3 2 224 2 pop=-\n4 2 5 2\n5 1 6 2\n6 1 7 2\n");
  // The time limit ends the listener by itself, and running out of time is a normal end with code
  // 0.
  RunResult r = Run({"command=steventlistener", "listenmsecs=500"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Connected to Data Manager, listening ... \n\n"), std::string::npos);
  EXPECT_NE(r.out.find("Command: steventlistener\n500 milliseconds expired, exit listening\n"), std::string::npos);
  const char* head = "SamConEventListener: Recieved event\nType: ";
  const std::string t0 = " Time: 1970-01-01 00:00:00 UTC Flags: 0x0";
  // Types 0 to 7 are matched as one block, which checks their order as well. Each entry adds its
  // own flag digit after the "0x0" that ends t0. Type 0 shows an empty source and no body.
  const std::string expected =
      head + std::string("0") + t0 + "0 Source: \nData Consumer recieved non-base event body: None\n" + head + "1" +
      t0 +
      "1 Source: DataManager\nData Consumer recieved obsolete event: "
      "DATA_EVENT_SINGLEPARENT_CREATE_OBJ_BY_OID\nparentID: 00000002 created by: simpop\n"
      "objID: 00000003 created by: \n\n" +
      head + "2" + t0 +
      "2 Source: DataManager\nData Consumer recieved obsolete event: "
      "DATA_EVENT_SINGLE_DESTROY_OBJTREE_BY_OID\nobjID: 00000004 created by: simpop\n\n" +
      head + "3" + t0 +
      "3 Source: DataManager\nData Consumer recieved DATA_EVENT_DATA_OBJ_DIRTY_LIST\n"
      "objCount: 2\nobjID[0]: 00000005 created by: simpop\nobjID[1]: 00000006 created by: simpop\n\n" +
      head + "4" + t0 +
      "4 Source: DataManager\nData Consumer recieved DATA_EVENT_OBJ_STATUS_CHG\n"
      "prevObjStatus: 03 prevRedStatus: 02\nobjID: 00000005 created by: simpop\n\n" +
      head + "5" + t0 + "5 Source: DataManager\nData Consumer attached to Data Manager\nData Manager started\n\n" +
      head + "6" + t0 + "6 Source: DataManager\nData Consumer detached from Data Manager\nData Manager stopped\n\n" +
      head + "7" + t0 +
      "7 Source: DataManager\nData Consumer recieved DATA_EVENT_DATA_OBJ_CREATE\nobjCount: 2\n"
      "objID[0]: 00000005 created by: simpop\nobjID[1]: 00000006 created by: simpop\n\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  // The second block runs from type 11 to 17 and on into the extra type 13 line, whose two bytes
  // appear where the first one printed None.
  const std::string tail =
      head + std::string("11") +
      " Time: 1970-01-01 00:00:00 UTC Flags: 0x01 Source: DataManager\nData Manager attached event\n\n" + head +
      "12 Time: 1970-01-01 00:00:00 UTC Flags: 0x02 Source: DataManager\nData Manager detached event\n\n" + head +
      "13 Time: 1970-01-01 00:00:00 UTC Flags: 0x03 Source: DataManager\n"
      "Data Consumer recieved non-base event body: None\n" +
      head +
      "14 Time: 1970-01-01 00:00:00 UTC Flags: 0x04 Source: DataManager\n"
      "Data Consumer recieved DATA_EVENT_POWER_SUSPEND\n\n" +
      head +
      "15 Time: 1970-01-01 00:00:00 UTC Flags: 0x05 Source: DataManager\n"
      "Data Consumer recieved DATA_EVENT_POWER_RESUME\n\n" +
      head +
      "16 Time: 1970-01-01 00:00:00 UTC Flags: 0x06 Source: DataManager\n"
      "Data Consumer recieved DATA_EVENT_DEVICE_ADD\n01 02\n\n" +
      head +
      "17 Time: 1970-01-01 00:00:00 UTC Flags: 0x07 Source: DataManager\n"
      "Data Consumer recieved DATA_EVENT_DEVICE_REMOVE\n01 02\n\n" +
      head +
      "13 Time: 1970-01-01 00:00:00 UTC Flags: 0x00 Source: DataManager\n"
      "Data Consumer recieved non-base event body: AA BB\n\n";
  EXPECT_NE(r.out.find(tail), std::string::npos) << r.out;
  // A list whose count passes its body, and a record below 16 bytes.
  EXPECT_NE(
      r.out.find(
          "Data Consumer recieved DATA_EVENT_DATA_OBJ_DIRTY_LIST\nmalformed event body: 09 00 00 00 01 00 00 00\n"),
      std::string::npos)
      << r.out;
  // A record too short for an event is reported by its size, and its content is not printed.
  EXPECT_NE(r.out.find("SamConEventListener: Recieved malformed event of size 8\n"), std::string::npos);
}

TEST_F(Qzetst, EventListenerStoppedBySigint) {
  Child c(kTool, {"command=steventlistener"}, dir_.path(), LibPath(), {}, dir_.path());
  // SIGINT is sent once the listener says it is listening, so it meets the wait loop and not the
  // start-up.
  ASSERT_TRUE(c.WaitForOutput("listening ... \n\n"));
  kill(c.pid(), SIGINT);
  RunResult r = c.Wait(10000);
  // An interrupt counts as a normal end, like the time limit.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Command: steventlistener\nUser interrupt recieved, exiting.\n"), std::string::npos);
}

TEST_F(Qzetst, SegfaultTestEndsTheProcess) {
  struct rlimit none = {0, 0};
  setrlimit(RLIMIT_CORE, &none);  // no core files from the child
  RunResult r = Run({"command=streqsegfault"});
  EXPECT_EQ(r.exitCode, 128 + SIGSEGV);
  // The three lines must arrive although the process dies right after the last one, so they may
  // not be left in a buffer.
  EXPECT_EQ(r.out, "Getting main chassis object\nGot main chassis object\nGenerating segmentation fault\n");
  // With just the root there is no chassis object of type 17 to fetch, so the command stops before
  // the fault.
  Tree("1 0 1 2\n");
  r = Run({"command=streqsegfault"});
  EXPECT_EQ(r.exitCode, 1);  // 256 exits with 1
  EXPECT_EQ(r.err, "Failed to get main chassis object\n");
  Dm("down", "");
  r = Run({"command=streqsegfault"});
  // The message is the one the other commands print, but the code here is 17 and not their 3.
  EXPECT_EQ(r.exitCode, 17);
  EXPECT_EQ(r.err, "Failed to connect to Data Manager, try later\n");
}

TEST_F(Qzetst, DumpFileRoundTripThroughNdxtest) {
  std::string dump = dir_ / "d.bin";
  // The walk writes the objects it visits to the dump, so the eight nodes counted here are the
  // eight records ndxtest reads next.
  RunResult r = Run({"command=oidview", "bindumppfn=" + dump});
  EXPECT_NE(r.out.find("Node Count is 8\n"), std::string::npos);
  r = Run({"command=ndxtest", "bindumppfn=" + dump, "numthreads=4", "numiterate=3", "xmloutpfn=" + (dir_ / "x.xml")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("End Test: maximum mean response time: "), std::string::npos);
  std::string xml = ReadFile(dir_ / "x.xml");
  size_t n = 0;
  // The space after DataObj belongs to the search text, so closing tags are not counted. The file
  // holds each object once, although four threads made three passes.
  for (size_t at = 0; (at = xml.find("<DataObj ", at)) != std::string::npos; at++) n++;
  EXPECT_EQ(n, 8u);
  EXPECT_EQ(xml.rfind("<root>", 0), 0u);
  // One thread, three iterations: the marks in turn.
  r = Run({"command=ndxtest", "bindumppfn=" + dump, "numiterate=3"});
  // Each iteration prints a plus and a minus, so three give "+-+-+-". The 20 characters run into
  // the first two letters of the closing line.
  EXPECT_EQ(r.out.substr(0, 20), "Begin Test\n+-+-+-\nEn");
  r = Run({"command=ndxtest", "bindumppfn=" + dump, "sdoconv=true", "verbose=true"});
  EXPECT_NE(r.out.find("VUVTestThread: Enter tindex: 0x0000 tid: 0x"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("VUVTestIterator: Exit  iteration: 0x0000 tindex: 0x0000 mean reponse time: "),
            std::string::npos);
  // The tag in capitals is accepted; another tag is refused.
  std::string data = ReadFile(dump);
  // The tag is 12 characters long; substr(12) keeps its terminating zero and the records
  // unchanged.
  WriteFile(dir_ / "u.bin", "QZETST32.EXE" + data.substr(12));
  EXPECT_EQ(Run({"command=ndxtest", "bindumppfn=" + (dir_ / "u.bin")}).exitCode, 0);
  // The replacement has the same length as the real tag and differs in one digit, so nothing but
  // the tag comparison can refuse it.
  WriteFile(dir_ / "o.bin", "qzetst33.exe" + data.substr(12));
  r = Run({"command=ndxtest", "bindumppfn=" + (dir_ / "o.bin")});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("Failed to get file dump from: " + (dir_ / "o.bin") + ", may be corrupt or not present\n"),
            std::string::npos);
  // The closing line comes on failure too, so it is no sign of success.
  EXPECT_NE(r.out.find("\nEnd Test\n"), std::string::npos);
  // A file that ends inside a record: the objects before it are converted.
  WriteFile(dir_ / "t.bin", data.substr(0, data.size() - 10));
  // Cutting 10 bytes damages the last record alone. The other seven are converted and the exit
  // code stays 0, so the error text is what shows the loss.
  r = Run({"command=ndxtest", "bindumppfn=" + (dir_ / "t.bin"), "xmloutpfn=" + (dir_ / "t.xml")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("record longer than the rest of the file"), std::string::npos) << r.err;
  xml = ReadFile(dir_ / "t.xml");
  n = 0;
  for (size_t at = 0; (at = xml.find("<DataObj ", at)) != std::string::npos; at++) n++;
  EXPECT_EQ(n, 7u);
  // Header only: the root element alone, mean 0.
  WriteFile(dir_ / "e.bin", data.substr(0, 13));
  // The first 13 bytes are the tag with its zero and no record. That is a valid, empty dump.
  r = Run({"command=ndxtest", "bindumppfn=" + (dir_ / "e.bin"), "xmloutpfn=" + (dir_ / "e.xml")});
  EXPECT_NE(r.out.find("End Test: maximum mean response time: 0\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "e.xml"), "<root></root>");
}

TEST_F(Qzetst, NdxtestFailures) {
  std::string dump = dir_ / "d.bin";
  Run({"command=oidview", "bindumppfn=" + dump});
  RunResult r = Run({"command=ndxtest"});
  EXPECT_EQ(r.exitCode, 271 % 256);
  EXPECT_NE(r.out.find("Error! bindumppfn parameter not specified\n"), std::string::npos);
  // Type 197 belongs to objects 4, 5 and 6. Unlike oidview, which goes on after a failed
  // conversion, ndxtest ends with 255.
  WriteFile(dir_ / "sim/qzeda.ini", "failtype=197\n");
  r = Run({"command=ndxtest", "bindumppfn=" + dump, "numthreads=2"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("ERROR: NDXchangeCObjToXML failed status: 5\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nEnd Test\n"), std::string::npos);
  WriteFile(dir_ / "sim/qzeda.ini", "vary=1\n");
  // Two iterations are needed because a result is compared with the one before it; a single pass
  // would have nothing to differ from.
  r = Run({"command=ndxtest", "bindumppfn=" + dump, "numiterate=2"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("XML result mismatch: previous size: "), std::string::npos) << r.err;
  Child c(kTool, {"command=ndxtest", "bindumppfn=" + dump}, dir_.path(), SimLibPath({"qzsupt", "qzsmil", "qzsgen"}), {},
          dir_.path());
  r = c.Wait();
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "Error! Unable to bind the converter library libqzeda.so\n");
  // The library is bound before the test begins, so not even the "Begin Test" line is printed.
  EXPECT_EQ(r.out, "");
}

}  // namespace
