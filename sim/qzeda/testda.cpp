// Test data accessors for datest: "testda" answers with the words it got;
// "nofree" has no _freeData entry point, so it cannot be bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT char* DA_SEND(int32_t count, char** words) {
  std::string a = "<count>" + std::to_string(count) + "</count>";
  for (int32_t i = 0; i < count; i++) a += std::string("<w>") + (words[i] ? words[i] : "") + "</w>";
  if (getenv("QZSIM_TESTDA_FAIL")) return nullptr;
  return strdup(a.c_str());
}
#ifdef DA_FREE
EXPORT void DA_FREE(char* text) { free(text); }
#endif
