// Controller control commands of the legacy shell: resets, local OS
// authentication, host facts and time, server power actions, alert tests,
// the crash-screen clear and the sensor readout.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_handlers.h"

namespace kivlegacy {

namespace {

// A fixed prefix followed by the words after the command word, each with a
// blank after it. With `budgetHoldsPrefix` the prefix counts against the
// budget of the joined words.
std::string prefixed(const char* prefix, int argc, char* argv[], bool budgetHoldsPrefix) {
  std::string text = prefix;
  // A word costs its length plus one for the blank after it. With the flag off the prefix is free,
  // so the finished text may be longer than SPADM_CMDLINE_BUDGET by the length of the prefix.
  int budget = SPADM_CMDLINE_BUDGET - (budgetHoldsPrefix ? static_cast<int>(text.size()) : 0);
  for (int i = 1; i < argc; ++i) {
    budget -= static_cast<int>(std::strlen(argv[i])) + 1;
    // An overlong line is replaced, not cut: words already joined are dropped, leaving for
    // instance "testalert -e !?", or a bare "!?" when the prefix counts too. The caller gets no
    // error flag, so sendPrefixed sends this text like any other.
    if (budget < 0) return budgetHoldsPrefix ? "!?" : text.substr(0, std::strlen(prefix)) + "!?";
    text += argv[i];
    text += ' ';
  }
  return text;
}

// The command word argv[0] is not passed on; the prefix stands in its place. The return value is
// whatever spadmSendAndReport makes of the exchange.
int sendPrefixed(const char* prefix, int argc, char* argv[], bool budgetHoldsPrefix = false) {
  return spadmSendAndReport(prefixed(prefix, argc, argv, budgetHoldsPrefix).c_str());
}

// One line of standard input, at most its first `keep` characters.
std::string readAnswer(size_t keep) {
  std::string line;
  // Characters beyond `keep` are still read up to the line end, so the rest of a long answer is
  // not left over for the next read. End of input gives what was read so far, possibly an empty
  // text.
  for (int c; (c = std::fgetc(stdin)) != EOF && c != '\n';)
    if (line.size() < keep) line.push_back(static_cast<char>(c));
  return line;
}

// An on/off setting the firmware holds as text: "TRUE", "true" and "1" are on.
bool isEnabledText(const char* value) {
  // The comparison is exact, so "True" or "on" counts as off.
  return std::strcmp(value, "TRUE") == 0 || std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

}  // namespace

// The user's words go through unchecked behind the fixed option: "testemail -i 2" sends "testalert
// -e -i 2 ", with the trailing blank that prefixed leaves.
int spadm_cmd_testemail(int argc, char* argv[]) { return sendPrefixed("testalert -e ", argc, argv); }
int spadm_cmd_testalphapage(int argc, char* argv[]) { return sendPrefixed("testalert -a ", argc, argv); }
int spadm_cmd_testnumpage(int argc, char* argv[]) { return sendPrefixed("testalert -n ", argc, argv); }
int spadm_cmd_getsensors(int argc, char* argv[]) { return sendPrefixed("geto3sensors ", argc, argv); }
// Here the seven characters of "getgmt " count against the budget, so a line that is too long
// sends a bare "!?".
int spadm_cmd_getkivtime(int argc, char* argv[]) { return sendPrefixed("getgmt ", argc, argv, true); }
int spadm_cmd_qelcresetcfg(int, char*[]) { return spadmSendAndReport("qelcresetcfg "); }

// Translates the reset word into the digit the firmware command takes, then adds the second
// argument as typed: "qelcreset soft 5" sends "oki3reset 1 5". With no argument the bare
// "oki3reset " goes out and the firmware picks the kind. The words are matched in lower case.
int spadm_cmd_qelcreset(int argc, char* argv[]) {
  std::string text = "oki3reset ";
  if (argc >= 2) {
    const char* kind = argv[1];
    if (std::strcmp(kind, "hard") == 0) {
      spadm_msg(SPADM_MSG_OUT,
                "\nWarning: Hard reset will destroy the PCI configuration space in the KIV.\n"
                "         A server reboot will be required in order to reconfigure this space\n"
                "         to allow normal activity.\n"
                "         Are you sure you want to proceed?  (Yes/No) = ");
      // Nothing has been sent yet at this point. A full "yes" in any case goes on; "y", an empty
      // line or end of input aborts, and the abort returns 0 because it is the user's choice and
      // not a failure.
      std::string answer = readAnswer(10);
      if (strcasecmp(answer.c_str(), "yes") != 0) {
        spadm_msg(SPADM_MSG_OUT, "\nHard Reset aborted.\n");
        return 0;
      }
      text += "0 ";
    } else if (std::strcmp(kind, "soft") == 0) {
      text += "1 ";
    } else if (std::strcmp(kind, "graceful") == 0) {
      text += "2 ";
    } else {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: invalid reset type, \"%s\".\n", g_hdr, kind);
      return SPADM_ERROR;
    }
  }
  // Arguments after the second are ignored.
  if (argc >= 3) text += argv[2];
  // Unlike in prefixed with its default flag, the whole text including the command name is
  // measured here.
  if (text.size() > static_cast<size_t>(SPADM_CMDLINE_BUDGET)) text = "!?";
  return spadmSendAndReport(text.c_str());
}

// The firmware version is checked before the arguments, so from 3.20 on even showing the setting
// is refused. After that, no argument shows the setting and one argument writes it.
int spadm_cmd_localauthenable(int argc, char* argv[]) {
  SpadmExchange x;
  spadmExchange("o3debug propget FIRMWARE_REVISION", &x);
  if (x.library != 0) return spadm_tp_err_msg(x.library);
  // A firmware status ends the command here only when the reply is empty; with reply text present,
  // the version is still taken from that text.
  if (x.firmware != 0 && x.reply[0] == '\0')
    return spadm_cmd_exit_msg(x.firmware, "ERROR: Could not determine target firmware version");
  char version[128];
  spadmFirmwareVersionOfReply(x.reply, version, sizeof version);
  if (spadmCompareVersions(version, "3.20") >= 0) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: This command is not supported in KIV firmware 3.20 and later\n");
    return SPADM_ERROR;
  }
  if (argc == 1) {
    char value[10] = {0};
    int fw = 0;
    // Two results come back: `st` for the library call and `fw` for the controller's answer. `st`
    // is tested first, and the value is used once both are 0.
    int st = pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), 18, 13, 0, value, sizeof value, &fw);
    if (st != 0) return spadm_tp_err_msg(st);
    if (fw != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s FIRMWARE: Failure reading localauthenable internal setting.\n", g_hdr);
      return SPADM_ERROR;
    }
    const bool on = isEnabledText(value);
    spadm_msgf(SPADM_MSG_OUT, "localauthenable setting is %s\n", on ? "TRUE" : "FALSE");
    return 0;
  }
  // Stays null for an unknown word and for more than one argument, so both end in the usage
  // message. Only the all-capital and all-lower spellings are taken: "True" is refused, and so is
  // "1", although isEnabledText reads a stored "1" as on.
  const char* stored = nullptr;
  if (argc == 2) {
    if (std::strcmp(argv[1], "TRUE") == 0 || std::strcmp(argv[1], "true") == 0) stored = "TRUE";
    if (std::strcmp(argv[1], "FALSE") == 0 || std::strcmp(argv[1], "false") == 0) stored = "FALSE";
  }
  if (!stored) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: Usage: kivadm  localauthenable [<TRUE | FALSE>]\n", g_hdr);
    return SPADM_ERROR;
  }
  int fw = 0;
  // Both spellings are written in capitals, a form isEnabledText recognises when the setting is
  // read back.
  int st = pLibkiv->spcmpObjectIdSet(static_cast<int>(g_qelType), 18, 13, 0, stored, &fw);
  if (st != 0) return spadm_tp_err_msg(st);
  if (fw != 0) {
    spadm_msgf(SPADM_MSG_ERR, "%s FIRMWARE: Failure writing localauthenable setting.\n", g_hdr);
    return SPADM_ERROR;
  }
  return 0;
}

int spadm_cmd_setkiv(int argc, char* argv[]) {
  // The facts are taken from the OS this shell runs on, so for a remote controller they would
  // describe the wrong machine.
  if (g_bRemote) {
    spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: The setkiv command is not available for remote KIV administration.\n",
               SPADM_PROGRAM);
    return SPADM_ERROR;
  }
  // Case matters: `t` is the time and `T` the OS type. `displayOnly` selects no fact; it just
  // turns off the writing.
  bool t = false, h = false, o = false, T = false, displayOnly = false;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "thoTd")) != -1;) {
    switch (c) {
      case 't':
        t = true;
        break;
      case 'h':
        h = true;
        break;
      case 'o':
        o = true;
        break;
      case 'T':
        T = true;
        break;
      case 'd':
        displayOnly = true;
        break;
      default:
        return SPADM_ERROR;
    }
  }
  const bool xml = card_type == CARD_OKIV4;
  // With no fact selected, all are taken except the time on a CARD_OKIV4, where it is left out
  // silently. Asking for -t on such a card is an error instead. So "setkiv -d" shows host name, OS
  // name and OS type there, and the time as well on other cards.
  if (!t && !h && !o && !T) {
    t = !xml;
    h = o = T = true;
  } else if (t && xml) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: -t is not a valid option for the target KIV\n", g_hdr);
    return SPADM_ERROR;
  }
  const int family = static_cast<int>(g_qelType);
  std::string report;
  char line[512];
  // Formats given to `fail` need a %s for the header and then a %d for the code; those given to
  // `missing` need the %s alone.
  auto fail = [](const char* format, int rc) {
    spadm_msgf(SPADM_MSG_ERR, format, g_hdr, rc);
    return SPADM_ERROR;
  };
  auto missing = [](const char* format) {
    spadm_msgf(SPADM_MSG_ERR, format, g_hdr);
    return SPADM_ERROR;
  };
  if (t) {
    // The library's function pointers can be null on some systems. Both are tested before the time
    // is read, and the setter is needed only when writing.
    if (!pLibkiv->okivGetOsTime) return missing("%s ERROR: GetOsTime function invalid for current OS\n");
    if (!displayOnly && !pLibkiv->okivSetTimeOnKiv)
      return missing("%s ERROR: SetTimeOnOkiv function invalid for current OS\n");
    uint32_t utc = 0;
    int offset = 0;
    int st = pLibkiv->okivGetOsTime(&utc, &offset);
    if (st != 0) return fail("%s ERROR: getting time from OS RC=%d\n", st);
    // The offset is shown as its unsigned bit pattern, so -60 appears as 0xFFFFFFC4.
    std::snprintf(line, sizeof line, "OS utc time=0x%X offset=0x%X\n", utc, static_cast<unsigned>(offset));
    report += line;
    // A fact is written as soon as it is read, while `report` is held back to the end. If a later
    // fact fails, the earlier ones are already on the controller and just the error is shown.
    if (!displayOnly && (st = pLibkiv->okivSetTimeOnKiv(family, utc, offset)) != 0)
      return fail("%s ERROR: setting time to KIV RC=%d\n", st);
  }
  // A fact that is text (the host name, the OS name): read from the OS,
  // reported, and written to the controller unless only shown. The texts:
  // either function missing, reading failed, the report's label, writing failed.
  struct TextFact {
    // `get` is told no buffer size, so its text must fit the 256 bytes textFact provides,
    // terminator included.
    int (*get)(char*);
    int (*set)(int, const char*);
    const char *noGet, *noSet, *getFailed, *label, *setFailed;
  };
  // Returns 0 or SPADM_ERROR, which the callers pass straight on. The messages follow the formats
  // of `missing` and `fail`.
  auto textFact = [&](const TextFact& f) {
    if (!f.get) return missing(f.noGet);
    if (!displayOnly && !f.set) return missing(f.noSet);
    char name[256] = {0};
    int st = f.get(name);
    if (st != 0) return fail(f.getFailed, st);
    report += std::string(f.label) + name + "\n";
    if (!displayOnly && (st = f.set(family, name)) != 0) return fail(f.setFailed, st);
    return 0;
  };
  if (h) {
    // The members are filled by position, and several share a type, so a swapped pair would
    // compile and show the wrong text.
    const int st = textFact({pLibkiv->okivGetOsHostname, pLibkiv->okivSetHostnameOnKiv,
                             "%s ERROR: GetOsHostname function invalid for current OS\n",
                             "%s ERROR: SetHostnameOnOkiv function invalid for current OS\n",
                             "%s ERROR: getting hostname from OS RC=%d\n",
                             "Host Name=", "%s ERROR: setting hostname to KIV RC=%d\n"});
    if (st != 0) return st;
  }
  if (o) {
    const int st = textFact(
        {pLibkiv->okivGetOsName, pLibkiv->okivSetOsNameOnKiv, "%s ERROR: GetOsName function invalid for current OS\n",
         "%s ERROR: SetOsNameOnOkiv function invalid for current OS\n", "%s ERROR: getting OS name from OS RC=%d\n",
         "OS Name=", "%s ERROR: setting OS name to KIV RC=%d\n"});
    if (st != 0) return st;
  }
  if (T) {
    if (!pLibkiv->okivGetOsType) return missing("%s ERROR: GetOsType function invalid for current OS\n");
    if (!displayOnly && !pLibkiv->okivSetOsTypeOnKiv)
      return missing("%s ERROR: SetOsTypeOnOkiv function invalid for current OS\n");
    int type = 0;
    int st = pLibkiv->okivGetOsType(&type);
    if (st != 0) return fail("%s ERROR: getting OS type from OS RC=%d\n", st);
    std::snprintf(line, sizeof line, "OS Type=0x%X\n", static_cast<unsigned>(type));
    report += line;
    if (!displayOnly && (st = pLibkiv->okivSetOsTypeOnKiv(family, type)) != 0)
      return fail("%s ERROR: setting OS type to KIV RC=%d\n", st);
  }
  // Reached when every selected fact succeeded, so this heading vouches for the whole report below
  // it.
  spadm_msg(SPADM_MSG_OUT, displayOnly ? "\nReading Host parameters only:\n" : "\nHost parameters written to KIV:\n");
  spadm_msg(SPADM_MSG_OUT, report.c_str());
  return 0;
}

// Builds a "setgmt" command either from the host's clock (-s) or from the user's own -u, -d and -o
// words. The controller type from GetKivPFType decides whether -R is added: type 4 goes without
// it.
int spadm_cmd_setkivtime(int argc, char* argv[]) {
  bool host = false, user = false;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "su:d:o:")) != -1;) {
    if (c == 's') {
      host = true;
    } else if (c == 'u' || c == 'd' || c == 'o') {
      user = true;
    } else {
      return SPADM_ERROR;
    }
  }
  uint32_t type = 0;
  if (GetKivPFType(&type) != 0) return SPADM_ERROR;
  std::string text;
  if (host && !user) {
    uint32_t utc = 0;
    int offset = 0;
    // A missing library function is turned into a failure code, so it takes the same error path as
    // a failed read.
    int st = pLibkiv->okivGetOsTime ? pLibkiv->okivGetOsTime(&utc, &offset) : LIBKIV_UNKNOWN_FAILURE;
    if (st != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: getting time from OS RC=%d\n", g_hdr, st);
      return SPADM_ERROR;
    }
    char line[128];
    // With a time of 1000 and an offset of -60, type 4 gets "setgmt -u 1000 -o -60" and other
    // types get "setgmt -R -u 1000 -o -60".
    std::snprintf(line, sizeof line, type == 4 ? "setgmt -u %d -o %d" : "setgmt -R -u %d -o %d", static_cast<int>(utc),
                  offset);
    text = line;
  } else if (user && !host) {
    // The words are passed on as typed, with "setgmt" put in place of the command word. Working on
    // a copy of the pointers leaves the caller's argv unchanged.
    std::vector<char*> words(argv, argv + argc);
    char setgmt[] = "setgmt";
    words[0] = setgmt;
    char joined[SPADM_CMDLINE_BUDGET + 8];
    spadm_cmdcat(argc, words.data(), joined);
    text = joined;
    if (type != 4) text += " -R";
  } else {
    // Reached when -s is mixed with a user option and also when no option was given. The options
    // -u, -d and -o may be combined with one another.
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: only one option allowed to set -s | -u | -d\n", g_hdr);
    return SPADM_ERROR;
  }
  return spadmSendAndReport(text.c_str());
}

int spadm_cmd_serveraction(int argc, char* argv[]) {
  // The tests run left to right, so the firmware version is asked for only if card_type has not
  // already settled the matter.
  if (!((card_type & CARD_OKIV4) != 0 || card_type == 4 || verifyKivFwVer("2.0") == 0)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: This command requires firmware version >= 2.0\n", g_hdr);
    return SPADM_ERROR;
  }
  if (argc > 1 && spadmIsXmlGeneration()) {
    // The word is looked for in every position, so it is refused before anything is sent.
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "gracepowerdown") == 0) {
        spadm_msg(SPADM_MSG_ERR, "ERROR: 'gracepowerdown' is not valid on the target KIV configuration.\n");
        return SPADM_ERROR;
      }
    }
  }
  return spadm_sendcommand(argc, argv);
}

int spadm_cmd_testtrap(int argc, char* argv[]) {
  // 0 means that no -i was given, which works because valid indexes start at 1. If -i is repeated,
  // the last one counts.
  int index = 0;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "i:")) != -1;) {
    if (c != 'i') return SPADM_ERROR;
    char* end = nullptr;
    long v = std::strtol(optarg, &end, 10);
    // The whole argument must be a number: "", "3x" and "17" are refused. A number too large for a
    // long is clamped by strtol and so fails the range test too.
    if (!*optarg || *end != '\0' || v < 1 || v > 16) {
      spadm_msg(SPADM_MSG_ERR, "ERROR: invalid index specified. Index must be 1-16\n");
      return SPADM_ERROR;
    }
    index = static_cast<int>(v);
  }
  if (index == 0) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: testrap requires an index parameter: testtrap -i <1-16>\n");
    return SPADM_ERROR;
  }
  char enable[256] = {0}, destination[256] = {0};
  int fw = 0;
  // Before a test is requested, the trap's enable setting (object 4) and its destination (object
  // 3) are read at the given index. The second read is skipped if the first fails in the library.
  // Both buffers start zeroed, and an empty text counts as not configured.
  int st = pLibkiv->spcmpObjectIdGet(3, 9, 4, index, enable, sizeof enable, &fw);
  if (st == 0) st = pLibkiv->spcmpObjectIdGet(3, 9, 3, index, destination, sizeof destination, &fw);
  if (st != 0) return spadm_tp_err_msg(st);
  if (isEnabledText(enable) && destination[0] != '\0') return sendPrefixed("testalert -t ", argc, argv);
  spadm_msgf(SPADM_MSG_OUT,
             "ERROR: trap with index %d is not configured properly.\nPlease make sure the specified trap is "
             "configured and enabled\n",
             index);
  return SPADM_ERROR;
}

int spadm_cmd_clearasrscreen(int argc, char* argv[]) {
  // The default identity is made up front and replaced if -i is given, so the command carries an
  // identity in either case.
  std::string identity = spadmClientIdentity(nullptr);
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "i:")) != -1;) {
    if (c != 'i') return SPADM_ERROR;
    identity = spadmClientIdentity(optarg);
  }
  return spadmSendAndReport(("clearasr  -i " + identity).c_str());
}

int spadm_cmd_en_dis_rem(int, char*[]) {
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: allowEnDisRem is NOT supported on this OS.", g_hdr);
  return SPADM_ERROR;
}

}  // namespace kivlegacy
