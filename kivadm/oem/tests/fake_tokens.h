// A test double of the host IPMI library's token calls: a token store that
// answers header and chunk reads and takes write images, a queue of scripted
// answers that come first, a record of every call, and a table around it
// whose readiness test the test sets. Sleeps are recorded, not slept.
#pragma once

#include <memory>
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>
#include "common/testing/zeroed_block.h"

namespace faketok {

using Bytes = std::vector<uint8_t>;

struct Call {
  bool write = false;
  uint8_t token = 0, index = 0;
  uint16_t offset = 0;
  uint8_t count = 0;
  Bytes image;  // writes
};

// A scripted answer: a status, and a block (byte 0 the count) unless absent.
struct Answer {
  uint32_t status = 0;
  bool block = false;
  Bytes bytes;
};

struct Lib {
  std::map<std::pair<uint8_t, uint8_t>, Bytes> tokens;  // payload per token and index
  std::deque<Answer> script;                            // consumed before the store answers
  std::vector<Call> calls;
  std::vector<unsigned> sleeps;
  int blocksOut = 0;
  uint32_t readyRc = 0;
  uint32_t readyFlags = 0x0F;
  int readyCalls = 0;

  size_t reads() const;
  size_t writes() const;
  size_t readsOf(uint8_t token) const;
};

Lib& lib();
void reset();

struct Table {
  KivIpmi table{};
  // The private block is 5.7 MB: fresh zero pages, never on a test's stack.
  kivtest::ZeroedBlock<KivIpmiPrivateData> privBlock;
  KivIpmiPrivateData& priv = *privBlock;
  KordiEntryTable kordi{};
  Table();  // the OEM slots filled, readiness from lib()
};

}  // namespace faketok
