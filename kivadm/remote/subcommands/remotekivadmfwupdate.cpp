// fwupdate: every form goes to the controller as text except -p, which the
// remote mode refuses.
#include <argtable2.h>
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

struct FwupdateOptions {
  struct arg_lit *put, *update, *get, *status;
  struct arg_str *address, *path, *module;
  struct arg_end* end;
  void* table[8];
};

int RemoteKivadmFwupdateInit(FwupdateOptions* o) {
  o->put = arg_lit0("p", nullptr, "update from a local image");
  o->update = arg_lit0("u", nullptr, "update");
  o->get = arg_lit0("g", nullptr, "get the image");
  o->status = arg_lit0("s", nullptr, "status");
  o->address = arg_str0("a", nullptr, "<text>", "server address");
  o->path = arg_str0("d", nullptr, "<text>", "path");
  o->module = arg_strn("m", nullptr, "<text>", 0, 16, "module");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[8] = {o->put, o->update, o->get, o->status, o->address, o->path, o->module, o->end};
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmFwupdateUninit(FwupdateOptions* o) { arg_freetable(o->table, 8); }

uint32_t RemoteKivadmFwupdate(XmlHttpConnection** connection, int argc, char* argv[]) {
  (void)connection;
  uint32_t taken = RemoteTakeCommand("fwupdate", argc, argv, 2, kRemoteNeedsParameters);
  if (taken != KIVADM_SUCCESS) return taken;
  FwupdateOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  if (RemoteKivadmFwupdateInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.put->count > 0) {
    if (o.path->count > 0 && strlen(o.path->sval[0]) > 256) {
      KivadmError("Specified path is too long.");
    } else {
      KivadmError(
          "The -p option is not currently supported for remote KIVADM and the\n"
          "operating system being used.");
    }
    result = KIVADM_FAILED;
  }
  RemoteKivadmFwupdateUninit(&o);
  return result;
}
