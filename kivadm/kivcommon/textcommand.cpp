// Controller command texts.
#include "kivcommon/textcommand.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int KivadmTextCommandFormat(char* out, size_t capacity, size_t limit, const char* restFormat, ...) {
  if (out == nullptr || capacity == 0 || restFormat == nullptr) return 0;
  std::memset(out, 0, capacity);
  static const char kTool[] = "kivadm ";
  const size_t tool = sizeof kTool - 1;
  if (capacity <= tool) return 0;
  std::memcpy(out, kTool, tool);
  va_list ap;
  va_start(ap, restFormat);
  int n = std::vsnprintf(out + tool, capacity - tool, restFormat, ap);
  va_end(ap);
  // vsnprintf returns the length the whole text needs, terminator excluded, even when it had to
  // cut it. With capacity 512 and limit 511, n = 504 makes 511 characters and passes, while n =
  // 505 makes 512 and clears the buffer.
  if (n < 0 || size_t(n) + tool > limit || size_t(n) + tool >= capacity) {
    std::memset(out, 0, capacity);
    return 0;
  }
  return 1;
}

int KivadmTextCommandJoin(char* out, size_t capacity, size_t limit, int count, char* const words[]) {
  if (out == nullptr || capacity == 0 || words == nullptr || count < 1) return 0;
  std::memset(out, 0, capacity);
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    if (words[i] == nullptr) return 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(words[i]); *p; ++p)
      if (*p < 0x20 || *p == 0x7F) return 0;
    // Counts words and blanks without the "kivadm " prefix, so this only stops overlong input
    // early; the loop below measures again with the prefix included in at.
    length += std::strlen(words[i]) + (i ? 1 : 0);
    if (length > limit) return 0;
  }
  if (!KivadmTextCommandFormat(out, capacity, limit, "%s", words[0])) return 0;
  size_t at = std::strlen(out);
  for (int i = 1; i < count; ++i) {
    size_t n = std::strlen(words[i]);
    if (at + 1 + n > limit || at + 1 + n >= capacity) {
      std::memset(out, 0, capacity);
      return 0;
    }
    out[at++] = ' ';
    // No terminator is copied: the zero fill done by KivadmTextCommandFormat already ends the
    // text.
    std::memcpy(out + at, words[i], n);
    at += n;
  }
  return 1;
}
