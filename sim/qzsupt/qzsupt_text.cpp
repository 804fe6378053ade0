// Text helpers of the support-library stand-in: case, trim, environment copies
// and allocated INI reads.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/platform/qzsupt.h"

// Case changes and trimming work in place and return the caller's own pointer, while the
// environment and INI readers return heap copies that the caller owns. Null comes back for null
// input and for a value that cannot be had.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT char* SMUTF8StrLowerCase(char* text) {
  if (text == nullptr) return nullptr;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char* p = text; *p; p++) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return text;
}

EXPORT char* SMUTF8StrUpperCase(char* text) {
  if (text == nullptr) return nullptr;
  for (char* p = text; *p; p++) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return text;
}

EXPORT char* SMUTF8trim(char* text) {
  if (text == nullptr) return nullptr;
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = '\0';
  size_t lead = strspn(text, " \t");
  // The move includes the NUL: for two blanks, "ab" and a blank, n is 4 and lead 2, so 3 bytes
  // move. A text of blanks is already empty here.
  if (lead) memmove(text, text + lead, n - lead + 1);
  return text;
}

EXPORT char* SMEnvDup(const char* name, int32_t) {
  if (name == nullptr) return nullptr;
  const char* v = getenv(name);
  return v ? strdup(v) : nullptr;
}

EXPORT char* SMReadINISectionKeyUTF8Value(const char* section, const char* key, int32_t, int32_t, const char* pathFile,
                                          int32_t flags) {
  if (pathFile == nullptr || (section == nullptr && key != nullptr)) return nullptr;
  // The first call has no buffer and only asks for the size, so "too small" is the one good
  // answer.
  uint32_t size = 0;
  int32_t st = SMReadINIPathFileValue(section, key, SM_INI_TYPE_UTF8, nullptr, &size, nullptr, 0, pathFile, flags);
  if (st != SM_STATUS_BUFFER_TOO_SMALL || size == 0) return nullptr;
  // The extra zero byte keeps the text terminated.
  char* buf = static_cast<char*>(calloc(size + 1, 1));
  if (buf == nullptr) return nullptr;
  if (SMReadINIPathFileValue(section, key, SM_INI_TYPE_UTF8, buf, &size, nullptr, 0, pathFile, flags) != 0) {
    free(buf);
    return nullptr;
  }
  return buf;
}
