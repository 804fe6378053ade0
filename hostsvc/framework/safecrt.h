// Bounds-checked string, file and time functions: each destination comes with
// its size (in elements, the terminator included) and the result is a status.
// qzecfg32 and qzetst32 carry and export the whole set; qzicfg32 takes
// sprintf_s from the support library.
#ifndef HOSTSVC_SAFECRT_H
#define HOSTSVC_SAFECRT_H

#include <stddef.h>
#include <stdio.h>
#include <time.h>
#include <wchar.h>

// Gives the declarations below C linkage and default visibility, so a library built with hidden
// symbols still exports them under plain names. Most of the functions answer with 0 or a status,
// while the two tokenizers return the next token or null. The two printf-like functions return a
// length, or -1 for bad arguments, so their result must not be compared with the status values.
#define SAFECRT_EXPORT extern "C" __attribute__((visibility("default")))

// Results of the set.
enum SafeCrtStatus {
  SAFECRT_OK = 0,
  // The three positive values equal the Linux errno numbers of the same names, so they can share a
  // result with fopen_s and _sopen_s, which return errno itself.
  SAFECRT_EINVAL = 22,
  SAFECRT_ERANGE = 34,
  SAFECRT_ENOMEM = 12,
  SAFECRT_FAILED = -1,
};

SAFECRT_EXPORT int strcat_s(char* dst, size_t size, const char* src);
SAFECRT_EXPORT int wcscat_s(wchar_t* dst, size_t size, const wchar_t* src);
SAFECRT_EXPORT int strcpy_s(char* dst, size_t size, const char* src);
SAFECRT_EXPORT int wcscpy_s(wchar_t* dst, size_t size, const wchar_t* src);
SAFECRT_EXPORT int strncat_s(char* dst, size_t size, const char* src, size_t count);
SAFECRT_EXPORT int strncpy_s(char* dst, size_t size, const char* src, size_t count);
SAFECRT_EXPORT int wcsncpy_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
SAFECRT_EXPORT int wcsncat_s(wchar_t* dst, size_t size, const wchar_t* src, size_t count);
SAFECRT_EXPORT int _wcsnset_s(wchar_t* dst, size_t size, wchar_t c, size_t count);
SAFECRT_EXPORT int _wcsset_s(wchar_t* dst, size_t size, wchar_t c);
SAFECRT_EXPORT char* strtok_s(char* text, const char* delims, char** context);
SAFECRT_EXPORT wchar_t* wcstok_s(wchar_t* text, const wchar_t* delims, wchar_t** context);
// The attribute lets the compiler check the arguments from position 4 against the format at
// position 3; the numbers must move if a parameter is added, as in _snprintf_s.
SAFECRT_EXPORT int sprintf_s(char* buf, size_t size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
SAFECRT_EXPORT int _snprintf_s(char* buf, size_t size, size_t count, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
SAFECRT_EXPORT int _ultoa_s(unsigned long value, char* dst, size_t size, int radix);
SAFECRT_EXPORT int _ltoa_s(long value, char* dst, size_t size, int radix);
SAFECRT_EXPORT int getenv_s(size_t* pRequired, char* buf, size_t size, const char* name);
// The text handed back through pBuf comes from malloc and belongs to the caller.
SAFECRT_EXPORT int _dupenv_s(char** pBuf, size_t* pSize, const char* name);
SAFECRT_EXPORT int fopen_s(FILE** pFile, const char* path, const char* mode);
SAFECRT_EXPORT int _sopen_s(int* pFd, const char* path, int flags);
SAFECRT_EXPORT int tmpnam_s(char* buf, size_t size);
SAFECRT_EXPORT int localtime_s(struct tm* out, const time_t* t);
SAFECRT_EXPORT int asctime_s(char* buf, size_t size, const struct tm* tm);
SAFECRT_EXPORT int ctime_s(char* buf, size_t size, const time_t* t);
SAFECRT_EXPORT int _get_timezone(long* seconds);

#endif
