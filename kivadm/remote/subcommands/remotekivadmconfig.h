// Remote configuration files: getconfig -f saves the controller's
// configuration, config -f applies a file; the file reader of newer
// controllers.
#ifndef KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMCONFIG_H
#define KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMCONFIG_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "remote/transport/xmlhttp.h"

// Results of configSection.
enum : uint32_t {
    CONFIG_SECTION_DONE = 0,
    CONFIG_SECTION_TRANSFER_FAILED = 1,
    CONFIG_SECTION_REFUSED = 2,
};

uint32_t configSection(XmlHttpConnection **connection, IniSection *section, int pass);
int RemoteKivadmIniFileOpen(const char *path, IniFile **out);
// RemoteKivadmIniFileOpen's reading of an open stream (not closed here).
int RemoteKivadmIniFileRead(FILE *file, const char *path, IniFile **out);
void RemoteinifileTrimLeft(char *text);

// Parsers of controller text.
// The group names of a "getconfig -h" reply: 0, or 1 when a name does not fit
// the 254-character name area.
int RemoteParseGroupList(const char *list, std::vector<std::string> *groups);
// 1 when a line of a group's reply begins (after blanks) with "ERROR:", the
// controller's report of a group it cannot read; a value that holds the text
// ("cfgEmailAlertCustomMsg=ERROR: disk full") is a setting: 0.
int RemoteGroupReplyIsError(const char *output);
// The number after "nokivVersionInfo=" up to the next carriage return: 0 with
// *version set, 1 absent or malformed.
int RemoteParseVersion(const char *output, double *version);

#endif
