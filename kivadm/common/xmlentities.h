// The five predefined XML entities decoded, for the readers of controller
// replies (the remote mode's and the legacy access library's).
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

}  // namespace kivxml
