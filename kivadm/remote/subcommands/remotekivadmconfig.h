// Remote configuration files: getconfig -f saves the controller's
// configuration, config -f applies a file; the file reader of newer
// controllers.
#ifndef KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMCONFIG_H
#define KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMCONFIG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/configinternal.h"
#include "kivcommon/inifile.h"
#include "remote/transport/xmlhttp.h"

// Results of configSection.
enum : uint32_t {
  CONFIG_SECTION_DONE = 0,
  CONFIG_SECTION_TRANSFER_FAILED = 1,
  CONFIG_SECTION_REFUSED = 2,
};

uint32_t configSection(XmlHttpConnection** connection, IniSection* section, int pass);
// The command text configSection sends for a section in a pass.
std::string RemoteConfigSectionText(IniSection* section, int pass);
int RemoteKivadmIniFileOpen(const char* path, IniFile** out);
// RemoteKivadmIniFileOpen's reading of an open stream (not closed here).
int RemoteKivadmIniFileRead(FILE* file, const char* path, IniFile** out);
void RemoteinifileTrimLeft(char* text);
// RemoteKivadmIniFileRead that names the line it cannot take: *badLine its
// number and *fault why, with REMOTE_CONFIG_BAD_LINE (a NUL or a carriage
// return inside it, text that is no section, key or comment, a key before
// the first section) or INIFILE_ERR_TOO_LONG (a name or value too long).
// REMOTE_CONFIG_NO_DATA_LINE when that line comes before any section.
// (REMOTE_CONFIG_LONG_LINE: the file holds a line longer than the readers take.)
enum : int { REMOTE_CONFIG_BAD_LINE = 12, REMOTE_CONFIG_NO_DATA_LINE = 13, REMOTE_CONFIG_LONG_LINE = 14 };
// *changed (when given) lists the key lines whose value it takes otherwise
// than written.
int RemoteKivadmIniFileReadChecked(FILE* file, const char* path, IniFile** out, int* badLine, const char** fault,
                                   KivadmChangedValues* changed = nullptr);

// Parsers of controller text.
// The group names of a "getconfig -h" reply: 0, or 1 when a name does not fit
// the 254-character name area.
int RemoteParseGroupList(const char* list, std::vector<std::string>* groups);
// 1 when a line of a group's reply begins (after blanks) with "ERROR:", the
// controller's report of a group it cannot read; a value that holds the text
// ("cfgEmailAlertCustomMsg=ERROR: disk full") is a setting: 0.
int RemoteGroupReplyIsError(const char* output);
// Whether a line of a configuration file (its leading blanks removed) is a
// key line to the remote readers: any line with '=' that does not begin with
// '#', and the commented index and password lines the newer reader takes.
bool RemoteConfigLineIsKey(const char* line);
// A value of a group's reply that a saved file cannot carry.
struct RemoteUnsavedValue {
  std::string object;
  std::string index;  // the section's index value, "" before it or without one
  std::string reason;
};
// Checks a "getconfig -f config -g <group>" reply: 0 with the text to save
// (the reply's line ends; each key line whose value the readers would not give back
// replaced by its "not saved" line, listed in *unsaved), 1 when the reply
// holds a section of another group or keys before its first section.
int RemoteCheckGroupReply(const char* group, const char* reply, std::string* saved,
                          std::vector<RemoteUnsavedValue>* unsaved);
// Why config -f could not take a checked group reply back ("" when it can):
// a line longer than its reader takes, a line its reader cannot read, or a
// section longer than one command may be when sent.
std::string RemoteSavedGroupFault(const std::string& saved);
// The number after "nokivVersionInfo=" up to the next carriage return: 0 with
// *version set, 1 absent or malformed.
int RemoteParseVersion(const char* output, double* version);

#endif
