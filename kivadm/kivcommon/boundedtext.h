// Text files read whole within limits before they are parsed: a longest line
// and a largest file, so that an endless stream (the zero device, a pipe that
// never ends) stops in bounded time. A pipe or standard input with a writer
// is read like a file; its writer has the run's input bound
// (kivfile::InputDeadline) to finish it. The descriptor rule of
// common/readopen.h holds for the path.
#ifndef KIVADM_COMMON_BOUNDEDTEXT_H
#define KIVADM_COMMON_BOUNDEDTEXT_H

#include <cstddef>
#include <cstdio>

enum BoundedTextStatus : int {
  BOUNDED_TEXT_OK = 0,
  BOUNDED_TEXT_UNREADABLE = 1,     // not openable, a folder, or a read failed
  BOUNDED_TEXT_LINE_TOO_LONG = 2,  // a line (without its end) longer than the line limit
  BOUNDED_TEXT_TOO_LARGE = 3,      // more bytes than the file limit
  BOUNDED_TEXT_NO_INPUT = 4,       // a FIFO or pipe whose writer did not finish within the input bound
};

// A read-only stream over a private copy of the file (closed with fclose),
// or null with *status set (and *line, from 1, for a line too long).
FILE* BoundedTextOpen(const char* path, size_t lineLimit, size_t fileLimit, int* status, int* line);
// Why the last BoundedTextOpen returned null, as a phrase for a message
// ("no input came within 60 seconds"); "" after a success.
const char* BoundedTextReason(void);

#endif
