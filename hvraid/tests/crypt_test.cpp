// Disk encryption, SSD tiering and OS device links, PHY requests and the
// enclosure building blocks, against simulated adapters with encryption and
// tiering records (requests decoded by the simulator's own code).
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "common/testing/temp_dir.h"
#include "cryptmodel.h"
#include "hostlib.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// Checks the library's encryption, tiering, device-link and PHY calls against a simulated adapter,
// by status, by request bytes and by what the simulator stored. The fixture builds a throwaway
// root directory and one node whose disk model and crypt model stay shared with the test, so
// replies can be prepared before a call and received data examined after it. The usual order is
// adapter(), then blocks and model records, then start(), then the calls. A test that needs a
// different adapter finalizes the library and resets the simulator before building again. The
// feature bits here decide which call families the adapter accepts.
constexpr uint32_t kAes = 1u << 12, kSkipOs = 1u << 22, kFs = 1u << 23, kSeg = 1u << 28;
const char* kUuid = "7a1b2c3d-0000-4444-8888-00aabbccddee";

// A whole-list request for count entries.
std::vector<uint8_t> list(uint16_t count, uint32_t entry) { return hvtest::list(1, 0, count, entry); }

// Byte i is seed + 7i modulo 256, so pattern(8, 9) runs 9, 16, 23 up to 58. Neighbouring bytes
// differ, and so do records made from different seeds, which exposes a shifted or swapped record
// in a plain comparison.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7);
  return v;
}

class CryptTest : public hvtest::Fixture {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("hvt_crypt_XXXXXX");
    // mkdtemp replaces the X characters inside tmpl itself, so root_ can take the name only after
    // this call.
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // mkdir creates one level at a time, so /etc has to come before /etc/sysconfig.
    for (const char* d : {"/etc", "/etc/sysconfig", "/sbin", "/proc"}) ::mkdir((root_ + d).c_str(), 0755);
    sim().reset(root_);
    esxi("", "");
  }
  void TearDown() override {
    // The library is shut down while its root still exists; the tree is removed after that.
    HV_API_Finalize();
    std::string cmd = "rm -rf '" + root_ + "'";
    (void)!std::system(cmd.c_str());
  }
  void write(const std::string& rel, const std::string& text, mode_t mode) {
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before the mode changes and before the script is run.
    std::ofstream(root_ + rel) << text;
    ::chmod((root_ + rel).c_str(), mode);
  }
  // The ESXi programs: the boot UUID, then the device map.
  void esxi(const std::string& uuid, const std::string& map) {
    // The UUID sits between single quotes in the script, so it must not contain one itself.
    write("/sbin/esxcfg-info", "#!/bin/sh\nprintf '%s\\n' '" + uuid + "'\n", 0755);
    // Quoting the heredoc word keeps the shell from expanding the map; its text comes out exactly
    // as given, as long as no line of it is EOF.
    write("/sbin/esxcfg-scsidevs", "#!/bin/sh\ncat <<'EOF'\n" + map + "\nEOF\n", 0755);
  }
  // The boot device naa.boot whose serial is serial.
  void bootDisk(const std::string& serial) {
    // Two facts make this the boot device: esxcfg-info prints kUuid, and the device map ties
    // naa.boot to that same UUID. The serial then links the operating system's device to a disk of
    // the adapter.
    sim().addOsDisk("naa.boot", serial);
    esxi(kUuid, "naa.boot:3  /vmfs/devices/disks/naa.boot:3  " + std::string(kUuid));
  }
  // Adapter 0 with the given features and disks on ports 0.. (ids 20..).
  void adapter(uint32_t features, unsigned disks, uint16_t transferKB = 4) {
    InfoSpec s;
    s.features = features;
    // The transfer size limits how many list entries fit in one request: 1 KiB leaves 1024 - 16 =
    // 1008 bytes for entries. Tests pass 1 to force reads of several pages.
    s.maxTransferKB = transferKB;
    s.maxBlock16 = 64;
    node_ = sim().addAdapter("sg0", Form::Havrest48xx, s);
    node_->model = std::make_shared<hvsim::DiskModel>();
    crypt_ = std::make_shared<hvsim::CryptModel>();
    // The node and the fixture share this model, so a test can still alter replies or read stored
    // records once the library is running.
    hvsim::attachCryptModel(node_, crypt_);
    for (unsigned i = 0; i < disks; ++i) {
      hvsim::SimDisk d;
      // Port and id differ by 20 throughout: port 1 holds disk 21 with serial CRY21. Calls that
      // take a port and blocks that name a disk id must be matched through this offset.
      d.id = uint16_t(20 + i);
      d.port = uint8_t(i);
      d.serial = "CRY" + std::to_string(20 + i);
      node_->model->disks.push_back(d);
    }
  }
  // A failed ASSERT here returns from start() alone; the calling test is marked failed but goes
  // on.
  void start() { ASSERT_EQ(HV_API_Initialize(), 0u); }
  // A block of disk id; member: flags with the array-member bit.
  void block(uint16_t id, uint16_t disk, bool member) {
    hvsim::SimBlock b;
    b.id = id;
    b.disk = disk;
    b.size = 4096;
    node_->model->blocks.push_back(b);
    // Bit 1 is the member mark: 0x03 has it and 0x01 does not. Flags are stored by block id, so
    // reusing an id would change the flags of the earlier block.
    crypt_->blockFlags[id] = member ? 0x03 : 0x01;
  }
  // Requests of one class and sub-command that reached the adapter.
  int sent(uint8_t cls, uint8_t sub) {
    int n = 0;
    for (auto& q : node_->log) n += q.cdb[0] == cls && q.cdb[1] == sub;
    return n;
  }
  int sentClass(uint8_t cls) {
    int n = 0;
    for (auto& q : node_->log) n += q.cdb[0] == cls;
    return n;
  }
  // Searches from the newest request backwards and returns a pointer into the log itself, not a
  // copy, or null when nothing matches.
  const hvsim::Request* lastOf(uint8_t cls, uint8_t sub) {
    for (auto it = node_->log.rbegin(); it != node_->log.rend(); ++it)
      if (it->cdb[0] == cls && it->cdb[1] == sub) return &*it;
    return nullptr;
  }
  std::string root_;
  std::shared_ptr<hvsim::Node> node_;
  std::shared_ptr<hvsim::CryptModel> crypt_;
};

// ---------------- encryption ----------------

TEST_F(CryptTest, EveryCallAnswersNotSupportedWithoutTheFeatureBit) {
  // The adapter has a tiering bit but not bit 12, so the test also shows that an unrelated feature
  // does not open the encryption calls.
  adapter(kSeg, 2);
  start();
  std::vector<uint8_t> rec(72, 1), l8 = list(4, 8), l72 = list(2, 72), info(20, 0);
  std::vector<uint8_t> link(40, 0), setting(8, 0);
  // The name beside each closure goes into the trace, so a failure tells which call gave the wrong
  // status.
  const std::pair<const char*, std::function<HV_STATUS()>> calls[] = {
      {"GetEntryInfo", [&] { return HV_AES_GetEntryInfo(0, info.data()); }},
      {"SetLink", [&] { return HV_AES_SetLink(0, link.data()); }},
      {"ClearLink", [&] { return HV_AES_ClearLink(0, 1); }},
      {"SetPortConfig", [&] { return HV_AES_SetPortConfig(0, setting.data()); }},
      {"GetPortConfig", [&] { return HV_AES_GetPortConfig(0, l8.data()); }},
      {"GetEntryConfig", [&] { return HV_AES_GetEntryConfig(0, l72.data()); }},
      {"SetEntryConfig", [&] { return HV_AES_SetEntryConfig(0, rec.data()); }},
      {"VerifyKey", [&] { return HV_AES_VerifyKey(0, rec.data()); }},
      {"ChangePwd", [&] { return HV_AES_ChangePwd(0, rec.data()); }},
      {"ForcePDOnline", [&] { return HV_AES_ForcePDOnline(0, rec.data(), 3, 1); }},
      {"OnlyGetPortInfo", [&] { return HV_AES_OnlyGetPortInfo(0, l8.data()); }},
      {"OnlyGetEntryInfo", [&] { return HV_AES_OnlyGetEntryInfo(0, l8.data()); }},
  };
  for (auto& c : calls) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(c.second(), 19u);
  }
  // The refusal has to come before any request is sent. ForcePDOnline needs its own check below
  // because it travels in the physical-disk class, not the encryption class.
  EXPECT_EQ(sentClass(HV_CLASS_CRYPT), 0);
  EXPECT_EQ(sent(HV_CLASS_PD, 0x0D), 0);
  // a number without adapter: 13 first, also for the lists through the null adapter
  for (auto& c : {std::function<HV_STATUS()>([&] { return HV_AES_SetEntryConfig(3, rec.data()); }),
                  std::function<HV_STATUS()>([&] { return HV_AES_SetPortConfig(3, setting.data()); }),
                  std::function<HV_STATUS()>([&] { return HV_AES_OnlyGetPortInfo(3, l8.data()); }),
                  std::function<HV_STATUS()>([&] { return HV_AES_GetEntryConfig(3, l72.data()); })})
    EXPECT_EQ(c(), 13u);
}

TEST_F(CryptTest, RecordsPassThroughWithTheirRequestBytes) {
  adapter(kAes, 2);
  // Different seeds per record make a reply taken from the wrong table or the wrong slot visible.
  crypt_->entryInfo = pattern(20, 0x40);
  crypt_->entries = {pattern(72, 1), pattern(72, 2), pattern(72, 3)};
  crypt_->portInfo = {pattern(8, 9), pattern(8, 10)};
  crypt_->entrySlots = {pattern(8, 11)};
  start();

  std::vector<uint8_t> info(20, 0);
  EXPECT_EQ(HV_AES_GetEntryInfo(0, info.data()), 0u);
  EXPECT_EQ(info, crypt_->entryInfo);  // the reply reaches the host

  std::vector<uint8_t> key = pattern(72, 0x90);
  EXPECT_EQ(HV_AES_SetEntryConfig(0, key.data()), 0u);
  EXPECT_EQ(crypt_->received.back(), key);
  EXPECT_EQ(HV_AES_ChangePwd(0, key.data()), 0u);
  EXPECT_EQ(lastOf(0xF7, 0x08)->data, key);
  // VerifyKey writes the reply over its record, so it gets a copy; key must stay unchanged for the
  // ForcePDOnline comparison further down.
  std::vector<uint8_t> verify = key;
  EXPECT_EQ(HV_AES_VerifyKey(0, verify.data()), 0u);
  EXPECT_EQ(verify[71], crypt_->verifyMark);  // sent and copied back
  EXPECT_EQ(HV_AES_ForcePDOnline(0, key.data(), 7, 2), 0u);
  const hvsim::Request* f = lastOf(0xF3, 0x0D);
  ASSERT_NE(f, nullptr);
  // The call's arguments 7 and 2 land in bytes 2 and 4, with a 1 between them.
  EXPECT_EQ(f->cdb[2], 7);
  EXPECT_EQ(f->cdb[3], 1);
  EXPECT_EQ(f->cdb[4], 2);
  EXPECT_EQ(f->data, key);

  EXPECT_EQ(HV_AES_ClearLink(0, 5), 0u);
  EXPECT_EQ(lastOf(0xF7, 0x02)->cdb[2], 5);
  EXPECT_EQ(lastOf(0xF7, 0x02)->cdb[15], 1);

  std::vector<uint8_t> entries = list(3, 72);
  EXPECT_EQ(HV_AES_GetEntryConfig(0, entries.data()), 0u);
  // The u16 at offset 6 of a list header is the number of entries returned.
  EXPECT_EQ(wire::getLe16(&entries[6]), 3);
  // Entries follow a 16-byte header, so the second 72-byte entry covers offsets 88 up to 160.
  // Comparing the middle entry catches a wrong entry size that the first one would hide.
  EXPECT_EQ(std::vector<uint8_t>(entries.begin() + 16 + 72, entries.begin() + 16 + 144), crypt_->entries[1]);
  std::vector<uint8_t> ports = list(2, 8), slots = list(1, 8);
  EXPECT_EQ(HV_AES_OnlyGetPortInfo(0, ports.data()), 0u);
  EXPECT_EQ(std::vector<uint8_t>(ports.begin() + 24, ports.end()), crypt_->portInfo[1]);
  EXPECT_EQ(HV_AES_OnlyGetEntryInfo(0, slots.data()), 0u);
  EXPECT_EQ(std::vector<uint8_t>(slots.begin() + 16, slots.end()), crypt_->entrySlots[0]);
  // the entry list asks for 8-byte entries: its request carries 16 + 8 bytes
  EXPECT_EQ(lastOf(0xF7, 0x0A)->data.size(), 24u);
}

TEST_F(CryptTest, PortSettingRefusals) {
  struct Case {
    const char* what;
    uint32_t features;
    uint16_t transferKB;
    unsigned disks;
    int bootIndex;     // disk whose serial is the boot device's; -1 none
    int memberIndex;   // disk that has a member block; -1 none
    int blockPadding;  // foreign blocks listed before the member's
    bool failBlocks;
    bool failDisks;
    uint8_t port;
    HV_STATUS expect;
    bool sentSetting;
  };
  // Refusals are 159 for the boot disk, 13 for an array member, and the adapter's own status when
  // a read fails. In the second row disk 20 is both boot disk and member, yet port 9 is empty, so
  // the setting still goes out. The two rows with a 1 KiB transfer put the deciding entry on a
  // later page, which a check of just the first page would miss.
  const Case cases[] = {
      {"plain disk", kAes, 4, 3, -1, -1, 0, false, false, 1, 0, true},
      {"no disk on the port", kAes, 4, 3, 0, 0, 0, false, false, 9, 0, true},
      {"boot disk", kAes, 4, 3, 1, -1, 0, false, false, 1, 159, false},
      {"boot disk beyond the first page", kAes, 1, 9, 7, -1, 0, false, false, 7, 159, false},
      {"OS check skipped by bit 22", kAes | kSkipOs, 4, 3, 1, -1, 0, false, false, 1, 0, true},
      {"array member", kAes, 4, 3, -1, 2, 0, false, false, 2, 13, false},
      {"member block beyond the first block page", kAes, 1, 3, -1, 2, 40, false, false, 2, 13, false},
      {"membership read fails", kAes, 4, 3, -1, -1, 0, true, false, 1, 9, false},
      {"disk list read fails", kAes, 4, 3, -1, -1, 0, false, true, 1, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh node per case drops the scripted failures, blocks and log of the case before.
    // Finalizing comes first so that the library has let go of the old node when the simulator is
    // reset.
    HV_API_Finalize();
    sim().reset(root_);
    esxi("", "");
    adapter(c.features, c.disks, c.transferKB);
    // The operating system's serial is padded with spaces on both sides while the disk model holds
    // it bare, so the match has to ignore the padding.
    if (c.bootIndex >= 0) bootDisk("   CRY" + std::to_string(20 + c.bootIndex) + std::string(20, ' '));
    // These blocks carry the member bit but belong to disk 999, which the adapter does not have.
    // They must not cause a refusal; they push the real member's block to position 41.
    for (int i = 0; i < c.blockPadding; ++i) block(uint16_t(100 + i), 999, true);
    if (c.memberIndex >= 0) block(7, uint16_t(20 + c.memberIndex), true);
    block(8, 20, false);
    // Scripted replies are keyed by class and sub-command together: 0xF200 is class 0xF2 with
    // sub-command 0x00.
    if (c.failBlocks) node_->scripted[0xF200] = hvsim::Reply{9, {}};
    if (c.failDisks) {
      // Both forms of the disk read are made to fail, because a failure of one alone could be
      // covered by falling back to the other.
      node_->scripted[0xF309] = hvsim::Reply{9, {}};
      node_->scripted[0xF300] = hvsim::Reply{9, {}};
    }
    start();
    std::vector<uint8_t> setting = pattern(8, 0x33);
    setting[0] = c.port;
    EXPECT_EQ(HV_AES_SetPortConfig(0, setting.data()), c.expect);
    // Besides the status, a refused setting must leave no trace at the adapter, including when the
    // refusal comes from a failed read.
    EXPECT_EQ(sent(0xF7, 0x04), c.sentSetting ? 1 : 0);
    if (c.sentSetting) {
      EXPECT_EQ(crypt_->portSettings[c.port], setting);
    }
  }
}

TEST_F(CryptTest, LinksRefuseArrayMembers) {
  adapter(kAes, 3);
  // Disk 21 sits on port 1 and disk 22 on port 2. The second has a block too, but without the
  // member bit, so merely owning a block must not count as membership.
  block(5, 21, true);
  block(6, 22, false);
  start();
  std::vector<uint8_t> link = pattern(40, 0x21);
  // Byte 0 of the link record is the port, from which the disk and its membership are looked up.
  link[0] = 1;  // disk 21: member
  EXPECT_EQ(HV_AES_SetLink(0, link.data()), 13u);
  EXPECT_EQ(isMemberDisk(0, 1), 1);
  link[0] = 2;
  EXPECT_EQ(HV_AES_SetLink(0, link.data()), 0u);
  EXPECT_EQ(isMemberDisk(0, 2), 0);
  EXPECT_EQ(isMemberDisk(0, 9), 0);  // no disk on the port
  EXPECT_EQ(crypt_->links.size(), 1u);
  EXPECT_EQ(crypt_->links[2], link);
  EXPECT_EQ(lastOf(0xF7, 0x01)->cdb[15], 1);
  EXPECT_EQ(HV_AES_SetLink(5, link.data()), 13u);
  node_->scripted[0xF200] = hvsim::Reply{7, {}};
  EXPECT_EQ(HV_AES_SetLink(0, link.data()), 7u);  // a failed read is never "no member"
  // With the block read still failing, port 1 now gives 0 although it gave 1 above. This result
  // has no room for a status, so code that must refuse on a failed read needs the status that
  // SetLink returns.
  EXPECT_EQ(isMemberDisk(0, 1), 0);
}

TEST_F(CryptTest, MembershipWalkSurvivesOddPages) {
  // A malformed page of the disk list: a next index that never moves or a
  // returned count above the page; the walk ends and answers.
  struct Case {
    const char* what;
    // A value of -1 leaves that malformation off, so each row tries one kind alone.
    int repeatNext, oversize;
  } cases[] = {{"next index stays", 0, -1}, {"next index goes back", 1, -1}, {"oversized count", -1, 500}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    HV_API_Finalize();
    sim().reset(root_);
    // Twelve disks with a 1 KiB transfer spread the list over pages, and port 10, holding disk 30,
    // lies near its end, so the walk has to follow the next index.
    adapter(kAes, 12, 1);
    block(5, 30, true);
    node_->model->repeatNext = c.repeatNext;
    node_->model->oversizeReturned = c.oversize;
    start();
    int m = isMemberDisk(0, 10);
    // A malformed list may or may not reveal the disk, so both answers are accepted; what matters
    // is that the call comes back.
    EXPECT_TRUE(m == 0 || m == 1);
    std::vector<uint8_t> setting(8, 0);
    setting[0] = 10;
    HV_STATUS st = HV_AES_SetPortConfig(0, setting.data());
    EXPECT_TRUE(st == 0 || st == 13) << st;
  }
}

TEST_F(CryptTest, KeyMaterialReachesNoFileOfTheLibrary) {
  adapter(kAes, 2);
  start();
  // Made at run time, so that no file of the test tree holds it.
  std::random_device random;
  // The text is 4 + 24 = 28 characters, well inside the 72-byte record, and random enough that
  // finding it in a file cannot be chance.
  std::string secret = "key-";
  for (int i = 0; i < 24; ++i) secret += "0123456789abcdef"[random() % 16];
  std::vector<uint8_t> key(72, 0);
  std::memcpy(key.data(), secret.data(), secret.size());
  // Only a file written from here on can hold the key: older ones are not read.
  const time_t since = ::time(nullptr) - 1;
  EXPECT_EQ(HV_AES_SetEntryConfig(0, key.data()), 0u);
  EXPECT_EQ(HV_AES_VerifyKey(0, key.data()), 0u);
  EXPECT_EQ(HV_AES_ChangePwd(0, key.data()), 0u);
  // Shutting down before the scan brings anything written at shutdown into the search.
  HV_API_Finalize();
  // The lambda calls itself for subdirectories, so it needs a named std::function captured by
  // reference.
  std::function<void(const std::string&)> scan = [&](const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string path = dir + "/" + name;
      struct stat st;
      // lstat does not follow symbolic links, which keeps the scan from looping or leaving the
      // tree.
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        scan(path);
      else if (S_ISREG(st.st_mode) && st.st_size < (1 << 20) && st.st_mtime >= since) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // On a failure the message shows a position and the path, not the key text.
        EXPECT_EQ(s.str().find(secret), std::string::npos) << path;
      }
    }
    ::closedir(d);
  };
  scan(root_);
  scan("/tmp");
}

// ---------------- tiering ----------------

TEST_F(CryptTest, TieringFeatureBitsAndRequestBytes) {
  // With neither tiering bit set, the six calls below must answer 19 and send nothing in the RAID
  // class.
  adapter(0, 1);
  start();
  std::vector<uint8_t> seg = pattern(24, 5), segs = list(2, 24), fs = list(2, 16), info(40, 0);
  EXPECT_EQ(HV_Tandrium_AddSegment(0, seg.data()), 19u);
  EXPECT_EQ(HV_Tandrium_GetSegment(0, segs.data()), 19u);
  EXPECT_EQ(HV_Tandrium_RemoveSegments(0, 3), 19u);
  EXPECT_EQ(HV_Tandrium_AddFSEntries(0, 1, fs.data(), 0), 19u);
  EXPECT_EQ(HV_Tandrium_GetEntriesTableInfo(0, 1, info.data()), 19u);
  EXPECT_EQ(HV_Tandrium_RemoveEntriesTable(0, 1), 19u);
  EXPECT_EQ(sentClass(HV_CLASS_RAID), 0);
  EXPECT_EQ(HV_Tandrium_AddFSEntries(4, 1, fs.data(), 0), 13u);
  EXPECT_EQ(HV_Tandrium_GetSegment(4, segs.data()), 19u);  // the null adapter has no feature bits
  EXPECT_EQ(HV_VDHDD_GetLink(4, segs.data()), 13u);
  EXPECT_EQ(HV_Tandr_GetFreeSize(4, info.data()), 13u);

  HV_API_Finalize();
  sim().reset(root_);
  adapter(kSeg | kFs, 1);
  // Table id 0x0304 has two different bytes, so a swapped byte order cannot go unnoticed.
  crypt_->tableInfo[0x0304] = pattern(40, 0x70);
  start();
  EXPECT_EQ(HV_Tandrium_AddSegment(0, seg.data()), 0u);
  EXPECT_EQ(crypt_->segments.at(0), seg);
  std::vector<uint8_t> got = list(2, 24);
  EXPECT_EQ(HV_Tandrium_GetSegment(0, got.data()), 0u);
  EXPECT_EQ(wire::getLe16(&got[6]), 1);
  EXPECT_EQ(std::vector<uint8_t>(got.begin() + 16, got.begin() + 40), seg);
  EXPECT_EQ(HV_Tandrium_RemoveSegments(0, 0x0A0B), 0u);
  // The id 0x0A0B goes out low byte first.
  EXPECT_EQ(lastOf(0xF1, 0x37)->cdb[2], 0x0B);
  EXPECT_EQ(lastOf(0xF1, 0x37)->cdb[3], 0x0A);

  std::vector<uint8_t> fsl = list(0x0102, 16);
  // The entries are filled with their own offsets, so the first byte after the header is 16.
  // Finding 16 at the start of the stored table proves that the header was stripped.
  for (size_t i = 16; i < fsl.size(); ++i) fsl[i] = uint8_t(i);
  EXPECT_EQ(HV_Tandrium_AddFSEntries(0, 0x0304, fsl.data(), 6), 0u);
  const hvsim::Request* a = lastOf(0xF1, 0x32);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->cdb[2], 6);
  // The two numbers use opposite byte orders: the count 0x0102 goes out high byte first as 01 02,
  // the table id 0x0304 low byte first as 04 03.
  EXPECT_EQ(std::vector<uint8_t>(a->cdb + 4, a->cdb + 8), (std::vector<uint8_t>{0x01, 0x02, 0x04, 0x03}));
  EXPECT_EQ(crypt_->fsTables[0x0304].size(), 0x0102u * 16);
  EXPECT_EQ(crypt_->fsTables[0x0304][0], 16);

  EXPECT_EQ(HV_Tandrium_GetEntriesTableInfo(0, 0x0304, info.data()), 0u);
  EXPECT_EQ(info, crypt_->tableInfo[0x0304]);  // copied back to the host
  EXPECT_EQ(HV_Tandrium_RemoveEntriesTable(0, 0x0304), 0u);
  EXPECT_EQ(crypt_->removedTables, std::vector<uint16_t>{0x0304});

  std::vector<uint8_t> fsz(16, 0);
  EXPECT_EQ(HV_Tandr_GetFreeSize(0, fsz.data()), 0u);
  EXPECT_EQ(fsz, crypt_->freeSize);
  _VD_HDD_Link link = {3, 9, {0, 0, 0, 0}};
  EXPECT_EQ(HV_VDHDD_AddLink(0, &link), 0u);
  std::vector<uint8_t> links = list(4, 8);
  EXPECT_EQ(HV_VDHDD_GetLink(0, links.data()), 0u);
  EXPECT_EQ(wire::getLe16(&links[6]), 1);
  // The first entry starts at offset 16, so the link's two u16 values are read back at 16 and 18.
  EXPECT_EQ(wire::getLe16(&links[16]), 3);
  EXPECT_EQ(wire::getLe16(&links[18]), 9);
}

TEST_F(CryptTest, TieringListsNeverReturnMoreThanAsked) {
  adapter(kSeg | kAes, 1);
  crypt_->segments = {pattern(24, 1), pattern(24, 2), pattern(24, 3)};
  // The adapter now claims 900 returned entries, while the first list below has room for two. The
  // count must be cut to the request, or a host looping over it would run past its buffer.
  crypt_->oversizeReturned = 900;
  start();
  std::vector<uint8_t> segs = list(2, 24), links = list(1, 8), entries = list(2, 72);
  EXPECT_EQ(HV_Tandrium_GetSegment(0, segs.data()), 0u);
  EXPECT_LE(wire::getLe16(&segs[6]), 2);
  EXPECT_EQ(HV_VDHDD_GetLink(0, links.data()), 0u);
  EXPECT_LE(wire::getLe16(&links[6]), 1);
}

// ---------------- OS device links ----------------

TEST_F(CryptTest, DeviceLinksByIdAndByPath) {
  adapter(kSeg, 3);
  for (unsigned i = 0; i < 3; ++i)
    sim().addOsDisk("naa.t" + std::to_string(i), "CRY" + std::to_string(20 + i) + std::string(20, ' '));
  start();
  std::vector<_Device_Link_Row> rows(4);
  std::memset(rows.data(), 0, rows.size() * sizeof rows[0]);
  // before any path-by-id call the lists are empty: every id becomes none
  std::snprintf(rows[0].path, sizeof rows[0].path, "/dev/disks/naa.t0");
  rows[1].id = 77;
  EXPECT_EQ(HV_Tandr_GetHDLink(0, 2, rows.data()), 0u);
  EXPECT_EQ(rows[0].id, 0xFFFF);
  EXPECT_EQ(rows[1].id, 0xFFFF);

  rows[0].id = 21;
  rows[1].id = 0xFFFF;
  std::snprintf(rows[1].path, sizeof rows[1].path, "stale");
  rows[2].id = 99;
  rows[3].id = 20;
  // Besides filling the rows, this call builds the path lists that GetHDLink searches. That is why
  // the path lookup below finds a disk while the one above found none.
  EXPECT_EQ(HV_Tandr_GetHDMagic(0, 4, rows.data()), 0u);
  EXPECT_STREQ(rows[0].path, "/dev/disks/naa.t1");
  EXPECT_STREQ(rows[1].path, "");  // no id: no path
  EXPECT_STREQ(rows[2].path, "");
  EXPECT_STREQ(rows[3].path, "/dev/disks/naa.t0");

  std::snprintf(rows[0].path, sizeof rows[0].path, "/dev/disks/naa.t2");
  std::snprintf(rows[1].path, sizeof rows[1].path, "/dev/disks/naa.t3");  // one character off
  // This path is a prefix of real device paths, so the comparison must cover the whole string.
  std::snprintf(rows[2].path, sizeof rows[2].path, "/dev/disks/naa.t");
  EXPECT_EQ(HV_Tandr_GetHDLink(0, 3, rows.data()), 0u);
  EXPECT_EQ(rows[0].id, 22);
  EXPECT_EQ(rows[1].id, 0xFFFF);
  EXPECT_EQ(rows[2].id, 0xFFFF);

  EXPECT_EQ(HV_Tandr_GetHDMagic(2, 1, rows.data()), 13u);
  EXPECT_EQ(HV_Tandr_GetVDLink(2, 1, rows.data()), 13u);
}

TEST_F(CryptTest, VirtualDiskLinksAndLinkInfo) {
  adapter(kSeg, 1);
  hvsim::SimVD v;
  v.id = 4;
  v.level = 10;
  const uint8_t guid[8] = {0x98, 0x76, 0x54, 0x32, 0x10, 0xFE, 0xDC, 0xBA};
  std::memcpy(v.guid, guid, 8);
  node_->model->vds = {v};
  // The system's serial is the GUID in lower-case hex with the two digits of each byte swapped:
  // 0x98 becomes 89 and 0xFE becomes ef.
  sim().addOsDisk("naa.vd4", "8967452301efcdab");
  start();
  _Device_Link_Row row;
  std::memset(&row, 0, sizeof row);
  row.id = 4;
  EXPECT_EQ(HV_Tandr_GetVDMagic(0, 1, &row), 0u);
  EXPECT_STREQ(row.path, "/dev/disks/naa.vd4");
  // The id is cleared while the path from the previous call stays, so the 4 can come only from the
  // path lookup.
  row.id = 0;
  EXPECT_EQ(HV_Tandr_GetVDLink(0, 1, &row), 0u);
  EXPECT_EQ(row.id, 4);
  // the first row names a virtual disk the adapter does not know: its read's
  // status, rows untouched
  row.id = 6;
  EXPECT_NE(HV_Tandr_GetVDMagic(0, 1, &row), 0u);
  EXPECT_STREQ(row.path, "/dev/disks/naa.vd4");
  // the full scan adds no disks on this platform: no link by name
  row.id = 1;
  EXPECT_EQ(HV_Tandr_GetLinkInfo(0, &row), 59u);
  EXPECT_EQ(row.id, 0xFFFF);
  EXPECT_EQ(HV_Tandr_GetLinkInfo(3, &row), 13u);
}

// ---------------- PHY ----------------

TEST_F(CryptTest, PhyRequestsCarryTheirBytes) {
  EXPECT_EQ(HV_LocateArrayDevice(0, 1, 2), 19u);  // before initialisation too
  adapter(0, 0);
  start();
  std::vector<uint8_t> status(24, 0xEE), cfg = pattern(8, 0x10), back(8, 0);
  EXPECT_EQ(HV_PHY_Test(0, 3, 4), 0u);
  EXPECT_EQ(HV_PHY_Status(0, 5, 6, status.data()), 0u);
  EXPECT_EQ(status[0], 5);
  EXPECT_EQ(status[1], 6);
  EXPECT_EQ(status[2], 0xC3);
  EXPECT_EQ(HV_PHY_Config(0, 7), 0u);
  for (uint8_t kind : {1, 2}) {
    // The first byte changes with the kind, so a reply left over from the first round would fail
    // in the second.
    cfg[0] = kind;
    EXPECT_EQ(HV_PHY_SetConfig(0, 8, kind, cfg.data()), 0u);
    EXPECT_EQ(HV_PHY_GetConfig(0, 8, kind, back.data()), 0u);
    EXPECT_EQ(back, cfg);
  }
  struct Want {
    uint8_t sub, b2, b3;
    size_t data;
  } want[] = {{1, 3, 4, 0}, {2, 5, 6, 24}, {3, 7, 0, 0}, {4, 8, 1, 8}, {5, 8, 1, 8}, {4, 8, 2, 8}, {5, 8, 2, 8}};
  // This must be an ASSERT: the loop below indexes want by request, and a surplus request would
  // read past its end.
  ASSERT_EQ(crypt_->phyCdbs.size(), std::size(want));
  size_t i = 0;
  for (auto& q : node_->log) {
    // The log may also hold requests of other classes, so i advances on PHY requests alone and
    // stays in step with want.
    if (q.cdb[0] != 0xD2) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(q.cdb[1], want[i].sub);
    EXPECT_EQ(q.cdb[2], want[i].b2);
    EXPECT_EQ(q.cdb[3], want[i].b3);
    EXPECT_EQ(q.data.size(), want[i].data);
    ++i;
  }
  std::vector<uint8_t> untouched(24, 0xAB);
  EXPECT_EQ(HV_PHY_Status(6, 1, 1, untouched.data()), 13u);
  EXPECT_EQ(untouched, std::vector<uint8_t>(24, 0xAB));
  EXPECT_EQ(HV_LocateArrayDevice(0, 0xFFFF, 0xFF), 19u);
}

}  // namespace
