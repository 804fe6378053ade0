// An indexed settings group's slot pair for in-process tables: a record per
// index, writes logged with their index and mask, failing on demand.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"

#include <cstring>
#include <map>
#include <vector>

namespace svcdouble {

using Bytes = std::vector<uint8_t>;

// One indexed group of N bytes: the read slot answers the stored record of
// the index, the write slot logs (index, mask, record).
struct IndexedWrite {
  uint8_t index;
  uint16_t mask;
  Bytes record;
};

template <typename Rec, size_t N>
struct IndexedSlots {
  using Write = IndexedWrite;
  static inline std::map<uint8_t, Bytes> stored;
  static inline std::vector<Write> writes;
  static inline std::vector<uint8_t> readIndexes;
  static inline bool fail = false;

  static void reset() {
    stored.clear();
    writes.clear();
    readIndexes.clear();
    fail = false;
  }
  static Bytes& at(uint8_t index) {
    Bytes& b = stored[index];
    b.resize(N, 0);
    return b;
  }
  static KivIpmiStatus get(KivIpmi*, uint8_t index, Rec* r) {
    readIndexes.push_back(index);
    if (fail) return KIV_IPMI_COMMAND_FAILED;
    std::memcpy(r, at(index).data(), N);
    return KIV_IPMI_SUCCESS;
  }
  static KivIpmiStatus set(KivIpmi*, uint8_t index, uint16_t mask, Rec* r) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
    writes.push_back(Write{index, mask, Bytes(p, p + N)});
    return fail ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS;
  }
};

}  // namespace svcdouble
