// A settings group's slot pair for in-process tables: the read slot answers
// the stored record (N bytes), the write slot logs the mask and the whole
// record; both fail on demand. One instance per record type.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"

#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace accdouble {

template <typename Rec, size_t N>
struct RecordSlots {
  using Bytes = std::vector<uint8_t>;
  static inline Bytes stored;
  static inline std::vector<std::pair<uint16_t, Bytes>> writes;
  static inline bool fail = false;

  static void reset() {
    stored.assign(N, 0);
    writes.clear();
    fail = false;
  }
  static KivIpmiStatus get(KivIpmi*, Rec* r) {
    std::memcpy(r, stored.data(), N);
    return KivIpmiStatus(fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS);
  }
  static KivIpmiStatus set(KivIpmi*, uint16_t mask, Rec* r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
    writes.emplace_back(mask, Bytes(p, p + N));
    return KivIpmiStatus(fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS);
  }
  // The record with `bytes` at `offset`, zero elsewhere.
  static Bytes with(size_t offset, const Bytes& bytes) {
    Bytes r(N, 0);
    std::copy(bytes.begin(), bytes.end(), r.begin() + long(offset));
    return r;
  }
};

// The same for an indexed group: one record per instance, every write logged
// with its instance and mask.
template <typename Rec, size_t N>
struct IndexedSlots {
  using Bytes = std::vector<uint8_t>;
  static inline std::map<int, Bytes> stored;
  static inline std::vector<std::tuple<int, uint16_t, Bytes>> writes;
  static inline int reads = 0;
  static inline bool fail = false;
  static void reset() {
    stored.clear();
    writes.clear();
    reads = 0;
    fail = false;
  }
  // The record of the instance, zero until set.
  static Bytes& at(int index) {
    Bytes& b = stored[index];
    if (b.empty()) b.assign(N, 0);
    return b;
  }
  static KivIpmiStatus get(KivIpmi*, uint8_t index, Rec* r) {
    ++reads;
    std::memcpy(r, at(index).data(), N);
    return KivIpmiStatus(fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS);
  }
  static KivIpmiStatus set(KivIpmi*, uint8_t index, uint16_t mask, Rec* r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
    writes.emplace_back(index, mask, Bytes(p, p + N));
    return KivIpmiStatus(fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS);
  }
  static Bytes with(size_t offset, const Bytes& bytes) {
    Bytes r(N, 0);
    std::copy(bytes.begin(), bytes.end(), r.begin() + long(offset));
    return r;
  }
};
// Installs `table` as g_pKivIpmi for a scope.
class TableScope {
 public:
  explicit TableScope(KivIpmi* table) : saved_(g_pKivIpmi) { g_pKivIpmi = table; }
  ~TableScope() { g_pKivIpmi = saved_; }
  TableScope(const TableScope&) = delete;
  TableScope& operator=(const TableScope&) = delete;

 private:
  KivIpmi* saved_;
};

}  // namespace accdouble
