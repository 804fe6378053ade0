// Text a controller sent, on its way to standard output. A reply may hold
// control characters, and an escape sequence among them could retitle, clear
// or recolour the user's terminal. So, when standard output is a terminal, C0
// control characters and DEL are shown in caret notation (ESC as "^[", NUL as
// "^@", DEL as "^?"), except tab, line feed and a carriage return directly
// before a line feed; bytes from 80h up stay as they are (UTF-8 text is not
// touched). Files and pipes get the text byte for byte.
#ifndef KIVADM_COMMON_TERMTEXT_H
#define KIVADM_COMMON_TERMTEXT_H

#include <cstddef>
#include <string>

// True when standard output is a terminal.
bool KivadmStdoutIsTerminal(void);

// The text with its control characters made visible as above.
std::string KivadmVisibleControls(const char* text, size_t length);

// The text as standard output is to receive it: made visible on a terminal,
// else unchanged.
std::string KivadmControllerTextForStdout(const char* text);

#endif
