// The delivered kivadm's pass-through and certificate commands against the
// simulated controller (stand-in libqzhipm.so.9 on the library path), with
// certificates, keys and PKCS#12 files made by the openssl tool at test time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/testing/require.h"
#include "common/testing/temp_dir.h"
#include "cli/tests/run_program.h"

namespace {

// The program with the waits on files shortened (a FIFO target 0.2 s).
const std::string kShortFile = std::string(KIV_TEST_DIR) + "/kivadm_remote_shortfile";

class CertsE2E : public testing::Test {
 protected:
  void SetUp() override {
    KIV_REQUIRE_ROOT("the local mode needs root");
    kivtest::TempTemplate dir("kivadm_certs_e2e_XXXXXX");
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    ASSERT_EQ(shell("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" + dir_ +
                    "/key.pem' -out '" + dir_ + "/c.pem' -subj /CN=e2e.cert.test -days 2 2>/dev/null"),
              0);
    ASSERT_EQ(shell("openssl pkcs12 -export -in '" + dir_ + "/c.pem' -inkey '" + dir_ + "/key.pem' -out '" + dir_ +
                    "/c.p12' -passout pass:Right1 2>/dev/null"),
              0);
  }
  void TearDown() override {
    if (dir_.empty()) return;
    if (shell("rm -rf '" + dir_ + "'") != 0) ADD_FAILURE();
  }
  int shell(const std::string& command) { return std::system(command.c_str()); }
  void simctl(const std::string& args) {
    ASSERT_EQ(shell("KIV_SIM_STATE='" + dir_ + "/controller.state' '" + std::string(KIV_SIM_DIR) + "/kivsimctl' " +
                    args + " >/dev/null"),
              0)
        << args;
  }
  ProgramResult run(const std::vector<std::string>& args) { return RunLocalKivadm(dir_ + "/controller.state", args); }
  std::string read(const std::string& path) { return ReadWholeFile(path); }
  std::string dir_;
};

TEST_F(CertsE2E, GenericForwardsAndHelp) {
  simctl("mw-reply 'kivadm getled' 'LED is blinking\\r\\n'");
  simctl("mw-reply 'kivadm getversion' 'Controller version 7.10\\r\\n'");
  simctl("mw-reply 'kivadm help getled' 'getled -- get the state of the LED\\r\\n'");
  ProgramResult r = run({"getled"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("LED is blinking"), std::string::npos) << r.out;
  r = run({"getversion"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Controller version 7.10"), std::string::npos);
  r = run({"help", "getled"});  // the help command's own status is not the help function's
  EXPECT_NE(r.out.find("getled -- get the state of the LED"), std::string::npos) << r.out;
  // a subcommand the controller does not know
  r = run({"getwexversion"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The current firmware version does not support this sub command."), std::string::npos);
}

// The controller's answer holds escape sequences and other control
// characters: a terminal is shown them visibly, a pipe gets them as sent.
TEST_F(CertsE2E, AnswerOnATerminalShowsControlCharacters) {
  const std::string answer = "\x1b]0;owned\x07LED\x1b[5m on\x08\r\n";
  const std::string file = dir_ + "/answer.txt";
  std::ofstream(file, std::ios::binary) << answer;
  simctl("mw-reply-file 'kivadm getled' '" + file + "'");
  ProgramResult piped = run({"getled"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, answer + "\n");
  ProgramResult shown = RunLocalKivadm(dir_ + "/controller.state", {"getled"}, {}, true);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, "^[]0;owned^GLED^[[5m on^H\r\n\n");
}

TEST_F(CertsE2E, CertificateUploadViewAndDownload) {
  ProgramResult r = run({"sslcertupload", "-f", dir_ + "/c.pem", "-t", "1", "-k", dir_ + "/key.pem"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The KIV will now reset"), std::string::npos);
  r = run({"sslcertview", "-t", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("CN=e2e.cert.test"), std::string::npos) << r.out;
  r = run({"sslcertdownload", "-f", dir_ + "/out.pem", "-t", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read(dir_ + "/out.pem"), read(dir_ + "/c.pem"));

  // PKCS#12: a wrong PIN is refused by the controller, the right one stores it
  r = run({"sslcertupload", "-f", dir_ + "/c.p12", "-t", "4", "-e", "2", "-p", "Wrong2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("ERROR: "), std::string::npos) << r.out;
  r = run({"sslcertupload", "-f", dir_ + "/c.p12", "-t", "4", "-e", "2", "-p", "Right1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = run({"sslcertview", "-t", "2"});
  EXPECT_NE(r.out.find("CN=e2e.cert.test"), std::string::npos) << r.out;
  // a type the controller refuses never leaves the host
  r = run({"sslcertupload", "-f", dir_ + "/c.pem", "-t", "9"});
  EXPECT_EQ(r.status, 2);
}

// A certificate file that is a FIFO nobody writes is refused at once and
// nothing is uploaded; one read from a pipe that a process writes uploads.
TEST_F(CertsE2E, CertificateFromAFifoNeedsAWriter) {
  const std::string fifo = dir_ + "/nobody.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ProgramResult r = run({"sslcertupload", "-f", fifo, "-t", "1"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Unable to open specified file for reading."), std::string::npos) << r.err;
  // Nothing was uploaded: the fresh controller still holds no certificate.
  ProgramResult view = run({"sslcertview", "-t", "1"});
  EXPECT_EQ(view.status, 1) << view.out << view.err;
  EXPECT_NE((view.out + view.err).find("No valid certificate exists"), std::string::npos) << view.out << view.err;

  r = RunLocalKivadmThrough(dir_ + "/controller.state", "cat \"$KIV_TEST_FILE\" | exec \"$0\" \"$@\"",
                            {"sslcertupload", "-f", "/dev/stdin", "-t", "1", "-k", dir_ + "/key.pem"},
                            {{"KIV_TEST_FILE", dir_ + "/c.pem"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = run({"sslcertview", "-t", "1"});
  EXPECT_NE(r.out.find("CN=e2e.cert.test"), std::string::npos) << r.out;
}

// A download that cannot be written whole (its file system is full) fails and
// leaves the old file byte for byte, with nothing beside it. The full file
// system is a small one mounted in the run's own mount namespace, where the
// run's shell also reads the result back.
TEST_F(CertsE2E, DownloadIntoAFullFileSystemLeavesTheOldFile) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("needs a mount namespace of the run's own (unshare)");
  ProgramResult r = run({"sslcertupload", "-f", dir_ + "/c.pem", "-t", "1", "-k", dir_ + "/key.pem"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string folder = dir_ + "/full";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string script =
      "mount -t tmpfs -o size=64k kivfull \"$KIV_FULL\" || exit 90\n"
      "printf 'OLD CERTIFICATE\\n' > \"$KIV_FULL/old.pem\" || exit 91\n"
      "dd if=/dev/zero of=\"$KIV_FULL/filler\" bs=1k 2>/dev/null\n"
      "\"$0\" \"$@\" >/dev/null 2>&1; echo \"status=$?\"\n"
      "rm -f \"$KIV_FULL/filler\"; echo \"entries=$(ls -A \"$KIV_FULL\" | tr '\\n' ' ')\"\n"
      "cat \"$KIV_FULL/old.pem\"\n";
  r = RunLocalKivadmThrough(dir_ + "/controller.state", script,
                            {"sslcertdownload", "-f", folder + "/old.pem", "-t", "1"}, {{"KIV_FULL", folder}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("status=0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entries=old.pem \nOLD CERTIFICATE\n"), std::string::npos) << r.out;
}

// Every download road into a full file system or a FIFO nobody reads: the
// old file stays byte for byte, nothing is left beside it, and the run says
// what went wrong. The full file system is a small one mounted in the run's
// own mount namespace, where the run's shell also reads the result back. The
// FIFO cases run the build whose FIFO target wait is 0.2 s, not 2 s.
TEST_F(CertsE2E, FailedDownloadsKeepTheOldFileAndSayWhy) {
  if (!LocalInstancesArePrivate()) KIV_SKIP_UNLESS_REQUIRED("needs a mount namespace of the run's own (unshare)");
  ProgramResult r = run({"sslcertupload", "-f", dir_ + "/c.pem", "-t", "1", "-k", dir_ + "/key.pem"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string folder = dir_ + "/full";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string objectModel = "The certificate was not saved to " + folder + "/old.pem: ";
  const struct {
    const char* name;
    bool middleware;
    std::vector<std::string> args;
    bool fifo;  // the target is a FIFO nobody reads instead of a file in a full file system
    int status;
    std::string err;
  } cases[] = {
      {"certificate, middleware",
       true,
       {"sslcertdownload", "-f", folder + "/old.pem", "-t", "1"},
       false,
       1,
       "ERROR: Unable to write to specified file\n"},
      {"CSR, middleware",
       true,
       {"sslcsrgen", "-g", "-f", folder + "/old.pem"},
       false,
       1,
       "ERROR: Unable to write to specified file\n"},
      {"certificate, object model",
       false,
       {"sslcertdownload", "-f", folder + "/old.pem", "-t", "1"},
       false,
       2,
       objectModel + "writing it failed; an old file there is kept as it was.\n"},
      {"certificate into a FIFO, middleware",
       true,
       {"sslcertdownload", "-f", folder + "/old.pem", "-t", "1"},
       true,
       1,
       "ERROR: Unable to open specified certificate file for writing\n"},
      {"certificate into a FIFO, object model",
       false,
       {"sslcertdownload", "-f", folder + "/old.pem", "-t", "1"},
       true,
       2,
       objectModel + "the file cannot be opened for writing; an old file there is kept as it was.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    simctl(c.middleware ? "middleware on" : "middleware off");
    const std::string script = std::string("mount -t tmpfs -o size=64k kivfull \"$KIV_FULL\" || exit 90\n") +
                               (c.fifo ? "mkfifo \"$KIV_FULL/old.pem\" || exit 91\n"
                                       : "printf 'OLD CERTIFICATE\\n' > \"$KIV_FULL/old.pem\" || exit 91\n"
                                         "dd if=/dev/zero of=\"$KIV_FULL/filler\" bs=1k 2>/dev/null\n") +
                               "\"$0\" \"$@\" >/dev/null 2>\"$KIV_ERR\"; echo \"status=$?\"\n"
                               "rm -f \"$KIV_FULL/filler\"; echo \"entries=$(ls -A \"$KIV_FULL\" | tr '\\n' ' ')\"\n"
                               "if [ -p \"$KIV_FULL/old.pem\" ]; then echo FIFO; else cat \"$KIV_FULL/old.pem\"; fi\n";
    const auto start = std::chrono::steady_clock::now();
    r = RunLocalKivadmThrough(dir_ + "/controller.state", script, c.args,
                              {{"KIV_FULL", folder}, {"KIV_ERR", dir_ + "/err.txt"}}, c.fifo ? kShortFile : "");
    if (c.fifo) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    }
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ("status=" + std::to_string(c.status) + "\nentries=old.pem \n" + (c.fifo ? "FIFO\n" : "OLD CERTIFICATE\n"),
              r.out);
    const std::string err = read(dir_ + "/err.txt");
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
  }
}

TEST_F(CertsE2E, CsrGeneratedAndFetched) {
  ProgramResult r = run({"sslcsrgen", "-g", "-f", dir_ + "/req.csr"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CSR generated and downloaded from KIV successfully"), std::string::npos);
  EXPECT_EQ(shell("openssl req -noout -in '" + dir_ + "/req.csr' -verify 2>/dev/null"), 0);
  EXPECT_EQ(shell("openssl req -noout -subject -in '" + dir_ + "/req.csr' | grep -q 'CN *= *kiv.example.com'"), 0);
  r = run({"sslcsrgen", "-s"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("CSR was generated successfully"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// The same controller with its command middleware switched off: the
// object-model command table, through the providers and accessors.
class CertsObjectModelE2E : public CertsE2E {
 protected:
  void SetUp() override {
    CertsE2E::SetUp();
    if (IsSkipped()) return;
    simctl("middleware off");
  }
  std::string journal() {
    std::string out = dir_ + "/journal.txt";
    simctl("journal > '" + out + "' 2>&1; true");
    return read(out);
  }
};

TEST_F(CertsObjectModelE2E, OneCertificateStoreForBothTables) {
  simctl("middleware on");
  ProgramResult r = run({"sslcertupload", "-f", dir_ + "/c.pem", "-t", "1"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  simctl("middleware off");
  r = run({"sslcertview", "-t", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("e2e.cert.test"), std::string::npos) << r.out;
  r = run({"sslcertview", "-t", "1", "-A"});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(CertsObjectModelE2E, PublicSshKeys) {
  std::string key = "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQDe2eTestKey e2e@test";
  std::ofstream(dir_ + "/id.pub") << key << "\n";
  ProgramResult r = run({"sshpkauth", "-i", "2", "-k", "1", "-f", dir_ + "/id.pub"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Key file successfully uploaded"), std::string::npos) << r.out;
  r = run({"sshpkauth", "-v", "-i", "2", "-k", "all"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("e2e@test"), std::string::npos) << r.out;
  r = run({"sshpkauth", "-d", "-i", "2", "-k", "1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  r = run({"sshpkauth", "-v", "-i", "2", "-k", "1"});
  EXPECT_EQ(r.out.find("e2e@test"), std::string::npos) << r.out;
}

TEST_F(CertsObjectModelE2E, CsrGeneratedWithItsPollsRecorded) {
  simctl("journal-clear");
  ProgramResult r = RunLocalKivadm(dir_ + "/controller.state", {"sslcsrgen", "-g", "-f", dir_ + "/req.csr"},
                                   {{"LD_PRELOAD", std::string(KIV_SIM_DIR) + "/sleeprec/libkivsleeprec.so"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("CSR generated and downloaded from KIV successfully"), std::string::npos);
  std::string j = journal();
  EXPECT_NE(j.find("sleep us=1000000"), std::string::npos) << j;  // the status polls, one second apart
  EXPECT_EQ(shell("openssl req -noout -verify -in '" + dir_ + "/req.csr' 2>/dev/null"), 0);
}

}  // namespace
