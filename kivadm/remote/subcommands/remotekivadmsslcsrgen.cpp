// sslcsrgen: generates a certificate signing request on the controller,
// optionally saving it to a local file, or shows its status (-s).
#include <argtable2.h>
#include <cstdio>
#include <cstring>

#include "cli/dispatch.h"
#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Runs in one of two modes: -s prints the status reply, and -g generates a request that is either
// printed or fetched with a second command and saved. csrgen checks the mode before it sends
// anything, and its commands share one reply area, so each reply replaces the one before. The
// entry function reports a bad command line itself and frees the table on each path that built it.
struct SslcsrgenOptions {
  struct arg_lit* generate;
  struct arg_file* file;
  struct arg_lit* status;
  struct arg_int* type;
  struct arg_end* end;
  void* table[5];
};

int RemoteKivadmSslcsrgenInit(SslcsrgenOptions* o) {
  o->generate = arg_lit0("g", nullptr, "generate a CSR");
  o->file = arg_file0("f", nullptr, "<file>", "CSR file");
  o->status = arg_lit0("s", nullptr, "CSR status");
  o->type = arg_int0("t", nullptr, "<type>", "CSR type");
  o->end = arg_end(REMOTE_ARG_END);
  void* items[5] = {o->generate, o->file, o->status, o->type, o->end};
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

void RemoteKivadmSslcsrgenUninit(SslcsrgenOptions* o) { arg_freetable(o->table, 5); }

namespace {

uint32_t csrgen(XmlHttpConnection** connection, const SslcsrgenOptions& o) {
  bool g = o.generate->count > 0, f = o.file->count > 0, s = o.status->count > 0;
  // Leaves -g, -g with -f, and -s alone. So -f by itself, -s with -f, and -g with -s are syntax
  // errors; -t may go with each allowed form.
  bool allowed = (g && !s) || (s && !g && !f);
  if (!allowed) {
    KivadmError("%s", kRemoteSyntaxText);
    return KIVADM_INVALID_SYNTAX;
  }
  bool typed = o.type->count > 0;
  // Reduced to the low byte, so 257 is sent as 1 and -1 as 255. Without -t the commands carry no
  // type at all, and this value is not used.
  int type = typed ? (o.type->ival[0] & 0xFF) : 1;
  RemoteArea area(REMOTE_AREA_32K);
  if (area.data == nullptr) return KIVADM_NO_MEMORY;
  char command[128];
  uint32_t status = 1;
  if (s) {
    if (typed) {
      snprintf(command, sizeof command, "kivadm sslcsrgen -s -t %d", type);
    } else {
      snprintf(command, sizeof command, "kivadm sslcsrgen -s");
    }
    if (RemoteSend(connection, command, area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
    // Printed before the status is judged, so the user sees the controller's text for a failure
    // too.
    RemotePrintOutput(area.data);
    return status != 0 ? KIVADM_FAILED : KIVADM_SUCCESS;
  }
  KivadmProgressShow("Generating CSR. Please wait...");
  if (typed) {
    snprintf(command, sizeof command, "kivadm sslcsrgen -g -t %d", type);
  } else {
    snprintf(command, sizeof command, "kivadm sslcsrgen -g");
  }
  uint32_t rc = RemoteSend(connection, command, area, &status);
  // Comes before the result is tested, so the progress text is removed whether or not the send
  // worked.
  RemoteClearLine();
  if (rc != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) {
    RemotePrintOutput(area.data);
    return KIVADM_FAILED;
  }
  // Without -f the reply to the generate command is what the user sees. With -f that reply is
  // dropped, and the request text comes from the next command.
  if (!f) {
    RemotePrintOutput(area.data);
    return KIVADM_SUCCESS;
  }
  if (typed) {
    snprintf(command, sizeof command, "kivadm sslcsrgen -f csrfile -t %d", type);
  } else {
    snprintf(command, sizeof command, "kivadm sslcsrgen -f csrfile");
  }
  // A failure from here on means that the request was generated but not saved, because the first
  // command has already completed.
  if (RemoteSend(connection, command, area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) {
    RemotePrintOutput(area.data);
    return KIVADM_FAILED;
  }
  int written = KivadmWriteText(o.file->filename[0], area.data, area.size);
  // Both kinds of write failure return the same code; just the message tells them apart.
  if (written == 1) {
    KivadmError("Unable to open file for writing.");
    return KIVADM_FAILED;
  }
  if (written != 0) {
    // A short write is not a saved CSR.
    KivadmError("Unable to write to specified file");
    return KIVADM_FAILED;
  }
  KivadmPrint("CSR generated and downloaded from KIV successfully");
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmSslcsrgen(XmlHttpConnection** connection, int argc, char* argv[]) {
  // An empty word list is a syntax error, while another command's name is declined.
  if (argc < 1) return KIVADM_INVALID_SYNTAX;
  if (strcmp(argv[0], "sslcsrgen") != 0) return KIVADM_REMOTE_DECLINED;
  SslcsrgenOptions o;
  uint32_t result;
  // A failed init returns without a message; the cleanup below still releases the entries that
  // were allocated.
  if (RemoteKivadmSslcsrgenInit(&o) != 0) {
    result = KIVADM_INVALID_SYNTAX;
  } else if (arg_parse(argc, argv, o.table) != 0) {
    KivadmError("%s", kRemoteSyntaxText);
    result = KIVADM_INVALID_SYNTAX;
  } else {
    result = csrgen(connection, o);
  }
  RemoteKivadmSslcsrgenUninit(&o);
  return result;
}
