// Entry of the legacy shell: the interface the front end reads, the
// transport probe, spadm_main with its option reader, the library session,
// the card-type detection and the dispatch.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "legacy/shell/kivadmxt.h"
#include "legacy/shell/spadm.h"

namespace kivlegacy {

// These globals are the state shared by the option reader, the session code and the command
// handlers. spadm_main sets the per-run ones afresh at its start, so one process can run the shell
// more than once; pLibkiv and g_qelType keep their values between runs.
uint32_t g_verbo = 0;
uint32_t g_log = 0;
char g_logfile[SPADM_LOGFILE_SIZE] = "kivadm.log";
uint32_t g_tp_tout = 10;
uint32_t g_bRemote = 0;
uint32_t card_type = 0;
uint32_t g_spadmTransportType = 0;
uint32_t g_qelType = 3;
char g_hdr[80] = "";
const LIBKIV_INTERFACE* pLibkiv = nullptr;

// Within this namespace these names hide the C library's getopt variables, so only o3getopt and
// o3getoptReset drive them.
int optind = 1;
char* optarg = nullptr;
int optopt = 0;

namespace {
bool g_transportOpen = false;
// Starts at 1 to step over the dash. A value above 1 means the scan is inside a word of joined
// letters, so it must go back to 1 whenever optind moves on.
int g_optPosition = 1;  // character position within argv[optind]
}  // namespace

// The transport test matters before detection: run learns the transport type while card_type is
// still 0.
bool spadmIsXmlGeneration() { return (card_type & CARD_OKIV4) != 0 || g_spadmTransportType == 4; }

// ---------------------------------------------------------------- option reader

void o3getoptReset() {
  // The scan position outlives a scan, so each new one must begin here. A handler gets argv
  // shifted to its own name, and index 1 is then its first option.
  optind = 1;
  optarg = nullptr;
  g_optPosition = 1;
}

// Returns the option letter, '?' after a message, or -1 at the end. For "-iS" the first call
// returns i and leaves the position at 2; the second returns S and moves optind to the next word.
int o3getopt(int argc, char* const argv[], const char* optstring) {
  optarg = nullptr;
  if (g_optPosition == 1) {
    // Scans stop at the first word that is not an option (never permuted).
    if (optind >= argc || !argv[optind] || argv[optind][0] != '-' || argv[optind][1] == '\0') return -1;
    // The "--" itself is consumed, so optind names the first word after it. A lone "-" ends the
    // scan too, but stays in place as an ordinary word.
    if (std::strcmp(argv[optind], "--") == 0) {
      ++optind;
      return -1;
    }
  }
  const char* word = argv[optind];
  const int c = static_cast<unsigned char>(word[g_optPosition]);
  optopt = c;
  // A colon is kept out of the lookup because it is the argument mark in optstring and would be
  // found there as if it were an option.
  const char* entry = c != ':' ? std::strchr(optstring, c) : nullptr;
  if (!entry) {
    spadm_msgf(SPADM_MSG_ERR, "%s: illegal option -- %c\n", argv[0], c);
    // The unknown letter is stepped over, so a caller that ignores '?' can go on with the rest of
    // the word and does not loop on the same letter.
    if (word[++g_optPosition] == '\0') {
      ++optind;
      g_optPosition = 1;
    }
    return '?';
  }
  if (entry[1] == ':') {
    // With "v:", both "-v3" and "-v 3" give "3": the first uses up one word, the second two. The
    // following word is taken whatever it looks like, even with a leading dash.
    if (word[g_optPosition + 1] != '\0') {
      optarg = const_cast<char*>(word + g_optPosition + 1);
      ++optind;
    } else if (optind + 1 < argc) {
      optarg = argv[optind + 1];
      optind += 2;
    } else {
      spadm_msgf(SPADM_MSG_ERR, "%s: option requires an argument -- %c\n", argv[0], c);
      ++optind;
      g_optPosition = 1;
      return '?';
    }
    g_optPosition = 1;
    return c;
  }
  if (word[++g_optPosition] == '\0') {
    ++optind;
    g_optPosition = 1;
  }
  return c;
}

// ---------------------------------------------------------------- library session

int spadm_tp_init(OKIV_TRANSPORT_INFO* info) {
  pLibkiv = libkivGetInterface(LIBKIV_SIGNATURE);
  if (!pLibkiv) return LIBKIV_UNKNOWN_FAILURE;
  if (info && (info->transportType == OKIV_TRANSPORT_TYPE_TCP || info->transportType == OKIV_TRANSPORT_TYPE_XML)) {
    // The session data must reach the library before libkivInit below; other transport types, and
    // a null info, go straight to the initialization.
    int st = pLibkiv->okivSetTransportSessionInfo(info);
    if (st != 0) return st;
  }
  return pLibkiv->libkivInit();
}

// Leaves g_transportOpen as it is; callers clear the flag themselves. pLibkiv stays set, so the
// interface can be used for another session.
int spadm_tp_close() {
  if (pLibkiv) pLibkiv->libkivUninit();
  return 0;
}

// Keeps at most one session open by closing the former first, which lets run change from TCP to
// XML with a second call. The flag is set only on success, so a failed start is not closed again
// later.
int setTransport(OKIV_TRANSPORT_INFO* info) {
  if (g_transportOpen) {
    spadm_tp_close();
    g_transportOpen = false;
  }
  int st = spadm_tp_init(info);
  if (st == 0) g_transportOpen = true;
  return st;
}

int spadm_checkprivileges() { return geteuid() == 0 ? 1 : 0; }

// Asks the firmware for its command list and returns 1 when the word stands at the end of a line
// there. A failed request, a firmware status or an empty word all count as 0.
int spadmCheckFirmwarePublicCommand(const char* word) {
  if (!word || !*word) return 0;
  char reply[SPADM_REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  int fw = 0;
  if (send_rec_cmd("o3debug gethelp", reply, &fw) != 0 || fw != 0) return 0;
  const size_t n = std::strlen(word);
  const size_t total = ::strnlen(reply, sizeof reply);
  for (const char* at = std::strstr(reply, word); at; at = std::strstr(at + 1, word)) {
    // One command per line, each ended by CR LF.
    const size_t end = static_cast<size_t>(at - reply) + n;
    // For "memmap" CR LF and the word "memmap", end is 6 and index 7 holds the line feed, so it
    // matches; "mem" gives index 4, a letter, and the search goes on. The bound keeps the index
    // inside the reply text.
    if (end + 1 < total && reply[end + 1] == '\n') return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- probe

int kivadmxtGetTransportType(int argc, char* argv[], uint32_t* kind) {
  // The result is 2 when there is no host to ask (bad arguments, no -r, or a name too long) and 0
  // otherwise. A library failure also gives 0, with the kind left at not legacy.
  if (argc == 0 || !argv || !kind) {
    if (kind) *kind = KIVADMXT_KIND_NOT_LEGACY;
    return 2;
  }
  // Nothing is shown while the command line is read a first time.
  const uint32_t savedVerbo = g_verbo, savedLog = g_log;
  // The scan below knows only -r, so o3getopt has a message for every other letter; both levels
  // are put back afterwards.
  g_verbo = 0;
  g_log = 0;
  char host[SPADM_HOST_MAX + 1] = "";
  bool seen = false, tooLong = false;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "r:")) != -1;) {
    if (c != 'r') continue;
    seen = true;
    // Of several -r options the last that fits is used, but a single one that is too long spoils
    // the whole probe, even when a good one follows.
    if (std::strlen(optarg) > SPADM_HOST_MAX) {
      tooLong = true;
    } else {
      std::snprintf(host, sizeof host, "%s", optarg);
    }
  }
  o3getoptReset();
  g_verbo = savedVerbo;
  g_log = savedLog;
  *kind = KIVADMXT_KIND_NOT_LEGACY;
  if (!seen || tooLong) return 2;
  const LIBKIV_INTERFACE* lib = libkivGetInterface(LIBKIV_SIGNATURE);
  if (!lib) return 0;
  // Kept for later: spadm_main fetches the interface only while this pointer is null.
  pLibkiv = lib;
  uint32_t reported = 0;
  if (lib->spcmpTcpGetSupportedTransport(host, &reported) != 0) return 0;
  *kind = reported == 4 ? 1 : 0;
  return 0;
}

int kivadmxtExecute(int argc, char* argv[]) { return spadm_main(argc, argv); }

// ---------------------------------------------------------------- card type

namespace {

// There are two separate results: the return value is the library's status, and fw is the
// firmware's. Callers must check both before they use the text, and pLibkiv must already be set.
int readObject(int group, int object, char* out, int size, int* fw) {
  std::memset(out, 0, static_cast<size_t>(size));
  *fw = 0;
  return pLibkiv->spcmpObjectIdGet(static_cast<int>(g_qelType), group, object, 0, out, size, fw);
}

// What a card of type 4 calls itself decides its family.
uint32_t cardOfName(const char* text) {
  // Only the part after the first equals sign is searched; a text without one is searched whole.
  const char* eq = std::strchr(text, '=');
  const char* name = eq ? eq + 1 : text;
  // The order matters because the first mark found wins: "YEB" is also part of "YEB/O" and
  // "YEB/MC", so it must stay last or it would claim those cards too.
  static const struct {
    const char* mark;
    uint32_t card;
  } kNames[] = {{"OKIV III/XT", CARD_OKIV3_XT}, {"YEB/O", CARD_YEB_O}, {"YEB/MC", CARD_YEB_MC}, {"YEB", CARD_YEB}};
  for (const auto& n : kNames)
    if (std::strstr(name, n.mark)) return n.card;
  return 0;
}

}  // namespace

// 0 with card_type set; 255 after the message; -1 when the type object
// cannot be read (the caller decides).
int spadmDetectCardType() {
  char text[40];
  int fw = 0;
  int st = readObject(1, 2, text, sizeof text, &fw);
  // The library status is negated so that run can tell it from the 255 of a reported error and
  // recover the code, for example to recognize a controller in reset.
  if (st != 0) return -st;
  // When the firmware refuses the object, this still counts as success and card_type stays as it
  // was. From run that is 0, for which dispatch leaves out its card check.
  if (fw != 0) return 0;
  // This is the controller's own number, read as hexadecimal, and not yet one of the CARD_ values;
  // the branches below translate it.
  card_type = static_cast<uint32_t>(std::strtoul(text, nullptr, 16));
  if (card_type == 5) {
    card_type = CARD_OKIV4;
    return 0;
  }
  if (card_type == 3) {
    card_type = CARD_OKIV3;
    return 0;
  }
  if (card_type == 4) {
    char name[40];
    if (readObject(1, 6, name, sizeof name, &fw) != 0 || fw != 0) return 0;  // stays 4: YEB/MC
    // A name without a known mark gives 0, and the platform type below then decides, as it does
    // for type numbers other than 3, 4 and 5.
    card_type = cardOfName(name);
    if (card_type != 0) return 0;
  } else {
    card_type = 0;
  }
  // The platform type of the managed node decides.
  char platform[40];
  // Unlike the first read, a failure here has its message already, so it returns the positive
  // error status.
  if (readObject(17, 7, platform, sizeof platform, &fw) != 0 || fw != 0) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: Unable to get OKIV platform type\n", g_hdr);
    return SPADM_ERROR;
  }
  // Base 0 accepts decimal and 0x forms. Text without a number gives 0, which the range check
  // refuses, so entry 0 of the table is never used; "3" selects CARD_YEB.
  const long v = std::strtol(platform, nullptr, 0);
  static const uint32_t kPlatforms[] = {0, CARD_OKIV3, CARD_YEB_O, CARD_YEB, CARD_YEB_MC, CARD_OKIV4};
  if (v < 1 || v > 5) {
    spadm_msgf(SPADM_MSG_ERR, "ERROR: Unknown KIV platform: %d\n", static_cast<int>(v));
    return SPADM_ERROR;
  }
  card_type = kPlatforms[v];
  return 0;
}

// ---------------------------------------------------------------- the shell

namespace {

enum class Flow { Continue, Finish };

// Only records which login options appeared. Their combinations are judged after the scan, because
// they may come in any order.
struct Options {
  bool u = false, p = false, i = false;
};

// Takes digits only, from 0 to 65535. The limit is tested after each digit, so a long text cannot
// overflow: "65536" passes 6553 and fails on the last digit. The port is written only on success.
int readPort(const char* text, int32_t* port) {
  if (!*text) return -1;
  unsigned long v = 0;
  for (const char* c = text; *c; ++c) {
    if (!std::isdigit(static_cast<unsigned char>(*c))) return -1;
    v = v * 10 + static_cast<unsigned long>(*c - '0');
    if (v > 65535) return -1;
  }
  *port = static_cast<int32_t>(v);
  return 0;
}

// The global options: 0, or 255 after the option's message.
int readGlobalOptions(int argc, char* argv[], OKIV_TRANSPORT_INFO* info, Options* seen) {
  o3getoptReset();
  // -S is a flag: the certificate is verified in any case.
  for (int c; (c = o3getopt(argc, argv, "v:Sl:L:t:iu:p:r:db")) != -1;) {
    switch (c) {
      case 'v':
        if (check_msg_level(optarg, &g_verbo) != 0) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -v opt argument.\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        break;
      case 'l':
        if (check_msg_level(optarg, &g_log) != 0) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: Invalid argument.Valid logging levels are from 1 to 7 \n",
                     SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        break;
      case 'L':
        // The file name may not end the command line; a name the field
        // cannot hold is refused rather than cut.
        if (optind >= argc || std::strlen(optarg) >= sizeof g_logfile) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: missing filename\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        std::snprintf(g_logfile, sizeof g_logfile, "%s", optarg);
        break;
      case 't': {
        char* end = nullptr;
        // strtoul reports an overflow through errno and never clears it, so an old value would
        // look like a failure.
        errno = 0;
        unsigned long v = std::strtoul(optarg, &end, 16);
        // The value is hexadecimal, so "-t 10" sets 16, while the default is decimal 10. The dash
        // is refused because strtoul would turn "-1" into a huge positive number.
        if (!*optarg || *end != '\0' || errno != 0 || optarg[0] == '-' || v > 0xffffffffUL) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -t opt argument.\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        g_tp_tout = static_cast<uint32_t>(v);
        break;
      }
      case 'S':
        info->certificateCheck = 1;
        break;
      case 'i':
        seen->i = true;
        break;
      case 'u':
        // A longer name is refused here, since snprintf below would cut it silently and log in as
        // someone else.
        if (std::strlen(optarg) > 255) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -u argument too long\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        std::snprintf(info->userName, sizeof info->userName, "%s", optarg);
        seen->u = true;
        break;
      case 'p':
        if (std::strlen(optarg) > 255) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -p argument too long\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        std::snprintf(info->password, sizeof info->password, "%s", optarg);
        seen->p = true;
        break;
      case 'r': {
        if (std::strlen(optarg) > SPADM_HOST_MAX) {
          spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -r argument too long\n", SPADM_PROGRAM);
          return SPADM_ERROR;
        }
        char host[SPADM_HOST_MAX + 1];
        // Works on a copy because the colon is overwritten to split the text; "host:443" gives
        // "host" and 443. A colon with nothing after it is an error, and without a colon the port
        // keeps its preset -1.
        std::snprintf(host, sizeof host, "%s", optarg);
        if (char* colon = std::strchr(host, ':')) {
          *colon = '\0';
          if (readPort(colon + 1, &info->port) != 0) {
            spadm_msgf(SPADM_MSG_ERR, "%s:ERROR: -r port number invalid\n", SPADM_PROGRAM);
            return SPADM_ERROR;
          }
        }
        std::snprintf(info->hostName, sizeof info->hostName, "%s", host);
        g_bRemote = 1;
        break;
      }
      case 'd':
        break;
      case 'b':
        return SPADM_ERROR;
      default:  // o3getopt showed its message
        return SPADM_ERROR;
    }
  }
  return 0;
}

// Reads one line of at most 255 characters; false at end of input. A
// longer line is kept whole so that it can be refused.
bool readLine(std::string* out) {
  out->clear();
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    if (c == '\n') return true;
    // Characters beyond 4096 are dropped but still read up to the line feed, so the rest of an
    // overlong line is not left for the next read.
    if (out->size() < 4096) out->push_back(static_cast<char>(c));
  }
  // A last line without a line feed still counts. An empty line returned true above, so false
  // means that nothing at all was left.
  return !out->empty();
}

// Two combinations pass: -u with -p, or -i alone. -u alone or -p alone stops at the first test, -u
// with -i at the second, and -p with -i at the third.
int checkLogin(const Options& o, OKIV_TRANSPORT_INFO* info) {
  if (!o.i && !(o.u && o.p)) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: -r option requires -u and either -p or -i to be specified\n");
    return SPADM_ERROR;
  }
  if (o.u && o.i && !o.p) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: -u requires either -p or -i to be specified\n");
    return SPADM_ERROR;
  }
  if (o.p && o.i) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: only one of the two is allowed, -p | -i\n");
    return SPADM_ERROR;
  }
  // TCP is the first assumption; run changes it to XML once the library reports transport type 4.
  info->transportType = OKIV_TRANSPORT_TYPE_TCP;
  info->loginKind = 3;
  // With -u and -p the option reader has already filled in both fields, so only -i has to prompt.
  if (!o.i) return 0;
  spadm_msg(SPADM_MSG_OUT, "username: ");
  std::string name;
  if (!readLine(&name)) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: Getting password. \n");
    return SPADM_ERROR;
  }
  if (name.size() >= 256) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: specified username too long\n");
    return SPADM_ERROR;
  }
  spadm_msg(SPADM_MSG_OUT, "password: ");
  char password[256];
  if (getPasswordFromUser(password) != 0) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: Getting password. \n");
    return SPADM_ERROR;
  }
  if (std::strlen(password) >= 256) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: specified password too long\n");
    return SPADM_ERROR;
  }
  std::snprintf(info->userName, sizeof info->userName, "%s", name.c_str());
  std::snprintf(info->password, sizeof info->password, "%s", password);
  // Clears only the local copy. The one in info is still needed to open the session, and
  // spadm_main clears it after run.
  std::memset(password, 0, sizeof password);
  return 0;
}

int fullHelp() {
  char word[] = "help";
  char* words[] = {word, nullptr};
  return spadm_cmd_help(0, words);
}

// Relies on optind still pointing at the command word where the option scan stopped, and on count
// being at least 1, which run makes sure of.
int dispatch(int count, char* argv[]) {
  char** words = argv + optind;
  const char* word = words[0];
  for (int r = 0; r < SPADM_TABLE_ROWS && spadm_cmdtable[r].name; ++r) {
    const SpadmCommandRow& row = spadm_cmdtable[r];
    if (strcasecmp(row.name, word) != 0) continue;
    // A card type of 0 means that it could not be determined, and then every row is allowed.
    // Otherwise the row's mask must share a bit with the card.
    if (card_type != 0 && (row.mask & card_type) == 0) {
      spadm_msg(SPADM_MSG_ERR, "ERROR: command is not supported on the target KIV\n");
      return SPADM_ERROR;
    }
    // The user may type any case; the table's spelling replaces it, so the handler and the option
    // reader's messages show one form of the name.
    words[0] = const_cast<char*>(row.name);
    // Must be set before the handler runs, as handlers put it in front of their error messages.
    std::snprintf(g_hdr, sizeof g_hdr, "%s %s:", SPADM_PROGRAM, row.name);
    // A row without option texts takes no further words; count includes the command name, so 1
    // means the name alone.
    if (row.options[0].text == nullptr && count != 1) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: The specified subcommand does not accept options\n", g_hdr);
      return SPADM_ERROR;
    }
    return row.handler(count, words);
  }
  // Words missing from the table are forwarded only when the firmware itself lists them, which
  // costs one extra request.
  if (!spadmCheckFirmwarePublicCommand(word)) {
    spadm_msg(SPADM_MSG_ERR, "ERROR: the command that was entered is not valid\n");
    return SPADM_ERROR;
  }
  return spadm_sendcommand(count, words);
}

// Steps after the options; `flow` says whether the status is final.
int run(int argc, char* argv[], OKIV_TRANSPORT_INFO* info) {
  // The steps depend on each other: options choose the login, the login fills the session data,
  // and the open session is needed to read the card type that dispatch checks. Any step may return
  // early, because spadm_main does the cleaning up.
  Options seen;
  int st = readGlobalOptions(argc, argv, info, &seen);
  if (st != 0) return st;
  if (g_bRemote) {
    st = checkLogin(seen, info);
    if (st != 0) return st;
  } else {
    if (!spadm_checkprivileges()) {
      spadm_msg(SPADM_MSG_ERR,
                "ERROR: Insufficient privilege level - You do not have\nthe required privileges to run this "
                "application locally\n");
      return SPADM_ERROR;
    }
    if (seen.u || seen.p || seen.i) {
      spadm_msg(SPADM_MSG_ERR, "ERROR: -u, -p, -i opts without -r opts\n");
      return SPADM_ERROR;
    }
  }
  // A remote session is opened as TCP first and opened again below if the host turns out to need
  // XML.
  st = setTransport(info);
  if (st != 0) {
    spadm_msgf(SPADM_MSG_ERR, "ERROR: loading transport libary (RC=%d)\n", st);
    return st;
  }
  card_type = 0;
  char text[256];
  if (g_bRemote) {
    g_spadmTransportType = 0;
    st = pLibkiv->spcmpTcpGetSupportedTransport(info->hostName, &g_spadmTransportType);
    if (st != 0) {
      pLibkiv->okivGetErrorMessage(st, text, sizeof text);
      spadm_msg(SPADM_MSG_ERR, text);
      spadm_msg(SPADM_MSG_ERR, "\n");
      return SPADM_ERROR;
    }
    if (g_spadmTransportType == 4) {
      info->transportType = OKIV_TRANSPORT_TYPE_XML;
      st = setTransport(info);
      if (st != 0) {
        // Emptied first, so that a call which supplies no text leads to the general message below.
        text[0] = '\0';
        pLibkiv->okivGetErrorMessage(st, text, sizeof text);
        if (text[0]) {
          spadm_msg(SPADM_MSG_ERR, text);
          spadm_msg(SPADM_MSG_ERR, "\n");
        } else {
          spadm_msg(SPADM_MSG_ERR, "ERROR: Failed to initialize transport\n");
        }
        return SPADM_ERROR;
      }
    } else if (std::strcmp(info->userName, "root") != 0 && std::strcmp(info->userName, "kivadmuser") != 0) {
      // Without transport type 4 only these two user names go further; with type 4 the name is not
      // checked here.
      spadm_msg(SPADM_MSG_ERR, "ERROR: User authentication failed\n");
      return SPADM_ERROR;
    }
  }
  // Words left after the global options: with "-r h -u a -p b getsel" argc is 8 and optind 7,
  // which leaves 1.
  const int count = argc - optind;
  if (count == 0) {
    fullHelp();
    return 0;
  }
  // Looks at the first word of the whole command line, so it applies when no option precedes
  // "help". Help on a topic is answered before the card is read and needs no responding
  // controller.
  if (count >= 2 && strcasecmp(argv[1], "help") == 0) {
    spadm_cmd_help(count, argv + optind);
    return 0;
  }
  st = spadmDetectCardType();
  if (st < 0) {
    // A lone "help" normally goes through dispatch with the card type known; when the card cannot
    // be read, the full help is shown instead of an error.
    if (count == 1 && strcasecmp(argv[1], "help") == 0) {
      fullHelp();
      return 0;
    }
    if (-st == LIBKIV_KIV_RESETTING) {
      spadm_msg(SPADM_MSG_ERR, "The KIV is currently being reset.  Please retry again later.\n");
    } else {
      spadm_msg(SPADM_MSG_ERR,
                "ERROR: Unable to communicate with KIV controller. Please make sure that a KIV\ncontroller is "
                "present in the server and appropriate software is installed.\n");
    }
    return SPADM_ERROR;
  }
  if (st != 0) return st;
  // Comes after the options, since -l and -L set the log level and file name.
  st = spadm_start_log();
  if (st != 0) return st;
  return dispatch(count, argv);
}

}  // namespace

int spadm_main(int argc, char* argv[]) {
  g_bRemote = 0;
  g_verbo = 3;
  g_tp_tout = 10;
  g_log = 0;
  // Ends a log left from an earlier run before its file name is put back to the default.
  spadm_stop_log();
  std::snprintf(g_logfile, sizeof g_logfile, "%s", "kivadm.log");
  g_hdr[0] = '\0';
  card_type = 0;
  g_spadmTransportType = 0;

  int status = 0;
  // Answered before the library is loaded, so it needs neither a session nor root rights.
  if (argc >= 2 && strcasecmp(argv[1], "version") == 0) {
    status = spadm_cmd_version();
  } else {
    OKIV_TRANSPORT_INFO info;
    std::memset(&info, 0, sizeof info);
    info.qelType = 3;
    info.transportType = OKIV_TRANSPORT_TYPE_SERVICE;
    info.loginKind = 1;
    std::snprintf(info.userName, sizeof info.userName, "%s", "kivadmuser");
    // A port given with -r is between 0 and 65535, so -1 cannot be mistaken for one.
    info.port = -1;
    if (!pLibkiv) pLibkiv = libkivGetInterface(LIBKIV_SIGNATURE);
    if (!pLibkiv) {
      spadm_msg(SPADM_MSG_ERR, "ERROR: Failed to initialize LIBKIV library interface\n");
      status = SPADM_ERROR;
    } else {
      status = run(argc, argv, &info);
    }
    std::memset(info.password, 0, sizeof info.password);
  }

  // Every road ends here: the log and the library session are closed.
  spadm_stop_log();
  // The flag is set only after a successful start, so runs that failed earlier, or only showed the
  // version, skip the closing call.
  if (g_transportOpen) {
    spadm_tp_close();
    g_transportOpen = false;
  }
  o3getoptReset();
  return spadmExitStatus(status);
}

// Maps a status to one the caller of the process can read: -5 becomes 1, and 256, whose low 8 bits
// are 0, becomes 255. Other values pass unchanged.
int spadmExitStatus(int status) {
  if (status < 0) {
    if (g_verbo & SPADM_MSG_NOTE)
      spadm_msgf(SPADM_MSG_NOTE, "%s:NOTE: converting negative return of 0x%x to 1.\n", SPADM_PROGRAM,
                 static_cast<unsigned>(status));
    return 1;
  }
  // An exit status keeps only the low 8 bits: a failure never reads as success.
  if (status != 0 && (status & 0xff) == 0) return SPADM_ERROR;
  return status;
}

}  // namespace kivlegacy

// ---------------------------------------------------------------- the front end's table

namespace {
KIVADMXT_INTERFACE kivadmxtInterface = {4, 0, 20, kivlegacy::kivadmxtGetTransportType, kivlegacy::kivadmxtExecute};
}

// A caller with another signature gets null and must test for it. The table has static storage, so
// the pointer stays valid while the program runs.
KIVADMXT_INTERFACE* kivadmxtGetInterface(uint32_t signature) {
  return signature == KIVADMXT_SIGNATURE ? &kivadmxtInterface : nullptr;
}
