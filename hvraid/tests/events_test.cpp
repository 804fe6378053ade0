// Event reader, event cache and the event API; spare report and the
// spare-use message store.
#include <chrono>
#include <mutex>
#include <thread>

#include "events_fixture.h"
#include "pauses.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

using hvtest::event;
using hvtest::EventsTest;

TEST_F(EventsTest, BeforeInitialisationAndDefaultModule) {
  uint8_t got = 5;
  uint8_t rows[64];
  EXPECT_EQ(HV_EVT_GetEvent(0, 1, &got, rows), 13u);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(HV_EVT_FlushEvent(0), 187u);
  start();
  EXPECT_EQ(HV_EVT_GetEvent(9, 1, &got, rows), 1u);
  EXPECT_EQ(HV_EVT_FlushEvent(9), 187u);
  EXPECT_EQ(HV_EVT_GetEvent(0, 0, &got, rows), 0u);
  EXPECT_EQ(got, 0);
}

TEST_F(EventsTest, FilterAndRows) {
  auto m = start(0, 1);
  m->events = {event(31, 1, 4, 7, 3, 12),    event(30, 2, 4, 7, 3, 12),    event(1000, 3, 4, 7, 8, 12),
               event(1000, 4, 2, 59, 1, 12), event(1000, 5, 13, 1, 1, 12), event(1000, 6, 5, 2, 7, 0x0102)};
  auto rows = take(10);  // the module is made on this first call and reads at once
  ASSERT_EQ(rows.size(), 2u);
  const auto& r = rows[0];
  EXPECT_EQ(wire::getLe16(&r[0]), 4);
  EXPECT_EQ(wire::getLe16(&r[2]), 7);
  EXPECT_EQ(wire::getLe32(&r[4]), 31u);
  EXPECT_EQ(wire::getLe16(&r[8]), 12);
  EXPECT_EQ(r[10], 3);
  EXPECT_EQ(r[11], 0);
  EXPECT_EQ(wire::getLe32(&r[12]), 1u);
  EXPECT_EQ(wire::getLe32(&r[28]), 103u);
  EXPECT_EQ(wire::getLe16(&rows[1][8]), 0x0102);
  EXPECT_TRUE(take(4).empty());
  // class 13 passes when byte 85 is not 1
}

TEST_F(EventsTest, SixEventRepliesAreReadAgainWithABound) {
  auto m = start();
  for (uint32_t i = 0; i < 7; ++i) m->events.push_back(event(100 + i, i, 1, 1, 0, 1));
  EXPECT_EQ(take(0).size(), 0u);  // makes the module: one read of 6, then one of 1
  EXPECT_EQ(m->eventRequests, 2);
  EXPECT_EQ(take(10).size(), 7u);
  for (uint32_t i = 0; i < 5; ++i) m->events.push_back(event(200 + i, i, 1, 1, 0, 1));
  EXPECT_EQ(HV_EVT_FlushEvent(0), 0u);
  EXPECT_EQ(m->eventRequests, 3);  // five end the read
  EXPECT_EQ(take(3).size(), 3u);
  EXPECT_EQ(take(3).size(), 2u);
  m->events = {event(300, 1, 1, 1, 0, 1)};
  m->endlessEvents = true;  // every reply full: the read stops after its bound
  EXPECT_EQ(HV_EVT_FlushEvent(0), 0u);
  EXPECT_EQ(m->eventRequests, 3 + 11);
}

TEST_F(EventsTest, WideEventsCapTheSense) {
  auto m = start(1u);
  m->events = {event(500, 9, 3, 3, 2, 4, true, 45), event(501, 10, 3, 4, 2, 4, true, 0)};
  auto rows = take(2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][32], 30);
  EXPECT_EQ(rows[0][34], 34);
  EXPECT_EQ(rows[0][63], 63);
  EXPECT_EQ(rows[1][32], 0);
  EXPECT_EQ(rows[1][34], 0xEE);  // no sense: the bytes are not written
}

TEST_F(EventsTest, RingSkipsEmptySlotsAndWraps) {
  auto m = start();
  HV_EVENT_MODULE* mod = EventManagement_getEvent(0);
  ASSERT_NE(mod->immediately, nullptr);
  uint8_t* cache = static_cast<uint8_t*>(mod->cache->getMemory(mod->cache));
  EXPECT_EQ(cache[4098], 0);
  for (uint32_t i = 0; i < 3; ++i) m->events.push_back(event(100 + i, i, 1, 1, 0, 1));
  HV_EVT_FlushEvent(0);
  std::memset(cache + 64, 0, 64);  // the middle slot emptied
  auto rows = take(3);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(wire::getLe32(&rows[1][4]), 102u);
  for (uint32_t i = 0; i < 70; ++i) m->events.push_back(event(1000 + i, i, 1, 1, 0, 1));
  HV_EVT_FlushEvent(0);
  EXPECT_EQ(wire::getLe16(cache + 4096), (3 + 66) % 64);  // eleven full replies in one read
  HV_EVT_FlushEvent(0);
  EXPECT_EQ(wire::getLe16(cache + 4096), (3 + 70) % 64);
}

TEST_F(EventsTest, NewModuleAfterFinaliseStartsAtTheWriteIndex) {
  auto m = start();
  m->events = {event(100, 1, 1, 1, 0, 1)};
  EXPECT_EQ(take(5).size(), 1u);
  HV_API_Finalize();
  ASSERT_EQ(HV_API_Initialize(), 0u);
  m->events = {event(200, 2, 1, 1, 0, 1)};
  auto rows = take(5);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(wire::getLe32(&rows[0][4]), 200u);
}

TEST_F(EventsTest, SpareReportAndMessages) {
  auto m = start();
  auto disk = [](uint16_t id, uint8_t flags, uint64_t mib) {
    hvsim::SimDisk d;
    d.id = id;
    d.raidFlags = flags;
    d.blocks = mib * 2048;  // 512-byte blocks
    return d;
  };
  // 3 GiB in use as a spare, two free spares, one ordinary disk
  m->disks = {disk(1, 0x04 | 0x02, 3 * 1024 * 1024), disk(2, 0x40, 2 * 1024 * 1024), disk(3, 0, 1024),
              disk(4, 0x04, 5 * 1024 * 1024)};
  std::vector<uint8_t> info(16 + 3 * 16, 0);
  wire::putLe32(info.data(), uint32_t(info.size()));
  EXPECT_EQ(HV_Spare_GetCurrentInfo(0, info.data()), 0u);
  EXPECT_EQ(wire::getLe16(&info[4]), 2);
  EXPECT_EQ(wire::getLe16(&info[16]), 2);
  EXPECT_EQ(wire::getLe16(&info[32]), 4);
  // sizes: the disk list reports KiB, shifted right by 20
  uint64_t total = wire::getLe64(&info[8]);
  EXPECT_EQ(total, (uint64_t(3) * 1024 * 1024 * 1024) >> 20);
  std::vector<uint8_t> tiny(16, 0xAB);
  wire::putLe32(tiny.data(), 16);
  EXPECT_EQ(HV_Spare_GetCurrentInfo(0, tiny.data()), 4u);
  for (size_t i = 16; i < tiny.size(); ++i) EXPECT_EQ(tiny[i], 0xAB);
  EXPECT_EQ(HV_Spare_GetCurrentInfo(5, info.data()), 7u);
  uint8_t row[64] = {0};
  wire::putLe32(row + 4, 4242);
  Additional_EventManagement_add(0, row);
  char text[HV_EVENT_MSG_MAX];
  text[0] = 0;
  Additional_EventManagement_pickupMsg(0, 1, text);
  EXPECT_STREQ(text, "");
  Additional_EventManagement_pickupMsg(0, 4242, text);
  EXPECT_EQ(std::string(text).rfind(
                "total 3072G spare size is used, free spare list:id 2, size 2048G. id 4, size 5120G. ", 0),
            0u)
      << text;
  text[0] = 0;
  Additional_EventManagement_pickupMsg(0, 4242, text);  // picked up once
  EXPECT_STREQ(text, "");
  Additional_EventManagement_add(0, row);
  Additional_EventManagement_destructor();
}

}  // namespace

namespace {

// The delivered library's reader reads every 5 s. Its pauses are counted, not
// waited for: at each of its reads the simulated adapter notes how long the
// reader thread has paused so far. (The wait itself is timed against the
// test build of the library, tests/period_test.cpp.)
TEST_F(EventsTest, TheDeliveredLibraryReadsEveryFiveSeconds) {
  start();
  const pthread_t self = pthread_self();
  std::mutex mu;
  std::vector<uint64_t> paused;  // the reader thread's paused time at its reads
  hvsim::Node& node = *node_;
  node_->handler = [&](const hvsim::Request& q) {
    if (q.cdb[0] == 0xF0 && q.cdb[1] == 0x01) {  // the adapter's facts, as without a handler
      hvsim::Reply r;
      r.status = node.infoStatus;
      r.data = node.info;
      return r;
    }
    if (q.cdb[0] == HV_CLASS_EVENT && q.cdb[1] == 0x00 && !pthread_equal(pthread_self(), self)) {
      std::lock_guard<std::mutex> g(mu);
      paused.push_back(hvtest::pausedUs(pthread_self()));
    }
    return hvsim::diskHandler(node, q);
  };
  hvtest::recordPauses(true);
  EXPECT_TRUE(take(1).empty());  // the module and its reader start here
  auto count = [&] {
    std::lock_guard<std::mutex> g(mu);
    return paused.size();
  };
  const auto begin = std::chrono::steady_clock::now();
  while (count() < 3 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(20)) std::this_thread::yield();
  hvtest::recordPauses(false);
  HV_API_Finalize();  // the reader has ended: the handler and what it notes may go
  ASSERT_GE(paused.size(), 3u);
  // The thread's first pause is 1 ms, then a period before each read (a read
  // itself pauses for no more than the exchange's polls).
  EXPECT_GE(paused[0], 5001000u);
  EXPECT_LT(paused[0], 5101000u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_GE(paused[i] - paused[i - 1], 5000000u) << "read " << i;
    EXPECT_LT(paused[i] - paused[i - 1], 5100000u) << "read " << i;
  }
}

}  // namespace
