// Fuzzes what the transports of the legacy library read from a controller
// besides SPCMP frames: HTTP reply headers and XML reply tags of the XML
// transport, TFTP-style reply packets, and FTP control replies.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "legacy/message/ftp.h"
#include "legacy/tftp.h"
#include "legacy/xml/xmltcp.h"
#include "socketfeed.h"

using namespace kivlegacy;

namespace {

// The parsers get text.c_str(), so an input with a zero byte inside is read only up to that byte.
void fuzzXml(const std::string& text) {
  uint32_t length = 0;
  int status = 0;
  xmlParseHttpHeaders(text.c_str(), &length, &status);
  static const char* const kTags[][2] = {
      {"<RC>", "</RC>"}, {"<CMDOUTPUT>", "</CMDOUTPUT>"}, {"<SID>", "</SID>"}, {"<STATE>", "</STATE>"}};
  char small[65];
  static char big[8193];
  for (const auto& t : kTags) {
    // Each tag pair is tried with a 65-byte and an 8193-byte buffer: a 100-character value is too
    // long for the first and fits the second.
    if (xmlTcpExtractXmlData(text.c_str(), small, sizeof small, t[0], t[1]) == 0) {
      uint32_t v = 0;
      xmlParseHexWord(small, &v);
    }
    if (xmlTcpExtractXmlData(text.c_str(), big, sizeof big, t[0], t[1]) == 0) {
      char out[300];
      xmlTcpCleanupSpecialCharacters(big, out, sizeof out);
    }
  }
  char escaped[512];
  xmlTcpConvertSpecialCharacters(text.c_str(), escaped, sizeof escaped);
  xmlTcpConvertEncodedCharacters(text.c_str(), escaped, sizeof escaped);
}

void fuzzTftp(const uint8_t* data, size_t size) {
  TftpPacket p;
  if (tftpParsePacket(data, static_cast<int>(size), &p) == 0) {
    std::string t = tftpErrorText(p);
    (void)t;
  }
}

void fuzzFtp(const uint8_t* data, size_t size) {
  // feedSocketPair writes everything before anything reads, so the input has to fit the socket's
  // buffer or the write would block.
  if (size > 8192) size = 8192;
  int sv[2];
  if (!fuzzfeed::feedSocketPair(data, size, sv)) return;
  close(sv[1]);
  char line[128];
  // 421 is the loop's one way out, so sockGetReply must return it once the queued bytes are used
  // up and the closed peer gives the end.
  while (sockGetReply(sv[0], line, sizeof line) != 421) {
  }
  close(sv[0]);
  char server[16];
  std::string text(reinterpret_cast<const char*>(data), size);
  ftpServerAddress(text.c_str(), server);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the reader and is then dropped: 7 % 3 = 1 hands the rest, possibly zero
  // bytes, to fuzzTftp.
  const uint8_t which = data[0] % 3;
  ++data;
  --size;
  if (which == 0) fuzzXml(std::string(reinterpret_cast<const char*>(data), size));
  if (which == 1) fuzzTftp(data, size);
  if (which == 2) fuzzFtp(data, size);
  return 0;
}
