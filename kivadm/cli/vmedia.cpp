// vmdisconnect, remoteimage and the hidden vmkey: the controller's virtual
// media connections, the remote ISO image share and the virtual media key.
#include <argtable2.h>

#include <cstring>

#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"

namespace {

// Parses each command line with argtable2, refuses bad combinations before contacting the object
// manager, then invokes methods or reads and writes properties and turns the outcome into a
// message and an exit status. A refused call is told apart from other call failures, and a
// method's own status is looked at after the call itself has succeeded. vmkey first asks for the
// card state and resets when that allows it. remoteimage goes through imageSet and imageGet, which
// print the error themselves, so callers simply pass the result on.
const char* const kVirtualMedia = "OEM_ORVO_VirtualMedia";
const char* const kRemoteImage = "OEM_ORVO_RemoteImage";

}  // namespace

uint32_t KivadmVmdisconnect(KivadmExecutionContext* context, int argc, char* argv[]) {
  // A nonzero result means the refusal has already been decided, and it is returned as it is.
  // Nothing has been invoked at that point.
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, kVirtualMedia, "DisconnectDevices", nullptr, 0, nullptr, &methodStatus);
  // Tested before the general failure because a missing privilege has its own message and exit
  // status.
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("DisconnectDevices failed, status = %u, method status = %u\n", status, methodStatus);
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  // Reached with a call status of 0, so the method ran and this is its own verdict. For example,
  // call status 0 with method status 11 ends here.
  if (methodStatus != 0) {
    KivadmError("Unable to disconnect Virtual Media devices.");
    return KIVADM_FAILED;
  }
  KivadmPrint("Virtual Media disconnect operation successful");
  return 0;
}

uint32_t KivadmVmdisconnectHelp(KivadmExecutionContext* context) {
  (void)context;
  // The line feed inside the last usage line adds the blank line that closes the help text.
  return KivadmShortHelp("vmdisconnect", "disconnect Virtual Media connections", {"kivadm vmdisconnect\n"});
}

uint32_t KivadmVmkey(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(2);
  // arg_str1 demands exactly one word, so a missing or second one is counted as a parse error.
  table.set(0, arg_str1(nullptr, nullptr, "action", nullptr));
  table.set(1, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // The order matters: sval[0] holds the word only after a parse without errors, and the short
  // circuit keeps it from being read otherwise. The comparison is exact, so "Reset" is refused.
  if (argc < 2 || table.parse(argc, argv) > 0 || !StrEqual(table.at<arg_str>(0)->sval[0], "reset")) {
    return KivadmSyntaxError();
  }
  char reply[64];
  uint32_t methodStatus = 0;
  // A failed check call leaves the reply empty, which the check below reads
  // as a failure.
  (void)KivadmTapvolCheck(context, "OEM_ORVO_TapvolSD", "check", reply, &methodStatus);
  // A nonzero status from the check skips the reset and goes straight to the status rule below,
  // which chooses the message.
  if (methodStatus == 0) {
    char enabled[32];
    // This also catches a failed check call, since an empty reply has no "Enabled". "Present" is
    // not examined, so "Present=0,Enabled=1" goes on to the reset.
    if (NvPairListGetValue(reply, "Enabled", sizeof enabled, enabled) != 0) {
      KivadmError("Failed to perform Tapvol SD operation.");
      return KIVADM_INVALID_SYNTAX;
    }
    // Just the text "0" stops the command; another value lets it continue.
    if (StrEqual(enabled, "0")) {
      KivadmError("Tapvol not enabled.");
      return KIVADM_INVALID_SYNTAX;
    }
    // Reuses methodStatus, so the rule below judges the reset and no longer the check, which was 0
    // to get here.
    CIM_STATUS status = KivadmInvoke(context, kVirtualMedia, "ResetKey", nullptr, 0, nullptr, &methodStatus);
    if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
    if (status != 0) {
      TRACE_ERROR("ResetKey failed, status = %u\n", status);
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return KIVADM_FAILED;
    }
  }
  // Prints its own message when the status counts as a failure, so nothing is added here.
  if (KivadmTapvolStatusFailed(methodStatus)) return KIVADM_INVALID_SYNTAX;
  KivadmPrint("Tapvol operation successful");
  return 0;
}

uint32_t KivadmVmkeyHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("ATTENTION: vmkey is a deprecated command!");
  KivadmPrint(
      "While execution of this command will still be successful we strongly encourage \n you to use the new "
      "functionality.");
  // KivadmPrint ends the line itself, so this leaves two blank lines.
  KivadmPrint("\n");
  KivadmPrint("The functionality of this command is now covered by tapvolsd.");
  KivadmPrint("Please type \"kivadm help tapvolsd\" to learn more.");
  return 0;
}

namespace {

// A property call of remoteimage: 0, else the status to return (message
// printed, failure traced).
uint32_t imageSet(KivadmExecutionContext* context, const char* property, const char* value) {
  CIM_STATUS status = KivadmSetProperty(context, kRemoteImage, property, value);
  // Callers test for nonzero, so 0 has to stay the one value for success.
  if (status == 0) return 0;
  // Traced before the privilege test, so refused writes are recorded too. The property is named
  // but its value is left out, as it may be the password.
  TRACE_ERROR("SetProperty failed - %s->%s, status = %u\n", kRemoteImage, property, status);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
  return KIVADM_FAILED;
}

// The buffer must have room for 512 bytes, because that size is fixed here and not passed in.
// Returns 0, or the exit status after printing the message.
uint32_t imageGet(KivadmExecutionContext* context, const char* property, char* buffer) {
  // Clears the previous value, since the caller uses one buffer for several properties in turn.
  memset(buffer, 0, 512);
  CIM_STATUS status = KivadmGetProperty(context, kRemoteImage, property, 512, buffer);
  if (status == 0) return 0;
  TRACE_ERROR("GetProperty failed - %s->%s, status = %u\n", kRemoteImage, property, status);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  KivadmError("Unable to determine current Remote Image state.");
  return KIVADM_FAILED;
}

}  // namespace

uint32_t KivadmRemoteimage(KivadmExecutionContext* context, int argc, char* argv[]) {
  // The indexes given to set are the ones used with at below, and the size must match the number
  // of entries, with arg_end last.
  KivadmOptionTable table(7);
  table.set(0, arg_lit0("c", nullptr, nullptr));
  table.set(1, arg_lit0("d", nullptr, nullptr));
  table.set(2, arg_str0("u", nullptr, "userName", nullptr));
  table.set(3, arg_str0("p", nullptr, "passWord", nullptr));
  table.set(4, arg_str0("l", nullptr, "pathToISO", nullptr));
  table.set(5, arg_lit0("s", nullptr, nullptr));
  table.set(6, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // The options are optional but may occur once each, so a repeated -c is a parse error, as is an
  // unknown letter.
  if (argc < 2 || table.parse(argc, argv) > 0) return KivadmSyntaxError();
  const bool c = table.at<arg_lit>(0)->count > 0;
  const bool d = table.at<arg_lit>(1)->count > 0;
  const bool s = table.at<arg_lit>(5)->count > 0;
  auto* u = table.at<arg_str>(2);
  auto* p = table.at<arg_str>(3);
  auto* l = table.at<arg_str>(4);
  const bool hasU = u->count > 0;
  const bool hasP = p->count > 0;
  const bool hasL = l->count > 0;
  // Prints a refusal and supplies its exit status, so that a check fits on one line. The cast
  // gives the lambda the function's return type.
  auto refuse = [](const char* text) {
    KivadmError("%s", text);
    return static_cast<uint32_t>(KIVADM_INVALID_SYNTAX);
  };
  // Comes first, so "-u x" without an action gets the general syntax line and not the hint about
  // -c. -s may stand alone or follow -c or -d.
  if (!c && !d && !s) return refuse(KIVADM_SYNTAX_TEXT);
  if (hasL && !c) return refuse("The -l option requires -c to also be specifed.");
  if (hasU && !c) return refuse("The -u option requires -c to also be specifed.");
  if (hasP && !c) return refuse("The -p option requires -c to also be specifed.");
  // Past the checks above, -p, -u or -l imply -c, so these refusals concern -c and -d given
  // together. They name the more specific conflict before the plain one between the two actions.
  if (d) {
    if (hasP) return refuse("Invalid syntax. The -d option is not valid with -p.");
    if (hasU) return refuse("Invalid syntax. The -d option is not valid with -u.");
    if (hasL) return refuse("Invalid syntax. The -d option is not valid with -l.");
  }
  // Has the 512 bytes that imageGet clears and fills.
  char value[512];
  uint32_t result;
  if (c) {
    if (d) return refuse("Invalid syntax. The -d option is not valid with -c.");
    if (!hasL) return refuse("The -c option requires -l to also be specifed.");
    if (!hasU) return refuse("The -c option requires -u to also be specifed.");
    if (!hasP) return refuse("The -c option requires -p to also be specifed.");
    // The user, password and share are stored before the share is enabled, so it is not switched
    // on with the old settings. The first failure returns at once, and properties written before
    // it keep their new values.
    if ((result = imageSet(context, "UserName", u->sval[0])) != 0) return result;
    if ((result = imageSet(context, "Password", p->sval[0])) != 0) return result;
    if ((result = imageSet(context, "ShareName", l->sval[0])) != 0) return result;
    if ((result = imageGet(context, "Enabled", value)) != 0) return result;
    // Writes "1" just when the share is off. The assignment sits behind the && so that an enabled
    // share causes no write and result keeps its 0.
    if (StrToBoolean(value) == 0 && (result = imageSet(context, "Enabled", "1")) != 0) return result;
    KivadmPrint("Remote Image is now Configured");
  } else if (d) {
    if ((result = imageGet(context, "Enabled", value)) != 0) return result;
    // The mirror of the connect case: a share that is already off is not written again, though the
    // message below is still printed.
    if (StrToBoolean(value) != 0 && (result = imageSet(context, "Enabled", "0")) != 0) return result;
    KivadmPrint(
        "Disable Remote File Started.Please check status using -s option to know Remote File Share is "
        "ENABLED or DISABLED.");
  }
  // Runs after a successful -c or -d in the same command and reads the state again, so it shows
  // what the controller holds now.
  if (s) {
    if ((result = imageGet(context, "Enabled", value)) != 0) return result;
    KivadmPrint(StrToBoolean(value) != 0 ? "Remote File Share is Enabled" : "Remote File Share is Disabled");
    if ((result = imageGet(context, "UserName", value)) != 0) return result;
    KivadmPrint("UserName %s", value);
    // A fixed mask. The password is not read back, so neither its value nor its length can reach
    // the output.
    KivadmPrint("Password ********");
    if ((result = imageGet(context, "ShareName", value)) != 0) return result;
    KivadmPrint("ShareName %s", value);
  }
  return 0;
}

uint32_t KivadmRemoteimageHelp(KivadmExecutionContext* context) {
  (void)context;
  // The line feed after "-s" in the third usage line puts a blank line between the examples and
  // the option list.
  return KivadmShortHelp("remoteimage", "Makes a remote ISO image available to the server",
                         {
                             "kivadm remoteimage -c -u \"user\" -p \"pass\" -l //shrloc/foo.iso",
                             "kivadm remoteimage -d",
                             "kivadm remoteimage -s\n",
                             "-c                  : connect",
                             "-d                  : disconnect",
                             "-u <username>       : Username to access shared folder",
                             "-p <password>       : Password to access shared folder",
                             "-l <image_location> : Specify Network Location of ISO Image",
                             "-s                  : display current Remote Image status",
                         });
}
