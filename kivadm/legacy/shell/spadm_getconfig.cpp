// The legacy getconfig command: the group list, one group entry, the entry
// of a named user, and the configuration file that config -f applies.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/readopen.h"
#include "kivcommon/inifile.h"
#include "kivcommon/wholefile.h"
#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_options.h"

namespace kivlegacy {

namespace {

constexpr int kListCapacity = 64;

bool isSecret(uint8_t attributes) { return (attributes & OBJ_ATTR_SECRET) != 0; }

void setMsg(const char* text) { std::snprintf(getcfgMsg, sizeof getcfgMsg, "%s", text); }

// Longest value a saved file carries: what config -f writes back to an
// object of this controller (the reader itself takes longer lines).
constexpr size_t kSavedValueMax = INIFILE_MAX_TEXT - 1;

// Why a '#' line of a saved file could not stand as it is ("" when it can):
// a line end would split it, and the reader takes lines of a bounded length.
}  // namespace

int getconfigDisplayGroupList() {
  if (spadmIsXmlGeneration()) {
    const SpcmpGroupEntry* list = nullptr;
    int count = kListCapacity;
    int st = getconfigGetGroupList(&list, &count);
    if (st == 0 && count > 0) {
      spadm_msg(SPADM_MSG_OUT, "\nAvailable KIV Configuration Groups:\n\n");
      for (int i = 0; i < count; ++i) spadm_msgf(SPADM_MSG_OUT, "%s\n", list[i].name);
    }
    if (st == 0) getconfigGetGroupListFree(list, count);
    return st;
  }
  for (const SpcmpGroupEntry* g = groupTbl; g->id; ++g) spadm_msgf(SPADM_MSG_OUT, "%s\n", g->name);
  return 0;
}

int getconfigDisplayGroup(const char* groupName, int index) {
  SpcmpObjectEntry* list = nullptr;
  int count = 0;
  int st = getconfigGetGroupObjects(groupName, index, &list, kListCapacity, &count);
  if (st != 0) return st;
  bool shown = false;
  // Unnamed records (actions and constants) stand between named ones: they
  // are passed over, never the end of the group.
  for (int i = 0; i < count; ++i) {
    const SpcmpObjectEntry& o = list[i];
    if (!o.name[0] || !(o.attributes & OBJ_ATTR_SHOWN) || isSecret(o.attributes) || std::strcmp(o.name, "UNKNOWN") == 0)
      continue;
    spadm_msgf(SPADM_MSG_OUT, (o.access & OBJ_ACCESS_WRITABLE) ? "%s=%s\n" : "# %s=%s\n", o.name, o.value);
    shown = true;
  }
  if (!shown) spadm_msg(SPADM_MSG_OUT, "Specified group has no viewable objects\n");
  getconfigGetGroupObjectsFree(list, count);
  return 0;
}

int getconfigGenerateIniFile(const char* path) {
  if (!path) {
    spadm_progress(SPADM_CLEAR_LINE);
    return 39;
  }
  const SpcmpGroupEntry* groups = nullptr;
  int groupCount = kListCapacity;
  int st = getconfigGetGroupList(&groups, &groupCount);
  if (st != 0) return st;
  IniFile* ini = inifileCreate();
  if (!ini) {
    getconfigGetGroupListFree(groups, groupCount);
    return st;
  }
  spadm_progress("Generating configuration file, please wait...\n");
  const bool xml = spadmIsXmlGeneration();
  bool stopped = false;
  std::string unsaved;
  int unsavedCount = 0;
  std::string readOnlyLeftOut;
  for (int gi = 0; gi < groupCount && !stopped; ++gi) {
    const SpcmpGroupEntry& g = groups[gi];
    if (!g.name || !g.name[0]) continue;
    const int entries = g.indexCount ? g.indexCount : 1;
    for (int e = 0; e < entries && !stopped; ++e) {
      const int index = g.indexCount ? e + 1 : 0;
      if (g.indexCount) {
        std::memset(g_spadmOutput, 0, sizeof g_spadmOutput);
        int fw = 0;
        int ls = pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), g.id, static_cast<int>(g.keyObject), index,
                                           g_spadmOutput, SPADM_REPLY_SIZE, &fw);
        if (ls != 0) {
          spadm_tp_err_msg(ls);
          st = 14;
          stopped = true;
          break;
        }
        if (fw != 0) {
          st = spadm_tp_err_msg(fw);
          stopped = true;
          break;
        }
        if (g_spadmOutput[0] == '\0' || std::strcmp(g_spadmOutput, "0") == 0) continue;  // a free entry
      }
      SpcmpObjectEntry* list = nullptr;
      int count = 0;
      int fs = getconfigGetGroupObjects(g.name, index, &list, kListCapacity, &count);
      if (fs != 0) {
        // A message-protocol card lacking the group answers with a firmware
        // status: that entry is skipped. Any other failure stops the run, so
        // that no configuration file with silent gaps is written.
        if (xml || !g_spadmFetchFirmwareStatus) {
          st = fs;
          stopped = true;
        }
        continue;
      }
      IniSection* section = inifileAddNewSection(ini, g.name);
      if (!section) {
        getconfigGetGroupObjectsFree(list, count);
        st = 12;
        stopped = true;
        break;
      }
      spadm_progress(SPADM_CLEAR_LINE);
      spadm_progressf("\r[%s]", g.name);
      for (int i = 0; i < count; ++i) {
        const SpcmpObjectEntry& o = list[i];
        if (!o.name[0] || !(o.attributes & OBJ_ATTR_SHOWN) || std::strcmp(o.name, "UNKNOWN") == 0) continue;
        const bool secret = isSecret(o.attributes);
        std::string key = o.name;
        std::string value = secret ? "" : o.value;
        if (!(o.access & OBJ_ACCESS_WRITABLE) || secret) key = "#" + key;
        if (key[0] == '#') {
          // A restore never writes a '#' line: it is kept whole when the
          // reader takes it, else the object is named and left out, and
          // the run's status stays as it is.
          const std::string why = inifileCommentLineFault(key, value);
          if (!why.empty()) {
            readOnlyLeftOut += std::string(g_hdr) + " The read-only object " + o.name + " in group " + g.name +
                               (index != 0 ? " at index " + std::to_string(index) : std::string()) +
                               " was left out: " + why + ".\n";
          } else if (!inifileAppendKey(section, key, value, 0)) {
            st = 12;
            stopped = true;
            break;
          }
          continue;
        }
        const std::string reason = inifileUnsavedReason(value, kSavedValueMax);
        if (!reason.empty()) {
          // Never a value config -f would read back differently: the line
          // says why it is not there.
          key = inifileUnsavedLine(o.name, reason);
          value.clear();
          unsaved += std::string(g_hdr) + " The value of object " + o.name + " in group " + g.name +
                     (index != 0 ? " at index " + std::to_string(index) : std::string()) + " was not saved: " + reason +
                     ".\n";
          ++unsavedCount;
        }
        int ks = inifileSetKeyValueByHandle(section, key.c_str(), value.c_str());
        if (ks != 0) {
          st = ks;
          stopped = true;
          break;
        }
      }
      getconfigGetGroupObjectsFree(list, count);
    }
  }
  spadm_progress(SPADM_CLEAR_LINE);
  getconfigGetGroupListFree(groups, groupCount);
  if (!stopped) {
    // Written whole: on any failure the old file stays as it was. When the
    // file is standard output's, the status lines go to standard error.
    WholeFileWriter saved;
    const bool opened = saved.open(path);
    const int openError = opened ? 0 : errno;
    if (opened && saved.sharesStandardOutput()) spadmMessagesToStandardError();
    int ss = opened ? inifileWrite(ini, saved.stream()) : INIFILE_ERR_WRITE;
    if (ss == 0 && !saved.commit()) ss = INIFILE_ERR_WRITE;
    saved.abandon();
    spadm_progress(SPADM_CLEAR_LINE);
    if (openError != 0) {
      spadm_msgf(SPADM_MSG_OUT, "The target was refused: %s.\n", kivfile::OpenForWritingError(openError));
    }
    if (ss != 0) {
      spadm_msgf(SPADM_MSG_OUT, "ERROR saving INI file!, status = %d\n", ss);
      st = ss;
    } else {
      // What the file lacks comes first, the summary last.
      if (!readOnlyLeftOut.empty()) spadm_msg(SPADM_MSG_ERR, readOnlyLeftOut.c_str());
      if (unsavedCount != 0) {
        spadm_msg(SPADM_MSG_ERR, unsaved.c_str());
        spadm_msgf(SPADM_MSG_ERR, "%s Configuration file created; %d values were not saved.\n", g_hdr, unsavedCount);
        st = SPADM_VALUES_NOT_SAVED;
      } else {
        spadm_msg(SPADM_MSG_OUT, "Configuration file created successfully\n");
        st = 0;
      }
    }
  }
  spadm_progress(SPADM_CLEAR_LINE);
  inifileClose(ini);
  getcfgMsg[0] = '\0';
  return st;
}

namespace {

// The options of getconfig, a bit each.
enum : unsigned {
  kGetconfigFile = 1u << 0,   // -f
  kGetconfigGroup = 1u << 1,  // -g
  kGetconfigUser = 1u << 2,   // -u
  kGetconfigIndex = 1u << 3,  // -i
};

const SpadmValueOption kGetconfigValues[] = {
    {'f', kGetconfigFile, 160, "ERROR: filename too long", 2},
    {'g', kGetconfigGroup, 255, "ERROR: excessive length for group name", 6},
    {'u', kGetconfigUser, 255, "ERROR: excessive length for user name", 6},
};

// The command lines getconfig takes (besides -h): a file, a group (-i for
// an indexed group) or a user.
const SpadmForm kGetconfigForms[] = {
    {kGetconfigFile, kGetconfigGroup | kGetconfigUser | kGetconfigIndex},
    {kGetconfigGroup, kGetconfigFile | kGetconfigUser},
    {kGetconfigUser, kGetconfigFile | kGetconfigGroup | kGetconfigIndex},
};

}  // namespace

int spadm_cmd_getconfig(int argc, char* argv[]) {
  getcfgMsg[0] = '\0';
  std::string values[3];  // -f, -g, -u, in the rows' order
  unsigned given = 0;
  bool h = false;
  int index = 0, result = 0;
  o3getoptReset();
  // Every option is read; an error of a later option replaces an earlier one's.
  for (int c; (c = o3getopt(argc, argv, "f:pg:i:u:h")) != -1;) {
    const auto say = [](const char* message) { setMsg(message); };
    if (spadmTakeValue(kGetconfigValues, c, optarg, values, &given, &result, say)) continue;
    switch (c) {
      case 'i':
        spadmTakeIndex(optarg, &index, kGetconfigIndex, &given, &result, say);
        break;
      case 'h':
        h = true;
        result = getconfigDisplayGroupList();
        break;
      case 'p':
        break;
      default:
        setMsg("ERROR: unknown option, or argument");
        result = 8;
        break;
    }
  }
  const std::string& file = values[0];
  const std::string& group = values[1];
  const std::string& user = values[2];
  const bool g = (given & kGetconfigGroup) != 0, f = (given & kGetconfigFile) != 0;
  const bool i = (given & kGetconfigIndex) != 0;
  if (result == 0 && !h) {
    if (!spadmMatchForm(kGetconfigForms, given)) {
      DisplayCommandUsage("getconfig");
      result = 9;
    } else if (g) {
      uint32_t max = 0;
      result = getconfigGetGroupIndexMax(group.c_str(), &max);
      if (result == 0) {
        if (!i && max > 1) {
          setMsg("ERROR: -i <index> required for indexed group set");
          result = 12;
        } else {
          result = getconfigDisplayGroup(group.c_str(), i ? index : 0);
        }
      }
    } else if (f) {
      g_spadmGeneratingConfigFile = true;
      result = getconfigGenerateIniFile(file.c_str());
    } else {
      uint32_t max = 0;
      if (getconfigGetGroupIndexMax("cfgUserAdmin", &max) != 0) {
        setMsg("ERROR: getting getGroupIndexMax");
        result = 12;
      } else {
        if (max == 0) max = 1;
        result = -1;
        for (uint32_t n = 1; n <= max && result == -1; ++n) {
          char name[256] = {0};
          int fw = 0;
          int ls =
              pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), 8, 3, static_cast<int>(n), name, sizeof name, &fw);
          if (ls != 0) {
            spadm_tp_err_msg(ls);
            result = 14;
          } else if (fw != 0) {
            result = spadm_tp_err_msg(fw);
          } else if (user == name) {
            result = getconfigDisplayGroup("cfgUserAdmin", static_cast<int>(n));
          }
        }
        if (result == -1) {
          std::snprintf(getcfgMsg, sizeof getcfgMsg, "ERROR: username \"%s\" is not found", user.c_str());
          result = 23;
        }
      }
    }
  }
  if (result != 0 && getcfgMsg[0]) {
    spadm_fw_msg(SPADM_MSG_ERR, getcfgMsg);  // may quote the controller's text
    spadm_msg(SPADM_MSG_ERR, "\n");
  }
  o3getoptReset();
  return result;
}

}  // namespace kivlegacy
