#include "kivcommon/kivadmprint.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "kivcommon/termtext.h"

namespace {

// Set while a listing buffers its output into a pipe or a file.
bool g_buffered = false;
// Set while status lines go to standard error.
bool g_statusToStderr = false;

// A format made of "%s" alone, up to four times, whose texts are all there:
// their pieces (the listings print most lines so). Anything else: 0.
size_t plainTexts(const char* format, va_list args, const char* (&texts)[4]) {
  size_t count = 0;
  for (const char* f = format; f[0] != '\0'; f += 2) {
    if (f[0] != '%' || f[1] != 's' || count == 4) return 0;
    texts[count] = va_arg(args, const char*);
    if (texts[count] == nullptr) return 0;
    ++count;
  }
  return count;
}

// The same text as the formatted road below writes: the prefix and the
// texts, cut to the print buffer's size.
void emitTexts(FILE* stream, const char* prefix, bool newline, const char* const* texts, size_t count) {
  size_t room = KIVADM_PRINT_BUFFER_SIZE - 1;
  const size_t used = strlen(prefix);
  if (stream == stderr) fflush(stdout);
  fwrite(prefix, 1, used, stream);
  room -= used;
  for (size_t i = 0; i < count && room > 0; ++i) {
    size_t length = strlen(texts[i]);
    if (length > room) length = room;
    fwrite(texts[i], 1, length, stream);
    room -= length;
  }
  if (newline) fputc('\n', stream);
  if (stream != stdout || !g_buffered) fflush(stream);
}

// Formats prefix + message (cut at KIVADM_PRINT_BUFFER_SIZE) and writes the
// finished text as text (a '%' in it is never interpreted again). A message
// that fits a line-sized buffer is formatted on the stack, a longer one again
// into a heap buffer of the full size.
void emit(FILE* stream, const char* prefix, bool newline, const char* format, va_list args) {
  if (stream == stdout && g_statusToStderr) stream = stderr;
  if (format != nullptr && format[0] != '\0') {
    const char* texts[4];
    va_list look;
    va_copy(look, args);
    const size_t count = plainTexts(format, look, texts);
    va_end(look);
    if (count != 0) {
      emitTexts(stream, prefix, newline, texts, count);
      return;
    }
  }
  char line[1024];
  char* buffer = line;
  size_t used = strlen(prefix);
  memcpy(line, prefix, used + 1);
  if (format != nullptr) {
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(line + used, sizeof line - used, format, args);
    if (n < 0) {
      line[used] = '\0';
    } else if (static_cast<size_t>(n) >= sizeof line - used) {
      buffer = static_cast<char*>(malloc(KIVADM_PRINT_BUFFER_SIZE));
      if (buffer == nullptr) {
        va_end(again);
        return;
      }
      memcpy(buffer, prefix, used + 1);
      if (vsnprintf(buffer + used, KIVADM_PRINT_BUFFER_SIZE - used, format, again) < 0) buffer[used] = '\0';
    }
    va_end(again);
  }
  if (stream == stderr) {
    fflush(stdout);  // what came before the message stays before it
  }
  fputs(buffer, stream);
  if (newline) {
    fputc('\n', stream);
  }
  if (stream != stdout || !g_buffered) {
    fflush(stream);
  }
  if (buffer != line) free(buffer);
}

}  // namespace

int KivadmPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(stdout, "", true, format, args);
  va_end(args);
  return 1;
}

int KivadmPrintControllerText(const char* text) {
  return KivadmPrint("%s", KivadmControllerTextForStdout(text != nullptr ? text : "").c_str());
}

int KivadmPrintNoNewline(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(stdout, "", false, format, args);
  va_end(args);
  return 1;
}

int KivadmError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(stderr, "ERROR: ", true, format, args);
  va_end(args);
  return 1;
}

int KivadmWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  emit(stderr, "Warning: ", true, format, args);
  va_end(args);
  return 1;
}

void KivadmFlushOutputBuffer(void) { fflush(stdout); }

void KivadmStatusToStandardError(int on) {
  fflush(stdout);
  g_statusToStderr = on != 0;
}

void KivadmOutputInit(void) {
  static char area[65536];
  if (!isatty(STDOUT_FILENO)) setvbuf(stdout, area, _IOFBF, sizeof area);
}

void KivadmBufferOutput(int on) {
  fflush(stdout);
  g_buffered = on != 0 && !isatty(STDOUT_FILENO);
}

uint32_t KivadmCIMStatus(uint32_t cimStatus) {
  switch (cimStatus) {
    case 0:
      return 0;
    case 2:
      KivadmError("Insufficient user privileges to perform operation.");
      return 9;
    case 4:
      KivadmError("Invalid NIC IP address parameter specified.");
      return 1;
    default:
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return 1;
  }
}
