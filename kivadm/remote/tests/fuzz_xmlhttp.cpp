// Fuzz target of the remote mode's reply parsing: any bytes as a reply header
// block, as an XML reply (tags, hexadecimal tags, entities) and as a command
// text to mask for the trace.
#include <cstdint>
#include <cstring>
#include <string>

#include "remote/transport/xmlhttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* s = text.c_str();  // NUL-terminated at the first NUL, as a reply buffer is
  uint32_t contentLength = 0;
  uint32_t status = 0;
  xmlParseHttpHeaders(s, &contentLength, &status);
  char out[64];
  xmlHttpExtractXmlData(s, out, sizeof out, "<SID>", "</SID>");
  xmlHttpExtractXmlData(s, out, 1, "<", ">");
  uint32_t value = 0;
  for (const char* tag : {"RC", "CMDRC", "STATE"}) xmlHttpReadHexTag(s, tag, &value, out, sizeof out);
  static char decoded[70000];
  xmlHttpCleanupSpecialCharacters(s, decoded, sizeof decoded);
  xmlHttpCleanupSpecialCharacters(s, out, sizeof out);
  static char encoded[2048];
  xmlHttpConvertSpecialCharacters(s, encoded, sizeof encoded);
  static char masked[8192];
  xmlHttpMaskCommand(s, masked, sizeof masked);
  return 0;
}
