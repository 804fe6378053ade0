// krbkeytabupload: puts a Kerberos keytab on the controller.
#include <argtable2.h>
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Sends the local file given with -f and then a fixed command that refers to it. The entry
// function matches the command word before it builds the option table, and from then on it has a
// single way out, which frees the table.
struct KrbkeytabuploadOptions {
  struct arg_file* file;
  struct arg_end* end;
  void* table[2];
};

int RemoteKivadmKrbkeytabuploadInit(KrbkeytabuploadOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "keytab file");
  o->end = arg_end(REMOTE_ARG_END);
  o->table[0] = o->file;
  o->table[1] = o->end;
  return arg_nullcheck(o->table);
}

void RemoteKivadmKrbkeytabuploadUninit(KrbkeytabuploadOptions* o) { arg_freetable(o->table, 2); }

namespace {

uint32_t keytab(XmlHttpConnection** connection, const char* path) {
  // The user's path serves to find the local file; the command says krbkeytabfile whatever that
  // file is called.
  uint32_t rc =
      RemoteUploadAndSend(connection, path, REMOTE_CERT_LIMIT, "Kerberos keytab file is too big.", "KIVKRBKEYTAB1",
                          "Unable to transfer kerberos keytab to the KIV.", "kivadm krbkeytabupload -f krbkeytabfile");
  if (rc != KIVADM_SUCCESS) return rc;
  KivadmPrint("Kerberos Keytab successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmKrbkeytabupload(XmlHttpConnection** connection, int argc, char* argv[]) {
  uint32_t taken = RemoteTakeCommand("krbkeytabupload", argc, argv, 3, kRemoteNeedsParameters);
  if (taken != KIVADM_SUCCESS) return taken;
  KrbkeytabuploadOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  // The table marks -f as optional, so its absence is tested here. It ends as declined with no
  // message from this function, just like a failed parse.
  if (RemoteKivadmKrbkeytabuploadInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
    result = keytab(connection, o.file->filename[0]);
  }
  RemoteKivadmKrbkeytabuploadUninit(&o);
  return result;
}
