// The five predefined XML entities encoded and decoded, for the writers of
// controller requests and the readers of their replies (the remote mode's and
// the legacy access library's).
#pragma once

#include <cstddef>
#include <cstring>

namespace kivxml {

// Copies text to out (outSize > 0 bytes, always terminated, cut when full)
// with &lt; &gt; &amp; &quot; &apos; replaced by their characters.
inline void DecodeEntities(const char* text, char* out, size_t outSize) {
  static const struct {
    const char* entity;
    char character;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  size_t used = 0;
  for (const char* p = text; *p && used < outSize - 1;) {
    bool replaced = false;
    if (*p == '&') {
      for (const auto& e : kEntities) {
        const size_t n = std::strlen(e.entity);
        if (std::strncmp(p, e.entity, n) == 0) {
          out[used++] = e.character;
          p += n;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out[used++] = *p++;
  }
  out[used] = '\0';
}

// Copies text to out (outSize bytes) with " & ' < > replaced by &quot; &amp;
// &apos; &lt; &gt;. A result that does not fit is refused whole: false, and
// out emptied when it has room for the terminator. Before each character the
// room left must hold its encoding and the terminator, and at least minRoom
// bytes (a caller's own bound; 0 for an exact fit).
inline bool EncodeEntities(const char* text, char* out, size_t outSize, size_t minRoom) {
  if (outSize == 0) return false;
  size_t used = 0;
  for (const char* p = text; *p; ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '"':
        entity = "&quot;";
        break;
      case '&':
        entity = "&amp;";
        break;
      case '\'':
        entity = "&apos;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      default:
        break;
    }
    const size_t add = entity ? std::strlen(entity) : 1;
    const size_t room = outSize - used;
    if (room < add + 1 || room < minRoom) {
      out[0] = '\0';
      return false;
    }
    if (entity) {
      std::memcpy(out + used, entity, add);
    } else {
      out[used] = *p;
    }
    used += add;
  }
  out[used] = '\0';
  return true;
}

}  // namespace kivxml
