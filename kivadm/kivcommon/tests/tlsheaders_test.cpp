// The reply header reader both TLS sockets share, over scripted records.
#include "kivcommon/tlsheaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  std::vector<std::string> records;  // what each read of the socket returns
  uint32_t size;                     // the caller's buffer
  kivtls::HeaderRead outcome;
  std::string headers;  // what the buffer holds afterwards
  std::string kept;     // bytes kept for the body
};

// The kept bytes run from start up to but not including end, so equal values mean that nothing is
// kept.
std::string keptText(const kivtls::KeptBytes& kept) {
  return std::string(kept.area + kept.start, kept.end - kept.start);
}

// Each row scripts what successive socket reads return, then compares the outcome, the header text
// and the bytes left for the body. The blank line may be split between two reads, and whatever
// follows it must be kept for the body.
TEST(TlsHeaders, SplitsHeadersFromTheBodyAcrossRecords) {
  using kivtls::HeaderRead;
  const Case cases[] = {
      {"one record with the body",
       {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody"},
       256,
       HeaderRead::Complete,
       "HTTP/1.1 200 OK\r\nA: b\r\n\r\n",
       "body"},
      {"blank line split over records",
       {"HTTP/1.1 200 OK\r\n\r", "\nrest"},
       256,
       HeaderRead::Complete,
       "HTTP/1.1 200 OK\r\n\r\n",
       "rest"},
      {"headers only", {"H: 1\r\n", "\r\n"}, 256, HeaderRead::Complete, "H: 1\r\n\r\n", ""},
      {"peer ends before the blank line", {"H: 1\r\n"}, 256, HeaderRead::NoBytes, "H: 1\r\n", ""},
      {"headers longer than the buffer", {"H: 123456789\r\n\r\n"}, 8, HeaderRead::Overflow, "H: 1234", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kivtls::KeptBytes kept = {};
    size_t next = 0;
    // The buffer is filled with 'x' so that the comparison below works only if the reader wrote
    // the terminator itself. The overflow row shows its cost: 8 bytes hold the seven characters
    // "H: 1234".
    std::vector<char> out(c.size, 'x');
    uint32_t count = 0;
    // The lambda plays the socket: one record for each call, then 0 for the end of the stream,
    // which gives NoBytes if the blank line has not come.
    const HeaderRead read =
        kivtls::ReadHttpHeaders(kept, out.data(), c.size, &count, [&](char* to, uint32_t length, uint32_t) -> uint32_t {
          if (next == c.records.size()) return 0;
          const std::string& r = c.records[next++];
          const uint32_t n = r.size() < length ? static_cast<uint32_t>(r.size()) : length;
          std::memcpy(to, r.data(), n);
          return n;
        });
    EXPECT_EQ(c.outcome, read);
    EXPECT_EQ(c.headers, std::string(out.data()));
    EXPECT_EQ(c.kept, keptText(kept));
  }
}

TEST(TlsHeaders, KeptBytesComeFirstAndAreTakenAgainForTheNextReply) {
  // Two replies in one record: the second one's headers come from the kept
  // bytes without another read, and its body stays kept.
  kivtls::KeptBytes kept = {};
  const std::string record = "A: 1\r\n\r\nB: 2\r\n\r\nbody";
  bool readOnce = false;
  // After the first call the reader reports the end of the stream, so the second Complete can come
  // just from kept bytes.
  auto reader = [&](char* to, uint32_t length, uint32_t) -> uint32_t {
    if (readOnce) return 0;
    readOnce = true;
    std::memcpy(to, record.data(), record.size() < length ? record.size() : length);
    return static_cast<uint32_t>(record.size());
  };
  char out[64];
  uint32_t count = 0;
  ASSERT_EQ(kivtls::HeaderRead::Complete, kivtls::ReadHttpHeaders(kept, out, sizeof out, &count, reader));
  EXPECT_STREQ("A: 1\r\n\r\n", out);
  // The count still holds the value of the first call, yet the new headers start at the front of
  // the buffer.
  ASSERT_EQ(kivtls::HeaderRead::Complete, kivtls::ReadHttpHeaders(kept, out, sizeof out, &count, reader));
  EXPECT_STREQ("B: 2\r\n\r\n", out);
  // The zeroed array supplies the terminator behind the four bytes.
  char body[8] = {};
  EXPECT_EQ(4u, kept.handOut(body, sizeof body));
  EXPECT_STREQ("body", body);
  EXPECT_TRUE(kept.empty());
  // Draining the kept bytes sets start back to 0 instead of leaving it at the old end.
  EXPECT_EQ(0u, kept.start);
}

}  // namespace
