// The event tests' adapter and helpers: an event record as the adapter
// sends it, and a fixture with one adapter whose disk model queues events.
#pragma once

#include <memory>
#include <vector>

#include "hvtest.h"

namespace hvtest {

// The class goes into the high half of the word at 8 and the code into the low half: class 4, code
// 7 is stored as 0x00040007. The four parameters are 100 to 103, so a test can tell which one it
// reads back.
inline std::vector<uint8_t> event(uint32_t ts, uint32_t seq, uint16_t cls, uint16_t code, uint8_t sev, uint16_t dev,
                                  bool wide = false, uint8_t senseLen = 0) {
  std::vector<uint8_t> e(wide ? 64 : 32, 0);
  wire::putLe32(&e[0], ts);
  wire::putLe32(&e[4], seq);
  wire::putLe32(&e[8], (uint32_t(cls) << 16) | code);
  e[12] = sev;
  e[13] = 0x99;
  wire::putLe16(&e[14], dev);
  for (int i = 0; i < 4; ++i) wire::putLe32(&e[16 + 4 * i], 100 + i);
  if (wide) {
    // May claim more than the 30 sense bytes that fit from 34 on; each of those holds its own
    // offset.
    e[32] = senseLen;
    for (int i = 34; i < 64; ++i) e[i] = uint8_t(i);
  }
  return e;
}

class EventsTest : public Fixture {
 protected:
  std::shared_ptr<hvsim::DiskModel> start(uint32_t features = 0, uint8_t byte85 = 0) {
    hvsim::InfoSpec s;
    s.features = features;
    node_ = sim().addAdapter("sg0", hvsim::Form::Havrest48xx, s);
    node_->model = std::make_shared<hvsim::DiskModel>();
    node_->info[85] = byte85;
    EXPECT_EQ(HV_API_Initialize(), 0u);
    return node_->model;
  }
  // Bytes the library leaves alone stay 0xEE. A count of 0 still gets one row, so the pointer
  // passed is valid.
  std::vector<std::vector<uint8_t>> take(uint8_t count) {
    std::vector<uint8_t> rows(64 * size_t(count ? count : 1), 0xEE);
    uint8_t got = 77;
    EXPECT_EQ(HV_EVT_GetEvent(0, count, &got, rows.data()), 0u);
    std::vector<std::vector<uint8_t>> out;
    for (uint8_t i = 0; i < got; ++i) out.emplace_back(rows.begin() + 64 * i, rows.begin() + 64 * (i + 1));
    return out;
  }
  std::shared_ptr<hvsim::Node> node_;
};

}  // namespace hvtest
