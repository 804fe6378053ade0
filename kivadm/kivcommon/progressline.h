// Progress texts that a later text overwrites on the same terminal line (the
// group being saved, the login wait, the CSR wait, the update status) and the
// line clearing that erases them: written only when standard output is a
// terminal, so that output sent into a file or a pipe holds only results.
#ifndef KIVADM_COMMON_PROGRESSLINE_H
#define KIVADM_COMMON_PROGRESSLINE_H

// A carriage return, 77 blanks and a carriage return, on a terminal only.
void KivadmProgressClearLine(void);
// The progress text without a new line, on a terminal only.
void KivadmProgressShow(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
