// Shared between the configuration command sources only.
#ifndef KIVADM_CLI_CONFIGINTERNAL_H
#define KIVADM_CLI_CONFIGINTERNAL_H

#include <functional>
#include <string>
#include <vector>

#include "cli/kivadmconfig.h"

// KivadmConfigSetObjectValue that also tells the file form when file mode
// turned a refused write into 0 (*turnedToZero is then the write's status).
uint32_t KivadmConfigSetObjectValueEx(KivadmExecutionContext* context, const char* group, const char* object,
                                      uint16_t index, const char* value, int validateOnly, uint32_t* turnedToZero);
// The option word bits of config that the file form reads: -p and -c.
enum : uint32_t { KIVADM_CONFIG_OPTION_PASSWORDS = 16, KIVADM_CONFIG_OPTION_CHECK = 32 };

// How many object writes this process has sent (a file's keys pause after a write only).
unsigned long KivadmConfigWritesSent(void);

// A name one of the configuration command's rule tables gives (null where it
// gives none): each must be a group, object, class or property of the group
// model, which a test holds them to. A mapped property is one of a mapping
// row of that class; another only names a class of the model.
struct KivadmConfigNamedKey {
  const char* table;
  const char* group;
  const char* object;  // with a group: of that group; without: of any group
  const char* className;
  const char* property;
  bool propertyMapped;
};
// The names of the cross-object rules and the write outcomes of config.
std::vector<KivadmConfigNamedKey> KivadmConfigRuleNames(void);

// KivadmConfigGetIndex's answer when reading an entry's key failed (reported).
constexpr uint16_t KIVADM_INDEX_PROBE_FAILED = 0xFFFE;

// The configuration file reader: 0 read (also an empty file), 1 bad argument,
// a folder or not readable, 3 no memory, 9 a line, name or value too long
// (*badLine is its number; nothing is returned then), 10 larger than
// KIVADM_CONFIG_FILE_LIMIT.
int KivadmConfigFileRead(const char* path, IniFile** out, int* badLine);
enum : int { KIVADM_CONFIG_FILE_TOO_LARGE = 10, KIVADM_CONFIG_BAD_LINE = 12, KIVADM_CONFIG_NO_DATA_LINE = 13 };
// KivadmConfigFileRead that also refuses a line it cannot take (12, *badLine
// its number, *fault why): a NUL or a carriage return inside it, text that is
// no section, key or ';' comment, a key before the first section; 13 when
// that line comes before any section.
// *changed (when given) lists the key lines whose value the reader takes
// otherwise than written (KivadmConfigValueChange).
struct KivadmChangedValue {
  int line;
  const char* why;
};
using KivadmChangedValues = std::vector<KivadmChangedValue>;
int KivadmConfigFileReadChecked(const char* path, IniFile** out, int* badLine, const char** fault,
                                KivadmChangedValues* changed = nullptr);

// Why the line rules of the readers give a key line another value than its
// text shows ("" when none): a ';' right after the value's last character
// (the rest is cut as a remark, so "Semi;Colon9" gives "Semi"), a TAB in the
// value (removed) or, with leadingHashRemoved (the local reader), a '#' that
// begins the value (removed). text: the line from its name on, not yet cut.
// Blanks around '=' and before a ';' remark change nothing.
const char* KivadmConfigValueChange(const std::string& text, bool leadingHashRemoved);
// Tells the changed values of a read file: each of a write-only object
// (writeOnly(group, object)) as an error naming group, object and line,
// never the value, and then 1 (the file is refused); each of another object
// as one warning line naming object and line (the value is applied as read).
int KivadmConfigTellChangedValues(IniFile* ini, const KivadmChangedValues& changed,
                                  const std::function<bool(const char*, const char*)>& writeOnly);

// Longest name and value the reader takes.
enum : uint32_t { KIVADM_CONFIG_NAME_MAX = 255, KIVADM_CONFIG_VALUE_MAX = KIVADM_VALUE_SIZE - 1 };

#endif
