// Rescans during requests: request threads keep calling while another
// thread rescans and, at the end, the library is finalised under them. Built
// also with AddressSanitizer and ThreadSanitizer (sanitize.sh).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "hvtest.h"

using hvsim::Form;
using hvsim::InfoSpec;

namespace {

// Four worker threads call the library while a rescanner thread changes its adapter list, and the
// main thread finalises it before telling the workers to stop. Workers send what they see to
// atomic counters and a short, mutex-guarded list of problems, and the main thread judges these
// only after joining them. Order matters: the rescanner is joined before the rescan count is
// compared, and the stop flag is set only after finalising.
class StressTest : public hvtest::Fixture {};

TEST_F(StressTest, RescansDuringRequests) {
  InfoSpec paged;
  paged.tag = 1;
  InfoSpec fixed;
  fixed.tag = 2;
  fixed.maxTransferKB = 0;
  auto a = sim().addAdapter("sg0", Form::Havrest48xx, paged);
  auto b = sim().addAdapter("sg1", Form::Console, fixed);
  sim().addForeign("sg2");
  for (auto& n : {a, b}) {
    n->model = std::make_shared<hvsim::DiskModel>();
    for (uint32_t i = 0; i < 8; ++i) {
      std::vector<uint8_t> e(32, 0);
      wire::putLe32(&e[0], 1000 + i);
      wire::putLe32(&e[8], 0x00010001);
      n->model->events.push_back(e);
    }
    n->model->endlessEvents = true;
    hvsim::Reply r;
    // The reply is a 16-byte header followed by four records of 248 bytes. Offset 6 of the header
    // is then set to 4, matching the four entries each request asks for.
    r.data.assign(16 + 4 * 248, 0x3C);
    wire::putLe16(&r.data[6], 4);
    n->scripted[0xF301] = r;
    n->latencyUs = 300;
  }
  ASSERT_EQ(HV_API_Initialize(), 0u);
  ASSERT_EQ(HV_Adapter_GetCount(), 2);

  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, requests{0}, rescans{0}, failedRescans{0};
  std::mutex seenMu;
  std::vector<std::string> problems;
  // Counts every problem but keeps only the first ten texts, so a fault that repeats can't grow
  // the list without end.
  auto fail = [&](const std::string& what) {
    ++bad;
    std::lock_guard<std::mutex> g(seenMu);
    if (problems.size() < 10) problems.push_back(what);
  };
  auto note = [&](HV_STATUS st, std::initializer_list<HV_STATUS> allowed, const char* what) {
    bool ok = false;
    for (HV_STATUS s : allowed) ok |= s == st;
    if (!ok) fail(std::string(what) + " status " + std::to_string(st));
  };
  auto worker = [&](int id) {
    std::vector<uint8_t> buf;
    while (!stop.load()) {
      uint8_t n = HV_Adapter_GetCount();
      // Finalising takes the count from 2 to 0; a 1 would mean a half-built list became visible.
      if (n != 0 && n != 2) fail("count " + std::to_string(n));
      _Adapter_Info info[HV_MAX_ADAPTERS];
      uint8_t count = 0;
      HV_STATUS st = HV_Adapter_GetInfo(255, &count, info);
      note(st, {0}, "info");
      if (count != 0 && count != 2) fail("info count " + std::to_string(count));
      // The adapters were added with tags 1 and 2, so record i must hold i + 1 at byte 120.
      for (uint8_t i = 0; i < count; ++i)
        if (reinterpret_cast<uint8_t*>(&info[i])[120] != i + 1) fail("info tag");
      // Odd workers use the paged package on adapter 0 and even ones the predefined package on
      // adapter 1, giving each path two threads at once.
      HV_DATA_PACKAGE* p = (id & 1) ? PageDataPackage(0) : PredefineDataPackage(1);
      buf.assign(16 + 4 * 248, 0);
      buf[1] = 1;
      wire::putLe16(&buf[4], 4);
      uint8_t cdb[16] = {0xF3, 0x01};
      p->addData(p, buf.data(), buf.size(), cdb);
      st = p->checkMemorySize(p, 248);
      if (st == 0) st = p->process(p, 2);
      // 13 is accepted because requests may meet a finalised library.
      note(st, (id & 1) ? std::initializer_list<HV_STATUS>{0, 13, 187} : std::initializer_list<HV_STATUS>{0, 13},
           (id & 1) ? "paged" : "fixed");
      p->destructor(p);
      HV_API_GetRescanCount(0);
      uint8_t rows[64 * 4], got = 0;
      note(HV_EVT_GetEvent(uint8_t(id & 1), 4, &got, rows), {0, 13}, "events");
      if (got > 4) fail("event rows");
      if (id == 0) note(HV_EVT_FlushEvent(1), {0, 187}, "flush");
      ++requests;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(worker, i);
  std::thread rescanner([&] {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
      if (HV_API_RescanAdapter() == 0)
        ++rescans;
      else {
        ++failedRescans;
        HV_API_GetRescanCount(1);  // ready again
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  rescanner.join();
  EXPECT_GT(rescans.load(), 0);
  EXPECT_EQ(HV_API_GetRescanCount(0), uint16_t(rescans.load()));
  // finalise while requests keep coming
  EXPECT_EQ(HV_API_Finalize(), 0u);
  // Gives the workers time to call the finalised library before they are stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop = true;
  // The problem list is read below without its mutex, so all workers must have ended first.
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0) << (problems.empty() ? std::string() : problems.front());
  EXPECT_GT(requests.load(), 0);
  EXPECT_EQ(HV_Adapter_GetCount(), 0);
  EXPECT_EQ(sim().openFds(), 0);
  EXPECT_TRUE(a->protocolErrors.empty());
  EXPECT_TRUE(b->protocolErrors.empty());
}

}  // namespace
