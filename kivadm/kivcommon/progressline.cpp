/*
 * Progress text is formatted here first, cut at 1023 characters, then passed on as a "%s"
 * argument, so percent signs in it stay literal.
 */
#include "kivcommon/progressline.h"

#include <cstdarg>
#include <cstdio>

#include "kivcommon/kivadmprint.h"
#include "kivcommon/termtext.h"

void KivadmProgressClearLine(void) {
  if (KivadmStdoutIsTerminal()) KivadmPrintNoNewline("\r%77s\r", "");
}

void KivadmProgressShow(const char* format, ...) {
  if (!KivadmStdoutIsTerminal()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  KivadmPrintNoNewline("%s", text);
}
