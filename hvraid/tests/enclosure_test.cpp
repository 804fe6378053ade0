// The enclosure API and the SES page agent over a command object the test
// builds, and the library's own command object over the enclosure handle
// manager (which holds no handles).
#include <cstring>

#include "hvtest.h"

namespace {

// A command object whose pages come from the test.
struct FakeCommand {
  HV_ENC_CMD cmd;                  // first: the agent sees only this
  std::vector<uint8_t> supported;  // page 0 answer (after the head)
  HV_STATUS supportedStatus = 0;
  int gets = 0, sets = 0;
  std::vector<std::vector<uint8_t>> setPages;
  bool destroyed = false;
};

FakeCommand* fake(HV_ENC_CMD* c) { return reinterpret_cast<FakeCommand*>(c); }

HV_STATUS fakeGet(HV_ENC_CMD* c, uint8_t, HV_ENC_PAGE* page) {
  FakeCommand* f = fake(c);
  ++f->gets;
  if (page->code == 0) {
    if (f->supportedStatus) return f->supportedStatus;
    for (size_t i = 0; i < f->supported.size() && 4 + i < page->length; ++i) page->buffer[4 + i] = f->supported[i];
    return 0;
  }
  page->buffer[8] = uint8_t(f->gets);  // tells the reads apart
  return 0;
}

HV_STATUS fakeSet(HV_ENC_CMD* c, uint8_t, HV_ENC_PAGE* page) {
  ++fake(c)->sets;
  fake(c)->setPages.emplace_back(page->buffer, page->buffer + page->length);
  return 0;
}

void fakeDestroy(HV_ENC_CMD* c) { fake(c)->destroyed = true; }

FakeCommand* makeFake() {
  FakeCommand* f = new FakeCommand();
  f->cmd.get = fakeGet;
  f->cmd.set = fakeSet;
  f->cmd.destructor = fakeDestroy;
  return f;
}

TEST(EnclosureTest, ApiAnswersNotSupportedAlsoBeforeInitialisation) {
  for (uint8_t a : {0, 1, 7, 255}) {
    EXPECT_EQ(HV_ENC_GetEnclosureInfo(a), 19u);
    EXPECT_EQ(HV_ENC_GetElementInfo(a, 3), 19u);
    EXPECT_EQ(HV_ENC_GetElementConfig(a, 0xFFFF), 19u);
  }
  EXPECT_EQ(encFunctionManagement_getEnc(0, 0), nullptr);
  EXPECT_EQ(inner_GETHeadFromConfigurationPage(nullptr, 0), 0u);
  encFunctionManagement_addAdapter(nullptr);
  encFunctionManagement_freeEncCache();
  encFunctionManagement_destructor();
}

TEST(EnclosureTest, SupportedPagesScan) {
  struct Case {
    const char* what;
    std::vector<uint8_t> listed;
    HV_STATUS status;
    bool config, stat, threshold;
  };
  std::vector<uint8_t> late(252, 0);
  late[251] = 5;  // the last byte the scan reads
  std::vector<uint8_t> beyond(260, 0);
  beyond[252] = 1;  // past the 252 bytes scanned
  const Case cases[] = {
      {"read fails: the defaults stay", {}, 13, true, true, true},
      {"config and threshold only", {0, 1, 5}, 0, true, false, true},
      {"nothing listed", {}, 0, false, false, false},
      {"codes 3 and 4 are not offered", {3, 4, 2}, 0, false, true, false},
      {"last scanned byte", late, 0, false, false, true},
      {"beyond the scan", beyond, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeCommand* f = makeFake();
    f->supported = c.listed;
    f->supportedStatus = c.status;
    HV_ENC_AGENT* a = HVEnclosureAgentClass(&f->cmd, 0x0102);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 1), c.config ? 1 : 0);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 2), c.stat ? 1 : 0);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 5), c.threshold ? 1 : 0);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 3), 0);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 0), 0);
    EXPECT_EQ(HVEnclosureAgent_isSupport(a, 6), 0);
    uint8_t* page = nullptr;
    EXPECT_EQ(a->getStatusPage(a, &page), c.stat ? 0u : 19u);
    a->destructor(a);
    EXPECT_TRUE(f->destroyed);
    delete f;
  }
}

TEST(EnclosureTest, CacheAndPageWrites) {
  FakeCommand* f = makeFake();
  f->supported = {1, 2, 5};
  HV_ENC_AGENT* a = HVEnclosureAgentClass(&f->cmd, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(f->gets, 1);                    // the supported-pages read
  EXPECT_EQ(a->setThreasholdPage(a), 19u);  // no threshold page read yet
  EXPECT_EQ(a->setStatusPage(a), 19u);
  uint8_t* p1 = nullptr;
  uint8_t* p2 = nullptr;
  // without the cache every call reads anew
  EXPECT_EQ(a->getStatusPage(a, &p1), 0u);
  EXPECT_EQ(a->getStatusPage(a, &p2), 0u);
  EXPECT_EQ(f->gets, 3);
  a->prepareCache(a);
  EXPECT_EQ(a->getStatusPage(a, &p1), 0u);
  EXPECT_EQ(a->getStatusPage(a, &p2), 0u);
  EXPECT_EQ(f->gets, 3);  // handed out from the cache
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(p1[0], 2);  // page head: code, 0, length low, second-lowest
  EXPECT_EQ(p1[2], 0x00);
  EXPECT_EQ(p1[3], 0x04);
  EXPECT_EQ(a->getThreasholdPage(a, &p1), 0u);
  EXPECT_EQ(f->gets, 4);
  EXPECT_EQ(a->setThreasholdPage(a), 0u);
  EXPECT_EQ(f->setPages.back()[1] & 0x10, 0x10);
  EXPECT_EQ(a->setStatusPage(a), 0u);
  EXPECT_EQ(f->setPages.back()[0], 2);
  EXPECT_EQ(f->sets, 2);
  a->releaseCache(a);
  EXPECT_EQ(a->setStatusPage(a), 19u);
  EXPECT_EQ(a->getStatusPage(a, &p1), 0u);
  EXPECT_EQ(f->gets, 5);  // read again after the release
  EXPECT_EQ(HVEnclosureAgent_createPage(a, 6), 19u);
  a->destructor(a);
  delete f;
}

TEST(EnclosureTest, PageObjects) {
  HV_ENC_PAGE* p = HVEnclosurePageClass(2, 0x0345);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getDataLength(p), 0x0345u);
  uint8_t* b = p->getPage(p);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[2], 0x45);
  EXPECT_EQ(b[3], 0x03);
  for (uint32_t i = 4; i < 0x0345; ++i) ASSERT_EQ(b[i], 0) << i;  // cleared before any device sees it
  EXPECT_EQ(p->increase(p, 2048), 0u);
  EXPECT_EQ(p->getDataLength(p), 0x0345u + 2048);
  for (uint32_t i = 4; i < p->length; ++i) ASSERT_EQ(p->buffer[i], 0) << i;
  EXPECT_EQ(p->increase(p, 0x10000), 164u);  // past the 16-bit allocation length
  p->destructor(p);
  EXPECT_EQ(HVEnclosurePageClass(1, 3), nullptr);
}

// A handle the test puts into the enclosure handle manager.
struct ScriptedHandle {
  HV_FILE_HANDLE h;
  std::vector<HV_STATUS> answers;
  size_t next = 0;
  std::vector<uint64_t> lengths;
  std::vector<uint16_t> cdbLengths;
  bool dirtyPage = false;
};
ScriptedHandle* g_handle = nullptr;

HV_STATUS scriptedProcess(HV_FILE_HANDLE*, const uint8_t* cdb, void* data, uint64_t length, uint8_t) {
  ScriptedHandle* s = g_handle;
  s->lengths.push_back(length);
  s->cdbLengths.push_back(wire::getBe16(cdb + 3));
  const uint8_t* d = static_cast<const uint8_t*>(data);
  for (uint64_t i = 4; i < length; ++i) s->dirtyPage |= d[i] != 0;
  HV_STATUS st = s->next < s->answers.size() ? s->answers[s->next] : s->answers.back();
  ++s->next;
  return st;
}

TEST(EnclosureTest, CommandObjectsShareOneManager) {
  HV_ENC_CMD* one = HVEncDriverCMD(0);
  HV_ENC_CMD* two = HVEncDriverCMD(1);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->manager, two->manager);
  HV_ENC_PAGE* page = HVEnclosurePageClass(2, 1024);
  EXPECT_EQ(one->get(one, 3, page), 13u);  // the manager holds no handles
  EXPECT_EQ(one->set(one, 3, page), 13u);
  // an agent made on it keeps the defaults; every read answers 13
  HV_ENC_AGENT* agent = HVEnclosureAgentClass(one, 9);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(HVEnclosureAgent_isSupport(agent, 1), 1);
  uint8_t* p = nullptr;
  EXPECT_EQ(agent->getConfigPage(agent, &p), 13u);
  agent->destructor(agent);  // destroys its command object, not the shared manager
  EXPECT_EQ(two->get(two, 3, page), 13u);

  // growth on 164 (same length bytes in the request), 240 read as 6, and
  // the growth bound
  ScriptedHandle s;
  s.h.process = scriptedProcess;
  g_handle = &s;
  HV_FILE_HANDLE* saved = two->manager->handles[1];
  two->manager->handles[1] = &s.h;
  s.answers = {164, 164, 0};
  EXPECT_EQ(two->get(two, 3, page), 0u);
  EXPECT_EQ(s.lengths, (std::vector<uint64_t>{1024, 3072, 5120}));
  EXPECT_EQ(s.cdbLengths, (std::vector<uint16_t>{1024, 1024, 1024}));
  EXPECT_FALSE(s.dirtyPage);
  s = ScriptedHandle();
  s.h.process = scriptedProcess;
  s.answers = {240};
  EXPECT_EQ(two->get(two, 3, page), 6u);
  s = ScriptedHandle();
  s.h.process = scriptedProcess;
  s.answers = {164};
  EXPECT_EQ(two->get(two, 3, page), 164u);
  EXPECT_LE(page->length, HV_MAX_EXCHANGE_DATA);
  EXPECT_LT(s.lengths.size(), 40u);
  two->manager->handles[1] = saved;
  g_handle = nullptr;
  page->destructor(page);
  two->destructor(two);
}

}  // namespace
