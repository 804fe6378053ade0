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

// The message and "\n" to standard output, flushed. Returns 1.
int KivadmPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The message alone (prompts, text carrying its own line ends). Returns 1.
int KivadmPrintNoNewline(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "ERROR: ", the message and "\n" to standard error, flushed. Returns 1.
int KivadmError(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Every print above already flushes; kept for the callers that mark a block end.
void KivadmFlushOutputBuffer(void);

// Maps an object-manager status (CIM_STATUS) onto a kivadm status, printing
// the mapping's message through KivadmError.
uint32_t KivadmCIMStatus(uint32_t cimStatus);

// The shared failure text of most local commands.
#define KIVADM_UNABLE_TO_PERFORM_TEXT                                                  \
    "Unable to perform requested operation. \nIf the operation attempted was to "     \
    "configure OKIV, possible reason may be that \nLocal Configuration using KIVADM " \
    "is disabled."

#endif
