// Debug output of the media readers: one line to standard error and the same
// text to the system log (facility local0, with the process id).
#pragma once

void IDBG_LINUXAPP_DbgInit();
void IDBG_LINUXAPP_DbgOut(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void IDBG_LINUXAPP_DbgEnd();

// The two levels the readers use: local0 with critical or warning.
constexpr int kDbgCritical = 130;
constexpr int kDbgWarning = 132;

// Every reader message starts with the source file and line.
#define MEDIA_DBG(level, fmt, ...) IDBG_LINUXAPP_DbgOut((level), "[%s:%d]" fmt, __FILE__, __LINE__, ##__VA_ARGS__)
