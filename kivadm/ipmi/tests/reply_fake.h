// A library double for the readers of the system interface and the
// parameter areas: each typed read hands out the next scripted reply as a
// 256-byte block (zeros past the scripted bytes); blocks are counted.
#pragma once

#include <memory>
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstdint>
#include <deque>
#include <vector>
#include "common/testing/zeroed_block.h"

namespace replyfake {

struct Reply {
  uint32_t status = 0;
  bool block = true;
  std::vector<uint8_t> bytes;
};

struct Script {
  std::deque<Reply> replies;
  int calls = 0;
  int blocksOut = 0;
};

Script& script();

// A table over the double; channel numbers already loaded (LAN 1, serial 3).
struct Table {
  KivIpmi table{};
  // The private block is 5.7 MB: fresh zero pages, never on a test's stack.
  kivtest::ZeroedBlock<KivIpmiPrivateData> privBlock;
  KivIpmiPrivateData& priv = *privBlock;
  KordiEntryTable kordi{};
  Table();
};

}  // namespace replyfake
