// Disk groups, virtual disks, quick create and physical-disk operations
// against the simulated adapter's array model.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "common/testing/temp_dir.h"
#include "arraymodel.h"
#include "hvraid_storage.h"
#include "hostlib.h"
#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// Both ESXi scripts written by bootSerial() print this id. The match between them is what leads
// from the running system to its disk naa.6000.
const char* kUuid = "5f3a1b2c-0000-1111-2222-000c29aabbcc";
// Bits 0 to 6 and bit 8 are set. Bit 10 stays clear, and SafeModeVirtualDiskDeleteSkipsTheGuard
// adds it for one adapter to see the difference.
constexpr uint16_t kAllLevels = 0x017F;

using hvtest::list;
// Lists have a 16-byte header with the capacity asked for at byte 4 and the number of entries
// returned at byte 6; the entries follow from byte 16.
uint16_t returned(const std::vector<uint8_t>& l) { return wire::getLe16(&l[6]); }
// Text fields have a fixed width and may fill it without a terminator, so the length is limited to
// n before the string is made.
std::string text(const uint8_t* p, size_t n) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
}

// Each test builds its adapters with adapter(), adds boot-disk data if it needs any, and then
// calls start(). nodes_[i] and arrays_[i] belong to library adapter i, so the order of the
// adapter() calls fixes the numbers used in the API calls.
class StorageTest : public hvtest::Fixture {
 protected:
  void SetUp() override {
    kivtest::TempTemplate tmpl("hvt_storage_XXXXXX");
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // The directories must exist before write() is used, because an ofstream does not create them
    // and would fail without a message.
    for (const char* d : {"/etc", "/sbin", "/proc"}) ::mkdir((root_ + d).c_str(), 0755);
    sim().reset(root_);
  }
  void TearDown() override {
    // The library is stopped first, so it no longer uses the simulated file system when the tree
    // is removed.
    HV_API_Finalize();
    (void)!std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // A capable adapter as the starting point; tests then change single fields to see one rule at
  // work. byte86 is the largest RAID 6 parity count, so at 2 a parity of 3 is refused with 66.
  static InfoSpec full() {
    InfoSpec s;
    s.raid = kAllLevels;
    s.maxPd16 = 32;
    s.byte86 = 2;
    s.features = 1u << 3;
    s.features2 = 1u << 1;
    s.maxBlock16 = 200;
    return s;
  }
  // An adapter of disks free disks (ids from 1) with the array model.
  std::shared_ptr<hvsim::Node> adapter(const std::string& name, const InfoSpec& s, unsigned disks,
                                       Form form = Form::Havrest48xx) {
    auto n = sim().addAdapter(name, form, s);
    // Bit 0 offers spares. Bit 7 of the same byte, set in UsableDiskChecks, forbids mixing disk
    // kinds.
    n->info[74] = 0x01;  // spares supported
    n->info[84] = 128;   // disks a quick create collects
    n->model = std::make_shared<hvsim::DiskModel>();
    auto a = std::make_shared<hvsim::ArrayModel>();
    hvsim::attachArray(n, a);
    for (unsigned i = 1; i <= disks; ++i) {
      hvsim::SimDisk d;
      // Ids start at 1, so disk id k is found at model().disks[k - 1]. The array model's maps,
      // such as extState and rct, use the id itself as their key.
      d.id = uint16_t(i);
      d.port = uint8_t(i);
      // 1 << 21 blocks are 1 GiB at 512 bytes each and 8 GiB once a test sets the block size to
      // 4096.
      d.blocks = 1u << 21;
      d.serial = "DSK" + std::to_string(i);
      n->model->disks.push_back(d);
    }
    nodes_.push_back(n);
    arrays_.push_back(a);
    return n;
  }
  hvsim::DiskModel& model(size_t i = 0) { return *nodes_[i]->model; }
  hvsim::ArrayModel& array(size_t i = 0) { return *arrays_[i]; }
  // The running system's disk: its unit serial page and the ESXi programs.
  void bootSerial(const std::string& serial) {
    // One script prints the running system's id and the other ties that id to partition 3 of
    // naa.6000. The simulated OS disk then supplies the serial that is compared with the adapter's
    // disks. All of this must be in place before start().
    write("/sbin/esxcfg-info", std::string("#!/bin/sh\nprintf '%s\\n' '") + kUuid + "'\n");
    write("/sbin/esxcfg-scsidevs",
          std::string("#!/bin/sh\ncat <<'EOF'\nnaa.6000:3  /vmfs/devices/disks/naa.6000:3  ") + kUuid + "\nEOF\n");
    sim().addOsDisk("naa.6000", serial);
  }
  // The 20 blanks make the text longer than the bare serial, so a match needs a comparison that
  // ignores padding.
  static std::string diskSerial(uint16_t id) { return "DSK" + std::to_string(id) + std::string(20, ' '); }
  // The serial the guard makes of a simulated virtual disk's identity.
  static std::string vdSerial(uint16_t id) {
    // Each byte is written with its low digit first. For id 0 the bytes 0xA0, 0xA1 up to 0xA7
    // become "0a1a2a3a4a5a6a7a"; id 1 starts at 0xB0 and gives "0b1b" and so on.
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 8; ++i) {
      uint8_t b = uint8_t(0xA0 + id * 16 + i);
      s += hex[b & 15];
      s += hex[b >> 4];
    }
    return s;
  }
  void write(const std::string& rel, const std::string& body) {
    // The temporary stream is destroyed, and so flushed and closed, at the end of this statement,
    // before the mode is changed. Mode 0755 is needed because some of these files are run as
    // scripts.
    std::ofstream(root_ + rel) << body;
    ::chmod((root_ + rel).c_str(), 0755);
  }
  // The library stopped and the simulator emptied, for the next case of a table.
  void freshSimulator() {
    // The library stops before the simulator under it is emptied. Clearing both vectors makes the
    // next adapter() call number 0 again, so the default arguments of model(), array() and
    // lastOf() stay right.
    HV_API_Finalize();
    sim().reset(root_);
    nodes_.clear();
    arrays_.clear();
  }
  void start() { ASSERT_EQ(HV_API_Initialize(), 0u); }
  // Tests take this count before and after a call. An unchanged count shows that the library
  // refused by itself and the adapter never saw the command.
  size_t sent(uint8_t cls, uint8_t sub, size_t node = 0) {
    size_t n = 0;
    for (auto& q : nodes_[node]->log) n += q.cdb[0] == cls && q.cdb[1] == sub;
    return n;
  }
  // Searches from the newest entry back and returns null if no such request was sent. The result
  // points into the node's log, so a test reads it before it calls the library again.
  const hvsim::Request* lastOf(uint8_t cls, uint8_t sub, size_t node = 0) {
    auto& log = nodes_[node]->log;
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      if (it->cdb[0] == cls && it->cdb[1] == sub) return &*it;
    return nullptr;
  }
  // A group record over the given disks.
  static std::vector<uint8_t> groupParam(uint8_t level, std::vector<uint16_t> ids, uint8_t parity = 0) {
    std::vector<uint8_t> g(HV_DG_PARAM_SIZE, 0);
    // Id 0xFFFF asks for a new group, and on success the library writes the assigned id back to
    // these two bytes. Migration tests put an existing id here instead.
    wire::putLe16(&g[0], 0xFFFF);
    std::memcpy(&g[4], "grp", 3);
    g[20] = level;
    g[22] = parity;
    // The stripe is given in KiB here, while the adapter gets blocks: 64 becomes 128 at 512 bytes
    // per block and 16 at 4096.
    wire::putLe16(&g[30], 64);
    // The member count is one byte and the ids follow from byte 48, two bytes each. Nothing here
    // limits the list, since one test passes 129 members on purpose.
    g[47] = uint8_t(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) wire::putLe16(&g[48 + 2 * i], ids[i]);
    return g;
  }
  static std::vector<uint8_t> vdParam(uint16_t group, uint8_t level, uint64_t mib) {
    std::vector<uint8_t> v(HV_VD_PARAM_SIZE, 0);
    // As in a group record, 0xFFFF asks for a new virtual disk and the new id comes back in the
    // same place. Bytes 2 and 3 name the group it lives in, which must exist unless the record is
    // part of a package.
    wire::putLe16(&v[0], 0xFFFF);
    wire::putLe16(&v[2], group);
    std::memcpy(&v[4], "vd", 2);
    v[20] = level;
    wire::putLe16(&v[30], 64);
    // The size goes in as MiB, and 0 is accepted although sizes from 1 to 99 fall under the 100
    // MiB minimum.
    wire::putLe64(&v[32], mib);
    return v;
  }
  // This record lists its own members, unlike vdParam(), which names a group. Bytes 10 and 11 stay
  // 0 here; migration tests write the id of the virtual disk there.
  static std::vector<uint8_t> ldParam(uint8_t level, std::vector<uint16_t> ids, uint8_t parity = 0, uint64_t mib = 0) {
    std::vector<uint8_t> r(HV_LD_PARAM_SIZE, 0);
    r[0] = level;
    r[1] = uint8_t(ids.size());
    wire::putLe16(&r[4], 64);
    r[6] = parity;
    for (size_t i = 0; i < ids.size(); ++i) wire::putLe16(&r[16 + 2 * i], ids[i]);
    std::memcpy(&r[272], "ld", 2);
    wire::putLe64(&r[288], mib);
    return r;
  }
  // The id is read from the record after the call. A failed create is recorded with EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  uint16_t makeGroup(std::vector<uint16_t> ids, uint8_t level = 0x05) {
    auto g = groupParam(level, ids);
    EXPECT_EQ(HV_CreateOrModify_DG(0, g.data(), 0), 0u);
    return wire::getLe16(&g[0]);
  }
  std::string root_;
  std::vector<std::shared_ptr<hvsim::Node>> nodes_;
  std::vector<std::shared_ptr<hvsim::ArrayModel>> arrays_;
};

// ---------------- checks ----------------

TEST_F(StorageTest, ParityRuleTable) {
  InfoSpec s = full();
  s.byte86 = 2;
  adapter("sg0", s, 0);
  InfoSpec three = full();
  three.byte86 = 3;
  adapter("sg1", three, 0);
  start();
  // For RAID 60 the parity is the total over the sub-arrays. With 2 sub-arrays, 4 means 2 in each
  // and fits a maximum of 2, while 6 means 3 in each and needs the second adapter. A parity of 5
  // cannot be split evenly and gives 66, and no sub-arrays at all give 57. RAID 5 ignores the
  // field, so 9 passes.
  struct {
    uint8_t level, sub, parity, disks, adapter;
    HV_STATUS expect;
  } cases[] = {
      {0x06, 0, 2, 5, 0, 0},  {0x06, 0, 3, 5, 0, 66}, {0x06, 0, 1, 5, 0, 66},  {0x06, 0, 3, 8, 1, 0},
      {0x06, 0, 2, 0, 0, 0},  {0x06, 0, 3, 0, 0, 66}, {0x60, 2, 4, 8, 0, 0},   {0x60, 2, 6, 8, 0, 66},
      {0x60, 2, 6, 12, 1, 0}, {0x60, 0, 4, 8, 0, 57}, {0x60, 2, 5, 10, 1, 66}, {0x05, 0, 9, 3, 0, 0},
      {0x06, 0, 2, 5, 7, 66},  // no such adapter: its maximum is 0
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.level) << " p" << int(c.parity) << " n" << int(c.disks));
    EXPECT_EQ(inter_Check_RAID6_Param(c.level, c.sub, c.parity, c.disks, c.adapter), c.expect);
  }
}

TEST_F(StorageTest, LevelRulesThroughTheMaximumSize) {
  adapter("sg0", full(), 10);
  start();
  // RAID 1 takes exactly 2 disks here, RAID 10 an even number from 4, RAID 1E (0x11) an odd number
  // from 3, RAID 5 at least 3 and RAID 50 an even number from 6. RAID 6 over 3 disks passes with 2
  // parity disks but not with 3, which would leave none for data. Wrong counts give 57.
  struct {
    uint8_t level;
    unsigned n, p;
    HV_STATUS expect;
  } cases[] = {
      {0x01, 2, 0, 0},  {0x01, 3, 0, 57}, {0x10, 4, 0, 0},  {0x10, 5, 0, 57}, {0x10, 2, 0, 57},
      {0x11, 3, 0, 0},  {0x11, 4, 0, 57}, {0x05, 3, 0, 0},  {0x05, 2, 0, 57}, {0x50, 6, 0, 0},
      {0x50, 7, 0, 57}, {0x50, 4, 0, 57}, {0x06, 3, 2, 0},  {0x06, 3, 3, 57}, {0x06, 4, 1, 57},
      {0x60, 6, 4, 0},  {0x60, 8, 3, 57}, {0x60, 7, 4, 57}, {0x00, 1, 0, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.level) << std::dec << " n" << c.n << " p" << c.p);
    std::vector<uint16_t> ids;
    for (unsigned i = 1; i <= c.n; ++i) ids.push_back(uint16_t(i));
    auto r = ldParam(c.level, ids, uint8_t(c.p));
    EXPECT_EQ(HV_LD_GetMaxSize(0, r.data()), c.expect);
  }
}

TEST_F(StorageTest, UsableDiskChecks) {
  InfoSpec s = full();
  adapter("sg0", s, 6);
  // Index 1 is disk 2, index 2 is disk 3 and index 3 is disk 4, while extState[5] below really
  // means disk 5. Disks 1 and 6 stay ordinary.
  model().disks[1].blockSize = 4096;
  model().disks[2].kind = 1;
  model().disks[3].unusable = true;  // bit 3 of the plain record's byte 66
  array().extState[5] = 2;           // not usable in the extended record
  start();
  // The first readable disk sets the block size even when a later one fails, so {2, 1} returns 74
  // together with 4096. An empty list succeeds and leaves the caller's value alone, which is why 7
  // is expected there.
  struct {
    const char* what;
    std::vector<uint16_t> ids;
    bool sameKind;
    uint8_t extStatus;
    HV_STATUS expect;
    uint32_t bs;
  } cases[] = {
      {"fine", {1, 6}, false, 0, 0, 512},
      {"empty list", {}, false, 0, 0, 7},
      {"block sizes differ", {1, 2}, false, 0, 74, 512},
      {"the first sets the size", {2, 1}, false, 0, 74, 4096},
      {"kinds may mix", {1, 3}, false, 0, 0, 512},
      {"kinds may not mix", {1, 3}, true, 0, 73, 512},
      {"extended record not usable", {1, 5}, false, 0, 65, 512},
      {"plain mark ignored in an extended record", {1, 4}, false, 0, 0, 512},
      {"plain record not usable", {1, 4}, false, 0x30, 65, 512},
      {"unknown disk", {1, 99}, false, 0, 55, 512},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    nodes_[0]->info[74] = uint8_t(0x01 | (c.sameKind ? 0x80 : 0));
    // The library holds capabilities from its last scan, so the changed byte 74 counts only after
    // a rescan.
    HV_API_RescanAdapter();
    // A nonzero status makes the extended read fail and the library fall back to the plain record.
    // That is why the mark on disk 4 is ignored in one case and gives 65 in the other.
    array().extStatus = c.extStatus;
    uint32_t bs = 7;
    EXPECT_EQ(CheckUsabePdAndGetBlockSize(0, uint8_t(c.ids.size()), c.ids.data(), &bs), c.expect);
    EXPECT_EQ(bs, c.bs);
  }
}

TEST_F(StorageTest, TextUtilities) {
  char word[8];
  // Blanks and control characters before the word are skipped, and the word ends at the next blank
  // or at the given length: "abcdefgh" with length 4 gives "abcd". The result is 1 if a word was
  // found and 0 if not.
  struct {
    const char* field;
    uint8_t length;
    int ret;
    const char* out;
  } cases[] = {
      {"  ab cd", 7, 1, "ab"},
      {"\x01\x7f"
       "xyz",
       5, 1, "xyz"},
      {"    ", 4, 0, ""},
      {"abcdefgh", 4, 1, "abcd"},
      {"", 0, 0, ""},
  };
  for (auto& c : cases) {
    // Filling with 'Z' first makes the comparison fail unless trim() writes the terminator itself,
    // also when it finds no word.
    std::memset(word, 'Z', sizeof word);
    EXPECT_EQ(trim(c.field, c.length, word), c.ret) << c.field;
    EXPECT_STREQ(word, c.out);
  }
  EXPECT_EQ(trim("ab", 2, nullptr), 0);
  // strlwr() changes the text in place, so it needs a writable array and not a string literal.
  char mixed[] = "New_ARRAY 5";
  EXPECT_STREQ(strlwr(mixed), "new_array 5");
  EXPECT_EQ(strlwr(nullptr), nullptr);
  EXPECT_EQ(onlycharandnum("any name at all !"), 1);

  // /proc/devices: the numbers of the lines naming the driver, not at the start
  write("/proc/devices", "Character devices:\n  1 mem\n254 hvraid\n 10 misc\n250 hvmgmt\nhv 9\n" +
                             std::string(1500, 'x') + " hvlong\n251 hvlast\n");
  sim().reset(root_);
  uint32_t majors[4] = {0, 0, 0, 0};
  // The return value is 0 here and also at the end, when the file is gone, so it says nothing
  // about matches. A caller tells them by the slots that are no longer 0.
  EXPECT_EQ(getMajor(majors, 4), 0);
  EXPECT_EQ(majors[0], 254u);
  EXPECT_EQ(majors[1], 250u);
  EXPECT_EQ(majors[2], 251u);  // the long line is cut before its match
  EXPECT_EQ(majors[3], 0u);
  uint32_t one[2] = {0, 0};
  // With room for one number the second slot must stay 0, although the file names more drivers.
  EXPECT_EQ(getMajor(one, 1), 0);
  EXPECT_EQ(one[1], 0u);
  ::unlink((root_ + "/proc/devices").c_str());
  EXPECT_EQ(getMajor(one, 1), 0);
}

// ---------------- disk groups ----------------

TEST_F(StorageTest, GroupUnitsOnTheWireAndBack) {
  adapter("sg0", full(), 8);
  // Disks 5 to 8 get 4096-byte blocks, so each case below stays within one block size and passes
  // the check on mixed sizes.
  for (int i = 4; i < 8; ++i) model().disks[size_t(i)].blockSize = 4096;
  start();
  // 1 MiB is 2048 blocks of 512 bytes or 256 blocks of 4096, and a 64 KiB stripe is 128 or 16
  // blocks. In both cases 1024 KiB must come back.
  struct {
    std::vector<uint16_t> ids;
    uint64_t mib;
    uint16_t stripeKiB;
    uint64_t wireSize;
    uint16_t wireStripe;
    uint64_t backKiB;
  } cases[] = {
      {{1, 2, 3}, 1, 64, 2048, 128, 1024},
      {{5, 6, 7}, 1, 64, 256, 16, 1024},
  };
  for (auto& c : cases) {
    auto g = groupParam(0x05, c.ids);
    wire::putLe16(&g[30], c.stripeKiB);
    wire::putLe64(&g[32], c.mib);
    ASSERT_EQ(HV_CreateOrModify_DG(0, g.data(), 1), 0u);
    const hvsim::Request* q = lastOf(0xF1, 0x1F);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->cdb[2], 1);
    EXPECT_EQ(wire::getLe64(&q->data[32]), c.wireSize);
    EXPECT_EQ(wire::getLe16(&q->data[30]), c.wireStripe);
    EXPECT_EQ(q->data[22], 1);  // RAID 5: one parity disk
    // The same field goes in as MiB and comes back as KiB. A caller that passes the returned
    // record on unchanged would ask for 1024 MiB instead of 1.
    EXPECT_EQ(wire::getLe64(&g[32]), c.backKiB);
  }
  // the list in KiB, normalised
  auto l = list(1, 0, 4, HV_DG_INFO_SIZE);
  ASSERT_EQ(HV_DG_GetInfo(0, l.data()), 0u);
  ASSERT_EQ(returned(l), 2);
  // Skips the 16-byte header and the first entry to reach the second group, the one on 4096-byte
  // disks, where a missing conversion would show.
  const uint8_t* e = &l[16 + HV_DG_INFO_SIZE];
  EXPECT_EQ(e[23], 0);
  EXPECT_EQ(wire::getLe16(e + 26), 64);
  EXPECT_EQ(wire::getLe64(e + 32), 1024u);
  // The group has three members, so the fourth id slot must hold the filler 0xFFFF and not 0,
  // which could be read as an id.
  EXPECT_EQ(wire::getLe16(e + 60 + 2 * 3), 0xFFFF);
  EXPECT_EQ(wire::getLe16(&l[4]), 4);
}

TEST_F(StorageTest, GroupCreateRefusals) {
  InfoSpec s = full();
  s.maxPd16 = 300;
  adapter("sg0", s, 4);
  InfoSpec none = full();
  // No level bits at all means no RAID function, and creation stops with 160 whatever the record
  // holds.
  none.raid = 0;
  adapter("sg1", none, 4);
  start();
  std::vector<uint16_t> many(129, 1);
  struct {
    const char* what;
    uint8_t adapter;
    std::vector<uint8_t> rec;
    HV_STATUS expect;
  } cases[] = {
      {"no RAID function", 1, groupParam(0x05, {1, 2, 3}), 160},
      {"more than 128 members", 0, groupParam(0x00, many), 57},
      {"RAID 6 parity", 0, groupParam(0x06, {1, 2, 3, 4}, 3), 66},
      {"no such adapter", 5, groupParam(0x05, {1, 2, 3}), 13},
      {"unknown disk", 0, groupParam(0x05, {1, 2, 42}), 55},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = sent(0xF1, 0x1F);
    // These refusals happen before the create command: the count of F1 1F on the first adapter
    // must not move.
    EXPECT_EQ(HV_CreateOrModify_DG(c.adapter, c.rec.data(), 0), c.expect);
    EXPECT_EQ(sent(0xF1, 0x1F), before);
  }
  // 129 members in a rebuild record: 7
  std::vector<uint8_t> rb(HV_REBUILD_PARAM_SIZE, 0);
  // Byte 2 is the kind of target, where 3 is refused and 2 accepted, and byte 3 is the member
  // count with a limit of 128. Of the three calls just the last one may reach the adapter, hence
  // one F1 23 request.
  rb[2] = 1;
  rb[3] = 129;
  EXPECT_EQ(HV_LD_DG_StartRebuild(0, rb.data()), 7u);
  rb[3] = 2;
  rb[2] = 3;
  EXPECT_EQ(HV_LD_DG_StartRebuild(0, rb.data()), 7u);
  rb[2] = 2;
  EXPECT_EQ(HV_LD_DG_StartRebuild(0, rb.data()), 0u);
  EXPECT_EQ(sent(0xF1, 0x23), 1u);
}

TEST_F(StorageTest, VirtualDiskRecordChecks) {
  adapter("sg0", full(), 4);
  start();
  uint16_t g = makeGroup({1, 2, 3});
  // 50 MiB is below the minimum, while 0 passes. Cache flags 0x01 and 0x08 are fine alone but
  // refused together as 0x09, and 0x02 is refused without another flag. Rule 1 refuses 500 and
  // takes 1000; rule 2 refuses 9999 but takes 0.
  struct {
    uint64_t mib;
    uint8_t cache, rule;
    HV_STATUS expect;
  } cases[] = {
      {50, 0, 0, 7},     {0, 0, 0, 0},      {100, 0, 0, 0}, {200, 0x02, 0, 7}, {200, 0x04, 0, 0}, {200, 0x09, 0, 7},
      {200, 0x08, 0, 0}, {200, 0x01, 0, 0}, {500, 0, 1, 7}, {1000, 0, 1, 0},   {9999, 0, 2, 7},   {0, 0, 2, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mib << " cache " << int(c.cache) << " rule " << int(c.rule));
    auto v = vdParam(g, 0x05, c.mib);
    v[41] = c.cache;
    v[40] = c.rule;
    size_t before = sent(0xF1, 0x20);
    EXPECT_EQ(HV_CreateOrModify_VD(0, v.data()), c.expect);
    EXPECT_EQ(sent(0xF1, 0x20), before + (c.expect == 0 ? 1 : 0));
  }
  // stripe 0 takes the group's; the group unreadable: 1
  auto v = vdParam(g, 0x00, 0);
  wire::putLe16(&v[30], 0);
  v[42] = 2;
  // RAID 10 has no code of its own on the wire: level 0x10 goes out as 0x01. The quick create
  // tests see the same for four disks.
  v[20] = 0x10;
  ASSERT_EQ(HV_CreateOrModify_VD(0, v.data()), 0u);
  const hvsim::Request* q = lastOf(0xF1, 0x20);
  EXPECT_EQ(wire::getLe16(&q->data[30]), 128);  // 64 KiB in 512-byte blocks
  EXPECT_EQ(q->data[20], 0x01);
  EXPECT_EQ(q->data[43], 1);
  // Group 77 does not exist. With stripe 0 the library must read the group to learn its stripe, so
  // the call fails at that read and returns 1.
  v = vdParam(77, 0x05, 0);
  wire::putLe16(&v[30], 0);
  EXPECT_EQ(HV_CreateOrModify_VD(0, v.data()), 1u);
}

TEST_F(StorageTest, GroupMigrationAndBackgroundActivity) {
  adapter("sg0", full(), 6);
  start();
  uint16_t g = makeGroup({1, 2, 3});
  // The record repeats the group's own level and members, and the library compares these before it
  // sends anything.
  auto same = groupParam(0x05, {1, 2, 3});
  wire::putLe16(&same[0], g);
  EXPECT_EQ(HV_DG_StartMigration(0, same.data()), 153u);  // nothing would change
  auto bad = groupParam(0x10, {1, 2, 3});
  wire::putLe16(&bad[0], g);
  EXPECT_EQ(HV_DG_StartMigration(0, bad.data()), 57u);
  // Four disks are enough for RAID 6, but a parity of 3 is above this adapter's maximum of 2, so
  // the status is 66 and not 57.
  auto six = groupParam(0x06, {1, 2, 3, 4}, 3);
  wire::putLe16(&six[0], g);
  EXPECT_EQ(HV_DG_StartMigration(0, six.data()), 66u);
  auto grow = groupParam(0x05, {1, 2, 3, 4});
  wire::putLe16(&grow[0], g);
  EXPECT_EQ(HV_DG_StartMigration(0, grow.data()), 0u);
  const hvsim::Request* q = lastOf(0xF1, 0x26);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(wire::getLe16(&q->cdb[2]), g);
  // Migration converts the stripe to blocks as creation does: 64 KiB is 128 blocks of 512 bytes.
  EXPECT_EQ(wire::getLe16(&q->data[30]), 128);
  auto missing = groupParam(0x05, {1, 2, 3, 4});
  wire::putLe16(&missing[0], 9);
  EXPECT_EQ(HV_DG_StartMigration(0, missing.data()), 55u);
  for (uint8_t action = 0; action < 9; ++action) {
    // Actions 0, 2, 3, 4 and 7 are the accepted ones for a group; 1, 5, 6 and 8 give 153.
    bool ok = action == 0 || action == 2 || action == 3 || action == 4 || action == 7;
    EXPECT_EQ(HV_DG_BGAControl(0, g, action), ok ? 0u : 153u) << int(action);
  }
  uint8_t conf[32] = {0};
  conf[5] = 0x77;
  EXPECT_EQ(HV_DG_SetConfig(0, g, conf), 0u);
  auto cl = list(1, 0, 2, 32);
  EXPECT_EQ(HV_DG_GetConfig(0, cl.data()), 0u);
  EXPECT_EQ(returned(cl), 1);
  EXPECT_EQ(cl[16 + 5], 0x77);
}

// ---------------- virtual disks ----------------

TEST_F(StorageTest, VirtualDiskInAGroupLifeCycle) {
  adapter("sg0", full(), 6);
  start();
  uint16_t g = makeGroup({1, 2, 3});
  auto v = vdParam(g, 0x05, 2000);
  ASSERT_EQ(HV_CreateOrModify_VD(0, v.data()), 0u);
  uint16_t id = wire::getLe16(&v[0]);
  // 2000 MiB comes back as 2000 * 1024 = 2048000 KiB, in the same field that carried MiB on the
  // way in.
  EXPECT_EQ(wire::getLe64(&v[32]), 2000u * 1024);
  auto ld = list(1, 0, 4, 312);
  ASSERT_EQ(HV_LD_GetInfo(0, ld.data()), 0u);
  ASSERT_EQ(returned(ld), 1);
  auto cfg = list(1, 0, 4, HV_LD_CONFIG_SIZE);
  ASSERT_EQ(HV_LD_GetConfig(0, cfg.data()), 0u);
  ASSERT_EQ(returned(cfg), 1);
  EXPECT_EQ(text(&cfg[16 + 8], 16), "vd");
  // migrate to RAID 5 over four disks, then a second migration is refused
  auto mig = ldParam(0x05, {1, 2, 3, 4});
  wire::putLe16(&mig[10], id);
  ASSERT_EQ(HV_LD_StartMigration(0, mig.data()), 0u);
  // The library fills in the caller's record before sending it: byte 6 was 0 and now holds RAID
  // 5's one parity disk.
  EXPECT_EQ(mig[9], 1);
  EXPECT_EQ(mig[6], 1);
  auto again = ldParam(0x05, {1, 2, 3, 4, 5});
  wire::putLe16(&again[10], id);
  // F3 09 reads a disk's record. Taking the count here lets the next check prove the order: a
  // running migration is noticed before the members are looked at.
  size_t diskReads = sent(0xF3, 0x09);
  EXPECT_EQ(HV_LD_StartMigration(0, again.data()), 161u);
  EXPECT_EQ(sent(0xF3, 0x09), diskReads);  // refused before any disk is read
  auto st = list(1, 0, 4, HV_LD_STATUS_SIZE);
  ASSERT_EQ(HV_LD_GetStatus(0, st.data()), 0u);
  ASSERT_EQ(returned(st), 1);
  EXPECT_EQ(st[16 + 1], 0x20);
  EXPECT_EQ(st[16 + 4], 0);  // the virtual disk's sub-state
  // target record, then delete
  uint8_t rec[312] = {0};
  EXPECT_EQ(HV_LD_GetTargetLDInfo(0, id, rec), 0u);
  EXPECT_EQ(rec[17], 1);
  // Id 255 is refused with 8 by the target read here, by the delete below and by other virtual
  // disk calls in these tests.
  EXPECT_EQ(HV_LD_GetTargetLDInfo(0, 255, rec), 8u);
  EXPECT_EQ(HV_LD_Delete(0, 255, 0), 8u);
  // The last argument 1 asks for an initialisation as well, which is why an F1 0A request can be
  // found afterwards although the disk is gone.
  EXPECT_EQ(HV_LD_Delete(0, id, 1), 0u);
  const hvsim::Request* init = lastOf(0xF1, 0x0A);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init->cdb[4], 0);
  // Byte 5 is 15 when a delete starts the initialisation; HV_LD_StartINIT() sends 0 there, as
  // VirtualDiskOperationsTable shows.
  EXPECT_EQ(init->cdb[5], 15);
  ld = list(1, 0, 4, 312);
  ASSERT_EQ(HV_LD_GetInfo(0, ld.data()), 0u);
  EXPECT_EQ(returned(ld), 0);
  // The group is deleted after its virtual disk. Both lists must then be empty.
  EXPECT_EQ(HV_DG_Delete(0, g), 0u);
  auto dl = list(1, 0, 4, HV_DG_INFO_SIZE);
  EXPECT_EQ(HV_DG_GetInfo(0, dl.data()), 0u);
  EXPECT_EQ(returned(dl), 0);
}

TEST_F(StorageTest, TheRunningSystemsVirtualDiskAndGroupStay) {
  adapter("sg0", full(), 6);
  // The serial belongs to virtual disk 0, which does not exist yet. This works because the first
  // one created gets id 0, and the ASSERT on id below makes sure of it.
  bootSerial(vdSerial(0));
  start();
  uint16_t g = makeGroup({1, 2, 3});
  auto v = vdParam(g, 0x05, 0);
  ASSERT_EQ(HV_CreateOrModify_VD(0, v.data()), 0u);
  uint16_t id = wire::getLe16(&v[0]);
  ASSERT_EQ(id, 0);
  size_t before = nodes_[0]->log.size();
  EXPECT_EQ(HV_LD_Delete(0, id, 1), 158u);
  EXPECT_EQ(HV_DG_Delete(0, g), 158u);
  EXPECT_EQ(HV_PackageVD_Delete(0, id, 1), 158u);
  // Background action 7 is refused for the running system's virtual disk while action 2 goes
  // through, so the guard depends on the action and not on the disk alone.
  EXPECT_EQ(HV_LD_BGAControl(0, id, 7), 158u);
  EXPECT_EQ(HV_LD_BGAControl(0, id, 2), 0u);
  // The guard may send reads to reach its decision, so the log is allowed to grow. What must not
  // appear after before is a command that deletes or initialises.
  for (size_t i = before; i < nodes_[0]->log.size(); ++i) {
    const auto& q = nodes_[0]->log[i];
    bool destroys = (q.cdb[0] == 0xF1 && (q.cdb[1] == 0x04 || q.cdb[1] == 0x21 || q.cdb[1] == 0x0A)) ||
                    (q.cdb[0] == 0xF0 && q.cdb[1] == 0x15);
    EXPECT_FALSE(destroys) << std::hex << int(q.cdb[0]) << " " << int(q.cdb[1]);
  }
  // a member of it is refused for a spare, a wipe and a rebuild
  EXPECT_EQ(HV_PD_WipeHDMDD(0, 1, 1), 158u);
  // Here the virtual disk's own id leads to the refusal, together with disk 2 as the rebuild
  // target. Media patrol on member disk 1 is still accepted.
  EXPECT_EQ(HV_LD_StartRebuild(0, id, 2), 158u);
  EXPECT_EQ(HV_PD_StartMediaPatrol(0, 1), 0u);
}

TEST_F(StorageTest, PackageVirtualDisk) {
  adapter("sg0", full(), 6);
  InfoSpec old = full();
  // Clearing features2 removes bit 1, the package function, so both package calls on this adapter
  // return 160.
  old.features2 = 0;
  adapter("sg1", old, 6);
  hvsim::SimVD other;
  // The last part of the test starts an initialisation on this adapter, which needs a virtual disk
  // to work on.
  model(1).vds = {other};
  start();
  std::vector<uint8_t> p(HV_PACKAGE_VD_PARAM_SIZE, 0);
  // The virtual disk names group 0xFFFF because its group is created by the same request and has
  // no id yet.
  auto vd = vdParam(0xFFFF, 0x05, 0);
  auto dg = groupParam(0x05, {1, 2, 3});
  wire::putLe64(&dg[32], 1);
  std::memcpy(p.data(), vd.data(), vd.size());
  std::memcpy(p.data() + HV_VD_PARAM_SIZE, dg.data(), dg.size());
  // The refused call gets its own copy, so nothing it writes can change the record used for the
  // real create.
  std::vector<uint8_t> copy = p;
  EXPECT_EQ(HV_Create_PackageVD(1, copy.data()), 160u);
  ASSERT_EQ(HV_Create_PackageVD(0, p.data()), 0u);
  const hvsim::Request* q = lastOf(0xF0, 0x14);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->data.size(), 736u);
  // In the sent record the group part starts at byte 304, so 326 is its byte 22 (one parity disk),
  // 336 its byte 32 (1 MiB as 2048 blocks) and 344 its byte 40 (the block size).
  EXPECT_EQ(q->data[326], 1);
  EXPECT_EQ(q->data[22], 1);
  EXPECT_EQ(wire::getLe64(&q->data[336]), 2048u);
  EXPECT_EQ(wire::getLe32(&q->data[344]), 512u);
  EXPECT_EQ(model().vds.size(), 1u);
  uint16_t id = wire::getLe16(&p[0]);
  EXPECT_EQ(HV_PackageVD_Delete(1, id, 0), 160u);
  ASSERT_EQ(HV_PackageVD_Delete(0, id, 0), 0u);
  ASSERT_EQ(array().packageBlocks.size(), 1u);
  // Both deletions travel in one package as 16-byte command blocks, F1 21 first and F1 04 from
  // byte 16, whose bytes 2 and 3 hold the virtual disk's id.
  const auto& b = array().packageBlocks[0];
  EXPECT_EQ(b[0], 0xF1);
  EXPECT_EQ(b[1], 0x21);
  EXPECT_EQ(b[16], 0xF1);
  EXPECT_EQ(b[17], 0x04);
  EXPECT_EQ(wire::getLe16(&b[18]), id);
  EXPECT_TRUE(model().vds.empty());
  EXPECT_TRUE(array().groups.empty());
  // with initialisation first: it starts before the capability check
  size_t inits = sent(0xF1, 0x0A, 1);
  EXPECT_EQ(HV_PackageVD_Delete(1, 0, 1), 160u);
  EXPECT_EQ(sent(0xF1, 0x0A, 1), inits + 1);
}

TEST_F(StorageTest, VirtualDiskCreateAndSizes) {
  InfoSpec s = full();
  s.byte86 = 3;
  adapter("sg0", s, 10);
  start();
  // Just the first record gets through. A parity of 6 is refused over these 8 disks, although
  // ParityRuleTable takes it over 12 disks with the same maximum of 3. Level 0x0A without cache
  // flags in byte 7 gives 7.
  struct {
    const char* what;
    std::vector<uint8_t> rec;
    HV_STATUS expect;
  } cases[] = {
      {"RAID 60 on 8, parity 4", ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 4), 0},
      {"RAID 60 on 8, parity 6", ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 6), 66},
      {"RAID 6 parity above the maximum", ldParam(0x06, {1, 2, 3, 4, 5, 6, 7, 8}, 4), 66},
      // Too few parity disks are the level rule's: 57, not the parity range's 66.
      {"RAID 6 without parity", ldParam(0x06, {1, 2, 3, 4, 5, 6, 7, 8}, 0), 57},
      {"RAID 6 with one parity disk", ldParam(0x06, {1, 2, 3, 4, 5, 6, 7, 8}, 1), 57},
      {"RAID 60 with two parity disks", ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 2), 57},
      {"RAID 60 with three parity disks", ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 3), 57},
      {"kind 10 needs cache flags", ldParam(0x0A, {9}), 7},
      {"size below 100 MiB", ldParam(0x05, {9, 10, 1}, 0, 50), 7},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HV_LD_Create(0, c.rec.data()), c.expect);
  }
  EXPECT_EQ(model().vds.size(), 1u);
  const hvsim::Request* q = lastOf(0xF1, 0x00);
  ASSERT_NE(q, nullptr);
  // The record gave no sub-array count. The library worked out 2 for RAID 60 and put it in byte 3,
  // and the stripe of 64 KiB became 128 blocks.
  EXPECT_EQ(q->data[3], 2);
  EXPECT_EQ(q->data[9], 1);
  EXPECT_EQ(wire::getLe16(&q->data[4]), 128);
  // the same RAID 60 migration with byte 86 at 3: 4 > 3
  auto mig = ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 4);
  wire::putLe16(&mig[10], 0);
  EXPECT_EQ(HV_LD_StartMigration(0, mig.data()), 66u);
  // a RAID 60 migration to fewer than 4 parity disks: the level rule's 57
  mig = ldParam(0x60, {1, 2, 3, 4, 5, 6, 7, 8}, 2);
  wire::putLe16(&mig[10], 0);
  EXPECT_EQ(HV_LD_StartMigration(0, mig.data()), 57u);
  // maximum size: 2000000 blocks on 512-byte disks
  array().maxSizeBlocks = 2000000;
  auto mx = ldParam(0x05, {9, 10});
  // RAID 5 over two disks breaks the level rule, so the size that the array model would answer is
  // never used.
  EXPECT_EQ(HV_LD_GetMaxSize(0, mx.data()), 57u);
  mx = ldParam(0x11, {9, 10, 1});
  ASSERT_EQ(HV_LD_GetMaxSize(0, mx.data()), 0u);
  // 2000000 blocks of 512 bytes are 1000000 KiB, but the library reports 999936, a little less
  // than the plain conversion.
  EXPECT_EQ(wire::getLe64(&mx[288]), 999936u);
  // The record asked for a 64 KiB stripe, and RAID 1E overrides it: 16 KiB is 32 blocks.
  EXPECT_EQ(wire::getLe16(&lastOf(0xF1, 0x01)->data[4]), 32);  // RAID 1E: stripe 16 KiB
  // migrated size: blocks × 512 ÷ 1024
  auto ms = ldParam(0x05, {1, 2, 3, 4, 5, 6, 7, 8});
  wire::putLe16(&ms[10], 0);
  array().migratedBlocks = 4096;
  ASSERT_EQ(HV_LD_GetMigratedLdSize(0, ms.data()), 0u);
  EXPECT_EQ(wire::getLe64(&ms[288]), 2048u);
  wire::putLe16(&ms[10], 255);
  EXPECT_EQ(HV_LD_GetMigratedLdSize(0, ms.data()), 8u);
}

TEST_F(StorageTest, SafeModeCreateChecksEachSolidStateMember) {
  // Disk 1 is a hard disk and disk 2 a solid-state disk. With mode 0 the running system's disk is
  // looked for among the solid-state members, so boot disk 1 passes and 2 gives 159. Mode 3 checks
  // the hard disk too.
  struct {
    const char* what;
    uint16_t boot;
    uint8_t mode;
    HV_STATUS expect;
  } cases[] = {
      {"hard-disk member holds the system", 1, 0, 0},
      {"solid-state member holds the system", 2, 0, 159},
      {"full check with mode 3", 1, 3, 159},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshSimulator();
    adapter("sg0", full(), 3);
    model().disks[1].ssd = true;
    // This comes after freshSimulator(), which would otherwise wipe the boot disk again, and
    // before start().
    bootSerial(diskSerial(c.boot));
    start();
    auto r = ldParam(0x0B, {1, 2});
    r[7] = 0x01;
    r[8] = c.mode;
    EXPECT_EQ(HV_LD_Create(0, r.data()), c.expect);
  }
  // an unreadable member is refused with that read's status
  array().extStatus = 55;
  // Disk 1 still holds the system and the mode is 0, the combination that passed in the first
  // case, so the 55 here comes from the failed member read.
  auto r = ldParam(0x0B, {1, 2});
  r[7] = 0x01;
  EXPECT_EQ(HV_LD_Create(0, r.data()), 55u);
}

TEST_F(StorageTest, TheRunningSystemsDiskIsRecognisedHoweverItsSerialIsPadded) {
  // the adapter reports disk 1 as "DSK1" with 16 blanks of padding
  struct {
    const char* what;
    std::string bootSerial;
    HV_STATUS expect;
  } cases[] = {
      {"padded like the adapter's field", diskSerial(1), 159},
      {"leading blanks, no padding", "  DSK1", 159},
      {"no blanks at all", "DSK1", 159},
      {"fewer trailing blanks", "DSK1   ", 159},
      {"blanks on both sides", "   DSK1     ", 159},
      {"another disk whose serial starts alike", "DSK12", 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshSimulator();
    adapter("sg0", full(), 4);
    bootSerial(c.bootSerial);
    start();
    size_t wipes = sent(0xF1, 0x0D);
    EXPECT_EQ(HV_PD_WipeHDMDD(0, 1, 1), c.expect);
    // The bool adds 1 when the call is allowed, so one line checks both outcomes: one wipe
    // request, or none.
    EXPECT_EQ(sent(0xF1, 0x0D), wipes + (c.expect == 0));
    size_t creates = sent(0xF1, 0x1F);
    // Disk 1 is one of three members, which is enough to refuse the whole group with the same
    // status as the wipe.
    auto g = groupParam(0x05, {1, 2, 3});
    EXPECT_EQ(HV_CreateOrModify_DG(0, g.data(), 0), c.expect);
    EXPECT_EQ(sent(0xF1, 0x1F), creates + (c.expect == 0));
  }
}

TEST_F(StorageTest, VirtualDiskOperationsTable) {
  InfoSpec s = full();
  s.features |= 1u << 30;
  s.byte112 = 2;
  adapter("sg0", s, 4);
  start();
  uint16_t g = makeGroup({1, 2, 3});
  auto v = vdParam(g, 0x05, 0);
  ASSERT_EQ(HV_CreateOrModify_VD(0, v.data()), 0u);
  uint8_t cross[24] = {0}, oem[40] = {0}, conf[24] = {0};
  // An OEM record starts with its own length, 40 bytes here, and carries the id of the virtual
  // disk at byte 6.
  wire::putLe16(oem, 40);
  wire::putLe16(oem + 6, 0);
  // All 16 bytes of the name field are filled with no terminator. The library must end the text
  // itself, so the '!' is lost, byte 23 becomes 0 and 15 characters remain.
  std::memcpy(conf + 8, "renamed_vd_name!", 16);
  // The order of the rows matters: the lambdas share cross and oem by reference, and the rows for
  // index 2 and for the missing adapter rewrite the index that an earlier row left at 0.
  struct {
    const char* what;
    std::function<HV_STATUS()> call;
    HV_STATUS expect;
    std::vector<uint8_t> cdb;
  } cases[] = {
      {"pause all", [] { return HV_LD_PauseAll(0); }, 0, {0xF1, 0x13}},
      {"import", [] { return HV_LD_Import(0, 3); }, 0, {0xF1, 0x2D, 3}},
      {"report", [] { return HV_LD_Report(0, 3); }, 0, {0xF1, 0x2F, 3}},
      {"rebuild", [] { return HV_LD_StartRebuild(0, 0, 4); }, 0, {0xF1, 0x08, 0, 0, 4}},
      {"consistency check", [] { return HV_LD_StartConsistencyCheck(0, 0, 1); }, 0, {0xF1, 0x09, 0, 0, 1}},
      {"consistency mode 2", [] { return HV_LD_StartConsistencyCheck(0, 0, 2); }, 153, {}},
      {"init mode 2", [] { return HV_LD_StartINIT(0, 0, 2); }, 0, {0xF1, 0x0A, 0, 0, 2, 0}},
      {"init mode 3", [] { return HV_LD_StartINIT(0, 0, 3); }, 153, {}},
      {"init 255", [] { return HV_LD_StartINIT(0, 255, 0); }, 8, {}},
      {"background 3", [] { return HV_LD_BGAControl(0, 0, 3); }, 0, {0xF1, 0x0C, 0, 0, 3}},
      {"background 1", [] { return HV_LD_BGAControl(0, 0, 1); }, 153, {}},
      {"cross info", [&] { return HV_LD_GetCrossInfo(0, cross); }, 0, {0xF1, 0x30}},
      {"cross info index 2",
       [&] {
         wire::putLe16(cross, 2);
         return HV_LD_GetCrossInfo(0, cross);
       },
       19,
       {}},
      {"cross info, no adapter",
       [&] {
         wire::putLe16(cross, 0);
         return HV_LD_GetCrossInfo(6, cross);
       },
       19,
       {}},
      {"OEM data", [&] { return HV_VD_OEMData(0, oem); }, 0, {0xF1, 0x3B, 0, 0}},
      {"OEM data, no adapter", [&] { return HV_VD_OEMData(6, oem); }, 19, {}},
      {"set config", [&] { return HV_LD_SetConfig(0, 0, conf); }, 0, {0xF1, 0x07, 0, 0}},
      {"set config 255", [&] { return HV_LD_SetConfig(0, 255, conf); }, 8, {}},
      {"adapter count", [] { return HV_LD_PauseAll(3); }, 13, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = nodes_[0]->log.size();
    EXPECT_EQ(c.call(), c.expect);
    // An empty command means the call is refused, and then its status alone is compared.
    if (c.cdb.empty()) continue;
    // The last request in the log must be the command itself, so reads that the library needs for
    // its checks have to come before it.
    const hvsim::Request& q = nodes_[0]->log.back();
    ASSERT_GT(nodes_[0]->log.size(), before);
    EXPECT_EQ(hvtest::bytesOf(q.cdb, c.cdb.size()), c.cdb);
  }
  // This was stored by the first cross info row. The later refused calls changed the index at byte
  // 0 but must leave the answer at byte 8 alone.
  EXPECT_EQ(wire::getLe64(cross + 8), 0x1111u);
  EXPECT_EQ(oem[8], 0x0E);
  EXPECT_EQ(conf[23], 0);
  EXPECT_EQ(array().vdNames[0], "renamed_vd_name");
}

// ---------------- quick create ----------------

TEST_F(StorageTest, RaidModeTable) {
  adapter("sg0", full(), 0);
  InfoSpec two = full();
  // Bits 0 and 4 leave just RAID 0 and RAID 5 on this adapter.
  two.raid = 0x0011;
  adapter("sg1", two, 0);
  start();
  // The index is the number of disks: 2 gives RAID 1, 3 gives 1E and 4 gives RAID 10. From 5 on,
  // odd counts give RAID 6, while 6 gives RAID 50 and 8 and 10 give RAID 60. One disk or none has
  // no level, which is 0xFF.
  const uint8_t withAll[] = {0xFF, 0xFF, 0x01, 0x11, 0x10, 0x06, 0x50, 0x06, 0x60, 0x06, 0x60};
  for (uint32_t n = 0; n <= 10; ++n) {
    EXPECT_EQ(GetRaidMode(0, 1, n), withAll[n]) << n;
    EXPECT_EQ(GetRaidMode(0, 0, n), n >= 2 ? 0x00 : 0xFF) << n;
    // Redundancy is asked for, but with two disks nothing redundant fits this adapter, so the
    // answer is RAID 0. From three disks on it is RAID 5.
    EXPECT_EQ(GetRaidMode(1, 1, n), n < 2 ? 0xFF : n == 2 ? 0x00 : 0x05) << n;
  }
  EXPECT_EQ(GetRaidMode(5, 1, 4), 0xFF);
}

TEST_F(StorageTest, QuickCreateOverEightFreeDisks) {
  adapter("sg0", full(), 8);
  start();
  ASSERT_EQ(HV_LD_DG_QuickCreate(0, 1), 0u);
  auto dl = list(1, 0, 4, HV_DG_INFO_SIZE);
  ASSERT_EQ(HV_DG_GetInfo(0, dl.data()), 0u);
  ASSERT_EQ(returned(dl), 1);
  EXPECT_EQ(text(&dl[16 + 4], 16), "New_ARRAY");
  // Eight disks lead to RAID 60 by the table in RaidModeTable.
  EXPECT_EQ(dl[16 + 20], 0x60);
  EXPECT_EQ(dl[16 + 59], 8);
  auto cl = list(1, 0, 4, HV_LD_CONFIG_SIZE);
  ASSERT_EQ(HV_LD_GetConfig(0, cl.data()), 0u);
  ASSERT_EQ(returned(cl), 1);
  EXPECT_EQ(text(&cl[16 + 8], 16), "New_VD");
  const hvsim::Request* g = lastOf(0xF1, 0x1F);
  // Four parity disks in all over the two sub-arrays in byte 21, thus two in each.
  EXPECT_EQ(g->data[22], 4);
  EXPECT_EQ(g->data[21], 2);
  const hvsim::Request* v = lastOf(0xF1, 0x20);
  EXPECT_EQ(v->data[23], 0xFF);
  EXPECT_EQ(v->data[41], 0x05);  // no battery record, feature bit 15 clear
  EXPECT_EQ(wire::getLe16(&v->data[30]), 128);
  // nothing left: 57, nothing sent
  size_t creates = sent(0xF1, 0x1F);
  EXPECT_EQ(HV_LD_DG_QuickCreate(0, 1), 57u);
  EXPECT_EQ(sent(0xF1, 0x1F), creates);
}

TEST_F(StorageTest, QuickCreateSelection) {
  // Flags 0x04, 0x08, 0x40 and 0x80 each take a disk out of the selection, so the second case
  // keeps disks 1 and 5. The level is the wire value: four disks become RAID 10, which is sent as
  // 0x01 just like RAID 1 over two.
  struct {
    const char* what;
    unsigned disks;
    uint8_t limit;
    std::vector<std::pair<size_t, uint8_t>> flags;  // disk index, RAID status flags
    bool usedBlock;                                 // disk 1 holds a block of a virtual disk
    uint8_t redundant;
    HV_STATUS expect;
    std::vector<uint16_t> members;
    uint8_t level;
  } cases[] = {
      {"first four of six", 6, 4, {}, false, 1, 0, {1, 2, 3, 4}, 0x01},
      {"spare and member flags", 5, 128, {{1, 0x04}, {2, 0x40}, {3, 0x80}}, false, 1, 0, {1, 5}, 0x01},
      {"a used block", 3, 128, {}, true, 0, 0, {2, 3}, 0x00},
      {"no free disk", 2, 128, {{0, 0x04}, {1, 0x08}}, false, 1, 57, {}, 0},
      {"no level fits one disk", 1, 128, {}, false, 1, 57, {}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshSimulator();
    InfoSpec s = full();
    // With this bit set and no battery record, the cache byte is expected as 0x01;
    // QuickCreateOverEightFreeDisks leaves the bit clear and gets 0x05.
    s.features |= 1u << 15;
    adapter("sg0", s, c.disks);
    // Overrides the 128 from adapter(), and must happen before start() reads the capabilities.
    // With 4 here, disks 5 and 6 are left out.
    nodes_[0]->info[84] = c.limit;
    for (auto& f : c.flags) model().disks[f.first].raidFlags = f.second;
    if (c.usedBlock) {
      // Disk 1 has no status flag set. This block, owned by virtual disk 4, is the one sign that
      // it is in use.
      hvsim::SimBlock b;
      b.id = 7;
      b.disk = 1;
      b.vd = 4;
      model().blocks.push_back(b);
    }
    start();
    EXPECT_EQ(HV_LD_DG_QuickCreate(0, c.redundant), c.expect);
    const hvsim::Request* g = lastOf(0xF1, 0x1F);
    // An empty member list marks a refused case. No group create may have been sent at all, and
    // the simulator is new for each case.
    if (c.members.empty()) {
      EXPECT_EQ(g, nullptr);
      continue;
    }
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->data[47], c.members.size());
    for (size_t i = 0; i < c.members.size(); ++i) EXPECT_EQ(wire::getLe16(&g->data[48 + 2 * i]), c.members[i]);
    EXPECT_EQ(g->data[20], c.level);
    EXPECT_EQ(lastOf(0xF1, 0x20)->data[41], 0x01);  // battery record unreadable
  }
}

TEST_F(StorageTest, FreeDiskTestFollowsTheBlockList) {
  InfoSpec s = full();
  // One KiB per transfer splits the 150 blocks over many pages, and the one block on disk 2 is the
  // very last. The library must therefore follow the next index to the end to find it.
  s.maxTransferKB = 1;  // pages of a few blocks
  adapter("sg0", s, 3);
  InfoSpec old = full();
  old.firmwareLevel = 0x6300;
  adapter("sg1", old, 3);
  for (size_t k = 0; k < 2; ++k)
    for (uint16_t i = 0; i < 150; ++i) {
      hvsim::SimBlock b;
      b.id = i;
      b.disk = i < 149 ? 9 : 2;
      // The 149 filler blocks lie on disk 9 and carry 255 as their virtual disk, so they say
      // nothing about disks 1 and 2.
      b.vd = i < 149 ? 255 : 6;
      model(k).blocks.push_back(b);
    }
  start();
  uint16_t vd = 0;
  EXPECT_EQ(HDisFreeDisk(0, 1, &vd), 0u);
  // 73 means in use, and the owner's id is returned through vd. A free disk gives 0, as disk 1
  // does above.
  EXPECT_EQ(HDisFreeDisk(0, 2, &vd), 73u);
  EXPECT_EQ(vd, 6);
  size_t reads = sent(0xF2, 0x00, 1);
  // The same blocks exist on this adapter, yet the answer is 0, because with this firmware level
  // the block list is not consulted.
  EXPECT_EQ(HDisFreeDisk(1, 2, &vd), 0u);
  EXPECT_EQ(sent(0xF2, 0x00, 1), reads);  // older firmware: no block read
  EXPECT_EQ(HDisFreeDisk(7, 2, &vd), 13u);
  // a next index that never moves ends the walk
  model().repeatNext = 0;
  EXPECT_EQ(HDisFreeDisk(0, 2, &vd), 0u);
  model().repeatNext = -1;
}

// ---------------- physical disks ----------------

TEST_F(StorageTest, PhysicalDiskRequestsAndStatuses) {
  InfoSpec s = full();
  s.features |= 1u << 30;
  adapter("sg0", s, 4);
  InfoSpec bare;
  // This adapter has neither spare support nor expanders or port multipliers in use; it supplies
  // the rows that expect status 19.
  bare.features = (1u << 19) | (1u << 24);
  bare.maxExp = 0;
  bare.maxPm = 0;
  adapter("sg1", bare, 2);
  // This marks disk 3. Status 3 is accepted just for a disk with this flag, so disk 2 gets 84 for
  // the same call.
  model().disks[2].raidFlags = 0x08;
  start();
  uint8_t conf[8] = {1}, oem[24] = {0}, rct[32] = {0};
  uint32_t count = 0;
  // The OEM record begins with its length of 24 bytes, which is also the size of the data sent,
  // and names disk 3 at byte 6.
  wire::putLe16(oem, 24);
  wire::putLe16(oem + 6, 3);
  std::vector<uint8_t> l = list(1, 0, 2, 132);
  // Rows build on each other: disk 1 becomes a spare, is freed, and is then refused as no spare.
  // The second "set config" succeeds without sending because the disk already has that setting.
  struct {
    const char* what;
    std::function<HV_STATUS()> call;
    HV_STATUS expect;
    std::vector<uint8_t> cdb;
    size_t length;
  } cases[] = {
      {"wipe", [] { return HV_PD_WipeHDMDD(0, 2, 5); }, 0, {0xF1, 0x0D, 2, 0, 1}, 0},
      {"status 3 without the mark", [] { return HV_PD_SetHDStatus(0, 2, 3); }, 84, {}, 0},
      {"status 3 with the mark", [] { return HV_PD_SetHDStatus(0, 3, 3); }, 0, {0xF1, 0x12, 3, 0, 3}, 0},
      {"status 1", [] { return HV_PD_SetHDStatus(0, 2, 1); }, 0, {0xF1, 0x12, 2, 0, 1}, 0},
      {"global spare", [] { return HV_PD_FreeHD2GlobalSpare(0, 1); }, 0, {0xF1, 0x0F, 1, 0}, 0},
      {"spare back to free", [] { return HV_PD_Spare2FreeHD(0, 1); }, 0, {0xF1, 0x11, 1, 0}, 0},
      {"not a spare", [] { return HV_PD_Spare2FreeHD(0, 1); }, 1, {}, 0},
      {"group spare", [] { return HV_PD_FreeHD2DGSpare(0, 4, 9); }, 0, {0xF1, 0x29, 4, 0, 9, 0}, 0},
      {"spares not supported", [] { return HV_PD_FreeHD2GlobalSpare(1, 1); }, 19, {}, 0},
      {"spares, no adapter", [] { return HV_PD_FreeHD2DGSpare(6, 1, 0); }, 19, {}, 0},
      {"background 0", [] { return HV_PD_BGAControl(0, 1, 0); }, 153, {}, 0},
      {"background 7", [] { return HV_PD_BGAControl(0, 1, 7); }, 0, {0xF1, 0x1D, 1, 0, 7}, 0},
      {"scrub", [] { return HV_PD_StartDataScrub(0, 2); }, 0, {0xF1, 0x1C, 2, 0}, 0},
      {"patrol", [] { return HV_PD_StartMediaPatrol(0, 2); }, 0, {0xF1, 0x18, 2, 0}, 0},
      {"patrol, no adapter", [] { return HV_PD_StartMediaPatrol(6, 2); }, 13, {}, 0},
      {"set config", [&] { return HV_PD_SetConfig(0, 2, conf); }, 0, {0xF3, 0x04, 2, 0, 1}, 8},
      {"set config again: no change", [&] { return HV_PD_SetConfig(0, 2, conf); }, 0, {}, 0},
      {"set config not supported", [&] { return HV_PD_SetConfig(1, 2, conf); }, 19, {}, 0},
      {"RCT count", [&] { return HV_PD_RCT_GetCount(0, 2, &count); }, 0, {0xF1, 0x1A, 2, 0}, 4},
      {"RCT records", [&] { return HV_PD_GetRCT(0, 2, rct, 2); }, 0, {0xF1, 0x1B, 2, 0}, 32},
      {"OEM data", [&] { return HV_PD_OEMData(0, oem); }, 0, {0xF3, 0x0F, 3, 0}, 24},
      {"OEM data not supported", [&] { return HV_PD_OEMData(1, oem); }, 19, {}, 0},
      {"no expanders", [&] { return HV_PD_GetExpanderInfo(1, l.data()); }, 19, {}, 0},
      {"no port multipliers", [&] { return HV_PD_GetPMInfo(1, l.data()); }, 19, {}, 0},
  };
  // Two records of 16 bytes for disk 2. They explain the count of 2 and why byte 16, the start of
  // the second record, reads 0x32 at the end.
  array().rct[2] = {std::vector<uint8_t>(16, 0x31), std::vector<uint8_t>(16, 0x32)};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = nodes_[0]->log.size();
    EXPECT_EQ(c.call(), c.expect);
    if (c.cdb.empty()) {
      // Rows without a command may still have read something. What is ruled out is F3 04, the
      // write of a disk's configuration.
      for (size_t i = before; i < nodes_[0]->log.size(); ++i)
        EXPECT_NE(nodes_[0]->log[i].cdb[0] == 0xF3 && nodes_[0]->log[i].cdb[1] == 0x04, true);
      continue;
    }
    ASSERT_GT(nodes_[0]->log.size(), before);
    const hvsim::Request& q = nodes_[0]->log.back();
    EXPECT_EQ(hvtest::bytesOf(q.cdb, c.cdb.size()), c.cdb);
    EXPECT_EQ(q.data.size(), c.length);
  }
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(rct[16], 0x32);
  EXPECT_EQ(oem[8], 0x0E);
  // Disk 4 still carries the group spare flag from the "group spare" row, since no later row frees
  // it.
  EXPECT_EQ(model().disks[3].raidFlags & 0x40, 0x40);
  EXPECT_EQ(array().diskSetting[2], 1);
}

TEST_F(StorageTest, SparesAssignedAndFreed) {
  adapter("sg0", full(), 4);
  start();
  // Asks for one disk by id and returns its RAID status flags: 0x04 for a global spare, 0x40 for a
  // group's spare and 0 for a free disk.
  auto raid = [&](uint16_t id) {
    auto r = list(2, id, 1, 8);
    EXPECT_EQ(HV_PD_GetHDRaidStatus(0, r.data()), 0u);
    return r[16 + 4];
  };
  ASSERT_EQ(HV_PD_FreeHD2GlobalSpare(0, 4), 0u);
  EXPECT_EQ(raid(4), 0x04);
  uint16_t g = makeGroup({1, 2, 3});
  // Disk 4 is freed first and then given to the group, so its flag changes from 0x04 to 0x40 and
  // the two are never set together.
  ASSERT_EQ(HV_PD_Spare2FreeHD(0, 4), 0u);
  ASSERT_EQ(HV_PD_FreeHD2DGSpare(0, 4, g), 0u);
  EXPECT_EQ(raid(4), 0x40);
  // a spare is not taken by a quick create, nor listed as free space
  auto fs = list(1, 0, 8, HV_FREE_SPACE_SIZE);
  ASSERT_EQ(HV_PD_GetFreeSpaceInfo(0, fs.data()), 0u);
  // Disks 1 to 3 belong to the group and disk 4 is a spare, so nothing is left to list.
  EXPECT_EQ(returned(fs), 0);
  EXPECT_EQ(HV_LD_DG_QuickCreate(0, 1), 57u);
  ASSERT_EQ(HV_PD_Spare2FreeHD(0, 4), 0u);
  EXPECT_EQ(raid(4), 0x00);
  // The disk is already free, so a second release returns 1 and not success.
  EXPECT_EQ(HV_PD_Spare2FreeHD(0, 4), 1u);
}

TEST_F(StorageTest, PhysicalDiskListsFilterAndNormalise) {
  adapter("sg0", full(), 3);
  model().disks[1].blockSize = 4096;
  start();
  // free space: the entry with id 255 ends the list, whatever follows
  std::vector<uint8_t> end(16, 0), after(16, 0);
  wire::putLe16(&end[0], 255);
  wire::putLe16(&after[0], 77);
  array().freeExtra = {end, after};
  model().disks[2].raidFlags = 0x02;
  auto fs = list(1, 0, 8, HV_FREE_SPACE_SIZE);
  ASSERT_EQ(HV_PD_GetFreeSpaceInfo(0, fs.data()), 0u);
  // Two entries remain, for disks 1 and 2; disk 3 with flag 0x02 is not listed.
  ASSERT_EQ(returned(fs), 2);
  EXPECT_EQ(fs[16 + 2], 0);
  // Sizes come back in KiB: 1 << 21 blocks halve at 512 bytes per block and grow fourfold at 4096.
  EXPECT_EQ(wire::getLe64(&fs[16 + 8]), (1u << 21) / 2);
  EXPECT_EQ(wire::getLe64(&fs[32 + 8]), (1u << 21) * 4);
  // background activity: A, (none), C
  auto bga = [](uint16_t id, uint8_t b5) {
    std::vector<uint8_t> e(64, 0);
    wire::putLe16(&e[0], id);
    e[5] = b5;
    return e;
  };
  array().bga = {bga(1, 3), bga(2, 0xFF), bga(3, 1)};
  auto bl = list(1, 0, 3, HV_BGA_STATUS_SIZE);
  ASSERT_EQ(HV_PD_GetBGAStatus(0, bl.data()), 0u);
  ASSERT_EQ(returned(bl), 2);
  EXPECT_EQ(wire::getLe16(&bl[16]), 1);
  EXPECT_EQ(wire::getLe16(&bl[16 + 64]), 3);
  // SMART status: empty slots dropped
  auto ss = [](uint16_t id) {
    std::vector<uint8_t> e(8, 0);
    wire::putLe16(&e[2], id);
    return e;
  };
  array().smartStatus = {ss(255), ss(2), ss(255), ss(3)};
  auto sl = list(1, 0, 4, HV_SMART_STATUS_SIZE);
  ASSERT_EQ(HV_PD_GetSmartStatus(0, sl.data()), 0u);
  ASSERT_EQ(returned(sl), 2);
  EXPECT_EQ(wire::getLe16(&sl[16 + 8 + 2]), 3);
  EXPECT_EQ(lastOf(0xF3, 0x08)->cdb[4], 4);
  // expanders: absent ones dropped, texts ended, byte 66 negated
  auto link = [](uint16_t id, uint8_t present, uint8_t b66, size_t size) {
    std::vector<uint8_t> e(size, 0x41);
    wire::putLe16(&e[0], id);
    e[38] = present;
    e[66] = b66;
    return e;
  };
  array().expanders = {link(1, 0, 0, 132), link(2, 1, 0, 132), link(3, 1, 5, 132)};
  array().pms = {link(1, 1, 5, 80), link(2, 0, 0, 80)};
  auto el = list(1, 0, 3, HV_EXP_INFO_SIZE);
  ASSERT_EQ(HV_PD_GetExpanderInfo(0, el.data()), 0u);
  ASSERT_EQ(returned(el), 2);
  EXPECT_EQ(el[16 + 64], 0);
  // The first listed expander had 0 in byte 66 and now reads 1; the next one had 5 and reads 0.
  EXPECT_EQ(el[16 + 66], 1);
  EXPECT_EQ(el[16 + 132 + 66], 0);
  for (size_t at : {80, 97, 102, 111}) EXPECT_EQ(el[16 + at], 0);
  auto pl = list(1, 0, 2, HV_PM_INFO_SIZE);
  ASSERT_EQ(HV_PD_GetPMInfo(0, pl.data()), 0u);
  EXPECT_EQ(returned(pl), 1);
  EXPECT_EQ(pl[16 + 66], 5);  // only an expander's byte 66 is negated
}

TEST_F(StorageTest, MbrRecordStaysInsideItsSlots) {
  adapter("sg0", full(), 3);
  start();
  // The 64 bytes after the record are a guard area. They must still be 0xCC after each call,
  // whatever count the adapter answers.
  std::vector<uint8_t> buf(HV_MBR_INFO_SIZE + 64, 0xCC);
  // from is the first slot without an answer. An answered count of 200 is more than the record's
  // 128 slots and is cut to 128, and an answer of 1 to a request for 3 leaves slots 1 and up as
  // filler.
  struct {
    uint8_t asked;
    int answered;  // disk count the adapter answers
    unsigned from;
  } cases[] = {{255, -1, 3}, {2, 200, 128}, {3, 1, 1}};
  array().mbr[2] = 0x07;
  for (auto& c : cases) {
    SCOPED_TRACE(int(c.asked));
    std::fill(buf.begin(), buf.end(), 0xCC);
    buf[0] = c.asked;
    array().mbrCount = c.answered;
    ASSERT_EQ(HV_PD_GetMBRInfo(0, buf.data()), 0u);
    for (size_t i = HV_MBR_INFO_SIZE; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xCC) << i;
    if (c.from < 128) {
      // The ids take 2 bytes in each of 128 slots from byte 8, which ends at 264, where one byte
      // per slot follows. Unused slots read 0xFFFF and 0xFF.
      EXPECT_EQ(wire::getLe16(&buf[8 + 2 * c.from]), 0xFFFF);
      EXPECT_EQ(buf[264 + c.from], 0xFF);
      EXPECT_EQ(buf[264 + 127], 0xFF);
    }
    // Slot 1 belongs to disk 2, whose value was set to 0x07. In the last case the adapter answers
    // for one disk, so even this slot is filler.
    EXPECT_EQ(buf[264 + 1], c.from > 1 ? 0x07 : 0xFF);
  }
}

TEST_F(StorageTest, OversizedReturnedCountsAreClamped) {
  adapter("sg0", full(), 4);
  start();
  uint16_t g = makeGroup({1, 2, 3});
  auto v = vdParam(g, 0x05, 0);
  ASSERT_EQ(HV_CreateOrModify_VD(0, v.data()), 0u);
  // Every list in the table needs an entry to return, so these are filled by hand. The group and
  // virtual disk above do the same for the other lists.
  array().bga = {std::vector<uint8_t>(64, 1)};
  array().smartStatus = {std::vector<uint8_t>(8, 1)};
  std::vector<uint8_t> link(132, 1);
  array().expanders = {link};
  array().pms = {std::vector<uint8_t>(80, 1)};
  // The adapter now claims 60 returned entries, although the caller has room for one.
  model().oversizeReturned = 60;
  struct {
    const char* what;
    HV_STATUS (*fn)(uint8_t, void*);
    uint32_t entry;
  } cases[] = {
      {"free space", HV_PD_GetFreeSpaceInfo, HV_FREE_SPACE_SIZE},
      {"SMART status", HV_PD_GetSmartStatus, HV_SMART_STATUS_SIZE},
      {"background activity", HV_PD_GetBGAStatus, HV_BGA_STATUS_SIZE},
      {"expanders", HV_PD_GetExpanderInfo, HV_EXP_INFO_SIZE},
      {"port multipliers", HV_PD_GetPMInfo, HV_PM_INFO_SIZE},
      {"virtual-disk configuration", HV_LD_GetConfig, HV_LD_CONFIG_SIZE},
      {"virtual-disk status", HV_LD_GetStatus, HV_LD_STATUS_SIZE},
      {"disk groups", HV_DG_GetInfo, HV_DG_INFO_SIZE},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> l = list(1, 0, 1, c.entry);
    // The extra 4096 bytes catch a library that trusts the claimed count and goes on writing or
    // converting behind the single entry.
    l.resize(l.size() + 4096, 0xCC);
    // The status is not checked, since this test is about the bounds: at most one entry reported
    // and no byte changed behind it.
    c.fn(0, l.data());
    EXPECT_LE(returned(l), 1);
    for (size_t i = 16 + c.entry; i < l.size(); ++i) ASSERT_EQ(l[i], 0xCC) << i;
  }
  model().oversizeReturned = -1;
}

TEST_F(StorageTest, ListNormalisingAndStateRules) {
  adapter("sg0", full(), 4);
  // virtual disks in states 3, 6 and 4 (sub-states 0x25, 0x13, 0x07) and one id above the maximum
  auto vd = [](uint16_t id, uint8_t state, uint8_t sub) {
    hvsim::SimVD v;
    v.id = id;
    v.state = state;
    v.subState = sub;
    return v;
  };
  model().vds = {vd(0, 3, 0x25), vd(1, 6, 0x13), vd(2, 4, 0x07), vd(70, 1, 0)};
  // a disk-group entry in blocks of 4096 bytes, 40 virtual disks claimed
  std::vector<uint8_t> e(HV_DG_INFO_SIZE, 0);
  // With 4096-byte blocks a stripe of 16 is 64 KiB, a size of 256 is 1024 KiB, and 2 blocks per
  // virtual disk are 8 KiB.
  wire::putLe16(&e[26], 16);
  wire::putLe32(&e[28], 4096);
  wire::putLe64(&e[32], 256);
  // The entry claims 40 virtual disks but has 32 slots of 8 bytes from byte 320. The library must
  // stop at the last slot, where it would otherwise convert the bytes that follow.
  e[319] = 40;
  for (int i = 0; i < 32; ++i) wire::putLe64(&e[320 + 8 * i], 2);
  wire::putLe16(&e[660], 1);
  std::vector<uint8_t> reply(16, 0);
  // The header has to be built by hand here: one entry returned, and 0xFFFF in bytes 8 and 9.
  wire::putLe16(&reply[6], 1);
  wire::putLe16(&reply[8], 0xFFFF);
  reply.insert(reply.end(), e.begin(), e.end());
  hvsim::Reply r;
  r.data = reply;
  // The key is made of the first two command bytes, F1 22, the disk group list. The scripted reply
  // then takes the place of the array model's answer.
  nodes_[0]->scripted[0xF122] = r;
  start();
  auto dl = list(1, 0, 1, HV_DG_INFO_SIZE);
  ASSERT_EQ(HV_DG_GetInfo(0, dl.data()), 0u);
  const uint8_t* g = &dl[16];
  EXPECT_EQ(wire::getLe16(g + 26), 64);
  EXPECT_EQ(wire::getLe64(g + 32), 1024u);
  EXPECT_EQ(wire::getLe64(g + 320), 8u);
  EXPECT_EQ(wire::getLe64(g + 320 + 8 * 31), 8u);
  EXPECT_EQ(g[56], 1);

  auto st = list(1, 0, 8, HV_LD_STATUS_SIZE);
  ASSERT_EQ(HV_LD_GetStatus(0, st.data()), 0u);
  ASSERT_EQ(returned(st), 3);  // the id above the maximum is not normalised
  EXPECT_EQ(st[16], 4);        // state 3
  EXPECT_EQ(st[16 + 4], 0);    // its virtual disk reads as state 4: bytes 2-4 cleared
  EXPECT_EQ(wire::getLe16(&st[16 + 2]), 0);
  // Status entries are 8 bytes long, so byte 24 starts the second one and byte 32 the third.
  EXPECT_EQ(st[24], 4);         // state 6
  EXPECT_EQ(st[24 + 4], 0x03);  // the sub-state's low four bits
  EXPECT_EQ(st[32 + 4], 0);
  EXPECT_EQ(wire::getLe16(&st[4]), 8);
  auto cl = list(1, 0, 8, HV_LD_CONFIG_SIZE);
  ASSERT_EQ(HV_LD_GetConfig(0, cl.data()), 0u);
  EXPECT_EQ(returned(cl), 4);
  // The configuration list also turns state 3 into 4, but it keeps 6 as it is, while the status
  // list above reports 4 for the same virtual disk.
  EXPECT_EQ(cl[16 + 3], 4);
  EXPECT_EQ(cl[16 + 24 + 3], 6);
  // a virtual disk in state 4 takes no check or initialisation
  EXPECT_EQ(HV_LD_StartConsistencyCheck(0, 0, 0), 153u);
  EXPECT_EQ(HV_LD_StartINIT(0, 2, 1), 153u);
  // Virtual disk 1 is in state 6, which does not block an initialisation. Disk 0 was refused above
  // because its state 3 is treated as 4.
  EXPECT_EQ(HV_LD_StartINIT(0, 1, 1), 0u);
}

TEST_F(StorageTest, SizeGivenFlagAndAdapterStatusFour) {
  InfoSpec s = full();
  adapter("sg0", s, 6);
  InfoSpec old = full();
  old.firmwareLevel = 0x6300;
  adapter("sg1", old, 6);
  start();
  // Newer firmware gets a size just when byte 15 says that one is given, and 0 otherwise. The
  // older level gets it regardless. 1000 MiB is 1000 * 2048 = 2048000 blocks.
  struct {
    uint8_t adapter, given;
    uint64_t wire;
  } cases[] = {{0, 0, 0}, {0, 1, 2048000}, {1, 0, 2048000}};
  uint16_t next = 1;
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.adapter) << " given " << int(c.given));
    auto r = ldParam(0x01, {next, uint16_t(next + 1)}, 0, 1000);
    // Each create uses up two disks, so the next case takes the following pair: 1 and 2, 3 and 4,
    // then 5 and 6 on the other adapter.
    next = uint16_t(next + 2);
    r[15] = c.given;
    ASSERT_EQ(HV_LD_Create(c.adapter, r.data()), 0u);
    EXPECT_EQ(wire::getLe64(&lastOf(0xF1, 0x00, c.adapter)->data[288]), c.wire);
  }
  // status 4 from the adapter: the size still comes back in KiB
  std::vector<uint8_t> echo = groupParam(0x05, {4, 5, 6});
  wire::putLe64(&echo[32], 2048);
  hvsim::Reply four;
  four.status = 4;
  four.data = echo;
  // Key 0xF11F is the group create command. The reply carries status 4 together with a full
  // record, whose size of 2048 blocks must reach the caller as 1024 KiB.
  nodes_[1]->scripted[0xF11F] = four;
  auto g = groupParam(0x05, {4, 5, 6});
  EXPECT_EQ(HV_CreateOrModify_DG(1, g.data(), 0), 4u);
  EXPECT_EQ(wire::getLe64(&g[32]), 1024u);
}

TEST_F(StorageTest, SafeModeVirtualDiskDeleteSkipsTheGuard) {
  InfoSpec bit10 = full();
  // Bit 10 of the level mask is what differs between the two adapters; everything the loop below
  // sets up is the same on both.
  bit10.raid = kAllLevels | (1u << 10);
  adapter("sg0", bit10, 3);
  adapter("sg1", full(), 3);
  for (size_t k = 0; k < 2; ++k) {
    // a safe-mode virtual disk whose first hard-disk member is the running system's disk
    hvsim::SimBlock b;
    b.id = 0;
    b.disk = 1;
    b.vd = 0;
    model(k).blocks = {b};
    // The block, the disk and the virtual disk must all point at each other. The guard goes from
    // the virtual disk over its block to disk 1 and compares that disk's serial.
    model(k).disks[0].blockIds = {0};
    model(k).disks[0].raidFlags = 0x02;
    hvsim::SimVD v;
    v.id = 0;
    v.level = 0x0B;
    v.members = 1;
    v.blocks = {0};
    model(k).vds = {v};
  }
  bootSerial(diskSerial(1));
  start();
  // The adapter without bit 10 goes first and refuses with 158, which proves that the setup really
  // makes the guard fire. The same delete on the other adapter succeeds.
  EXPECT_EQ(HV_LD_Delete(1, 0, 0), 158u);
  EXPECT_EQ(HV_LD_Delete(0, 0, 0), 0u);
  // a disk that is not usable takes no configuration change
  array().extState[2] = 1;
  uint8_t conf[8] = {1};
  // Disk 2's extended record now says not usable, and the call ends with 7. In
  // PhysicalDiskRequestsAndStatuses the same call on a usable disk succeeds.
  EXPECT_EQ(HV_PD_SetConfig(0, 2, conf), 7u);
}

}  // namespace
