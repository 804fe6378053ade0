// The real kivadm program against the simulated older controller: the
// front end probes, hands the command line to the legacy shell and exits
// with its status. Also the interactive login on a terminal and the local
// shell's refusal for a user other than root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <utility>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../cli/tests/run_program.h"
#include "sim_peer.h"

using simpeer::SimController;

namespace {

const std::string kKivadm = std::string(KIV_BIN_DIR) + "/kivadm";
const std::string kRunner = std::string(KIV_TEST_DIR) + "/kivadm_legacy_shell_runner";

class ShellProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimController("spcmp", "", {"--user", "root", "--password", "pw"}); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(sim_->ok()); }
  static ProgramResult kivadm(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {kKivadm, "-r", sim_->addr(), "-u", "root", "-p", "pw"};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv);
  }
  static SimController* sim_;
};
SimController* ShellProgram::sim_ = nullptr;

TEST_F(ShellProgram, EveryCardThroughTheProgram) {
  for (const char* card : {"okiv3", "okiv3xt", "yebo", "yeb", "yebmc", "okiv4"}) {
    sim_->card(card);
    ProgramResult r = kivadm({"help"});
    EXPECT_EQ(0, r.status) << card;
    EXPECT_EQ(0u, r.out.find("\nKIVADM version 7.1.0 \n")) << card;
    EXPECT_NE(std::string::npos, r.out.find("\n getniccfg        -- display the current IP configuration\n")) << card;
    EXPECT_EQ(std::string(card) == "yebmc", r.out.find("\n getled ") != std::string::npos) << card;
    EXPECT_EQ("", r.err);

    r = kivadm({"version"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.find("\nKIVADM version 7.1.0 \n")) << card;

    r = kivadm({"getsysinfo"});
    EXPECT_EQ(0, r.status) << card;
    EXPECT_EQ("KIV Information:\nFirmware Version = 3.20\nHost Name = \n", r.out) << card;

    r = kivadm({"bogus"});
    EXPECT_EQ(255, r.status) << card;
    EXPECT_EQ("ERROR: the command that was entered is not valid\n", r.out) << card;
    EXPECT_EQ("", r.err) << card;  // every class goes to standard output
  }
  // A firmware status is the exit status.
  sim_->card("okiv3");
  ProgramResult r = kivadm({"clrsel"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("kivadm clrsel: Firmware: ", r.out);
}

TEST_F(ShellProgram, XmlGenerationAndUserNames) {
  SimController xml("xml");
  ASSERT_TRUE(xml.ok());
  ProgramResult r = RunProgram({kKivadm, "-r", xml.addr(), "-u", "admin", "-p", "x", "getniccfg"});
  EXPECT_EQ(255, r.status);
  // Nothing serves HTTPS there: the XML transport's connect fails.
  // Output into a pipe: no login progress line.
  EXPECT_EQ("A connection to the KIV controller could not be established\n", r.out);
  r = kivadm({"-u", "admin", "getniccfg"});  // the later -u replaces root
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: User authentication failed\n", r.out);
}

// ---------------------------------------------------------------- interactive login

struct TtyRun {
  int status = -1;
  std::string out;
};

// True while the process sits in a read system call.
bool inRead(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return static_cast<bool>(f >> number) && number == SYS_read;
}

// Runs a program on a new terminal, typing each answer once its prompt showed.
TtyRun runOnTerminal(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& talk) {
  TtyRun result;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  std::string slave = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int fd = open(slave.c_str(), O_RDWR);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  size_t step = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (step < talk.size() && result.out.find(talk[step].first) != std::string::npos) {
      // Type once the program reads after its prompt (its terminal is set up,
      // echo off for a password, by then); at most 300 ms after the prompt.
      const auto typeBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (!inRead(pid) && std::chrono::steady_clock::now() < typeBy) usleep(2000);
      (void)!write(master, talk[step].second.data(), talk[step].second.size());
      ++step;
    }
    struct pollfd p = {master, POLLIN, 0};
    if (std::chrono::steady_clock::now() > deadline) break;
    if (poll(&p, 1, 200) > 0) {
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;  // the program closed its terminal
      result.out.append(buf, static_cast<size_t>(n));
    } else if (waitpid(pid, &result.status, WNOHANG) == pid) {
      result.status = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
      close(master);
      return result;
    }
  }
  int st = 0;
  if (waitpid(pid, &st, WNOHANG) != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  close(master);
  return result;
}

TEST_F(ShellProgram, InteractiveLogin) {
  sim_->card("okiv3");
  sim_->clear();
  TtyRun r = runOnTerminal({kKivadm, "-r", sim_->addr(), "-i", "getniccfg"},
                           {{"username: ", "root\n"}, {"password: ", "pw typed on\n"}});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_NE(std::string::npos, r.out.find("username: root"));  // the name echoes, the password never
  EXPECT_EQ(std::string::npos, r.out.find("pw"));
  EXPECT_NE(std::string::npos, r.out.find("NIC Enabled=1"));
  EXPECT_FALSE(sim_->journal({"\"event\": \"chap\"", "\"ok\": true", "\"user\": \"root\""}).empty());

  // Without a terminal the password cannot be read.
  ProgramResult p = RunProgram({kKivadm, "-r", sim_->addr(), "-i", "getniccfg"});
  EXPECT_EQ(255, p.status);
  EXPECT_EQ("username: ERROR: Getting password. \n", p.out);
}

// ---------------------------------------------------------------- the local shell

TEST(ShellLocalProgram, RefusedForOtherUsers) {
  ProgramResult r =
      RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kRunner, "getniccfg"});
  EXPECT_EQ(255, r.status) << r.err;
  EXPECT_EQ(
      "ERROR: Insufficient privilege level - You do not have\nthe required privileges to run this application "
      "locally\n",
      r.out);
  // version needs nothing.
  r = RunProgram({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", kRunner, "version"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(0u, r.out.find("\nKIVADM version 7.1.0 \n"));
}

}  // namespace
