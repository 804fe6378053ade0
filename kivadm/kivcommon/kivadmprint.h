// User output of kivadm: normal output to standard output, one line per call,
// and error messages to standard error behind "ERROR: ". Text that the program
// did not write itself (controller replies, file contents, object values) is
// always passed as the argument of a "%s" format, never as the format.
#ifndef KIVADM_COMMON_KIVADMPRINT_H
#define KIVADM_COMMON_KIVADMPRINT_H

#include <cstdint>

// Size of the buffer one message is formatted into; a longer message is cut
// at the buffer's end.
enum : uint32_t { KIVADM_PRINT_BUFFER_SIZE = 65536 };

// The message and "\n" to standard output, flushed (see KivadmBufferOutput).
// Returns 1.
int KivadmPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a text that came from the controller or a file as one line: made
// visible on a terminal (common/termtext.h), byte for byte into a pipe or file.
int KivadmPrintControllerText(const char* text);
// The message alone (prompts, text carrying its own line ends). Returns 1.
int KivadmPrintNoNewline(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard output flushed, then "ERROR: ", the message and "\n" to standard
// error, flushed. Returns 1.
int KivadmError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard output flushed, then "Warning: ", the message and "\n" to
// standard error, flushed: a note that does not fail the run. Returns 1.
int KivadmWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes standard output.
void KivadmFlushOutputBuffer(void);
// A long listing (the log displays) turns buffering on and off again: while
// it is on, standard output into a pipe or a file goes out when its buffer
// fills (and before any error message, and when it is turned off), not per
// call; on a terminal every call still goes out at once. Off flushes.
void KivadmBufferOutput(int on);
// On: the status lines of KivadmPrint and KivadmPrintNoNewline go to
// standard error (standard output flushed first), for a run whose output
// file is standard output's own file. Error messages are not affected.
void KivadmStatusToStandardError(int on);
// At program start, before any output: standard output into a pipe or a
// file gets a 64 KiB buffer (what a buffered listing writes per call).
void KivadmOutputInit(void);

// Maps an object-manager status (CIM_STATUS) onto a kivadm status, printing
// the mapping's message through KivadmError.
uint32_t KivadmCIMStatus(uint32_t cimStatus);

// The shared failure text of most local commands.
#define KIVADM_UNABLE_TO_PERFORM_TEXT                                               \
  "Unable to perform requested operation. \nIf the operation attempted was to "     \
  "configure OKIV, possible reason may be that \nLocal Configuration using KIVADM " \
  "is disabled."

#endif
