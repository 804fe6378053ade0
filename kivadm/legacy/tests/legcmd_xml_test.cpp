// The firmware update, log, dump and certificate commands run whole
// (kivadmxtExecute) against the simulated XML generation over HTTPS, with a
// test CA made at test time and the sleep recorder preloaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/shell/kivadmxt.h"
#include "legacy/shell/spadm.h"
#include "legcmd_testutil.h"
#include "sim_peer.h"

using namespace kivlegacy;
using legtest::Outcome;
using simpeer::field;
using simpeer::SimController;

namespace {

namespace fs = std::filesystem;

// Fixture that runs whole commands against one simulator. The process and its two folders are
// shared by the suite, because starting them is a suite-wide step, while SetUp gives every test a
// cleared simulator, its own work folder and an empty sleep record.
class XmlRoad : public ::testing::Test {
 protected:
  // The folders come first because their paths go on the simulator's command line: one holds files
  // served or received, the other the TLS material.
  static void SetUpTestSuite() {
    files_ = new simpeer::TempFolder();
    tls_ = new simpeer::TempFolder();
    sim_ = new SimController(
        "xml", "", {"--user", "root", "--password", "pw", "--files", files_->path(), "--tls-dir", tls_->path()});
  }
  // The simulator is deleted before the folders it was started with, so it never runs on paths
  // that are already gone.
  static void TearDownTestSuite() {
    delete sim_;
    delete tls_;
    delete files_;
    sim_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    std::string p = sim_->control("XMLPORT");
    // Only the first line of the reply is the port. A reply that does not start with a number
    // turns into 0 here, which the next assertion stops before any command runs.
    port_ = std::atoi(p.substr(0, p.find('\n')).c_str());
    ASSERT_GT(port_, 0);
    // OpenSSL takes its default CA file from this variable. Without it the simulator's
    // certificate, signed by the test CA, would not verify.
    setenv("SSL_CERT_FILE", (tls_->path() + "/ca.pem").c_str(), 1);
    sim_->clear();
    sim_->card("okiv4");
    // The process id keeps test programs that run side by side out of each other's folder.
    work_ = fs::temp_directory_path() / ("kl43x_" + std::to_string(getpid()));
    fs::create_directories(work_);
    statePath_ = (work_ / "sleep.state").string();
    setenv("KIV_SIM_STATE", statePath_.c_str(), 1);
    legtest::clearSleeps(statePath_);
    pLibkiv = nullptr;
  }
  void TearDown() override {
    legtest::resetShell();
    unsetenv("SSL_CERT_FILE");
    // With an error code passed in, a failed removal does not throw out of TearDown.
    std::error_code ec;
    fs::remove_all(work_, ec);
  }
  // Puts the program name, address and login in front of the command's own words, runs them, and
  // checks after every run that each library start had its stop.
  Outcome remote(std::vector<std::string> rest, const std::string& input = "") {
    std::vector<std::string> w = {"kivadm", "-r", sim_->addr() + ":" + std::to_string(port_), "-u", "root", "-p", "pw"};
    w.insert(w.end(), rest.begin(), rest.end());
    Outcome r = legtest::runWords(kivadmxtExecute, w, (work_ / "stdin").string(), input);
    EXPECT_EQ(0u, libkivInitializeCount()) << "session left open";
    // Captured output is no terminal: the transport's login progress line is not shown.
    EXPECT_EQ(std::string::npos, r.out.find("User authentication in progress.")) << r.out;
    return r;
  }
  // Lists the command texts the simulator journalled for HTTP requests. Nothing is cleared here,
  // so within one test the counts also cover earlier remote calls.
  std::vector<std::string> commands() {
    std::vector<std::string> out;
    for (const auto& line : sim_->journal({"\"event\": \"http\"", "\"command\": "}))
      out.push_back(legtest::plainText(field(line, "command")));
    return out;
  }
  static size_t count(const std::vector<std::string>& v, const std::string& what) { return legtest::countOf(v, what); }
  static std::string read(const std::string& path) { return legtest::readText(path); }
  static bool endsWith(const std::string& s, const std::string& tail) {
    // The length test must come first: with a tail longer than the text the unsigned subtraction
    // would wrap and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }

  static SimController* sim_;
  static simpeer::TempFolder* files_;
  static simpeer::TempFolder* tls_;
  int port_ = 0;
  fs::path work_;
  std::string statePath_;
};
SimController* XmlRoad::sim_ = nullptr;
simpeer::TempFolder* XmlRoad::files_ = nullptr;
simpeer::TempFolder* XmlRoad::tls_ = nullptr;

// With -p the image arrives in the simulator's folder, with -u the update command is sent; the
// second run checks the file name against the platform.
TEST_F(XmlRoad, PutImageAndUpdate) {
  const std::string image = (work_ / "firmimg.bin").string();
  // The image is 5003 bytes, and the END marker makes a transfer that loses its tail show up in
  // the comparison.
  std::ofstream(image, std::ios::binary) << std::string(5000, '\x5a') << "END";
  sim_->setObject(17, 7, 0, "1");  // a platform whose image is "firmimg.bin"
  Outcome r = remote({"fwupdate", "-p", "-u", "-f", image});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(std::string(5000, '\x5a') + "END", read(files_->path() + "/firmimg.bin"));
  EXPECT_EQ(1u, count(commands(), "d_fwupdate  -u  -i kivadm_LINUX"));
  // Remotely the code 4 ends the command: the controller resets.
  EXPECT_TRUE(endsWith(r.out, "offline temporarily and will then be available for use.\n")) << r.out;
  EXPECT_EQ((std::vector<long>{5}), legtest::recordedSleeps(statePath_));
  // The platform's own image name is required.
  sim_->setObject(17, 7, 0, "5");
  // The file is still firmimg.bin while the platform value is now 5, so the command is refused on
  // the name alone, and the message is its entire output.
  r = remote({"fwupdate", "-p", "-f", image});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("kivadm fwupdate: ERROR: This platform requires \"firmimg.dm1\" filename.\n", r.out);
}

// The steps depend on each other: the certificate uploaded first is the one the last step
// downloads and compares.
TEST_F(XmlRoad, CertificatesAndCsr) {
  const std::string cert = (work_ / "server.pem").string();
  std::ofstream(cert) << "-----BEGIN CERTIFICATE-----\nxml\n-----END CERTIFICATE-----\n";
  Outcome r = remote({"sslcertupload", "-t", "1", "-f", cert});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ("SSL certificate successfully uploaded to KIV\n", r.out);
  std::ostringstream hex;
  // Each byte is written as two separate hex digits so that small values keep their leading zero:
  // a newline, 0x0a, gives "0a" and not "a".
  for (unsigned char c : read(cert)) hex << std::hex << (c >> 4) << (c & 15);
  EXPECT_EQ(hex.str() + "\nOK\n", sim_->control("CERT 1"));
  // No version check on the XML generation.
  EXPECT_EQ(0u, count(commands(), "o3debug propget FIRMWARE_REVISION"));

  const std::string csr = (work_ / "req.csr").string();
  // Drops what the upload may have recorded, so the list checked below belongs to the CSR command
  // alone.
  legtest::clearSleeps(statePath_);
  r = remote({"sslcsrgen", "-f", csr});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_TRUE(endsWith(r.out, "SSL CSR successfully generated and downloaded from KIV\n")) << r.out;
  // Position 0 means that the saved file begins with the PEM header, with no command output in
  // front of it.
  EXPECT_EQ(0u, read(csr).find("-----BEGIN CERTIFICATE REQUEST-----"));
  EXPECT_EQ((std::vector<long>{20, 20}), legtest::recordedSleeps(statePath_));

  const std::string back = (work_ / "back.pem").string();
  r = remote({"sslcertdownload", "-t", "1", "-f", back});
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(read(cert), read(back));
}

TEST_F(XmlRoad, LogsAndDumps) {
  // Thirty log records make the reader page: 24 from offset 0, then the remaining 6 from offset
  // 24.
  sim_->control("SEL 30");
  Outcome r = remote({"getsel", "-m"}, "\n");
  EXPECT_EQ(0, r.status) << r.out;
  EXPECT_EQ(1u, count(commands(), "getsel -s 0 -c 24 -v"));
  EXPECT_EQ(1u, count(commands(), "getsel -s 24 -c 6 -v"));
  const std::string out = (work_ / "out").string();
  r = remote({"kivdump", "-f", out});
  EXPECT_EQ(0, r.status) << r.out;
  const std::string dump = read(out);
  EXPECT_NE(std::string::npos, dump.find("*   getssninfo\n"));
  // The dump holds the session section but must not hold the sensor one on this generation.
  EXPECT_EQ(std::string::npos, dump.find("geto3sensors"));
  r = remote({"serveraction", "gracepowerdown"});
  EXPECT_EQ(255, r.status);
  EXPECT_EQ("ERROR: 'gracepowerdown' is not valid on the target KIV configuration.\n", r.out);
  // The journal has no such command, so the refusal came before anything was sent.
  EXPECT_EQ(0u, count(commands(), "serveraction gracepowerdown "));
}

}  // namespace
