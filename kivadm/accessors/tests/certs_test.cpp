// Certificates, keys, the signing request and public SSH keys over
// in-process transfer slots, with real files in a temporary folder: the file
// table (missing, directory, FIFO, link, sizes, /dev/full, a write cut short
// by the file size limit, and open failures of an unprivileged user run
// through setpriv), the CSR messages and the SSH key ranges.
#include "common/testing/require.h"
#include "accessors/certs.h"
#include "common/byteorder.h"
#include "common/readopen.h"
#include "kivcommon/tracelog.h"
#include "record_slots.h"
#include "services_double.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace svcdouble;

// Runs the certificate, key, CSR and SSH key accessors against a table of slot doubles and checks
// both the returned status and what reached the slots. The transfer doubles append a Sent entry
// for each call and answer with g_rc, so a test can tell a refusal before the slot from a failure
// in it. SSH keys travel separately, through g_keys for reads and g_keyWrites for writes. These
// globals are shared by the tests, and the fixture clears the logs, the keys and g_rc before each
// one. A user of -1 marks a transfer without a user index.
struct Sent {
  int slot;
  Bytes data;
  int user;
};
std::vector<Sent> g_sent;
// The result the doubles return. Setting it to a failure makes the accessor under test see a
// failing slot without touching the table.
KivIpmiStatus g_rc = 0;
// The object the reading doubles hand out. SetUp does not restore it and SigningRequest replaces
// it, so expectations compare with g_object and not with a literal.
std::string g_object = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
uint32_t g_csrStatus = 0;

// The slot number is a template argument because the table holds plain function pointers, which
// cannot capture it. The buffer starts with a 16-bit little-endian length, and only that many
// bytes after it are recorded.
template <int Slot>
KivIpmiStatus put(KivIpmi*, FileTransferBuffer* b) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(b);
  uint16_t n = wire::getLe16(p);
  g_sent.push_back({Slot, Bytes(p + 2, p + 2 + n), -1});
  return g_rc;
}
template <int Slot>
KivIpmiStatus putUser(KivIpmi*, uint8_t* p) {
  // Same length and data as in put, with the user index in the byte after the data area: 2 + 65535
  // = 65537.
  uint16_t n = wire::getLe16(p);
  g_sent.push_back({Slot, Bytes(p + 2, p + 2 + n), p[65537]});
  return g_rc;
}
// Writes the length, the text and a closing zero that the length does not count. DownloadFileTable
// relies on this to show that the zero stays out of the file.
void fill(uint8_t* p) {
  wire::putLe16(p, uint16_t(g_object.size()));
  std::memcpy(p + 2, g_object.data(), g_object.size());
  p[2 + g_object.size()] = 0;
}
template <int Slot>
KivIpmiStatus take(KivIpmi*, FileTransferBuffer* b) {
  // Logged before g_rc is looked at, so a failing read still counts as a call. The buffer is left
  // as it was in that case.
  g_sent.push_back({Slot, {}, -1});
  if (g_rc) return g_rc;
  fill(reinterpret_cast<uint8_t*>(b));
  return 0;
}
template <int Slot>
KivIpmiStatus takeUser(KivIpmi*, uint8_t* p) {
  g_sent.push_back({Slot, {}, p[65537]});
  if (g_rc) return g_rc;
  fill(p);
  return 0;
}

// The SSH keys of one user: one 4109-byte record per user.
std::map<uint8_t, Bytes> g_keys;
// One entry per write: the user, then the mask and a copy of the whole 4109-byte record.
std::vector<std::pair<uint8_t, std::pair<uint16_t, Bytes>>> g_keyWrites;

class Certs : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    g_sent.clear();
    g_rc = 0;
    g_keys.clear();
    g_keyWrites.clear();
    // A distinct number per entry lets a test see from Sent::slot which table entry an accessor
    // chose.
    table_.setKivServerCert = put<179>;
    table_.setKivCaCert = put<187>;
    table_.setKivServerKey = put<180>;
    table_.setKrbKeytab = put<188>;
    table_.setKivUserCert = putUser<181>;
    table_.setKivUserCaCert = putUser<182>;
    table_.getKivServerCert = take<177>;
    table_.getKivCaCert = take<185>;
    table_.getKivServerCertView = take<178>;
    table_.getKivCaCertView = take<186>;
    table_.getKivUserCertView = takeUser<183>;
    table_.getKivUserCaCertView = takeUser<184>;
    table_.getKivCsr = take<175>;
    table_.kivGenerateCsr = [](KivIpmi*) -> KivIpmiStatus { return g_rc; };
    table_.getKivCsrStatus = [](KivIpmi*, uint32_t* s) -> KivIpmiStatus {
      *s = g_csrStatus;
      return g_rc;
    };
    table_.setKivPKSSH = [](KivIpmi*, uint8_t user, uint16_t mask, PKSSHRecord* r, uint32_t* status) -> KivIpmiStatus {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
      // The record is copied because the pointer is only borrowed for the call. The status word is
      // set whatever g_rc says.
      g_keyWrites.push_back({user, {mask, Bytes(p, p + 4109)}});
      *status = 0xC1;
      return g_rc;
    };
    table_.getKivPKSSH = [](KivIpmi*, uint8_t user, PKSSHRecord* r, uint32_t* status) -> KivIpmiStatus {
      // An unknown user gets a new record here, and resize pads it with zeros, so a key that was
      // not stored reads as empty.
      Bytes& k = g_keys[user];
      k.resize(4109, 0);
      std::memcpy(r, k.data(), 4109);
      *status = 0x5;
      return g_rc;
    };
    // Under /tmp itself, not TMPDIR: an unprivileged user must reach it.
    char dir[] = "/tmp/kivcertXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // mkdtemp creates the folder with mode 0700, which would keep the unprivileged user out of it.
    chmod(dir_.c_str(), 0755);
  }
  void TearDown() override {
    std::string rm = "rm -rf '" + dir_ + "'";
    if (std::system(rm.c_str()) != 0) ADD_FAILURE() << rm;
    TableTest::TearDown();
  }
  // Creates a file of the given size filled with one character. The temporary stream is destroyed
  // at the end of its statement, so the contents are on file before the path is returned.
  std::string file(const std::string& name, size_t bytes, char c = 'c') {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, c);
    return path;
  }
  std::string dir_;
};

}  // namespace

// Pins the upload limits: 65534 bytes pass and 65535 give 16, an empty file gives 18, and a
// symbolic link is followed to its target.
TEST_F(Certs, UploadFileTable) {
  std::string fifo = dir_ + "/fifo";
  // Nobody opens the other end, so an upload that opened the FIFO in blocking mode would hang the
  // test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string target = file("target.pem", 100);
  std::string link = dir_ + "/link.pem";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  const struct {
    std::string path;
    AccessorStatus rc;
    size_t sent;
  } cases[] = {
      {dir_, 16, 0},
      {dir_ + "/missing.pem", 16, 0},
      {file("full.pem", 65535), 16, 0},
      {file("empty.pem", 0), 18, 0},
      {file("big.pem", 65534), 0, 65534},
      {fifo, 16, 0},  // refused without blocking
      {"/dev/null", 16, 0},
      {link, 0, 100},
      {dir_ + "/missing/x.pem", 16, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    g_sent.clear();
    EXPECT_EQ(CertUpload(CERT_TYPE_SERVER, c.path.c_str()), c.rc);
    // A size of 0 in the table means that the slot must not be called at all, which is checked
    // apart from the status.
    if (c.sent) {
      ASSERT_EQ(g_sent.size(), 1u);
      EXPECT_EQ(g_sent[0].slot, 179);
      EXPECT_EQ(g_sent[0].data.size(), c.sent);
    } else {
      EXPECT_TRUE(g_sent.empty());
    }
  }
  // Each member of the family reaches its own slot.
  g_sent.clear();
  EXPECT_EQ(CertUpload(CERT_TYPE_CA, target.c_str()), 0u);
  // The first argument of KeyUpload does not select the slot: 77 is accepted and the key still
  // reaches slot 180.
  EXPECT_EQ(KeyUpload(77, target.c_str()), 0u);
  EXPECT_EQ(KrbKeytabUpload(target.c_str()), 0u);
  EXPECT_EQ(UserCertUpload(CERT_TYPE_SERVER, target.c_str(), 16), 0u);
  EXPECT_EQ(UserCertUpload(CERT_TYPE_CA, target.c_str(), 1), 0u);
  // The entries follow the order of the five calls above, so a new call must go last or shift the
  // indexes below.
  ASSERT_EQ(g_sent.size(), 5u);
  EXPECT_EQ(g_sent[0].slot, 187);
  EXPECT_EQ(g_sent[1].slot, 180);
  EXPECT_EQ(g_sent[2].slot, 188);
  EXPECT_EQ(g_sent[3].slot, 181);
  EXPECT_EQ(g_sent[3].user, 16);
  EXPECT_EQ(g_sent[4].slot, 182);
  EXPECT_EQ(g_sent[4].data, Bytes(100, 'c'));

  EXPECT_EQ(CertUpload(3, target.c_str()), 2u);
  EXPECT_EQ(CertUpload(CERT_TYPE_SERVER, nullptr), 2u);
  // The user index is checked before the file is looked at.
  EXPECT_EQ(UserCertUpload(CERT_TYPE_SERVER, (dir_ + "/missing").c_str(), 0), 2u);
  // Valid users are 1 to 16. A path that does not exist would give 16, so getting 2 shows which
  // check came first.
  EXPECT_EQ(UserCertUpload(CERT_TYPE_SERVER, (dir_ + "/missing").c_str(), 17), 2u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(CertUpload(CERT_TYPE_SERVER, target.c_str()), 11u);
}

// Pins the download side: an exact copy of the object in the file, 17 when the target cannot be
// opened, 19 when writing fails, and 11 when the slot fails.
TEST_F(Certs, DownloadFileTable) {
  std::string path = dir_ + "/out.pem";
  ASSERT_EQ(CertDownload(CERT_TYPE_SERVER, path.c_str()), 0u);
  std::ifstream in(path, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, g_object);
  // The same path is used again, so an existing file must be accepted as a target.
  EXPECT_EQ(CertDownload(CERT_TYPE_CA, path.c_str()), 0u);
  EXPECT_EQ(g_sent.back().slot, 185);

  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, (dir_ + "/missing/out.pem").c_str()), 17u);
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, dir_.c_str()), 17u);
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The FIFO is tried again for a tenth of the real wait here (2 s).
  kivfile::SetFifoReaderWait(kivfile::kFifoReaderWaitMs / 10);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, fifo.c_str()), 17u) << "a FIFO nobody reads does not block";
  // The lower bound shows that the open was retried for the whole wait and not given up at the
  // first failure.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kivfile::kFifoReaderWaitMs / 10));
  // The wait is a process-wide setting, so it goes back to its normal value for later tests.
  kivfile::SetFifoReaderWait(kivfile::kFifoReaderWaitMs);
  // This device opens normally and then fails each write for lack of space, which separates 19
  // from the open failure 17.
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, "/dev/full"), 19u);
  struct stat st;
  EXPECT_EQ(stat("/dev/full", &st), 0) << "a device is never removed";
  EXPECT_EQ(CertDownload(0, path.c_str()), 2u);
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, nullptr), 2u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  // The object is read before the target is opened, so a failed read leaves no empty file behind.
  std::string never = dir_ + "/never.pem";
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, never.c_str()), 11u);
  EXPECT_NE(access(never.c_str(), F_OK), 0) << "nothing is created when the read fails";
}

TEST_F(Certs, AWriteCutShortRemovesTheFile) {
  std::string path = dir_ + "/short.pem";
  // The size limit applies to a whole process and its lowered hard limit may not be raised again,
  // so it is set in a child and the test runner stays unaffected.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The default action of SIGXFSZ would kill the child. Ignored, it lets the write report an
    // error that the accessor can handle.
    signal(SIGXFSZ, SIG_IGN);
    // 10 bytes is less than the object, so the file is created and then cut short.
    struct rlimit limit = {10, 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The accessor's status becomes the exit code, and _exit skips the cleanup handlers inherited
    // from the test runner.
    _exit(int(CertDownload(CERT_TYPE_SERVER, path.c_str())));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 19);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "the partial file is removed";
}

// Run as an unprivileged user by OpenFailuresOfAnUnprivilegedUser (disabled
// in the suite's own run).
TEST(CertsUnprivileged, DISABLED_OpenFailures) {
  const char* unreadable = std::getenv("KIV_CERT_UNREADABLE");
  const char* closedDir = std::getenv("KIV_CERT_CLOSED_DIR");
  if (!unreadable || !closedDir) GTEST_SKIP() << "run through setpriv by the test below";
  // Root passes the permission checks, so the failures expected below would not occur.
  ASSERT_NE(geteuid(), 0u);
  EXPECT_EQ(CertUpload(CERT_TYPE_SERVER, unreadable), 17u);
  uint32_t status = 0;
  EXPECT_EQ(PKSSHKeyFileUpload(2, 1, unreadable, &status), 17u);
  // There is no fixture here, so the test builds its own table. One entry is enough, because the
  // download reads the object before it tries to create the file.
  KivIpmi table{};
  table.getKivServerCert = take<177>;
  g_pKivIpmi = &table;
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, (std::string(closedDir) + "/out.pem").c_str()), 17u);
  // The table is local, so the global pointer must not outlive it.
  g_pKivIpmi = nullptr;
}

TEST_F(Certs, OpenFailuresOfAnUnprivilegedUser) {
  KIV_REQUIRE_ROOT("needs root to switch users");
  std::string unreadable = file("secret.key", 10);
  ASSERT_EQ(chmod(unreadable.c_str(), 0600), 0);
  std::string closed = dir_ + "/closed";
  // Owned by root with mode 0755: the other user can enter the folder but cannot create a file in
  // it.
  ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
  char self[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::string copy = dir_ + "/runner";  // a copy every user may run
  // The shell opens the log itself, still as root, before setpriv switches to user 65534. That
  // user could not create the log in this folder.
  std::string cmd = "cp '" + std::string(self) + "' '" + copy + "' && chmod 755 '" + copy +
                    "' && KIV_CERT_UNREADABLE='" + unreadable + "' KIV_CERT_CLOSED_DIR='" + closed +
                    "' setpriv --reuid=65534 --regid=65534 --clear-groups '" + copy +
                    "' --gtest_filter=CertsUnprivileged.DISABLED_OpenFailures --gtest_also_run_disabled_tests >'" +
                    dir_ + "/log' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream log(dir_ + "/log");
  std::string out((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rc, 0) << out;
  // The exit code alone is not enough: a skipped test, or a filter that matches nothing, also ends
  // with 0 but reports 0 tests passed.
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

// A view needs a buffer of the full 65535 bytes whatever the object's size, so 65534 is refused
// with 2.
TEST_F(Certs, Views) {
  std::vector<char> b(65535, '#');
  EXPECT_EQ(CertView(b.data(), 65534, CERT_TYPE_SERVER), 2u);
  EXPECT_EQ(CertView(b.data(), 65535, 0), 2u);
  ASSERT_EQ(CertView(b.data(), 65535, CERT_TYPE_CA), 0u);
  EXPECT_EQ(std::string(b.data()), g_object);
  EXPECT_EQ(g_sent.back().slot, 186);
  ASSERT_EQ(UserCertView(b.data(), 65535, CERT_TYPE_CA, 16), 0u);
  EXPECT_EQ(g_sent.back().slot, 184);
  EXPECT_EQ(g_sent.back().user, 16);
  // An unchanged call count shows that users 0 and 17 are refused before the slot is reached.
  size_t calls = g_sent.size();
  EXPECT_EQ(UserCertView(b.data(), 65535, CERT_TYPE_SERVER, 0), 2u);
  EXPECT_EQ(UserCertView(b.data(), 65535, CERT_TYPE_SERVER, 17), 2u);
  EXPECT_EQ(g_sent.size(), calls);
  // An absent object has its own status, 27, only in CertView. UserCertView reports the same slot
  // result as the general failure 11.
  g_rc = KIV_IPMI_OBJECT_ABSENT;
  EXPECT_EQ(CertView(b.data(), 65535, CERT_TYPE_CA), 27u);
  EXPECT_EQ(UserCertView(b.data(), 65535, CERT_TYPE_CA, 2), 11u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(CertView(b.data(), 65535, CERT_TYPE_SERVER), 11u);
}

TEST_F(Certs, SigningRequest) {
  const struct {
    uint32_t status;
    const char* text;
  } messages[] = {
      {0, "The CSR was generated successfully"},
      {12, "CSR generate operation currently in progress"},
      {13, "An error occurred during the CSR generate operation"},
      {14, "A CSR has not yet been generated"},
      {1, "CSR status is unknown"},
      {255, "CSR status is unknown"},
  };
  for (const auto& m : messages) {
    g_csrStatus = m.status;
    EXPECT_EQ(run([](char* b, uint16_t n) { return CsrGetGenStatusMessage(b, n); }, 65), m.text);
    // 99 is none of the statuses in the table, so a call that left the variable alone would be
    // noticed.
    uint32_t s = 99;
    EXPECT_EQ(CsrGetGenStatus(&s), 0u);
    EXPECT_EQ(s, m.status);
  }
  // The message getter asks for 65 bytes whatever the text, and one byte less is refused.
  EXPECT_EQ(run([](char* b, uint16_t n) { return CsrGetGenStatusMessage(b, n); }, 64), "status 2");
  EXPECT_EQ(CsrGenerate(), 0u);

  g_object = "-----BEGIN CERTIFICATE REQUEST-----\n";
  std::vector<char> b(65535);
  // The length goes both ways: buffer capacity on entry, size of the object on return.
  uint32_t length = 65535;
  ASSERT_EQ(CsrDownload(b.data(), &length), 0u);
  EXPECT_EQ(std::string(b.data()), g_object);
  EXPECT_EQ(length, g_object.size());
  length = 65534;
  EXPECT_EQ(CsrDownload(b.data(), &length), 2u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  // Back to an accepted capacity, so that the 11 below comes from the slot and not from the size
  // check.
  length = 65535;
  EXPECT_EQ(CsrDownload(b.data(), &length), 11u);
  EXPECT_EQ(CsrGenerate(), 11u);
}

// Subject texts are stored as a length byte followed by the characters, for example 2, 'U', 'S'
// from offset 1289, and the write carries the mask of that one field.
TEST_F(Certs, SigningRequestSubject) {
  using Ssl = accdouble::RecordSlots<SslCfgRecord, 1551>;
  Ssl::reset();
  table_.getKivSslCfg = Ssl::get;
  table_.setKivSslCfg = Ssl::set;
  EXPECT_EQ(CsrSetCountryCode("USAXY"), 9u);
  ASSERT_EQ(CsrSetCountryCode("US"), 0u);
  EXPECT_EQ(Ssl::writes.back().first, 64);
  EXPECT_EQ(Ssl::writes.back().second, Ssl::with(1289, {2, 'U', 'S'}));
  EXPECT_EQ(CsrSetCommonName(chars(256).c_str()), 9u);
  ASSERT_EQ(CsrSetKeySize("0x800"), 0u);
  // 0x800 is 2048, stored as a 4-byte little-endian number: 00 08 00 00.
  EXPECT_EQ(Ssl::writes.back().second, Ssl::with(0, {0x00, 0x08, 0, 0}));
  ASSERT_EQ(CsrSetKeySize(chars(100, '1').c_str()), 0u) << "no length limit";

  Ssl::stored = Ssl::with(261, textBytes("\x03"
                                         "Org"));
  // The two getters differ: the organization name needs 257 bytes and gives 10 below that, the
  // unit needs 256 and gives 2.
  EXPECT_EQ(run(CsrGetOrgName, 256), "status 10");
  EXPECT_EQ(run(CsrGetOrgName, 257), "Org");
  EXPECT_EQ(CsrGetOrgName(nullptr, 300), 2u);
  Ssl::stored = Ssl::with(518, textBytes("\x02"
                                         "IT"));
  EXPECT_EQ(run(CsrGetOrgUnit, 256), "IT");
  EXPECT_EQ(run(CsrGetOrgUnit, 255), "status 2");
  Ssl::stored = Ssl::with(1289, {5, 'A', 'B', 'C', 'D', 'E'});  // beyond the 4-byte area
  // The buffer is large, so 15 can only come from the stored length of 5.
  EXPECT_EQ(run(CsrGetCountryCode, 300), "status 15");
}

// Accepts users 2 to 16 and keys 1 to 4. The record is one leading byte plus four areas of 1027
// bytes, 4109 in all. Key n has its 16-bit length at 1 + (n - 1) * 1027 and its text two bytes
// later, so key 3 starts at 2055.
TEST_F(Certs, PublicSshKeys) {
  uint32_t status = 7;
  EXPECT_EQ(PKSSHKeyTextUpload(1, 1, "ssh-rsa AAAA", &status), 2u);
  // The caller's status word is cleared even when the arguments are refused.
  EXPECT_EQ(status, 0u);
  status = 7;
  EXPECT_EQ(PKSSHKeyTextUpload(2, 5, "ssh-rsa AAAA", &status), 2u);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(PKSSHKeyTextUpload(17, 1, "k", &status), 2u);
  EXPECT_EQ(PKSSHKeyTextUpload(2, 0, "k", &status), 2u);
  EXPECT_EQ(PKSSHKeyTextUpload(2, 1, nullptr, &status), 2u);
  EXPECT_EQ(PKSSHKeyTextUpload(2, 1, chars(1025).c_str(), &status), 9u);
  EXPECT_TRUE(g_keyWrites.empty());

  std::string key = chars(1024, 'k');
  ASSERT_EQ(PKSSHKeyTextUpload(16, 3, key.c_str(), &status), 0u);
  EXPECT_EQ(status, 0xC1u) << "the slot's word";
  ASSERT_EQ(g_keyWrites.size(), 1u);
  EXPECT_EQ(g_keyWrites[0].first, 16);
  // The write mask is 1 << key, so key 3 gives 8.
  EXPECT_EQ(g_keyWrites[0].second.first, 8);
  const Bytes& r = g_keyWrites[0].second.second;
  EXPECT_EQ(r[2055] | (r[2056] << 8), 1024);
  EXPECT_EQ(std::string(r.begin() + 2057, r.begin() + 2057 + 1024), key);
  EXPECT_EQ(r[0], 0);

  ASSERT_EQ(PKSSHKeyDelete(4, 2, &status), 0u);
  EXPECT_EQ(g_keyWrites.back().first, 4);
  EXPECT_EQ(g_keyWrites.back().second.first, 1);
  // A delete uses mask 1 and puts the key number in the leading byte. The rest of the record stays
  // zero.
  EXPECT_EQ(g_keyWrites.back().second.second, with(4109, 0, {2}));

  std::string keyFile = file("id.pub", 400, 'p');
  ASSERT_EQ(PKSSHKeyFileUpload(2, 4, keyFile.c_str(), &status), 0u);
  EXPECT_EQ(g_keyWrites.back().second.first, 16);
  const Bytes& f = g_keyWrites.back().second.second;
  EXPECT_EQ(f[1 + 3 * 1027] | (f[2 + 3 * 1027] << 8), 400);
  // Too long a key file gives 9, like too long a key text. A certificate file over its limit gives
  // 16.
  EXPECT_EQ(PKSSHKeyFileUpload(2, 4, file("big.pub", 1025).c_str(), &status), 9u);
  EXPECT_EQ(PKSSHKeyFileUpload(2, 4, file("empty.pub", 0).c_str(), &status), 18u);
  EXPECT_EQ(PKSSHKeyFileUpload(2, 4, dir_.c_str(), &status), 16u);
  EXPECT_EQ(PKSSHKeyFileUpload(2, 4, (dir_ + "/none").c_str(), &status), 16u);
  std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(PKSSHKeyFileUpload(2, 4, fifo.c_str(), &status), 16u);

  std::vector<char> b(2000, '#');
  EXPECT_EQ(PKSSHKeyView(b.data(), 1024, 2, 1, &status), 2u);
  // The reference stays valid through the reads below, since a map does not move its elements.
  Bytes& stored = g_keys[3];
  stored.assign(4109, 0);
  stored[1 + 1027] = 5;
  std::memcpy(stored.data() + 3 + 1027, "ssh-1", 5);
  ASSERT_EQ(PKSSHKeyView(b.data(), 1025, 3, 2, &status), 0u);
  EXPECT_STREQ(b.data(), "ssh-1");
  EXPECT_EQ(status, 5u);
  ASSERT_EQ(PKSSHKeyView(b.data(), 1025, 3, 1, &status), 0u);
  EXPECT_STREQ(b.data(), "") << "an empty key";
  stored[1 + 1027] = 0x02;
  stored[2 + 1027] = 0x04;  // 1026 > the 1025-byte area
  EXPECT_EQ(PKSSHKeyView(b.data(), 2000, 3, 2, &status), 15u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(PKSSHKeyDelete(4, 2, &status), 11u);
}

// The private key, the key file and the key text carry the same marker, Mk7q, so one search of the
// captured trace covers them. Successful and failing calls are both made, because a failure can
// trace different text.
TEST_F(Certs, FileContentsAndKeyTextsNeverReachTheTrace) {
  std::string path = file("key.pem", 0);
  std::ofstream(path) << "PRIVATE-Mk7q-MATERIAL";
  std::string keyFile = dir_ + "/id.pub";
  std::ofstream(keyFile) << "ssh-ed25519 Mk7q-PUBLIC";
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  TraceLogSetComponent(TRACE_LEVEL_ALL);
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  testing::internal::CaptureStdout();
  TraceLogMessage(TRACE_LEVEL_ERROR, "trace is on\n");
  uint32_t status = 0;
  EXPECT_EQ(KeyUpload(1, path.c_str()), 0u);
  EXPECT_EQ(PKSSHKeyFileUpload(2, 1, keyFile.c_str(), &status), 0u);
  EXPECT_EQ(PKSSHKeyTextUpload(2, 1, "ssh-rsa Mk7q-TEXT", &status), 0u);
  g_rc = KIV_IPMI_COMMAND_FAILED;
  EXPECT_EQ(KeyUpload(1, path.c_str()), 11u);
  EXPECT_EQ(PKSSHKeyTextUpload(2, 1, "ssh-rsa Mk7q-TEXT", &status), 11u);
  EXPECT_EQ(CertDownload(CERT_TYPE_SERVER, (dir_ + "/x.pem").c_str()), 11u);
  std::string out = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);
  TraceLogSetTarget(0);
  // Shows that the failures were traced. Without it, a silent trace would pass the next check too.
  EXPECT_NE(out.find("ASSERT FAILED"), std::string::npos);
  EXPECT_EQ(out.find("Mk7q"), std::string::npos) << out;
}
