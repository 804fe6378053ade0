// config -f: verifies every section of a configuration file with the
// controller, then applies them; the file reader of newer controllers.
#include <argtable2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/dispatch.h"
#include "cli/configinternal.h"
#include "cli/kivadmconfig.h"
#include "cli/secrets.h"
#include "kivcommon/boundedtext.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"
#include "remote/remotecommands.h"
#include "remote/remotekivadm.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"

// table holds the same four pointers for argtable2, with end last as its terminator.
struct ConfigOptions {
  struct arg_file* file;
  struct arg_lit* removePasswords;
  struct arg_lit* check;
  struct arg_end* end;
  void* table[4];
};

// Fills the table before checking it, so RemoteKivadmConfigUninit can run whether or not this
// succeeds; a nonzero result means that an entry could not be allocated.
int RemoteKivadmConfigInit(ConfigOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "configuration file");
  o->removePasswords = arg_lit0("p", nullptr, "remove the password lines afterwards");
  o->check = arg_lit0("c", nullptr, "verify only");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[4] = {o->file, o->removePasswords, o->check, o->end};
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmConfigUninit(ConfigOptions* o) { arg_freetable(o->table, 4); }

// Strips leading spaces, not tabs. The source and target overlap, hence memmove, and the added 1
// carries the NUL along: for "  ab" three bytes move down by two.
void RemoteinifileTrimLeft(char* text) {
  if (text == nullptr || text[0] == '\0') return;
  size_t skip = strspn(text, " ");
  if (skip > 0) memmove(text, text + skip, strlen(text + skip) + 1);
}

namespace {

void trimBoth(char* text) {
  RemoteinifileTrimLeft(text);
  inifileTrimRight(text);
}

// The configuration file within the limits of the local reader; null when it
// cannot be read whole (a folder, a read error, a line or file too long), with
// the reader's status and the line it stopped at.
FILE* openBounded(const char* path, int* status, int* line) {
  *status = 0;
  *line = 0;
  // An overlong path returns null with *status and *line still 0, so it looks different from a
  // refusal by the bounded reader.
  if (strlen(path) > INIFILE_MAX_PATH) return nullptr;
  FILE* file = BoundedTextOpen(path, KIVADM_CONFIG_LINE_LIMIT, KIVADM_CONFIG_FILE_LIMIT, status, line);
  if (file == nullptr) {
    TRACE_ERROR("configuration file %s refused by the reader limits (%d, line %d)\n", path, *status, *line);
  }
  return file;
}

// The file read whole within those limits by one of the two readers.
int readBounded(const char* path, IniFile** out, int (*reader)(FILE*, const char*, IniFile**)) {
  // The detailed reason and line stay local here; callers of this path see a plain
  // INIFILE_ERR_OPEN for any refusal.
  int bounded = 0;
  int line = 0;
  FILE* file = openBounded(path, &bounded, &line);
  if (file == nullptr) return INIFILE_ERR_OPEN;
  int status = reader(file, path, out);
  fclose(file);
  return status;
}

// The newer reader's reading of the file within those limits, naming the
// line it cannot take.
int readCheckedBounded(const char* path, IniFile** out, int* badLine, const char** fault,
                       KivadmChangedValues* changed) {
  int bounded = 0;
  FILE* file = openBounded(path, &bounded, badLine);
  // The long line gets its own status because its number, already stored in *badLine by
  // openBounded, can be shown to the user. badLine must therefore not be null. Other refusals
  // become an open error.
  if (file == nullptr && bounded == BOUNDED_TEXT_LINE_TOO_LONG) return REMOTE_CONFIG_LONG_LINE;
  if (file == nullptr) return INIFILE_ERR_OPEN;
  int status = RemoteKivadmIniFileReadChecked(file, path, out, badLine, fault, changed);
  fclose(file);
  return status;
}

}  // namespace

int RemoteKivadmIniFileOpen(const char* path, IniFile** out) {
  // *out is cleared before the other arguments are judged, so a failed call does not leave an old
  // pointer with the caller.
  if (out != nullptr) *out = nullptr;
  if (path == nullptr || out == nullptr) return INIFILE_ERR_OPEN;
  return readBounded(path, out, RemoteKivadmIniFileRead);
}

// Decides whether a line starting with '#' still carries data. "#cfgUserAdminIndex=2" counts as a
// key because of "Index", while "# speed=9600" is a plain comment. Without a leading '#', an '='
// is enough.
bool RemoteConfigLineIsKey(const char* line) {
  if (strchr(line, '=') == nullptr) return false;
  if (line[0] != '#') return true;
  return strstr(line, "Index") != nullptr || strstr(line, "cfgUserAdminPassword") != nullptr ||
         strstr(line, "cfgLdapBindPassword") != nullptr;
}

namespace {

// Why the reader cannot take a line ("" when it can): a NUL, or a carriage
// return other than the one of a CR LF line end.
const char* remoteLineFault(const std::string& line) {
  if (line.find('\0') != std::string::npos) return "it holds a NUL character";
  // The caller has already taken off the line feed, so the carriage return of a CR LF end must be
  // the last character. "a=1" plus CR has it at index 3 of 4 and passes; a CR before further text
  // does not.
  size_t cr = line.find('\r');
  if (cr != std::string::npos && cr + 1 != line.size()) return "a carriage return stands inside it";
  return "";
}

// One line read into the file: INIFILE_OK, or the status that ends the
// reading (*fault set for a line the reader cannot take).
int remoteAddLine(IniFile* ini, IniSection** current, std::string text, int number, const char** fault,
                  KivadmChangedValues* changed) {
  *fault = remoteLineFault(text);
  // An empty fault text means the line can be taken. This test comes first because the C string
  // calls below would stop at an embedded NUL and lose the rest unnoticed.
  if (**fault != '\0') return REMOTE_CONFIG_BAD_LINE;
  // For an empty or all-space line the search gives npos; the min turns that into the full length,
  // so the line becomes empty instead of the index running out of range.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  if (!text.empty() && text[0] == '#') {
    if (!RemoteConfigLineIsKey(text.c_str())) return INIFILE_OK;
    // Takes off the marks so that "#cfgUserAdminIndex=2" is stored as cfgUserAdminIndex=2. A
    // character other than '#' and space is sure to exist, since the line holds an '='.
    text.erase(0, text.find_first_not_of("# "));
  }
  if (!text.empty() && text[0] == ';') return INIFILE_OK;
  // Must run before the cuts below, which alter the text it examines. The answer is kept until the
  // line is known to become a key.
  const char* change = KivadmConfigValueChange(text, false);
  // Everything from the first semicolon or line end goes, so "a=1;note" becomes "a=1" and a value
  // cannot contain a semicolon. Tabs are then removed throughout, inside values as well.
  text.erase(std::min(text.find_first_of("\r\n;"), text.size()));
  text.erase(std::remove(text.begin(), text.end(), '\t'), text.end());
  char* line = &text[0];  // the line's own copy, NUL-terminated, cut in place
  char* close = strchr(line, ']');
  if (line[0] == '[' && close != nullptr) {
    // Other text after the ']' is ignored, but a key there would be lost.
    if (strchr(close, '=') != nullptr) {
      *fault = "a key stands on a section line";
      return REMOTE_CONFIG_BAD_LINE;
    }
    *close = '\0';
    char* name = line + 1;
    trimBoth(name);
    *current = inifileAppendSection(ini, name, number);
    // *current now names the new section, and the keys that follow are added to it until the next
    // section line.
    return *current != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
  }
  // The first '=' divides the line, so "a=b=c" gives the name a and the value b=c.
  char* eq = strchr(line, '=');
  if (eq == nullptr) {
    trimBoth(line);
    // A blank line, or one emptied by the cuts above, is accepted and adds nothing.
    if (line[0] == '\0') return INIFILE_OK;
    *fault = "it is no section line, no key line (name=value) and no comment";
    return REMOTE_CONFIG_BAD_LINE;
  }
  *eq = '\0';
  char* name = line;
  char* value = eq + 1;
  trimBoth(name);
  trimBoth(value);
  // Lengths are measured after trimming, and a text of exactly the maximum length passes.
  if (strlen(name) > KIVADM_CONFIG_NAME_MAX || strlen(value) > KIVADM_CONFIG_VALUE_MAX) {
    *fault = "a name or value is too long";
    return INIFILE_ERR_TOO_LONG;
  }
  // This marker stands in place of a value that cannot be read back. Skipping the key keeps the
  // marker from being sent as the new value. The test precedes the section check, so such a line
  // is accepted even before the first section.
  if (strcmp(value, "******** (Write-Only)") == 0) return INIFILE_OK;
  if (*current == nullptr) {
    *fault = "a key stands before the first section";
    return REMOTE_CONFIG_BAD_LINE;
  }
  // Recorded here, after the skips above, so a change in a line that is not stored does not count
  // against the file.
  if (change[0] != '\0' && changed != nullptr) changed->push_back({number, change});
  return inifileAppendKey(*current, name, value, number) != nullptr ? INIFILE_OK : INIFILE_ERR_MEMORY;
}

}  // namespace

// Builds the file line by line through remoteAddLine, which carries the open section in current.
// On success *out belongs to the caller, who closes it; on failure the partial result is closed
// here and *out stays null. badLine, fault and changed may be null.
int RemoteKivadmIniFileReadChecked(FILE* file, const char* path, IniFile** out, int* badLine, const char** fault,
                                   KivadmChangedValues* changed) {
  if (out != nullptr) *out = nullptr;
  if (badLine != nullptr) *badLine = 0;
  if (fault != nullptr) *fault = "";
  if (file == nullptr || path == nullptr || out == nullptr) return INIFILE_ERR_OPEN;
  IniFile* ini = inifileCreate();
  if (ini == nullptr) return INIFILE_ERR_MEMORY;
  ini->path = path;
  IniSection* current = nullptr;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  int number = 0;
  int status = INIFILE_OK;
  const char* problem = "";
  // Whole lines: the file was read within the reader's line limit.
  while (status == INIFILE_OK && (length = getline(&line, &capacity, file)) > 0) {
    // Counts every line read, comments and blanks included, so the number matches what an editor
    // shows.
    ++number;
    // Built from the length and not as a C string, so an embedded NUL survives for remoteLineFault
    // to find.
    std::string text(line, static_cast<size_t>(length));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    status = remoteAddLine(ini, &current, text, number, &problem, changed);
  }
  // getline reuses and enlarges one buffer across the loop, so a single free after it is enough,
  // also when no line was read.
  free(line);
  // getline returns -1 both at the end and on an error; ferror tells them apart, so a file read in
  // part is not taken as whole.
  if (status == INIFILE_OK && ferror(file)) status = INIFILE_ERR_OPEN;
  // A file that fails before any section holds no valid data at all.
  if (status == REMOTE_CONFIG_BAD_LINE && current == nullptr) status = REMOTE_CONFIG_NO_DATA_LINE;
  if (status != INIFILE_OK) {
    // After a read error or lack of memory this is the last line reached, and *fault may be empty.
    if (badLine != nullptr) *badLine = number;
    if (fault != nullptr) *fault = problem;
    inifileClose(ini);
    return status;
  }
  *out = ini;
  return INIFILE_OK;
}

int RemoteKivadmIniFileRead(FILE* file, const char* path, IniFile** out) {
  return RemoteKivadmIniFileReadChecked(file, path, out, nullptr, nullptr);
}

// Builds the whole command for one section. Pass 0 adds -c to verify; another pass applies. A
// section cfgSerial with one key gives "kivadm config -f -c -g cfgSerial", a line feed, then
// "name=value" and a line feed.
std::string RemoteConfigSectionText(IniSection* section, int pass) {
  const char* group = inifileGetSectionName(section);
  std::string text = std::string(pass == 0 ? "kivadm config -f -c -g " : "kivadm config -f -g ") +
                     (group != nullptr ? group : "") + "\n";
  for (IniKey* key = inifileGetKey(section, 0); key != nullptr; key = key->next) {
    text += std::string(inifileGetKeyName(key)) + "=" + inifileGetKeyValue(key) + "\n";
  }
  return text;
}

// Sends one section in the given pass and tells a transfer that failed from a refusal by the
// controller. config calls it for the entire file with pass 0 before it uses pass 1.
uint32_t configSection(XmlHttpConnection** connection, IniSection* section, int pass) {
  const char* group = inifileGetSectionName(section);
  if (group == nullptr) return CONFIG_SECTION_TRANSFER_FAILED;
  TraceLogMessage(TRACE_LEVEL_INFO, "INFO:  Group: %s\n", group);
  for (IniKey* key = inifileGetKey(section, 0); key != nullptr; key = key->next) {
    const char* name = inifileGetKeyName(key);
    // The name decides whether the value is hidden, so passwords do not reach the trace log in the
    // key list.
    TraceLogMessage(TRACE_LEVEL_INFO, "INFO:  %s=%s\n", name,
                    KivadmConfigIsSecretObject(name) ? "********" : inifileGetKeyValue(key));
  }
  const std::string text = RemoteConfigSectionText(section, pass);
  // The full command holds the same values again, so a masked copy is traced. The copy is built
  // just when this level is enabled.
  if (TraceLogIsEnabled(TRACE_LEVEL_INFO)) {
    std::string shown(text.size() + 256, '\0');
    xmlHttpMaskCommand(text.c_str(), &shown[0], static_cast<uint32_t>(shown.size()));
    TraceLogMessage(TRACE_LEVEL_INFO, "INFO:  %s\n", shown.c_str());
  }
  KivadmProgressShow(pass == 0 ? "Verifying: [%s]" : "Configuring: [%s]", group);
  // A text as long as the area is refused too, because the terminating NUL needs one byte.
  if (text.size() >= XML_HTTP_COMMAND_AREA) {
    RemoteClearLine();
    KivadmError("The section [%s] at line [%d] is too long to be sent to the KIV.", group,
                inifileGetSectionLineNumber(section));
    return CONFIG_SECTION_TRANSFER_FAILED;
  }
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) return CONFIG_SECTION_TRANSFER_FAILED;
  uint32_t status = 1;
  if (RemoteSend(connection, text.c_str(), area, &status) != XML_HTTP_OK) {
    if (KivadmStdoutIsTerminal()) KivadmPrint("");
    return CONFIG_SECTION_TRANSFER_FAILED;
  }
  // The progress text goes before any message is printed, so the two do not share a line.
  RemoteClearLine();
  if (status != 0) {
    RemoteOutputOrFirmwareError(area.data, status);
    // Follows the controller's own output and adds what that output need not hold: the section and
    // its line in the user's file.
    KivadmError("The KIV refused the section [%s] at line [%d] of the configuration file.", group,
                inifileGetSectionLineNumber(section));
    return CONFIG_SECTION_REFUSED;
  }
  return CONFIG_SECTION_DONE;
}

// Takes the number after "nokivVersionInfo=" up to the carriage return, which must be there:
// "nokivVersionInfo=1.50" plus CR gives 1.5. *version is written on success alone.
int RemoteParseVersion(const char* output, double* version) {
  const char* at = strstr(output, "nokivVersionInfo=");
  if (at == nullptr) return 1;
  at += strlen("nokivVersionInfo=");
  const char* cr = strchr(at, '\r');
  // An empty field or one over 31 characters is refused.
  if (cr == nullptr || cr - at > 31 || cr == at) return 1;
  std::string text(at, static_cast<size_t>(cr - at));
  char* end = nullptr;
  double value = strtod(text.c_str(), &end);
  // The whole field must be a number, so "1.5a" fails; strtod also accepts "inf" and "nan", which
  // the finite test turns away.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value) || value < 0) return 1;
  *version = value;
  return 0;
}

namespace {

// The reader for the controller's kind and version.
bool useIniFileOpen(const char* endpoint, double version) {
  // True selects the older reader, inifileOpenDetailed. Without a known endpoint the newer one is
  // used.
  if (endpoint == nullptr) return false;
  if (strcmp(endpoint, "OKIV3") == 0 || strcmp(endpoint, "OKIV4") == 0 || strcmp(endpoint, "OKIV5") == 0) {
    return true;
  }
  // The bound belongs to the newer reader: Nokiv at 1.4 gives true and at 1.5 false, and the next
  // kinds change over at 3.0. An unreadable version arrives as 0 and so counts as old.
  if (strcmp(endpoint, "Nokiv") == 0) return version < 1.5;
  if (strcmp(endpoint, "ZUQ") == 0 || strcmp(endpoint, "Nokiv6M") == 0) return version < 3.0;
  return false;
}

// Works in stages: ask for the version, read the file, refuse changed secrets, verify all
// sections, then apply them. *ini may be set on an error return as well, and closing it is left to
// the caller.
uint32_t config(XmlHttpConnection** connection, const ConfigOptions& o, IniFile** ini) {
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_FAILED;
  }
  uint32_t status = 1;
  if (RemoteSend(connection, "kivadm getconfig -g nokivinfo", area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) {
    RemoteOutputOrFirmwareError(area.data, status);
    return KIVADM_FAILED;
  }
  double version = 0;
  // An unreadable version does not end the run; 0 then steers the choice of reader.
  if (RemoteParseVersion(area.data, &version) != 0) version = 0;
  const char* path = o.file->filename[0];
  // Either reader takes the file read whole within the local reader's limits.
  int badLine = 0;
  const char* fault = "";
  KivadmChangedValues changed;
  int rc = 0;
  if (useIniFileOpen(remoteEndpoint, version)) {
    // The older reader refuses what it cannot take with the line, as the
    // newer one does (INIFILE_ERR_BAD_LINE is REMOTE_CONFIG_BAD_LINE).
    static_assert(static_cast<int>(INIFILE_ERR_BAD_LINE) == static_cast<int>(REMOTE_CONFIG_BAD_LINE),
                  "one status for a line a reader refuses");
    rc = inifileOpenDetailed(path, ini, &badLine, &fault);
  } else {
    // This reader also collects values altered in reading; with the older one, changed stays
    // empty.
    rc = readCheckedBounded(path, ini, &badLine, &fault, &changed);
  }
  // The particular statuses are handled before the general rc != 0 test further down, which would
  // otherwise hide the line number and the reason.
  if (rc == REMOTE_CONFIG_LONG_LINE) {
    KivadmError(
        "Unable to open file. Line [%d] of the configuration file is longer than %u characters; nothing "
        "was applied.",
        badLine, static_cast<unsigned>(KIVADM_CONFIG_LINE_LIMIT));
    return KIVADM_FILE_ERROR;
  }
  if (rc == REMOTE_CONFIG_NO_DATA_LINE) {
    KivadmError(
        "The specified configuration file does not seem to contain valid data: line [%d] cannot be "
        "read: %s",
        badLine, fault);
    return KIVADM_FILE_ERROR;
  }
  // A too-long status is reported this way when a line number came with it; without one it falls
  // through to the general message.
  if (rc == REMOTE_CONFIG_BAD_LINE || (rc == INIFILE_ERR_TOO_LONG && badLine != 0)) {
    KivadmError("Line [%d] of the configuration file cannot be read: %s; nothing was applied.", badLine, fault);
    return KIVADM_FILE_ERROR;
  }
  if (rc != 0 || *ini == nullptr) {
    KivadmError("Unable to open file.\nThe file %s cannot be read: %s.", path,
                *BoundedTextReason() != '\0' ? BoundedTextReason() : "it is no configuration file");
    return KIVADM_FILE_ERROR;
  }
  // A file of comments and blank lines reads without error but has no section.
  if (inifileGetSection(*ini, 0) == nullptr) {
    KivadmError("The specified configuration file does not seem to contain valid data");
    return KIVADM_FILE_ERROR;
  }
  // A secret is sent only as written: a cut or changed one refuses the file.
  if (KivadmConfigTellChangedValues(
          *ini, changed, [](const char*, const char* name) { return KivadmConfigIsSecretObject(name); }) != 0) {
    return KIVADM_FILE_ERROR;
  }
  // Nothing is applied unless every section passed the verification.
  bool verified = true;
  for (IniSection* section = inifileGetSection(*ini, 0); section != nullptr; section = section->next) {
    // The loop goes on after a refusal, so one run reports all the sections that need correcting.
    if (configSection(connection, section, 0) != CONFIG_SECTION_DONE) verified = false;
  }
  if (!verified) {
    KivadmError("The configuration file was not applied: the KIV did not accept every section.");
    return KIVADM_FAILED;
  }
  // With -c the run ends after the verification pass, before any section is sent for applying.
  if (o.check->count > 0) {
    KivadmPrint("KIV configuration file is valid");
    return KIVADM_SUCCESS;
  }
  for (IniSection* section = inifileGetSection(*ini, 0); section != nullptr; section = section->next) {
    // The first failure ends the pass. Sections sent before it are not taken back, so the
    // controller may hold part of the file.
    if (configSection(connection, section, 1) != CONFIG_SECTION_DONE) return KIVADM_FAILED;
  }
  KivadmPrint("KIV configuration from file completed successfully");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmConfig(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1) return KIVADM_INVALID_SYNTAX;
  if (strcmp(argv[0], "config") != 0) return KIVADM_REMOTE_DECLINED;
  ConfigOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  // A parse error or a missing -f leaves the result as declined. "config -g cfgSerial" takes this
  // way, because -g is not in this table.
  if (RemoteKivadmConfigInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
    IniFile* ini = nullptr;
    result = config(connection, o, &ini);
    // Closed here for all outcomes of config, including errors after the file was read.
    if (ini != nullptr) inifileClose(ini);
    // Passwords left in the file are a failure of the run, whatever it applied.
    if (o.removePasswords->count > 0 && KivadmConfigRemovePasswordsFromFile(o.file->filename[0]) != 0 &&
        result == KIVADM_SUCCESS) {
      // The removal in this condition runs whenever -p was given, even after a failed or
      // verify-only run. Its failure replaces a success but leaves an earlier error status as it
      // was.
      result = KIVADM_FILE_ERROR;
    }
  }
  // Comes last because the filename used for the removal belongs to the table.
  RemoteKivadmConfigUninit(&o);
  return result;
}
