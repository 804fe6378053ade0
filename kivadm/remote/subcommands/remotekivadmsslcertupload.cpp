// sslcertupload and sslkeyupload: put a certificate (with an optional private
// key) or a key on the controller. Both use one option table shape.
#include <argtable2.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Runs two upload commands through one path: runUpload parses the words, calls sslcert or sslkey
// through a function pointer, and frees the table. Both runners transfer files first and then send
// a command that refers to them by fixed names. sslkey reads just the file and the type, while
// sslcert also handles a separate key, an encryption value and a PIN. Since the checks on the
// type's value and on the PIN come after the transfer, a command refused there has already sent
// its files.
struct SslcertuploadOptions {
  struct arg_file* file;
  struct arg_file* key;
  struct arg_int* type;
  struct arg_int* encrypt;
  struct arg_str* pin;
  struct arg_end* end;
  void* table[6];
};

int RemoteKivadmSslcertuploadInit(SslcertuploadOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "certificate or key file");
  o->key = arg_file0("k", nullptr, "<privatekeyfile>", "private key file");
  o->type = arg_int0("t", nullptr, "<type>", "type");
  o->encrypt = arg_int0("e", nullptr, "<encrypt>", "encryption");
  o->pin = arg_str0("p", nullptr, "<PkcsPin>", "PKCS#12 PIN");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[6] = {o->file, o->key, o->type, o->encrypt, o->pin, o->end};
  // The order must keep the end entry last, and the count of 6 has to match the struct and the
  // free call.
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmSslcertuploadUninit(SslcertuploadOptions* o) { arg_freetable(o->table, 6); }

namespace {

const char kResetText[] =
    "Certificate successfully uploaded to the KIV. The KIV will now reset\n"
    "to enable the new certificate and may be offline temporarily.";

// Parses the words into o: 19 when the command is not taken here, 0 parsed.
uint32_t parseUpload(const char* name, int argc, char* argv[], SslcertuploadOptions* o) {
  // Returns before the table is built when the command is not taken, so o is left as the caller
  // prepared it.
  uint32_t taken = RemoteTakeCommand(name, argc, argv, 2, kRemoteSyntaxText);
  if (taken != KIVADM_SUCCESS) return taken;
  if (RemoteKivadmSslcertuploadInit(o) != 0 || arg_parse(argc, argv, o->table) != 0 || o->file->count == 0) {
    return KIVADM_REMOTE_DECLINED;
  }
  return KIVADM_SUCCESS;
}

uint32_t sslkey(XmlHttpConnection** connection, const SslcertuploadOptions& o) {
  // A missing type is caught before the transfer; its value is not checked here and goes to the
  // controller as given.
  if (o.type->count == 0) {
    KivadmError("Invalid syntax. SSL key type (-t) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  char command[128];
  snprintf(command, sizeof command, "kivadm sslkeyupload -f sslcertfile -t %d", o.type->ival[0]);
  uint32_t rc = RemoteUploadAndSend(connection, o.file->filename[0], REMOTE_CERT_LIMIT, "Key file is too big.",
                                    "KIVSSLCERT1", "Unable to transfer key to the KIV.", command);
  if (rc != KIVADM_SUCCESS) return rc;
  // Types other than 1 also return success, but without a message.
  if (o.type->ival[0] == 1) KivadmPrint("SSL key successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

uint32_t sslcert(XmlHttpConnection** connection, const SslcertuploadOptions& o) {
  if (o.type->count == 0) {
    KivadmError("Invalid syntax. Certificate type (-t) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  int type = o.type->ival[0];
  // Just the low byte counts, read as a signed value: 258 becomes 2 and 255 becomes -1. Without -e
  // the value is 1.
  int encrypt = o.encrypt->count > 0 ? static_cast<int>(static_cast<signed char>(o.encrypt->ival[0] & 0xFF)) : 1;
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_NO_RESOURCE;
  }
  const char* path = o.file->filename[0];
  uint32_t rc = RemoteUploadFile(connection, path, REMOTE_CERT_LIMIT, "Certificate file is too big.", "KIVSSLCERT1",
                                 "Unable to transfer certificate to the KIV.", true);
  if (rc != KIVADM_SUCCESS) return rc;
  bool withKey = o.key->count > 0;
  // The key travels as a second file under its own name, so the certificate is already on the
  // controller if this transfer fails.
  if (withKey) {
    rc = RemoteUploadFile(connection, o.key->filename[0], REMOTE_CERT_LIMIT, "Private Key file is too big.",
                          "KIVSSLPVTKEY1", "Unable to transfer private key to the KIV.");
    if (rc != KIVADM_SUCCESS) return rc;
  }
  // Asked for before the certificate command, since the controller may reset after it. The result
  // is not checked: if the type stays 0, the closing message is chosen as for a type other than
  // 10.
  uint32_t controllerType = 0;
  RemoteKivadmDiscoverEp(connection, &controllerType);
  char command[160];
  // The PIN has no length limit here, so it is added to a string and not formatted into the fixed
  // buffer.
  std::string text;
  if (type == 1 || type == 2) {
    snprintf(command, sizeof command,
             withKey ? "kivadm sslcertupload -f sslcertfile -k pvtkeyfile -t %d"
                     : "kivadm sslcertupload -f sslcertfile -t %d",
             type);
    text = command;
  } else if (type == 3 || type == 4) {
    snprintf(command, sizeof command, "kivadm sslcertupload -f sslcertfile -e %d -t %d", encrypt, type);
    text = command;
    // This compares the reduced value, so -e 258 needs a PIN as well. Other encryption values
    // ignore a PIN that was given.
    if (encrypt == 2) {
      if (o.pin->count == 0) {
        KivadmError("Pin not specified for PKCS12 certificate");
        return KIVADM_FAILED;
      }
      text += " -p ";
      text += o.pin->sval[0];
    }
  } else {
    // No command exists for other types: the files stay put, nothing is
    // sent, and the type is reported.
    KivadmError("Invalid certificate type specified with -t option.");
    return KIVADM_INVALID_SYNTAX;
  }
  if (RemoteSendChecked(connection, text.c_str(), area) != KIVADM_SUCCESS) return KIVADM_FAILED;
  // This selects the message only. Type 3 announces a reset when the controller type is 10 and not
  // otherwise, type 1 announces it in both cases, and type 2 in neither.
  bool resets = controllerType == 10 ? (type == 1 || type == 3 || type == 4) : type == 1;
  KivadmPrint("%s", resets ? kResetText : "Certificate successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

// Reads the options of command name and runs it: every path frees the table.
uint32_t runUpload(const char* name, uint32_t (*run)(XmlHttpConnection**, const SslcertuploadOptions&),
                   XmlHttpConnection** connection, int argc, char* argv[]) {
  SslcertuploadOptions o;
  // Needed because parseUpload can return before it fills the table, and the free call below still
  // runs. argtable2 skips null entries, but stray pointers would be freed.
  memset(&o, 0, sizeof o);
  uint32_t result = parseUpload(name, argc, argv, &o);
  if (result == KIVADM_SUCCESS) result = run(connection, o);
  RemoteKivadmSslcertuploadUninit(&o);
  return result;
}

}  // namespace

uint32_t RemoteKivadmSslcertupload(XmlHttpConnection** connection, int argc, char* argv[]) {
  return runUpload("sslcertupload", sslcert, connection, argc, argv);
}

uint32_t RemoteKivadmSslkeyupload(XmlHttpConnection** connection, int argc, char* argv[]) {
  return runUpload("sslkeyupload", sslkey, connection, argc, argv);
}
