// Console output of the client: ordinary lines to standard output, error lines
// to standard error. Both are flushed at once so that messages of the worker,
// receive and main threads appear in the order they were written.
#pragma once

namespace rov {

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void err(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "prefix: <system error text>" on standard error, for the current errno.
void sysErr(const char* prefix);

}  // namespace rov
