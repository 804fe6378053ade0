// testkmsconnectivity: sends the command with a progress line while the
// controller tries its key management server.
#include <argtable2.h>
#include <cstring>
#include <string>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"

// Checks that a user profile was given with -p and then sends the words as typed, not a command
// rebuilt from the parsed value. The entry function owns the option table and frees it on each
// path after building it. testKms makes the single exchange and prints the reply whether the test
// passed or not.
struct TestKmsConnectivityOptions {
  struct arg_int* profile;
  struct arg_end* end;
  void* table[2];
};

int RemoteKivadmTestKmsConnectivityInit(TestKmsConnectivityOptions* o) {
  o->profile = arg_int0("p", nullptr, "<userprofile>", "user profile");
  o->end = arg_end(REMOTE_ARG_END);
  // The end entry closes the table for argtable2, so a further option has to go before it, with
  // the size changed here and in the free call.
  o->table[0] = o->profile;
  o->table[1] = o->end;
  return arg_nullcheck(o->table);
}

namespace {

// The words joined with single spaces are at most this long.
constexpr size_t kJoinedLimit = 255;

uint32_t testKms(XmlHttpConnection** connection, int argc, char* argv[]) {
  RemoteArea area(REMOTE_AREA_32K);
  if (area.data == nullptr) return KIVADM_NO_MEMORY;
  std::string joined;
  // Starts at argv[0], so the command name is part of the text and of its length.
  for (int i = 0; i < argc; ++i) {
    if (i > 0) joined += ' ';
    joined += argv[i];
  }
  // The limit covers the joined words only; the prefix "kivadm " adds 7, so at most 262 characters
  // are sent. Testing before the progress line keeps the error from landing on top of it.
  if (joined.size() > kJoinedLimit) {
    // Never sent cut.
    KivadmError("Command line too long");
    return KIVADM_FAILED;
  }
  KivadmProgressShow("Test connectivity is in progress. Please wait...");
  std::string command = "kivadm " + joined;
  uint32_t status = 1;
  if (RemoteSend(connection, command.c_str(), area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  // The progress text has to go first, or the reply would start on the same line.
  RemoteClearLine();
  RemotePrintOutput(area.data);
  return status != 0 ? KIVADM_FAILED : KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmTestKmsConnectivity(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (argc < 1 || strcmp(argv[0], "testkmsconnectivity") != 0) return KIVADM_REMOTE_DECLINED;
  TestKmsConnectivityOptions o;
  uint32_t result;
  if (RemoteKivadmTestKmsConnectivityInit(&o) != 0) {
    // No message is printed when the table cannot be built, unlike for a bad command line.
    result = KIVADM_INVALID_SYNTAX;
  } else if (arg_parse(argc, argv, o.table) != 0 || o.profile->count == 0) {
    KivadmError("%s", kRemoteSyntaxText);
    result = KIVADM_INVALID_SYNTAX;
  } else {
    result = testKms(connection, argc, argv);
  }
  arg_freetable(o.table, 2);
  return result;
}
