// Fuzz target: the pass-through operations judge arbitrary controller answers
// without writing past the caller's buffers or reading past what came back.
#include "fake_kordi.h"
#include "ipmi/transport/passthru/ipmi_passthru_channel.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::reset();
  fake::Table t;
  // Answers cut from the input: [ret][status][ioctl][length][count][bytes...]
  size_t at = 0;
  auto take = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  for (int i = 0; i < 64 && at < size; ++i) {
    fake::RawReply r;
    r.ret = int16_t(take() & 1 ? 1 : take() & 3);
    r.status = (take() & 7) == 0;
    r.ioctl = (take() & 7) == 0;
    r.length = take();
    size_t n = take() % 41;
    for (size_t j = 0; j < n; ++j) r.bytes.push_back(take());
    fake::script().raw.push_back(r);
  }
  fake::TypedReply ready;
  ready.data = {0x00, 0xC0, 0x01, 0x00};
  fake::script().sensor.push_back(ready);
  std::vector<char> reply(48);
  KcsPtKivProcessCmd(&t.table, "kivadm getconfig -g cfgKMSProfile -i 1 -o cfgKMSProfileTimeout", reply.data(),
                     uint32_t(reply.size()));
  std::vector<uint8_t> file(40);
  KcsPtKivReceiveFile(&t.table, file.data(), 6, uint32_t(file.size()));
  const uint8_t key[70] = {1, 2, 3};
  KcsPtKivTransferFile(&t.table, key, 2, sizeof key);
  uint32_t avail = 0;
  KcsPtKivCheckMw(&t.table, &avail);
  return 0;
}
