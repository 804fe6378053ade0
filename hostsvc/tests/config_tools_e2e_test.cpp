// qzecfg32 and qzicfg32 end to end against the stand-ins, each test with its
// own simulated install folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/readopen.h"
#include "hostsvc/tests/tool_runner.h"

using namespace hostsvc_test;

namespace {

// Both program paths come from the KIV_BIN_DIR build definition, so the tests run the tools of the
// same build and not ones found on PATH.
const std::string kEcfg = std::string(KIV_BIN_DIR) + "/qzecfg32";
const std::string kIcfg = std::string(KIV_BIN_DIR) + "/qzicfg32";
// qzecfg32 with the wait for script input bounded to 1 s instead of 60 s.
const std::string kEcfgShortWait = std::string(KIV_TEST_DIR) + "/qzecfg32_shortwait";
// Integer division drops a remainder, so this equals the bound the short-wait tool works with only
// while the divisor it was built with is the HOSTSVC_WAIT_DIVISOR seen here. With 60000 ms and a
// bound of 1 s the divisor is 60.
constexpr int kShortInputBoundMs = kivfile::kInputDeadlineMs / HOSTSVC_WAIT_DIVISOR;
// The silent FIFO test builds its expected message from kShortInputBoundMs / 1000. A bound of 1500
// ms would be reported as 1 second there, so a divisor that leaves part of a second stops the
// build instead.
static_assert(kShortInputBoundMs % 1000 == 0, "the shortened bound is whole seconds, as the tools report it");

// GoogleTest builds a new fixture for each test, so nothing in dir_ carries over from one test to
// another. Within a test the tool runs are separate processes, and what one run leaves for the
// next is in the files below dir_.
class ConfigTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdir makes one level at a time and its result is not looked at here, so a parent has to
    // stand before its children in this list: "ulvane" before "ulvane/ini". A child listed first
    // would be missing without any message until a test fails on it.
    for (const char* d : {"ulvane", "ulvane/ini", "var", "var/ulvane", "var/ulvane/log", "instsvc", "instsvc/ini",
                          "var/instsvc", "sim", "dm"})
      mkdir((dir_ / d).c_str(), 0755);
  }
  // Runs qzecfg32 to its end with the two libraries it needs on the library path. Because it
  // waits, a caller can read the INI files and logs straight after the call.
  RunResult Ecfg(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    Child c(kEcfg, args, dir_.path(), SimLibPath({"qzsupt", "qzecfl"}), env, dir_.path());
    return c.Wait();
  }
  // The library list is a parameter so that AbsentHostLibraries can leave one out and see how the
  // tool reports it. The other tests use the full default set.
  RunResult Icfg(const std::vector<std::string>& args,
                 const std::vector<std::string>& libs = {"qzsupt", "qzicfl", "qzsgen", "qzship"}) {
    Child c(kIcfg, args, dir_.path(), SimLibPath(libs), {}, dir_.path());
    return c.Wait();
  }
  // Takes a path relative to the install folder, while SnmpIni() returns one that already holds
  // that folder. Passing SnmpIni() to Ini() would put the folder in front twice.
  std::string Ini(const std::string& rel) { return ReadFile(dir_ / rel); }
  std::string SnmpIni() { return dir_ / "ulvane/ini/qzsndy32.ini"; }
  TempDir dir_;
};

TEST_F(ConfigTools, CommandTablesListTheirRows) {
  RunResult r = Ecfg({"command=?"});
  EXPECT_EQ(r.exitCode, 0);
  // These rows need not be in the order the tool prints them: "addepialias" stands before
  // "adddareg" here. They are sorted below before the expected text is built.
  const char* ecfgRows[] = {
      "addepialias",       "adddareg",        "addmpialias",       "addpopalias",         "deviceevt",
      "disablesnmp",       "disablesnmpsets", "enablesnmp",        "enablesnmpsets",      "getsnmpsetsstatus",
      "getsnmpstatus",     "inicopydata",     "inisetdata",        "listepialias",        "listmpialias",
      "listpopalias",      "prepfileaccess",  "propgetdata",       "propsetdata",         "removedareg",
      "removeepialias",    "removempialias",  "removepopalias",    "setsmilreqglobalrpl", "setsmilreqsubtyperpl",
      "setsmilreqtyperpl", "setsmuxpassword", "settrapstartdelay", "settrapthrottle"};
  // The expected text is one block with a line for each command, so a single find proves the
  // sorted order and that no other row stands between two of these.
  std::string expected = "\nCOMMANDS:\n";
  std::vector<std::string> sorted(std::begin(ecfgRows), std::end(ecfgRows));
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& n : sorted) expected += "  command=" + n + "\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  // Counts the test's own table, so that a row dropped from it by mistake is noticed, which the
  // search above would not always do.
  EXPECT_EQ(sorted.size(), 29u);
  r = Icfg({"command=?"});
  EXPECT_NE(r.out.find("\nCOMMANDS:\n  command=addlraprotconfig\n  command=addlrarespconfig\n"
                       "  command=clearmemfailures\n  command=clearthresholds\n  command=hello\n"
                       "  command=removelraprotconfig\n  command=removelrarespconfig\n"
                       "  command=setmasteruserpw\n"),
            std::string::npos)
      << r.out;
  // Every command answers -? with its help block.
  for (const std::string& n : sorted) {
    // These two answer no help block, so the loop's expectations do not hold for them. They get
    // their own check after it.
    if (n == "propgetdata" || n == "propsetdata") continue;
    r = Ecfg({"command=" + n, "-?"});
    EXPECT_EQ(r.exitCode, 0) << n;
    EXPECT_NE(r.out.find("\nCOMMAND:\n  " + n), std::string::npos) << n;
  }
  // The placeholders return 1 and print nothing, not even help.
  for (const char* p : {"command=propgetdata", "command=propsetdata"}) {
    r = Ecfg({p, "-?"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out.find("COMMAND:"), std::string::npos) << r.out;
  }
}

TEST_F(ConfigTools, SnmpSwitchesAndLibraryStatuses) {
  // Component not installed (no INI file): 301 passes through as exit 45.
  RunResult r = Ecfg({"command=enablesnmp"});
  // An exit status keeps only the low byte of the library status: 301 - 256 = 45. The other exit
  // codes with a larger number beside them in these tests follow the same sum.
  EXPECT_EQ(r.exitCode, 45);
  EXPECT_EQ(r.out, "Ulvane SNMP not installed\n");
  // force gets past the check that the component is installed: the same missing INI file that gave
  // 45 above gives a normal answer here.
  r = Ecfg({"command=getsnmpsetsstatus", "force=TRUE"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Ulvane SNMP Sets disabled\n");
  // This run must come before the table below. It leaves the component in a state that counts as
  // installed, so the commands there succeed without force. It also shows that force is accepted
  // in lower case.
  r = Ecfg({"command=enablesnmpsets", "force=true"});
  EXPECT_EQ(r.out, "Ulvane SNMP Sets enabled\n");
  struct Case {
    std::string cmd;
    int exit;
    std::string out;
  };
  // The rows are one sequence, not independent cases. Each status query reports what the rows
  // before it (and the forced enable above) left behind, so changing the order changes the
  // expected texts.
  const std::vector<Case> cases = {
      {"getsnmpsetsstatus", 0, "Ulvane SNMP Sets enabled\n"},  {"enablesnmp", 0, "Ulvane SNMP enabled\n"},
      {"getsnmpstatus", 0, "Ulvane SNMP enabled\n"},           {"disablesnmp", 0, "Ulvane SNMP disabled\n"},
      {"getsnmpstatus", 0, "Ulvane SNMP disabled\n"},          {"disablesnmpsets", 0, "Ulvane SNMP Sets disabled\n"},
      {"getsnmpsetsstatus", 0, "Ulvane SNMP Sets disabled\n"},
  };
  for (const Case& c : cases) {
    r = Ecfg({"command=" + c.cmd});
    EXPECT_EQ(r.exitCode, c.exit) << c.cmd;
    EXPECT_EQ(r.out, c.out) << c.cmd;
  }
  WriteFile(dir_ / "sim/qzecfl.conf", "ossnmp=0\n");
  r = Ecfg({"command=getsnmpstatus"});
  EXPECT_EQ(r.exitCode, 44);
  EXPECT_EQ(r.out, "OS SNMP support not installed\n");
  // Replaces the previous configuration, so ossnmp=0 no longer applies. From here on the simulated
  // library answers each call with status 9, and each command has to show its own failure text
  // while passing the 9 through unchanged.
  WriteFile(dir_ / "sim/qzecfl.conf", "status=9\n");
  const std::vector<std::pair<std::string, std::string>> failures = {
      {"enablesnmp", "Failed to enable Ulvane SNMP\n"},
      {"disablesnmp", "Failed to disable Ulvane SNMP\n"},
      {"getsnmpstatus", "Failed to get Ulvane SNMP status\n"},
      {"enablesnmpsets", "Failed to enable Ulvane SNMP Sets\n"},
      {"disablesnmpsets", "Failed to disable Ulvane SNMP Sets\n"},
      {"getsnmpsetsstatus", "Failed to get Ulvane SNMP Sets status\n"}};
  for (const auto& f : failures) {
    r = Ecfg({"command=" + f.first});
    EXPECT_EQ(r.exitCode, 9) << f.first;
    EXPECT_EQ(r.out, f.second) << f.first;
  }
  // Without the report flag nothing is printed, the status still returns.
  WriteFile(dir_ / "sim/qzecfl.conf", "status=301\nreport=0\n");
  // The same 301 as at the start of the test, but with the report flag off: the exit code is still
  // 301 - 256 = 45 and the text is gone.
  r = Ecfg({"command=enablesnmp"});
  EXPECT_EQ(r.exitCode, 45);
  EXPECT_EQ(r.out, "");
}

TEST_F(ConfigTools, TrapTimingRanges) {
  RunResult r = Ecfg({"command=settrapthrottle", "value=100"});
  EXPECT_EQ(r.exitCode, 45);  // not installed: nothing written
  EXPECT_EQ(r.out, "Ulvane SNMP not installed\n");
  // The INI file with its section is enough for the component to count as installed, so the
  // commands get as far as checking the value.
  WriteFile(SnmpIni(), "[MIB Manager]\nsnmpsets.enabled=FALSE\n");
  struct Case {
    std::string cmd, value;
    int exit;
    std::string text;  // output or error text
  };
  // Both limits are tested on either side: 60000 passes and 60001 fails for the throttle, 300000
  // passes and 300001 fails for the start delay. Text that is no plain number ("Default", "-5" and
  // the empty value) gets the shorter message without a range. "Default" fails because the keyword
  // is matched by case; the lower-case word is accepted further down.
  const std::vector<Case> cases = {
      {"settrapthrottle", "99", 15, "Error! Invalid value; minimum value is 100; maximum value is 60000\n"},
      {"settrapthrottle", "60001", 15, "Error! Invalid value; minimum value is 100; maximum value is 60000\n"},
      {"settrapthrottle", "100", 0, "Command completed successfully\n"},
      {"settrapthrottle", "60000", 0, "Command completed successfully\n"},
      {"settrapstartdelay", "300000", 0, "Command completed successfully\n"},
      {"settrapstartdelay", "300001", 15, "Error! Invalid value; minimum value is 100; maximum value is 300000\n"},
      {"settrapstartdelay", "Default", 15, "Error! Invalid value\n"},
      {"settrapstartdelay", "-5", 15, "Error! Invalid value\n"},
      {"settrapstartdelay", "", 15, "Error! Invalid value\n"},
  };
  for (const Case& c : cases) {
    r = Ecfg({"command=" + c.cmd, "value=" + c.value});
    EXPECT_EQ(r.exitCode, c.exit) << c.cmd << " " << c.value;
    // The success text goes to standard output and the error text to standard error, so the exit
    // code decides which stream is searched. The failure message prints both.
    EXPECT_NE((r.exitCode == 0 ? r.out : r.err).find(c.text), std::string::npos)
        << c.cmd << " " << c.value << r.out << r.err;
  }
  // A value that is absent and one that is empty are told apart: this run reports "Value not
  // specified", while "value=" in the table reports "Invalid value".
  r = Ecfg({"command=settrapthrottle"});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.err.find("Error! Value not specified\n"), std::string::npos);
  // Comparing the whole file shows that the refused values wrote nothing: the last accepted ones,
  // 60000 and 300000, are still there. The throttle was set to 100 first, so its key was replaced
  // and not added a second time.
  EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini"),
            "[MIB Manager]\nsnmpsets.enabled=FALSE\ntrapthrottle.msecs=60000\ntrapstartdelay.msecs=300000\n");
  // "default" is stored by removing the key, not by writing a number. The start delay in the same
  // section has to stay.
  r = Ecfg({"command=settrapthrottle", "value=default"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini"), "[MIB Manager]\nsnmpsets.enabled=FALSE\ntrapstartdelay.msecs=300000\n");
}

TEST_F(ConfigTools, SmuxPasswordIsWrittenAndNeverEchoed) {
  WriteFile(SnmpIni(), "[MIB Manager]\nsnmpsets.enabled=TRUE\n");
  // 255 characters is the longest password accepted; the 256 in the next run is the first length
  // refused.
  RunResult r = Ecfg({"command=setsmuxpassword", "password=" + std::string(255, 'p')});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Command completed successfully\n");
  EXPECT_NE(Ini("ulvane/ini/qzsndy32.ini").find("smux.password=" + std::string(255, 'p') + "\n"), std::string::npos);
  r = Ecfg({"command=setsmuxpassword", "password=" + std::string(256, 'q')});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.err.find("Error! Password too long; maximum length is 255\n"), std::string::npos);
  // Parameter names are matched by case and in full, so neither word is the password parameter.
  // Both are reported as plain "password", without the value and without the name as it was typed,
  // since what follows or changes the name could itself be part of a secret.
  r = Ecfg({"command=setsmuxpassword", "PassWord=hunter2", "passwordx=hunter3"});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.out.find("Error! invalid parameter: password\nError! invalid parameter: password\n"), std::string::npos)
      << r.out;
  EXPECT_EQ((r.out + r.err).find("hunter"), std::string::npos);
  // a password word after an option is an invalid option: shown by its name only
  r = Ecfg({"command=setsmuxpassword", "-ts", "1", "password=S3cretPw"});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.out.find("Error! invalid option password=********\n"), std::string::npos) << r.out;
  EXPECT_EQ((r.out + r.err).find("S3cretPw"), std::string::npos) << r.out << r.err;
  // A password written apart from its name, however the blanks fall, is masked
  // too; nothing is stored.
  const std::vector<std::vector<std::string>> spaced = {
      {"password", "=", "S3cretPw"},
      {"password", "=S3cretPw"},
      {"password=", "S3cretPw"},
      {"PASSWORD", "=", "S3cretPw"},
      {"-ts", "1", "password", "=", "S3cretPw"},
      {"-ts", "1", "password", "=S3cretPw"},
      {"-ts", "1", "newpw=", "S3cretPw"},
  };
  for (const auto& words : spaced) {
    std::vector<std::string> args = {"command=setsmuxpassword"};
    args.insert(args.end(), words.begin(), words.end());
    r = Ecfg(args);
    EXPECT_EQ(r.exitCode, 15) << words[1];
    EXPECT_NE(r.out.find("********"), std::string::npos) << r.out;
    // Only the beginning of the password is searched for, so an echo of part of it fails the test
    // too. Joining both streams covers either one.
    EXPECT_EQ((r.out + r.err).find("S3cret"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini").find("S3cret"), std::string::npos);
  }
  // An empty value clears the password: the key written by the first run is removed and the file
  // is back to its starting text. Leaving the parameter out altogether is an error, as the next
  // run shows.
  r = Ecfg({"command=setsmuxpassword", "password="});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini"), "[MIB Manager]\nsnmpsets.enabled=TRUE\n");
  r = Ecfg({"command=setsmuxpassword"});
  EXPECT_EQ(r.exitCode, 15);
}

TEST_F(ConfigTools, PopulatorRegistryWithGapsLoadBeforeAndUpdate) {
  std::string ini = "ulvane/ini/qzdmdy32.ini";
  // Ordinal 2 is left free on purpose. The add below has to take this gap and not the number after
  // the highest, which would be 4.
  WriteFile(dir_ / ini, "[Data Populators]\npopalias.0x00=p0\npopalias.0x01=p1\npopalias.0x03=p3\n");
  RunResult r = Ecfg({"command=addpopalias", "aliasname=p2", "pathfname=/opt/p2.so", "startuptype=Manual",
                      "dependon=p0,p1", "displayname=Pop two", "dispatchfn=P2Dispatch"});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  // The new key has ordinal 2 but is written after popalias.0x03, at the end of the section.
  // "Manual" is stored as "manual", so the type is accepted whatever its case here and written in
  // one form.
  EXPECT_EQ(Ini(ini),
            "[Data Populators]\npopalias.0x00=p0\npopalias.0x01=p1\npopalias.0x03=p3\npopalias.0x02=p2\n\n"
            "[p2]\nimage.pathfilename=/opt/p2.so\ndisplay.name=Pop two\npopexport.dispatchfn=P2Dispatch\n"
            "startup.type=manual\ndepend.on.popalias=p0,p1\n");
  // Duplicate without update; with update the key and attributes are rewritten.
  r = Ecfg({"command=addpopalias", "aliasname=p2"});
  // The duplicate status is 258 (VALIAS_STATUS_DUPLICATE), and 258 - 256 = 2.
  EXPECT_EQ(r.exitCode, 2);  // 258
  EXPECT_NE(r.err.find("Error! Duplicate alias name (p2) found\n"), std::string::npos);
  // Only the startup type is given. The details listing further down shows that the attributes
  // left out of an update, such as the image path, keep their old values.
  r = Ecfg({"command=addpopalias", "aliasname=p2", "update=TRUE", "startuptype=automatic"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(Ini(ini).find("startup.type=automatic\n"), std::string::npos);
  // Load before the second of the list: first, new, second, ...
  r = Ecfg({"command=addpopalias", "aliasname=nw", "loadbefore=p1"});
  EXPECT_EQ(r.exitCode, 0);
  r = Ecfg({"command=listpopalias"});
  // The list follows the order of the key lines in the section, not the ordinals: p2 holds ordinal
  // 2 but was appended after p3 and so comes last. Load-before works on this same order.
  EXPECT_EQ(r.out, "p0\nnw\np1\np3\np2\n");
  // Load before an unknown alias: stays last, attributes written.
  r = Ecfg({"command=addpopalias", "aliasname=late", "loadbefore=zz", "displayname=L"});
  EXPECT_EQ(r.exitCode, 0);
  r = Ecfg({"command=listpopalias"});
  EXPECT_EQ(r.out, "p0\nnw\np1\np3\np2\nlate\n");
  // Update with load-before moves the alias: each alias once, none lost.
  r = Ecfg({"command=addpopalias", "aliasname=p2", "update=true", "loadbefore=p0"});
  EXPECT_EQ(r.exitCode, 0);
  r = Ecfg({"command=listpopalias"});
  // p2 has left its place after p3 and stands before p0; the other five keep their order. An
  // insert without the matching removal would list p2 twice.
  EXPECT_EQ(r.out, "p2\np0\nnw\np1\np3\nlate\n");
  r = Ecfg({"command=listpopalias", "aliasname=p2", "details=true"});
  // The dependencies and the other attributes from the first add came through the update and the
  // move; only startup.type differs from what was written then.
  EXPECT_EQ(r.out,
            "p2\n...image.pathfilename=/opt/p2.so\n...display.name=Pop two\n...popexport.dispatchfn=P2Dispatch\n"
            "...startup.type=automatic\n...depend.on.popalias=p0,p1\n");
  r = Ecfg({"command=addpopalias", "aliasname=x", "startuptype=boot"});
  EXPECT_EQ(r.exitCode, 15);
}

TEST_F(ConfigTools, RegistryRemoveListAndOrdinalLimits) {
  std::string ini = "ulvane/ini/qzemdy32.ini";
  RunResult r = Ecfg({"command=listepialias"});
  // Status 260 for a missing INI file arrives as 260 - 256 = 4.
  EXPECT_EQ(r.exitCode, 4);  // 260
  EXPECT_NE(r.err.find("Failed to find INI: qzemdy32.ini\n"), std::string::npos);
  r = Ecfg({"command=addepialias", "aliasname=e1", "msgpathfname=/opt/e1.msg", "pathfname=/opt/e1.so"});
  EXPECT_EQ(r.exitCode, 0);
  // The message path was given first on the command line but is written after the image path, so
  // the order of the attributes comes from the command and not from its arguments.
  EXPECT_EQ(Ini(ini),
            "[Event Plugin Implementers]\nepialias.0x00=e1\n\n[e1]\nimage.pathfilename=/opt/e1.so\n"
            "message.pathfilename=/opt/e1.msg\n");
  // Adds two sections that no ordinal key names: one with an attribute and one without. The file
  // text is read back first, so the entry for e1 stays in place.
  WriteFile(dir_ / ini, Ini(ini) + "\n[orphan]\nimage.pathfilename=/x\n\n[emptysec]\n");
  // Asking for a name reads that alias's section directly, so an alias missing from the list
  // section is still shown.
  r = Ecfg({"command=listepialias", "aliasname=orphan", "details=true"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "orphan\n...image.pathfilename=/x\n");
  // A section that exists without keys is only a remark on standard error and the run succeeds. A
  // section that does not exist, in the next run, is an error.
  r = Ecfg({"command=listepialias", "aliasname=emptysec"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Attribute section (emptysec) exist but no entries\n"), std::string::npos);
  r = Ecfg({"command=listepialias", "aliasname=x"});
  // VALIAS_STATUS_NO_ENTRIES is 256, whose low byte is 0 and would read as success. The expected
  // exit code is therefore 1 and not the plain low byte.
  EXPECT_EQ(r.exitCode, 1);  // 256
  EXPECT_NE(r.err.find("Error! There are no entries for alias name (x)\n"), std::string::npos);
  r = Ecfg({"command=removeepialias", "aliasname=orphan"});
  EXPECT_EQ(r.exitCode, 0);
  r = Ecfg({"command=removeepialias", "aliasname=e1"});
  EXPECT_EQ(r.exitCode, 0);
  // Removing an alias takes its section away, including that of "orphan", which had no list key.
  // The list section stays although it is empty, and so does the unrelated [emptysec].
  EXPECT_EQ(Ini(ini), "[Event Plugin Implementers]\n\n[emptysec]\n");
  // The list section is empty now: the read of its keys fails with 263.
  r = Ecfg({"command=removeepialias", "aliasname=e1"});
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_NE(r.err.find("The INI qzemdy32.ini has no entries\n"), std::string::npos);
  // An empty list is a valid answer when listing, so this succeeds with no output, while the
  // remove just before fails on the same file with 263 - 256 = 7.
  r = Ecfg({"command=listepialias"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  r = Ecfg({"command=removeepialias"});
  EXPECT_EQ(r.exitCode, 15);
  // An ordinal of 64 makes every add fail.
  WriteFile(dir_ / "ulvane/ini/qzsndy32.ini", "[MIB Implementers]\nmpialias.0x40=m\n");
  r = Ecfg({"command=addmpialias", "aliasname=m2"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("Alias ordinal read: 64 is out of bounds, max: 64\n"), std::string::npos);
}

TEST_F(ConfigTools, MalformedRegistryFilesGiveClearResults) {
  struct Case {
    std::string file;
    int exit;
    std::string key;  // the key the add writes
  };
  // The key expected in each row tells which lines counted as taken. In the first row nothing
  // usable follows the prefix, so 0 is free. In the second, 0x00 and the decimal 1 are taken, so 2
  // is next. In the third, 0x00 has no "=" and is no key. In the fourth, an empty value still
  // takes 0. In the fifth, 63 and 0x3F are the same ordinal and within bounds.
  const std::vector<Case> cases = {
      {"[MIB Implementers]\nnoperiod=a\nmpialias.=b\nmpialias.zz=c\nmpialias.0x1G=d\n", 0, "mpialias.0x00=new"},
      {"[MIB Implementers]\nmpialias.0x00=a\nmpialias.1=b\nmpialias.0x100=c\n=\n", 0, "mpialias.0x02=new"},
      {"[MIB Implementers]\nmpialias.0x00\ngarbage line\n[unterminated\nmpialias.0x01=x\n", 0, "mpialias.0x00=new"},
      {"[MIB Implementers]\nmpialias.0x00=\nmpialias.0x00=dup\n", 0, "mpialias.0x01=new"},
      {"[MIB Implementers]\nmpialias.63=a\nmpialias.0x3F=b\n", 0, "mpialias.0x00=new"},
      {"[MIB Implementers]\nmpialias.200=a\n", 255, ""},
      {std::string("\0\xff[MIB Implementers]\r\nmpialias.0x00=a\r\n", 39), 0, "mpialias.0x00=new"},
      {"[MIB Implementers]\r\nmpialias.0x00=a\r\n", 0, "mpialias.0x01=new"},
  };
  for (const Case& c : cases) {
    // The file is written anew for each row, so the ordinals of one row cannot influence the next.
    WriteFile(SnmpIni(), c.file);
    RunResult r = Ecfg({"command=addmpialias", "aliasname=new"});
    EXPECT_EQ(r.exitCode, c.exit) << c.file << r.err;
    // The row that is expected to fail leaves the key empty, since the add writes none.
    if (!c.key.empty()) {
      EXPECT_NE(Ini("ulvane/ini/qzsndy32.ini").find(c.key + "\n"), std::string::npos) << c.file << "\n"
                                                                                      << Ini("ulvane/ini/qzsndy32.ini");
    }
  }
}

TEST_F(ConfigTools, ScriptOrdinalsAreFoundPerList) {
  // The EPI list is full up to 63 except 5; adds of other kinds before it in
  // the same script must not take that ordinal away.
  std::string epi = "[Event Plugin Implementers]\n";
  // Builds 63 entries, ordinals 0 to 63 without 5, in the two-digit form the tool writes: 10
  // becomes 0x0A. That leaves exactly one number for e5, so any wrong mark on it makes the add
  // fail.
  for (int i = 0; i < 64; i++) {
    if (i == 5) continue;
    char k[64];
    snprintf(k, sizeof k, "epialias.0x%02X=e%d\n", i, i);
    epi += k;
  }
  WriteFile(dir_ / "ulvane/ini/qzemdy32.ini", epi);
  std::string script = dir_ / "s.txt";
  WriteFile(script,
            "command=addpopalias aliasname=a\ncommand=addmpialias aliasname=m\n"
            "command=addepialias aliasname=e5\ncommand=addpopalias aliasname=b\n");
  // One run handles four adds over three lists. The ordinals taken have to be worked out again for
  // each command: a and m both get 0, e5 gets 5, and b gets 1 because the first add is already in
  // its list. Marks left over from another list would give other numbers.
  RunResult r = Ecfg({"-script", script});
  EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(Ini("ulvane/ini/qzemdy32.ini").find("epialias.0x05=e5\n"), std::string::npos);
  EXPECT_EQ(Ini("ulvane/ini/qzdmdy32.ini"), "[Data Populators]\npopalias.0x00=a\npopalias.0x01=b\n");
  EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini"), "[MIB Implementers]\nmpialias.0x00=m\n");
  r = Ecfg({"command=listmpialias", "aliasname=m"});
  EXPECT_EQ(r.out, "m\n");
  EXPECT_EQ(Ecfg({"command=removempialias", "aliasname=m"}).exitCode, 0);
  EXPECT_EQ(Ecfg({"command=removepopalias", "aliasname=a"}).exitCode, 0);
  // Removing a leaves b at 0x01: the remaining entries are not renumbered, and the gap is what a
  // later add can fill.
  EXPECT_EQ(Ini("ulvane/ini/qzdmdy32.ini"), "[Data Populators]\npopalias.0x01=b\n");
  EXPECT_EQ(Ini("ulvane/ini/qzsndy32.ini"), "[MIB Implementers]\n");
}

TEST_F(ConfigTools, PrivilegeLevels) {
  std::string ini = "ulvane/ini/qzdmdy32.ini";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string out;
  };
  // The rows build on each other. "subtype=1,2,3" writes 5.1, 5.2 and 5.3; "default" for 2 then
  // removes 5.2. The later "2,3" fails with 264 - 256 = 8 because 5.2 is already gone, yet 5.3 is
  // removed all the same, as the final file shows. "Admin" is refused because the level names are
  // matched by case.
  const std::vector<Case> cases = {
      {{"command=setsmilreqglobalrpl", "privlevel=Admin"}, 15, "\nError! Missing or invalid parameter: privlevel\n"},
      {{"command=setsmilreqglobalrpl", "privlevel=admin"}, 0, "Command completed successfully\n"},
      {{"command=setsmilreqtyperpl", "reqtype=x", "privlevel=user"},
       15,
       "\nError! Missing or invalid parameter: reqtype\n"},
      {{"command=setsmilreqtyperpl", "reqtype=7", "privlevel=poweruser"}, 0, "Command completed successfully\n"},
      {{"command=setsmilreqsubtyperpl", "reqtype=5", "subtype=1,x", "privlevel=user"},
       15,
       "\nError! Missing or invalid parameter: subtype\n"},
      {{"command=setsmilreqsubtyperpl", "reqtype=5", "subtype=1,2,3", "privlevel=user"},
       0,
       "Command completed successfully\n"},
      {{"command=setsmilreqsubtyperpl", "reqtype=5", "subtype=2", "privlevel=default"},
       0,
       "Command completed successfully\n"},
      {{"command=setsmilreqsubtyperpl", "reqtype=5", "subtype=2,3", "privlevel=default"},
       8,
       "\nError! Command failed: 264\n"},
      {{"command=setsmilreqtyperpl", "reqtype=9", "privlevel=default"}, 8, "\nError! Command failed: 264\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Ecfg(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args[1];
    // Only the start of the output is compared, so more text may follow an error line. These
    // errors are on standard output and begin with a newline.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.args[1] << "\n" << r.out;
  }
  // What is left after all rows: the global level, type 7 and subtype 5.1. No trace of type 9
  // remains, since the default for a level that was not set has nothing to write.
  EXPECT_EQ(Ini(ini),
            "[QZSMIL]\nrequest.globalrpl=admin\n\n[SMIL Request Type RPL]\n7=poweruser\n\n"
            "[SMIL Request Subtype RPL]\n5.1=user\n");
}

TEST_F(ConfigTools, IniSetCopyAndDataAccessorRegistry) {
  std::string f = dir_ / "t.ini";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;
  };
  // The rows share t.ini and run in order. Overwriting is the default: "value=w" replaces v unless
  // overwrite=FALSE is given. With that setting a remove is refused as well, and as no key was
  // named the message has an empty place between its two blanks. Removing an unknown key gives 264
  // - 256 = 8. The name of 250 characters is below the limit of 255 itself, but not once the
  // product's folder is put in front of it.
  const std::vector<Case> cases = {
      {{"pathfname=" + f, "section=s", "key=k", "value=v"}, 0, ""},
      {{"pathfname=" + f, "section=s", "key=k", "value=w", "overwrite=FALSE"},
       15,
       "The key: k under section s exist\n"},
      {{"pathfname=" + f, "section=s", "key=k", "value=w"}, 0, ""},
      {{"pathfname=" + f, "section=s", "key=k2"}, 15, "A value for value parameter is required to set the INI.\n"},
      {{"pathfname=" + f, "section=s", "value=x"}, 15, "A value for key parameter is required to set the INI.\n"},
      {{"pathfname=" + f, "key=k"}, 15, "The section parameter is required.\n"},
      {{"fname=x.ini", "productid=34"}, 15, "The section parameter is required.\n"},
      {{"fname=x.ini"}, 15, "Please specify either pathfname or fname and productid\n"},
      {{"fname=x.ini", "productid=99", "section=s"}, 2, "Failed to get path from product ID(99)\n"},
      {{"fname=" + std::string(250, 'n'), "productid=34", "section=s", "key=k", "value=v"},
       15,
       "exceeds max length of (255)\n"},
      {{"pathfname=" + std::string(256, 'p'), "section=s"}, 15, "exceeds max length of (255)\n"},
      {{"pathfname=" + f, "section=s", "key=nokey", "remove=TRUE"}, 8, ""},
      {{"pathfname=" + f, "section=s", "remove=TRUE", "overwrite=FALSE"}, 15, "The key:  under section s exist\n"},
      {{"fname=x.ini", "productid=34", "section=a", "key=b", "value=c"}, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"command=inisetdata"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Ecfg(args);
    EXPECT_EQ(r.exitCode, c.exit) << c.args[0];
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << "\n" << r.err;
    }
  }
  // Shows that the refused rows changed nothing after the one accepted overwrite from v to w.
  EXPECT_EQ(ReadFile(f), "[s]\nk=w\n");
  // Product ID 34 resolves to the ulvane folder, which is why a file given by name alone ends up
  // in ulvane/ini.
  EXPECT_EQ(Ini("ulvane/ini/x.ini"), "[a]\nb=c\n");
  // With remove and no key the whole section goes, and as it was the only one the file has no text
  // left.
  EXPECT_EQ(Ecfg({"command=inisetdata", "pathfname=" + f, "section=s", "remove=TRUE"}).exitCode, 0);
  EXPECT_EQ(ReadFile(f), "");

  std::string src = dir_ / "src.ini", dst = dir_ / "dst.ini";
  // Section "ab" is there to show that the skip key "a.b" means key b of section a and nothing
  // that merely looks alike: b=1 is dropped while [ab] is copied whole.
  WriteFile(src, "; comment\n[a]\nb=1\nc=2\n[ab]\nx=1\n[empty]\n[skip]\nz=9\n");
  RunResult r = Ecfg({"command=inicopydata", "srcpfname=" + src, "dstpfname=" + dst, "skipkeys=a.b",
                      "skipsections=skip,zz", "verbose=TRUE"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The comment line and the empty section are not carried over, and a blank line is put between
  // the sections.
  EXPECT_EQ(ReadFile(dst), "[a]\nc=2\n\n[ab]\nx=1\n");
  // The verbose text names what was left out, in the order of the source. The unknown section "zz"
  // in the skip list is neither an error nor reported.
  EXPECT_EQ(r.out, "Processing source (" + src + ") destination (" + dst +
                       ")\nSection.Key (a.b) skipped\n"
                       "The section: empty is empty, it will be skipped.\nSection (skip) skipped\n");
  r = Ecfg({"command=inicopydata", "srcpfname=" + src, "dstpfname=" + dir_ / "d2.ini", "skipsections=ab"});
  EXPECT_EQ(ReadFile(dir_ / "d2.ini"), "[a]\nb=1\nc=2\n\n[ab]\nx=1\n\n[skip]\nz=9\n");
  // A source that can be read but holds no section is only a warning with exit 0. The missing
  // source after it is a failure with 260 - 256 = 4.
  WriteFile(dir_ / "nosec.ini", "; nothing\n");
  r = Ecfg({"command=inicopydata", "srcpfname=" + dir_ / "nosec.ini", "dstpfname=" + dst});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("Warning, there are no sections to process\n"), std::string::npos);
  r = Ecfg({"command=inicopydata", "srcpfname=" + dir_ / "none.ini", "dstpfname=" + dst});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("Failed to read the source (" + dir_ / "none.ini" + ") status (260)\n"), std::string::npos);
  EXPECT_EQ(Ecfg({"command=inicopydata", "srcpfname=" + src}).exitCode, 15);

  std::string da = "ulvane/ini/qzdady32.ini";
  // A product can be given by name or by its number; 34 is stored as "ulvane". Without enable the
  // entry is stored as true. An unknown name, an unknown number and an empty prefix are refused,
  // and the file below shows that none of them left a line.
  EXPECT_EQ(Ecfg({"command=adddareg", "prefix=is", "product=instsvc"}).exitCode, 0);
  EXPECT_EQ(Ecfg({"command=adddareg", "prefix=uv", "product=34", "enable=FALSE"}).exitCode, 0);
  EXPECT_EQ(Ecfg({"command=adddareg", "prefix=zz", "product=nosuch"}).exitCode, 15);
  EXPECT_EQ(Ecfg({"command=adddareg", "prefix=zz", "product=77"}).exitCode, 15);
  EXPECT_EQ(Ecfg({"command=adddareg", "prefix=", "product=instsvc"}).exitCode, 15);
  EXPECT_EQ(Ini(da), "[VUVRegistry]\nis=instsvc,true\nuv=ulvane,false\n");
  EXPECT_EQ(Ecfg({"command=removedareg", "prefix=is"}).exitCode, 0);
  EXPECT_EQ(Ecfg({"command=removedareg", "prefix=is"}).exitCode, 8);
  EXPECT_EQ(Ini(da), "[VUVRegistry]\nuv=ulvane,false\n");
}

// Output that cannot be written fails the run (the command's own failure
// status stands); a redirect FIFO that no process reads is refused at once,
// one with a reader is written as a file is.
TEST_F(ConfigTools, LostOutputFailsTheRunAndRedirectFifosAreNotWaitedFor) {
  const std::string noReader = dir_ / "noreader.fifo", withReader = dir_ / "reader.fifo", file = dir_ / "out.txt";
  ASSERT_EQ(mkfifo(noReader.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(withReader.c_str(), 0600), 0);
  // With O_NONBLOCK this open returns at once although no writer is there yet; without it the test
  // would hang here. Keeping the descriptor open gives the tool its reader and keeps the bytes in
  // the FIFO after the tool has closed its end.
  const int reader = open(withReader.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string status = "command=getsnmpsetsstatus";
  // The / binds more tightly than the +, so the path is joined first and then put after the
  // parameter name. The same form is used throughout this test file.
  const std::string missing = "srcpfname=" + dir_ / "none.ini";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;  // all of standard error
    std::string out;  // the start of standard output
  };
  // /dev/full accepts an open and fails each write with "No space left on device", so it stands
  // for output lost after the redirect itself worked. In the inicopydata row the redirected stream
  // is the error side and the command has failed with 260, so the exit is 4 and not 255. The FIFO
  // without a reader fails earlier, at the open, with 15 and a message on standard output.
  const std::vector<Case> cases = {
      {{status, "force=TRUE", "-outc", "/dev/full"},
       255,
       "Error! writing to /dev/full failed: No space left on device\n",
       ""},
      {{status, "force=TRUE", "-outa", "/dev/full"},
       255,
       "Error! writing to /dev/full failed: No space left on device\n",
       ""},
      // The command failed already: its status stands.
      {{"command=inicopydata", missing, "dstpfname=x.ini", "-errc", "/dev/full"},
       4,
       "Error! writing to /dev/full failed: No space left on device\n",
       ""},
      {{status, "force=TRUE", "-outc", noReader}, 15, "", "Error! unable to open file " + noReader + " for writing\n"},
      {{status, "force=TRUE", "-outa", noReader},
       15,
       "",
       "Error! unable to open file " + noReader + " for appending\n"},
      {{status, "force=TRUE", "-outc", withReader}, 0, "", ""},
      {{status, "force=TRUE", "-outc", file}, 0, "", ""},
  };
  for (const Case& c : cases) {
    // The trace uses the third and fourth argument, so a row needs at least four of them.
    SCOPED_TRACE(c.args[2] + " " + c.args[3]);
    RunResult r = Ecfg(c.args);
    EXPECT_EQ(r.exitCode, c.exit) << r.out << r.err;
    EXPECT_EQ(r.err, c.err);
    // Compares only the first c.out.size() characters; a row with an empty text therefore says
    // nothing about standard output.
    EXPECT_EQ(r.out.compare(0, c.out.size(), c.out), 0) << r.out;
  }
  // Where the output could go, it went.
  EXPECT_EQ(ReadFile(file), "Ulvane SNMP Sets disabled\n");
  char got[64] = {};
  // The status line is 25 characters and a newline, 26 bytes. The buffer is zeroed and larger than
  // that, which leaves the terminator that EXPECT_STREQ needs.
  EXPECT_EQ(read(reader, got, sizeof got), ssize_t(26));
  EXPECT_STREQ(got, "Ulvane SNMP Sets disabled\n");
  close(reader);
}

// A script FIFO whose writer holds it open and writes no more is waited for
// only up to the bound: the lines that came ran, a line cut short does not
// run, and the run fails with the read error. The cases run side by side,
// each with its own FIFO and writer.
TEST_F(ConfigTools, ScriptFifoWhoseWriterFallsSilentEndsAtTheInputBound) {
  const std::string status = "command=getsnmpsetsstatus force=TRUE";
  const std::string noInput = "no input came within " + std::to_string(kShortInputBoundMs / 1000) + " seconds\n";
  struct Case {
    std::string written;  // what the writer puts in the FIFO before it falls silent
    std::string out;      // all of standard output
    std::string err;      // all of standard error
  };
  const std::vector<Case> cases = {
      {"", "", "after line 0: " + noInput},
      {status + "\n", "Ulvane SNMP Sets disabled\n", "after line 1: " + noInput},
      {status + "\n" + status, "Ulvane SNMP Sets disabled\n", "after line 1: " + noInput},
  };
  // Keeps what one run needs between the loop that starts it and the loop that waits for it.
  struct Run {
    std::string fifo;
    int writer = -1;  // held open for writing until the run has ended
    std::unique_ptr<Child> child;
    std::chrono::steady_clock::time_point started;
  };
  std::vector<Run> runs(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Run& run = runs[i];
    SCOPED_TRACE(c.written);
    run.fifo = dir_ / ("silent" + std::to_string(i) + ".fifo");
    ASSERT_EQ(mkfifo(run.fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO with O_RDWR does not block although nobody reads it yet. The open
    // descriptor also counts as a writer, so the tool sees silence and not the end of the file.
    run.writer = open(run.fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(run.writer, 0);
    ASSERT_EQ(write(run.writer, c.written.data(), c.written.size()), ssize_t(c.written.size()));
    // Taken before the process starts, so its start-up time is included and the lower limit on the
    // time taken holds.
    run.started = std::chrono::steady_clock::now();
    run.child = std::make_unique<Child>(kEcfgShortWait, std::vector<std::string>{"-script", run.fifo}, dir_.path(),
                                        SimLibPath({"qzsupt", "qzecfl"}), std::vector<std::string>{}, dir_.path());
  }
  // A second loop, so that all runs are already waiting when the first one is collected. The three
  // waits overlap and cost about one bound together instead of three.
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Run& run = runs[i];
    SCOPED_TRACE(c.written);
    RunResult r = run.child->Wait();
    // For the later runs this also includes the time spent on the earlier ones, so it can be
    // longer than their own wait but not shorter.
    const long long took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - run.started).count();
    // Must come after Wait(): closing the last writer earlier would give the tool an end of file,
    // and it would finish without reaching the bound.
    close(run.writer);
    EXPECT_EQ(r.exitCode, 255) << r.out << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "Error! reading script " + run.fifo + " failed " + c.err);
    // It waited the bound out, and the bound is the shortened one.
    EXPECT_GE(took, kShortInputBoundMs);
    // Half the full deadline is 30 s: far above the shortened bound even on a slow machine, and
    // still below what a tool with the undivided wait would need.
    EXPECT_LT(took, kivfile::kInputDeadlineMs / 2);
  }
}

// The tools themselves wait the whole minute for script input; only the test
// build above divides it.
TEST(ScriptInputBound, TheDeliveredToolsWaitAWholeMinute) { EXPECT_EQ(kivfile::kInputDeadlineMs, 60000); }

// An INI file is read to a bound: a device without end is a read failure,
// not a copy that grows until memory runs out.
TEST_F(ConfigTools, IniSourceWithoutEndIsAReadFailure) {
  const std::string dst = dir_ / "dst.ini";
  // The run under a bound of its address space, so that a reader without a
  // bound ends with its allocation failure instead of taking the machine's
  // memory (a sanitizer's runtime needs more address space than that).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limit = "";
#else
  // ulimit -v counts in units of 1024 bytes, so 1048576 is 1 GiB. Joined with &&, the tool does
  // not start if the limit cannot be set.
  const std::string limit = "ulimit -v 1048576 && ";
#endif
  // The shell takes kEcfg as $0 and the remaining words as $@, so the arguments need no quoting of
  // their own. exec replaces the shell, which keeps the limit in force for the tool and makes its
  // exit status the one seen by Wait().
  Child c("/bin/sh",
          {"-c", limit + "exec \"$0\" \"$@\"", kEcfg, "command=inicopydata", "srcpfname=/dev/zero", "dstpfname=" + dst},
          dir_.path(), SimLibPath({"qzsupt", "qzecfl"}), {}, dir_.path());
  RunResult r = c.Wait();
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_EQ(r.err, "Failed to read the source (/dev/zero) status (-1)\n");
  // The whole source is read before the destination is touched, so a failed read must not leave a
  // file behind.
  EXPECT_EQ(access(dst.c_str(), F_OK), -1) << "nothing copied";
}

TEST_F(ConfigTools, PrepareFileAccess) {
  std::string d = dir_ / "files";
  mkdir(d.c_str(), 0755);
  mkdir((d + "/sub").c_str(), 0755);
  for (const char* f : {"a.ini", "a.INI", "b.ini.bak", "c.ini"}) WriteFile(d + "/" + f, "x");
  // The link and the folder "sub" must not be counted: the first run expects four files, the
  // regular ones made above.
  ASSERT_EQ(symlink((d + "/a.ini").c_str(), (d + "/link.ini").c_str()), 0);
  // Returns the paths the simulated library recorded and deletes the record, so each call covers
  // only the runs since the last one. A second call without a run between returns nothing, which
  // is why a result that is checked more than once is kept in a variable.
  auto prepared = [&]() {
    std::string s = ReadFile(dir_ / "sim/prepared.log");
    unlink((dir_ / "sim/prepared.log").c_str());
    return s;
  };
  RunResult r = Ecfg({"command=prepfileaccess", "dirpath=" + d});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "4 files processed\n");
  // The order in which a folder is read is not fixed, so the size of the record is compared: four
  // times the folder and its slash, the four names, and four newlines.
  EXPECT_EQ(prepared().size(), 4 * (d.size() + 1) + std::string("a.inia.INIb.ini.bakc.ini").size() + 4);
  // Of the files above only a.ini and c.ini match: a.INI differs in case, b.ini.bak has another
  // extension and link.ini is a link. The slash at the end of the folder must not be doubled in
  // the paths.
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d + "/", "fileext=ini"});
  EXPECT_EQ(r.out, "2 files processed\n");
  std::string p = prepared();
  EXPECT_NE(p.find(d + "/a.ini\n"), std::string::npos);
  EXPECT_NE(p.find(d + "/c.ini\n"), std::string::npos);
  EXPECT_EQ(p.find("//"), std::string::npos);
  // x.cfg does not exist, yet it is passed on and counted: a file given by name is not looked up
  // first. The count of one also uses the singular "file".
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d, "filename=x.cfg"});
  EXPECT_EQ(r.out, "1 file processed\n");
  EXPECT_EQ(prepared(), d + "/x.cfg\n");
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d, "filename=a.INI", "fileext=ini"});
  EXPECT_EQ(r.out, "3 files processed\n");
  // A position of 0 shows that the named file is prepared before those found by extension.
  EXPECT_EQ(prepared().find(d + "/a.INI\n"), 0u);
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"dirpath="}, "Error! dirpath value not specified\n"},
      {{"dirpath=" + d, "fileext="}, "Error! fileext value not specified\n"},
      {{"dirpath=" + d, "filename="}, "Error! filename value not specified\n"},
      {{"dirpath=" + dir_ / "nodir"}, "Error! Directory not found\n"}};
  for (const auto& b : bad) {
    std::vector<std::string> args = {"command=prepfileaccess"};
    args.insert(args.end(), b.first.begin(), b.first.end());
    r = Ecfg(args);
    EXPECT_NE(r.err.find(b.second), std::string::npos) << r.err;
  }
  // Gives the status the simulated library returns for a file name; 270 comes back as 270 - 256 =
  // 14 with its own text.
  WriteFile(dir_ / "sim/prep.conf", "c.ini 270\n");
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d, "fileext=ini"});
  EXPECT_EQ(r.exitCode, 14);
  EXPECT_NE(r.err.find("Error! User has insufficient rights\n"), std::string::npos);
  // The star applies the status to whatever file comes up. 11 stops the command with the general
  // failure text, unlike the 7 tried next.
  WriteFile(dir_ / "sim/prep.conf", "* 11\n");
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d});
  EXPECT_EQ(r.exitCode, 11);
  EXPECT_NE(r.err.find("Error! Failed to complete command\n"), std::string::npos);
  WriteFile(dir_ / "sim/prep.conf", "* 7\n");  // any other status counts the file
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d, "fileext=ini"});
  EXPECT_EQ(r.out, "2 files processed\n");
  unlink((dir_ / "sim/prep.conf").c_str());
  // The name alone is within 255 characters, but the folder in front takes it past that. Such a
  // file is skipped with a message and not counted.
  r = Ecfg({"command=prepfileaccess", "dirpath=" + d, "filename=" + std::string(250, 'l')});
  EXPECT_EQ(r.out, "0 files processed\n");
  EXPECT_NE(r.err.find("is longer than 255 characters, skipped\n"), std::string::npos);
}

// filename and fileext together prepare the union of the files they name:
// a file both name is prepared once and counted once.
TEST_F(ConfigTools, PrepareFileAccessUnionHoldsEachFileOnce) {
  std::string d = dir_ / "files";
  mkdir(d.c_str(), 0755);
  for (const char* f : {"a.ini", "a.INI", "b.cfg", "c.ini"}) WriteFile(d + "/" + f, "x");
  const struct {
    const char* filename;
    // A multiset keeps duplicates, so a file prepared twice makes the comparison fail; a set would
    // hide it.
    std::multiset<std::string> prepared;
  } cases[] = {
      {"a.ini", {"a.ini", "c.ini"}},  // the extension names it too
      {"c.ini", {"a.ini", "c.ini"}},
      {"a.INI", {"a.INI", "a.ini", "c.ini"}},  // the extension is compared case by case
      {"b.cfg", {"a.ini", "b.cfg", "c.ini"}},
      {"new.ini", {"new.ini", "a.ini", "c.ini"}},  // named, though not there yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    RunResult r =
        Ecfg({"command=prepfileaccess", "dirpath=" + d, std::string("filename=") + c.filename, "fileext=ini"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(c.prepared.size()) + " files processed\n");
    std::multiset<std::string> got;
    std::istringstream log(ReadFile(dir_ / "sim/prepared.log"));
    for (std::string line; std::getline(log, line);) {
      ASSERT_EQ(line.rfind(d + "/", 0), 0u) << line;
      got.insert(line.substr(d.size() + 1));
    }
    // The record is added to from run to run, so it has to go before the next row or that row
    // would see these files too.
    unlink((dir_ / "sim/prepared.log").c_str());
    EXPECT_EQ(got, c.prepared);
  }
}

TEST_F(ConfigTools, DeviceEventsFromManyProcessesStayWhole) {
  std::string evt = dir_ / "var/ulvane/log/deviceadd.evt";
  // The event file is not created by the command: without it the event is refused with 7, and the
  // check below makes sure that none appeared.
  RunResult r = Ecfg({"command=deviceevt", "evtdata=x"});
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_NE(access(evt.c_str(), F_OK), 0);
  EXPECT_EQ(Ecfg({"command=deviceevt", "evtdata=" + std::string(255, 'e')}).exitCode, 15);
  EXPECT_EQ(Ecfg({"command=deviceevt", "evtdata="}).exitCode, 15);
  // From here the empty file exists, so events are accepted.
  WriteFile(evt, "");
  const int kProcs = 6, kLines = 25;
  std::vector<std::unique_ptr<Child>> kids;
  for (int p = 0; p < kProcs; p++) {
    std::string script = dir_ / ("evt" + std::to_string(p) + ".txt");
    std::string text;
    for (int i = 0; i < kLines; i++)
      text += "command=deviceevt evtdata=proc" + std::to_string(p) + "-line" + std::to_string(i) + "-" +
              std::string(200, static_cast<char>('a' + p)) + "\n";
    WriteFile(script, text);
    // All processes are started before the first is waited for, so their appends overlap. Waiting
    // inside this loop would run them one after another and test nothing about sharing the file.
    kids.emplace_back(
        new Child(kEcfg, {"-script", script}, dir_.path(), SimLibPath({"qzsupt", "qzecfl"}), {}, dir_.path()));
  }
  for (auto& k : kids) EXPECT_EQ(k->Wait().exitCode, 0);
  std::istringstream in(ReadFile(evt));
  std::string line;
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    size_t dash = line.find('-', 0);
    ASSERT_NE(dash, std::string::npos) << line;
    // The digit after "proc" is the process number. One character is enough only while kProcs is
    // at most 10.
    int p = line[4] - '0';
    EXPECT_EQ(line.substr(line.size() - 200), std::string(200, static_cast<char>('a' + p))) << line;
    // The last dash ends the "procN-lineN" part, since the tail holds letters only. A line written
    // twice fails the insert, and the count below finds a lost one: 6 * 25 = 150.
    EXPECT_TRUE(seen.insert(line.substr(0, line.rfind('-'))).second) << line;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcs * kLines));
}

TEST_F(ConfigTools, Thresholds) {
  WriteFile(dir_ / "instsvc/ini/qzisdy32.ini", "[t]\na=1\n");
  RunResult r = Icfg({"command=clearthresholds", "reboot=TRUE"});
  EXPECT_EQ(r.exitCode, 0);
  // Clearing empties the thresholds file, and the reset record next to it goes from 1 to 2 with
  // the second run, although other.ini was not there.
  EXPECT_EQ(Ini("instsvc/ini/qzisdy32.ini"), "");
  EXPECT_EQ(Ini("var/instsvc/thresholds.reset"), "1\n");
  r = Icfg({"command=clearthresholds", "inifile=other.ini"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Ini("var/instsvc/thresholds.reset"), "2\n");
  r = Icfg({"command=clearthresholds", "bogus=1"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.out, "Error! invalid parameter: bogus=1\n");
  // The library's status is passed on as the exit code.
  WriteFile(dir_ / "sim/qzicfl.conf", "status=12\n");
  EXPECT_EQ(Icfg({"command=clearthresholds"}).exitCode, 12);
}

TEST_F(ConfigTools, MasterPasswordTable) {
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string err;
  };
  const std::string hex255 = "0x" + std::string(510, '4') + "41";  // 514 characters
  // The rows run in order against one stored password. The improperly encoded values are an odd
  // number of digits, no digits, a missing 0x, a letter that is no hex digit and a zero byte in
  // the middle. 0x6669727374 is "first" and 0X7365636F6E64 is "second", so prefix and digits may
  // be in either case. After the long password is set, "second" no longer works as the old one and
  // the last row gets 13.
  const std::vector<Case> cases = {
      {{"newpw="}, 15, "Error! New password must be specified\nPassword setting failed\n"},
      {{}, 15, "Password setting failed\n"},
      {{"newpw=" + std::string(256, 'a')},
       15,
       "Error! New password too long; maximum length is 255\nPassword setting failed\n"},
      {{"newpw=abc", "oldpw=" + std::string(256, 'a')}, 15, "Error! Old password too long; maximum length is 255\n"},
      {{"newpw=0x616", "encoded=TRUE"}, 15, "Error! new password improperly encoded\nPassword setting failed\n"},
      {{"newpw=0x", "encoded=TRUE"}, 15, "Error! new password improperly encoded\n"},
      {{"newpw=616263", "encoded=TRUE"}, 15, "Error! new password improperly encoded\n"},
      {{"newpw=0x61zz", "encoded=TRUE"}, 15, "Error! new password improperly encoded\n"},
      {{"newpw=0x610062", "encoded=TRUE"}, 15, "Error! new password improperly encoded\n"},
      {{"newpw=0x6162", "oldpw=0x6", "encoded=TRUE"}, 15, "Error! old password improperly encoded\n"},
      {{"newpw=" + hex255 + "41", "encoded=TRUE"}, 15, "Error! New password too long"},
      {{"NewPw=topsecret"}, 15, "Password setting failed\n"},
      // Sets that work: first without an old password, then each with the last.
      {{"newpw=first", "oldpw="}, 0, ""},
      {{"newpw=second"}, 13, "Password setting failed\n"},
      {{"newpw=second", "oldpw=wrong"}, 13, "Password setting failed\n"},
      {{"newpw=0X7365636F6E64", "oldpw=0x6669727374", "encoded=true"}, 0, ""},  // second / first
      {{"newpw=" + hex255, "oldpw=second"}, 15, "Error! New password too long"},
      {{"newpw=" + hex255, "oldpw=0x7365636f6e64", "encoded=TRUE"}, 0, ""},
      {{"newpw=third", "oldpw=second"}, 13, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"command=setmasteruserpw"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Icfg(args);
    // Cut to 30 characters, because some rows carry values of several hundred. The row without
    // arguments gets a dash, as it has no first one.
    std::string label = c.args.empty() ? "-" : c.args[0].substr(0, 30);
    EXPECT_EQ(r.exitCode, c.exit) << label << "\n" << r.out << r.err;
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << label << "\n" << r.err;
    }
    // No password text ever reaches the output.
    for (const char* secret : {"first", "second", "topsecret", "wrong", "third"})
      EXPECT_EQ((r.out + r.err).find(secret), std::string::npos) << label;
  }
  RunResult r = Icfg({"command=setmasteruserpw", "NewPw=topsecret"});
  EXPECT_NE(r.out.find("Error! invalid parameter: newpw\n"), std::string::npos) << r.out;
  // password words after an option are invalid options: shown by their names only
  r = Icfg({"command=setmasteruserpw", "-ts", "1", "newpw=S3cretPw", "oldpw=Old5ecret"});
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_NE(r.out.find("Error! invalid option newpw=********\nError! invalid option oldpw=********\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ((r.out + r.err).find("S3cretPw"), std::string::npos) << r.out << r.err;
  EXPECT_EQ((r.out + r.err).find("Old5ecret"), std::string::npos) << r.out << r.err;
  // Only a salted hash is stored.
  std::string state = Ini("var/instsvc/masteruser");
  EXPECT_EQ(state.find("first"), std::string::npos);
  // The length is fixed at 98 characters however long the password is; the one stored last was
  // given as more than 500 hex digits.
  EXPECT_EQ(state.size(), 32u + 1 + 64 + 1);
  r = Icfg({"command=setmasteruserpw", "-?"});
  EXPECT_NE(r.out.find("  newpw=STRING        new password (required); maximum length is 255\n"), std::string::npos);
}

TEST_F(ConfigTools, ConnectorSelectionAndFailureModes) {
  // Rows 4 to 6 are the connectors DIMM_A to DIMM_C. Rows 7 and 8 carry the failure modes and
  // refer to rows 4 and 5 by their second number. No row refers to 6, so DIMM_C counts as not
  // occupied and is left out of the list.
  const std::string tree =
      "1 0 1 2\n2 1 17 2\n3 2 224 2\n4 3 197 2 str@28=DIMM_A\n5 3 197 2 str@28=DIMM_B\n"
      "6 3 197 2 str@28=DIMM_C\n7 4 225 2 u32@76=31\n8 5 225 2 u32@76=6\n";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string out;
    std::string a, b;  // failure modes of DIMM_A and DIMM_B afterwards
  };
  // A clear removes the bits of the mask from the mode. "sbwe,ddvs" gives 17, and 31 without 16
  // and 1 is 14; "mbee" gives 4, and 6 without 4 is 2. No failures given means 31, which clears
  // both to 0. "all" selects every connector only as the first word: in "DIMM_B,all" just DIMM_B
  // is cleared. Connector names may differ in case.
  const std::vector<Case> cases = {
      {{"listonly=true"},
       0,
       "List of occupied memory connectors:\nDIMM_A failure mode: 31\nDIMM_B failure mode: 6\n",
       "31",
       "6"},
      {{"listonly=1"}, 15, "", "31", "6"},
      {{"listonly=FALSE", "connectors=dimm_a", "failures=sbwe,ddvs"},
       0,
       "Clearing failures using mask: 17\nDIMM_A: ok\n",
       "14",
       "6"},
      {{}, 0, "Clearing failures using mask: 31\nDIMM_A: ok\nDIMM_B: ok\n", "0", "0"},
      {{"connectors=all,DIMM_A"}, 0, "Clearing failures using mask: 31\nDIMM_A: ok\nDIMM_B: ok\n", "0", "0"},
      {{"connectors=DIMM_B,all", "failures=mbee"}, 0, "Clearing failures using mask: 4\nDIMM_B: ok\n", "31", "2"},
      {{"connectors=DIMM_C"}, 1, "Clearing failures using mask: 31\n", "31", "6"},
  };
  for (const Case& c : cases) {
    // Written anew for each row, so each starts again from 31 and 6 whatever the last one cleared.
    WriteFile(dir_ / "dm/tree.txt", tree);
    std::vector<std::string> args = {"command=clearmemfailures"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Icfg(args);
    std::string label = c.args.empty() ? "-" : c.args[0];
    EXPECT_EQ(r.exitCode, c.exit) << label << r.err;
    // When a parameter is refused only the exit code and the unchanged modes are checked, not the
    // text.
    if (c.exit != 15) {
      EXPECT_EQ(r.out, c.out) << label;
    }
    // A second process sees the modes as they are now.
    r = Icfg({"command=clearmemfailures", "listonly=TRUE"});
    EXPECT_NE(r.out.find("DIMM_A failure mode: " + c.a + "\nDIMM_B failure mode: " + c.b + "\n"), std::string::npos)
        << label << "\n"
        << r.out;
  }
  WriteFile(dir_ / "dm/tree.txt", tree);
  RunResult r = Icfg({"command=clearmemfailures", "connectors=DIMM_C"});
  EXPECT_NE(r.err.find("failed to find any memory connector based on the names provided\n"), std::string::npos);
  // A device whose clear fails stops the walk there.
  WriteFile(dir_ / "sim/qzship.fail", "7\n");
  r = Icfg({"command=clearmemfailures"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "Clearing failures using mask: 31\nDIMM_A: ");
  EXPECT_NE(r.err.find("failed status: 5\n"), std::string::npos);
  // Without this the failure would still apply to the runs below.
  unlink((dir_ / "sim/qzship.fail").c_str());
  WriteFile(dir_ / "dm/tree.txt", "1 0 1 2\n2 1 17 2\n");
  r = Icfg({"command=clearmemfailures", "listonly=true"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("none found\n"), std::string::npos);
  // The presence of this file, even empty, makes the connection fail, which is reported as 255,
  // the low byte of -1.
  WriteFile(dir_ / "dm/down", "");
  r = Icfg({"command=clearmemfailures"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("failed to connect to Data Manager, try later\n"), std::string::npos);
}

TEST_F(ConfigTools, AbsentHostLibraries) {
  // These two libraries are loaded by the command while it runs, so the tool starts and can name
  // the missing one itself.
  RunResult r = Icfg({"command=clearmemfailures"}, {"qzsupt", "qzicfl", "qzship"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "failed to load libqzsgen.so\n");
  r = Icfg({"command=clearmemfailures"}, {"qzsupt", "qzicfl", "qzsgen"});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_EQ(r.err, "failed to load libqzship.so\n");
  // The linked libraries come by soname: without them the tools do not start.
  r = Icfg({"-?"}, {"qzsupt"});
  EXPECT_EQ(r.exitCode, 127);
  EXPECT_NE(r.err.find("libqzicfl.so.8"), std::string::npos);
  // Built directly because Ecfg() does not let the caller choose the libraries.
  Child c(kEcfg, {"-?"}, dir_.path(), SimLibPath({"qzsupt"}), {}, dir_.path());
  r = c.Wait();
  EXPECT_EQ(r.exitCode, 127);
  EXPECT_NE(r.err.find("libqzecfl.so.8"), std::string::npos);
}

TEST_F(ConfigTools, LocalResponseActions) {
  std::string ini = "instsvc/ini/qzlrdy32.ini";
  // Ordinals 0 and 2 are taken, so type 7 has to get the free 1 between them.
  WriteFile(dir_ / ini, "[LRA Resp Configuration Section]\nlrarespid.0x00=3\nlrarespid.0x02=4\n");
  // update has no default here: leaving it out is refused, and the same command with update=FALSE
  // then succeeds.
  EXPECT_EQ(Icfg({"command=addlrarespconfig", "type=7", "settings=3", "epfname=/bin/x"}).exitCode, 15);
  EXPECT_EQ(Icfg({"command=addlrarespconfig", "type=7", "settings=3", "epfname=/bin/x", "update=FALSE"}).exitCode, 0);
  // The type is the alias name of this registry, so adding it again is the same duplicate status,
  // 258 - 256 = 2.
  RunResult r = Icfg({"command=addlrarespconfig", "type=7", "settings=5", "epfname=/bin/y", "update=FALSE"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("Error! Duplicate alias name (7) found\n"), std::string::npos);
  EXPECT_EQ(Icfg({"command=addlrarespconfig", "type=7", "settings=5", "epfname=/bin/y", "update=TRUE"}).exitCode, 0);
  // A timeout of -1 is accepted. The attributes go into the same section [7] that the response
  // action uses, which is what the removals below depend on.
  EXPECT_EQ(Icfg({"command=addlraprotconfig", "type=7", "activatetimeout=-1", "rechecktimeout=30", "condition=2",
                  "canbeforced=true", "update=false"})
                .exitCode,
            0);
  // Refused for lack of canbeforced, not as a duplicate: the required parameters are checked
  // before the registry is read.
  EXPECT_EQ(Icfg({"command=addlraprotconfig", "type=7", "activatetimeout=1", "rechecktimeout=30", "condition=2",
                  "update=false"})
                .exitCode,
            15);
  EXPECT_EQ(Ini(ini),
            "[LRA Resp Configuration Section]\nlrarespid.0x00=3\nlrarespid.0x02=4\nlrarespid.0x01=7\n\n"
            "[7]\nsettings=5\nepfName=/bin/y\nactivateTimeout=-1\nreCheckTimeout=30\ncondition=2\ncanBeForced=TRUE\n\n"
            "[Prot Object Config]\nlraprotid.0x00=7\n");
  // The protected action's remove takes its list key and its own attributes:
  // the response action of the same type keeps its settings and program.
  EXPECT_EQ(Icfg({"command=removelraprotconfig", "type=7"}).exitCode, 0);
  EXPECT_EQ(Ini(ini),
            "[LRA Resp Configuration Section]\nlrarespid.0x00=3\nlrarespid.0x02=4\nlrarespid.0x01=7\n\n"
            "[7]\nsettings=5\nepfName=/bin/y\n\n[Prot Object Config]\n");
  // The response action's attributes are the last ones in [7], so this time the section itself
  // goes too. The entries for types 3 and 4 keep their ordinals.
  EXPECT_EQ(Icfg({"command=removelrarespconfig", "type=7"}).exitCode, 0);
  EXPECT_EQ(Ini(ini), "[LRA Resp Configuration Section]\nlrarespid.0x00=3\nlrarespid.0x02=4\n\n[Prot Object Config]\n");
  EXPECT_EQ(Icfg({"command=removelrarespconfig", "type=7"}).exitCode, 8);  // its section is gone: 264
  // A type with only a protected action: its section goes once it is empty.
  EXPECT_EQ(Icfg({"command=addlraprotconfig", "type=9", "activatetimeout=1", "rechecktimeout=2", "condition=3",
                  "canbeforced=false", "update=false"})
                .exitCode,
            0);
  EXPECT_EQ(Icfg({"command=removelraprotconfig", "type=9"}).exitCode, 0);
  EXPECT_EQ(Ini(ini),
            "[LRA Resp Configuration Section]\nlrarespid.0x00=3\nlrarespid.0x02=4\n\n[Prot Object Config]\n\n");
  // A listed protected action without attributes: nothing to remove, 264.
  WriteFile(dir_ / ini, "[Prot Object Config]\nlraprotid.0x00=5\n\n[5]\nsettings=1\n");
  // The command fails, but its list key is gone from the file all the same, and [5] keeps the
  // setting that belongs to the response action.
  EXPECT_EQ(Icfg({"command=removelraprotconfig", "type=5"}).exitCode, 8);
  EXPECT_EQ(Ini(ini), "[Prot Object Config]\n\n[5]\nsettings=1\n");
  EXPECT_EQ(Icfg({"command=removelrarespconfig"}).exitCode, 15);
  unlink((dir_ / ini).c_str());
  // A missing file gives 260 - 256 = 4. The message holds the whole path here, while the alias
  // list command of qzecfg32 names only the file.
  r = Icfg({"command=removelrarespconfig", "type=3"});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.err.find("Failed to find INI: " + dir_ / ini + "\n"), std::string::npos);
}

}  // namespace
