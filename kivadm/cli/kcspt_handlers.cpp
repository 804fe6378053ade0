// Pass-through command handlers: with the controller's command middleware
// present, these subcommands are handed to the controller as command texts,
// and certificate, key and CSR files move over the pass-through file channel
// right before (uploads) or after (downloads) the text that names them.
#include <argtable2.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/kcspt_handlers.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "common/readopen.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "kivcommon/textcommand.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"
#include "ipmi/table/ipmi_kind.h"

namespace {

// Printed by forward in place of the controller's answer when that answer says the subcommand is
// unknown.
const char kOldFirmware[] =
    "The current firmware version does not support this sub command.\n For more information, see the KIVADM Command "
    "Line Reference Guide";
const char kResetMessage[] =
    "Certificate successfully uploaded to the KIV. The KIV will now reset\nto enable the new certificate and may be "
    "offline temporarily.";
const char kUploadedMessage[] = "Certificate successfully uploaded to the KIV.";

// The largest file the channel carries (its lengths travel in 16 bits).
constexpr uint32_t kMaxFile = 65535;

// The command, answer and file buffers of one call; false (after the
// message) when memory is short.
struct Buffers {
  // Holds the command text; sized for the limit that the formatting calls are given.
  std::vector<char> command;
  // Receives the controller's answer, and stays separate from the file so that an answer can still
  // be shown after a transfer.
  std::vector<char> answer;
  // Holds one file at a time. An upload with a key reuses it for both files, one after the other.
  std::vector<uint8_t> file;
  // Must succeed before the buffers are used. Everything is zero-filled, so the answer starts as
  // an empty text and a received file is followed by zeros. Handlers that move no file pass 0.
  bool take(size_t fileSize) {
    try {
      command.assign(KIVADM_TEXT_COMMAND_BUFFER, 0);
      answer.assign(KIV_MW_REPLY_BUFFER_SIZE, 0);
      file.assign(fileSize, 0);
      return true;
    } catch (...) {
      KivadmError("%s", KIVADM_ALLOC_TEXT);
      return false;
    }
  }
};

using Options = KivadmInitTable;

// The table is checked before it is parsed, because argtable2 must not be handed entries that
// could not be allocated.
bool parsed(Options& o, int argc, char* argv[]) { return o.built() && arg_parse(argc, argv, o.table) == 0; }

// Works for flag, number and text options alike: the argtable2 structures used here all start with
// the header followed by the count, so reading the count through arg_int is valid for each of
// them.
int has(void* option) { return static_cast<arg_hdr*>(option) != nullptr && static_cast<arg_int*>(option)->count > 0; }

// A one-byte option value: false when given outside 0-255.
bool byteValue(void* option, int* value) {
  auto* o = static_cast<arg_int*>(option);
  // An absent option leaves the value alone, so what the caller put there is the default: -1 for
  // the CSR type, 1 for the encryption kind.
  if (o->count == 0) return true;
  if (o->ival[0] < 0 || o->ival[0] > 255) return false;
  *value = o->ival[0];
  return true;
}

// The first value of a text option. Handlers call it only once they know the option was given.
const char* text(void* option) { return static_cast<arg_str*>(option)->sval[0]; }

uint32_t syntax() { return KivadmSyntaxError(); }

// True when a command text names a PIN: such a text is never traced.
bool holdsPin(const char* command) {
  // The option has to stand as a word of its own: "-t 3 -p 1234" matches, while "-pin" or "x-p"
  // does not. After a miss the search goes on two characters further, so later words are still
  // examined.
  for (const char* p = command; (p = std::strstr(p, "-p")) != nullptr; p += 2)
    if ((p == command || p[-1] == ' ') && (p[2] == '\0' || p[2] == ' ')) return true;
  return false;
}

// All command texts of these handlers pass through here, which keeps the PIN check in one place.
// Call KivMwProcessCmd directly elsewhere and a PIN could reach the trace. The answer must have
// room for a full reply.
uint32_t exchange(const char* command, char* answer) {
  if (holdsPin(command))
    TRACE_DEBUG("sending a command text that holds a PIN\n");
  else
    TRACE_DEBUG("sending \"%s\"\n", command);
  uint32_t status = KivMwProcessCmd(command, answer);
  TRACE_DEBUG("KcsPtCommandStatus %u\n", status);
  return status;
}

// The controller can refuse a command although the exchange itself succeeded with status 0, so the
// answer text has to be searched as well.
bool refused(const char* answer) { return std::strstr(answer, "ERROR: ") != nullptr; }

// A local file read whole into the buffer: 0, or 1 after its message.
uint32_t readLocalFile(const char* path, std::vector<uint8_t>& buffer, uint32_t* length, const char* tooBig) {
  // The buffer may still hold the certificate when the key is read. Clearing it keeps the rest of
  // a longer first file from staying behind a shorter second one.
  std::fill(buffer.begin(), buffer.end(), 0);
  // Without waiting on a FIFO that no process writes (refused as unreadable).
  int first = -1;
  int fd = kivfile::OpenForReading(path, &first);
  if (fd < 0) {
    if (errno == ENXIO || errno == EBADF) {
      KivadmError("Unable to open specified file for reading.\nThe file %s cannot be read: %s.", path,
                  kivfile::OpenForReadingError(errno));
    } else {
      KivadmError("Specified file %s does not exist.", path);
    }
    return KIVADM_FAILED;
  }
  // A pipe's writer has the run's input bound to deliver the file.
  size_t n = 0;
  // The open may already have taken one byte from the file. It belongs at the front; without it
  // the contents would be shifted and one byte short. The buffer must therefore not be empty.
  if (first >= 0) buffer[n++] = static_cast<uint8_t>(first);
  // Set once before the loop, so the bound covers the whole file and is not renewed by each piece
  // that arrives.
  const int64_t deadline = kivfile::InputDeadline();
  int error = 0;
  // A read may deliver only part of the file, so reading goes on until the end of the file, an
  // error or a full buffer.
  while (n < buffer.size()) {
    ssize_t got = kivfile::ReadWithin(fd, buffer.data() + n, buffer.size() - n, deadline);
    // Saved at once, because close may overwrite errno before the message is made.
    if (got < 0) error = errno;
    if (got <= 0) break;
    n += static_cast<size_t>(got);
  }
  close(fd);
  if (error != 0) {
    KivadmError("Unable to open specified file for reading.\nThe file %s cannot be read: %s.", path,
                kivfile::OpenForReadingError(error));
    return KIVADM_FAILED;
  }
  // A file of exactly 65535 bytes passes. A longer one is noticed only if the buffer holds more
  // than that, since reading stops when it is full. The length is left unset on each failure.
  if (n > kMaxFile) {
    KivadmError("%s", tooBig);
    return KIVADM_FAILED;
  }
  *length = uint32_t(n);
  return KIVADM_SUCCESS;
}

// Writes a received text up to its first NUL: 0, 1 when the file cannot be
// opened (openMessage), 2 when the write fails (writeMessage).
int writeReceived(const char* path, const std::vector<uint8_t>& data, const char* openMessage,
                  const char* writeMessage) {
  int rc = KivadmWriteText(path, reinterpret_cast<const char*>(data.data()), data.size());
  if (rc != 0) KivadmError("%s", rc == 1 ? openMessage : writeMessage);
  return rc;
}

// The controller's answer on standard output.
void showAnswer(const char* answer) { KivadmPrintControllerText(answer); }

// The answer of a handler's command: 0 to go on, else the handler's status
// (a refusal's text printed).
uint32_t judge(uint32_t status, const char* answer) {
  // A failed exchange is passed on without a message, unlike in forward, which prints one. Only a
  // refusal is shown here, and it becomes KIVADM_FAILED.
  if (status != 0) return status;
  if (refused(answer)) {
    showAnswer(answer);
    return KIVADM_FAILED;
  }
  return KIVADM_SUCCESS;
}

// The forwarded command's answer, shown as the generic forwards show it.
uint32_t forward(const char* command, char* answer) {
  // Used where the command line or a help request goes to the controller without a file. There are
  // three outcomes: a failed exchange prints the text for its status, an unknown subcommand prints
  // the firmware hint, and anything else prints the answer itself.
  uint32_t status = exchange(command, answer);
  if (status != 0) {
    KivadmError("%s", KcsPtCommandStatusMessage(status));
    return status;
  }
  // Tested before the answer is shown, so the user gets the hint in its place and not both.
  if (std::strstr(answer, "Invalid subcommand specified") != nullptr) {
    KivadmError("%s", kOldFirmware);
    return KIVADM_FAILED;
  }
  showAnswer(answer);
  // A refusal has already been shown as part of the answer; here it only changes the return code.
  return refused(answer) ? KIVADM_FAILED : KIVADM_SUCCESS;
}

void eraseWaitingLine() { KivadmConfigClearProgress(); }

}  // namespace

// Turns a nonzero exchange status into user text. The results are literals, so they need no
// release.
const char* KcsPtCommandStatusMessage(uint32_t status) {
  switch (status) {
    case 11:
    case 192:
      return "Unable to perform requested operation";
    case 193:
      return "The specified subcommand is not supported in the interface that is \ncurrently being used";
    case 255:
      return "Failed to perform the requested operation";
    default:
      return "Unknown error occurred";
  }
}

// Needs at least one word to send. If the words cannot be joined within the text limit, the call
// ends as a syntax error and nothing is sent.
uint32_t KcsPtGenericHandler(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr || argc < 1) return syntax();
  Buffers b;
  if (!b.take(0)) return KIVADM_FAILED;
  if (!KivadmTextCommandJoin(b.command.data(), b.command.size(), KIVADM_TEXT_COMMAND_MAX, argc, argv)) return syntax();
  return forward(b.command.data(), b.answer.data());
}

// The help text comes from the controller: for "getled" the text sent is "help getled". The answer
// is treated like that of any forwarded command.
uint32_t KcsPtGenericHelpHandler(KivadmExecutionContext* context, const char* name) {
  if (context == nullptr || name == nullptr) return syntax();
  Buffers b;
  if (!b.take(0)) return KIVADM_FAILED;
  if (!KivadmTextCommandFormat(b.command.data(), b.command.size(), KIVADM_TEXT_COMMAND_MAX, "help %s", name))
    return syntax();
  return forward(b.command.data(), b.answer.data());
}

uint32_t KcsPtGetledHelp(KivadmExecutionContext* context) { return KcsPtGenericHelpHandler(context, "getled"); }

uint32_t KcsPtSetledHelp(KivadmExecutionContext* context) { return KcsPtGenericHelpHandler(context, "setled"); }

uint32_t KcsPtGetversionHelp(KivadmExecutionContext* context) { return KcsPtGenericHelpHandler(context, "getversion"); }

uint32_t KcsPtGetwexversionHelp(KivadmExecutionContext* context) {
  return KcsPtGenericHelpHandler(context, "getwexversion");
}

uint32_t KcsPtSslencryptionstrengthHelp(KivadmExecutionContext* context) {
  return KcsPtGenericHelpHandler(context, "sslencryptionstrength");
}

uint32_t KcsPtSslkeyuploadHelp(KivadmExecutionContext* context) {
  return KcsPtGenericHelpHandler(context, "sslkeyupload");
}

uint32_t KcsPtSslresetcfgHelp(KivadmExecutionContext* context) {
  return KcsPtGenericHelpHandler(context, "sslresetcfg");
}

// Fills the caller's table, which needs at least five places. The handler reads the options by
// these positions, so reordering them here means changing the handler too.
void KcsPtSslcsrgenInit(void** table) {
  table[0] = arg_lit0("g", nullptr, "generate a CSR");
  table[1] = arg_str0("f", nullptr, "<file>", "download the CSR into a file");
  table[2] = arg_lit0("s", nullptr, "show the CSR status");
  table[3] = arg_int0("t", nullptr, "<type>", "CSR type");
  table[4] = arg_end(20);
}
// The number must equal the entries set by the matching init function; a smaller one would leave
// entries unreleased, a larger one would reach past them.
void KcsPtSslcsrgenUninit(void** table) { arg_freetable(table, 5); }

// Used by sslkeyupload as well as sslcertupload, so a change of position or option affects both.
void KcsPtSslcertuploadInit(void** table) {
  table[0] = arg_str0("f", nullptr, "<file>", "certificate file");
  table[1] = arg_str0("k", nullptr, "<privatekeyfile>", "private key file");
  table[2] = arg_int0("t", nullptr, "<type>", "certificate type");
  table[3] = arg_int0("e", nullptr, "<encrypt>", "encryption kind");
  table[4] = arg_str0("p", nullptr, "<pin>", "PIN of a PKCS#12 certificate");
  table[5] = arg_end(20);
}
void KcsPtSslcertuploadUninit(void** table) { arg_freetable(table, 6); }

void KcsPtSslcertdownloadInit(void** table) {
  table[0] = arg_str0("f", nullptr, "<file>", "target file");
  table[1] = arg_int0("t", nullptr, "<type>", "certificate type");
  table[2] = arg_end(20);
}
void KcsPtSslcertdownloadUninit(void** table) { arg_freetable(table, 3); }

uint32_t KcsPtSslcsrgen(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) return syntax();
  Options o(KcsPtSslcsrgenInit, KcsPtSslcsrgenUninit);
  if (!parsed(o, argc, argv)) return syntax();
  bool generate = has(o.table[0]), fetch = has(o.table[1]), status = has(o.table[2]);
  // Stands for "no -t given": the value cannot come from the command line, where only 0 to 255 is
  // accepted.
  int type = -1;
  if (!byteValue(o.table[3], &type)) return syntax();
  // At least one of -g, -f and -s is needed. -s must stand alone, while -g and -f may be combined
  // to generate and download in one call.
  if ((!generate && !fetch && !status) || (status && (generate || fetch))) return syntax();
  Buffers b;
  if (!b.take(KIV_MW_REPLY_BUFFER_SIZE)) return KIVADM_FAILED;
  char typeWords[16] = "";
  // Stays empty without -t, so the same format works in all three commands. The longest form, " -t
  // 255", is seven characters and fits.
  if (type >= 0) std::snprintf(typeWords, sizeof typeWords, " -t %d", type);
  char* command = b.command.data();
  char* answer = b.answer.data();
  if (status) {
    KivadmTextCommandFormat(command, b.command.size(), KIVADM_TEXT_COMMAND_MAX, "sslcsrgen -s%s", typeWords);
    uint32_t rc = judge(exchange(command, answer), answer);
    if (rc == KIVADM_SUCCESS && answer[0] != '\0') showAnswer(answer);
    return rc;
  }
  if (generate) {
    KivadmProgressShow("%s", "Generating CSR. Please wait...");
    KivadmTextCommandFormat(command, b.command.size(), KIVADM_TEXT_COMMAND_MAX, "sslcsrgen -g%s", typeWords);
    uint32_t rc = exchange(command, answer);
    if (rc != 0) return rc;
    // Erased before the answer is judged, so that a refusal is not printed onto the waiting line.
    eraseWaitingLine();
    if ((rc = judge(rc, answer)) != KIVADM_SUCCESS) return rc;
    // With -f the answer to the generation is not shown; control goes on to the download below.
    if (!fetch) {
      if (answer[0] != '\0') showAnswer(answer);
      return KIVADM_SUCCESS;
    }
  }
  // Reached only with -f: the status request and a plain -g have both returned by now.
  const char* path = text(o.table[1]);
  TRACE_DEBUG("CSR target file %s\n", path);
  // The controller is told the fixed name "csrfile". The user's own path stays local and is used
  // only for writing the result.
  KivadmTextCommandFormat(command, b.command.size(), KIVADM_TEXT_COMMAND_MAX, "sslcsrgen -f csrfile%s", typeWords);
  uint32_t rc = judge(exchange(command, answer), answer);
  if (rc != KIVADM_SUCCESS) return rc;
  // Fetched only after the controller accepted the command. No received length is asked for: the
  // buffer was zero-filled, and the text is written up to its first NUL.
  rc = KcsPtReceiveFile(b.file.data(), KCS_PT_FILE_CSR, uint32_t(b.file.size()), nullptr);
  if (rc != 0) return rc;
  if (writeReceived(path, b.file, "Unable to open file for writing.", "Unable to write to specified file") != 0)
    return KIVADM_FAILED;
  KivadmPrint("%s", generate ? "CSR generated and downloaded from KIV successfully"
                             : "CSR file downloaded from KIV successfully");
  return KIVADM_SUCCESS;
}

namespace {

// A PIN travels as one word: no blank and no control character.
bool pinAllowed(const char* pin) {
  // The bytes are read as unsigned, so characters from 0x80 upward are not mistaken for negative
  // values below 0x20. A blank would split the command text: "12 34" would arrive as two words.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pin); *p; ++p)
    if (*p <= 0x20 || *p == 0x7F) return false;
  // The loop stops at the first character of an empty PIN, so the emptiness test is made here, on
  // the untouched start.
  return *pin != '\0';
}

}  // namespace

// Checks the options, sends the certificate and then the key, and finally the command that puts
// them to use. The files must go first, because the command only names them.
uint32_t KcsPtSslcertupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) return syntax();
  TRACE_DEBUG("sslcertupload over the pass-through channel\n");
  Options o(KcsPtSslcertuploadInit, KcsPtSslcertuploadUninit);
  if (!parsed(o, argc, argv)) return syntax();
  if (!has(o.table[0])) return KIVADM_INVALID_SYNTAX;
  if (!has(o.table[2])) {
    KivadmError("%s", "Invalid syntax. Certificate type (-t) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Without -e the encryption kind stays 1. The type must be 1 to 4; it later decides the form of
  // the command and the closing message.
  int type = 0, encryption = 1;
  if (!byteValue(o.table[2], &type) || !byteValue(o.table[3], &encryption) || type < 1 || type > 4) return syntax();
  bool withPin = has(o.table[4]);
  if (withPin && !pinAllowed(text(o.table[4]))) return syntax();
  Buffers b;
  if (!b.take(KIV_MW_REPLY_BUFFER_SIZE)) return KIVADM_FAILED;
  uint32_t length = 0;
  uint32_t rc = readLocalFile(text(o.table[0]), b.file, &length, "Certificate file is too big.");
  if (rc != KIVADM_SUCCESS) return rc;
  // Has to be finished before the key is read, because both files use the same buffer.
  if ((rc = KcsPtSendFile(b.file.data(), KCS_PT_FILE_CERTIFICATE, length, nullptr)) != 0) return rc;
  bool withKey = has(o.table[1]);
  if (withKey) {
    rc = readLocalFile(text(o.table[1]), b.file, &length, "Certificate key file is too big.");
    if (rc != KIVADM_SUCCESS) return rc;
    if ((rc = KcsPtSendFile(b.file.data(), KCS_PT_FILE_PRIVATE_KEY, length, nullptr)) != 0) return rc;
  }
  char* command = b.command.data();
  size_t size = b.command.size();
  // Types 1 and 2 name the key file and ignore -e and -p. Types 3 and 4 send the encryption kind
  // instead, and need a PIN when it is 2.
  if (type <= 2) {
    KivadmTextCommandFormat(command, size, KIVADM_TEXT_COMMAND_MAX, "sslcertupload -f sslcertfile%s -t %d",
                            withKey ? " -k pvtkeyfile" : "", type);
  } else if (encryption == 2) {
    if (!withPin) {
      KivadmError("%s", "Pin not specified for PKCS12 certificate");
      return KIVADM_INVALID_SYNTAX;
    }
    // The result is checked here and not for the other forms, because the PIN has no length limit
    // of its own. The others hold fixed words and small numbers.
    if (!KivadmTextCommandFormat(command, size, KIVADM_TEXT_COMMAND_MAX,
                                 "sslcertupload -f sslcertfile -e %d -t %d -p %s", encryption, type, text(o.table[4])))
      return syntax();
  } else {
    KivadmTextCommandFormat(command, size, KIVADM_TEXT_COMMAND_MAX, "sslcertupload -f sslcertfile -e %d -t %d",
                            encryption, type);
  }
  rc = judge(exchange(command, b.answer.data()), b.answer.data());
  if (rc != KIVADM_SUCCESS) return rc;
  // Selects the message only; nothing here starts a reset. For KIV type 1 just certificate type 1
  // announces it, otherwise types 1, 3 and 4 do. Type 2 never does.
  bool reset = getKivType() == 1 ? type == 1 : (type == 1 || type == 3 || type == 4);
  KivadmPrint("%s", reset ? kResetMessage : kUploadedMessage);
  return KIVADM_SUCCESS;
}

// Takes the same options as sslcertupload, so -k, -e and -p are accepted by the parser but not
// looked at.
uint32_t KcsPtSslkeyupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) return syntax();
  Options o(KcsPtSslcertuploadInit, KcsPtSslcertuploadUninit);
  if (!parsed(o, argc, argv)) return syntax();
  // A missing -f is answered with a status of its own and no message, while a missing -t below
  // prints one.
  if (!has(o.table[0])) return KIVADM_REMOTE_DECLINED;
  if (!has(o.table[2])) {
    KivadmError("%s", "Invalid syntax. SSL key type (-t) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  int type = 0;
  if (!byteValue(o.table[2], &type)) return syntax();
  Buffers b;
  if (!b.take(KIV_MW_REPLY_BUFFER_SIZE)) return KIVADM_FAILED;
  uint32_t length = 0;
  uint32_t rc = readLocalFile(text(o.table[0]), b.file, &length, "Certificate key file is too big.");
  if (rc != KIVADM_SUCCESS) return rc;
  TRACE_DEBUG("sending the key file (%u bytes)\n", length);
  // The key goes over before the command text, as in sslcertupload, and the command is not sent if
  // the transfer fails.
  if ((rc = KcsPtSendFile(b.file.data(), KCS_PT_FILE_PRIVATE_KEY, length, nullptr)) != 0) return rc;
  KivadmTextCommandFormat(b.command.data(), b.command.size(), KIVADM_TEXT_COMMAND_MAX,
                          "sslkeyupload -f sslcertfile -t %d", type);
  rc = judge(exchange(b.command.data(), b.answer.data()), b.answer.data());
  if (rc != KIVADM_SUCCESS) return rc;
  // Other types finish with success too, but print nothing.
  if (type == 1) KivadmPrint("%s", "SSL key successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

// The reverse of the uploads: the command goes first, and the file is fetched only once the
// controller has accepted it.
uint32_t KcsPtSslcertdownload(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) return syntax();
  Options o(KcsPtSslcertdownloadInit, KcsPtSslcertdownloadUninit);
  if (!parsed(o, argc, argv)) return syntax();
  // Tested before -f, so a call with neither option gets the message about the type.
  if (!has(o.table[1])) {
    KivadmError("%s", "Subcommand requires certificate type to be specified (-t)");
    return KIVADM_INVALID_SYNTAX;
  }
  if (!has(o.table[0])) {
    KivadmError("%s", "Invalid syntax. Both -f and -t must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  int type = 0;
  if (!byteValue(o.table[1], &type)) return syntax();
  Buffers b;
  if (!b.take(KIV_MW_REPLY_BUFFER_SIZE)) return KIVADM_FAILED;
  KivadmTextCommandFormat(b.command.data(), b.command.size(), KIVADM_TEXT_COMMAND_MAX,
                          "sslcertdownload -f sslcertfile -t %d", type);
  char* answer = b.answer.data();
  uint32_t rc = judge(exchange(b.command.data(), answer), answer);
  if (rc != KIVADM_SUCCESS) return rc;
  // A failed transfer returns before the target is opened, so an existing local file is left as it
  // was.
  if ((rc = KcsPtReceiveFile(b.file.data(), KCS_PT_FILE_CERTIFICATE, uint32_t(b.file.size()), nullptr)) != 0) return rc;
  if (writeReceived(text(o.table[0]), b.file, "Unable to open specified certificate file for writing",
                    "Unable to write to specified file") != 0)
    return KIVADM_FAILED;
  // Shown last, so the controller's text does not appear when the file could not be received or
  // written.
  if (answer[0] != '\0') showAnswer(answer);
  return KIVADM_SUCCESS;
}
