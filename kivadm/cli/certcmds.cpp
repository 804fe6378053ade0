// Certificate and key commands through the in-process object model: web
// server and directory-service CA certificates, the web server's private
// key, user and user CA certificates, the Kerberos keytab, public SSH keys of
// users and certificate signing requests. Each handler checks its options,
// writes one name/value argument text and invokes a method of a managed
// class; the providers do the work.
#include <argtable2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "accessors/accessor_status.h"
#include "cli/certcmds.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"

namespace {

const char kRefused[] = KIVADM_UNABLE_TO_PERFORM_TEXT;
const char kNotOnInterface[] = "The specified option is not supported with the interface being used.";
const char kBothFT[] = "Invalid syntax. Both -f and -t must be specified.";
const char kBadType[] = "Invalid certificate type specified with -t option.";
const char kBadIndex[] = "Invalid index value. Only index values 1 - 16 are permitted.";

const char kCertClass[] = "OEM_ORVO_Certificate";
const char kSshClass[] = "OEM_ORVO_PKSSH";
const char kCsrClass[] = "OEM_ORVO_CSR";
const char kKivClass[] = "OEM_ORVO_KIV";

constexpr uint32_t kViewOutput = 65536, kSshViewOutput = 5125, kCsrPollOutput = 512;
// The SSH size has to hold the longest accepted key text next to its other pairs:
// "UserIndex=16,KeyIndex=4,KeyText=" is 32 characters, and 1025 more for the key make 1057, well
// below 2048. Raising kMaxKeyText needs this sum checked again, or formatArguments starts to
// refuse keys that the length test lets through.
constexpr size_t kArguments = 256, kSshArguments = 2048;
constexpr size_t kMaxKeyText = 1025;
// Together with kCsrPollMs this bounds the wait for a generated CSR: 60 polls with a 1000 ms sleep
// before each give about one minute, plus the time of the calls.
constexpr int kCsrPolls = 60;
constexpr uint32_t kCsrPollMs = 1000;

// Interface bits on which the file-taking forms are not offered.
constexpr uint32_t kNoFileInterfaces = 8 | 16 | 32;
// The interface whose file names are fixed paths of the controller.
constexpr uint32_t kFixedPathInterface = 2;

uint32_t syntax() { return KivadmSyntaxError(); }

// Prints the message through "%s", so a percent sign in it is not read as a format, and hands back
// the status so that a handler can end in one return statement. Without a second argument the
// result is KIVADM_INVALID_SYNTAX, which is therefore also what a provider's refusal returns
// through judge.
uint32_t fail(const char* message, uint32_t status = KIVADM_INVALID_SYNTAX) {
  KivadmError("%s", message);
  return status;
}

using Options = KivadmInitTable;

// The count of an option (flags, integers and texts share its place).
int given(void* option) { return static_cast<arg_lit*>(option)->count; }
// Reads the first parsed value without looking at the count, so callers test given() first; the
// same holds for text(). The casts must match the kind of entry the Init function put at that
// place in the table.
int integer(void* option) { return static_cast<arg_int*>(option)->ival[0]; }
const char* text(void* option) { return static_cast<arg_str*>(option)->sval[0]; }

// The common start of a handler: a null context or argv (2), fewer words
// than `fewest` (the syntax message, 2), an option table that could not be
// built (2) or does not parse (the syntax message, 2). 0 to go on.
uint32_t begin(const KivadmExecutionContext* context, int argc, char* argv[], int fewest, Options& o) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // argc counts the command word too, because arg_parse skips argv[0]. A minimum of 3 thus means
  // the command, one option and its value, as in "krbkeytabupload -f file".
  if (argc < fewest) return syntax();
  // Has to come before arg_parse, which walks the table entries and needs all of them allocated.
  if (!o.built()) return KIVADM_INVALID_SYNTAX;
  // arg_parse returns the number of errors it found, so anything but 0 is a command line that does
  // not fit the table.
  if (arg_parse(argc, argv, o.table) != 0) return syntax();
  return KIVADM_SUCCESS;
}

// A type or index passed on as one byte.
bool oneByte(void* option) { return given(option) == 0 || (integer(option) >= 0 && integer(option) <= 255); }

// A value placed into the argument text may not change its structure.
bool pairValueAllowed(const char* value) { return KivadmIsListValue(value) != 0; }

// Formats an argument text into a buffer of `size` bytes: false when it does
// not fit.
bool formatArguments(std::string& out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// vsnprintf returns the length the whole text would need, which is how truncation is noticed: with
// size 256 a text of 255 characters fits beside its terminator, one of 256 is refused. On refusal
// out keeps its old content, so a cut argument text cannot reach a provider.
bool formatArguments(std::string& out, size_t size, const char* format, ...) {
  std::vector<char> buffer(size, 0);
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer.data(), size, format, ap);
  va_end(ap);
  if (n < 0 || size_t(n) >= size) return false;
  out.assign(buffer.data(), size_t(n));
  return true;
}

// The file name sent for the -f value: a fixed controller path on the
// interface that asks for one; the value itself otherwise, when it fits a
// name/value pair.
bool fileName(const KivadmExecutionContext* context, const char* value, const char* fixedPath, std::string& out) {
  // On this interface the typed name is not looked at here; the caller's fixed path replaces it.
  // With "-f my.cer" a server certificate upload sends FileName=/fwupd/sslcertupload.tmp, while
  // other interfaces send FileName=my.cer.
  if (context->interfaceWord == kFixedPathInterface) {
    out = fixedPath;
    return true;
  }
  if (value == nullptr || *value == '\0' || !pairValueAllowed(value)) return false;
  out = value;
  return true;
}

// Two separate results: status says whether the object manager carried out the call, rc is what
// the method itself returned. The handlers give meaning to a particular rc only after they have
// seen status 0.
struct MethodResult {
  CIM_STATUS status;
  uint32_t rc;
};

// Both fields start at 0, so rc stays defined even if the call ends before the method sets it. A
// method without an output text leaves outputSize and output at their defaults, 0 and null.
MethodResult invoke(KivadmExecutionContext* context, const char* className, const char* method, const char* arguments,
                    uint32_t outputSize = 0, char* output = nullptr) {
  MethodResult r{0, 0};
  r.status = KivadmInvoke(context, className, method, arguments ? arguments : "", outputSize, output, &r.rc);
  return r;
}

// The common judgement of a method call: 0 on success, else the status after
// its message (refusedMessage for a refusal).
uint32_t judge(const MethodResult& r, const char* refusedMessage = kRefused) {
  // Tested before the general case so that a lack of rights gets its own message and status rather
  // than the refusal text. Handlers that give a certain rc a text of its own must look at it
  // before calling judge, since judge turns every nonzero rc into the same refusal.
  if (r.status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (r.status != 0 || r.rc != 0) {
    TRACE_ERROR("CIM_STATUS = %u, rc = %u\n", r.status, r.rc);
    return fail(refusedMessage);
  }
  return KIVADM_SUCCESS;
}

// A zero-filled buffer for a provider's text. The fill matters: if the provider succeeds without
// writing, the buffer reads as an empty string. A failed allocation is caught in the constructor
// and shows as ok == false, so a handler must test ok before it touches bytes and can answer with
// a status instead of an exception.
struct Output {
  std::vector<char> bytes;
  bool ok = false;
  explicit Output(size_t n) {
    try {
      bytes.assign(n, 0);
      ok = true;
    } catch (...) {
    }
  }
};

// Must run before anything else is printed once the waiting line is up, or the next message lands
// on that line.
void eraseWaitingLine() { KivadmConfigClearProgress(); }

}  // namespace

// ---------------------------------------------------------------- option tables

void KivadmUsercertviewInit(void** t) {
  // The handler addresses the options by these positions, so the order here and the o.table[n]
  // indexes in KivadmUsercertview have to change together. The options are declared optional even
  // where the handler demands them; that way a missing one gets the handler's specific message
  // instead of a parse error.
  t[0] = arg_int0("t", nullptr, "<type>", "type of certificate");
  t[1] = arg_int0("i", nullptr, "<index>", "index number of user");
  t[2] = arg_lit0("A", nullptr, "do not display headers");
  // The closing entry marks the end of the table for arg_parse and keeps up to 20 parse errors.
  t[3] = arg_end(20);
}
// The count includes the arg_end entry: three options and the end make 4. An option added to the
// Init function needs this number raised too, or the last entry is not freed.
void KivadmUsercertviewUninit(void** t) { arg_freetable(t, 4); }

void KivadmSslcertviewInit(void** t) {
  t[0] = arg_int0("t", nullptr, "<type>", "type of certificate");
  t[1] = arg_lit0("A", nullptr, "do not display headers");
  t[2] = arg_end(20);
}
void KivadmSslcertviewUninit(void** t) { arg_freetable(t, 3); }

// Here -t is a text, the key itself, and not the numeric type it is in the certificate commands.
// -k is a string as well, because it takes the word "all" besides a number.
void KivadmSshpkauthInit(void** t) {
  t[0] = arg_lit0("v", nullptr, "view key");
  t[1] = arg_lit0("d", nullptr, "delete key");
  t[2] = arg_int0("i", nullptr, "<userindex>", "index for the user");
  t[3] = arg_str0("k", nullptr, "<keyindex>", "key index");
  t[4] = arg_str0("t", nullptr, "<text>", "key text");
  t[5] = arg_str0("f", nullptr, "<file>", "key file");
  t[6] = arg_end(20);
}
void KivadmSshpkauthUninit(void** t) { arg_freetable(t, 7); }

void KivadmKrbkeytabuploadInit(void** t) {
  t[0] = arg_str0("f", nullptr, "<file>", "keytab file");
  t[1] = arg_end(20);
}
void KivadmKrbkeytabuploadUninit(void** t) { arg_freetable(t, 2); }

// The positions differ from the view table: -f comes first, so type and index are at 1 and 2 here
// but at 0 and 1 in KivadmUsercertviewInit.
void KivadmUsercertuploadInit(void** t) {
  t[0] = arg_str0("f", nullptr, "<file>", "certificate file");
  t[1] = arg_int0("t", nullptr, "<type>", "type of certificate");
  t[2] = arg_int0("i", nullptr, "<index>", "index number of user");
  t[3] = arg_end(20);
}
void KivadmUsercertuploadUninit(void** t) { arg_freetable(t, 4); }

void KivadmSslcsrgenInit(void** t) {
  t[0] = arg_lit0("g", nullptr, "generate a CSR");
  t[1] = arg_str0("f", nullptr, "<file>", "download the CSR");
  t[2] = arg_lit0("s", nullptr, "CSR status");
  t[3] = arg_end(20);
}
void KivadmSslcsrgenUninit(void** t) { arg_freetable(t, 4); }

void KivadmSslcertdownloadInit(void** t) {
  t[0] = arg_str0("f", nullptr, "<file>", "target file");
  t[1] = arg_int0("t", nullptr, "<type>", "type of certificate");
  t[2] = arg_end(20);
}
void KivadmSslcertdownloadUninit(void** t) { arg_freetable(t, 3); }

// Shared by KivadmSslcertupload and KivadmSslkeyupload; a change to the positions or the end count
// affects both handlers.
void KivadmSslcertuploadInit(void** t) {
  t[0] = arg_str0("f", nullptr, "<file>", "source file");
  t[1] = arg_int0("t", nullptr, "<type>", "type of certificate or key");
  t[2] = arg_end(20);
}
void KivadmSslcertuploadUninit(void** t) { arg_freetable(t, 3); }

// ---------------------------------------------------------------- views

uint32_t KivadmUsercertview(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmUsercertviewInit, KivadmUsercertviewUninit);
  if (uint32_t rc = begin(context, argc, argv, 2, o)) return rc;
  // The order of the checks picks the message when several things are wrong: "-t 3" without -i is
  // reported as a bad type, while a missing -t is reported only after the index has been found
  // present and in range.
  if (given(o.table[0]) && integer(o.table[0]) != 1 && integer(o.table[0]) != 2) return fail(kBadType);
  if (!given(o.table[1])) return fail("Invalid syntax. User index (-i) must be specified.");
  if (integer(o.table[1]) < 1 || integer(o.table[1]) > 16) return fail(kBadIndex);
  if (!given(o.table[0])) return fail("Invalid syntax. Certificate type (-t) must be specified.");
  Output out(kViewOutput);
  if (!out.ok) return fail(KIVADM_ALLOC_TEXT, KIVADM_NO_MEMORY);
  std::string args;
  // The result needs no test because the numbers are already bounded: the longest text,
  // "Type=2,Index=16,ShowHeaders=FALSE", has 33 characters against a limit of 256. -A adds the
  // last pair; without it the pair is left out altogether.
  formatArguments(args, kArguments, "Type=%d,Index=%d%s", integer(o.table[0]), integer(o.table[1]),
                  given(o.table[2]) ? ",ShowHeaders=FALSE" : "");
  uint32_t rc = judge(invoke(context, kCertClass, "UserView", args.c_str(), kViewOutput, out.bytes.data()));
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrintControllerText(out.bytes.data());
  return KIVADM_SUCCESS;
}

uint32_t KivadmSslcertview(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSslcertviewInit, KivadmSslcertviewUninit);
  if (uint32_t rc = begin(context, argc, argv, 2, o)) return rc;
  if (given(o.table[0]) && integer(o.table[0]) != 1 && integer(o.table[0]) != 2) return fail(kBadType);
  if (!given(o.table[0])) return fail("Invalid syntax. Certificate type (-t) must be specified.");
  Output out(kViewOutput);
  if (!out.ok) return fail(KIVADM_ALLOC_TEXT, KIVADM_NO_MEMORY);
  std::string args;
  formatArguments(args, kArguments, "Type=%d%s", integer(o.table[0]), given(o.table[1]) ? ",ShowHeaders=FALSE" : "");
  MethodResult r = invoke(context, kCertClass, "View", args.c_str(), kViewOutput, out.bytes.data());
  // This rc has its own explanation, so it is picked out before judge would turn it into the
  // general refusal. The test for status 0 makes sure that the method really ran and rc is its
  // answer.
  if (r.status == 0 && r.rc == 27) return fail("No valid directory service certificate exists");
  uint32_t rc = judge(r);
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrintControllerText(out.bytes.data());
  return KIVADM_SUCCESS;
}

// ---------------------------------------------------------------- SSH keys

namespace {

struct PkSshError {
  uint32_t code;
  const char* message;
};
// Texts for the method's own result codes, searched by code in KivadmSshpkauth. A result of 131,
// for example, prints "Key is too long."; the order of the rows has no effect.
const PkSshError arrstPkSshAuthError[] = {
    {129, "The key upload failed"},    {130, "Invalid syntax. Missing key text or key file option."},
    {131, "Key is too long."},         {132, "Key text appears to be corrupt."},
    {133, "Failed to save key file."},
};

}  // namespace

uint32_t KivadmSshpkauth(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSshpkauthInit, KivadmSshpkauthUninit);
  // Six words is the shortest spelled-out form: the command, -v or -d, and the pairs -i and -k
  // with their values.
  if (uint32_t rc = begin(context, argc, argv, 6, o)) return rc;
  bool view = given(o.table[0]), remove = given(o.table[1]), keyText = given(o.table[4]), keyFile = given(o.table[5]);
  // Leaves exactly one action standing: view, delete, upload of a text or upload of a file, and in
  // each case with both -i and -k. "-v -i 3 -k 1" passes; "-v -t key -i 3 -k 1" and "-i 3 -k 1"
  // alone do not. The code below relies on this when it treats the last else branch as view or
  // delete.
  if ((view && remove) || !given(o.table[2]) || !given(o.table[3]) || (keyText && keyFile) ||
      ((view || remove) && (keyText || keyFile)) || !(view || remove || keyText || keyFile))
    return syntax();
  // The word is a set of bits here: 16 & 56 is nonzero and refuses the file form, 2 & 56 is 0 and
  // lets it pass. Key texts are not affected, as they need no file.
  if (keyFile && (context->interfaceWord & kNoFileInterfaces)) {
    KivadmPrint("%s", kNotOnInterface);
    return KIVADM_NOT_SUPPORTED;
  }
  if (keyText) {
    // A text of exactly 1025 characters is still accepted. Testing the length here gives a clear
    // message; without it an overlong key would fail later as a plain syntax error when the
    // argument text does not fit.
    if (std::strlen(text(o.table[4])) > kMaxKeyText) {
      TRACE_ASSERT();
      return fail("Key is too long");
    }
    TRACE_DEBUG("key text %s\n", text(o.table[4]));
  }
  int user = integer(o.table[2]);
  // Unlike the certificate commands, which take 1 to 16, SSH keys start at user 2.
  if (user < 2 || user > 16) return fail("Invalid user index value. Only index values 2 - 16 are permitted.");
  const char* keyWord = text(o.table[3]);
  int key = 0, all = 0;
  if (std::strcmp(keyWord, "all") == 0) {
    if (keyText || keyFile) return syntax();
    // With "all" the provider gets KeyIndex=4 together with OptionAll=1, so a valid index is sent
    // although no single key is meant. all also selects the plural message after a delete. Uploads
    // have been refused just above, since one key cannot go to all places.
    key = 4;
    all = 1;
  } else {
    // The digits test comes first because the conversion is only meaningful for a number that fits
    // one byte: "abc" and "300" stop at StrIsUINT8, "0" and "5" at the range.
    if (!StrIsUINT8(keyWord) || StrToUINT8(keyWord) < 1 || StrToUINT8(keyWord) > 4)
      return fail("Invalid user key index value. Only index values 1 - 4 or \"all \" are permitted.");
    key = StrToUINT8(keyWord);
  }
  std::string args;
  const char* method = nullptr;
  // Only the view form receives a text. The other forms get a one-byte buffer that is not passed
  // on, which keeps the allocation check common to all.
  Output out(view ? kSshViewOutput : 1);
  if (!out.ok) return fail(KIVADM_ALLOC_TEXT, KIVADM_NO_MEMORY);
  if (keyFile) {
    std::string name;
    if (!fileName(context, text(o.table[5]), text(o.table[5]), name) ||
        !formatArguments(args, kSshArguments, "FileName=%s,UserIndex=%d,KeyIndex=%d", name.c_str(), user, key))
      return syntax();
    method = "PKSSHKeyFileUpload";
  } else if (keyText) {
    if (!formatArguments(args, kSshArguments, "UserIndex=%d,KeyIndex=%d,KeyText=%s", user, key, text(o.table[4])))
      return syntax();
    method = "PKSSHKeyTextUpload";
  } else {
    formatArguments(args, kSshArguments, "UserIndex=%d,KeyIndex=%d,OptionAll=%d", user, key, all);
    method = view ? "PKSSHKeyView" : "PKSSHKeyDelete";
  }
  MethodResult r = view ? invoke(context, kSshClass, method, args.c_str(), kSshViewOutput, out.bytes.data())
                        : invoke(context, kSshClass, method, args.c_str());
  if (r.status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // The provider may find the key too long by its own measure, even if it passed the length test
  // above; the user reads the same text in both cases.
  if (r.status == 9) return fail("Key is too long");
  if (r.status != 0) {
    TRACE_ERROR("CIM_STATUS = %u, rc = %u\n", r.status, r.rc);
    return fail(kRefused);
  }
  if (r.rc != 0) {
    TRACE_ERROR("CIM_STATUS = %u, rc = %u\n", r.status, r.rc);
    // Reached only with status 0, so the code is the method's own result and can be looked up.
    for (const PkSshError& e : arrstPkSshAuthError)
      if (e.code == r.rc) return fail(e.message);
    return KIVADM_INVALID_SYNTAX;
  }
  if (view)
    KivadmPrintControllerText(out.bytes.data());
  else if (remove)
    KivadmPrint("%s", all ? "All keys successfully deleted" : "Key successfully deleted");
  else
    KivadmPrint("%s", keyFile ? "Key file successfully uploaded" : "Key text successfully uploaded");
  return KIVADM_SUCCESS;
}

// ---------------------------------------------------------------- uploads and downloads

uint32_t KivadmKrbkeytabupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmKrbkeytabuploadInit, KivadmKrbkeytabuploadUninit);
  if (uint32_t rc = begin(context, argc, argv, 3, o)) return rc;
  std::string name, args;
  // The checks are chained so that text() is read only when -f was given and the argument text is
  // built only from an accepted name. Each failure ends in the same syntax message, before any
  // call is made.
  if (!given(o.table[0]) || !fileName(context, text(o.table[0]), "/fwupd/krbkeytabupload.tmp", name) ||
      !formatArguments(args, kArguments, "FileName=%s", name.c_str()))
    return syntax();
  uint32_t rc = judge(invoke(context, kCertClass, "KrbKeytabUpload", args.c_str()));
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrint("%s", "Kerberos Keytab successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

uint32_t KivadmUsercertupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmUsercertuploadInit, KivadmUsercertuploadUninit);
  // Seven words are the command and the three pairs -f, -t and -i. Values that are present are
  // range-checked first, so "-t 5" is reported as a bad type.
  if (uint32_t rc = begin(context, argc, argv, 7, o)) return rc;
  if (given(o.table[1]) && integer(o.table[1]) != 1 && integer(o.table[1]) != 2) return fail(kBadType);
  if (given(o.table[2]) && (integer(o.table[2]) < 1 || integer(o.table[2]) > 16)) return fail(kBadIndex);
  if (!given(o.table[0]) || !given(o.table[1]) || !given(o.table[2])) return fail(kBothFT);
  std::string name, args;
  if (!fileName(context, text(o.table[0]), "/fwupd/sslcertupload.tmp", name) ||
      !formatArguments(args, kArguments, "FileName=%s,Type=%d,Index=%d", name.c_str(), integer(o.table[1]),
                       integer(o.table[2])))
    return syntax();
  uint32_t rc = judge(invoke(context, kCertClass, "UserUpload", args.c_str()));
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrint("%s", integer(o.table[1]) == 1 ? "User certificate successfully uploaded to the KIV."
                                             : "User CA certificate successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

uint32_t KivadmSslcertdownload(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSslcertdownloadInit, KivadmSslcertdownloadUninit);
  if (uint32_t rc = begin(context, argc, argv, 2, o)) return rc;
  if (!given(o.table[0]) || !given(o.table[1])) return fail(kBothFT);
  std::string args;
  // The type is not limited to 1 and 2 here; any value from 0 to 255 goes to the provider, which
  // decides. 256 or -1 is a syntax error. The file name must fit a pair, as it is sent to the
  // provider, which writes the file itself.
  if (!oneByte(o.table[1]) || !pairValueAllowed(text(o.table[0])) ||
      !formatArguments(args, kArguments, "FileName=%s,Type=%d", text(o.table[0]), integer(o.table[1])))
    return syntax();
  MethodResult r = invoke(context, kCertClass, "Download", args.c_str());
  // These two results concern the local target file and not the controller, so they are separated
  // before judge would hide them behind the general refusal. They count only with status 0, when
  // rc comes from the method.
  if (r.status == 0 && (r.rc == ACCESSOR_FILE_OPEN_FAILED || r.rc == ACCESSOR_FILE_WRITE_FAILED)) {
    // The refusal keeps its text; the second line says what went wrong.
    TRACE_ERROR("CIM_STATUS = %u, rc = %u\n", r.status, r.rc);
    KivadmError("%s\nThe certificate was not saved to %s: %s; an old file there is kept as it was.", kRefused,
                text(o.table[0]),
                r.rc == ACCESSOR_FILE_OPEN_FAILED ? "the file cannot be opened for writing" : "writing it failed");
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t rc = judge(r);
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrint("%s", "Certificate successfully downloaded from the KIV");
  return KIVADM_SUCCESS;
}

uint32_t KivadmSslkeyupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSslcertuploadInit, KivadmSslcertuploadUninit);
  if (uint32_t rc = begin(context, argc, argv, 2, o)) return rc;
  if (!given(o.table[0]) || !given(o.table[1])) return fail("Invalid syntax. -f must be specified.");
  std::string args;
  if (!oneByte(o.table[1]) || !pairValueAllowed(text(o.table[0])) ||
      !formatArguments(args, kArguments, "FileName=%s,Type=%d", text(o.table[0]), integer(o.table[1])))
    return syntax();
  uint32_t rc = judge(invoke(context, kCertClass, "KeyUpload", args.c_str()));
  if (rc != KIVADM_SUCCESS) return rc;
  if (integer(o.table[1]) != 0) KivadmPrint("%s", "SSL key successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

uint32_t KivadmSslcertupload(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSslcertuploadInit, KivadmSslcertuploadUninit);
  if (uint32_t rc = begin(context, argc, argv, 2, o)) return rc;
  if (!given(o.table[0]) || !given(o.table[1])) return fail(kBothFT);
  std::string name, args;
  // oneByte runs first, so an unusable type is refused before the file name is settled. As in the
  // other uploads, the provider reads the file; this handler passes only its name.
  if (!oneByte(o.table[1]) || !fileName(context, text(o.table[0]), "/fwupd/sslcertupload.tmp", name) ||
      !formatArguments(args, kArguments, "FileName=%s,Type=%d", name.c_str(), integer(o.table[1])))
    return syntax();
  uint32_t rc = judge(invoke(context, kCertClass, "Upload", args.c_str()));
  if (rc != KIVADM_SUCCESS) return rc;
  // Only type 1, the server certificate, makes the controller reset so that the new certificate is
  // used; other types are just stored. The upload has already succeeded at this point, so the
  // outcome of the reset goes to the trace and does not change the command's result.
  if (integer(o.table[1]) == 1) {
    MethodResult reset = invoke(context, kKivClass, "Reset", "");
    TRACE_DEBUG("Reset after the certificate upload: CIM_STATUS = %u, rc = %u\n", reset.status, reset.rc);
    KivadmPrint("%s",
                "Certificate successfully uploaded to the KIV. The KIV will now reset\nto enable the new "
                "certificate and may be offline temporarily.");
  } else {
    KivadmPrint("%s", "Certificate successfully uploaded to the KIV.");
  }
  return KIVADM_SUCCESS;
}

// ---------------------------------------------------------------- CSR

uint32_t KivadmSslcsrgen(KivadmExecutionContext* context, int argc, char* argv[]) {
  Options o(KivadmSslcsrgenInit, KivadmSslcsrgenUninit);
  // A minimum of 0 lets the bare command through, which the other handlers refuse; it stands for
  // -g.
  if (uint32_t rc = begin(context, argc, argv, 0, o)) return rc;
  bool generate = given(o.table[0]), fetch = given(o.table[1]), status = given(o.table[2]);
  if (argc <= 1) {
    TRACE_DEBUG("No options specified, using -g by default\n");
    generate = true;
  }
  // Checked after the default was applied, but the two cannot clash: the default needs a command
  // line without options, and -s is one.
  if (status && (generate || fetch)) return fail("The -s option is not valid with any other options.");
  if (!generate && !fetch && !status) return syntax();
  // Comes before any generation, so that no CSR is made for a file that cannot be delivered on
  // this interface.
  if (fetch && (context->interfaceWord & kNoFileInterfaces)) {
    KivadmPrint("%s", kNotOnInterface);
    return KIVADM_NOT_SUPPORTED;
  }
  Output out(kViewOutput);
  if (!out.ok) {
    TRACE_ASSERT();
    return KIVADM_NO_MEMORY;
  }
  if (status) {
    MethodResult r = invoke(context, kCsrClass, "GetStatusMessage", "", kViewOutput, out.bytes.data());
    if (r.status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
    if (r.status != 0 || r.rc != 0) return fail(kRefused, KIVADM_FAILED);
    // An empty status text prints nothing and still counts as success.
    if (out.bytes[0] != '\0') KivadmPrintControllerText(out.bytes.data());
    return KIVADM_SUCCESS;
  }
  if (generate) {
    char commonName[512] = {0};
    // The common name is read before the waiting line is shown and before Generate is called. An
    // unreadable property and an empty one are kept apart: the first is a refusal, the second
    // tells the user what to configure.
    if (context->clientInterface->GetProperty(context->session, kCsrClass, "CommonName", sizeof commonName,
                                              commonName) != 0) {
      TRACE_ERROR("Unable to query Common Name field of CSR\n");
      return fail(kRefused, KIVADM_FAILED);
    }
    if (commonName[0] == '\0')
      return fail(
          "The Common Name (CN) field of the CSR Security group must\nbe configured before a CSR can be "
          "generated.",
          KIVADM_FAILED);
    // From here on the waiting line is on the screen. Each way out below erases it before
    // printing; a new return in this block has to do the same.
    KivadmProgressShow("%s", "Generating CSR. Please wait...");
    MethodResult r = invoke(context, kCsrClass, "Generate", "");
    if (r.status == CIM_STATUS_ACCESS_DENIED) {
      eraseWaitingLine();
      return KivadmNoPrivilege();
    }
    if (r.status != 0 || r.rc != 0) {
      eraseWaitingLine();
      return fail("Unable to generate CSR.", KIVADM_FAILED);
    }
    bool inProgress = true;
    // Generate only starts the work, so its end is found by asking for the status text. The sleep
    // comes first, giving the controller a second before the first question. The loop ends on a
    // text without "in progress", on a failed call, or after the 60th poll, in which case
    // inProgress is still true and the time-out below reports it.
    for (int poll = 0; poll < kCsrPolls && inProgress; ++poll) {
      OSSleep(kCsrPollMs);
      char message[kCsrPollOutput] = {0};
      MethodResult p = invoke(context, kCsrClass, "GetStatusMessage", "", sizeof message, message);
      // The provider may fill the whole buffer; the forced terminator keeps the trace and strstr
      // within the 512 bytes.
      message[sizeof message - 1] = '\0';
      TRACE_DEBUG("CSR status: %s\n", message);
      if (p.status != 0 || p.rc != 0) {
        eraseWaitingLine();
        return fail(kRefused, KIVADM_FAILED);
      }
      inProgress = std::strstr(message, "in progress") != nullptr;
    }
    if (inProgress) {
      eraseWaitingLine();
      return fail("CSR generation did not complete in time.", KIVADM_FAILED);
    }
    if (!fetch) {
      eraseWaitingLine();
      KivadmPrint("%s", "A CSR was generated successfully");
      return KIVADM_SUCCESS;
    }
  }
  // Only a request with -f gets here: -s has returned, and -g alone has returned after its success
  // message. That is why the path below can use the text of -f. With "-g -f file" the CSR just
  // generated is fetched, with "-f file" the one the controller already holds.
  if (generate) eraseWaitingLine();
  MethodResult r = invoke(context, kCsrClass, "Download", "", kViewOutput, out.bytes.data());
  if (r.status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (r.status != 0 || r.rc != 0) return fail("Unable to download CSR file.", KIVADM_FAILED);
  // Ends the text even if the provider used all 65536 bytes, since it is traced as a string below.
  out.bytes.back() = '\0';
  const char* path = context->interfaceWord == kFixedPathInterface ? "/fwupd/sslcsrgen.tmp" : text(o.table[1]);
  TRACE_DEBUG("CSR:\n%s\nsaved to %s\n", out.bytes.data(), path);
  if (KivadmWriteText(path, out.bytes.data(), out.bytes.size()) != 0) {
    TRACE_ERROR("Unable to save file\n");
    return fail("Unable to open file for writing.", KIVADM_FAILED);
  }
  KivadmPrint("%s", generate ? "CSR generated and downloaded from KIV successfully"
                             : "CSR file downloaded from KIV successfully");
  return KIVADM_SUCCESS;
}

// ---------------------------------------------------------------- help texts

uint32_t KivadmUsercertviewHelp(KivadmExecutionContext* context) {
  (void)context;
  // The ranges in these help lines repeat the limits checked in KivadmUsercertview by hand; a
  // change to one has to be made in the other.
  return KivadmShortHelp(
      "usercertview", "view user certificate information",
      {"kivadm usercertview -t <type> -i  <index> [-A]\n", "-t : type of certificate to view [1=user,2=CA]",
       "-i : index number of user [1-16]", "-A : do not display headers/labels\n"});
}
uint32_t KivadmSslcertviewHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("sslcertview", "view SSL certificate information",
                         {"kivadm sslcertview -t <type> [-A]\n",
                          "-t : type of certificate to view [1=server,2=CA certificate for Directory Service]",
                          "-A : do not display headers/labels\n"});
}
uint32_t KivadmSshpkauthHelp(KivadmExecutionContext* context) {
  (void)context;
  // The word "all", which the handler accepts for -k together with -v or -d, is not listed here.
  return KivadmShortHelp(
      "sshpkauth", "manage SSH PK authentication keys on the KIV",
      {"kivadm sshpkauth -i <user index> -k <key index> -t <PK key text>\n",
       "kivadm sshpkauth -i <user index> -k <key index> -f <PK key file>\n",
       "kivadm sshpkauth -v -i <user index> -k <key index>\n", "kivadm sshpkauth -d -i <user index> -k <key index>\n",
       "-i : index for the user", "-k : index to assign the PK key being uploaded", "-t : key text for PKA key",
       "-f : file containing key text to upload", "-v : view key text for index provided",
       "-d : delete key for index provided"});
}
uint32_t KivadmKrbkeytabuploadHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp(
      "krbkeytabupload", "upload kerberose keytab file to the KIV",
      {"kivadm krbkeytabupload -f <filename>\n", "-f : source filename on local filesystem to upload from"});
}
uint32_t KivadmUsercertuploadHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("usercertupload", "upload an user certificate to the OKIV",
                         {"kivadm usercertupload -f <filename> -t <type> -i<index>\n",
                          "-f : source filename on local filesystem to upload from",
                          "-t : type of certificate [1=user,2=CA]", "-i : index number of user [1-16]\n"});
}
uint32_t KivadmSslcsrgenHelp(KivadmExecutionContext* context) {
  (void)context;
  // The three forms shown are not the only ones the handler takes: "-f" without "-g" downloads an
  // existing CSR, and no option at all means "-g".
  return KivadmShortHelp(
      "sslcsrgen", "generate a certificate CSR from the KIV",
      {"kivadm sslcsrgen -g", "kivadm sslcsrgen -g -f <filename>", "kivadm sslcsrgen -s\n",
       "-f : download generated CSR file to local filesystem", "-g : generate new certificate signing request (CSR)",
       "-s : display current status of CSR operation"});
}
uint32_t KivadmSslcertdownloadHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp(
      "sslcertdownload", "download an SSL certificate from the KIV",
      {"kivadm sslcertdownload -f <filename> -t <type>\n", "-f : target filename on local filesystem to download to",
       "-t : type of certificate [1=server,2=CA certificate for Directory Service]\n"});
}
uint32_t KivadmSslkeyuploadHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("sslkeyupload", "upload an SSL key to the KIV",
                         {"kivadm sslkeyupload -f <filename> -t <type>\n",
                          "-f : source filename on local filesystem to upload from", "-t : type of key should be 1\n"});
}
uint32_t KivadmSslcertuploadHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp(
      "sslcertupload", "upload an SSL certificate to the KIV",
      {"kivadm sslcertupload -f <filename> -t <type>\n", "-f : source filename on local filesystem to upload from",
       "-t : type of certificate [1=server,2=CA certificate for Directory Service]\n"});
}
