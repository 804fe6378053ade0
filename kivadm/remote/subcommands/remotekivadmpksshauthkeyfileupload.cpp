// sshpkauth -f: puts a public key file on the controller, then sends the
// user's own command line; the other forms go as text.
#include <argtable2.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/remotekivadm.h"
#include "remote/subcommands/remotehandlers.h"

// Handles the form of sshpkauth that carries a key file and declines the others. The option table
// is used to recognise that form and to find the path; the values of the other options are not
// read. sshKey transfers the file first and then sends the words as they were typed, so the
// command runs only once the file has arrived.
struct PKSSHAuthKeyFileUploadOptions {
  struct arg_lit *view, *remove;
  // The index, key index and privilege are taken as strings because nothing here checks them as
  // numbers; they reach the controller inside the joined command line.
  struct arg_str *index, *keyIndex, *privilege, *text, *file;
  struct arg_end* end;
  void* table[8];
};

int RemoteKivadmPKSSHAuthKeyFileUploadInit(PKSSHAuthKeyFileUploadOptions* o) {
  o->view = arg_lit0("v", nullptr, "view");
  o->remove = arg_lit0("d", nullptr, "delete");
  o->index = arg_str0("i", nullptr, "<index>", "user index");
  o->keyIndex = arg_str0("k", nullptr, "<keyindex>", "key index");
  o->privilege = arg_str0("p", nullptr, "<privilege>", "privilege");
  o->text = arg_str0("t", nullptr, "<text>", "key text");
  o->file = arg_str0("f", nullptr, "<file>", "key file");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[8] = {o->view, o->remove, o->index, o->keyIndex, o->privilege, o->text, o->file, o->end};
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmPKSSHAuthKeyFileUploadUninit(PKSSHAuthKeyFileUploadOptions* o) { arg_freetable(o->table, 8); }

namespace {

uint32_t sshKey(XmlHttpConnection** connection, const char* path, int argc, char* argv[]) {
  // The reply area is obtained before the upload, so running out of memory at this point leaves
  // the controller untouched.
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_NO_RESOURCE;
  }
  uint32_t rc = RemoteUploadFile(connection, path, REMOTE_SSH_KEY_LIMIT, "SSH PK auth key file is too big.",
                                 "KIVPKSSHAUTHKEY1", "Unable to transfer SSH PK Auth key file to the KIV.");
  if (rc != KIVADM_SUCCESS) return rc;
  RemoteArea line(REMOTE_AREA_32K);
  if (line.data == nullptr) {
    KivadmError("Failed to allocate memory");
    return KIVADM_REMOTE_DECLINED;
  }
  // Joins the words from argv[0] on, so the command name, the -f option and its path are part of
  // what is sent. A nonzero result ends the command before anything but the file has gone out.
  if (RemoteKivadmJoinWords(argc, argv, line.data, line.size) != 0) return KIVADM_FAILED;
  std::string command = std::string("kivadm ") + line.data;
  // Whatever code the send returns on failure, the caller sees KIVADM_FAILED.
  if (RemoteSendChecked(connection, command.c_str(), area) != KIVADM_SUCCESS) return KIVADM_FAILED;
  KivadmPrint("PK SSH Authentication Key file successfully uploaded to the KIV.");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmPKSSHAuthKeyFileUpload(XmlHttpConnection** connection, int argc, char* argv[]) {
  uint32_t taken = RemoteTakeCommand("sshpkauth", argc, argv, 3, kRemoteNeedsParameters);
  if (taken != KIVADM_SUCCESS) return taken;
  PKSSHAuthKeyFileUploadOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  // The tests run in this order because parsing needs a complete table, and the counts mean
  // something only after a good parse. A command without -f keeps the declined result.
  if (RemoteKivadmPKSSHAuthKeyFileUploadInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
    result = sshKey(connection, o.file->sval[0], argc, argv);
  }
  RemoteKivadmPKSSHAuthKeyFileUploadUninit(&o);
  return result;
}
