// usercertupload: puts a user certificate or user CA certificate on the
// controller for one user index.
#include <argtable2.h>
#include <cstdio>
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Checks the type and the user index locally, then uploads the file and sends a command built from
// those two numbers. Since the checks come first, a wrong value costs no transfer and leaves the
// controller unchanged. The entry function declines when the parse fails or -f is missing, and
// frees the table once it has been built.
struct UsercertuploadOptions {
  struct arg_file* file;
  struct arg_int* type;
  struct arg_int* index;
  struct arg_end* end;
  void* table[4];
};

int RemoteKivadmUsercertuploadInit(UsercertuploadOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "certificate file");
  o->type = arg_int0("t", nullptr, "<type>", "certificate type");
  o->index = arg_int0("i", nullptr, "<index>", "user index");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[4] = {o->file, o->type, o->index, o->end};
  // The copy must fill the 4 entries of the struct's table with the end entry last; the free call
  // uses the same number.
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmUsercertuploadUninit(UsercertuploadOptions* o) { arg_freetable(o->table, 4); }

namespace {

uint32_t usercert(XmlHttpConnection** connection, const UsercertuploadOptions& o) {
  if (o.type->count == 0) {
    KivadmError("Invalid syntax. Certificate type (-t) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  int type = o.type->ival[0];
  // A wrong type prints a message and returns the declined code, while a type left out is a syntax
  // error. The index follows the same pattern below.
  if (type != 1 && type != 2) {
    KivadmError("Invalid certificate type specified with -t option.");
    return KIVADM_REMOTE_DECLINED;
  }
  if (o.index->count == 0) {
    KivadmError("Invalid syntax. User index (-i) must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  int index = o.index->ival[0];
  // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused.
  if (index < 1 || index > 16) {
    KivadmError("Invalid index value. Only index values 1 - 16 are permitted.");
    return KIVADM_REMOTE_DECLINED;
  }
  char command[128];
  // For -t 2 -i 5 the text ends in "-t 2 -i 5". The file is called usercertfile there, whatever
  // its local name, and the range checks above keep the two numbers to three digits in all.
  snprintf(command, sizeof command, "kivadm usercertupload -f usercertfile -t %d -i %d", type, index);
  uint32_t rc = RemoteUploadAndSend(connection, o.file->filename[0], REMOTE_CERT_LIMIT, "Certificate file is too big.",
                                    "KIVSSLCERT1", "Unable to transfer certificate to the KIV.", command);
  if (rc != KIVADM_SUCCESS) return rc;
  // The check above leaves types 1 and 2, so the second text stands for type 2 alone.
  KivadmPrint(type == 1 ? "User certificate successfully uploaded to the KIV."
                        : "User CA certificate successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmUsercertupload(XmlHttpConnection** connection, int argc, char* argv[]) {
  uint32_t taken = RemoteTakeCommand("usercertupload", argc, argv, 3, kRemoteSyntaxText);
  if (taken != KIVADM_SUCCESS) return taken;
  UsercertuploadOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  // The counts are read only after a successful parse. The declined result set above stands unless
  // usercert runs and replaces it.
  if (RemoteKivadmUsercertuploadInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
    result = usercert(connection, o);
  }
  RemoteKivadmUsercertuploadUninit(&o);
  return result;
}
