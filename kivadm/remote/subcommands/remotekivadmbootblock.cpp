// bootblock: shows the boot block information, or puts a boot block image
// (a file, or a folder holding bootblock.o5) on the controller.
#include <argtable2.h>
#include <cstring>
#include <string>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// table repeats the two pointers in the form argtable2 walks; the arg_end entry must come last
// because it ends that walk.
struct BootblockOptions {
  struct arg_file* update;
  struct arg_end* end;
  void* table[2];
};

// The table is filled before the null check, so it can be freed even when a constructor failed.
int RemoteKivadmBootblockInit(BootblockOptions* o) {
  o->update = arg_file0("u", nullptr, "<file>", "boot block image");
  o->end = arg_end(REMOTE_ARG_END);
  o->table[0] = o->update;
  o->table[1] = o->end;
  return arg_nullcheck(o->table);
}

namespace {

// Sends a boot block command; failed is the error for an empty reply.
uint32_t sendBootblock(XmlHttpConnection** connection, const char* command, const char* failed) {
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_NO_RESOURCE;
  }
  uint32_t status = 1;
  uint32_t rc = RemoteSend(connection, command, area, &status);
  // A reply that fills the area is still printed, but the result becomes a failure because its end
  // may be missing.
  bool cut = RemoteOutputFilled(area);
  if (cut) KivadmError("The reply of the KIV was too long and was cut.");
  if (rc == XML_HTTP_OK && status == 0) {
    KivadmPrint("%s", KivadmControllerTextForStdout(area.data).c_str());
    return cut ? KIVADM_FAILED : KIVADM_SUCCESS;
  }
  // Both a failed exchange and a nonzero status arrive here; the reply text, when there is one,
  // replaces the general message.
  if (area.data[0] == '\0') {
    KivadmError("%s", failed);
  } else {
    RemotePrintOutput(area.data);
  }
  return KIVADM_FAILED;
}

uint32_t bootblock(XmlHttpConnection** connection, int argc, const BootblockOptions& o) {
  // The word alone asks for information; with more words an update is meant and -u is required.
  if (argc == 1) return sendBootblock(connection, "kivadm bootblock", "Unable to retrieve bootblock information.");
  if (o.update->count == 0) {
    KivadmError("A file must be specified to use for the update (-u <filename>).");
    return KIVADM_INVALID_SYNTAX;
  }
  const char* value = o.update->filename[0];
  // 200 characters pass and 201 do not. The folder form below adds 13 more.
  if (strlen(value) > 200) {
    KivadmError("Specified path/filename is too long.");
    return KIVADM_INVALID_SYNTAX;
  }
  // The value is tried as a folder first: "-u images" looks for images/bootblock.o5, and then for
  // a file named images.
  std::string inFolder = std::string(value) + "/bootblock.o5";
  std::string path;
  if (OSFileExists(inFolder.c_str())) {
    path = inFolder;
  } else if (OSFileExists(value)) {
    path = value;
  } else {
    KivadmError(kRemoteNoSuchFile, value);
    return KIVADM_INVALID_SYNTAX;
  }
  if (xmlHttpPutFile(*connection, path.c_str(), "KIVBOOTBLOCK") != XML_HTTP_OK) {
    KivadmError("Unable to transfer bootblock image file to the KIV.");
    return KIVADM_INVALID_SYNTAX;
  }
  return sendBootblock(connection, "kivadm bootblock -u", "Bootblock update failed.");
}

}  // namespace

uint32_t RemoteKivadmBootblock(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1 || strcmp(argv[0], "bootblock") != 0) return KIVADM_REMOTE_DECLINED;
  // The longest form has three words: bootblock, -u and the file.
  if (argc > 3) {
    KivadmError("%s", kRemoteSyntaxText);
    return KIVADM_INVALID_SYNTAX;
  }
  BootblockOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  if (RemoteKivadmBootblockInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0) {
    result = bootblock(connection, argc, o);
  }
  // The table is freed after the work because the filename in use belongs to it. A parse failure
  // also passes here and leaves the result as declined.
  arg_freetable(o.table, 2);
  return result;
}
