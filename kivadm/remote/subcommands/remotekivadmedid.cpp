// edid update: puts a local EDID file on the controller and applies it.
#include <argtable2.h>
#include <cstring>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

struct EdidOptions {
  struct arg_str* action;
  struct arg_file* file;
  struct arg_end* end;
  void* table[3];
};

int RemoteKivadmEdidInit(EdidOptions* o) {
  o->action = arg_str1(nullptr, nullptr, "<action>", "update");
  o->file = arg_file0("f", nullptr, "<file>", "EDID file");
  o->end = arg_end(REMOTE_ARG_END);
  o->table[0] = o->action;
  o->table[1] = o->file;
  o->table[2] = o->end;
  return arg_nullcheck(o->table);
}

namespace {

uint32_t edid(XmlHttpConnection** connection, const EdidOptions& o) {
  if (strcmp(o.action->sval[0], "update") != 0) {
    KivadmError("%s", kRemoteSyntaxText);
    return KIVADM_INVALID_SYNTAX;
  }
  if (o.file->count == 0) {
    KivadmError("A file must be specified to use for the update (-f <filename>).");
    return KIVADM_INVALID_SYNTAX;
  }
  const char* path = o.file->filename[0];
  if (!OSFileExists(path)) {
    KivadmError(kRemoteNoSuchFile, path);
    return KIVADM_INVALID_SYNTAX;
  }
  if (xmlHttpPutFile(*connection, path, "KIVEDID") != XML_HTTP_OK) {
    KivadmError("Unable to transfer EDID file to the KIV.");
    return KIVADM_INVALID_SYNTAX;
  }
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_NO_RESOURCE;
  }
  uint32_t status = 1;
  uint32_t rc = RemoteSend(connection, "kivadm edid update", area, &status);
  if (RemoteOutputFilled(area)) KivadmError("The reply of the KIV was too long and was cut.");
  if (rc == XML_HTTP_OK && status == 0) {
    KivadmPrint("%s", KivadmControllerTextForStdout(area.data).c_str());
    return RemoteOutputFilled(area) ? KIVADM_FAILED : KIVADM_SUCCESS;
  }
  if (area.data[0] == '\0') {
    KivadmError("EDID update failed.");
  } else {
    RemotePrintOutput(area.data);
  }
  return KIVADM_FAILED;
}

}  // namespace

uint32_t RemoteKivadmEdid(XmlHttpConnection** connection, int argc, char* argv[]) {
  uint32_t taken = RemoteTakeCommand("edid", argc, argv, 2, kRemoteSyntaxText);
  if (taken != KIVADM_SUCCESS) return taken;
  EdidOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  if (RemoteKivadmEdidInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0) result = edid(connection, o);
  arg_freetable(o.table, 3);
  return result;
}
