// Rescan notifier, time synchronisation, clock mode, configuration file and
// device filter, and the OS boot-disk guard with its device lists, against
// the simulator and fixed platform paths served from a per-test folder.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "common/testing/temp_dir.h"
#include "hvraid_oscheck.h"
#include "pauses.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// Each test gets its own folder in place of the file system root: write() and read() take the
// absolute path the library uses and put root_ in front of it. A test first lays out files,
// programs and adapters, then calls HV_API_Initialize(), and looks at the simulator or the files
// afterwards.
class PlatformTest : public hvtest::Fixture {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("hvt_platform_XXXXXX");
    // mkdtemp fills in the X's of the template in place, so root_ can be taken from it only
    // afterwards.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // mkdir makes one level at a time, so /etc has to come before /etc/sysconfig. /etc/havrest is
    // left out: the configuration tests expect the library to create it or make it themselves.
    for (const char* d : {"/etc", "/etc/sysconfig", "/sbin", "/proc"}) ::mkdir((root_ + d).c_str(), 0755);
    sim().reset(root_);
  }
  // The library is shut down before its folder goes, so that HV_API_Finalize() still finds the
  // files it was started with.
  void TearDown() override {
    HV_API_Finalize();
    std::string cmd = "rm -rf '" + root_ + "'";
    (void)!std::system(cmd.c_str());
  }
  void write(const std::string& rel, const std::string& text, mode_t mode = 0644) {
    // The unnamed stream is destroyed at the end of this statement, so the text is on file before
    // the mode is set. The mode needs its own call because a stream creates files without execute
    // permission, which the ESXi scripts need. Missing parent folders are not created.
    std::ofstream(root_ + rel) << text;
    ::chmod((root_ + rel).c_str(), mode);
  }
  std::string read(const std::string& rel) {
    std::ifstream in(root_ + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The ESXi programs: boot UUID, then the device map.
  void esxi(const std::string& uuid, const std::string& map, int infoExit = 0) {
    // The UUID is printed before the exit status is given, so a nonzero infoExit makes a program
    // that fails with good-looking output. The text stands in single quotes in the script and must
    // not contain one.
    write("/sbin/esxcfg-info", "#!/bin/sh\nprintf '%s\\n' '" + uuid + "'\nexit " + std::to_string(infoExit) + "\n",
          0755);
    // The quoted EOF keeps the shell from expanding anything in the map, so it is printed exactly
    // as given.
    write("/sbin/esxcfg-scsidevs", "#!/bin/sh\ncat <<'EOF'\n" + map + "\nEOF\n", 0755);
  }
  // The model is shared with the simulated node: a test can fill in disks, blocks and virtual
  // disks after this call and read back what the library sent, such as timeStamps.
  std::shared_ptr<hvsim::DiskModel> adapter(const std::string& name, uint32_t features, uint8_t tag = 0) {
    InfoSpec s;
    s.features = features;
    s.tag = tag;
    auto n = sim().addAdapter(name, Form::Havrest48xx, s);
    n->model = std::make_shared<hvsim::DiskModel>();
    nodes_.push_back(n);
    return n->model;
  }
  static hvsim::SimDisk disk(uint16_t id, const std::string& serial) {
    hvsim::SimDisk d;
    d.id = id;
    d.serial = serial;
    return d;
  }
  std::string root_;
  // In the order of the adapter() calls. A test that resets the simulator midway has to clear this
  // too, or nodes_[0] would still be the adapter of the earlier round.
  std::vector<std::shared_ptr<hvsim::Node>> nodes_;
};

// ---------------- clock mode ----------------

TEST_F(PlatformTest, ClockModeTable) {
  // A null text means no file at all. The answers are 0 for a clock in UTC, 1 for local time and 2
  // for undecided; a setting right behind a '#' does not count. With both settings present,
  // HWCLOCK="-u" wins over the UTC=false after it.
  struct {
    const char* text;
    uint32_t answer;
  } cases[] = {
      {nullptr, 2},
      {"", 2},
      {"HWCLOCK=\"-u\"\n", 0},
      {"HWCLOCK=\"--localtime\"\n", 1},
      {"#HWCLOCK=\"-u\"\nHWCLOCK=\"--localtime\"\n", 1},
      {"#UTC=true\nUTC=false\n", 1},
      {"HWCLOCK=\"-u\"\nUTC=false\n", 0},
      {"UTC=true", 2 - 2},
      {"ZONE=Europe\n  UTC=false  # comment\n", 1},
      {"#UTC=true #UTC=false\n", 2},
      {"# x UTC=true\n", 0},  // the character right before the match decides
      {"\x01\x02\xff\xfe garbage\n\n\n", 2},
  };
  for (auto& c : cases) {
    ::unlink((root_ + "/etc/sysconfig/clock").c_str());
    // The file of the row before was unlinked above, so the row without text really runs without a
    // file.
    if (c.text) write("/etc/sysconfig/clock", c.text);
    EXPECT_EQ(ScanUTCStatus(), c.answer) << (c.text ? c.text : "(no file)");
    EXPECT_EQ(UTCStatus_Init(), c.answer);
  }
  // a line far longer than the reader's line: still read in pieces, no crash
  std::string longLine(5000, 'x');
  write("/etc/sysconfig/clock", longLine + "UTC=false\n");
  EXPECT_EQ(ScanUTCStatus(), 1u);
  // The last UTCStatus_Init() ran on the garbage row and answered 2. The scan just above answered
  // 1 and the variable still holds 2, so ScanUTCStatus() returns its answer without storing it.
  EXPECT_EQ(UTCStatus, 2u);
}

// ---------------- configuration file and filter ----------------

TEST_F(PlatformTest, ConfigurationFileFormat) {
  HV_CONFIG_FILE* c = ConfigFileClass();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->stream, nullptr);
  EXPECT_EQ(std::string(c->path), "/etc/havrest/cli/hvcli.ini");
  EXPECT_EQ(c->gotoSection(c, "Ada", "0"), 0);
  EXPECT_EQ(c->setKeyInt(c, "Rate", 5), 0);
  // Section and key are joined by a dash into the header. The number is right-aligned in ten
  // columns, enough for the largest 32-bit value (4294967295), so a later number can overwrite it
  // without moving the rest of the file.
  EXPECT_EQ(read("/etc/havrest/cli/hvcli.ini"), "[Ada-0]\nRate=         5");
  uint32_t v = 0;
  // The return values differ in sense: getKeyInt gives 1 for a key that was found and 0 for a
  // missing one, while gotoSection and setKeyInt give 0 on success.
  EXPECT_EQ(c->getKeyInt(c, "Rate", &v), 1);
  EXPECT_EQ(v, 5u);
  EXPECT_EQ(c->gotoSection(c, "Ada", "1"), 0);
  EXPECT_EQ(c->setKeyInt(c, "Rate", 4000000000u), 0);
  EXPECT_EQ(c->getKeyInt(c, "Missing", &v), 0);
  // a key of another section is not found (the search stops at the next header)
  EXPECT_EQ(c->gotoSection(c, "Ada", "0"), 0);
  EXPECT_EQ(c->getKeyInt(c, "Other", &v), 0);
  EXPECT_EQ(c->setKeyInt(c, "Rate", 77), 0);  // same length: in place
  EXPECT_EQ(c->setKeyInt(c, "Speed", 1), 0);  // new key: inside its own section
  // 77 took the place of 5 within the same ten columns, and Speed went in front of the blank line
  // that separates the sections, not to the end of the file.
  EXPECT_EQ(read("/etc/havrest/cli/hvcli.ini"),
            "[Ada-0]\nRate=        77\nSpeed=         1\n\n[Ada-1]\nRate=4000000000");
  EXPECT_EQ(c->gotoSection(c, "Ada", "1"), 0);
  EXPECT_EQ(c->getKeyInt(c, "Rate", &v), 1);
  EXPECT_EQ(v, 4000000000u);
  // Speed was added to Ada-0 only, so from Ada-1 it must stay unknown.
  EXPECT_EQ(c->getKeyInt(c, "Speed", &v), 0);
  c->destructor(c);
}

TEST_F(PlatformTest, ConfigurationFoldersAreOpenToEveryProcess) {
  // The umask belongs to the whole process, so it is fixed only around the call that creates the
  // folders and put back before the first check that could leave the test.
  mode_t old = ::umask(022);
  HV_CONFIG_FILE* c = ConfigFileClass();
  ::umask(old);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->stream, nullptr);
  c->destructor(c);
  for (const char* d : {"/etc/havrest", "/etc/havrest/cli"}) {
    SCOPED_TRACE(d);
    struct stat st;
    // SetUp makes neither folder, so both modes come from ConfigFileClass(). The stat goes to the
    // real path under root_, past the library.
    ASSERT_EQ(::stat((root_ + d).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
  }
}

TEST_F(PlatformTest, ConfigurationRewriteKeepsOtherObjectsAndMode) {
  ::mkdir((root_ + "/etc/havrest").c_str(), 0755);
  ::mkdir((root_ + "/etc/havrest/cli").c_str(), 0755);
  write("/etc/havrest/cli/hvcli.ini", "[A-1]\nName = x\nRate=1\nText=\"a b\"\n\n[B-2]\nRate=2\n", 0640);
  HV_CONFIG_FILE* a = ConfigFileClass();
  // Two objects over one file, each in its own section. Both have chosen their section before the
  // first change, so a position remembered by b would be out of date once a rewrites the file.
  HV_CONFIG_FILE* b = ConfigFileClass();
  ASSERT_EQ(a->gotoSection(a, "A", "1"), 0);
  ASSERT_EQ(b->gotoSection(b, "B", "2"), 0);
  uint32_t v = 0;
  EXPECT_EQ(a->getKeyInt(a, "Name", &v), 0);  // "Name " is not "Name"
  char text[8];
  EXPECT_EQ(a->getKeyStr(a, "Text", text, sizeof text), 1);
  // The quotes and the blank inside them are both dropped on reading.
  EXPECT_STREQ(text, "ab");
  char tiny[2];
  // A value too long for the buffer still counts as found: of the two bytes one holds the 'a' and
  // the other the terminator.
  EXPECT_EQ(a->getKeyStr(a, "Text", tiny, sizeof tiny), 1);
  EXPECT_STREQ(tiny, "a");                     // always terminated
  // "Rate=1" has 6 characters and its replacement 15, so everything behind it, the [B-2] section
  // included, moves by 9 bytes.
  EXPECT_EQ(a->setKeyInt(a, "Rate", 123), 0);  // a longer line: the rest moves
  EXPECT_EQ(b->getKeyInt(b, "Rate", &v), 1);   // the other object still finds its key
  EXPECT_EQ(v, 2u);
  EXPECT_EQ(b->setKeyInt(b, "Rate", 9), 0);
  EXPECT_EQ(read("/etc/havrest/cli/hvcli.ini"),
            "[A-1]\nName = x\nRate=       123\nText=\"a b\"\n\n[B-2]\nRate=         9\n");
  struct stat st;
  ASSERT_EQ(::stat((root_ + "/etc/havrest/cli/hvcli.ini").c_str(), &st), 0);
  // The file was written with 0640 above, and both rewrites have to leave that mode as it was.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  a->destructor(a);
  b->destructor(b);
}

TEST_F(PlatformTest, DeviceFilterTable) {
  // Type 1 passes only what is listed and type 2 only what is not; any other type, here 7, is
  // taken as 0 and passes everything. With both lists under type 1 a device has to match both:
  // 8086/4858 fails on its device id. Ids are hexadecimal, and empty or unreadable entries such as
  // "zz" are skipped. Only the low 16 bits of the device count, so 0x14857 is treated as 0x4857.
  struct {
    const char* file;
    uint32_t type;
    std::vector<std::tuple<uint16_t, uint32_t, int>> checks;
  } cases[] = {
      {"", 0, {{0x1234, 0x5678, 1}}},
      {"[Filter-]\nType=1\nVendor=e7d3\n", 1, {{0xE7D3, 0x1, 1}, {0x8086, 0x1, 0}}},
      {"[Filter-]\nType=2\nDevice=4857\n", 2, {{0x1111, 0x4857, 0}, {0x1111, 0x14857, 0}, {0x1111, 0x4858, 1}}},
      {"[Filter-]\nType=1\nVendor=e7d3,8086\nDevice=4857\n", 1, {{0x8086, 0x4857, 1}, {0x8086, 0x4858, 0}}},
      {"[Filter-]\nType=7\nVendor=e7d3\n", 0, {{0x8086, 0, 1}}},
      {"[Filter-]\nType=2\nVendor=\" e7d3 , ,zz,8086\"\n", 2, {{0xE7D3, 0, 0}, {0x8086, 0, 0}, {0x1000, 0, 1}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string cmd = "rm -rf '" + root_ + "/etc/havrest'";
    (void)!std::system(cmd.c_str());
    // An empty text leaves the file out, so that row tests the defaults.
    if (*c.file) {
      ::mkdir((root_ + "/etc/havrest").c_str(), 0755);
      ::mkdir((root_ + "/etc/havrest/cli").c_str(), 0755);
      write("/etc/havrest/cli/hvcli.ini", c.file);
    }
    // A new object for each row, because the file has to be in place before the settings are read.
    HV_GLOBAL_SETTING* g = GlobalSettingClass();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->type, c.type);
    for (auto& [vendor, device, pass] : c.checks)
      EXPECT_EQ(g->pass(g, vendor, device), pass) << vendor << "/" << device;
    // This destructor takes the address of the pointer and sets it to null, unlike that of the
    // configuration file, which takes the object itself.
    g->destructor(&g);
    EXPECT_EQ(g, nullptr);
  }
  // twenty vendor ids keep the first sixteen
  std::string ids;
  for (int i = 1; i <= 20; ++i) ids += (i > 1 ? "," : "") + std::to_string(1000 + i);
  // write() creates no folders; these are still there from the last row of the table.
  write("/etc/havrest/cli/hvcli.ini", "[Filter-]\nType=1\nVendor=" + ids + "\n");
  HV_GLOBAL_SETTING* g = GlobalSettingClass();
  EXPECT_EQ(g->vendorCount, 16);
  // The ids run from "1001" to "1020" and are read as hexadecimal, so the sixteenth, "1016",
  // becomes 0x1016 and the last four are dropped.
  EXPECT_EQ(g->vendors[15], 0x1016);
  g->destructor(&g);
  uint16_t list[3] = {1, 2, 3};
  EXPECT_EQ(isInList(3, 3, list), 1);
  EXPECT_EQ(isInList(2, 3, list), 0);
  uint8_t out = 0;
  // With 1 as first argument, 3 is under the limit of 5 and is kept, while 6 is over it and
  // becomes 9. With 0 the same 3 gives 7.
  inter_MapRateWhenInit(1, &out, 3, 5, 9, 7);
  EXPECT_EQ(out, 3);
  inter_MapRateWhenInit(1, &out, 6, 5, 9, 7);
  EXPECT_EQ(out, 9);
  inter_MapRateWhenInit(0, &out, 3, 5, 9, 7);
  EXPECT_EQ(out, 7);
}

TEST_F(PlatformTest, FileHelpers) {
  write("/etc/sysconfig/data", "0123456789");
  int fd = ::open((root_ + "/etc/sysconfig/data").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(APIGetFileLen(fd), 10);
  EXPECT_EQ(APIFileSeek(fd, 4, SEEK_SET), 4);
  char buf[16];
  int64_t got = 0;
  // More is asked for than the file has left: from offset 4 of 10 bytes only 6 remain. A short
  // read is no error.
  EXPECT_EQ(APIReadFromFile(fd, buf, sizeof buf, &got), 0);
  EXPECT_EQ(got, 6);
  ::close(fd);
  // A failed read returns 0 as well; only the count of -1 tells it from a good one, so a caller
  // has to look at the count.
  EXPECT_EQ(APIReadFromFile(-1, buf, 4, &got), 0);
  EXPECT_EQ(got, -1);
}

// ---------------- time synchronisation and notifier ----------------

TEST_F(PlatformTest, TimeStampsGoOnlyToAdaptersThatKeepTime) {
  // Bit 13 of the features marks an adapter that keeps time; the second adapter, without it, must
  // get no time stamp.
  auto keeps = adapter("sg0", 1u << 13);
  auto not_ = adapter("sg1", 0);
  esxi("", "");
  uint64_t before = inter_HV_Get_NOW();
  ASSERT_EQ(HV_API_Initialize(), 0u);
  ASSERT_EQ(keeps->timeStamps.size(), 1u);
  EXPECT_TRUE(not_->timeStamps.empty());
  // A reference into timeStamps, which the rescan below makes longer, so it must not be used after
  // that call.
  const std::vector<uint8_t>& r = keeps->timeStamps[0];
  ASSERT_EQ(r.size(), 36u);
  EXPECT_EQ(r[0], 0xA4);
  EXPECT_EQ(r[1], 0x0F);
  EXPECT_EQ(r[9], 0x10);
  EXPECT_EQ(wire::getLe16(&r[16]), 16);
  // The time is 48 bits in three words, the highest word first but each word little-endian.
  // 0x65A1B2C3 would be sent as 00 00, A1 65, C3 B2.
  uint64_t t =
      (uint64_t(wire::getLe16(&r[24])) << 32) | (uint64_t(wire::getLe16(&r[26])) << 16) | wire::getLe16(&r[28]);
  EXPECT_GE(t, before);
  // The upper bound leaves room for a slow initialisation between reading the clock and the stamp
  // being made.
  EXPECT_LE(t, before + 5);
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  EXPECT_EQ(keeps->timeStamps.size(), 2u);  // again at the rescan
}

// The notifier record and flags, as the library's watcher thread shares
// them: atomic accesses, never plain ones beside its atomics.
uint8_t loadShared(const uint8_t* p) { return __atomic_load_n(p, __ATOMIC_SEQ_CST); }
void storeShared(uint8_t* p, uint8_t v) { __atomic_store_n(p, v, __ATOMIC_SEQ_CST); }

// rec[0] counts the participants, rec[1] the answers, and rec[3] is 1 while a request is open; the
// request closes when the answers reach the participants. Each step starts from the state the one
// before left, so their order cannot be changed.
TEST_F(PlatformTest, NotifierWatcherRules) {
  adapter("sg0", 0);
  esxi("", "");
  ASSERT_EQ(HV_API_Initialize(), 0u);
  HV_RESCAN_NOTIFY* n = gAdapterManagement->getScaner(gAdapterManagement);
  ASSERT_NE(n, CreateDefaultReScanNotify());
  EXPECT_EQ(loadShared(&n->enabled), 0);  // disabled until the first rescan
  uint8_t* rec = static_cast<uint8_t*>(n->memory->getMemory(n->memory));
  EXPECT_EQ(loadShared(&rec[0]), 1);
  // The watcher's round is one second counted in 10 ms pauses. Its rounds
  // here are counted, not waited for: with its pauses recorded it goes round
  // at once, and what it must do is waited for by its rounds' count (the
  // bound a few rounds) instead of by the clock.
  const pthread_t watcher = pthread_t(n->watcher);
  // Returns when the condition holds, when the watcher has paused for the given rounds (5 rounds
  // are 5000000 microseconds, or 500 pauses), or after 20 real seconds should it hang. It does not
  // tell which, so the callers check the condition again afterwards.
  auto withinRounds = [&](unsigned rounds, const std::function<bool()>& done) {
    hvtest::recordPauses(true);
    const auto start = std::chrono::steady_clock::now();
    while (!done() && hvtest::pausedUs(watcher) < rounds * 1000000ull &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20))
      std::this_thread::yield();
    hvtest::recordPauses(false);
  };
  // an open request starts no rescan while disabled: not in two whole rounds
  storeShared(&rec[0], 2);
  storeShared(&rec[3], 1);
  // This waits for what must not happen: a wrong rescan ends the wait early, and a correct watcher
  // uses up both rounds.
  withinRounds(2, [] { return HV_API_GetRescanCount(0) != 0; });
  EXPECT_EQ(HV_API_GetRescanCount(0), 0);
  // the first rescan enables the notifier and sends: the sender counts itself
  storeShared(&rec[3], 0);
  // The request byte was put back to 0 first, so the 1 found below can only come from this
  // rescan's own send.
  EXPECT_EQ(HV_API_RescanAdapter(), 0u);
  EXPECT_EQ(HV_API_GetRescanCount(0), 1);
  EXPECT_EQ(loadShared(&rec[3]), 1);
  EXPECT_EQ(loadShared(&rec[1]), 1);
  EXPECT_EQ(loadShared(&n->busy), 1);
  // a send while busy changes nothing
  storeShared(&rec[2], 9);
  n->send(n, 0);
  EXPECT_EQ(loadShared(&rec[2]), 9);
  // the other participant answers: the request closes
  storeShared(&rec[1], 2);
  // The bytes are loaded one by one while the watcher may be between two of its stores, so all
  // three are waited for together before they are checked.
  withinRounds(5, [&] { return loadShared(&rec[3]) == 0 && loadShared(&rec[1]) == 0 && loadShared(&n->enabled) == 1; });
  EXPECT_EQ(loadShared(&rec[3]), 0);
  EXPECT_EQ(loadShared(&rec[1]), 0);
  EXPECT_EQ(loadShared(&n->enabled), 1);
  // a request of another process: this one rescans within a round or so
  storeShared(&rec[3], 1);
  storeShared(&rec[1], 1);
  withinRounds(5, [&] {
    // The one answer posted above stands for the process that asked. The answer of this one makes
    // it 2, equal to rec[0], so the request closes without further help.
    return HV_API_GetRescanCount(0) == 2 && loadShared(&rec[3]) == 0 && loadShared(&rec[1]) == 0 &&
           loadShared(&n->enabled) == 1;
  });
  EXPECT_EQ(HV_API_GetRescanCount(0), 2);
  // it answered, which completed the two participants: the request is closed
  EXPECT_EQ(loadShared(&rec[3]), 0);
  EXPECT_EQ(loadShared(&rec[1]), 0);
  EXPECT_EQ(loadShared(&n->enabled), 1);
}

TEST_F(PlatformTest, NotifierClosesAnUnansweredRequestAfterThirtyRounds) {
  adapter("sg0", 0);
  esxi("", "");
  ASSERT_EQ(HV_API_Initialize(), 0u);
  HV_RESCAN_NOTIFY* n = gAdapterManagement->getScaner(gAdapterManagement);
  uint8_t* rec = static_cast<uint8_t*>(n->memory->getMemory(n->memory));
  storeShared(&rec[0], 3);  // three participants; nobody else answers
  // Enabled directly rather than by a rescan, so the rescan count is still 0 and no request has
  // been sent when the test posts its own.
  n->enable(n);
  // The answer count is set before the request is opened, so the watcher cannot see an open
  // request with the old count. Its own answer makes 2 of 3, which leaves only the round limit to
  // close it.
  storeShared(&rec[1], 1);
  storeShared(&rec[3], 1);
  // The watcher's one-second rounds are counted, not waited for, from the
  // request posted to the request closed: rounds on either side of it would
  // pass in no time at all whenever this thread is held up.
  hvtest::recordPauses(true, &rec[3]);
  auto start = std::chrono::steady_clock::now();
  while (loadShared(&rec[3]) && std::chrono::steady_clock::now() - start < std::chrono::seconds(40))
    std::this_thread::yield();
  uint64_t rounds = hvtest::pausedUs(pthread_t(n->watcher)) / 1000000u;
  hvtest::recordPauses(false);
  EXPECT_EQ(loadShared(&rec[3]), 0);
  // About thirty, with two rounds to spare each way, since the request may be posted or closed in
  // the middle of a round.
  EXPECT_GE(rounds, 28u);
  EXPECT_LE(rounds, 32u);
  EXPECT_EQ(HV_API_GetRescanCount(0), 1);  // it answered once itself
}

// ---------------- OS boot-disk guard ----------------

const char* kUuid = "5f3a1b2c-0000-1111-2222-000c29aabbcc";

// The guard goes from the boot UUID to the mapped device, from there to its serial page, and
// compares that serial with the adapter's disks and virtual disks. Expected are 159 for a free
// boot disk, 158 for the boot virtual disk or a member of it, and 0 where nothing matches or the
// boot device stays unknown.
TEST_F(PlatformTest, BootDiskGuardTable) {
  struct Case {
    const char* what;
    std::string uuid;
    int infoExit;
    std::string bootSerial;  // serial page of the boot device
    bool failRaidRead;
    uint8_t kind;
    uint16_t id;
    HV_STATUS expect;
  };
  const std::string blanks20(20, ' ');
  const Case cases[] = {
      {"free boot disk", kUuid, 0, "   SER13" + blanks20, false, 1, 13, 159},
      {"free boot disk, serial without padding", kUuid, 0, "  SER13", false, 1, 13, 159},
      {"free boot disk, serial padded shorter", kUuid, 0, "SER13  ", false, 1, 13, 159},
      {"boot disk whose serial only starts alike", kUuid, 0, "SER130", false, 1, 13, 0},
      {"another free disk", kUuid, 0, "   SER13" + blanks20, false, 1, 10, 0},
      {"member of the boot virtual disk", kUuid, 0, "8967452301efcdab", false, 1, 14, 158},
      {"the boot virtual disk", kUuid, 0, "8967452301efcdab", false, 0, 0, 158},
      {"esxcfg-info fails", kUuid, 1, "   SER13" + blanks20, false, 1, 13, 0},
      {"empty boot UUID", "", 0, "   SER13" + blanks20, false, 1, 13, 0},
      {"all-blank serial page", kUuid, 0, std::string(40, ' '), false, 1, 13, 0},
      {"failed RAID status read", kUuid, 0, "   SER13" + blanks20, true, 1, 13, 9},
      {"disk with an empty serial", kUuid, 0, "   SER13" + blanks20, false, 1, 12, 0},
      {"unknown kind", kUuid, 0, "   SER13" + blanks20, false, 7, 13, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows differ in what the library reads at its start, so it is shut down before the
    // simulator is reset and initialised again for each row.
    HV_API_Finalize();
    sim().reset(root_);
    nodes_.clear();
    auto m = adapter("sg0", 0, 1);
    m->disks = {disk(10, "SER10"), disk(12, ""), disk(13, "SER13"), disk(14, "SER14")};
    // Twenty zero bytes, a serial field that is present but empty; it must not match any device.
    m->disks[1].serial.assign(20, '\0');
    m->disks[3].raidFlags = 0x02;
    // Block 3 ties disk 14 to virtual disk 0: the disk lists it, the block names both, and the
    // virtual disk lists it again. That makes disk 14 the member asked about in the table.
    m->disks[3].blockIds = {3};
    hvsim::SimBlock b;
    b.id = 3;
    b.disk = 14;
    b.vd = 0;
    b.size = 100;
    m->blocks = {b};
    hvsim::SimVD v;
    v.id = 0;
    v.members = 1;
    v.blocks = {3};
    // The device reports these bytes with the two digits of each exchanged: 98 76 54 32 becomes
    // "89674523", and the whole gives the "8967452301efcdab" of the table.
    const uint8_t guid[8] = {0x98, 0x76, 0x54, 0x32, 0x10, 0xFE, 0xDC, 0xBA};
    std::memcpy(v.guid, guid, 8);
    m->vds = {v};
    if (c.failRaidRead) {
      hvsim::Reply bad;
      bad.status = 9;
      // The status 9 has to come back from the guard unchanged, not be taken for a disk without an
      // operating system.
      nodes_[0]->scripted[0xF10E] = bad;
    }
    sim().addOsDisk("naa.6000", c.bootSerial);
    sim().addOsDisk("naa.7000", "OTHER");
    // The other device stands first in the map, so the guard has to pick the line by its UUID. The
    // map names partition 3, while the simulated disk is naa.6000 without the suffix.
    esxi(c.uuid,
         "naa.7000:1  /vmfs/devices/disks/naa.7000:1  other-uuid\nnaa.6000:3  /vmfs/devices/disks/naa.6000:3  " +
             std::string(kUuid),
         c.infoExit);
    ASSERT_EQ(HV_API_Initialize(), 0u);
    EXPECT_EQ(HV_DiskHasOS(0, c.kind, 1, &c.id), c.expect);
  }
  // Many rows expect 0, which a guard that asks nothing would also return; this shows that the
  // programs were run.
  EXPECT_FALSE(sim().programRuns().empty());
}

TEST_F(PlatformTest, GuardWithoutScannerAndNoFilesInTmp) {
  const uint16_t id = 1;
  EXPECT_EQ(HV_DiskHasOS(0, 1, 1, &id), 1u);  // no scanner before initialise
  EXPECT_EQ(HV_DiskHasOS(0, 0, 1, &id), 1u);
  adapter("sg0", 0);
  esxi(kUuid, "naa.6000:3 x " + std::string(kUuid));
  ASSERT_EQ(HV_API_Initialize(), 0u);
  struct stat st;
  for (const char* f : {"/tmp/bootUUID", "/tmp/fileMap", "/tmp/diskList"}) {
    if (::stat(f, &st) == 0) {
      // This is the real /tmp, where an older file of that name may lie, so only a change within
      // the last five seconds counts as written.
      EXPECT_LT(st.st_mtime, std::time(nullptr) - 5) << f << " was written";
    }
  }
}

TEST_F(PlatformTest, SerialPageLengthRules) {
  // Three blanks, 36 letters and digits and an X make 40 characters. The original number keeps the
  // first 33 of them; the trimmed one ends after the 32nd, which leaves 29 behind the blanks.
  std::string forty = "   " + std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") + "X";
  struct {
    const char* what;
    std::string bytes;
    int lengthField;  // -1: the serial's length
    int ret;
    std::string serial;
    size_t rawLength;
  } cases[] = {
      {"40 bytes, three blanks", forty, -1, 1, forty.substr(3, 29), 33},
      {"short", "  AB", -1, 1, "AB", 4},
      {"all blanks", "    ", -1, 0, "", 4},
      {"length beyond the bytes read", "ABCDEF", 200, 1, "ABCDEF", 6},
      {"not a serial page", "ABC", -2, 0, "", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim().reset(root_);
    auto n = sim().addOsDisk("naa.s", c.bytes);
    // Byte 3 of the page is its length. At 200 it promises more than the 6 bytes that follow, and
    // only those may be used.
    if (c.lengthField >= 0) n->serialPage[3] = uint8_t(c.lengthField);
    // Byte 1 is the page code; with another code the reply must be refused, and both strings stay
    // empty.
    if (c.lengthField == -2) n->serialPage[1] = 0x83;
    VmwareSystemDiskCreator creator("/dev/disks/naa.s");
    EXPECT_EQ(creator.getRet(), c.ret);
    EXPECT_EQ(std::string(creator.getSerialNumber()), c.serial);
    EXPECT_EQ(std::strlen(creator.getOriginalNumber()), c.rawLength);
    EXPECT_TRUE(n->protocolErrors.empty());
  }
  sim().reset(root_);
  sim().addOsDisk("naa.t", "  XYZ");
  int fd = ::open("/dev/disks/naa.t", O_RDWR);
  char raw[81];
  EXPECT_EQ(get_serial_num_of_SATA_SAS_disk(fd, raw, sizeof raw), 0);
  EXPECT_STREQ(raw, "  XYZ");
  ::close(fd);
  EXPECT_EQ(get_serial_num_of_SATA_SAS_disk(-1, raw, sizeof raw), 162);
  EXPECT_EQ(SystemDiskCreator("/dev/disks/none"), nullptr);
  uint8_t ld[312] = {0};
  ld[6] = 5;
  ld[9] = 0x01;
  ld[10] = 0x23;
  VDIdentification vd(ld);
  // The eight identity bytes start at offset 9, each written with its low digit first: 0x01 gives
  // "10", 0x23 gives "32", and the six zero bytes the rest.
  EXPECT_EQ(std::string(vd.serial()), "1032000000000000");
}

TEST_F(PlatformTest, SerialMatchingIgnoresPaddingOnBothSides) {
  const std::string pad13(13, ' ');
  // Blanks around either serial do not count. A field shorter than 20 characters must equal the
  // whole device serial, so AUDSER4 is not AUDSER45; one that fills all 20 may have been cut off,
  // so it also matches a longer serial that starts with it.
  struct {
    const char* what;
    std::string field;  // the adapter's 20-byte serial field (NUL-filled when shorter)
    std::string raw;    // the device's serial as reported
    bool equal;
  } cases[] = {
      {"padded both alike", "AUDSER4" + pad13, "AUDSER4" + pad13, true},
      {"device without the padding", "AUDSER4" + pad13, "AUDSER4", true},
      {"device with leading blanks only", "AUDSER4" + pad13, "  AUDSER4", true},
      {"device padded differently", "AUDSER4" + pad13, "   AUDSER4" + std::string(30, ' '), true},
      {"adapter right-justified", pad13 + "AUDSER4", "AUDSER4", true},
      {"short field, NUL-filled", "AUDSER4", "AUDSER4   ", true},
      {"device serial longer than a short field", "AUDSER4" + pad13, "AUDSER45", false},
      {"short field is no prefix", "ABC", "ABCDEFG", false},
      {"full field is a prefix of a longer serial", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSTUVWX", true},
      {"full field equal", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", true},
      {"full field, device differs", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRSX", false},
      {"another serial", "AUDSER4" + pad13, "AUDSER5", false},
      {"blank field matches nothing", std::string(20, ' '), "", false},
      {"empty field matches nothing", "", "ABC", false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t hd[248] = {0};
    // The serial field is at offset 116. The record is zeroed, so a text shorter than 20 bytes is
    // NUL-filled.
    std::memcpy(hd + 116, c.field.data(), c.field.size());
    HDIdentification id(hd);
    size_t blanks = c.raw.find_first_not_of(' ');
    std::string serial = blanks == std::string::npos ? "" : c.raw.substr(blanks);
    SystemDisk disk("/dev/disks/x", serial.c_str(), c.raw.c_str());
    EXPECT_EQ(id.equal(&disk), c.equal);
    // The same answer is expected without the trimmed serial, so the comparison must manage with
    // the raw one alone.
    SystemDisk rawOnly("/dev/disks/y", "", c.raw.c_str());
    EXPECT_EQ(id.equal(&rawOnly), c.equal);
  }
  // a virtual disk's serial is the start of the identity its device reports
  uint8_t ld[312] = {0};
  ld[6] = 5;
  ld[9] = 0x01;
  VDIdentification vd(ld);
  SystemDisk longer("/dev/disks/v", "1000000000000000abcd", "1000000000000000abcd");
  SystemDisk other("/dev/disks/w", "2000000000000000", "2000000000000000");
  // The adapter's side is the 16 digits "1000000000000000"; the four characters the device adds
  // behind them do not matter.
  EXPECT_TRUE(vd.equal(&longer));
  EXPECT_FALSE(vd.equal(&other));
}

TEST_F(PlatformTest, DeviceListsMatchSerialsAndStopAtThirtyTwo) {
  auto m = adapter("sg0", 0, 1);
  for (uint16_t i = 0; i < 40; ++i) {
    m->disks.push_back(disk(uint16_t(100 + i), "DSK" + std::to_string(100 + i)));
    sim().addOsDisk("naa.d" + std::to_string(i), "DSK" + std::to_string(100 + i) + std::string(20, ' '));
  }
  sim().addOsDisk("naa.vml:1", "IGNORED");
  sim().addOsDisk("vml.0100", "IGNORED");
  esxi("", "");
  ASSERT_EQ(HV_API_Initialize(), 0u);
  HV_ADAPTER* a = gAdapterManagement->getAdapter(gAdapterManagement, 0);
  // Room for 32 entries of 132 bytes, each a two-byte disk id followed by the device path.
  std::vector<uint8_t> entries(32 * 132, 0);
  // Starts at 9 so that the 0 checked below must have been written by the call.
  uint8_t count = 9;
  EXPECT_EQ(DeviceListMNT_getHDDeviceMaps(a, entries.data(), &count), 0u);
  EXPECT_EQ(count, 0);  // empty until a change call searches
  EXPECT_EQ(DeviceListMNT_getHDDeviceMaps(a, entries.data(), nullptr), 1u);
  EXPECT_EQ(DeviceListMNT_getHDDeviceMaps(nullptr, entries.data(), &count), 1u);
  DeviceListMNT_HDChange(0);
  EXPECT_EQ(DeviceListMNT_getHDDeviceMaps(a, entries.data(), &count), 0u);
  ASSERT_EQ(count, 32);
  EXPECT_EQ(wire::getLe16(&entries[0]), 100);
  EXPECT_STREQ(reinterpret_cast<char*>(&entries[2]), "/dev/disks/naa.d0");
  // The last entry that fits is number 31, disk 100 + 31; disks 132 to 139 are left out although
  // their devices were found.
  EXPECT_EQ(wire::getLe16(&entries[31 * 132]), 131);
  EXPECT_EQ(sysList.getList().size(), 40u);  // partitions and vml links left out
  // a reply whose next index does not move: the walk stops after one page
  m->repeatNext = 0;
  DeviceListMNT_HDChange(0);
  EXPECT_EQ(DeviceListMNT_getHDDeviceMaps(a, entries.data(), &count), 0u);
  // One page holds 16 disks. The count falls from 32 to 16, so a new search replaces the old map
  // rather than adding to it.
  EXPECT_EQ(count, 16);
  DeviceListMNT_VDChange(0);
  EXPECT_EQ(DeviceListMNT_getVDDeviceMaps(a, entries.data(), &count), 0u);
  EXPECT_EQ(count, 0);
}

}  // namespace
