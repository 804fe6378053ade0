// Random stored records to the group getters and random texts to the
// setters, over the in-process interface table double. A getter must never
// write past the caller's length nor write on failure; a setter sends at most
// one record, zero but for its field, with its mask bit alone, and nothing
// when it refuses.
#include "table_double.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void getter(const accdouble::Property& p, uint16_t length, const uint8_t* data, size_t size) {
  accdouble::Bytes& rec = accdouble::stored(p.readSlot);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = size ? data[i % size] : 0;
  std::vector<char> buffer(size_t(length) + 16, 'Q');
  AccessorStatus rc = p.get(buffer.data(), length);
  for (size_t i = length; i < buffer.size(); ++i) check(buffer[i] == 'Q');
  if (rc == 0) {
    check(std::memchr(buffer.data(), 0, length) != nullptr);
  } else {
    for (char c : buffer) check(c == 'Q');
  }
}

void setter(const accdouble::Property& p, const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // up to the first NUL
  accdouble::clearLog();
  AccessorStatus rc = p.set(text.c_str());
  const auto& w = accdouble::writes();
  if (rc != 0 && rc != 11) check(w.empty());
  check(w.size() <= 1);
  if (w.empty()) return;
  check(w[0].slot == p.writeSlot && w[0].mask == p.mask);
  for (size_t i = 0; i < w[0].record.size(); ++i)
    if (i < p.at || i >= size_t(p.at) + p.bytes) check(w[0].record[i] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = (accdouble::install(), true);
  (void)installed;
  if (size < 3) return 0;
  const auto& props = accdouble::properties();
  const accdouble::Property& p = props[data[0] % props.size()];
  bool wantGetter = (data[1] & 1) != 0;
  uint16_t length = uint16_t(data[2] * 3);  // 0 .. 765: around every buffer check
  if (wantGetter && p.get) {
    getter(p, length, data + 3, size - 3);
  } else if (p.set) {
    setter(p, data + 3, size - 3);
  }
  check(!accdouble::misuse());
  return 0;
}
