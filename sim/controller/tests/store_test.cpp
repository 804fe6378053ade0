// The state store: saves only what changed, sees other processes' writes,
// keeps uploaded firmware blocks beside the state, loads large values.
#include "sim/controller/area_defaults.h"
#include "sim/controller/controller.h"
#include "sim/controller/flash_image.h"
#include "sim/controller/flash_service.h"

#include "common/byteorder.h"
#include "common/testing/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace kivsim;

namespace {

const std::string kCtl = std::string(KIV_SIM_DIR) + "/kivsimctl";

// Inode and modification time together show a write of either kind: a file put in place by rename
// gets a new inode, one rewritten in place a new time.
struct FileId {
  ino_t ino = 0;
  long sec = 0, nsec = 0;
  bool operator==(const FileId& o) const { return ino == o.ino && sec == o.sec && nsec == o.nsec; }
};

// A path that cannot be read gives the all-zero id, so inode 0 stands for "no file".
FileId idOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec)};
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the raw wait status: 0 means the command exited with 0, but any other exit code has to
// be taken out with WEXITSTATUS.
int shell(const std::string& command) { return std::system(command.c_str()); }

// Opens its own session, so each call reads the log as last saved. The request is Get SEL Entry:
// reservation 0, the record id low byte first, offset 0, and FFh for the whole record. The answer
// is the next record's id (2 bytes), then the 16-byte record.
Bytes selEntry(const std::string& path, uint16_t id) {
  Session session(path);
  Response r = dispatch(session.state(), Request{0x0A, 0x43, {0, 0, uint8_t(id), uint8_t(id >> 8), 0, 0xFF}});
  EXPECT_EQ(r.cc, 0) << id;
  return r.data;
}

class Store : public ::testing::Test {
 protected:
  kivtest::TempDir dir_{"kivsim_store_"};
  // Has to stay below dir_: members are initialised in declaration order and this one uses the
  // folder.
  std::string path_ = dir_ / "state";
};

}  // namespace

TEST_F(Store, ReadsLeaveTheFileAloneAndChangesAreSaved) {
  { Session s(path_); }  // seeds and saves the default
  // Taken after the block above has closed its session, so the seeded file is already on disk.
  FileId seeded = idOf(path_);
  ASSERT_NE(seeded.ino, 0u);
  {
    Session s(path_);
    EXPECT_EQ(dispatch(s.state(), Request{0x0A, 0x40, {}}).cc, 0);  // Get SEL Info changes nothing
    s.state().set("chan.1", s.state().get("chan.1"));               // nor does writing a value again
  }
  EXPECT_EQ(idOf(path_), seeded) << "rewritten although nothing changed";
  {
    Session s(path_);
    s.state().setU("oem.nic_selection", 5);
  }
  EXPECT_FALSE(idOf(path_) == seeded) << "a change was not saved";
  EXPECT_NE(slurp(path_).find("oem.nic_selection=5\n"), std::string::npos);
  {
    Session s(path_);
    Fault f;
    ASSERT_TRUE(Fault::fromText("typed 04 2D - cc C0 1", f));
    // The plan is changed directly in its own member, not through set(), so noticing changed keys
    // alone would miss it.
    s.state().faults.push_back(f);  // a new fault plan is a change too
  }
  EXPECT_NE(slurp(path_).find("fault=typed 04 2D - cc C0 1\n"), std::string::npos);
}

TEST_F(Store, ASessionSeesWhatOthersWroteSince) {
  struct Case {
    const char* what;
    std::string write;   // shell command run between two sessions of this process
    std::string expect;  // the value of "x" the next session reads ("" none)
  } cases[] = {
      {"another process's session", "'" + kCtl + "' --state '" + path_ + "' set x 2", "2"},
      {"the file replaced by hand", "printf 'x=3\\n' > '" + path_ + ".new' && mv '" + path_ + ".new' '" + path_ + "'",
       "3"},
      {"the file removed", "rm '" + path_ + "'", ""},
  };
  // The cases share one file and run in order. Each first puts x back to 1, so the value left by
  // the case before does not matter.
  for (const auto& c : cases) {
    {
      Session s(path_);
      s.state().set("x", "1");
    }
    {
      // Loads x=1 in this process before the outside write; anything kept from this load would
      // show up below as a stale 1.
      Session s(path_);
      EXPECT_EQ(s.state().get("x"), "1") << c.what;
    }
    ASSERT_EQ(shell(c.write), 0) << c.what;
    Session s(path_);
    EXPECT_EQ(s.state().get("x"), c.expect) << c.what;
  }
}

TEST_F(Store, DecodedEventLogFollowsItsChanges) {
  Bytes two = selRecord(1, 0x100, 0x01, 0x30, 0x01, 1, 2, 3);
  Bytes b = selRecord(2, 0x200, 0x04, 0x31, 0x01, 4, 5, 6);
  two.insert(two.end(), b.begin(), b.end());
  {
    Session s(path_);
    s.state().setBytes("sel.entries", two);
  }
  // Reading before the change gives this process a decoded log that could go stale.
  Bytes first = selEntry(path_, 1);
  ASSERT_EQ(first.size(), 18u);
  EXPECT_EQ(Bytes(first.begin() + 2, first.end()), b);
  EXPECT_EQ(first[0], 0xFF);  // the last entry
  Bytes c = selRecord(2, 0x300, 0x08, 0x32, 0x6F, 7, 8, 9);
  {
    Session s(path_);
    // Keeps the first record and swaps the second, so the value stays 32 bytes long and its length
    // gives no hint of the change.
    Bytes changed(two.begin(), two.begin() + 16);
    changed.insert(changed.end(), c.begin(), c.end());
    s.state().setBytes("sel.entries", changed);
    // Read in the same session, after the change.
    Response r = dispatch(s.state(), Request{0x0A, 0x43, {0, 0, 1, 0, 0, 0xFF}});
    EXPECT_EQ(Bytes(r.data.begin() + 2, r.data.end()), c);
  }
  Bytes again = selEntry(path_, 1);
  EXPECT_EQ(Bytes(again.begin() + 2, again.end()), c);
}

TEST_F(Store, FirmwareBlocksGoBesideTheStateAndGoWithReset) {
  const uint32_t sessionId = 7;
  {
    Session s(path_);
    s.state().setU("ipmi.session", sessionId);
    s.state().setU("flash.mode", 1);
    // Session id (4 bytes), offset (4), data (32768), CRC of the data (4) and a last byte left 0:
    // 32781 bytes, with the CRC at 32776.
    Bytes req(4 + 4 + 32768 + 4 + 1, 0);
    wire::putLe32(req.data(), sessionId);
    wire::putLe32(req.data() + 4, 0);  // offset 0, the first half of a 64 KiB sector
    for (size_t i = 0; i < 32768; ++i) req[8 + i] = uint8_t(i * 7);
    // The CRC covers the data only, starts from all ones and is sent complemented.
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < 32768; ++i) reg = crcStep(reg, req[8 + i]);
    wire::putLe32(req.data() + 8 + 32768, ~reg);
    Response r = dispatch(s.state(), Request{flashsvc::kNetFn, flashsvc::kUpgradeBlock, req});
    EXPECT_EQ(r.cc, 0);
  }
  std::string blocks = slurp(blockFilePath(path_));
  // The block file carries 8 bytes ahead of the data, so data byte 3, value 21, sits at file
  // offset 11.
  ASSERT_EQ(blocks.size(), 8u + 32768u);
  EXPECT_EQ(uint8_t(blocks[8 + 3]), uint8_t(3 * 7));
  EXPECT_LT(slurp(path_).size(), 16384u) << "the block went into the state";
  ASSERT_EQ(shell("'" + kCtl + "' --state '" + path_ + "' reset"), 0);
  struct stat st;
  EXPECT_NE(stat(blockFilePath(path_).c_str(), &st), 0) << "reset left the uploaded blocks";
}

TEST_F(Store, LargeValuesLoadFromAFileOrStandardInput) {
  // Linux limits a single argument to 128 KiB, and this is 300000 bytes.
  std::string big(300000, 'A');  // more than one argument may carry
  {
    std::ofstream out(dir_ / "value");
    // The newline ends the line and is not part of the value: the checks below expect exactly the
    // 300000 letters.
    out << big << "\n";
  }
  const std::string ctl = "'" + kCtl + "' --state '" + path_ + "' ";
  struct Case {
    const char* what;
    std::string command;
    int status;
  } cases[] = {
      {"file", ctl + "set-from sel.entries '" + (dir_ / "value") + "'", 0},
      {"standard input", ctl + "set-from sdr.record.0 - < '" + (dir_ / "value") + "'", 0},
      {"missing file", ctl + "set-from x '" + (dir_ / "none") + "' 2>/dev/null", 1},
      {"two lines", "printf 'a\\nb\\n' | " + ctl + "set-from x - 2>/dev/null", 1},
  };
  // In the piped case the shell reports the status of the last command, which is the control
  // program.
  for (const auto& c : cases) EXPECT_EQ(WEXITSTATUS(shell(c.command)), c.status) << c.what;
  Session s(path_);
  EXPECT_EQ(s.state().get("sel.entries"), big);
  EXPECT_EQ(s.state().get("sdr.record.0"), big);
  // Both refused commands aimed at x, so neither may leave a partial value behind.
  EXPECT_FALSE(s.state().has("x"));
}

// The controller's CRC runs agree with the plain byte steps: any length and
// start, the register carried across pieces, and the image CRC leaving out
// offsets 23 and 50-53 of the last block only.
TEST(ImageCrc, RunsAgreeWithTheByteSteps) {
  std::vector<uint8_t> bytes(3 * 65536 + 100);
  // The product alone repeats every 256 bytes; the shifted term alters the pattern every 512.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 131 + 7) ^ (i >> 9));
  // Covers an empty run, odd starts and lengths, and a run from 65531 to 131076 that crosses two
  // 64 KiB boundaries.
  const struct {
    size_t from, n;
  } runs[] = {{0, 0}, {0, 1}, {1, 7}, {3, 64}, {5, 65536}, {65531, 65536 + 9}, {0, 3 * 65536 + 100}};
  for (const auto& r : runs) {
    uint32_t stepped = 0x12345678u;
    for (size_t i = 0; i < r.n; ++i) stepped = kivsim::crcStep(stepped, bytes[r.from + i]);
    EXPECT_EQ(kivsim::crcRun(0x12345678u, bytes.data() + r.from, r.n), stepped) << r.from << " " << r.n;
  }
  // With one block, last is 0 and the head is empty; with three, the same offsets in the first two
  // blocks must still count.
  for (size_t blocks : {1, 3}) {
    const size_t n = blocks * 65536, last = n - 65536;
    uint32_t stepped = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      // Wraps to a huge number while i is below last, so the test of i has to accompany each use
      // of o.
      const size_t o = i - last;
      if (i >= last && (o == 23 || (o >= 50 && o < 54))) continue;
      stepped = kivsim::crcStep(stepped, bytes[i]);
    }
    // imageCrc returns the complemented register, while crcRunSkipping below returns it as it
    // stands.
    EXPECT_EQ(kivsim::imageCrc(bytes.data(), n), ~stepped) << blocks;
    // The running CRC of the head, then the last block: the same value.
    EXPECT_EQ(kivsim::crcRunSkipping(kivsim::crcRun(0xFFFFFFFFu, bytes.data(), last), bytes.data() + last, 65536),
              stepped)
        << blocks;
  }
}
