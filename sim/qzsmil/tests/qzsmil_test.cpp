// The data-manager stand-in: tree lists, objects, refusals and events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "common/platform/qzsmil.h"
#include "hostsvc/tests/tool_runner.h"

using hostsvc_test::TempDir;
using hostsvc_test::WriteFile;

namespace {

uint32_t Le32(const void* p, size_t off) {
  const uint8_t* b = static_cast<const uint8_t*>(p) + off;
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// A list is a u32 count followed by that many u32 OIDs. It is freed here, and null becomes an
// empty vector, so tests of a refusal compare the raw pointer with nullptr instead.
std::vector<uint32_t> Oids(void* list) {
  std::vector<uint32_t> v;
  if (list == nullptr) return v;
  uint32_t n = Le32(list, 0);
  for (uint32_t i = 0; i < n; i++) v.push_back(Le32(list, 4 + 4 * i));
  SMILFreeGeneric(list);
  return v;
}

class Qzsmil : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QZSIM_ROOT", dir_.path().c_str(), 1);
    mkdir((dir_ / "dm").c_str(), 0755);
  }
  void TearDown() override { unsetenv("QZSIM_ROOT"); }
  TempDir dir_;
};

TEST_F(Qzsmil, BuiltInTreeListsAndObjects) {
  EXPECT_EQ(SMILIsDataManagerReady(), 1);
  uint32_t root = 1, chassis = 2, conn = 4, none = 999;
  EXPECT_EQ(Oids(SMILListChildOID(&root)), (std::vector<uint32_t>{2}));
  EXPECT_EQ(Oids(SMILListParentOID(&chassis)), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Oids(SMILListChildOIDByType(&chassis, 197)), (std::vector<uint32_t>{4, 5, 6}));
  // The root's one direct child is 2, so finding 7 and 8 shows that the search by type goes below
  // the first level.
  EXPECT_EQ(Oids(SMILListChildOIDByType(&root, 225)), (std::vector<uint32_t>{7, 8}));
  EXPECT_EQ(Oids(SMILListParentOIDByType(&conn, 1)), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(Oids(SMILListChildOID(&conn + 0)).size() == 1);
  EXPECT_EQ(SMILListChildOID(&none), nullptr);
  EXPECT_EQ(SMILGetObjByOID(&none), nullptr);
  void* obj = SMILGetObjByOID(&conn);
  ASSERT_NE(obj, nullptr);
  uint32_t size = Le32(obj, 0);
  EXPECT_GE(size, 80u);
  EXPECT_EQ(Le32(obj, 4), 4u);
  EXPECT_EQ(static_cast<const uint8_t*>(obj)[8] | (static_cast<const uint8_t*>(obj)[9] << 8), 197);
  // The u32 at 28 is the offset of the name, not the name itself.
  char* name = SMILDOGetByOffsetUTF8Str(obj, Le32(obj, 28));
  EXPECT_STREQ(name, "DIMM_A");
  SMILFreeGeneric(name);
  // The size is the first offset past the object, and 3 lies inside the header; both must be
  // refused.
  EXPECT_EQ(SMILDOGetByOffsetUTF8Str(obj, size), nullptr);
  EXPECT_EQ(SMILDOGetByOffsetUTF8Str(obj, 3), nullptr);
  EXPECT_EQ(SMILDOGetObjBody(obj, 0), static_cast<uint8_t*>(obj) + 16);
  SMILFreeGeneric(obj);
  uint32_t dev = 7;
  obj = SMILGetObjByOID(&dev);
  EXPECT_EQ(Le32(obj, 76), 3u);
  SMILFreeGeneric(obj);
  char* alias = SMILDOGetCreatorAliasNameByOID(&dev);
  EXPECT_STREQ(alias, "simpop");
  SMILFreeGeneric(alias);
  char* t = SMILDOGetObjTimeUTF8Str(0, 0);
  EXPECT_STREQ(t, "1970-01-01 00:00:00 UTC");
  SMILFreeGeneric(t);
}

TEST_F(Qzsmil, TreeFromTheInstallFolderAndDownState) {
  // Object 11 names two parents, so it is listed under 2 and its own parent list keeps the order
  // 2, 10.
  WriteFile(dir_ / "dm/tree.txt", "1 0 1 2\n2 1 17 2\n10 2 30 4 u8@16=7 pop=mypop\n11 2,10 31 2\n");
  uint32_t two = 2, ten = 10, eleven = 11;
  EXPECT_EQ(Oids(SMILListChildOID(&two)), (std::vector<uint32_t>{10, 11}));
  EXPECT_EQ(Oids(SMILListParentOID(&eleven)), (std::vector<uint32_t>{2, 10}));
  void* obj = SMILGetObjByOID(&ten);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(obj)[10], 4);
  EXPECT_EQ(static_cast<uint8_t*>(obj)[16], 7);
  SMILFreeGeneric(obj);
  WriteFile(dir_ / "dm/down", "");
  EXPECT_EQ(SMILIsDataManagerReady(), 0);
  EXPECT_EQ(SMILGetObjByOID(&ten), nullptr);
}

TEST_F(Qzsmil, RequestsAreRefused) {
  uint32_t req[2] = {2, 0};
  // Starts at 99 so that the 0 expected below proves the call wrote it.
  uint32_t out = 99;
  EXPECT_NE(SMILPassThruObjByReq(req, 8, nullptr, 0, &out), 0);
  EXPECT_EQ(out, 0u);
  EXPECT_NE(SMILSetObjByReq(req, 8), 0);
}

std::atomic<int> gEvents{0};
std::atomic<uint32_t> gLastOid{0};
int32_t OnEvent(const void* rec) {
  // The length is tested before the word at 16 is read: "2 42" makes exactly 20 bytes. The OID is
  // stored before the count rises, so a test that sees the count also sees the OID.
  if (Le32(rec, 0) >= 20 && (static_cast<const uint8_t*>(rec)[4] == 2)) gLastOid = Le32(rec, 16);
  gEvents++;
  return 0;
}

TEST_F(Qzsmil, ListenerThreadDeliversNewEvents) {
  WriteFile(dir_ / "dm/events", "1 1 2\n");  // older events are not delivered
  ASSERT_EQ(SMILAddEventListener(OnEvent), 0);
  EXPECT_NE(SMILAddEventListener(nullptr), 0);
  {
    std::ofstream ev(dir_ / "dm/events", std::ios::app);
    ev << "2 42\n4 7\n";
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (gEvents.load() < 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(gEvents.load(), 2);
  EXPECT_EQ(gLastOid.load(), 42u);
  // Removing the last listener joins the thread, so it no longer runs when TearDown unsets the
  // folder.
  EXPECT_EQ(SMILRemoveEventListener(OnEvent), 0);
}

}  // namespace
