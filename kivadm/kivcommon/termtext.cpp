/*
 * Escapes or passes text on by whether descriptor 1 is a terminal; the escaping goes byte by byte
 * over an explicit length, so a NUL inside the buffer is shown instead of ending the text.
 */
#include "kivcommon/termtext.h"

#include <cstring>
#include <unistd.h>

bool KivadmStdoutIsTerminal(void) { return isatty(STDOUT_FILENO) == 1; }

std::string KivadmVisibleControls(const char* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool kept = c == '\t' || c == '\n' || (c == '\r' && i + 1 < length && text[i + 1] == '\n');
    if (kept || (c >= 0x20 && c != 0x7F)) {
      out += static_cast<char>(c);
    } else {
      out += '^';
      // Flipping bit 6 gives the caret letter: ESC, 1Bh, becomes 5Bh, '['.
      out += static_cast<char>(c ^ 0x40);  // 00h-1Fh as '@'..'_', 7Fh as '?'
    }
  }
  return out;
}

std::string KivadmControllerTextForStdout(const char* text) {
  if (text == nullptr) return std::string();
  const size_t length = strlen(text);
  return KivadmStdoutIsTerminal() ? KivadmVisibleControls(text, length) : std::string(text, length);
}
