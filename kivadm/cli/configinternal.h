// Shared between the configuration command sources only.
#ifndef KIVADM_CLI_CONFIGINTERNAL_H
#define KIVADM_CLI_CONFIGINTERNAL_H

#include "cli/kivadmconfig.h"

// KivadmConfigSetObjectValue that also tells the file form when file mode
// turned a refused write into 0 (*turnedToZero is then the write's status).
uint32_t KivadmConfigSetObjectValueEx(KivadmExecutionContext *context, const char *group, const char *object,
                                      uint16_t index, const char *value, int validateOnly, uint32_t *turnedToZero);
// How many object writes this process has sent (a file's keys pause after a write only).
unsigned long KivadmConfigWritesSent(void);

// KivadmConfigGetIndex's answer when reading an entry's key failed (reported).
constexpr uint16_t KIVADM_INDEX_PROBE_FAILED = 0xFFFE;

// The configuration file reader: 0 read (also an empty file), 1 bad argument,
// a folder or not readable, 3 no memory, 9 a line, name or value too long
// (*badLine is its number; nothing is returned then), 10 larger than
// KIVADM_CONFIG_FILE_LIMIT.
int KivadmConfigFileRead(const char *path, IniFile **out, int *badLine);
enum : int { KIVADM_CONFIG_FILE_TOO_LARGE = 10, KIVADM_CONFIG_BAD_LINE = 12, KIVADM_CONFIG_NO_DATA_LINE = 13 };
// KivadmConfigFileRead that also refuses a line it cannot take (12, *badLine
// its number, *fault why): a NUL or a carriage return inside it, text that is
// no section, key or ';' comment, a key before the first section; 13 when
// that line comes before any section.
int KivadmConfigFileReadChecked(const char *path, IniFile **out, int *badLine, const char **fault);

// Longest name and value the reader takes.
enum : uint32_t { KIVADM_CONFIG_NAME_MAX = 255, KIVADM_CONFIG_VALUE_MAX = KIVADM_VALUE_SIZE - 1 };

#endif
