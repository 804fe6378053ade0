// INI reader and writer of kivadm, also used by the legacy controller shell:
// sections in square brackets and name=value lines, kept in file order.
// Names are compared case-sensitively.
#ifndef KIVADM_COMMON_INIFILE_H
#define KIVADM_COMMON_INIFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum : uint32_t {
  INIFILE_MAGIC = 0x6378u,
  INIFILE_SECTION_MAGIC = 0x6532u,
  INIFILE_KEY_MAGIC = 0x1235u,
  // Longest path an object is read from.
  INIFILE_MAX_PATH = 256,
  // Names and values set through the API are shorter than this.
  INIFILE_MAX_TEXT = 256,
  // Longest line (without its end) and value inifileOpen reads; a longer
  // one fails the reading with INIFILE_ERR_TOO_LONG.
  INIFILE_LINE_LIMIT = 2048,
  INIFILE_MAX_VALUE = 1025,
};
// Largest file inifileOpen reads; a larger one fails with INIFILE_ERR_TOO_LONG.
constexpr size_t INIFILE_FILE_LIMIT = 4u << 20;

// Statuses of the operations.
enum : int {
  INIFILE_OK = 0,
  INIFILE_ERR_OPEN = 1,       // bad arguments or the file cannot be opened for reading
  INIFILE_ERR_NULL = 2,       // null object or argument
  INIFILE_ERR_MEMORY = 3,     // no memory
  INIFILE_ERR_MAGIC = 4,      // not an object of this kind
  INIFILE_ERR_TOO_LONG = 9,   // name or value too long
  INIFILE_ERR_WRITE = 11,     // the file cannot be written
  INIFILE_ERR_BAD_LINE = 12,  // a line that is no section, key, comment or blank line
};

struct IniKey {
  uint32_t magic;
  std::string name;
  std::string value;
  int lineNumber;
  IniKey* next;
};

struct IniSection {
  uint32_t magic;
  std::string name;
  uint32_t keyCount;
  IniKey* firstKey;
  int lineNumber;
  IniSection* next;
  IniKey* lastKey;  // where the next key is appended
};

struct IniFile {
  uint32_t magic;
  std::string path;
  uint32_t sectionCount;
  IniSection* firstSection;
  IniSection* lastSection;  // where the next section is appended
};

// Reads the file whole within the limits (a FIFO without a writer is refused
// at once, INIFILE_ERR_OPEN), then as inifileRead does.
int inifileOpen(const char* path, IniFile** out);
// inifileOpen that also gives the number of a line too long or one it cannot
// take (*badLine, with INIFILE_ERR_TOO_LONG or INIFILE_ERR_BAD_LINE).
int inifileOpenChecked(const char* path, IniFile** out, int* badLine);
// inifileOpenChecked that also says why (*fault: the line's fault, the
// file's size, or why it could not be read; "" on success).
int inifileOpenDetailed(const char* path, IniFile** out, int* badLine, const char** fault);
// inifileOpen's reading of an open stream (not closed here); path is recorded.
// A failed read gives INIFILE_ERR_OPEN and no object.
int inifileRead(FILE* file, const char* path, IniFile** out);
// inifileRead that also gives the number of a line too long or one it cannot
// take (*badLine, with INIFILE_ERR_TOO_LONG or INIFILE_ERR_BAD_LINE).
int inifileReadChecked(FILE* file, const char* path, IniFile** out, int* badLine);
// inifileReadChecked that also gives the number of a line the reader cannot
// take (INIFILE_ERR_BAD_LINE: a NUL, a carriage return inside the line, a
// byte-order mark, a key before the first section or on a section's line,
// text without '='; INIFILE_ERR_TOO_LONG) and why (*fault, "" otherwise).
int inifileReadDetailed(FILE* file, const char* path, IniFile** out, int* badLine, const char** fault);
IniFile* inifileCreate(void);
int inifileClose(IniFile* ini);
// Writes the object: "[name]" lines and "name=value" lines; a key whose name
// begins with ';' is written as that name alone (a comment line).
int inifileWrite(IniFile* ini, FILE* file);
// inifileWrite into the file at path, written whole (kivcommon/wholefile.h):
// on any failure (INIFILE_ERR_WRITE) the old file stays as it was.
int inifileSave(IniFile* ini, const char* path);

IniSection* inifileGetSection(IniFile* ini, int index);
IniSection* inifileGetSectionByName(IniFile* ini, const char* name);
const char* inifileGetSectionName(IniSection* section);
int inifileGetSectionLineNumber(IniSection* section);

IniKey* inifileGetKey(IniSection* section, int index);
IniKey* inifileGetKeyByName(IniSection* section, const char* name);
const char* inifileGetKeyName(IniKey* key);
const char* inifileGetKeyValue(IniKey* key);
int inifileGetKeyLineNumber(IniKey* key);

IniSection* inifileAddNewSection(IniFile* ini, const char* name);
int inifileSetKeyValueByHandle(IniSection* section, const char* name, const char* value);

void inifileStripChar(char* text, char c);
void inifileTrimLeft(char* text);
void inifileTrimRight(char* text);

// Building blocks of a reader: append a section or a key as read from a file
// (duplicates kept, no length limit of their own), with its line number.
// Null when the object is not valid or memory runs out.
IniSection* inifileAppendSection(IniFile* ini, const std::string& name, int lineNumber);
IniKey* inifileAppendKey(IniSection* section, const std::string& name, const std::string& value, int lineNumber);

// Why a key line could not carry value unchanged through the configuration
// file readers ("" when it can): they cut a value at ';', end a line at CR or
// LF, drop TABs, trim blanks at both ends and '#' at its start, and take at
// most maxValue characters.
std::string inifileUnsavedReason(const std::string& value, size_t maxValue);
// Why the '#' line "<key>=<value>" of a read-only or secret object could not
// stand whole in a saved file ("" when it can): a line end in the value, a
// line longer than the readers take, or a value longer than they keep. A
// restore never writes such a line, so its value only has to be readable.
std::string inifileCommentLineFault(const std::string& key, const std::string& value);
// The line that stands in a saved file for an object whose value was left
// out: "; <object> was not saved: <reason>" (a comment to every reader).
std::string inifileUnsavedLine(const std::string& object, const std::string& reason);

#endif
