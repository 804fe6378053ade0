// A test double of the raw request entry point: every QZHIPMCommand call is
// recorded and answered by the test's responder; the readiness slot answers
// from the test's settings.
#pragma once

#include <memory>
#include "common/kordi_cmd_buffer.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstdint>
#include <functional>
#include <vector>
#include "common/testing/zeroed_block.h"

namespace fakeraw {

struct Reply {
  int16_t ret = 1;
  uint32_t status = 0;
  uint32_t ioctl = 0;
  int32_t length = -1;         // response length field; -1: the size of bytes
  std::vector<uint8_t> bytes;  // netfn byte, command, completion code, data
};

// An answer with completion code `cc` and these data bytes.
Reply ok(const std::vector<uint8_t>& data, uint8_t cc = 0);
// A refusal: completion code only.
Reply refused(uint8_t cc);

struct Lib {
  std::vector<KordiCmdBuffer> requests;
  std::function<Reply(const KordiCmdBuffer&)> responder;
  KivIpmiStatus readyRc = 0;
  uint32_t readyFlags = 0x0F;
  int readyCalls = 0;
};

Lib& lib();
void reset();

// The request bytes from the network-function byte on (ReqDataLen of them).
std::vector<uint8_t> requestBytes(const KordiCmdBuffer& r);

// A zeroed table over the double with the power and SD slots filled.
struct Table {
  KivIpmi table{};
  // The private block is 5.7 MB: fresh zero pages, never on a test's stack.
  kivtest::ZeroedBlock<KivIpmiPrivateData> privBlock;
  KivIpmiPrivateData& priv = *privBlock;
  KordiEntryTable kordi{};
  Table();
};

}  // namespace fakeraw
