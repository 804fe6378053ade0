// Fuzz target: the unpack and pack walks of every group over arbitrary
// payloads and records, and the token read over arbitrary header and chunk
// blocks; nothing may be read or written past the buffers.
#include "fake_tokens.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  size_t n = 0;
  const KivExtGroup* const* groups = kivExtGroups(&n);
  const KivExtGroup& g = *groups[data[0] % n];
  uint16_t mask = uint16_t(data[1] | data[2] << 8);
  const uint8_t* payload = data + 3;
  size_t length = size - 3;

  // Exactly sized buffers, so the sanitizer sees any overrun.
  std::vector<uint8_t> record(g.recordSize, 0);
  kivExtUnpack(*g.layout, payload, length, record.data());

  std::vector<uint8_t> input(payload, payload + (length < g.recordSize ? length : g.recordSize));
  input.resize(g.recordSize, 0);
  std::vector<uint8_t> packed(g.recordSize);
  uint16_t packedLength = 0;
  if (kivExtPack(*g.layout, input.data(), mask, packed.data(), packed.size(), &packedLength) == 0 &&
      packedLength > packed.size())
    __builtin_trap();

  // The token read over blocks cut from the input: [status bit][count][bytes].
  faketok::reset();
  faketok::Table t;
  size_t at = 0;
  auto take = [&]() -> uint8_t { return at < length ? payload[at++] : 0; };
  while (at < length && faketok::lib().script.size() < 64) {
    faketok::Answer a;
    uint8_t s = take();
    a.status = (s & 7) == 0 ? 0x10C3 : ((s & 7) == 1 ? 0x10C1 : 0);
    a.block = (s & 8) == 0;
    size_t k = take() % 24;
    for (size_t j = 0; j < k; ++j) a.bytes.push_back(take());
    faketok::lib().script.push_back(a);
  }
  std::vector<uint8_t> dst(g.recordSize);
  uint16_t got = 0;
  getKivExtCfgParam(&t.priv, g.token, 0, uint16_t(dst.size()), &got, dst.data());
  if (got > dst.size()) __builtin_trap();
  return 0;
}
