/*
 * Turns INI text into a linked list of sections, each with its own list of keys, and writes such
 * an object back. A path is first read by BoundedTextOpen; inifileReadDetailed then takes the
 * stream line by line, lineFault refuses lines with unusable bytes, and parseLine adds what it
 * finds through the two append functions. The first fault discards everything read so far. Lookups
 * and edits check an object's magic number before using it. Sections and keys belong to their
 * IniFile, so handles and text pointers end with inifileClose.
 */
#include "kivcommon/inifile.h"

#include "common/readopen.h"
#include "kivcommon/boundedtext.h"
#include "kivcommon/wholefile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// These checks count null as invalid, so the lookups and edits below need no null test of their
// own for the object.
bool validIni(const IniFile* ini) { return ini != nullptr && ini->magic == INIFILE_MAGIC; }
bool validSection(const IniSection* s) { return s != nullptr && s->magic == INIFILE_SECTION_MAGIC; }
bool validKey(const IniKey* k) { return k != nullptr && k->magic == INIFILE_KEY_MAGIC; }

// Blanks at both ends removed (spaces only).
std::string trimmed(const char* begin, const char* end) {
  while (begin < end && *begin == ' ') ++begin;
  while (end > begin && end[-1] == ' ') --end;
  // A range of blanks alone leaves both ends equal and gives an empty string.
  return std::string(begin, end);
}

// Why the reader cannot take a line as read, without its line feed ("" when
// it can): a NUL, a carriage return other than that of a CR LF line end, or a
// byte-order mark (the reader takes plain text only).
const char* lineFault(const char* line, size_t length, int lineNumber) {
  // The NUL test matters because parseLine works with strchr and strstr, which stop at a NUL: text
  // behind it would vanish unnoticed.
  if (memchr(line, '\0', length) != nullptr) return "it holds a NUL character";
  const char* cr = static_cast<const char*>(memchr(line, '\r', length));
  // The first carriage return must be the last character. "a=1\r" passes, while "a\rb" and "a\r\r"
  // are refused.
  if (cr != nullptr && cr + 1 != line + length) return "a carriage return stands inside it";
  if (lineNumber == 1 && length >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
    return "it begins with a byte-order mark";
  }
  return "";
}

// Handles one line as read: INIFILE_OK, INIFILE_ERR_MEMORY, INIFILE_ERR_TOO_LONG
// for a value longer than INIFILE_MAX_VALUE, or INIFILE_ERR_BAD_LINE for a
// line that is no section, key, comment or blank line (*fault says why).
int parseLine(IniFile* ini, IniSection** current, char* line, int lineNumber, const char** fault) {
  inifileTrimLeft(line);
  // Whole-line comments leave before any other test. Further along, '#' is ordinary text: "a=1#2"
  // has the value "1#2".
  if (line[0] == '#' || line[0] == ';') {
    return INIFILE_OK;
  }
  char* cut = strstr(line, "\r\n");
  if (cut != nullptr) *cut = '\0';
  cut = strchr(line, '\n');
  if (cut != nullptr) *cut = '\0';
  cut = strchr(line, '\r');  // the CR of a last line without its line feed
  if (cut != nullptr) *cut = '\0';
  // "port=80 ; web" becomes "port=80 ", and the trimming below leaves the value "80". The cut
  // comes before the search for ']' and '=', so neither is found inside a comment.
  cut = strchr(line, ';');  // a ';' anywhere starts a comment
  if (cut != nullptr) *cut = '\0';
  // TABs go from the whole line, names and values included, so a TAB directly before '[' does not
  // hide a section.
  inifileStripChar(line, '\t');

  char* close = strchr(line, ']');
  if (line[0] == '[' && close != nullptr) {
    // Other text after the ']' is ignored, but never a key: its value
    // would be lost without a word.
    if (strchr(close, '=') != nullptr) {
      *fault = "a key stands on the section's line";
      return INIFILE_ERR_BAD_LINE;
    }
    // A repeated section name gets a section of its own, and the keys that follow go to the newest
    // one. "[ a ]" is stored as "a".
    IniSection* section = inifileAppendSection(ini, trimmed(line + 1, close), lineNumber);
    if (section == nullptr) return INIFILE_ERR_MEMORY;
    *current = section;
    return INIFILE_OK;
  }
  // The first '=' divides the line, so "a=b=c" is the key "a" with the value "b=c".
  char* equals = strchr(line, '=');
  if (equals == nullptr) {
    // Catches lines left empty once blanks, TABs and a trailing comment are gone.
    if (trimmed(line, line + strlen(line)).empty()) return INIFILE_OK;
    *fault = "it is no section line, no key line (name=value) and no comment";
    return INIFILE_ERR_BAD_LINE;
  }
  if (*current == nullptr) {
    *fault = "a key stands before the first section";
    return INIFILE_ERR_BAD_LINE;
  }
  std::string value = trimmed(equals + 1, equals + strlen(equals));
  // Measured after trimming: 1025 characters pass, 1026 do not.
  if (value.size() > INIFILE_MAX_VALUE) {
    *fault = "its value is longer than 1025 characters";
    return INIFILE_ERR_TOO_LONG;
  }
  return inifileAppendKey(*current, trimmed(line, equals), value, lineNumber) != nullptr ? INIFILE_OK
                                                                                         : INIFILE_ERR_MEMORY;
}

}  // namespace

// Links a new section at the end of the list. It joins the list only when completely filled, so a
// failure leaves the object as it was.
IniSection* inifileAppendSection(IniFile* ini, const std::string& name, int lineNumber) {
  if (!validIni(ini)) return nullptr;
  IniSection* section = new (std::nothrow) IniSection;
  if (section == nullptr) return nullptr;
  try {
    // Copying the name can throw. The section is not linked yet, so deleting it is all the cleanup
    // needed.
    section->name = name;
  } catch (const std::bad_alloc&) {
    delete section;
    return nullptr;
  }
  section->magic = INIFILE_SECTION_MAGIC;
  section->keyCount = 0;
  section->firstKey = nullptr;
  section->lineNumber = lineNumber;
  section->next = nullptr;
  section->lastKey = nullptr;
  // Appending costs the same however many sections came before.
  if (ini->lastSection != nullptr) {
    ini->lastSection->next = section;
  } else {
    ini->firstSection = section;
  }
  ini->lastSection = section;
  ini->sectionCount++;
  return section;
}

// Works like inifileAppendSection, one level down: the key is filled first and linked last. It
// does not look for an existing key of that name; inifileSetKeyValueByHandle does that before
// calling.
IniKey* inifileAppendKey(IniSection* section, const std::string& name, const std::string& value, int lineNumber) {
  if (!validSection(section)) return nullptr;
  IniKey* key = new (std::nothrow) IniKey;
  if (key == nullptr) return nullptr;
  try {
    key->name = name;
    key->value = value;
  } catch (const std::bad_alloc&) {
    delete key;
    return nullptr;
  }
  key->magic = INIFILE_KEY_MAGIC;
  key->lineNumber = lineNumber;
  key->next = nullptr;
  if (section->lastKey != nullptr) {
    section->lastKey->next = key;
  } else {
    section->firstKey = key;
  }
  section->lastKey = key;
  section->keyCount++;
  return key;
}

// Gives an empty object that sections can be added to at once; the caller releases it with
// inifileClose.
IniFile* inifileCreate(void) {
  IniFile* ini = new (std::nothrow) IniFile;
  if (ini == nullptr) return nullptr;
  ini->magic = INIFILE_MAGIC;
  ini->sectionCount = 0;
  ini->firstSection = nullptr;
  ini->lastSection = nullptr;
  return ini;
}

int inifileOpen(const char* path, IniFile** out) { return inifileOpenDetailed(path, out, nullptr, nullptr); }

int inifileOpenChecked(const char* path, IniFile** out, int* badLine) {
  return inifileOpenDetailed(path, out, badLine, nullptr);
}

int inifileOpenDetailed(const char* path, IniFile** out, int* badLine, const char** fault) {
  // The outputs are reset before the arguments are tested, so they hold defined values on every
  // early return.
  if (badLine != nullptr) *badLine = 0;
  if (fault != nullptr) *fault = "";
  if (out != nullptr) *out = nullptr;
  // A path of 256 characters is accepted, one of 257 refused.
  if (path == nullptr || out == nullptr || strlen(path) > INIFILE_MAX_PATH) {
    return INIFILE_ERR_OPEN;
  }
  // Read whole within the limits first, so that an endless stream or a
  // FIFO nobody writes ends the reading at once. The line limit proper
  // (without a CR LF's carriage return) is the reader's.
  int bounded = 0;
  int longLine = 0;
  // The extra character leaves room for a carriage return, which the bounded reader counts. A line
  // of 2048 characters plus CR LF counts as 2049 and passes; one of 2049 characters without a CR
  // passes here too and is refused by inifileReadDetailed.
  FILE* file = BoundedTextOpen(path, INIFILE_LINE_LIMIT + 1, INIFILE_FILE_LIMIT, &bounded, &longLine);
  if (file == nullptr) {
    if (bounded == BOUNDED_TEXT_LINE_TOO_LONG) {
      if (badLine != nullptr) *badLine = longLine;
      if (fault != nullptr) *fault = "it is longer than 2048 characters";
      return INIFILE_ERR_TOO_LONG;
    }
    if (bounded == BOUNDED_TEXT_TOO_LARGE) {
      if (fault != nullptr) *fault = "the file is larger than 4 MiB";
      return INIFILE_ERR_TOO_LONG;
    }
    // The fault text may point into the bounded reader's stored reason, so a caller that keeps it
    // must copy it before the next BoundedTextOpen.
    if (fault != nullptr) {
      const int err = errno;
      *fault = BoundedTextReason()[0] != '\0' ? BoundedTextReason() : kivfile::OpenForReadingError(err);
    }
    return INIFILE_ERR_OPEN;
  }
  int status = inifileReadDetailed(file, path, out, badLine, fault);
  // Also frees the private copy behind the stream; the parsed object has its own strings.
  fclose(file);
  return status;
}

int inifileRead(FILE* file, const char* path, IniFile** out) {
  return inifileReadDetailed(file, path, out, nullptr, nullptr);
}

int inifileReadChecked(FILE* file, const char* path, IniFile** out, int* badLine) {
  return inifileReadDetailed(file, path, out, badLine, nullptr);
}

int inifileReadDetailed(FILE* file, const char* path, IniFile** out, int* badLine, const char** fault) {
  if (out != nullptr) *out = nullptr;
  if (badLine != nullptr) *badLine = 0;
  if (fault != nullptr) *fault = "";
  if (file == nullptr || path == nullptr || out == nullptr) return INIFILE_ERR_OPEN;
  IniFile* ini = inifileCreate();
  if (ini == nullptr) return INIFILE_ERR_MEMORY;
  try {
    ini->path = path;
  } catch (const std::bad_alloc&) {
    inifileClose(ini);
    return INIFILE_ERR_MEMORY;
  }
  // Stays null until the first section line, which is how parseLine recognises a key that stands
  // too early.
  IniSection* current = nullptr;
  int lineNumber = 0;
  int status = INIFILE_OK;
  const char* problem = "";
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  // Whole lines, each counted once; a line the reader cannot take ends
  // the reading before anything is made of the file.
  while ((length = getline(&line, &capacity, file)) > 0) {
    ++lineNumber;
    size_t text = static_cast<size_t>(length);
    if (line[text - 1] == '\n') --text;
    // Must run before parseLine, which changes the line in place and relies on it holding no NUL.
    problem = lineFault(line, text, lineNumber);
    if (*problem != '\0') {
      status = INIFILE_ERR_BAD_LINE;
      break;
    }
    // The carriage return of a CR LF end is not counted: "ab\r\n" has length 4, and text goes to 3
    // and then 2.
    if (text > 0 && line[text - 1] == '\r') --text;
    if (text > INIFILE_LINE_LIMIT) {
      problem = "it is longer than 2048 characters";
      status = INIFILE_ERR_TOO_LONG;
      break;
    }
    int parsed = parseLine(ini, &current, line, lineNumber, &problem);
    if (parsed != INIFILE_OK) {
      status = parsed;
      break;
    }
  }
  // getline reuses and enlarges one buffer for all lines, so it is freed once, also after an early
  // break. The problem texts are literals and outlive it.
  free(line);
  // A read that failed (a folder, an I/O error) is no file that ended.
  if (status == INIFILE_OK && ferror(file)) status = INIFILE_ERR_OPEN;
  // On any failure the partly filled object is released and *out stays null. The line number and
  // fault are given only where a particular line is to blame.
  if (status != INIFILE_OK) {
    if (status == INIFILE_ERR_TOO_LONG || status == INIFILE_ERR_BAD_LINE) {
      if (badLine != nullptr) *badLine = lineNumber;
      if (fault != nullptr) *fault = problem;
    }
    inifileClose(ini);
    return status;
  }
  *out = ini;
  return INIFILE_OK;
}

int inifileClose(IniFile* ini) {
  if (ini == nullptr) return INIFILE_ERR_NULL;
  if (ini->magic != INIFILE_MAGIC) return INIFILE_ERR_MAGIC;
  IniSection* section = ini->firstSection;
  while (section != nullptr) {
    IniKey* key = section->firstKey;
    while (key != nullptr) {
      // The next pointer is read before the delete, since the key's memory is gone afterwards; the
      // sections below are handled the same way.
      IniKey* nextKey = key->next;
      key->magic = 0;
      delete key;
      key = nextKey;
    }
    IniSection* nextSection = section->next;
    section->magic = 0;
    delete section;
    section = nextSection;
  }
  ini->magic = 0;
  delete ini;
  return INIFILE_OK;
}

// Writes names and values just as they are stored. Comments skipped in reading are not part of the
// object and do not come back, and a value with ';' would be cut when read again, which
// inifileUnsavedReason can tell beforehand.
int inifileWrite(IniFile* ini, FILE* file) {
  if (ini == nullptr || file == nullptr) return INIFILE_ERR_NULL;
  if (ini->magic != INIFILE_MAGIC) return INIFILE_ERR_MAGIC;
  for (IniSection* section = ini->firstSection; section != nullptr; section = section->next) {
    // A section with an empty name writes neither its header nor its keys.
    if (!section->name.empty()) {
      fprintf(file, "[%s]\n", section->name.c_str());
      for (IniKey* key = section->firstKey; key != nullptr; key = key->next) {
        if (key->name.empty()) continue;
        // A name beginning with ';' is a comment line of its own.
        if (key->name[0] == ';') {
          fprintf(file, "%s\n", key->name.c_str());
        } else {
          fprintf(file, "%s=%s\n", key->name.c_str(), key->value.c_str());
        }
      }
    }
    if (section->next != nullptr) {
      fputs("\n", file);
    }
  }
  // The stream's error flag stays set once a write has failed, so this one test covers the whole
  // loop.
  return ferror(file) ? INIFILE_ERR_WRITE : INIFILE_OK;
}

int inifileSave(IniFile* ini, const char* path) {
  if (ini == nullptr || path == nullptr) return INIFILE_ERR_NULL;
  if (ini->magic != INIFILE_MAGIC) return INIFILE_ERR_MAGIC;
  // Written whole: the old file stays as it was on any failure.
  WholeFileWriter saved;
  if (!saved.open(path)) return INIFILE_ERR_WRITE;
  // The order counts: commit is reached only after inifileWrite has reported success.
  if (inifileWrite(ini, saved.stream()) != INIFILE_OK || !saved.commit()) return INIFILE_ERR_WRITE;
  return INIFILE_OK;
}

// Indexes start at 0, and one past the end gives null. Each call walks from the first section, so
// a loop over a long list is cheaper through next.
IniSection* inifileGetSection(IniFile* ini, int index) {
  if (!validIni(ini) || index < 0) return nullptr;
  IniSection* section = ini->firstSection;
  for (int i = 0; section != nullptr && i < index; ++i) section = section->next;
  return section;
}

// With duplicate names the first in the list wins; later ones are reached by index only.
IniSection* inifileGetSectionByName(IniFile* ini, const char* name) {
  if (!validIni(ini) || name == nullptr) return nullptr;
  for (IniSection* s = ini->firstSection; s != nullptr; s = s->next) {
    if (s->name == name) return s;
  }
  return nullptr;
}

const char* inifileGetSectionName(IniSection* section) {
  return validSection(section) ? section->name.c_str() : nullptr;
}

// Gives -1 for an invalid handle and 0 for a section that inifileAddNewSection made, as lines read
// from a file count from 1.
int inifileGetSectionLineNumber(IniSection* section) { return validSection(section) ? section->lineNumber : -1; }

IniKey* inifileGetKey(IniSection* section, int index) {
  if (!validSection(section) || index < 0) return nullptr;
  IniKey* key = section->firstKey;
  for (int i = 0; key != nullptr && i < index; ++i) key = key->next;
  return key;
}

// Returns the first key of that name, so a duplicate further down does not override it.
IniKey* inifileGetKeyByName(IniSection* section, const char* name) {
  if (!validSection(section) || name == nullptr) return nullptr;
  for (IniKey* k = section->firstKey; k != nullptr; k = k->next) {
    if (k->name == name) return k;
  }
  return nullptr;
}

const char* inifileGetKeyName(IniKey* key) { return validKey(key) ? key->name.c_str() : nullptr; }

// The pointer is into the key's own string; setting a new value through inifileSetKeyValueByHandle
// can make it invalid.
const char* inifileGetKeyValue(IniKey* key) { return validKey(key) ? key->value.c_str() : nullptr; }

int inifileGetKeyLineNumber(IniKey* key) { return validKey(key) ? key->lineNumber : -1; }

IniSection* inifileAddNewSection(IniFile* ini, const char* name) {
  // A name of 255 characters is accepted, one of 256 refused.
  if (!validIni(ini) || name == nullptr || strlen(name) >= INIFILE_MAX_TEXT) return nullptr;
  IniSection* section = inifileAppendSection(ini, name, 0);
  if (section == nullptr) {
    return inifileGetSectionByName(ini, name);
  }
  return section;
}

// Replaces the value of the first key with this name, or appends a new key with line number 0.
// Later duplicates keep their values.
int inifileSetKeyValueByHandle(IniSection* section, const char* name, const char* value) {
  if (!validSection(section)) return INIFILE_ERR_MAGIC;
  if (name == nullptr || value == nullptr) return INIFILE_ERR_NULL;
  // This limit is tighter than the reader's: a value of 1000 characters can be read from a file
  // but not set here.
  if (strlen(name) >= INIFILE_MAX_TEXT || strlen(value) >= INIFILE_MAX_TEXT) return INIFILE_ERR_TOO_LONG;
  IniKey* key = inifileGetKeyByName(section, name);
  if (key != nullptr) {
    try {
      key->value = value;
    } catch (const std::bad_alloc&) {
      return INIFILE_ERR_MEMORY;
    }
    return INIFILE_OK;
  }
  return inifileAppendKey(section, name, value, 0) != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
}

// Compacts the text in place. The write position never passes the read position, so no character
// is overwritten before it is read.
void inifileStripChar(char* text, char c) {
  if (text == nullptr) return;
  char* to = text;
  for (char* from = text; *from; ++from) {
    if (*from != c) *to++ = *from;
  }
  *to = '\0';
}

void inifileTrimLeft(char* text) {
  if (text == nullptr) return;
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  // The ranges overlap, so memmove is needed; the extra byte carries the terminating NUL along.
  if (skip > 0) memmove(text, text + skip, strlen(text + skip) + 1);
}

void inifileTrimRight(char* text) {
  if (text == nullptr) return;
  size_t length = strlen(text);
  while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

// Returns the first reason that applies. An empty value passes, and the empty tests keep front and
// back from being called on it. A length of exactly maxValue is still accepted.
std::string inifileUnsavedReason(const std::string& value, size_t maxValue) {
  if (value.find(';') != std::string::npos) return "the value holds ';'";
  if (value.find_first_of("\r\n") != std::string::npos) return "the value holds a line end";
  if (value.find('\t') != std::string::npos) return "the value holds a TAB";
  if (!value.empty() && value.front() == ' ') return "the value begins with a blank";
  if (!value.empty() && value.front() == '#') return "the value begins with '#'";
  if (!value.empty() && value.back() == ' ') return "the value ends with a blank";
  if (value.size() > maxValue) return "the value is longer than " + std::to_string(maxValue) + " characters";
  return "";
}

std::string inifileCommentLineFault(const std::string& key, const std::string& value) {
  if (value.find_first_of("\r\n") != std::string::npos) return "the value holds a line end";
  // The 1 is for the '='. A key of 1022 characters with a value of 1025 makes 2048 and fits; one
  // more in the key does not. A ';' is no obstacle here, since parseLine skips the whole line as a
  // comment.
  if (key.size() + 1 + value.size() > INIFILE_LINE_LIMIT) {
    return "its line would be longer than " + std::to_string(static_cast<int>(INIFILE_LINE_LIMIT)) + " characters";
  }
  if (value.size() > INIFILE_MAX_VALUE) {
    return "the value is longer than " + std::to_string(static_cast<int>(INIFILE_MAX_VALUE)) + " characters";
  }
  return "";
}

// The leading ';' makes parseLine skip the line. That holds for one line only, so neither text may
// contain a line end.
std::string inifileUnsavedLine(const std::string& object, const std::string& reason) {
  return "; " + object + " was not saved: " + reason;
}
