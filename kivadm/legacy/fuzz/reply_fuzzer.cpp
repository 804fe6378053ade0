// Fuzzes what the legacy library reads from a controller: SPCMP reply
// frames of both transports and the CHAP exchange.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "legacy/message/spcmp.h"
#include "legacy/os/csocket.h"
#include "socketfeed.h"

using namespace kivlegacy;

namespace {

class FuzzSocket : public CSocket {
 public:
  void adopt(int fd) { fd_ = fd; }
};

void fuzzChap(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  int sv[2];
  if (!fuzzfeed::feedSocketPair(data, size, sv)) return;
  FuzzSocket s;
  s.adopt(sv[0]);
  spcmpTcpAuthenticate(&s, "admin", "pw");
  s.Close();
  close(sv[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t mode = data[0] % 3;
  const uint8_t type = (data[1] & 1) ? SPCMP_TYPE_COMMAND : SPCMP_TYPE_OBJECT;
  const int answerSize = data[2];  // 0: no answer buffer
  const uint8_t id = data[3];
  data += 4;
  size -= 4;
  if (mode == 2) {
    fuzzChap(data, size);
    return 0;
  }
  if (size > 0x10000) return 0;
  // The reply in a buffer of exactly its size, so reads past it are caught.
  uint8_t* reply = new uint8_t[size ? size : 1];
  if (size) std::memcpy(reply, data, size);
  char* answer = answerSize ? new char[static_cast<size_t>(answerSize)] : nullptr;
  if (answer) std::memset(answer, 'Z', static_cast<size_t>(answerSize));
  int fw = 0;
  int st = spcmpParseReply(mode == 0 ? SpcmpReplyKind::Service : SpcmpReplyKind::Tcp, reply, static_cast<int>(size),
                           static_cast<int>(size), type, id, answer, answerSize, &fw);
  // An accepted reply is always handed out terminated inside the buffer.
  if (st == 0 && answer && std::memchr(answer, 0, static_cast<size_t>(answerSize)) == nullptr) __builtin_trap();
  delete[] answer;
  delete[] reply;
  return 0;
}
