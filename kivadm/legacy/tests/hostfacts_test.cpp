// Host facts: time and its offset, host name, OS name from release files,
// OS type; and the local file wrappers.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "legacy/os/okivos.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::TempFolder;

namespace {

// Sets the TZ of the process for one scope and puts the earlier state back in the destructor, so a
// test case cannot leak its zone into the next one. TZ is process-wide state, so nested objects
// must end in reverse order, as scopes do.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // The text is copied because the later setenv may change or free what getenv's pointer refers
    // to.
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    // The C library caches the zone, and localtime_r need not reread TZ, so each change is
    // followed by tzset.
    tzset();
  }
  ~TimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      // A TZ that was absent is removed and not set empty, because an empty TZ means UTC and not
      // the system's default zone.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

}  // namespace

// POSIX zone strings count hours west of Greenwich, the offset here counts seconds east, so the
// sign flips: "XXX-2" gives 7200 and "EST5" gives -18000.
TEST(HostFacts, OffsetSign) {
  struct {
    const char* tz;
    int offset;
  } cases[] = {{"UTC0", 0}, {"XXX-2", 2 * 3600}, {"EST5", -5 * 3600}, {"IST-5:30", 5 * 3600 + 1800}};
  for (auto c : cases) {
    SCOPED_TRACE(c.tz);
    TimeZone tz(c.tz);
    uint32_t secs = 0;
    // None of the cases expects 12345, so even for UTC0 a zero shows that the call wrote the
    // offset.
    int offset = 12345;
    ASSERT_EQ(0, okivGetOsTime(&secs, &offset));
    EXPECT_EQ(c.offset, offset);
    // The clock is read twice, so up to two seconds may lie between the readings.
    EXPECT_LE(std::labs(static_cast<long>(secs) - static_cast<long>(std::time(nullptr))), 2L);
  }
  {
    // Summer time counts: Central Europe in July is two hours ahead.
    TimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(7200, okivOsUtcOffset(1783000000));  // 2026-07-02
    EXPECT_EQ(3600, okivOsUtcOffset(1767225600));  // 2026-01-01
  }
  uint32_t secs;
  int offset;
  EXPECT_EQ(512, okivGetOsTime(nullptr, &offset));
  EXPECT_EQ(512, okivGetOsTime(&secs, nullptr));
}

TEST(HostFacts, OsNameFromReleaseFiles) {
  TempFolder dir;
  const std::string a = dir.path() + "/redhat", b = dir.path() + "/suse", c = dir.path() + "/os-release";
  const std::string none = dir.path() + "/missing";
  struct Case {
    const char* name;
    std::string first, second, third;  // file contents; "-" means no file
    int want;
    std::string text;
  } cases[] = {
      {"several lines", "Red Hat Enterprise Linux release 8.9\nsecond\n", "-", "-", 0,
       "Red Hat Enterprise Linux release 8.9"},
      {"one line without line feed", "Fedora release 39", "-", "-", 0, "Fedora release 39"},
      {"254 characters", std::string(254, 'r') + "\n", "-", "-", 0, std::string(254, 'r')},
      {"255 characters", std::string(255, 'r') + "\n", "-", "-", 0, ""},
      {"300 characters", std::string(300, 'r'), "-", "-", 0, ""},
      {"empty file", "", "-", "-", 0, ""},
      {"second when first missing", "-", "SUSE Linux Enterprise Server 15\nVERSION = 15\n", "-", 0,
       "SUSE Linux Enterprise Server 15"},
      {"os-release pretty name", "-", "-",
       "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", 0,
       "Debian GNU/Linux 12 (bookworm)"},
      {"os-release without pretty name", "-", "-", "NAME=Alpine\nID=alpine\n", 0, "NAME=Alpine"},
      {"first wins over os-release", "Red Hat\n", "-", "PRETTY_NAME=\"x\"\n", 0, "Red Hat"},
      {"none", "-", "-", "-", 512, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // All cases share the same three paths; a file left by the previous case would win over the
    // one under test.
    std::remove(a.c_str());
    std::remove(b.c_str());
    std::remove(c.c_str());
    // An empty string still makes an empty file, which yields status 0 and an empty name, whereas
    // "-" makes none.
    if (k.first != "-") writeFile(a, k.first);
    if (k.second != "-") writeFile(b, k.second);
    if (k.third != "-") writeFile(c, k.third);
    okivOsSetReleaseFiles(a.c_str(), b.c_str(), c.c_str());
    // Room for 254 characters and the terminator: a line of 254 comes back whole, one of 255 gives
    // an empty name and not a cut one.
    char out[255];
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(k.want, okivGetOsName(out));
    // With status 512 the buffer may still hold only the 'Z' filling without a terminator, so it
    // is not read as a string.
    if (k.want == 0) {
      EXPECT_EQ(k.text, std::string(out));
    }
  }
  EXPECT_EQ(512, okivGetOsName(nullptr));
  // Null paths end the override, so that the next call looks at the machine's own files.
  okivOsSetReleaseFiles(nullptr, nullptr, nullptr);
  // This machine has at least its os-release.
  char out[255];
  EXPECT_EQ(0, okivGetOsName(out));
  EXPECT_GT(std::strlen(out), 0u);
}

TEST(HostFacts, OsTypeAndHostname) {
  EXPECT_EQ(3, okivOsTypeOfMachine("x86_64"));
  EXPECT_EQ(2, okivOsTypeOfMachine("i686"));
  EXPECT_EQ(2, okivOsTypeOfMachine("aarch64"));
  EXPECT_EQ(2, okivOsTypeOfMachine("x86_64 "));
  EXPECT_EQ(2, okivOsTypeOfMachine(nullptr));
  struct utsname u;
  ASSERT_EQ(0, uname(&u));
  int type = 0;
  ASSERT_EQ(0, okivGetOsType(&type));
  EXPECT_EQ(okivOsTypeOfMachine(u.machine), type);
  EXPECT_EQ(512, okivGetOsType(nullptr));

  char host[255];
  ASSERT_EQ(0, okivGetOsHostname(host));
  // The buffer holds 254 characters and a terminator, so a longer node name is compared by its
  // first 254.
  EXPECT_EQ(std::string(u.nodename).substr(0, 254), host);
  EXPECT_EQ(-1, okivGetOsHostname(nullptr));
}

TEST(HostFacts, FileWrappers) {
  TempFolder dir;
  std::string path = dir.path() + "/f.bin";
  FILE* f = okivOsOpenFile(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  // The zero byte in the middle shows that the count rules and not a string end: a, b, c, 0, d, e
  // make 6.
  EXPECT_EQ(6, okivOsWriteFile(f, "abc\0de", 6));
  EXPECT_EQ(0, okivOsCloseFile(f));
  f = okivOsOpenFile(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  char buf[16];
  // Asking for 16 bytes of a 6-byte file returns 6, and the next read returns 0 at the end of the
  // file.
  EXPECT_EQ(6, okivOsReadFile(f, buf, sizeof buf));
  EXPECT_EQ(0, std::memcmp(buf, "abc\0de", 6));
  EXPECT_EQ(0, okivOsReadFile(f, buf, sizeof buf));
  EXPECT_EQ(0, okivOsCloseFile(f));
  EXPECT_EQ(nullptr, okivOsOpenFile((dir.path() + "/no/such").c_str(), "rb"));
  EXPECT_EQ(-1, okivOsCloseFile(nullptr));
}

TEST(HostFacts, SigpipeDoesNotEndTheProcess) {
  ASSERT_EQ(0, libkivOsInit());
  // By default SIGPIPE ends the process, so reaching the comparison at all is the proof; the init
  // call must come first.
  EXPECT_EQ(0, raise(SIGPIPE));
  EXPECT_EQ(0, libkivOsUninit());
}
