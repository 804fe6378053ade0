// TEMPORARY stand-in for kivadm's trace log until the common services land;
// removed then. Same interface as the real one.
#pragma once
#include <cstdint>
enum TraceLevel : uint32_t { TRACE_LEVEL_INFO = 2, TRACE_LEVEL_ERROR = 8, TRACE_LEVEL_DEBUG = 16, TRACE_LEVEL_ALL = 0xFFFFFFFFu };
void TraceLogMessage(uint32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceHexDump(uint32_t level, const char* title, const void* data, uint32_t length);
void TraceLogSetLevel(uint32_t mask);
void TraceLogSetComponent(uint32_t mask);
void TraceLogSetTarget(uint32_t bits);
#define KIV_FILE (__builtin_strrchr(__FILE__, '/') ? __builtin_strrchr(__FILE__, '/') + 1 : __FILE__)
#define TRACE_DEBUG(fmt, ...) TraceLogMessage(TRACE_LEVEL_DEBUG, "DEBUG: %s [%d]: " fmt, KIV_FILE, __LINE__, ##__VA_ARGS__)
#define TRACE_ERROR(fmt, ...) TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: " fmt, KIV_FILE, __LINE__, ##__VA_ARGS__)
#define TRACE_ASSERT() TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: ** ASSERT FAILED\n", KIV_FILE, __LINE__)
