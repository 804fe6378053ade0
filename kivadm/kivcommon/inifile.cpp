#include "kivcommon/inifile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool validIni(const IniFile *ini) { return ini != nullptr && ini->magic == INIFILE_MAGIC; }
bool validSection(const IniSection *s) { return s != nullptr && s->magic == INIFILE_SECTION_MAGIC; }
bool validKey(const IniKey *k) { return k != nullptr && k->magic == INIFILE_KEY_MAGIC; }

// Blanks at both ends removed (spaces only).
std::string trimmed(const char *begin, const char *end)
{
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    return std::string(begin, end);
}

// Handles one line as read: INIFILE_OK, INIFILE_ERR_MEMORY, or
// INIFILE_ERR_TOO_LONG for a value longer than INIFILE_MAX_VALUE.
int parseLine(IniFile *ini, IniSection **current, char *line, int lineNumber)
{
    inifileTrimLeft(line);
    if (line[0] == '#' || line[0] == ';') {
        return INIFILE_OK;
    }
    char *cut = strstr(line, "\r\n");
    if (cut != nullptr) *cut = '\0';
    cut = strchr(line, '\n');
    if (cut != nullptr) *cut = '\0';
    cut = strchr(line, ';');  // a ';' anywhere starts a comment
    if (cut != nullptr) *cut = '\0';
    inifileStripChar(line, '\t');

    char *close = strchr(line, ']');
    if (line[0] == '[' && close != nullptr) {
        IniSection *section = inifileAppendSection(ini, trimmed(line + 1, close), lineNumber);
        if (section == nullptr) return INIFILE_ERR_MEMORY;
        *current = section;
        return INIFILE_OK;
    }
    char *equals = strchr(line, '=');
    if (equals != nullptr) {
        if (*current == nullptr) {
            return INIFILE_OK;  // a key before the first section is dropped
        }
        std::string value = trimmed(equals + 1, equals + strlen(equals));
        if (value.size() > INIFILE_MAX_VALUE) return INIFILE_ERR_TOO_LONG;
        return inifileAppendKey(*current, trimmed(line, equals), value, lineNumber) != nullptr ? INIFILE_OK
                                                                                               : INIFILE_ERR_MEMORY;
    }
    return INIFILE_OK;
}

}  // namespace

IniSection *inifileAppendSection(IniFile *ini, const std::string &name, int lineNumber)
{
    if (!validIni(ini)) return nullptr;
    IniSection *section = new (std::nothrow) IniSection;
    if (section == nullptr) return nullptr;
    try {
        section->name = name;
    } catch (const std::bad_alloc &) {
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

IniKey *inifileAppendKey(IniSection *section, const std::string &name, const std::string &value, int lineNumber)
{
    if (!validSection(section)) return nullptr;
    IniKey *key = new (std::nothrow) IniKey;
    if (key == nullptr) return nullptr;
    try {
        key->name = name;
        key->value = value;
    } catch (const std::bad_alloc &) {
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

IniFile *inifileCreate(void)
{
    IniFile *ini = new (std::nothrow) IniFile;
    if (ini == nullptr) return nullptr;
    ini->magic = INIFILE_MAGIC;
    ini->sectionCount = 0;
    ini->firstSection = nullptr;
    ini->lastSection = nullptr;
    return ini;
}

int inifileOpen(const char *path, IniFile **out) { return inifileOpenChecked(path, out, nullptr); }

int inifileOpenChecked(const char *path, IniFile **out, int *badLine)
{
    if (badLine != nullptr) *badLine = 0;
    if (out != nullptr) *out = nullptr;
    if (path == nullptr || out == nullptr || strlen(path) > INIFILE_MAX_PATH) {
        return INIFILE_ERR_OPEN;
    }
    FILE *file = fopen(path, "r");
    if (file == nullptr) {
        return INIFILE_ERR_OPEN;
    }
    int status = inifileReadChecked(file, path, out, badLine);
    fclose(file);
    return status;
}

int inifileRead(FILE *file, const char *path, IniFile **out) { return inifileReadChecked(file, path, out, nullptr); }

int inifileReadChecked(FILE *file, const char *path, IniFile **out, int *badLine)
{
    if (out != nullptr) *out = nullptr;
    if (badLine != nullptr) *badLine = 0;
    if (file == nullptr || path == nullptr || out == nullptr) return INIFILE_ERR_OPEN;
    IniFile *ini = inifileCreate();
    if (ini == nullptr) return INIFILE_ERR_MEMORY;
    try {
        ini->path = path;
    } catch (const std::bad_alloc &) {
        inifileClose(ini);
        return INIFILE_ERR_MEMORY;
    }
    IniSection *current = nullptr;
    int lineNumber = 0;
    int status = INIFILE_OK;
    char *line = nullptr;
    size_t capacity = 0;
    ssize_t length;
    // Whole lines, each counted once; a line or value longer than the
    // readers take ends the reading.
    while ((length = getline(&line, &capacity, file)) > 0) {
        ++lineNumber;
        size_t text = static_cast<size_t>(length);
        if (line[text - 1] == '\n') --text;
        if (text > 0 && line[text - 1] == '\r') --text;
        if (text > INIFILE_LINE_LIMIT) {
            status = INIFILE_ERR_TOO_LONG;
            break;
        }
        int parsed = parseLine(ini, &current, line, lineNumber);
        if (parsed != INIFILE_OK) {
            status = parsed;
            break;
        }
    }
    free(line);
    // A read that failed (a folder, an I/O error) is no file that ended.
    if (status == INIFILE_OK && ferror(file)) status = INIFILE_ERR_OPEN;
    if (status != INIFILE_OK) {
        if (badLine != nullptr && status == INIFILE_ERR_TOO_LONG) *badLine = lineNumber;
        inifileClose(ini);
        return status;
    }
    *out = ini;
    return INIFILE_OK;
}

int inifileClose(IniFile *ini)
{
    if (ini == nullptr) return INIFILE_ERR_NULL;
    if (ini->magic != INIFILE_MAGIC) return INIFILE_ERR_MAGIC;
    IniSection *section = ini->firstSection;
    while (section != nullptr) {
        IniKey *key = section->firstKey;
        while (key != nullptr) {
            IniKey *nextKey = key->next;
            key->magic = 0;
            delete key;
            key = nextKey;
        }
        IniSection *nextSection = section->next;
        section->magic = 0;
        delete section;
        section = nextSection;
    }
    ini->magic = 0;
    delete ini;
    return INIFILE_OK;
}

int inifileSave(IniFile *ini, const char *path)
{
    if (ini == nullptr || path == nullptr) return INIFILE_ERR_NULL;
    if (ini->magic != INIFILE_MAGIC) return INIFILE_ERR_MAGIC;
    FILE *file = fopen(path, "w");
    if (file == nullptr) return INIFILE_ERR_WRITE;
    for (IniSection *section = ini->firstSection; section != nullptr; section = section->next) {
        if (!section->name.empty()) {
            fprintf(file, "[%s]\n", section->name.c_str());
            for (IniKey *key = section->firstKey; key != nullptr; key = key->next) {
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
    int failed = ferror(file);
    if (fclose(file) != 0 || failed) return INIFILE_ERR_WRITE;
    return INIFILE_OK;
}

IniSection *inifileGetSection(IniFile *ini, int index)
{
    if (!validIni(ini) || index < 0) return nullptr;
    IniSection *section = ini->firstSection;
    for (int i = 0; section != nullptr && i < index; ++i) section = section->next;
    return section;
}

IniSection *inifileGetSectionByName(IniFile *ini, const char *name)
{
    if (!validIni(ini) || name == nullptr) return nullptr;
    for (IniSection *s = ini->firstSection; s != nullptr; s = s->next) {
        if (s->name == name) return s;
    }
    return nullptr;
}

const char *inifileGetSectionName(IniSection *section)
{
    return validSection(section) ? section->name.c_str() : nullptr;
}

int inifileGetSectionLineNumber(IniSection *section) { return validSection(section) ? section->lineNumber : -1; }

IniKey *inifileGetKey(IniSection *section, int index)
{
    if (!validSection(section) || index < 0) return nullptr;
    IniKey *key = section->firstKey;
    for (int i = 0; key != nullptr && i < index; ++i) key = key->next;
    return key;
}

IniKey *inifileGetKeyByName(IniSection *section, const char *name)
{
    if (!validSection(section) || name == nullptr) return nullptr;
    for (IniKey *k = section->firstKey; k != nullptr; k = k->next) {
        if (k->name == name) return k;
    }
    return nullptr;
}

const char *inifileGetKeyName(IniKey *key) { return validKey(key) ? key->name.c_str() : nullptr; }

const char *inifileGetKeyValue(IniKey *key) { return validKey(key) ? key->value.c_str() : nullptr; }

int inifileGetKeyLineNumber(IniKey *key) { return validKey(key) ? key->lineNumber : -1; }

IniSection *inifileAddNewSection(IniFile *ini, const char *name)
{
    if (!validIni(ini) || name == nullptr || strlen(name) >= INIFILE_MAX_TEXT) return nullptr;
    IniSection *section = inifileAppendSection(ini, name, 0);
    if (section == nullptr) {
        return inifileGetSectionByName(ini, name);
    }
    return section;
}

int inifileSetKeyValueByHandle(IniSection *section, const char *name, const char *value)
{
    if (!validSection(section)) return INIFILE_ERR_MAGIC;
    if (name == nullptr || value == nullptr) return INIFILE_ERR_NULL;
    if (strlen(name) >= INIFILE_MAX_TEXT || strlen(value) >= INIFILE_MAX_TEXT) return INIFILE_ERR_TOO_LONG;
    IniKey *key = inifileGetKeyByName(section, name);
    if (key != nullptr) {
        try {
            key->value = value;
        } catch (const std::bad_alloc &) {
            return INIFILE_ERR_MEMORY;
        }
        return INIFILE_OK;
    }
    return inifileAppendKey(section, name, value, 0) != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
}

void inifileStripChar(char *text, char c)
{
    if (text == nullptr) return;
    char *to = text;
    for (char *from = text; *from; ++from) {
        if (*from != c) *to++ = *from;
    }
    *to = '\0';
}

void inifileTrimLeft(char *text)
{
    if (text == nullptr) return;
    size_t skip = 0;
    while (text[skip] == ' ') ++skip;
    if (skip > 0) memmove(text, text + skip, strlen(text + skip) + 1);
}

void inifileTrimRight(char *text)
{
    if (text == nullptr) return;
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

std::string inifileUnsavedReason(const std::string &value, size_t maxValue)
{
    if (value.find(';') != std::string::npos) return "the value holds ';'";
    if (value.find_first_of("\r\n") != std::string::npos) return "the value holds a line end";
    if (value.find('\t') != std::string::npos) return "the value holds a TAB";
    if (!value.empty() && value.front() == ' ') return "the value begins with a blank";
    if (!value.empty() && value.front() == '#') return "the value begins with '#'";
    if (!value.empty() && value.back() == ' ') return "the value ends with a blank";
    if (value.size() > maxValue) return "the value is longer than " + std::to_string(maxValue) + " characters";
    return "";
}

std::string inifileUnsavedLine(const std::string &object, const std::string &reason)
{
    return "; " + object + " was not saved: " + reason;
}
