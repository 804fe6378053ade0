// Shared memory pages and the directory of named allocations. The segment
// names are fixed, so these tests run under a resource lock and remove the
// segments before and after.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hvtest.h"

namespace {

// Finds the segment by the key ftok makes from the key file and the last character of its path,
// '3' for "/tmp/HvShareMemory3". The file has to be unlinked last, because ftok needs it to exist.
// A missing file gives -1, and then no segment is looked for.
void removeSegment(const std::string& path) {
  if (path.empty()) return;
  key_t k = ::ftok(path.c_str(), path.back());
  if (k != -1) {
    // Size 0 without IPC_CREAT only looks up an existing segment and never makes one.
    int id = ::shmget(k, 0, 0);
    if (id >= 0) ::shmctl(id, IPC_RMID, nullptr);
  }
  ::unlink(path.c_str());
}

void removeAllPages() {
  for (int i = 0; i < HV_SHM_PAGES; ++i) removeSegment("/tmp/HvShareMemory" + std::to_string(i));
}

class ShmTest : public ::testing::Test {
 protected:
  void SetUp() override { removeAllPages(); }
  // The library gives up its management while the segments still exist; only then are they
  // removed, so that the next test starts with new pages.
  void TearDown() override {
    ShareMemoryManagement_finally();
    removeAllPages();
  }
};

// Gives a test a page name of its own and removes the segment before and after, also when a failed
// ASSERT leaves the test early.
class PageGuard {
 public:
  PageGuard() : name_("hvtPage" + std::to_string(::getpid())) { removeSegment("/tmp/" + name_); }
  ~PageGuard() { removeSegment("/tmp/" + name_); }
  const char* name() const { return name_.c_str(); }

 private:
  std::string name_;
};

// Marks a block in the map directly, without markUsed. The map is a row of little-endian 32-bit
// words: block 37 is bit 5 of the word at byte 4.
void setUsed(HV_SHARE_PAGE* p, unsigned block) {
  uint8_t* w = p->usedMap + (block / 32) * 4;
  wire::putLe32(w, wire::getLe32(w) | (1u << (block % 32)));
}

TEST_F(ShmTest, FreshPageAllocations) {
  PageGuard g;
  HV_SHARE_PAGE* p = ShareMemoryPageClass(g.name(), HV_SHM_PAGE_SIZE);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->address, nullptr);
  EXPECT_EQ(p->isNew, 1);
  EXPECT_EQ(p->blockSize, 128);
  EXPECT_EQ(wire::getLe32(p->usedMap) & 1u, 1u);  // block 0 holds the map
  HV_ALLOC_RECORD r{};
  // 2688 bytes are exactly 21 blocks of 128; the 100 bytes below are rounded up to one block.
  ASSERT_EQ(p->markUsed(p, 2688, &r), 1);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.blocks, 21);
  ASSERT_EQ(p->markUsed(p, 100, &r), 1);
  EXPECT_EQ(r.first, 22);
  EXPECT_EQ(r.blocks, 1);
  EXPECT_EQ(p->getMemory(p, &r), p->address + 22 * 128);
  EXPECT_EQ(p->markUsed(p, 40000, &r), 0);  // beyond the free bytes
  // 255 is the answer when no run is long enough.
  EXPECT_EQ(ShareMemoryPage_findFree(p, 32768), 255);
  // a second attach of the same name finds the same map
  HV_SHARE_PAGE* q = ShareMemoryPageClass(g.name(), HV_SHM_PAGE_SIZE);
  ASSERT_NE(q->address, nullptr);
  EXPECT_EQ(q->isNew, 0);
  // Blocks 0 to 22 are taken through p, so q must see 23 as the first free one.
  EXPECT_EQ(ShareMemoryPage_findFree(q, 128), 23);
  q->destructor(q);
  p->destructor(p);
}

TEST_F(ShmTest, FirstRunLongEnough) {
  PageGuard g;
  HV_SHARE_PAGE* p = ShareMemoryPageClass(g.name(), HV_SHM_PAGE_SIZE);
  ASSERT_NE(p->address, nullptr);
  for (unsigned b : {1u, 2u, 3u, 5u}) setUsed(p, b);
  // Two blocks are needed: 4 is free but stands alone between 3 and 5, so the run starts at 6. A
  // single block fits into 4.
  EXPECT_EQ(ShareMemoryPage_findFree(p, 256), 6);
  EXPECT_EQ(ShareMemoryPage_findFree(p, 128), 4);
  // a run crossing a word boundary
  for (unsigned b = 6; b < 31; ++b) setUsed(p, b);
  setUsed(p, 4);
  // Blocks 0 to 30 are now used, so the run is 31, 32 and 33: the last bit of the first word and
  // two bits of the second.
  EXPECT_EQ(ShareMemoryPage_findFree(p, 3 * 128), 31);
  HV_ALLOC_RECORD r{};
  // Block 1 is marked used, yet the record starts there: this placement does not depend on the
  // map.
  ControlNode(p, 2688, &r);
  EXPECT_EQ(r.first, 1);
  EXPECT_EQ(r.blocks, 21);
  p->destructor(p);
}

TEST_F(ShmTest, KeysAndPageNames) {
  uint8_t k[16];
  ShareMemoryManagement_makeKey("AB1", 4100, k);
  // Letters count from a = 0 and A = 26, digits from 52, and three characters are added into one
  // byte: 26 + 27 + 53 = 106. Byte 15 joins the low four bits of the last character and of the
  // size: 1 * 16 + 4 = 20.
  EXPECT_EQ(k[0], 106);
  EXPECT_EQ(k[1], 0);
  EXPECT_EQ(k[15], 20);
  ShareMemoryManagement_makeKey("abcdefghijklmnopqrstuvwxyz9", 3, k);
  // 21 characters give 7 groups: a+b+c = 0+1+2 ... s+t+u = 18+19+20
  EXPECT_EQ(k[0], 3);
  EXPECT_EQ(k[6], 57);
  EXPECT_EQ(k[7], 0);
  // The last character of the whole name counts here, although it lies past the 21 that are
  // summed.
  EXPECT_EQ(k[15], (9 << 4) + 3);
  ShareMemoryManagement_makeKey("a_b_", 17, k);  // incomplete last group dropped; other characters 62
  EXPECT_EQ(k[0], 0 + 62 + 1);
  EXPECT_EQ(k[1], 0);
  EXPECT_EQ(k[15], ((('_' - '0') & 15) << 4) + 1);
  char name[32];
  ShareMemoryManagement_pageName(3, name, sizeof name);
  EXPECT_STREQ(name, "HvShareMemory3");
}

TEST_F(ShmTest, DirectoryAllocations) {
  HV_SHARE_MEMORY_MANAGEMENT* m = ShareMemoryManagement_init();
  ASSERT_NE(m, nullptr);
  // The shared directory is in use, not the one local to this process.
  ASSERT_NE(m->directory, m->localDirectory);
  EXPECT_EQ(m->pages[0]->isNew, 1);
  EXPECT_EQ(m->isNewMemory(m, "Foo", 64), 1);
  HV_ALLOC_RECORD* r = m->initMemory(m, "Foo", 64);
  EXPECT_EQ(r->page, 0);
  // Block 0 holds the map and blocks 1 to 21 are the 2688 bytes that ControlNode places, so 22 is
  // the first block left.
  EXPECT_EQ(r->first, 22);
  EXPECT_EQ(r->blocks, 1);
  EXPECT_EQ(r->uses, 1);
  EXPECT_EQ(m->isNewMemory(m, "Foo", 64), 0);
  // Name and size together identify an allocation, so another size is a new one.
  EXPECT_EQ(m->isNewMemory(m, "Foo", 65), 1);
  char* mem = static_cast<char*>(m->getMemory(m, r));
  ASSERT_NE(mem, nullptr);
  EXPECT_EQ(mem, reinterpret_cast<char*>(m->pages[0]->address) + 22 * 128);
  HV_ALLOC_RECORD* again = m->initMemory(m, "Foo", 64);
  EXPECT_EQ(again, r);
  EXPECT_EQ(r->uses, 2);
  m->releaseMemory(m, r);
  EXPECT_EQ(r->uses, 1);
  HV_ALLOC_RECORD* none = m->initMemory(m, nullptr, 8);
  // Page 32 marks a record without memory, for which getMemory gives null.
  EXPECT_EQ(none->page, 32);
  EXPECT_EQ(m->getMemory(m, none), nullptr);
  HV_ALLOC_RECORD* huge = m->initMemory(m, "Huge", 40000);  // more than one allocation can hold
  EXPECT_EQ(huge->page, 32);
  // The failed request left no entry behind.
  EXPECT_EQ(m->isNewMemory(m, "Huge", 40000), 1);
  // a second allocation that does not fit page 0 goes to page 1
  HV_ALLOC_RECORD* big = m->initMemory(m, "BigOne", 30000);
  // 30000 bytes need 235 blocks. On page 1 only block 0 is taken, by the map, so the allocation
  // starts at 1.
  EXPECT_EQ(big->page, 1);
  EXPECT_EQ(big->first, 1);
  ASSERT_NE(m->pages[1], nullptr);
}

// A second process finds the same directory and the same allocation.
TEST_F(ShmTest, SecondProcessFindsTheAllocation) {
  HV_SHARE_MEMORY_MANAGEMENT* m = ShareMemoryManagement_init();
  HV_ALLOC_RECORD* r = m->initMemory(m, "Shared1", 200);
  char* mem = static_cast<char*>(m->getMemory(m, r));
  ASSERT_NE(mem, nullptr);
  std::snprintf(mem, 200, "written by %d", int(::getpid()));
  // One pipe brings the child's output here, the other lets the test answer it once that output
  // has been read.
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::close(in[1]);
    ::close(out[0]);
    ::execl(KIV_TEST_DIR "/hvraid_testhost", "hvraid_testhost", KIV_LIB_DIR "/libhvraid.so", "shm", "Shared1", "200",
            (char*)nullptr);
    // Reached only if exec fails; _exit keeps the child from running the test program's own exit
    // handlers.
    _exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  std::string got;
  char buf[256];
  // Reads until the line with the text is complete, since one read may return part of it. End of
  // file or an error also ends the loop, and the checks below then fail.
  while (got.find("text") == std::string::npos || got.back() != '\n') {
    ssize_t k = ::read(out[0], buf, sizeof buf);
    if (k <= 0) break;
    got.append(buf, size_t(k));
  }
  (void)!::write(in[1], "\n", 1);
  ::close(in[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(out[0]);
  // 200 bytes take two blocks, and the child is the second user of an allocation that is not new
  // to it.
  EXPECT_NE(got.find("new 0 page 0 first 22 blocks 2 uses 2"), std::string::npos) << got;
  EXPECT_NE(got.find("text written by " + std::to_string(::getpid())), std::string::npos) << got;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(r->uses, 2);  // the directory is shared
}

}  // namespace
