// Fuzz target of the certificate view formatter (controller text into small
// outputs) and of the public key argument reader: every write must stay in
// the caller's buffer and the text must stay terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/provider/cert_providers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t outputSize = data[0];
  const bool headers = (data[1] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::vector<char> output(outputSize == 0 ? 1 : outputSize);
  output[0] = '\0';
  const CIM_STATUS status =
      MeCertFormatView(text.c_str(), headers, outputSize == 0 ? nullptr : output.data(), outputSize);
  if (status != 0 && status != CIM_STATUS_BUFFER_TOO_SMALL) abort();
  if (outputSize != 0 && memchr(output.data(), '\0', output.size()) == nullptr) abort();

  std::vector<char> value(outputSize == 0 ? 1 : outputSize);
  const char* names[] = {"KeyText", "UserIndex", "K", ""};
  const uint32_t found = MePkSshNvPairListGetLongValue(text.c_str(), names[data[1] % 4], outputSize,
                                                       outputSize == 0 ? nullptr : value.data());
  if (found != 0 && found != 1 && found != 3 && found != 4) abort();
  if (found == 0 && memchr(value.data(), '\0', value.size()) == nullptr) abort();
  return 0;
}
