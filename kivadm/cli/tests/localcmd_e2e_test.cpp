// The delivered kivadm's controller commands in local mode against the
// simulated controller (stand-in libqzhipm.so.9), sleeps recorded by the
// sleep recorder, each case with a state of its own. The client-side firmware
// update runs a copy of kivadm in a temporary folder with the real flasher (or
// the stand-in update program) beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

namespace {

const std::string kSim = KIV_SIM_DIR;

class LocalCommandsE2E : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    kivtest::TempTemplate dir("kivadm_lcmd_XXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    sim("middleware off");  // the object-model command table
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE();
  }
  std::string state() const { return dir_ + "/controller.state"; }
  void sim(const std::string& words) {
    std::string cmd = "'" + kSim + "/kivsimctl' --state '" + state() + "' " + words + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  std::string simOutput(const std::string& words) {
    ProgramResult r = RunProgram({"/bin/sh", "-c", "'" + kSim + "/kivsimctl' --state '" + state() + "' " + words});
    return r.out;
  }
  // One run of a kivadm (the built one unless given); a run that met
  // another suite's local instance (18) is retried.
  ProgramResult run(const std::vector<std::string>& args, const std::string& program = "",
                    const std::map<std::string, std::string>& extra = {}) {
    std::vector<std::string> argv = {"/usr/bin/env", "-C", dir_,
                                     program.empty() ? std::string(KIV_BIN_DIR) + "/kivadm" : program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::map<std::string, std::string> env = {{"LD_LIBRARY_PATH", kSim + "/qzhipm"},
                                              {"KIV_SIM_STATE", state()},
                                              {"LD_PRELOAD", kSim + "/sleeprec/libkivsleeprec.so"}};
    for (const auto& e : extra) env[e.first] = e.second;
    return RunLocalInstance(argv, env);
  }
  int journalCount(const std::string& line) const {
    std::string journal = const_cast<LocalCommandsE2E*>(this)->simOutput("journal");
    int n = 0;
    for (size_t at = journal.find(line); at != std::string::npos; at = journal.find(line, at + 1)) ++n;
    return n;
  }
  std::string dir_;
};

TEST_F(LocalCommandsE2E, SystemEventLog) {
  // The first three seeded entries (16 bytes each) make a log of three.
  const std::string entries = simOutput("get sel.entries").substr(0, 3 * 32);
  sim("set sel.entries " + entries);
  ProgramResult r = run({"getsel", "-i"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Total Records: 3\n");
  // Six entries: those three twice.
  sim("set sel.entries " + entries + entries);
  r = run({"getsel", "-s", "5", "-c", "3", "-o"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_NE(line.find(" system "), std::string::npos) << line;
  }
  EXPECT_EQ(count, 2) << r.out;
  r = run({"getsel", "-s", "7"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Starting record specified exceeds number of records available.\n");

  r = run({"clrsel"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "The SEL was cleared successfully\n");
  r = run({"getsel"});
  EXPECT_EQ(r.out, "There are no records available to display.\n");
}

// A fresh controller's event log: the seeded events decoded through its
// sensor repository, a maker's record without a time stamp shown as such.
TEST_F(LocalCommandsE2E, SeededEventsDecoded) {
  ProgramResult r = run({"getsel", "-o"});
  ASSERT_EQ(r.status, 0) << r.err;
  const char* const lines[] = {
      "01/03/2024 17:57:20 system Non-Critical The system board Inlet temperature is greater than the upper warning "
      "threshold.\n",
      "01/03/2024 18:01:36 system Critical Fan 1 RPM is operating less than the lower critical threshold.\n",
      "<System Boot> system Critical Power supply 1 failed.\n",
      "01/03/2024 18:05:52 system Critical The processor CPU1 VCORE voltage is greater than the upper critical "
      "threshold.\n",
      "Not Applicable system Ok This is an OEM record.\n",
  };
  for (const char* line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  r = run({"getsel", "-s", "6"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Date/Time:   Not Applicable\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Ap/pl"), std::string::npos) << r.out;

  // An event of a sensor the repository does not hold has no name.
  sim("set sel.entries 01000200A49565200004019901500000");
  r = run({"getsel", "-o"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "01/03/2024 18:14:24 system Non-Critical The temperature is less than the lower warning "
            "threshold.\n");
}

// The controller and trace logs of a fresh controller are syslog lines the
// log reader parses; a line it skips is not shown at all.
TEST_F(LocalCommandsE2E, ControllerLogsShowTheirRecords) {
  ProgramResult r = run({"getkivlog", "-c", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Record:      1\nDate/Time:   System Boot 08:00:49\nSource:      kernel\n"
            "Description: info: Booting the controller firmware 2.10 build 15\n" +
                std::string(79, '-') +
                "\nRecord:      2\nDate/Time:   Dec 27 08:01:26\nSource:      kivd[412]\n"
                "Description: notice: Controller clock set from the host\n" +
                std::string(79, '-') + "\n");
  r = run({"gettracelog", "-s", "3", "-c", "1", "-o"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Dec 27 08:02:03 webd[877]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TLS session opened for 192.0.2.10"), std::string::npos) << r.out;

  // Three lines, the middle one without a source: two records shown.
  const std::string text =
      "Mar 14 09:26:50 kiv kernel: 2026 Controller started\n"
      "Mar 14 09:26:51 kiv no source here\n"
      "Mar 14 09:30:01 kiv login: 2026 Session closed for root\n";
  std::string hex;
  char two[3];
  for (unsigned char c : text) {
    snprintf(two, sizeof two, "%02X", c);
    hex += two;
  }
  sim("set tok.15.01 " + hex);
  r = run({"getkivlog", "-i"});
  EXPECT_EQ(r.out, "Total Records: 3\n");
  r = run({"getkivlog", "-o", "-A"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Mar 14 09:26:51"), std::string::npos) << r.out;
  std::istringstream shown(r.out);
  std::string line;
  std::vector<std::string> records;
  while (std::getline(shown, line)) records.push_back(line);
  ASSERT_EQ(records.size(), 2u) << r.out;
  EXPECT_NE(records[0].find("Controller started"), std::string::npos) << records[0];
  EXPECT_NE(records[1].find("Session closed for root"), std::string::npos) << records[1];
}

// A listing into a pipe goes out a buffer at a time, on a terminal a line
// at a time: the bytes are the same either way, for the event log (200
// entries, far more than one buffer) and the controller log, in each layout.
TEST_F(LocalCommandsE2E, LogListingsIntoAPipeEqualTheTerminalLines) {
  std::string entries;
  char entry[40];
  for (unsigned i = 0; i < 200; ++i) {
    const unsigned sensor = i % 3;
    snprintf(entry, sizeof entry, "%02X%02X02%02X%02X%02X%02X2000040%X%02X01572D28", (i + 1) & 0xFF, (i + 1) >> 8,
             (0xA0 + i) & 0xFF, 0x95, 0x65, 0x20,
             (sensor == 0   ? 1
              : sensor == 1 ? 4
                            : 8),
             0x30 + sensor);
    entries += entry;
  }
  sim("set sel.entries " + entries);
  const std::vector<std::vector<std::string>> listings = {
      {"getsel"}, {"getsel", "-o"}, {"getsel", "-E"}, {"getsel", "-A", "-R"}, {"getkivlog"}, {"gettracelog", "-o"}};
  for (const auto& args : listings) {
    std::string name;
    for (const auto& a : args) name += a + " ";
    ProgramResult piped = run(args);
    ASSERT_EQ(piped.status, 0) << name << piped.err;
    ProgramResult shown = RunLocalKivadm(state(), args, {}, true);
    ASSERT_EQ(shown.status, 0) << name << shown.err;
    EXPECT_FALSE(piped.out.empty()) << name;
    EXPECT_EQ(piped.out, shown.out) << name;
    EXPECT_EQ(piped.err, "") << name;
    if (args[0] == "getsel") {
      EXPECT_GT(piped.out.size(), 8192u) << name;
    }
  }
}

// The SD card refuses a request while a long operation runs: the command
// reports the refusal and nothing changes on the card.
TEST_F(LocalCommandsE2E, BusySdCardRefusesRequests) {
  ProgramResult r =
      run({"tapvolpartition", "create", "-i", "1", "-o", "DATA", "-e", "hdd", "-s", "64", "-f", "raw", "-t", "empty"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Partition creation has been initiated.\n");
  // The creation is still under way (no progress query moved it on).
  r = run({"tapvolpartition", "delete", "-i", "1"});
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.err, "ERROR: SD card busy.\n");
  EXPECT_EQ(r.out.find("initiated"), std::string::npos) << r.out;
  EXPECT_EQ(simOutput("get sd.part.1.size"), "40\n") << "the partition is still there";
  r = run({"tapvolsd", "initialize"});
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_EQ(r.err, "ERROR: SD card busy.\n");
  EXPECT_EQ(r.out.find("in progress"), std::string::npos) << r.out;
  EXPECT_EQ(simOutput("get sd.part.1.size"), "40\n");
}

// A partition the card does not hold, or a card not initialised: the error
// line and "no such object", never success.
TEST_F(LocalCommandsE2E, PartitionGroupOfAnAbsentPartition) {
  ProgramResult r = run({"getconfig", "-g", "cfgTapvolPartition", "-i", "1"});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.err, "ERROR: Partition does not exist.\n");
  EXPECT_EQ(r.out, "");
  sim("set sd.initialised 0");
  r = run({"getconfig", "-g", "cfgTapvolPartition", "-i", "1"});
  EXPECT_EQ(r.status, 8);
  EXPECT_EQ(r.err, "ERROR: SD card not initialized.\n");
}

TEST_F(LocalCommandsE2E, InformationAndTime) {
  ProgramResult r = run({"getsysinfo", "-d", "-s"});
  EXPECT_NE(r.out.find("\nKIV Information:\nKIV Date/Time           = "), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("Firmware Version        = 2.10\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("System Tag              = ABC12\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Power Status            = ON\n"), std::string::npos) << r.out;
  // The embedded NICs' addresses as the controller lists them, iSCSI where offered.
  EXPECT_NE(r.out.find("Embedded NIC MAC Addresses:\n"
                       "NIC1 Ethernet           = 00:1E:C9:4A:10:20\n        iSCSI           = 00:1E:C9:4A:10:21\n"
                       "NIC2 Ethernet           = 00:1E:C9:4A:10:22\n        iSCSI           = 00:1E:C9:4A:10:23\n"
                       "NIC3 Ethernet           = 00:1E:C9:4A:10:24\n        iSCSI           = N/A\n"
                       "NIC4 Ethernet           = 00:1E:C9:4A:10:26\n        iSCSI           = N/A\n"),
            std::string::npos)
      << r.out;
  r = run({"getsysinfo", "-A", "-d"});
  EXPECT_EQ(r.out.find("\"KIV Information:\" \""), 0u) << r.out;
  r = run({"getsystag"});
  EXPECT_EQ(r.out, "ABC12\n");

  r = run({"getkivtime", "-d"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.out.size(), 22u) << r.out;
  EXPECT_EQ(r.out.substr(14), ".000000\n");
  r = run({"getkivtime"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.size(), 25u) << r.out;  // asctime form

  r = run({"getssninfo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("SSNID Type              User             IP Address       Login Date/Time"), 0u) << r.out;
  // A fresh controller holds two sessions, 257 (root) and 258 (alice).
  EXPECT_NE(r.out.find("\n257 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n258 "), std::string::npos) << r.out;
  r = run({"closessn", "-i", "258"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Session 258 closed successfully\n") << r.err;
  r = run({"getssninfo"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("\n258 "), std::string::npos) << "the closed session is gone\n" << r.out;
  EXPECT_NE(r.out.find("\n257 "), std::string::npos) << "the other session stays\n" << r.out;
  // A session the controller does not hold: the close fails.
  r = run({"closessn", "-i", "5"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out + r.err, "ERROR: Session 5 close failed\n");
  r = run({"closessn", "-i", "65535"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Invalid Session ID.\n");

  // The network diagnostics answer the NOTE locally; their help is shown.
  const std::string note =
      "NOTE: The specified subcommand is not supported in the interface that is \ncurrently being used.";
  r = run({"ping", "300.1.1.1"});
  EXPECT_EQ(r.status, 11);
  EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
  r = run({"help", "ping"});
  EXPECT_EQ(r.out.find("ping -- send ICMP echo packets on the network\n"), 0u) << r.out;
  EXPECT_NE(r.out.find(note), std::string::npos) << r.out;
  r = run({"help", "kivdump"});
  EXPECT_EQ(r.out.find("kivdump -- display KIV diagnostic information\n"), 0u) << r.out;
}

TEST_F(LocalCommandsE2E, VirtualMediaAndServerActions) {
  ProgramResult r = run({"vmdisconnect"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Virtual Media disconnect operation successful\n");

  r = run({"remoteimage", "-c", "-u", "u", "-p", "pw", "-l", "//s/x.iso", "-s"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Remote Image is now Configured\nRemote File Share is Enabled\nUserName u\nPassword ********\n"
            "ShareName //s/x.iso\n");
  EXPECT_EQ(r.out.find("pw"), std::string::npos);
  r = run({"remoteimage", "-s"});
  EXPECT_EQ(r.out, "Remote File Share is Enabled\nUserName u\nPassword ********\nShareName //s/x.iso\n");

  sim("journal-clear");
  r = run({"serveraction", "powercycle"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Server power operation successful\n");
  EXPECT_EQ(journalCount("QZHIPMChassisControl netfn=00 cmd=02 req=02"), 1) << simOutput("journal");
  r = run({"serveraction", "powerstatus"});
  EXPECT_EQ(r.out, "Server power status: ON\n");

  // testtrap: the index's trap must be enabled and have a destination
  // before a test is asked for.
  r = run({"testtrap", "-i", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Trap at specified index is not currently enabled.\n");
  ASSERT_EQ(run({"config", "-g", "cfgIpmiPet", "-i", "2", "-o", "cfgIpmiPetAlertEnable", "1"}).status, 0);
  r = run({"testtrap", "-i", "2"});
  EXPECT_EQ(r.err, "ERROR: Trap destination address must be configured.\n");
  ASSERT_EQ(run({"config", "-g", "cfgIpmiPet", "-i", "2", "-o", "cfgIpmiPetAlertDestIpAddr", "127.0.0.1"}).status, 0);
  EXPECT_EQ(simOutput("get pef.alerts"), "") << "no alert before the test";
  r = run({"testtrap", "-i", "2"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "Test trap sent successfully\n") << r.err;
  // The controller sent one alert: channel 1, destination 2, alert string 0.
  EXPECT_EQ(simOutput("get pef.alerts"), "010200\n") << simOutput("journal");
}

TEST_F(LocalCommandsE2E, FirmwareUpdateStatusAndRollback) {
  // A fresh controller reports its idle state (40060009h).
  ProgramResult r = run({"fwupdate", "-s"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Firmware update is not currently in progress\n");
  r = run({"fwupdate", "-g", "-u", "-a", "127.0.0.1", "-d", "/fw"});
  EXPECT_EQ(r.status, 12);
  EXPECT_EQ(r.err, "ERROR: TFTP firmware update is currently disabled.\n");

  r = run({"fwupdate", "-r"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Firmware rollback initiated successfully. \nThe Nokiv will now reset"), 0u) << r.out;
  EXPECT_NE(simOutput("get fw.rollback"), "");
  // The controller restarts on its standby firmware: no update may start
  // until it answers again.
  r = run({"fwupdate", "-r"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ERROR: Unable to get firmware update status.\n");
  // Back, it reports its idle state again, and an update may start.
  sim("set fw.rollback_left 0");
  r = run({"fwupdate", "-s"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Firmware update is not currently in progress\n");
  r = run({"fwupdate", "-u"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
}

// The 16 bytes of the controller's update status (token F1h): state code,
// amount done, total, all little-endian.
std::string fwStatusHex(uint32_t code, uint32_t done = 0, uint32_t total = 0) {
  std::string hex;
  char two[3];
  for (uint32_t word : {code, done, total, 0u}) {
    for (int k = 0; k < 4; ++k) {
      snprintf(two, sizeof two, "%02X", unsigned(word >> (8 * k)) & 0xFF);
      hex += two;
    }
  }
  return hex;
}

// Every state the controller reports reads as its text, the defined ones
// (which the controller accessor answers with result 1) included.
TEST_F(LocalCommandsE2E, FirmwareUpdateStatusOfEveryControllerState) {
  const struct {
    uint32_t code, done, total;
    const char* text;
  } cases[] = {
      {0x40060002, 0, 0, "Preparing for firmware update. Please wait..."},
      {0x40060004, 512, 1024, "Firmware update in progress [50 percent complete]"},
      {0x40060005, 3, 4, "Firmware update in progress [75 percent complete]"},
      {0x40060006, 0, 0, "Firmware update completed successfully"},
      {0x40060007, 0, 0, "Firmware update operation failed."},
      {0x40060009, 0, 0, "Firmware update is not currently in progress"},
      {0x40060008, 0, 0, "Invalid firmware image"},
      {0x4006000A, 0, 0, "Ready for firmware update"},
      {0x4006000B, 0, 0, "TFTP IP address is not reachable."},
      {0x4006000C, 0, 0,
       "The hardware configuration requires a current version of Nokiv6 firmware.\n Firmware update is aborted."},
      {0x4006000D, 0, 0, "Firmware update is not currently in progress"},  // a code this tool does not know
  };
  for (const auto& c : cases) {
    sim("set tok.F1.00 " + fwStatusHex(c.code, c.done, c.total));
    ProgramResult r = run({"fwupdate", "-s"});
    EXPECT_EQ(r.status, 0) << std::hex << c.code << " " << r.err;
    EXPECT_EQ(r.out, std::string(c.text) + "\n") << std::hex << c.code;
  }
  // The same through the command middleware's table.
  sim("middleware on");
  sim("set tok.F1.00 " + fwStatusHex(0x40060004, 512, 1024));
  ProgramResult r = run({"fwupdate", "-s"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Firmware update in progress [50 percent complete]\n");
}

// A running update (preparing, updating, ready for the image) refuses a new
// one; and kivreset refuses to reset the controller under it, which never
// sees a reset request.
TEST_F(LocalCommandsE2E, RunningUpdateRefusesUpdatesAndResets) {
  for (uint32_t code : {0x40060002u, 0x40060004u, 0x4006000Au}) {
    sim("set tok.F1.00 " + fwStatusHex(code, 256, 1024));
    ProgramResult r = run({"fwupdate", "-g", "-u", "-a", "127.0.0.1"});
    EXPECT_EQ(r.status, 1) << std::hex << code;
    EXPECT_EQ(r.err, "ERROR: A firmware update operation is already in progress.\n") << std::hex << code;
  }
  for (uint32_t code : {0x40060002u, 0x40060004u}) {
    sim("set tok.F1.00 " + fwStatusHex(code, 256, 1024));
    for (const char* type : {"soft", "hard"}) {
      ProgramResult r = run({"kivreset", type, "-f"});
      EXPECT_EQ(r.status, 1) << std::hex << code << " " << type;
      EXPECT_EQ(r.err,
                "ERROR: A firmware update is currently in progress. Unable to reset the\nKIV at this "
                "time.\n")
          << std::hex << code;
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(simOutput("dump").find("act.done="), std::string::npos) << "no reset reached the controller";
  // Idle: the reset goes through.
  sim("set tok.F1.00 " + fwStatusHex(0x40060009));
  ProgramResult r = run({"kivreset", "hard"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("KIV reset operation initiated successfully."), 0u) << r.out;
  EXPECT_EQ(simOutput("get act.done"), "01/00 \n");
}

// A TFTP update followed to its end: the controller moves on a quarter with
// every status read; the pauses between the polls are recorded, not slept.
TEST_F(LocalCommandsE2E, TftpUpdateFollowedToItsEnd) {
  ASSERT_EQ(run({"config", "-g", "cfgRemoteHosts", "-o", "cfgRhostsFwUpdateTftpEnable", "1"}).status, 0);
  sim("set fw.tftp_image 2.31.4");  // the image the TFTP server holds
  ProgramResult before = run({"getsysinfo", "-d"});
  ASSERT_NE(before.out.find("Firmware Version        = 2.10\nFirmware Build          = 15\n"), std::string::npos)
      << before.out;
  EXPECT_EQ(before.out.find("Last Firmware Update    = Wed"), std::string::npos) << before.out;
  sim("journal-clear");
  ProgramResult r = run({"fwupdate", "-g", "-u", "-a", "127.0.0.1", "-d", "/fw/images"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* step :
       {"Firmware update in progress [0 percent complete]", "Firmware update in progress [25 percent complete]",
        "Firmware update in progress [75 percent complete]"}) {
    EXPECT_NE(r.out.find(step), std::string::npos) << step << "\n" << r.out;
  }
  const std::string done =
      "Firmware update completed successfully. The KIV is in the process of\nresetting. Your "
      "connection will be lost. Please wait up to a minute before starting a new session.\n";
  ASSERT_GE(r.out.size(), done.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - done.size()), done);
  EXPECT_EQ(simOutput("get act.done"), "0E/00 \n") << "one update started";
  EXPECT_EQ(simOutput("get fw.tftp_file"), "/fw/images\n");
  // The first pause, one after each of the four transfer polls, the wait for the reset.
  EXPECT_EQ(journalCount("sleep us=3000000"), 5) << simOutput("journal");
  EXPECT_EQ(journalCount("sleep us=15000000"), 1) << simOutput("journal");
  // Later commands read the state the controller reports now.
  r = run({"fwupdate", "-s"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Firmware update completed successfully\n");
  // The controller runs the fetched image, updated at its clock's time, as
  // after a client-side update.
  r = run({"getsysinfo", "-d"});
  EXPECT_NE(r.out.find("Firmware Version        = 2.31\nFirmware Build          = 4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Last Firmware Update    = Wed Jan  3 19:16:48 2024\n"), std::string::npos) << r.out;
}

// A copy of kivadm in a folder of its own with the programs it starts.
class ClientUpdateE2E : public LocalCommandsE2E {
 protected:
  void SetUp() override {
    LocalCommandsE2E::SetUp();
    if (dir_.empty()) return;
    bin_ = dir_ + "/bin";
    images_ = dir_ + "/im ages \"q\" ;x";
    ASSERT_EQ(mkdir(bin_.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/fakebin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(images_.c_str(), 0755), 0);
    copy(std::string(KIV_BIN_DIR) + "/kivadm", bin_ + "/kivadm");
  }
  static void copy(const std::string& from, const std::string& to) {
    std::string cp = "cp '" + from + "' '" + to + "'";
    ASSERT_EQ(std::system(cp.c_str()), 0) << cp;
  }
  std::string bin_;
  std::string images_;
};

TEST_F(ClientUpdateE2E, ModularKindRunsTheFlasherAgainstTheController) {
  copy(std::string(KIV_BIN_DIR) + "/nokivfl32l", bin_ + "/nokivfl32l");
  ASSERT_EQ(symlink((kSim + "/flashdev/finddev.sh").c_str(), (bin_ + "/finddev.sh").c_str()), 0);
  ASSERT_EQ(mkdir((bin_ + "/kordi").c_str(), 0755), 0);
  ASSERT_EQ(symlink((kSim + "/flashdev/kordi/felmarinstall.sh").c_str(), (bin_ + "/kordi/felmarinstall.sh").c_str()),
            0);
  ASSERT_EQ(symlink((kSim + "/flashdev/modprobe").c_str(), (dir_ + "/fakebin/modprobe").c_str()), 0);
  sim("set id.type_code 81");  // the modular kind
  std::string make = "'" + kSim + "/kivfwimage' '" + images_ + "/firmimg.vyt' version=2.30.7";
  ASSERT_EQ(std::system(make.c_str()), 0);
  // A symbolic link to the copy: the flasher is found beside the real file.
  ASSERT_EQ(symlink((bin_ + "/kivadm").c_str(), (dir_ + "/kivadm-link").c_str()), 0);
  const std::map<std::string, std::string> env = {{"PATH", dir_ + "/fakebin:/usr/bin:/bin"},
                                                  {"LD_LIBRARY_PATH", kSim + "/ipmi:" + kSim + "/qzhipm"}};
  ProgramResult r = run({"fwupdate", "-p", "-u", "-d", images_}, dir_ + "/kivadm-link", env);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Firmware Updated Successfully"), std::string::npos) << r.out;
  // Into a pipe: the result without the progress text.
  EXPECT_EQ(r.out.find("Uninitializing firmware update services. Please wait..."), std::string::npos) << r.out;
  r = run({"getsysinfo", "-d"});
  EXPECT_NE(r.out.find("Firmware Version        = 2.30\nFirmware Build          = 7\n"), std::string::npos) << r.out;
  // The update's time by the controller's clock.
  EXPECT_NE(r.out.find("Last Firmware Update    = Wed Jan  3 19:16:48 2024\n"), std::string::npos) << r.out;

  // A flasher that refuses the image ends the command with 1.
  std::string bad = "'" + kSim + "/kivfwimage' '" + images_ + "/firmimg.vyt' version=2.30.7 fault=crc";
  ASSERT_EQ(std::system(bad.c_str()), 0);
  r = run({"fwupdate", "-p", "-u", "-d", images_}, dir_ + "/kivadm-link", env);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
}

TEST_F(ClientUpdateE2E, OtherKindsStartTheUpdateProgramWithoutTheInstanceLock) {
  copy(kSim + "/bmcfwu/bmcfwu.so", bin_ + "/bmcfwu.so");
  std::ofstream(images_ + "/firmimg.o6") << "image";
  const std::string record = dir_ + "/record";
  // The controller is idle: the update starts.
  ASSERT_EQ(run({"fwupdate", "-s"}).out, "Firmware update is not currently in progress\n");
  ProgramResult r = run({"fwupdate", "-p", "-u", "-d", images_}, bin_ + "/kivadm", {{"KIV_FLASHER_RECORD", record}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::ifstream in(record);
  std::stringstream text;
  text << in.rdbuf();
  // Exactly these words, the folder unchanged; no descriptor beyond 0-2
  // (the pid file lock among them) reaches the program.
  EXPECT_EQ(text.str(),
            "argc=3\nargv[0]=" + bin_ + "/bmcfwu.so\nargv[1]=-f\nargv[2]=-i=" + images_ + "/firmimg.o6\nfds=\nend\n");
  EXPECT_NE(r.out.find("stand-in firmware update: 2 argument(s)\n"), std::string::npos) << r.out;

  r = run({"fwupdate", "-p", "-u", "-d", images_}, bin_ + "/kivadm",
          {{"KIV_FLASHER_RECORD", record}, {"KIV_FLASHER_STATUS", "4"}});
  EXPECT_EQ(r.status, 1);
  // Not on the search path: a program of that name elsewhere is never started.
  unlink((bin_ + "/bmcfwu.so").c_str());
  copy(kSim + "/bmcfwu/bmcfwu.so", dir_ + "/fakebin/bmcfwu.so");
  r = run({"fwupdate", "-p", "-u", "-d", images_}, bin_ + "/kivadm",
          {{"KIV_FLASHER_RECORD", record + "2"}, {"PATH", dir_ + "/fakebin:/usr/bin:/bin"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: Unable to start the firmware update program"), std::string::npos) << r.err;
  EXPECT_NE(access((record + "2").c_str(), F_OK), 0);
}

}  // namespace
