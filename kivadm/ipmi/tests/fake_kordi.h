// A test double of the host IPMI library: a KordiEntryTable whose entry
// points answer from a script the test sets, and a table built around it.
#pragma once

#include <memory>
#include "common/kordi_cmd_buffer.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstdint>
#include <deque>
#include <vector>
#include "common/testing/zeroed_block.h"

namespace fake {

struct RawReply {
  int16_t ret = 1;
  uint32_t status = 0;
  uint32_t ioctl = 0;
  uint32_t length = 0;         // response length field
  std::vector<uint8_t> bytes;  // netfn byte, command, completion code, data (at most 40)
};

struct TypedReply {
  uint32_t status = 0;
  bool withData = true;
  std::vector<uint8_t> data;
};

struct Script {
  std::deque<RawReply> raw;              // one per QZHIPMCommand call
  std::vector<KordiCmdBuffer> requests;  // what QZHIPMCommand was given
  std::deque<TypedReply> sensor;         // QZHIPMGetSensorReading
  std::deque<TypedReply> channel;        // QZHIPMGetChannelInfo
  int sensorCalls = 0;
  int channelCalls = 0;
  int blocksOut = 0;  // handed out and not freed
  int selAttach = 0, selDetach = 0, sdrAttach = 0, sdrDetach = 0;
};

Script& script();
void reset();

// A table whose private block carries the fake library (no slots filled).
struct Table {
  KivIpmi table{};
  // The private block is 5.7 MB: fresh zero pages, never on a test's stack.
  kivtest::ZeroedBlock<KivIpmiPrivateData> privBlock;
  KivIpmiPrivateData& priv = *privBlock;
  KordiEntryTable kordi{};
  Table();
};

}  // namespace fake
