// Host facts, controller facts and the library's OS layer.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kivlegacy {

// Host facts (slots 11 to 14).
int okivGetOsTime(uint32_t* utcSeconds, int* offset);
int okivGetOsHostname(char* out255);
int okivGetOsName(char* out255);
int okivGetOsType(int* type);
// OS type code for a uname machine name: 3 for "x86_64", else 2.
int okivOsTypeOfMachine(const char* machine);
bool okivOsIs64Bit();
// Offset of local time from UTC at t, in seconds east.
int okivOsUtcOffset(int64_t t);

// Controller facts (slots 6 to 10 and 18).
int okivSetTimeOnKiv(int family, uint32_t utcSeconds, int offset);
int okivSetHostnameOnKiv(int family, const char* hostName);
int okivSetOsNameOnKiv(int family, const char* osName);
int okivSetOsTypeOnKiv(int family, int osType);
int okivGetInBandIpAddress(uint32_t family, char* out32);
int okivGetKivStatus();

// OS layer.
int libkivOsInit();
int libkivOsUninit();
void libkiv_sig_handler(int signal);
FILE* okivOsOpenFile(const char* path, const char* mode);
int okivOsCloseFile(FILE* file);
int okivOsReadFile(FILE* file, void* buffer, int length);
int okivOsWriteFile(FILE* file, const void* buffer, int length);

// Test only: the release files okivGetOsName reads, in order (null keeps
// the default of that place: "/etc/redhat-release", "/etc/SuSE-release",
// "/etc/os-release").
void okivOsSetReleaseFiles(const char* first, const char* second, const char* third);

}  // namespace kivlegacy
