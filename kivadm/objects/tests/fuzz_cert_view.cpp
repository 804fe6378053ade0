// Fuzz target of the certificate view formatter (controller text into small
// outputs), of the public key argument reader, and of the certificate
// provider's methods (their argument list is the text's first line, the
// controller's view text the rest): every write must stay in the caller's
// buffer and the text must stay terminated.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/omapi.h"
#include "objects/omprovider.h"
#include "objects/provider/cert_providers.h"
#include "objects/provider/provider_calls.h"

namespace {

// What the certificate accessors answer: the view text, and the status of
// every call (no file is read or written).
std::string g_view;
AccessorStatus g_status = 0;

AccessorStatus viewDouble(char* buffer, uint32_t size, uint8_t) {
  snprintf(buffer, size, "%s", g_view.c_str());
  return g_status;
}
AccessorStatus userViewDouble(char* buffer, uint32_t size, uint8_t type, uint32_t) {
  return viewDouble(buffer, size, type);
}
AccessorStatus fileDouble(uint8_t, const char*) { return g_status; }
AccessorStatus userFileDouble(uint8_t, const char*, uint32_t) { return g_status; }
AccessorStatus keytabDouble(const char*) { return g_status; }

}  // namespace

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

  g_meCalls.certView = viewDouble;
  g_meCalls.userCertView = userViewDouble;
  g_meCalls.keyUpload = g_meCalls.certUpload = g_meCalls.certDownload = fileDouble;
  g_meCalls.userCertUpload = userFileDouble;
  g_meCalls.krbKeytabUpload = keytabDouble;
  static const char* const methods[] = {"View",       "UserView", "KeyUpload",       "Upload",
                                        "UserUpload", "Download", "KrbKeytabUpload", "Renew"};
  const size_t cut = text.find('\n');
  const std::string arguments = text.substr(0, cut);
  g_view = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  g_status = (data[1] & 0x20) != 0 ? 5 : 0;
  KivAuthContext rights = {(data[1] & 0x40) != 0 ? 0u : 0xFFFFFFFFu, 1, 0};
  ProviderRecord record{};
  record.rights = &rights;
  uint32_t methodStatus = 0;
  output[0] = '\0';
  MeCertInvokeMethod(&record, "OEM_ORVO_Certificate", methods[(data[1] >> 2) & 7], arguments.c_str(), outputSize,
                     outputSize == 0 ? nullptr : output.data(), &methodStatus);
  if (outputSize != 0 && memchr(output.data(), '\0', output.size()) == nullptr) abort();
  return 0;
}
