// Controller command texts: one line "kivadm <subcommand> <words...>" that
// the controller's command middleware runs. Every command text of kivadm is
// formed here, whatever its buffer: the local pass-through handlers (up to
// 32,767 characters) and the configuration text commands (up to 511).
#ifndef KIVADM_COMMON_TEXTCOMMAND_H
#define KIVADM_COMMON_TEXTCOMMAND_H

#include <cstddef>

enum : size_t {
  KIVADM_TEXT_COMMAND_BUFFER = 32768,  // the pass-through handlers' command buffer
  KIVADM_TEXT_COMMAND_MAX = 32767,     // its longest text
};

// Forms "kivadm " followed by the printf-formatted rest into `out`
// (`capacity` bytes, zero-filled first). 1 when the text has at most `limit`
// characters (and fits the buffer), else 0 with `out` left zero-filled.
int KivadmTextCommandFormat(char* out, size_t capacity, size_t limit, const char* restFormat, ...)
    __attribute__((format(printf, 4, 5)));

// Forms "kivadm " and the words joined by single blanks, as typed (a word
// holding blanks reaches the controller as several words). 0 as above, and
// for a word holding a control character.
int KivadmTextCommandJoin(char* out, size_t capacity, size_t limit, int count, char* const words[]);

#endif
