// Diagnostic trace of kivadm: every layer writes its debug and error lines
// through TraceLogMessage. The trace is off until "-d" switches it on, and then
// it goes to standard output, each line led by the millisecond tick count.
#ifndef KIVADM_COMMON_TRACELOG_H
#define KIVADM_COMMON_TRACELOG_H

#include <cstdint>

// TraceLevel: the levels callers pass.
enum TraceLevel : uint32_t {
  TRACE_LEVEL_INFO = 2,    // "INFO:  " lines of the remote configuration file command
  TRACE_LEVEL_ERROR = 8,   // "ERROR: %s [%d]: " lines
  TRACE_LEVEL_DEBUG = 16,  // "DEBUG: %s [%d]: " lines
  TRACE_LEVEL_ALL = 0xFFFFFFFFu,
};

// Target bits: bit 0 sends the trace to standard output (the only target).
enum : uint32_t { TRACE_TARGET_STDOUT = 1 };

// Size of the buffer one trace message is formatted into; a message that does
// not fit (time prefix included) is dropped whole.
enum : uint32_t { TRACE_BUFFER_SIZE = 65536 };

void TraceLogMessage(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceHexDump(uint32_t level, const char* title, const void* data, uint32_t length);

void TraceLogSetLevel(uint32_t mask);
void TraceLogSetComponent(uint32_t mask);
void TraceLogSetTarget(uint32_t bits);

// 1 when a message of this level would be written with the current settings.
int TraceLogIsEnabled(uint32_t level);

// Millisecond clock of the time prefix: times() ticks multiplied by 10.
uint32_t GetTickCount(void);

// Base name of the current source file, as trace lines print it.
#if defined(__FILE_NAME__)
#define KIV_FILE __FILE_NAME__
#else
#define KIV_FILE (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)
#endif

// The conventional line shapes. The format of TRACE_DEBUG / TRACE_ERROR is the
// text behind "DEBUG: %s [%d]: " or "ERROR: %s [%d]: " and ends with its own "\n".
#define TRACE_DEBUG(fmt, ...) \
  TraceLogMessage(TRACE_LEVEL_DEBUG, "DEBUG: %s [%d]: " fmt, KIV_FILE, __LINE__, ##__VA_ARGS__)
#define TRACE_ERROR(fmt, ...) \
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: " fmt, KIV_FILE, __LINE__, ##__VA_ARGS__)
// A rejected argument or an impossible state.
#define TRACE_ASSERT() TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: ** ASSERT FAILED\n", KIV_FILE, __LINE__)

#endif
