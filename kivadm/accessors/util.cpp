/*
 * Converts IPv4 addresses to and from text, checks boolean texts and splits texts into token
 * lists. TokenizeString runs walkTokens twice, first to count and then to copy, so both passes
 * agree on what a token is. The list it fills owns the array and every string in it, and
 * FreeTokens releases them. No state is kept between calls.
 */
#include "accessors/util.h"

#include "kivcommon/tracelog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

AccessorStatus SscanfIPaddress(const char* text, uint8_t* address4) {
  unsigned int n[4];
  // An empty text makes sscanf return a negative number, which is also below 4. The numbers are
  // used only when all four were stored.
  if (!text || !address4 || std::sscanf(text, "%u.%u.%u.%u", &n[0], &n[1], &n[2], &n[3]) < 4) {
    TRACE_ASSERT();
    return ACCESSOR_FORMAT_FAILED;
  }
  // The numbers are checked at full width, before they are narrowed: 256 would otherwise become 0.
  // All four must pass before address4 is written.
  for (unsigned int v : n) {
    if (v > 255) {
      TRACE_ERROR("Invalid IP address specified: %s\n", text);
      TRACE_ASSERT();
      return ACCESSOR_BAD_ARGUMENT;
    }
  }
  for (int i = 0; i < 4; ++i) address4[i] = uint8_t(n[i]);
  return ACCESSOR_SUCCESS;
}

AccessorStatus SprintfIPaddress(char* text16, const uint8_t* address4) {
  if (!text16 || !address4) {
    TRACE_ASSERT();
    return ACCESSOR_FORMAT_FAILED;
  }
  int n = std::snprintf(text16, 16, "%u.%u.%u.%u", address4[0], address4[1], address4[2], address4[3]);
  if (n < 0 || n >= 16) {
    TRACE_ASSERT();
    return ACCESSOR_FORMAT_FAILED;
  }
  return ACCESSOR_SUCCESS;
}

int ValidateBooleanValue(const char* text) {
  return text && (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) ? 1 : 0;
}

namespace {

// Walks the tokens as TokenizeString counts them: runs up to the next
// separator; an empty run ends the walk. Calls f(start, length) per token.
template <typename F>
uint32_t walkTokens(const char* text, char separator, F f) {
  uint32_t count = 0;
  const char* p = text;
  while (*p) {
    const char* end = std::strchr(p, separator);
    size_t len = end ? size_t(end - p) : std::strlen(p);
    // In "a,,b" the second walk step starts on a comma and finds length 0, so the walk ends and
    // "b" is never reached.
    if (len == 0) break;
    if (!f(p, len)) break;
    ++count;
    p += len;
    // At the end of the text there is no separator, and stepping on would pass the NUL.
    if (*p) ++p;  // step over the separator
  }
  return count;
}

}  // namespace

AccessorStatus TokenizeString(const char* text, char separator, TokenList* list) {
  if (!text || separator == 0 || !list) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  // Reset first, so that a text without tokens leaves a list that FreeTokens accepts.
  list->count = 0;
  list->tokens = nullptr;
  uint32_t count = walkTokens(text, separator, [](const char*, size_t) { return true; });
  list->count = count;
  if (count == 0) return ACCESSOR_SUCCESS;
  // Zeroed, so that entries not yet filled are null and can be passed to free.
  list->tokens = static_cast<char**>(std::calloc(count, sizeof(char*)));
  if (!list->tokens) {
    TRACE_ASSERT();
    list->count = 0;
    return ACCESSOR_NO_MEMORY;
  }
  uint32_t i = 0;
  bool failed = false;
  walkTokens(text, separator, [&](const char* start, size_t len) {
    char* t = static_cast<char*>(std::calloc(len + 1, 1));
    if (!t) {
      failed = true;
      return false;
    }
    std::memcpy(t, start, len);
    list->tokens[i++] = t;
    return true;
  });
  // The list keeps its count and the strings copied so far, so the caller must still call
  // FreeTokens after this failure.
  if (failed) {
    TRACE_ASSERT();
    return ACCESSOR_NO_MEMORY;
  }
  return ACCESSOR_SUCCESS;
}

// The fields keep their old values, so a filled list may be released only once.
void FreeTokens(TokenList* list) {
  if (!list || !list->tokens) return;
  for (uint32_t i = 0; i < list->count; ++i) std::free(list->tokens[i]);
  std::free(list->tokens);
}
