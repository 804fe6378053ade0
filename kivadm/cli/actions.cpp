// kivreset, kivresetcfg, serveraction, testemail, testtrap, clearasrscreen and
// localconredirdisable: requests that make the controller or the server act.
#include <argtable2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"

namespace {

// Carries out one-shot commands by checking the words typed, often reading some state first, and
// then invoking a method or setting a property on the controller. Both reset commands end in
// resetRequest, which asks partitionBusy for permission unless forced. The handlers separate two
// failures: the CIM status says whether the call got through, and the method status says what the
// called method answered. Access denied is tested before other errors because it has its own
// message. Handlers return 0 on success and print their own messages, so a caller needs only the
// number.
const char* const kKivPath = "OEM_ORVO_KIV";
const char* const kSystemPath = "OEM_ORVO_System";

// Rows of the partition status output the check scans: no more fit it.
constexpr long kPartitionRows = 16;
// Within a row the operation text starts at byte 128 and the state text at 192, which leaves 64
// bytes for each.
constexpr size_t kPartitionRowSize = 256;

// 1 when an SD card partition is being created or formatted. kivreset needs
// the state text to be exactly "In Progress"; kivresetcfg takes any state
// text that contains it.
int partitionBusy(KivadmExecutionContext* context, bool stateContains, uint32_t* failure) {
  *failure = 0;
  // The nothrow form gives null instead of an exception, and the trailing () zeroes the block, so
  // rows that are not filled in read as empty text.
  std::unique_ptr<char[]> rows(new (std::nothrow) char[kPartitionRows * kPartitionRowSize]());
  if (!rows) {
    KivadmError("%s", KIVADM_ALLOC_TEXT);
    *failure = KIVADM_INVALID_SYNTAX;
    return 0;
  }
  char reply[64];
  uint32_t methodStatus = 0;
  CIM_STATUS status =
      KivadmInvokeBuffers(context, "OEM_ORVO_TapvolPartition", "TapvolPartitionStatusAll", nullptr, reply, sizeof reply,
                          rows.get(), kPartitionRows * kPartitionRowSize, &methodStatus);
  // A status that cannot be read counts as not busy, here and when the count is absent below, so
  // the reset goes ahead. Only the failed allocation sets failure.
  if (status != 0 || methodStatus != 0) return 0;
  char value[32];
  if (NvPairListGetValue(reply, "NumPartitions", sizeof value, value) != 0) return 0;
  long count = strtol(value, nullptr, 10);
  // Keeps the loop inside the buffer: a reported 20 is cut to 16. A zero or negative count skips
  // the loop.
  if (count > kPartitionRows) count = kPartitionRows;
  for (long k = 0; k < count; ++k) {
    // Row 2, for example, starts at byte 512.
    char* row = rows.get() + k * kPartitionRowSize;
    char operation[65];
    char state[65];
    // The precision of 63 stops the copy inside the 64-byte column even when the text there has no
    // terminator.
    snprintf(operation, sizeof operation, "%.*s", 63, row + 128);
    snprintf(state, sizeof state, "%.*s", 63, row + 192);
    bool working = strstr(operation, "Create") != nullptr || strstr(operation, "Format") != nullptr;
    // A state such as "In Progress 40%" therefore holds back kivresetcfg but not kivreset.
    bool running = stateContains ? strstr(state, "In Progress") != nullptr : StrEqual(state, "In Progress") != 0;
    // Both must hold in the same row; one such row is enough to stop the search.
    if (working && running) return 1;
  }
  return 0;
}

// The partition check (unless forced) and the request of kivreset or, with
// configuration, kivresetcfg.
uint32_t resetRequest(KivadmExecutionContext* context, bool force, bool configuration) {
  // Force skips the query altogether, not just its result.
  if (!force) {
    uint32_t failure = 0;
    int busy = partitionBusy(context, configuration, &failure);
    // Must be tested before busy, which is also 0 when the check could not be run.
    if (failure != 0) return failure;
    if (busy) {
      KivadmError(
          "A Tapvol SD card partition operation is in progress.  Resetting the Nokiv may corrupt the "
          "Tapvol SD card. Use -f flag to force %s.",
          configuration ? "kivresetcfg" : "kivreset");
      return KIVADM_INVALID_SYNTAX;
    }
  }
  uint32_t methodStatus = 0;
  // No arguments go with either method, so the soft or hard word of kivreset does not reach the
  // controller.
  CIM_STATUS status = KivadmInvoke(context, kKivPath, configuration ? "ResetConfiguration" : "Reset", nullptr, 0,
                                   nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("InvokeMethod failed for KIV %s operation, status = %d\n", configuration ? "Reset Config" : "Reset",
                static_cast<int>(status));
  }
  // Both must be 0: a call that got through can still have been turned down by the method.
  if (status != 0 || methodStatus != 0) {
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  if (configuration) {
    KivadmPrint(
        "The KIV configuration has initiated restoration to factory defaults. \nPlease wait up to a "
        "minute for this process to complete before accessing \nthe KIV again.");
  } else {
    KivadmPrint("%s", KIVADM_RESET_OK_TEXT);
  }
  return 0;
}

}  // namespace

uint32_t KivadmKivreset(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // argc includes the command word, so "kivreset hard -f" is the longest form at 3.
  if (argc > 3) return KivadmSyntaxError();
  KivadmOptionTable table(3);
  table.set(0, arg_str0(nullptr, nullptr, "type", nullptr));
  table.set(1, arg_lit0("f", nullptr, nullptr));
  // argtable2 expects the end entry last in the table; it also collects parse errors, up to 20
  // here.
  table.set(2, arg_end(20));
  // Must come before parse: an entry that could not be allocated would leave a hole in the table.
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (table.parse(argc, argv) > 0) return KivadmSyntaxError();
  uint32_t state = 5;
  uint32_t percent = 0;
  char text[256];
  // States 0, 4 and 9 block the reset, and -f does not override this. If the status query itself
  // fails, the reset is not held back.
  if (KivadmFwupdateGetStatus(context, &state, &percent, text, sizeof text) == 0 &&
      (state == 0 || state == 4 || state == 9)) {
    KivadmError("A firmware update is currently in progress. Unable to reset the\nKIV at this time.");
    return KIVADM_FAILED;
  }
  auto* type = table.at<arg_str>(0);
  // The word is optional, but when given it must be one of the two. The firmware test comes first,
  // so a wrong word during an update gets the update message.
  if (type->count > 0 && !StrEqual(type->sval[0], "soft") && !StrEqual(type->sval[0], "hard")) {
    return KivadmSyntaxError();
  }
  // The false selects plain reset, and with it the exact match on the partition state.
  return resetRequest(context, table.at<arg_lit>(1)->count > 0, false);
}

// Prints fixed text only and always returns 0; the context is not used.
uint32_t KivadmKivresetHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("%s", "");
  KivadmPrint("kivreset -- %s", "perform a KIV reset operation");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm kivreset soft");
  KivadmPrint("kivadm kivreset hard");
  KivadmPrint("kivadm kivreset soft -f");
  KivadmPrint("kivadm kivreset hard -f");
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("Valid Options:\n");
  KivadmPrint("-f : force kivrest");
  return 0;
}

// Accepts at most one word after the command. The true passed to resetRequest selects the
// configuration reset, its own success message and the looser partition state match.
uint32_t KivadmKivresetcfg(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // "kivresetcfg -f" has argc 2 and passes; anything longer gets the no-options message before
  // parsing starts.
  if (argc >= 3) {
    KivadmError("%s", KIVADM_NO_OPTIONS_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  KivadmOptionTable table(2);
  table.set(0, arg_lit0("f", nullptr, nullptr));
  table.set(1, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  // The null test must stay on the left, as parse would otherwise be given a null argv.
  if (argv == nullptr || table.parse(argc, argv) > 0) return KivadmSyntaxError();
  return resetRequest(context, table.at<arg_lit>(0)->count > 0, true);
}

uint32_t KivadmKivresetcfgHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("%s", "");
  KivadmPrint("kivresetcfg -- %s", "restore the KIV configuration to factory defaults");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm kivresetcfg");
  KivadmPrint("kivadm kivresetcfg -f");
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("Valid Options:\n");
  KivadmPrint("-f : force kivrest");
  return 0;
}

namespace {

// Maps a word typed by the user to a method of the system object and its argument text, which is
// null when the method takes none.
struct ServerAction {
  const char* name;
  const char* method;
  const char* arguments;
};

// The row with a null name ends the search loop, so it must stay last. "powerstatus" has no row
// because it is answered before the lookup.
const ServerAction kivadmServeractionTable[] = {
    {"powercycle", "Reset", "PowerCycle"}, {"powerdown", "Stop", nullptr}, {"powerup", "Start", nullptr},
    {"hardreset", "Reset", nullptr},       {nullptr, nullptr, nullptr},
};

}  // namespace

uint32_t KivadmServeraction(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // Caught here so that a missing action gets its own message rather than the general syntax
  // error.
  if (argc < 2) {
    KivadmError("A server action command must be specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  KivadmOptionTable table(2);
  table.set(0, arg_str1(nullptr, nullptr, "action", nullptr));
  table.set(1, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (table.parse(argc, argv) > 0) return KivadmSyntaxError();
  char power[32];
  memset(power, 0, sizeof power);
  // Read before the action word is examined, since "powerstatus" prints it and the other actions
  // depend on it. When it cannot be read, even an unknown action ends with the power status error.
  CIM_STATUS status = KivadmGetProperty(context, kSystemPath, "PowerStatus", sizeof power, power);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    KivadmPrint("Unable to get the current server power status.");
    TRACE_ERROR("CIM_STATUS = %d\n", static_cast<int>(status));
    return KIVADM_INVALID_SYNTAX;
  }
  // Guarantees a terminator before the text is compared or printed.
  power[sizeof power - 1] = '\0';
  const char* action = table.at<arg_str>(0)->sval[0];
  if (StrEqual(action, "powerstatus")) {
    KivadmPrint("Server power status: %s", power);
    return 0;
  }
  const ServerAction* row = kivadmServeractionTable;
  while (row->name != nullptr && !StrEqual(row->name, action)) ++row;
  // Reached with a null name when no row matched.
  if (row->name == nullptr) return KivadmSyntaxError();
  // Any text other than "ON" is treated as off.
  const bool on = StrEqual(power, "ON") != 0;
  const char* method = row->method;
  const char* arguments = row->arguments;
  // Nothing to do counts as success, here and for a stop when already off.
  if (on && StrEqual(method, "Start")) {
    KivadmPrint("Server is already powered ON.");
    return 0;
  }
  if (!on) {
    if (StrEqual(method, "Stop")) {
      KivadmPrint("Server is already powered OFF.");
      return 0;
    }
    // A server that is off cannot be reset, so it is started instead. "powercycle" while off thus
    // becomes Start, and its "PowerCycle" argument must be dropped because it belongs to Reset.
    if (StrEqual(method, "Reset")) {
      method = "Start";
      arguments = nullptr;
    }
  }
  uint32_t methodStatus = 0;
  status = KivadmInvoke(context, kSystemPath, method, arguments, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("server power method %s failed, CIM_STATUS = %d\n", method, static_cast<int>(status));
    KivadmPrint("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  KivadmPrint("Server power operation successful");
  return 0;
}

uint32_t KivadmServeractionHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("serveraction", "perform system power management operations",
                         {
                             "kivadm serveraction <action>\n",
                             "action    server power management operation to peform\n",
                             "Valid actions:\n",
                             "powerdown       - power server off",
                             "powerup         - power server on",
                             "powercycle      - perform server power cycle",
                             "hardreset       - force hard server power reset",
                             "powerstatus     - display current power status of server\n",
                         });
}

namespace {

// The index word of testemail and testtrap: numeric and 1 to 4. 0 or the
// status (message printed).
uint32_t checkAlertIndex(const char* text) {
  // The numeric test comes first because strtol would accept leading digits, reading "3x" as 3.
  // "0" and "5" are both refused.
  if (!StrIsNumeric(text) || strtol(text, nullptr, 10) < 1 || strtol(text, nullptr, 10) > 4) {
    KivadmError("Invalid index value. Only index values %d - %d are permitted.", 1, 4);
    return KIVADM_INVALID_SYNTAX;
  }
  return 0;
}

}  // namespace

uint32_t KivadmTestemail(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // Exactly the command word, -i and the index; argv[1] and argv[2] can then be read without
  // further tests.
  if (argc != 3) return KivadmSyntaxError();
  if (!StrEqual(argv[1], "-i")) {
    KivadmError("Invalid syntax. The requestsed subcommand requires -i <index> to\nbe specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t result = checkAlertIndex(argv[2]);
  if (result != 0) return result;
  char arguments[64];
  // The index goes on as typed, not as the parsed number: "2" gives "Index=2".
  snprintf(arguments, sizeof arguments, "Index=%s", argv[2]);
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, kKivPath, "TestEmail", arguments, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status == 0 && methodStatus == 0) {
    KivadmPrint("Test email sent successfully");
    return 0;
  }
  // The call got through but the method refused, so the hint points to the alert setup. A call
  // that did not get through falls to the general message below and returns a different code.
  if (status == 0) {
    KivadmPrint(
        "Unable to send test email. Please make sure that your email alerts\nhave been configured "
        "correctly and connectivity to \nthe SMTP server exists.");
    return KIVADM_FAILED;
  }
  TRACE_ERROR("TestEmail failed, CIM_STATUS = %d\n", static_cast<int>(status));
  KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
  return KIVADM_INVALID_SYNTAX;
}

uint32_t KivadmTestemailHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("testemail", "test KIV e-mail notifications",
                         {"kivadm testemail -i <index>\n", "-i : index of email alert to test"});
}

// Sends a test trap only after the chosen alert entry proves to be enabled and to have a
// destination. These two reads let it name the exact cause, which a failed method call could not.
uint32_t KivadmTesttrap(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (argc != 3 || !StrEqual(argv[1], "-i")) return KivadmSyntaxError();
  uint32_t result = checkAlertIndex(argv[2]);
  if (result != 0) return result;
  char path[64];
  // For index 2 the path is "OEM_ORVO_PET.EventIndex=2", which picks one instance of the class.
  snprintf(path, sizeof path, "%s.%s=%s", "OEM_ORVO_PET", "EventIndex", argv[2]);
  // Room beyond the address itself: the destination reader asks for 33
  // bytes at least.
  char value[64];
  // The order decides the message: a trap that is both disabled and without an address is reported
  // as disabled.
  static const char* const properties[] = {"Enabled", "DestinationAddress"};
  for (const char* property : properties) {
    // The buffer serves both reads, so the text of the first must not linger into the second.
    memset(value, 0, sizeof value);
    CIM_STATUS status = KivadmGetProperty(context, path, property, sizeof value, value);
    if (status != 0) {
      TRACE_ERROR("CIM_STATUS = %u\n", status);
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return KIVADM_FAILED;
    }
    value[sizeof value - 1] = '\0';
    // Compares pointers, not text: property is a copy of an array element, so it equals
    // properties[0] on the first pass only.
    if (property == properties[0] && StrToBoolean(value) != 1) {
      KivadmError("Trap at specified index is not currently enabled.");
      return KIVADM_FAILED;
    }
    // The all-zero address is taken to mean that no destination has been set.
    if (property == properties[1] && StrEqual(value, "0.0.0.0")) {
      KivadmError("Trap destination address must be configured.");
      return KIVADM_FAILED;
    }
  }
  char arguments[64];
  snprintf(arguments, sizeof arguments, "Index=%s", argv[2]);
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, kKivPath, "TestTrap", arguments, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("CIM_STATUS = %d, FuncStatus = %d\n", static_cast<int>(status), static_cast<int>(methodStatus));
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  // Reached only when the call itself went through, so the message points to the trap setup and
  // the connection.
  if (methodStatus != 0) {
    KivadmError(
        "Unable to send test trap. Please make sure that your trap\nhas been configured correctly and "
        "connectivity to \nthe destination endpoint exists.");
    return KIVADM_FAILED;
  }
  KivadmPrint("Test trap sent successfully");
  return 0;
}

uint32_t KivadmTesttrapHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("testtrap", "test KIV SNMP trap notifications",
                         {"kivadm testtrap -i <index>\n", "-i : index of the trap to test"});
}

uint32_t KivadmClearasrscreen(KivadmExecutionContext* context, int argc, char* argv[]) {
  // A non-zero result is both the sign to stop and the code to return, so no request is sent.
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  return KivadmRunKivAction(context, "ClearAsrScreen", "ASR request completed successfully", "clearasr");
}

uint32_t KivadmClearasrscreenHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("clearasrscreen", "clear the last ASR (crash) screen", {"kivadm clearasrscreen\n"});
}

uint32_t KivadmLocalconredirdisable(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (argc != 2) return KivadmSyntaxError();
  // The table is only checked for allocation; the word is read below.
  KivadmOptionTable table(2);
  table.set(0, arg_int0(nullptr, nullptr, nullptr, nullptr));
  table.set(1, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  const char* word = argv[1];
  // A word that is not numeric becomes -1 without reaching StrToBoolean, so "true" is refused by
  // the test below and only a numeric form is accepted.
  int32_t value = StrIsNumeric(word) ? StrToBoolean(word) : -1;
  if (value != 0 && value != 1) {
    KivadmError("The specified object value is not valid.");
    return KIVADM_INVALID_SYNTAX;
  }
  // The property disables, so 1 turns redirection off and 0 turns it on; the messages below follow
  // the same sense.
  CIM_STATUS status =
      KivadmSetProperty(context, "OEM_ORVO_ConsoleRedirection", "Local_disable", value == 1 ? "1" : "0");
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("SetProperty FAILED - OEM_ORVO_ConsoleRedirection->Local_disable, CIM_STATUS = %u\n", status);
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  KivadmPrint(value == 1 ? "Remote console redirection is disabled\n" : "Remote console redirection is enabled\n");
  return 0;
}

// Spells out the sense of the values, since 0 enables and 1 disables.
uint32_t KivadmLocalconredirdisableHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("localConRedirDisable", "disable the Virtual Console from a local Console",
                         {"kivadm localConRedirDisable  0/1", "\n0 : Enable", "\n1 : Disable"});
}
