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

#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

namespace {

const std::string kSim = KIV_SIM_DIR;

class LocalCommandsE2E : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the local mode needs root";
        kivtest::TempTemplate dir("kivadm_lcmd_XXXXXX");
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        sim("middleware off");  // the object-model command table
    }
    void TearDown() override
    {
        if (dir_.empty()) return;
        std::string rm = "rm -rf '" + dir_ + "'";
        if (std::system(rm.c_str()) != 0) ADD_FAILURE();
    }
    std::string state() const { return dir_ + "/controller.state"; }
    void sim(const std::string &words)
    {
        std::string cmd = "'" + kSim + "/kivsimctl' --state '" + state() + "' " + words + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string simOutput(const std::string &words)
    {
        ProgramResult r = RunProgram({"/bin/sh", "-c", "'" + kSim + "/kivsimctl' --state '" + state() + "' " + words});
        return r.out;
    }
    // One run of a kivadm (the built one unless given); a run that met
    // another suite's local instance (18) is retried.
    ProgramResult run(const std::vector<std::string> &args, const std::string &program = "",
                      const std::map<std::string, std::string> &extra = {})
    {
        std::vector<std::string> argv = {"/usr/bin/env", "-C", dir_,
                                          program.empty() ? std::string(KIV_BIN_DIR) + "/kivadm" : program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::map<std::string, std::string> env = {{"LD_LIBRARY_PATH", kSim + "/qzhipm"},
                                                  {"KIV_SIM_STATE", state()},
                                                  {"LD_PRELOAD", kSim + "/sleeprec/libkivsleeprec.so"}};
        for (const auto &e : extra) env[e.first] = e.second;
        return RunLocalInstance(argv, env);
    }
    int journalCount(const std::string &line) const
    {
        std::string journal = const_cast<LocalCommandsE2E *>(this)->simOutput("journal");
        int n = 0;
        for (size_t at = journal.find(line); at != std::string::npos; at = journal.find(line, at + 1)) ++n;
        return n;
    }
    std::string dir_;
};

TEST_F(LocalCommandsE2E, SystemEventLog)
{
    ProgramResult r = run({"getsel", "-i"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Total Records: 3\n");
    // Six entries: the three seeded ones twice.
    std::string entries = simOutput("get sel.entries");
    entries.pop_back();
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

TEST_F(LocalCommandsE2E, InformationAndTime)
{
    ProgramResult r = run({"getsysinfo", "-d", "-s"});
    EXPECT_NE(r.out.find("\nKIV Information:\nKIV Date/Time           = "), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("Firmware Version        = 2.10\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("System Tag              = ABC12\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Power Status            = ON\n"), std::string::npos) << r.out;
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
    r = run({"closessn", "-i", "5"});
    EXPECT_TRUE((r.status == 0 && r.out == "Session 5 closed successfully\n") ||
                (r.status == 1 && r.out == "ERROR: Session 5 close failed\n"))
        << r.status << r.out << r.err;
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

TEST_F(LocalCommandsE2E, VirtualMediaAndServerActions)
{
    ProgramResult r = run({"vmdisconnect"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Virtual Media disconnect operation successful\n");

    r = run({"remoteimage", "-c", "-u", "u", "-p", "pw", "-l", "//s/x.iso", "-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Remote Image is now Configured\nRemote File Share is Enabled\nUserName u\nPassword ********\n"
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
    r = run({"testtrap", "-i", "2"});
    EXPECT_TRUE((r.status == 0 && r.out == "Test trap sent successfully\n") ||
                (r.status == 1 && r.err.find("ERROR: Unable to send test trap.") == 0))
        << r.status << r.out << r.err;
}

TEST_F(LocalCommandsE2E, FirmwareUpdateStatusAndRollback)
{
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
}

// A copy of kivadm in a folder of its own with the programs it starts.
class ClientUpdateE2E : public LocalCommandsE2E {
protected:
    void SetUp() override
    {
        LocalCommandsE2E::SetUp();
        if (dir_.empty()) return;
        bin_ = dir_ + "/bin";
        images_ = dir_ + "/im ages \"q\" ;x";
        ASSERT_EQ(mkdir(bin_.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir_ + "/fakebin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(images_.c_str(), 0755), 0);
        copy(std::string(KIV_BIN_DIR) + "/kivadm", bin_ + "/kivadm");
    }
    static void copy(const std::string &from, const std::string &to)
    {
        std::string cp = "cp '" + from + "' '" + to + "'";
        ASSERT_EQ(std::system(cp.c_str()), 0) << cp;
    }
    std::string bin_;
    std::string images_;
};

TEST_F(ClientUpdateE2E, ModularKindRunsTheFlasherAgainstTheController)
{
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
    EXPECT_NE(r.out.find("Uninitializing firmware update services. Please wait...\r"), std::string::npos);
    r = run({"getsysinfo", "-d"});
    EXPECT_NE(r.out.find("Firmware Version        = 2.30\nFirmware Build          = 7\n"), std::string::npos) << r.out;

    // A flasher that refuses the image ends the command with 1.
    std::string bad = "'" + kSim + "/kivfwimage' '" + images_ + "/firmimg.vyt' version=2.30.7 fault=crc";
    ASSERT_EQ(std::system(bad.c_str()), 0);
    r = run({"fwupdate", "-p", "-u", "-d", images_}, dir_ + "/kivadm-link", env);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
}

TEST_F(ClientUpdateE2E, OtherKindsStartTheUpdateProgramWithoutTheInstanceLock)
{
    copy(kSim + "/bmcfwu/bmcfwu.so", bin_ + "/bmcfwu.so");
    std::ofstream(images_ + "/firmimg.o6") << "image";
    const std::string record = dir_ + "/record";
    ProgramResult r = run({"fwupdate", "-p", "-u", "-d", images_}, bin_ + "/kivadm", {{"KIV_FLASHER_RECORD", record}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    // Exactly these words, the folder unchanged; no descriptor beyond 0-2
    // (the pid file lock among them) reaches the program.
    EXPECT_EQ(text.str(), "argc=3\nargv[0]=" + bin_ + "/bmcfwu.so\nargv[1]=-f\nargv[2]=-i=" + images_ +
                              "/firmimg.o6\nfds=\nend\n");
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
