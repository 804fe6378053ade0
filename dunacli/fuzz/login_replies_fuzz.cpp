// The web application's replies and the IUSB packet framing with random
// input: every parser must refuse or accept without touching memory it
// does not own.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "src/redirect.h"
#include "src/weblogin.h"

namespace {

// Bytes of one input as a media connection.
class MemoryChannel : public IusbChannel {
 public:
  MemoryChannel(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  int Send(const void*, size_t length) override { return int(length); }
  int Receive(void* buffer, size_t length) override {
    size_t n = std::min(length, m_size - m_pos);
    // Deliver in small pieces now and then, as a network would.
    if (n > 7 && (m_pos & 1)) n = 7;
    std::memcpy(buffer, m_data + m_pos, n);
    m_pos += n;
    return int(n);
  }

 private:
  const uint8_t* m_data;
  size_t m_size, m_pos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* packet = new IUSB_SCSI_PACKET;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 5) {
    case 0: {
      std::string v, line;
      if (ParseSessionCookie(text, &v).ok() && BuildCookieLine(v, &line).ok() && line.size() > 99) __builtin_trap();
      break;
    }
    case 1: {
      std::string out;
      if (RewriteCookieJar(text, "SessionCookie\tv\r\n", &out).ok() && out.find("SessionCookie") == std::string::npos)
        __builtin_trap();
      break;
    }
    case 2: {
      std::string t;
      if (ParseSessionToken(text, &t).ok() && (t.empty() || t.size() > 16)) __builtin_trap();
      break;
    }
    case 3: {
      int port = 0;
      if (ParseMediaPort(text, data[0] & 8, &port).ok() && (port < 1 || port > 65534)) __builtin_trap();
      break;
    }
    default: {
      MemoryChannel ch(data + 1, size - 1);
      while (RecvIusbPacket(ch, packet) == 0) {
        if (packet->PayloadLength() > iusb::kMaxPayload) __builtin_trap();
        char holder[256];
        AckText(*packet, holder, sizeof holder);
        if (packet->PayloadLength() == 0) break;
      }
      break;
    }
  }
  return 0;
}
