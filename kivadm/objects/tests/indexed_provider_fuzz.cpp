// Fuzz target of the indexed-instance engine: an object path with its one
// index key, a property name or instance filter, and a modification list,
// from the input, through the engine's property, instance and list
// operations over a class whose rows answer as the input says.
//
// Input: byte 0 chooses the operation (bits 0-1: get, set, instance, modify)
// and the class and caller (bit 2 no read right, bit 3 no write right, bit 4
// the rows' accessors fail, bit 5 long list values and path buffer, bit 6 the
// setter's status passed up, bit 7 a value filter that refuses "!"); the rest
// is text, one line each: the path, the property or filter or list, the value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/instance.h"
#include "objects/omapi.h"
#include "objects/omprovider.h"
#include "objects/provider/indexed_provider.h"

namespace {

bool g_fail = false;
std::string g_value;

uint32_t getRow(uint32_t index, char* buffer, uint16_t size) {
  if (index == 0 || g_fail) return 1;
  snprintf(buffer, size, "%s", g_value.c_str());
  return 0;
}
uint32_t setRow(uint32_t index, const char* value) {
  if (index == 0 || value == nullptr) abort();  // the engine gives a looked-up index and a value
  return g_fail ? CIM_STATUS_ACCESS_DENIED : 0;
}

// The key management profile's rows, each answering as the input says.
const IndexedPropertyRow kRows[] = {
    {"KmsProfileIndex", getRow, nullptr},     {"KmsProfileIPAddress", getRow, setRow},
    {"KmsProfilePortNumber", getRow, setRow}, {"KmsProfileTimeout", getRow, setRow},
    {"KmsProfileDevGroup", getRow, setRow},   {nullptr, nullptr, nullptr},
};

CIM_STATUS refuseBang(const char*, const char* value, char* out, uint32_t size) {
  if (strchr(value, '!') != nullptr) return CIM_STATUS_INVALID_PARAMETER;
  snprintf(out, size, "%s", value);
  return CIM_STATUS_SUCCESS;
}

std::string line(const std::string& text, size_t* at) {
  const size_t end = text.find('\n', *at);
  std::string part = text.substr(*at, end == std::string::npos ? std::string::npos : end - *at);
  *at = end == std::string::npos ? text.size() : end + 1;
  return part;
}

}  // namespace

// The class the record's own operations are bound to, as a provider binds its
// entries to its class.
const IndexedClass* g_class = nullptr;

CIM_STATUS recordGet(ProviderRecord* record, const char* path, const char* property, uint16_t size, char* buffer) {
  return MeIndexedGetProperty(g_class, record, path, property, size, buffer);
}
CIM_STATUS recordSet(ProviderRecord* record, const char* path, const char* property, const char* value) {
  return MeIndexedSetProperty(g_class, record, path, property, value);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t word = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  const std::string path = line(text, &at);
  const std::string second = line(text, &at);
  g_value = line(text, &at);
  g_fail = (word & 0x10) != 0;
  const bool longForm = (word & 0x20) != 0;
  const IndexedClass cls = {"OEM_ORVO_KMS_Profile",
                            "KmsProfileIndex",
                            2,
                            static_cast<uint16_t>(longForm ? ME_INDEXED_LONG_PATH_SIZE : ME_INDEXED_PATH_SIZE),
                            longForm,
                            "%s [%d]: index out of range: %s\n",
                            kRows,
                            (word & 0x40) != 0 ? INDEXED_WRITE_PASS_STATUS : INDEXED_WRITE_FAILED_IS_1,
                            (word & 0x80) != 0 ? refuseBang : nullptr,
                            true};
  g_class = &cls;
  uint32_t mask = 0xFFFFFFFFu;
  if ((word & 0x04) != 0) mask &= ~0x01u;
  if ((word & 0x08) != 0) mask &= ~0x02u;
  KivAuthContext rights = {mask, 1, 0};
  ProviderRecord record{};
  record.rights = &rights;
  record.GetProperty = recordGet;
  record.SetProperty = recordSet;
  switch (word & 3) {
    case 0: {
      char buffer[64];
      uint8_t index = 0;
      MeIndexedLookup(&cls, path.c_str(), &index);
      alignas(void*) char parsed[ME_INDEXED_PATH_SIZE];
      MeSingleKeyIndex(path.c_str(), parsed, sizeof parsed, "KmsProfileIndex", 2, "Invalid profile path", &index);
      if (MeIndexedGetProperty(&cls, &record, path.c_str(), second.c_str(), sizeof buffer, buffer) == 0 &&
          memchr(buffer, '\0', sizeof buffer) == nullptr)
        abort();
      break;
    }
    case 1:
      MeIndexedSetProperty(&cls, &record, path.c_str(), second.c_str(), g_value.c_str());
      break;
    case 2: {
      alignas(Instance) static uint8_t buffer[4096];
      memset(buffer, 0, sizeof buffer);
      Instance* instance = ObjMgrInitInstance(buffer, sizeof buffer);
      if (instance == nullptr) abort();
      MeIndexedGetInstance(&cls, &record, path.c_str(), second.empty() ? nullptr : second.c_str(), instance);
      break;
    }
    default:
      MeIndexedModifyInstance(&cls, &record, path.c_str(), second.c_str());
      break;
  }
  return 0;
}
