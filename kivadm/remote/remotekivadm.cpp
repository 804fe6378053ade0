// The remote entry of kivadm: hands an older controller to the legacy shell,
// reads the global options of the remote mode, and runs one command on the
// controller's web service.
#include "remote/remotekivadm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"
#include "legacy/shell/kivadmxt.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/transport/xmlhttp.h"

// Carries a remote run from the global options to the exit status: the options are scanned, host
// and port settled, then the controller is connected, discovered and logged in to. The subcommand
// words are first offered to the handler table; if all decline, they go as one joined command line
// to the web service. RemoteKivadmMain owns the connection, the two heap buffers and the endpoint
// array, and runConnected only borrows them. remoteEndpoint points into that array from a
// successful discovery until the end of the run. Option scanning keeps its place in optind and
// g_position, which must be reset together before a new scan.
const char* remoteEndpoint = nullptr;

namespace {

// A colon after a letter means that the option takes a value, so -i, -S and -d stand alone and can
// be clustered in front of another letter.
const char kOptionLetters[] = "v:l:L:t:iSu:p:r:P:d";
const char kUnableToConnect[] = "Unable to connect to KIV at specified IP address.";

// The wait before the second connect attempt; a test build shortens it.
const uint32_t kReconnectWaitMs = 2000 / KIV_REMOTE_WAIT_DIVISOR;

// Index of the next letter inside argv[optind]. The value 1 also means that a new word begins,
// which makes getopt2 test whether the word is an option at all.
int g_position = 1;

void printRule(char c) {
  std::string line(79, c);
  KivadmPrint("%s", line.c_str());
}

// userName and passwordText point into argv, while host and port text are bounded copies. The
// flags record that an option was given, even when its value was refused and the copy emptied.
struct RemoteOptions {
  bool remote = false;
  bool user = false;
  bool password = false;
  bool interactive = false;
  bool port = false;
  char host[REMOTE_KIVADM_HOST_AREA] = {};
  char portText[REMOTE_KIVADM_PORT_AREA] = {};
  const char* userName = nullptr;
  const char* passwordText = nullptr;
};

// Reads the global options: 0, or the status of a refused option.
int readOptions(int argc, char* argv[], RemoteOptions* options) {
  optind = 1;
  getopt2Reset();
  int c;
  while ((c = getopt2(argc, argv, kOptionLetters)) != -1) {
    // The colon is excluded because strchr would find it in the letter list as if it were an
    // option. Refusing a null optarg here is what lets the cases below call strlen on it.
    const char* known = c != ':' ? strchr(kOptionLetters, c) : nullptr;
    if (known != nullptr && known[1] == ':' && optarg == nullptr) {
      KivadmError("Option -%c requires a value", c);
      return KIVADM_INVALID_SYNTAX;
    }
    switch (c) {
      case 'r':
        options->remote = true;
        if (strlen(optarg) >= REMOTE_KIVADM_HOST_AREA) {
          KivadmError("Invalid IP Address");
          memset(options->host, 0, sizeof options->host);
        } else {
          snprintf(options->host, sizeof options->host, "%s", optarg);
        }
        break;
      case 'u':
        options->user = true;
        options->userName = optarg;
        break;
      case 'p':
        options->password = true;
        options->passwordText = optarg;
        break;
      case 'i':
        options->interactive = true;
        break;
      case 'S':
        break;
      case 'P':
        options->port = true;
        // The text is left empty with the port flag set, so RemoteKivadmHostPort later refuses the
        // run instead of falling back to the default port.
        if (strlen(optarg) >= REMOTE_KIVADM_PORT_AREA) {
          KivadmError("Invalid Port Number");
          memset(options->portText, 0, sizeof options->portText);
        } else {
          snprintf(options->portText, sizeof options->portText, "%s", optarg);
        }
        break;
      case 'd':
        // Tracing starts when the scan reaches -d, so options placed before it are read untraced.
        TraceLogSetLevel(TRACE_LEVEL_ALL);
        TraceLogSetComponent(0xFFFFFFFFu);
        TraceLogSetTarget(TRACE_TARGET_STDOUT);
        break;
      case 'v':
      case 'l':
      case 'L':
        break;
      default:
        KivadmError("Invalid option -%c specified", c);
        return KIVADM_INVALID_SYNTAX;
    }
  }
  return 0;
}

// Accepts 1 to 65535. Port 0 is refused only after it was stored, so the caller must not use *port
// when the answer is false.
bool validPort(const char* text, uint16_t* port) {
  if (text == nullptr || *text == '\0' || !StrIsUINT16(text)) return false;
  *port = StrToUINT16(text);
  return *port != 0;
}

// Prompts for the user name and the password: 0, or 1 with the message printed.
int promptCredentials(char* user, char* password) {
  KivadmPrintNoNewline("UserName: ");
  memset(user, 0, REMOTE_KIVADM_CREDENTIAL_AREA + 1);
  if (scanf("%255s", user) != 1) {
    KivadmPrint("");
    KivadmError("No username was entered");
    return KIVADM_FAILED;
  }
  if (strlen(user) >= REMOTE_KIVADM_CREDENTIAL_AREA) {
    KivadmError("Specified username is too long");
    return KIVADM_FAILED;
  }
  memset(password, 0, REMOTE_KIVADM_CREDENTIAL_AREA + 1);
  KivadmPrintNoNewline("Password: ");
  // Without this the pending line end could be taken as the Enter that finishes the password,
  // leaving it empty.
  getchar();  // the line end left after the user name
  size_t stored = 0;
  for (;;) {
    int c = getch();
    // End of input counts as Enter.
    if (c == EOF || c == 0 || c == '\r' || c == '\n') break;
    if (c == 8) {
      if (stored > 0) password[--stored] = '\0';
      continue;
    }
    // Up to REMOTE_KIVADM_CREDENTIAL_AREA characters are kept, one more than is allowed, so a full
    // count marks a password as too long. The extra byte of the buffer keeps the terminator
    // intact.
    if (stored < REMOTE_KIVADM_CREDENTIAL_AREA) password[stored++] = static_cast<char>(c);
  }
  KivadmPrint("");
  if (stored >= REMOTE_KIVADM_CREDENTIAL_AREA) {
    KivadmError("Specified password is too long");
    return KIVADM_FAILED;
  }
  return 0;
}

void loginFailureMessage(uint32_t result) {
  switch (result) {
    case XML_HTTP_LOGIN_REFUSED:
      KivadmError("Login failed.");
      break;
    case XML_HTTP_LOGIN_BAD_USER:
      KivadmError("Login failed - invalid username or password");
      break;
    case XML_HTTP_LOGIN_BAD_PASSWORD:
      KivadmError("Login failed - invalid password or password");
      break;
    default:
      KivadmError("Unable to login to KIV using the specified address");
      break;
  }
}

// The part of a run after the connection record was made.
uint32_t runConnected(XmlHttpConnection** connection, const RemoteOptions& options, const char* host, uint16_t port,
                      int words, char* wordv[], char* endpoint, char* line, char* output) {
  XmlHttpConnection* c = *connection;
  if (xmlHttpConnect(c, host, port, 1000) != XML_HTTP_OK) {
    const char* reason = xmlSslCertErrStr();
    // A certificate refusal with a known reason ends the run at once; any other connect failure
    // gets one more attempt after the wait.
    if (sslCertificateError(1, 0) == -1 && reason != nullptr) {
      KivadmPrint("Security Alert: Certificate is invalid - %s", reason);
      KivadmPrint("Kivadm not continuing execution of the command.");
      KivadmError("%s", kUnableToConnect);
      return KIVADM_FAILED;
    }
    OSSleep(kReconnectWaitMs);
    if (xmlHttpConnect(c, host, port, 1000) != XML_HTTP_OK) {
      KivadmError("%s", kUnableToConnect);
      return KIVADM_FAILED;
    }
  }
  uint32_t rc = xmlHttpDiscover(c, endpoint);
  if (rc == XML_HTTP_FORBIDDEN) {
    KivadmError("A proxy error occurred.  Please make sure your proxy is configured\ncorrectly and try again.");
    return KIVADM_FAILED;
  }
  if (rc != XML_HTTP_OK) {
    KivadmError("%s", kUnableToConnect);
    return KIVADM_FAILED;
  }
  // Set before the handlers run, and only once discovery has succeeded.
  remoteEndpoint = endpoint;

  char promptedUser[REMOTE_KIVADM_CREDENTIAL_AREA + 1];
  char promptedPassword[REMOTE_KIVADM_CREDENTIAL_AREA + 1];
  const char* user = options.userName;
  const char* password = options.passwordText;
  // Either -i alone or both -u and -p are accepted. The check follows the connect and discovery,
  // so a wrong mix is reported only when the controller could be reached.
  if (options.interactive && (options.user || options.password)) {
    KivadmError("-i may not be specified with -u or -p");
    return KIVADM_FAILED;
  }
  if (options.interactive) {
    uint32_t status = static_cast<uint32_t>(promptCredentials(promptedUser, promptedPassword));
    if (status != 0) return status;
    user = promptedUser;
    password = promptedPassword;
  } else if (!(options.user && options.password)) {
    KivadmPrint("-r requires -u and -p or -i to be specified");
    return KIVADM_FAILED;
  }

  // Joining before the login means that a line which does not fit fails before a session is
  // opened.
  if (RemoteKivadmJoinWords(words, wordv, line, REMOTE_KIVADM_LINE_AREA) != 0) return KIVADM_FAILED;

  // The characters decide only whether a wait line is shown: corp\admin gets one, admin does not.
  // The login call is the same for both.
  bool waitLine = strpbrk(user, "\\/@") != nullptr;
  if (waitLine) KivadmProgressShow("User authentication in progress.  Please wait...");
  rc = xmlHttpLogin(c, user, password);
  KivadmProgressClearLine();
  // In interactive mode password points at this array, so it must not be used after this point.
  memset(promptedPassword, 0, sizeof promptedPassword);
  if (rc != XML_HTTP_OK) {
    loginFailureMessage(rc);
    return KIVADM_FAILED;
  }

  // The first handler that does not decline ends the run with its own status, so table order
  // decides when two would accept the same words.
  for (const RemoteKivadmHandler* handler = remoteKivadmCommandTable; *handler != nullptr; ++handler) {
    uint32_t status = (*handler)(connection, words, wordv);
    if (status != KIVADM_REMOTE_DECLINED) return status;
  }

  std::string command = std::string("kivadm ") + line;
  // A command that the exec request cannot carry whole is refused here,
  // never sent cut.
  char* encoded = static_cast<char*>(calloc(XML_HTTP_COMMAND_AREA, 1));
  if (encoded == nullptr) {
    KivadmError("Failed to allocate memory");
    return KIVADM_FAILED;
  }
  // The encoded copy is a trial for size only, as special characters can make the text longer; the
  // plain command is what gets sent. The strict comparison leaves room for the terminator.
  bool fits = command.size() < XML_HTTP_COMMAND_AREA &&
              xmlHttpConvertSpecialCharacters(command.c_str(), encoded, XML_HTTP_COMMAND_AREA) == 0;
  free(encoded);
  if (!fits) {
    KivadmError("Command line too long");
    return KIVADM_FAILED;
  }
  // Starts as a failure, so the run does not report success unless the exchange stores a status of
  // 0.
  uint32_t commandStatus = 1;
  rc = xmlHttpSendCommand(c, command.c_str(), output, REMOTE_KIVADM_OUTPUT_AREA, &commandStatus);
  if (rc != XML_HTTP_OK) {
    RemoteCommandFailed(rc);
    return KIVADM_FAILED;
  }
  if (output[0] != '\0') KivadmPrint("%s", KivadmControllerTextForStdout(output).c_str());
  return commandStatus;
}

}  // namespace

void getopt2Reset(void) { g_position = 1; }

// Returns the next option letter, or -1 at the first word that is not an option, leaving optind
// there; "--" is stepped over first. An unknown letter is returned as itself with a null optarg,
// and the caller must refuse it. For -iP443 the first call returns i and moves g_position to 2;
// the second returns P with optarg "443".
int getopt2(int argc, char* argv[], const char* letters) {
  if (g_position == 1) {
    if (optind >= argc || argv[optind] == nullptr) return -1;
    const char* word = argv[optind];
    if (word[0] != '-' || word[1] == '\0') return -1;
    if (strcmp(word, "--") == 0) {
      ++optind;
      return -1;
    }
  }
  char* word = argv[optind];
  int c = static_cast<unsigned char>(word[g_position]);
  optopt = c;
  const char* known = c != ':' ? strchr(letters, c) : nullptr;
  bool wordEnds = word[g_position + 1] == '\0';
  if (known == nullptr || known[1] != ':') {
    optarg = nullptr;
    if (wordEnds) {
      ++optind;
      g_position = 1;
    } else {
      ++g_position;
    }
    return c;
  }
  if (!wordEnds) {
    optarg = word + g_position + 1;
    ++optind;
  } else {
    ++optind;
    // The following word is taken as the value even if it starts with a dash. With no word left
    // optarg is null, which readOptions reports.
    optarg = optind < argc ? argv[optind++] : nullptr;
  }
  g_position = 1;
  return c;
}

// With port text the remote string is the host as it stands, with no search for brackets or
// colons. Otherwise the port may come from the string itself, and the default applies when it
// names none. On a refusal host is left empty.
int RemoteKivadmHostPort(const char* remote, const char* portText, char* host, uint16_t* port) {
  memset(host, 0, REMOTE_KIVADM_HOST_AREA);
  *port = REMOTE_KIVADM_DEFAULT_PORT;
  if (portText != nullptr) {
    if (!validPort(portText, port)) {
      KivadmError("-P port number specified is invalid");
      return KIVADM_INVALID_SYNTAX;
    }
    snprintf(host, REMOTE_KIVADM_HOST_AREA, "%s", remote);
    return 0;
  }
  if (remote[0] == '[') {
    const char* close = strchr(remote, ']');
    if (close == nullptr) {
      KivadmError("Invalid IP address specified");
      return KIVADM_INVALID_SYNTAX;
    }
    // Brackets require a port: "[name]" alone is refused. Testing for the colon first keeps close
    // + 2 inside the string.
    if (close[1] != ':' || !validPort(close + 2, port)) {
      KivadmError("-r port number specified is invalid");
      return KIVADM_INVALID_SYNTAX;
    }
    snprintf(host, REMOTE_KIVADM_HOST_AREA, "%.*s", static_cast<int>(close - remote - 1), remote + 1);
    return 0;
  }
  const char* colon = strchr(remote, ':');
  // Exactly one colon separates host and port: "kiv1:8443" gives the 4 characters "kiv1" and port
  // 8443. Two or more colons are read as a bare IPv6 address, kept whole with the default port.
  if (colon != nullptr && strchr(colon + 1, ':') == nullptr) {
    if (!validPort(colon + 1, port)) {
      KivadmError("-r port number specified is invalid");
      return KIVADM_INVALID_SYNTAX;
    }
    snprintf(host, REMOTE_KIVADM_HOST_AREA, "%.*s", static_cast<int>(colon - remote), remote);
    return 0;
  }
  snprintf(host, REMOTE_KIVADM_HOST_AREA, "%s", remote);
  return 0;
}

int RemoteKivadmJoinWords(int count, char* words[], char* line, uint32_t size) {
  // The zero fill also supplies the terminator, since the loop below writes none.
  memset(line, 0, size);
  size_t length = 0;
  for (int i = 0; i < count; ++i) {
    const char* word = words[i];
    size_t wordLength = strlen(word);
    // The 4 covers a separating blank, two quotes and the terminator. With size 10, "set" and "a
    // b" just fit: 3 + 3 + 4 is 10, and the line takes 9 characters plus the terminator.
    if (length + wordLength + 4 > size) {
      KivadmError("Command line too long");
      return 1;
    }
    if (i > 0) line[length++] = ' ';
    // An empty word is written as a pair of quotes, so that it still counts as an argument in the
    // joined line.
    if (wordLength == 0) {
      memcpy(line + length, "\"\"", 2);
      length += 2;
    } else if (strchr(word, ' ') != nullptr) {
      line[length++] = '"';
      memcpy(line + length, word, wordLength);
      length += wordLength;
      line[length++] = '"';
    } else {
      memcpy(line + length, word, wordLength);
      length += wordLength;
    }
  }
  return 0;
}

// Answers 1 for transport kinds 0 and 1. With no legacy interface the answer is 0 and the run
// stays on the remote path.
int RemoteKivadmLegacyKIV(int argc, char* argv[]) {
  KIVADMXT_INTERFACE* legacy = kivadmxtGetInterface(KIVADMXT_SIGNATURE);
  if (legacy == nullptr) {
    TRACE_ASSERT();
    return 0;
  }
  uint32_t kind = 0;
  (void)legacy->kivadmxtGetTransportType(argc, argv, &kind);
  return kind <= 1 ? 1 : 0;
}

int RemoteKivadmMain(int argc, char* argv[], int* localMode) {
  *localMode = 0;
  if (RemoteKivadmLegacyKIV(argc, argv)) {
    KIVADMXT_INTERFACE* legacy = kivadmxtGetInterface(KIVADMXT_SIGNATURE);
    if (legacy == nullptr) {
      TRACE_ASSERT();
      return KIVADM_INVALID_SYNTAX;
    }
    return legacy->kivadmxtExecute(argc, argv);
  }

  RemoteOptions options;
  int status = readOptions(argc, argv, &options);
  if (status != 0) return status;
  // Without -r nothing has been contacted, and localMode tells the caller to run the command
  // locally.
  if (!options.remote) {
    *localMode = 1;
    return REMOTE_KIVADM_NO_REMOTE;
  }
  // Options without a subcommand print the banner and usage and succeed. Like version below, this
  // is answered before the host is parsed or a connection made.
  if (optind >= argc) {
    KivadmPrint("");
    printRule('=');
    KivadmShowVersionInfo();
    printRule('=');
    KivadmPrint("");
    RemoteKivadmUsage();
    KivadmPrint("");
    printRule('-');
    KivadmPrint("");
    return 0;
  }
  if (strcmp(argv[optind], "version") == 0) {
    KivadmPrint("");
    KivadmShowVersionInfo();
    KivadmPrint("");
    return 0;
  }
  char host[REMOTE_KIVADM_HOST_AREA];
  uint16_t port = 0;
  status = RemoteKivadmHostPort(options.host, options.port ? options.portText : nullptr, host, &port);
  if (status != 0) return status;
  TRACE_DEBUG("Remote host %s, port %u\n", host, port);

  XmlHttpConnection* connection = xmlHttpInit();
  if (connection == nullptr) {
    KivadmError("Failed to initialize transport");
    return KIVADM_FAILED;
  }
  char endpoint[XML_HTTP_ENDPOINT_AREA] = {};
  char* line = static_cast<char*>(calloc(REMOTE_KIVADM_LINE_AREA, 1));
  char* output = static_cast<char*>(calloc(REMOTE_KIVADM_OUTPUT_AREA, 1));
  uint32_t result;
  if (line == nullptr || output == nullptr) {
    KivadmError("Failed to allocate memory");
    result = KIVADM_FAILED;
  } else {
    // The connection goes by address because the handlers take it that way, so the cleanup below
    // works on whatever value the pointer then holds. At least one word is passed, as optind is
    // below argc here.
    result = runConnected(&connection, options, host, port, argc - optind, argv + optind, endpoint, line, output);
  }
  // Reached on success and failure alike; free accepts null, so one failed allocation needs no
  // case of its own.
  free(line);
  free(output);
  if (connection != nullptr && connection->sessionId[0] != '\0' && xmlHttpDeadlinePassed(connection)) {
    // The dead exchange's bytes are still owed: a logout would wait out a
    // deadline of its own for nothing.
    KivadmError("No whole reply from the KIV within the time of one exchange; the session is not logged out");
  } else {
    xmlHttpLogout(connection);
  }
  // Runs even when the logout was skipped, so the transport is still closed before its record is
  // released.
  xmlHttpDisconnect(connection);
  xmlHttpUninit(connection);
  // The endpoint array ends with this call, so the global pointer must not outlive it.
  remoteEndpoint = nullptr;
  return static_cast<int>(result);
}
