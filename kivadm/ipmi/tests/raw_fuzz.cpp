// Fuzz target: every raw request and the typed readiness and channel reads
// judge arbitrary replies of the library without reading past what they got.
#include "fake_kordi.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstddef>
#include <cstdint>

// The input is cut into scripted raw and typed replies, which a fixed series of request calls then
// consumes, so equal inputs give equal runs. Results are ignored, since a failure shows as a crash
// or sanitizer report. The script outlives a run and is therefore reset first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::reset();
  fake::Table t;
  // Replies cut from the input: [ret][status][ioctl][length][count][bytes...]
  size_t at = 0;
  // Used-up input yields zeros, so the typed replies below are complete even for empty input.
  auto take = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  for (int i = 0; i < 12 && at < size; ++i) {
    fake::RawReply r;
    r.ret = int16_t(take() & 3);
    r.status = take() & 1;
    r.ioctl = take() & 1;
    // Taken separately from the byte count, so the two can disagree.
    r.length = take();
    size_t n = take() % 41;
    for (size_t j = 0; j < n; ++j) r.bytes.push_back(take());
    fake::script().raw.push_back(r);
  }
  for (int i = 0; i < 10; ++i) {
    fake::TypedReply s;
    s.status = (take() & 1) ? 0x10CC : 0;
    s.withData = take() & 1;
    for (int j = 0; j < 9; ++j) s.data.push_back(take());
    fake::script().channel.push_back(s);
    fake::script().sensor.push_back(s);
  }
  uint8_t out[256], b = 0, count = 0;
  getChassisAssignedMACAddress(&t.table, out);
  getMacAddress(&t.table, &count, out);
  getBootFlags(&t.table, out);
  getKivSensorRedundancyStatus(&t.table, 1, &b);
  getKivSensorRedundancyCap(&t.table, 1, &b);
  getKivSensorRedundancyPolicy(&t.table, 1, &b);
  setKivSensorRedundancyPolicy(&t.table, 1, 2);
  const uint8_t flags[5] = {0x80, 0x04, 0x00, 0x00, 0x00};
  setBootFlags(&t.table, flags);
  setBootFlagsClearOverride(&t.table, 0x01);
  // getLOMStatus reads this byte as its selector before overwriting it.
  b = 0;
  getLOMStatus(&t.table, &b);
  getNicSelection(&t.table, &b);
  getLanChanNumb(&t.priv, &b);
  return 0;
}
