// Fuzzes the SES page agent with enclosure answers taken from the input: the
// supported-pages scan, page reads and writes through the cache.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hvraid.h"

namespace {

// cmd must stay the first member, because get casts the command pointer it receives back to the
// whole Input.
struct Input {
  HV_ENC_CMD cmd;
  const uint8_t* data;
  size_t size, at;
};

HV_STATUS get(HV_ENC_CMD* c, uint8_t, HV_ENC_PAGE* page) {
  Input* in = reinterpret_cast<Input*>(c);
  if (in->at >= in->size) return 13;
  uint8_t status = in->data[in->at++] & 0x0F;
  size_t n = in->size - in->at;
  if (n > page->length) n = page->length;
  std::memcpy(page->buffer, in->data + in->at, n);
  // Moves on by half the bytes copied, so successive answers overlap: after a 64-byte copy the
  // next status byte is the 33rd of them.
  in->at += n / 2;
  // Low nibbles 0 to 11 count as success, so most answers get parsed; 0x0D fails with 13.
  return status < 12 ? 0 : status;
}

HV_STATUS set(HV_ENC_CMD*, uint8_t, HV_ENC_PAGE* page) { return page->buffer[0] == 2 ? 0 : 1; }
void destroy(HV_ENC_CMD*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{};
  in.cmd.get = get;
  in.cmd.set = set;
  in.cmd.destructor = destroy;
  in.data = data;
  in.size = size;
  // data[0] is also the first status byte, since at starts at 0.
  HV_ENC_AGENT* a = HVEnclosureAgentClass(&in.cmd, size ? data[0] : 0);
  if (!a) return 0;
  uint8_t* page = nullptr;
  for (int round = 0; round < 3; ++round) {
    // Round 0 runs before prepareCache, the later two after it.
    if (round == 1) a->prepareCache(a);
    a->getConfigPage(a, &page);
    a->getStatusPage(a, &page);
    a->setStatusPage(a);
    a->getThreasholdPage(a, &page);
    a->setThreasholdPage(a);
  }
  a->releaseCache(a);
  a->destructor(a);
  return 0;
}
