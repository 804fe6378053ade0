// Help texts, parameter checks, word searches and the hello command.
#include <cstring>
#include <strings.h>

#include "hostsvc/framework/uvcmd.h"
#include "hostsvc/framework/uvcmd_internal.h"

// The product words of the banner are neutral; the version is the tool's.
static const char kBannerFormat[] = "Host Service Command Tool Version %s\n";

const char* UVCmdSMNativeVTypeToStr(uint32_t type) {
  switch (type & 0xFFFF) {
    case 0:
      return "BOOLN";
    case 1:
      return "s8";
    case 2:
      return "s16";
    case 3:
      return "s32";
    case 4:
      return "s64";
    case 5:
      return "u8";
    case 6:
      return "u16";
    case 7:
      return "u32";
    case 8:
      return "u64";
    case 9:
      return "d64";
    case 13:
      return "STRING";
    case 14:
      return "USTRING";
    case 33:
      return "S16";
    case 34:
      return "S32";
    case 35:
      return "S64";
    case 37:
      return "U16";
    case 38:
      return "U32";
    case 39:
      return "U64";
    case 40:
      return "D64";
    default:
      return "???";
  }
}

void UVCmdPrintHelpHeader(UVCmdControl* pCtl) { UVCmdOutf(pCtl, kBannerFormat, UVCmdBannerVersion); }

// Shows only the file name of the program: "/usr/bin/tool" is printed as "tool", and a path
// without a slash is used whole. Without a program name nothing is printed.
void UVCmdPrintHelpUsage(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (pCtl == nullptr || argc < 1 || argv == nullptr || argv[0] == nullptr) return;
  const char* base = strrchr(argv[0], '/');
  base = base ? base + 1 : argv[0];
  UVCmdOutf(pCtl, "Usage: %s command=COMMAND [PARAMETERS...] [OPTIONS...]\n", base);
}

void UVCmdPrintHelpFooter(UVCmdControl* pCtl) {
  static const char* const kLines[] = {
      "",
      "OPTIONS:",
      "  -?                  Display help",
      "  -ts LEVEL           Prepend output with timestamp",
      "  -outc FILE          Redirect stdout to FILE, use -outa to append",
      "  -errc FILE          Redirect stderr to FILE, use -erra to append",
      "  -script FILE        Read commands from FILE",
      "  -maxerrors N        Max number of script errors tolerated before exit",
      "                      Default is (0) continue on all errors",
      "",
      "NOTES:",
      "If \"-ts\" is specified, output is prepended with timestamp depending on given",
      "priority level: 4=low(all output), 3=medium, 2=high, 1=reserved(default).",
      "Type \"command -?\" or \"command=?\" to get a list of available commands.",
      "Type \"command=COMMAND -?\" to get a list of available parameters for COMMAND.",
      "Enclosing quotes must be in Windows/Linux format: param=\"some string\".",
      "A script file should contain a valid command as displayed by the command=?",
      "and its parameters and options on each line. If errors occur while",
      "running the script, return value is SM_STATUS_UVCMD_SCRIPT_ERROR.",
  };
  // Each line is passed as an argument and not as the format, so a percent sign in the help text
  // would print as it stands.
  for (const char* line : kLines) UVCmdOutf(pCtl, "%s\n", line);
}

// Parameter errors come first, so they stand above the banner and the usage line. The footer is
// left out because UVCmdControlDetach prints it after a command's own help.
void UVCmdPrintHelpHeaderUsage(UVCmdControl* pCtl, int32_t argc, char** argv) {
  UVCmdPrintParamErrMssg(pCtl);
  UVCmdPrintHelpHeader(pCtl);
  UVCmdPrintHelpUsage(pCtl, argc, argv);
}

// Prints the full help, footer included, for a command line that could not be taken in. The fixed
// status is for callers that return it directly; RunCommandLine keeps its own.
int32_t UVCmdPrintHelp(UVCmdControl* pCtl, int32_t argc, char** argv) {
  UVCmdPrintHelpHeaderUsage(pCtl, argc, argv);
  UVCmdPrintHelpFooter(pCtl);
  return UVCMD_STATUS_INVALID_PARAMETER;
}

// Returns 1 when the help was printed and 0 when it was not, so a handler can tell whether to stop
// there. A nonzero force prints even if the run did not ask for help.
int32_t UVCmdPrintHelpCmdParamListForce(UVCmdControl* pCtl, const UVCmdHelpDesc* pHelp, int32_t force) {
  if (pCtl == nullptr || pHelp == nullptr) return 0;
  if (!(pCtl->flags & UVCMD_FLAG_HELP) && force == 0) return 0;
  // This length is also the largest precision used below; a wider gap would need a longer string,
  // since %.*s cannot print more than is there.
  static const char kBlanks[] = "                      ";  // 22 blanks
  // Two leading blanks, the name and this padding put the summary after 22 columns: a name of 5
  // letters gets 15 blanks.
  int pad = 20 - static_cast<int>(strlen(pCtl->cmdName));
  UVCmdOutf(pCtl, "\nCOMMAND:\n");
  UVCmdOutf(pCtl, "  %s", pCtl->cmdName);
  if (pad > 0) UVCmdOutf(pCtl, "%.*s", pad, kBlanks);
  UVCmdOutf(pCtl, "%s\n", pHelp->pSummary ? pHelp->pSummary : "");
  UVCmdOutf(pCtl, "\nPARAMETERS:\n");
  if (pHelp->pParams == nullptr) {
    UVCmdOutf(pCtl, "  NONE\n");
  } else {
    for (uint32_t i = 0; i < pHelp->numParams; i++) {
      const UVCmdParamDesc& p = pHelp->pParams[i];
      const char* tname = UVCmdSMNativeVTypeToStr(p.type);
      UVCmdOutf(pCtl, "%s%s=%s", "  ", p.pName, tname);
      // Puts the help text in the same column as the summary. For "port" and "u16" it is 19 - 4 -
      // 3 = 12, and 2 + 4 + 1 + 3 + 12 = 22.
      int blanks = 19 - static_cast<int>(strlen(p.pName)) - static_cast<int>(strlen(tname));
      // When name and type are too long for the column, a fixed gap of 22 blanks separates them
      // from the help text.
      if (blanks < 0) blanks = 22;
      if (blanks > 0) UVCmdOutf(pCtl, "%.*s", blanks, kBlanks);
      UVCmdOutf(pCtl, "%s\n", p.pHelp ? p.pHelp : "");
    }
  }
  if (pHelp->pComments != nullptr) UVCmdOutf(pCtl, "\nCOMMENTS:\n%s\n", pHelp->pComments);
  return 1;
}

int32_t UVCmdPrintHelpCmdParamList(UVCmdControl* pCtl, const UVCmdHelpDesc* pHelp) {
  if (pCtl == nullptr || !(pCtl->flags & UVCMD_FLAG_HELP)) return 0;
  return UVCmdPrintHelpCmdParamListForce(pCtl, pHelp, 0);
}

// Decides whether a word is allowed: anything that starts with "command", or a listed parameter
// name in exact letter case followed by a value. Without a parameter list only the first kind
// passes.
static bool WordIsValid(const char* w, const UVCmdHelpDesc* pHelp) {
  if (strncmp(w, "command", 7) == 0) return true;
  if (pHelp == nullptr || pHelp->pParams == nullptr) return false;
  for (uint32_t k = 0; k < pHelp->numParams; k++) {
    const char* name = pHelp->pParams[k].pName;
    size_t n = strlen(name);
    // The '=' must follow the name directly, so "ports=1" does not match "port". "port=80" and the
    // empty value "port=" pass, while "port==80" fails. Reading w[n + 1] stays in bounds because
    // w[n] is known to be '=' by then.
    if (strncmp(w, name, n) == 0 && w[n] == '=' && w[n + 1] != '=') return true;
  }
  return false;
}

// Returns 1 when every word is allowed and 0 otherwise. It does not stop at the first bad word, so
// the user sees them all at once; they are added to the error list from last to first. An empty
// command line is valid.
int32_t UVCmdValidateInputParameter(UVCmdControl* pCtl, int32_t argc, char** argv, const UVCmdHelpDesc* pHelp) {
  if (pCtl == nullptr) return 0;
  if (argc <= 0 || argv == nullptr) return 1;
  int32_t ok = 1;
  for (int32_t i = argc - 1; i >= 0; i--) {
    const char* w = argv[i];
    if (w == nullptr) continue;
    if (!WordIsValid(w, pHelp)) {
      // The whole word list and the index are passed, because a password value can stand in a word
      // apart from its name.
      UVCmdControlAddErrorMssgf(pCtl, "invalid parameter: %s", UVCmdShownWordAt(argc, argv, i).c_str());
      ok = 0;
    }
  }
  return ok;
}

int32_t UVCmdValidateInputParameterSecret(UVCmdControl* pCtl, int32_t argc, char** argv, const UVCmdHelpDesc* pHelp,
                                          const char* const* secretNames, int32_t numSecrets) {
  if (pCtl == nullptr) return 0;
  if (argc <= 0 || argv == nullptr) return 1;
  // Only the array of pointers is copied; the words still belong to argv, which stays unchanged
  // for the handler. If the allocation fails, the result is 0, the same as for an invalid word.
  char** words = static_cast<char**>(SMAllocMem(static_cast<uint32_t>(argc * sizeof(char*))));
  if (words == nullptr) return 0;
  for (int32_t i = 0; i < argc; i++) {
    words[i] = argv[i];
    if (argv[i] == nullptr || WordIsValid(argv[i], pHelp)) continue;
    for (int32_t k = 0; k < numSecrets; k++) {
      size_t n = strlen(secretNames[k]);
      // Only the start has to match, so "PassWord:abc" is replaced by "password". The first
      // matching name wins.
      if (strncasecmp(argv[i], secretNames[k], n) == 0) {
        words[i] = const_cast<char*>(secretNames[k]);  // reported by its name only
        break;
      }
    }
  }
  // The check runs on the replaced words. A bare name such as "newpw" has no '=', so it still
  // fails and is reported, now without what followed it.
  int32_t ok = UVCmdValidateInputParameter(pCtl, argc, words, pHelp);
  SMFreeMem(words);
  return ok;
}

// Finds the first word equal to key in any letter case, skipping the program name at index 0. With
// a nonzero flag it returns that word, as a test for presence; otherwise it returns the next one,
// so "-n" in "tool -n 4" gives "4". The result points into argv and must not be freed.
char* UVCmdGetArgKeyValue(int32_t argc, char** argv, const char* key, int32_t flag) {
  if (argc <= 1 || argv == nullptr || key == nullptr) return nullptr;
  for (int32_t i = 1; i < argc; i++) {
    if (argv[i] != nullptr && strcasecmp(argv[i], key) == 0) {
      if (flag != 0) return argv[i];
      // A key that is the last word has no value, which looks the same to the caller as a missing
      // key.
      return i + 1 < argc ? argv[i + 1] : nullptr;
    }
  }
  return nullptr;
}

// Compares whole words, and includes index 0, which UVCmdGetArgKeyValue skips; handlers get a list
// without the program name, so their first parameter is at 0.
int32_t UVCmdNVPIsUTF8ParamPresent(int32_t argc, char** argv, const char* text, int32_t ignoreCase) {
  if (text == nullptr || argv == nullptr) return 0;
  for (int32_t i = argc - 1; i >= 0; i--) {
    if (argv[i] == nullptr) continue;
    if ((ignoreCase ? strcasecmp(argv[i], text) : strcmp(argv[i], text)) == 0) return 1;
  }
  return 0;
}

// Searches a list of strings stored one after another, each with its terminator and an empty
// string at the end. Only an ignoreCase of exactly 1 ignores letter case; other values compare
// exactly.
int32_t NNSVContainsString(const char* list, const char* text, int32_t ignoreCase) {
  if (list == nullptr || text == nullptr || list[0] == '\0') return 0;
  // Each step jumps over a string and its terminator. In "a\0bc\0\0" p goes from 0 to 2 to 5,
  // where the empty string ends the loop; without that second NUL it would read past the list.
  for (const char* p = list; *p != '\0'; p += strlen(p) + 1) {
    if ((ignoreCase == 1 ? strcasecmp(p, text) : strcmp(p, text)) == 0) return 1;
  }
  return 0;
}

// The null parameter list makes the help show "NONE" under PARAMETERS.
static const UVCmdHelpDesc kHelloHelp = {"", nullptr, nullptr, 0};

int32_t CMDHello(UVCmdControl* pCtl, int32_t argc, char** argv) {
  (void)argc;
  (void)argv;
  // The result is ignored, so a request for help prints the help and then the greeting too.
  UVCmdPrintHelpCmdParamList(pCtl, &kHelloHelp);
  static const char kToolName[] = "qzecfg32.exe";
  const char* dot = strchr(kToolName, '.');
  // Cuts the name at the dot: it is found at offset 8, so "qzecfg32" is printed. The sizeof branch
  // leaves out the terminator.
  int len = dot ? static_cast<int>(dot - kToolName) : static_cast<int>(sizeof kToolName - 1);
  UVCmdOutf(pCtl, "Hello from %.*s\n", len, kToolName);
  return 0;
}
