// sslcertdownload: saves the controller's certificate to a local file.
#include <argtable2.h>
#include <cstdio>
#include <cstring>

#include "cli/dispatch.h"
#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Asks the controller for a certificate of the type given with -t and writes the reply text to the
// path given with -f. The local file is written only after the command has succeeded, so a refused
// or failed command does not replace an existing file. After the option table is built, both ways
// out free it.
struct SslcertdownloadOptions {
  struct arg_file* file;
  struct arg_int* type;
  struct arg_end* end;
  void* table[3];
};

int RemoteKivadmSslcertdownloadInit(SslcertdownloadOptions* o) {
  o->file = arg_file0("f", nullptr, "<file>", "certificate file");
  o->type = arg_int0("t", nullptr, "<type>", "certificate type");
  o->end = arg_end(REMOTE_ARG_END);
  o->table[0] = o->file;
  o->table[1] = o->type;
  o->table[2] = o->end;
  return arg_nullcheck(o->table);
}

void RemoteKivadmSslcertdownloadUninit(SslcertdownloadOptions* o) { arg_freetable(o->table, 3); }

uint32_t RemoteKivadmSslcertdownload(XmlHttpConnection** connection, int argc, char* argv[]) {
  uint32_t taken = RemoteTakeCommand("sslcertdownload", argc, argv, 2, kRemoteSyntaxText);
  if (taken != KIVADM_SUCCESS) return taken;
  SslcertdownloadOptions o;
  uint32_t result = KIVADM_REMOTE_DECLINED;
  // A failed parse or a missing -f is declined without a message from here, whereas a missing -t
  // is reported below as a syntax error.
  if (RemoteKivadmSslcertdownloadInit(&o) != 0 || arg_parse(argc, argv, o.table) != 0 || o.file->count == 0) {
    RemoteKivadmSslcertdownloadUninit(&o);
    return result;
  }
  // Runs once; each break leads to the one cleanup call after it, so a new failure case should set
  // result and break, not return.
  do {
    if (o.type->count == 0) {
      KivadmError("Subcommand requires certificate type to be specified (-t)");
      result = KIVADM_INVALID_SYNTAX;
      break;
    }
    RemoteArea area(REMOTE_AREA_64K);
    if (area.data == nullptr) {
      KivadmError("Unable to allocate memory for operation");
      result = KIVADM_NO_RESOURCE;
      break;
    }
    char command[128];
    // The name sslcertfile is fixed and the local path is not sent. With the longest int, 11
    // characters, the text takes 52 characters and fits the buffer.
    snprintf(command, sizeof command, "kivadm sslcertdownload -f sslcertfile -t %d", o.type->ival[0]);
    if (RemoteSendChecked(connection, command, area) != KIVADM_SUCCESS) {
      result = KIVADM_FAILED;
      break;
    }
    int written = KivadmWriteText(o.file->filename[0], area.data, area.size);
    // A result of 1 means that the file could not be opened and has its own return code. Other
    // nonzero results are write failures, after which the file may be incomplete.
    if (written == 1) {
      KivadmError("Unable to open specified certificate file for writing");
      result = KIVADM_REMOTE_FILE_ERROR;
      break;
    }
    if (written != 0) {
      KivadmError("Unable to write to specified file");
      result = KIVADM_FAILED;
      break;
    }
    KivadmPrint("Certificate successfully downloaded from the KIV");
    result = KIVADM_SUCCESS;
  } while (false);
  RemoteKivadmSslcertdownloadUninit(&o);
  return result;
}
