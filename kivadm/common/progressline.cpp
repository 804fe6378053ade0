/*
 * Progress text is drawn and erased in place, without line ends, and only on a terminal; with
 * standard output redirected both calls print nothing, so files and pipes stay free of it.
 */
#include "common/progressline.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "common/kivadmprint.h"

int KivadmProgressOnTerminal(void) { return isatty(STDOUT_FILENO) == 1 ? 1 : 0; }

void KivadmProgressClearLine(void)
{
    if (KivadmProgressOnTerminal()) KivadmPrintNoNewline("\r%77s\r", "");
}

void KivadmProgressShow(const char *format, ...)
{
    if (!KivadmProgressOnTerminal()) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    KivadmPrintNoNewline("%s", text);
}
