// getconfig -f: saves the controller's configuration group by group into a
// local configuration file, which is replaced whole only when every group was
// read.
#include <argtable2.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/dispatch.h"
#include "cli/configinternal.h"
#include "cli/kivadmconfig.h"
#include "kivcommon/inifile.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/termtext.h"
#include "common/readopen.h"
#include "kivcommon/wholefile.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"

enum : uint32_t { GROUP_NAME_AREA = 255 };

struct GetconfigOptions {
  struct arg_file* file;
  struct arg_end* end;
  void* table[2];
};

int RemoteKivadmGetconfigInit(GetconfigOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "configuration file");
  o->end = arg_end(REMOTE_ARG_END);
  o->table[0] = o->file;
  o->table[1] = o->end;
  return arg_nullcheck(o->table);
}

void RemoteKivadmGetconfigUninit(GetconfigOptions* o) { arg_freetable(o->table, 2); }

int RemoteParseGroupList(const char* list, std::vector<std::string>* groups) {
  groups->clear();
  std::string name;
  for (const char* p = list; *p != '\0'; ++p) {
    if (*p != '\r' && *p != '\n') {
      name += *p;
      if (name.size() >= GROUP_NAME_AREA) return 1;
      continue;
    }
    // A line ends at CR LF, a lone CR or a lone LF.
    if (p[0] == '\r' && p[1] == '\n') ++p;
    if (!name.empty() && name != "Available Configuration Groups:") groups->push_back(name);
    name.clear();
  }
  return 0;
}

int RemoteGroupReplyIsError(const char* output) {
  for (const char* line = output; line != nullptr && *line != '\0';) {
    line += strspn(line, " \t\r");
    if (strncmp(line, "ERROR:", 6) == 0) return 1;
    line = strchr(line, '\n');
    if (line != nullptr) ++line;
  }
  return 0;
}

int RemoteCheckGroupReply(const char* group, const char* reply, std::string* saved,
                          std::vector<RemoteUnsavedValue>* unsaved) {
  saved->clear();
  const std::string tooLong = "the line is longer than " + std::to_string(KIVADM_CONFIG_LINE_LIMIT) + " characters";
  bool inSection = false;
  std::string index;
  for (const char* at = reply; *at != '\0';) {
    const char* end = strchr(at, '\n');
    size_t length = end != nullptr ? static_cast<size_t>(end - at) : strlen(at);
    std::string line(at, length);
    at += length + (end != nullptr ? 1 : 0);
    // The line's own end is kept as the controller sent it.
    std::string ending = end != nullptr ? "\n" : "";
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      ending = "\r" + ending;
    }
    // The reader's line limit counts a carriage return before the line feed.
    const size_t physical = line.size() + (ending.empty() || ending[0] != '\r' ? 0 : 1);
    std::string trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    if (!trimmed.empty() && trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      std::string name = close != std::string::npos ? trimmed.substr(1, close - 1) : "";
      if (strcasecmp(name.c_str(), group) != 0) return 1;  // a section of another group
      inSection = true;
      index.clear();
    } else if (RemoteConfigLineIsKey(trimmed.c_str())) {
      if (!inSection) return 1;  // keys that would land in the section before
      std::string key = trimmed.substr(trimmed.find_first_not_of("# "));
      size_t eq = key.find('=');
      std::string name = key.substr(0, eq);
      std::string value = key.substr(eq + 1);
      if (name.size() > 5 && name.compare(name.size() - 5, 5, "Index") == 0) index = value;
      std::string reason = inifileUnsavedReason(value, KIVADM_CONFIG_VALUE_MAX);
      if (reason.empty() && name.size() > KIVADM_CONFIG_NAME_MAX) {
        reason = "the name is longer than " + std::to_string(KIVADM_CONFIG_NAME_MAX) + " characters";
      }
      if (reason.empty() && physical > KIVADM_CONFIG_LINE_LIMIT) reason = tooLong;
      if (!reason.empty()) {
        unsaved->push_back({name, index, reason});
        line = inifileUnsavedLine(name, reason);
      }
    } else if (!trimmed.empty() && trimmed[0] == '#' && trimmed.find('=') != std::string::npos &&
               physical > KIVADM_CONFIG_LINE_LIMIT) {
      // A read-only line the reader skips, but one too long for it to read the file at all.
      std::string key = trimmed.substr(std::min(trimmed.find_first_not_of("# "), trimmed.size()));
      std::string name = key.substr(0, key.find('='));
      unsaved->push_back({name, index, tooLong});
      line = inifileUnsavedLine(name, tooLong);
    }
    *saved += line + ending;
  }
  return 0;
}

std::string RemoteSavedGroupFault(const std::string& saved) {
  int number = 0;
  for (size_t at = 0; at < saved.size();) {
    size_t end = std::min(saved.find('\n', at), saved.size());
    ++number;
    if (end - at > KIVADM_CONFIG_LINE_LIMIT) {
      return "line " + std::to_string(number) + " is longer than " + std::to_string(KIVADM_CONFIG_LINE_LIMIT) +
             " characters";
    }
    at = end + 1;
  }
  if (saved.empty()) return "";
  FILE* text = fmemopen(const_cast<char*>(saved.data()), saved.size(), "r");
  if (text == nullptr) return "it could not be read back";
  IniFile* ini = nullptr;
  int line = 0;
  const char* fault = "";
  int status = RemoteKivadmIniFileReadChecked(text, "group reply", &ini, &line, &fault);
  fclose(text);
  if (status != INIFILE_OK) {
    return "line " + std::to_string(line) + " cannot be read" + (fault[0] != '\0' ? std::string(": ") + fault : "");
  }
  std::string why;
  for (IniSection* section = inifileGetSection(ini, 0); section != nullptr && why.empty(); section = section->next) {
    const size_t size = RemoteConfigSectionText(section, 0).size();
    if (size >= XML_HTTP_COMMAND_AREA) {
      why = "its section at line " + std::to_string(inifileGetSectionLineNumber(section)) + " would be " +
            std::to_string(size) + " characters when sent back, the KIV takes fewer than " +
            std::to_string(static_cast<unsigned>(XML_HTTP_COMMAND_AREA));
    }
  }
  inifileClose(ini);
  return why;
}

namespace {

// Writes one group's reply to the file: 0, or the status after its message.
uint32_t saveGroupReply(const std::string& group, const char* reply, FILE* file, unsigned* unsavedCount) {
  std::string saved;
  std::vector<RemoteUnsavedValue> unsaved;
  // An indexed group without entries in use answers nothing; any other group holds its section.
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group.c_str());
  bool mayBeEmpty = entry != nullptr && entry->keyProperty != nullptr;
  if ((reply[0] == '\0' && !mayBeEmpty) || RemoteCheckGroupReply(group.c_str(), reply, &saved, &unsaved) != 0) {
    KivadmError("The group %s did not come back whole from the KIV; nothing was saved.", group.c_str());
    return KIVADM_FAILED;
  }
  for (const RemoteUnsavedValue& u : unsaved) {
    if (u.index.empty()) {
      KivadmError("The value of object %s in group %s was not saved: %s.", u.object.c_str(), group.c_str(),
                  u.reason.c_str());
    } else {
      KivadmError("The value of object %s in group %s at index %s was not saved: %s.", u.object.c_str(), group.c_str(),
                  u.index.c_str(), u.reason.c_str());
    }
  }
  // What config -f could not read back or send is no backup.
  const std::string fault = RemoteSavedGroupFault(saved);
  if (!fault.empty()) {
    KivadmError("The group %s came back in a form that cannot be restored (%s); nothing was saved.", group.c_str(),
                fault.c_str());
    return KIVADM_FAILED;
  }
  *unsavedCount += static_cast<unsigned>(unsaved.size());
  saved += "\r\n";
  if (fwrite(saved.data(), 1, saved.size(), file) != saved.size()) {
    KivadmError("Unable to write to specified file");
    return KIVADM_FAILED;
  }
  return 0;
}

uint32_t getconfig(XmlHttpConnection** connection, const char* target) {
  RemoteArea area(REMOTE_AREA_64K);
  // The group list may be as long as any reply of the protocol.
  RemoteArea list(REMOTE_AREA_64K);
  if (area.data == nullptr || list.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_FAILED;
  }
  // The target is replaced only after the last group.
  WholeFileWriter saved;
  if (!saved.open(target)) {
    KivadmError("Unable to open file %s for writing\nThe target was refused: %s.", target,
                kivfile::OpenForWritingError(errno));
    return KIVADM_FAILED;
  }
  uint32_t status = 1;
  // A reply beyond the protocol's limit fails in the transport (its decoded
  // output is always shorter than the area): never a short backup.
  if (RemoteSend(connection, "kivadm getconfig -h", list, &status) != XML_HTTP_OK) {
    KivadmError("The list of configuration groups of the KIV could not be read; nothing was saved.");
    return KIVADM_FAILED;
  }
  if (status != 0) {
    RemoteOutputOrFirmwareError(list.data, status);
    return KIVADM_FAILED;
  }
  std::vector<std::string> groups;
  if (RemoteParseGroupList(list.data, &groups) != 0) {
    KivadmError("The list of configuration groups of the KIV is not valid.");
    return KIVADM_FAILED;
  }
  if (groups.empty()) {
    KivadmError("The KIV listed no configuration groups; nothing was saved.");
    return KIVADM_FAILED;
  }
  unsigned unsavedCount = 0;
  for (const std::string& group : groups) {
    KivadmProgressShow("[%s]", KivadmControllerTextForStdout(group.c_str()).c_str());
    std::string command = "kivadm getconfig -f config -g " + group;
    uint32_t rc = RemoteSend(connection, command.c_str(), area, &status);
    RemoteClearLine();
    if (rc != XML_HTTP_OK) {
      KivadmError("The group %s could not be read; nothing was saved.", group.c_str());
      return KIVADM_FAILED;
    }
    if (status != 0) {
      RemoteOutputOrFirmwareError(area.data, status);
      return KIVADM_FAILED;
    }
    if (RemoteGroupReplyIsError(area.data)) {
      KivadmError("Warning: the group %s could not be read and is not in the file.", group.c_str());
      continue;
    }
    uint32_t written = saveGroupReply(group, area.data, saved.stream(), &unsavedCount);
    if (written != 0) return written;
  }
  if (!saved.commit()) {
    KivadmError("Unable to open file %s for writing", target);
    return KIVADM_FAILED;
  }
  if (unsavedCount != 0) {
    KivadmError("KIV configuration saved to file; %u values were not saved.", unsavedCount);
    return KIVADM_FAILED;
  }
  KivadmPrint("KIV configuration saved to file successfully");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmGetconfig(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1) return KIVADM_INVALID_SYNTAX;
  if (strcmp(argv[0], "getconfig") != 0) return KIVADM_REMOTE_DECLINED;
  GetconfigOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  if (RemoteKivadmGetconfigInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
    result = getconfig(connection, o.file->filename[0]);
  }
  RemoteKivadmGetconfigUninit(&o);
  return result;
}
