// fwupdate: controller firmware update through the controller's own TFTP
// download or a flasher program started on the host, the update status and
// the rollback to the standby firmware.
#include <argtable2.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/progressline.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/nvpair.h"

namespace {

// One bit per option, so a whole command line becomes one word that KivadmFwupdate can test with
// masks or compare outright. For example "-p -u -d /tmp/images" gives 1 + 2 + 4 = 7. A new option
// needs the next free bit, 128.
constexpr uint32_t OPT_P = 1;
constexpr uint32_t OPT_U = 2;
constexpr uint32_t OPT_D = 4;
constexpr uint32_t OPT_G = 8;
constexpr uint32_t OPT_A = 16;
constexpr uint32_t OPT_S = 32;
constexpr uint32_t OPT_R = 64;

const char* const kKivPath = "OEM_ORVO_KIV";
const char* const kStatusFailedText = "Unable to get firmware update status.";
const char* const kInProgressText = "A firmware update operation is already in progress.";

// How many status reads a TFTP update is followed for (3 s apart: a little
// over an hour) before the command gives up on it.
constexpr uint32_t kMaxTftpPolls = 1200;

// The text is what the user sees and the tag goes to the trace log. The row for state 4 holds a
// printf format, so its text must not be printed as it stands.
struct StateRow {
  uint32_t state;
  const char* text;
  const char* tag;
};

// Rows are found by their state number, but the fallback for an unknown state picks the row at
// index 4, which is state 7. Inserting or reordering rows above it changes what an unknown state
// shows.
const StateRow kStates[] = {
    {0, "Preparing for firmware update. Please wait...", "INITIALIZE"},
    {4, "Firmware update in progress [%d percent complete]", "UPDATING"},
    {5, "Firmware update completed successfully", "COMPLETE"},
    {6, "Firmware update operation failed.", "UPDATE FAILED"},
    {7, "Firmware update is not currently in progress", "IDLE"},
    {9, "Resetting the KIV. Please wait...", "RESET"},
    {10, "Invalid firmware image", "CHECKSUM FAILED"},
    {11, "Ready for firmware update", "READY TO UPDATE"},
    {12, "TFTP IP address is not reachable.", "UPDATE FAILED TFTP IP UNREACHABLE"},
    {13, "The hardware configuration requires a current version of Nokiv6 firmware.\n Firmware update is aborted.",
     "Firmware Downgrade not supported"},
};

// States in which no other update or rollback may start. State 9, the reset after an update,
// counts here because the controller is still busy with it.
bool isRunning(uint32_t state) { return state == 0 || state == 4 || state == 9 || state == 11; }
// States after which the TFTP loop reads again. It differs from isRunning by state 9: once the
// reset begins, the loop stops and takes the update as done instead of polling a controller that
// is restarting.
bool isPolling(uint32_t state) { return state == 0 || state == 4 || state == 11; }

// Reads the state and refuses a running update, as the update and rollback
// paths both do first: 0 when the caller may go on, else its status.
uint32_t refuseWhileRunning(KivadmExecutionContext* context) {
  uint32_t state = 0;
  uint32_t percent = 0;
  char text[256];
  // A status that can't be read blocks the caller just as a running update does, so nothing is
  // started while the controller's state is unknown.
  uint32_t status = KivadmFwupdateGetStatus(context, &state, &percent, text, sizeof text);
  if (status == KIVADM_NO_PRIVILEGE) return KivadmNoPrivilege();
  if (status != 0) {
    KivadmError("%s", kStatusFailedText);
    return status;
  }
  if (isRunning(state)) {
    KivadmError("%s", kInProgressText);
    return KIVADM_FAILED;
  }
  return 0;
}

// Starts a program by its full path with the argument vector, standard
// descriptors inherited and every other descriptor closed, and waits for it.
// Returns its exit status, or -1 when it could not be started.
int runFlasher(const std::string& program, const std::string& imageArgument, bool modular) {
  // execv takes pointers to non-const characters, so the arguments are held in local strings that
  // own writable storage and outlive the fork.
  std::string noxml = "-noxml";
  std::string force = "-f";
  std::string image = imageArgument;
  std::string name = program;
  // Room for the longest vector: program, -noxml, -f, the image argument and the closing null.
  // Another argument needs a larger array.
  char* argv[5];
  int n = 0;
  argv[n++] = &name[0];
  if (modular) argv[n++] = &noxml[0];
  argv[n++] = &force[0];
  argv[n++] = &image[0];
  argv[n] = nullptr;

  // The pipe tells a failed start apart from a flasher that ran and failed. Its ends close on
  // exec, so a successful start gives the parent end of file with no data, while a failed one
  // sends the errno value.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  // Output still buffered here would otherwise reach the inherited descriptors after the flasher's
  // own output, or be mixed with it.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    // Keep 0-2 and the report pipe; nothing else (the single-instance
    // lock among them) passes to the flasher.
    int keep = 3;
    // The write end moves to descriptor 3 so that one range, from 4 up, covers everything to be
    // closed. When the pipe already sits on 3 there is nothing to move.
    if (report[1] != keep && dup2(report[1], keep) < 0) _exit(127);
    // dup2 gives the copy without the close-on-exec flag, so it is set again. Without it the
    // flasher would hold the pipe open and the parent's read would block until the flasher ended.
    fcntl(keep, F_SETFD, FD_CLOEXEC);
    close_range(4, ~0u, 0);
    execv(program.c_str(), argv);
    // Reached when execv has failed, since on success it doesn't return. errno is saved before the
    // write can change it.
    int error = errno;
    ssize_t w = write(keep, &error, sizeof error);
    (void)w;
    // _exit skips the exit handlers and stdio buffers copied from the parent, which belong to the
    // parent's own shutdown.
    _exit(127);
  }
  // The parent must drop its write end before reading. While it stayed open, the read after a
  // successful start would have no end of file to return.
  close(report[1]);
  int error = 0;
  ssize_t got;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  // The child is waited for even when its start failed, so no zombie is left. A signal
  // interrupting the wait only repeats it.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A full int in the pipe is the errno of a failed execv. After a successful start the read
  // returns 0 and the exit status decides.
  if (got == static_cast<ssize_t>(sizeof error)) {
    TRACE_ERROR("unable to start %s: %s\n", program.c_str(), strerror(error));
    return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A flasher ended by a signal gets a value above the 0 to 255 range of exit statuses: signal 9
  // gives 0x109. It is non-zero, so the caller counts it as a failure, and it can't be confused
  // with -1.
  return 0x100 | (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

// Invokes the controller's status method and turns its name and value reply into a state number
// and a text for the user. It returns 0 when both values were found, even for a state missing from
// the table. It writes percent in state 4 alone, so callers set it beforehand. Errors go to the
// trace log, and messages are left to the caller.
uint32_t KivadmFwupdateGetStatus(KivadmExecutionContext* context, uint32_t* state, uint32_t* percent, char* text,
                                 uint32_t size) {
  if (context == nullptr || state == nullptr || percent == nullptr || text == nullptr || size < 64) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // Clearing the text first leaves the caller an empty string on the failure returns below.
  memset(text, 0, size);
  char reply[256];
  memset(reply, 0, sizeof reply);
  uint32_t methodStatus = 0;
  CIM_STATUS status =
      KivadmInvoke(context, kKivPath, "GetFirmwareUpdateStatus", nullptr, sizeof reply, reply, &methodStatus);
  // Denied access keeps its own status so that callers can report a missing privilege instead of a
  // general failure.
  if (status == CIM_STATUS_ACCESS_DENIED) return KIVADM_NO_PRIVILEGE;
  if (status != 0) {
    TRACE_ERROR("GetFirmwareUpdateStatus failed, status = %u\n", status);
    return KIVADM_FAILED;
  }
  char stateText[64];
  char percentText[64];
  // Both values are required in each reply, even in states whose text shows no percentage. A reply
  // lacking either one counts as unreadable.
  if (NvPairListGetValue(reply, "Status", sizeof stateText, stateText) != 0 ||
      NvPairListGetValue(reply, "PercentComplete", sizeof percentText, percentText) != 0) {
    TRACE_ERROR("firmware update status reply incomplete: %s\n", reply);
    return KIVADM_FAILED;
  }
  uint32_t value = StrToUINT32(stateText);
  uint32_t complete = StrToUINT32(percentText);
  *state = value;
  const StateRow* row = nullptr;
  for (const StateRow& r : kStates) {
    if (r.state == value) row = &r;
  }
  // An unknown state is shown with the idle text, but the caller still gets the raw number. State
  // 8, for instance, is neither running nor polling: refuseWhileRunning lets the caller go on, and
  // the TFTP loop ends with KIVADM_FAILED.
  if (row == nullptr) {
    TRACE_ERROR("unknown firmware update state %u\n", value);
    snprintf(text, size, "%s", kStates[4].text);
    TRACE_DEBUG("firmware update state: UNKNOWN\n");
    return 0;
  }
  if (value == 4) {
    // The table text serves as the format here, so the state 4 row must keep exactly one %d. With
    // 37 complete it reads "Firmware update in progress [37 percent complete]".
    snprintf(text, size, row->text, static_cast<int>(complete));
    *percent = complete;
  } else {
    snprintf(text, size, "%s", row->text);
  }
  TRACE_DEBUG("firmware update state: %s\n", row->tag);
  return 0;
}

// Runs without the running-update refusal, since following an update under way is its purpose. A
// failed read prints nothing here and comes back as status 2, whatever the read itself returned.
uint32_t KivadmFwupdateStatus(KivadmExecutionContext* context) {
  uint32_t state = 0;
  uint32_t percent = 0;
  char text[256];
  if (KivadmFwupdateGetStatus(context, &state, &percent, text, sizeof text) != 0) return KIVADM_INVALID_SYNTAX;
  KivadmPrint("%s", text);
  return 0;
}

// Asks for the rollback without resetting the controller. KivadmFwupdate checks for a running
// update before this call and invokes the reset after it, and it also prints the user's messages.
uint32_t KivadmFwupdateRollback(KivadmExecutionContext* context) {
  char reply[256];
  memset(reply, 0, sizeof reply);
  uint32_t methodStatus = 0;
  CIM_STATUS status =
      KivadmInvoke(context, kKivPath, "GetFirmwareUpdateRollback", nullptr, sizeof reply, reply, &methodStatus);
  if (status == 0) return 0;
  if (status == CIM_STATUS_ACCESS_DENIED) return KIVADM_NO_PRIVILEGE;
  TRACE_ERROR("GetFirmwareUpdateRollback failed, status = %u\n", status);
  return KIVADM_FAILED;
}

namespace {

// Settles the address and path, starts the controller's own download and follows it to an end
// state. A null address or directory means the value stored in the controller. It can leave the
// cursor on an open line, which KivadmFwupdateTftpUpdate closes.
uint32_t tftpUpdate(KivadmExecutionContext* context, const char* address, const char* directory) {
  char enabled[8];
  if (KivadmGetProperty(context, kKivPath, "TftpEnabled", sizeof enabled, enabled) != 0) {
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  if (StrToBoolean(enabled) == 0) {
    KivadmError("TFTP firmware update is currently disabled.");
    return KIVADM_NOT_ALLOWED;
  }
  // Declared outside the block because address may point into it until the arguments are built.
  // The same holds for storedPath below.
  char storedAddress[64];
  if (address == nullptr) {
    if (KivadmGetProperty(context, kKivPath, "TftpIpAddress", sizeof storedAddress, storedAddress) != 0) {
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return KIVADM_FAILED;
    }
    if (storedAddress[0] == '\0' || StrEqual(storedAddress, "0.0.0.0")) {
      KivadmError("A TFTP IP address has not been specified but is required.");
      return KIVADM_INVALID_SYNTAX;
    }
    address = storedAddress;
  }
  char storedPath[256];
  if (directory == nullptr) {
    if (KivadmGetProperty(context, kKivPath, "TftpPath", sizeof storedPath, storedPath) != 0) {
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return KIVADM_FAILED;
    }
    if (storedPath[0] == '\0') snprintf(storedPath, sizeof storedPath, ".");
    directory = storedPath;
  }
  // Both values travel as list values: a ',' or '=' would end or split them.
  char arguments[512];
  // snprintf returns the length it needed, so a result of 512 or more means the list was cut.
  // Stored values fit: at most 63 and 255 characters plus about 37 for the names and the session
  // number. An address from the command line has no length limit of its own, so the test matters
  // there.
  int n = snprintf(arguments, sizeof arguments, "IpAddress=%s,SourcePath=%s,SID=%u", address, directory,
                   context->methodSessionId);
  // Nothing has been sent yet at this point. A cut list or a value with a separator ends as a
  // syntax error before the controller sees it.
  if (!KivadmIsListValue(address) || !KivadmIsListValue(directory) || n < 0 ||
      static_cast<size_t>(n) >= sizeof arguments)
    return KivadmSyntaxError();
  TRACE_DEBUG("TFTP update arguments: %s\n", arguments);
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, kKivPath, "UpdateFirmwareFromTFTP", arguments, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // The call itself can succeed while the controller declines the update, so both statuses must be
  // 0 before polling starts.
  if (status != 0 || methodStatus != 0) {
    TRACE_ERROR("UpdateFirmwareFromTFTP failed, status = %u, method status = %u\n", status, methodStatus);
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  OSSleep(3000);
  // Starting as "updating" makes the loop read the status at least once.
  uint32_t state = 4;
  char text[256];
  std::string shown;
  // Ends the status line: cleared on a terminal, closed in a file or a pipe.
  auto endStatusLine = [&shown]() {
    KivadmProgressClearLine();
    if (!KivadmStdoutIsTerminal() && !shown.empty()) KivadmPrint("%s", "");
  };
  for (uint32_t polls = 0; isPolling(state); ++polls) {
    // The limit is tested before the read, so 1200 reads are made and the command gives up in
    // place of the next one.
    if (polls == kMaxTftpPolls) {
      endStatusLine();
      KivadmError("The firmware update did not finish in the expected time.");
      return KIVADM_FAILED;
    }
    uint32_t percent = 0;
    uint32_t result = KivadmFwupdateGetStatus(context, &state, &percent, text, sizeof text);
    // One failed read ends the command, though the download already started on the controller is
    // not cancelled.
    if (result != 0) {
      KivadmError("%s", kStatusFailedText);
      return result;
    }
    if (KivadmStdoutIsTerminal()) {
      KivadmProgressClearLine();
      // No newline is written, so the next round can clear this line and draw over it.
      KivadmPrintNoNewline("%s", text);
    } else if (shown != text) {
      // Into a file or a pipe each new status text gets a line of its own.
      if (!shown.empty()) KivadmPrint("%s", "");
      KivadmPrintNoNewline("%s", text);
      // Remembering the last text keeps repeats out of a log: three reads at 10 percent give one
      // line, and a fourth at 11 percent gives a second.
      shown = text;
    }
    // An end state skips the pause, so its result is handled at once.
    if (isPolling(state)) OSSleep(3000);
  }
  if (state == 5) {
    endStatusLine();
    KivadmPrintNoNewline("%s",
                         "Firmware update completed successfully. The KIV is in the process of\nresetting. Your "
                         "connection will be lost. Please wait up to a minute before starting a new session.");
    OSSleep(15000);
    return 0;
  }
  // A reset under way follows a good update; every other end is a failure
  // whose text stays on the line.
  return state == 9 ? 0u : static_cast<uint32_t>(KIVADM_FAILED);
}

}  // namespace

// Adds the newline that the status line and the completion text leave out, then flushes. This runs
// on every outcome, including a refusal before the download began.
uint32_t KivadmFwupdateTftpUpdate(KivadmExecutionContext* context, const char* address, const char* directory) {
  uint32_t status = tftpUpdate(context, address, directory);
  KivadmPrint("%s", "");
  KivadmFlushOutputBuffer();
  return status;
}

// Checks that the image exists, then hands its path to a flasher in the program's own folder and
// waits for it. The options word must be non-zero but has no other effect.
uint32_t KivadmFwupdateClientUpdate(KivadmExecutionContext* context, const char* directory, uint32_t options) {
  if (context == nullptr || directory == nullptr || options == 0) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // The controller kind picks the image name and the flasher together. For kind 1 with directory
  // /tmp/images the arguments are -noxml -f -i=/tmp/images/firmimg.vyt; other kinds use firmimg.o6
  // and no -noxml.
  const bool modular = getKivType() == 1;
  std::string image = std::string(directory) + "/" + (modular ? "firmimg.vyt" : "firmimg.o6");
  TRACE_DEBUG("firmware image: %s\n", image.c_str());
  uint32_t status = 0;
  if (!OSFileExists(image.c_str())) {
    KivadmError("Unable to locate firmware image file in specified path.");
    status = KIVADM_FAILED;
  } else {
    std::string program = std::string(KivadmOwnFolder()) + "/" + (modular ? "nokivfl32l" : "bmcfwu.so");
    int result = runFlasher(program, "-i=" + image, modular);
    TRACE_DEBUG("%s exit status 0x%x\n", program.c_str(), static_cast<unsigned>(result));
    // A negative result means the flasher gave no exit status, and the user is told so. Any other
    // non-zero result sets the status without a message, as the flasher shares this program's
    // output and can report for itself.
    if (result < 0) {
      KivadmError("Unable to start the firmware update program %s.", program.c_str());
      status = KIVADM_FAILED;
    } else if (result != 0) {
      status = KIVADM_FAILED;
    }
  }
  KivadmProgressShow("Uninitializing firmware update services. Please wait...");
  KivadmProgressClearLine();
  TRACE_DEBUG("client-side update status %u\n", status);
  return status;
}

// Turns the options into one word, rejects invalid combinations, then runs one action. The order
// matters: -s and -r are dealt with first, and the controller is not asked for its state until the
// whole command line has passed.
uint32_t KivadmFwupdate(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(8);
  // The positions used here are the ones read back with table.at below, where the type must match
  // too: 4 and 5 are strings, the others flags. The end entry goes last and keeps up to 20 parse
  // errors.
  table.set(0, arg_lit0("p", nullptr, nullptr));
  table.set(1, arg_lit0("u", nullptr, nullptr));
  table.set(2, arg_lit0("g", nullptr, nullptr));
  table.set(3, arg_lit0("s", nullptr, nullptr));
  table.set(4, arg_str0("a", nullptr, nullptr, nullptr));
  table.set(5, arg_str0("d", nullptr, nullptr, nullptr));
  table.set(6, arg_lit0("r", nullptr, nullptr));
  table.set(7, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (argc <= 1 || table.parse(argc, argv) > 0) return KivadmSyntaxError();
  auto* a = table.at<arg_str>(4);
  auto* d = table.at<arg_str>(5);
  uint32_t word = 0;
  if (table.at<arg_lit>(0)->count > 0) word |= OPT_P;
  if (table.at<arg_lit>(1)->count > 0) word |= OPT_U;
  if (d->count > 0) word |= OPT_D;
  if (table.at<arg_lit>(2)->count > 0) word |= OPT_G;
  if (a->count > 0) word |= OPT_A;
  if (table.at<arg_lit>(3)->count > 0) word |= OPT_S;
  if (table.at<arg_lit>(6)->count > 0) word |= OPT_R;
  // A path of exactly 64 characters is accepted, 65 is refused. sval is read after the count shows
  // that -d was given.
  if ((word & OPT_D) && strlen(d->sval[0]) > 64) {
    KivadmError("Specified path is too long.");
    return KIVADM_INVALID_SYNTAX;
  }
  if (word & OPT_P) {
    if (!(word & OPT_U)) {
      KivadmError("The -p option requires -u to also be specifed.");
      return KIVADM_INVALID_SYNTAX;
    }
    // -r is not tested here, but "-p -u -r" gives 67 and is refused below, because -r must stand
    // alone.
    if (word & (OPT_G | OPT_A | OPT_S)) return KivadmSyntaxError();
  }
  if (word & OPT_S) {
    // Comparing the whole word refuses any companion option: "-s -d x" gives 32 + 4 = 36, not 32.
    if (word != OPT_S) {
      KivadmError("The -s option is not valid with any other option.");
      return KIVADM_INVALID_SYNTAX;
    }
    return KivadmFwupdateStatus(context);
  }
  if (word & OPT_R) {
    if (word != OPT_R) {
      KivadmError("The -r option is not valid with any other option.");
      return KIVADM_INVALID_SYNTAX;
    }
    uint32_t status = refuseWhileRunning(context);
    if (status != 0) return status;
    status = KivadmFwupdateRollback(context);
    if (status != 0) {
      KivadmError("Firmware rollback failed");
      return status;
    }
    // Printed before the reset is requested, since the rollback has been accepted by then and the
    // reset may end the connection.
    KivadmPrint(
        "Firmware rollback initiated successfully. \nThe Nokiv will now reset to complete the firmware "
        "rollback operation.");
    uint32_t methodStatus = 0;
    CIM_STATUS reset = KivadmInvoke(context, kKivPath, "Reset", nullptr, 0, nullptr, &methodStatus);
    // The controller's own refusal comes back in the method status.
    if (reset != 0 || methodStatus != 0) {
      TRACE_ERROR("Reset after rollback failed, status = %u, method status = %u\n", reset, methodStatus);
      KivadmError(
          "Nokiv reset failed. Please reset the Nokiv manually to complete the firmware rollback "
          "operation.");
      // The rollback did start, so the command still returns 0 and leaves the user with the
      // request to reset by hand.
      return 0;
    }
    KivadmPrint("%s", KIVADM_RESET_OK_TEXT);
    return 0;
  }
  if ((word & OPT_G) && !(word & OPT_U)) {
    KivadmError("The -g option requires -u to also be specifed.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Both bits must be present, hence the comparison with the full mask. "-a x -u" gives 18, and 18
  // & 10 is 2, so it is refused.
  if ((word & OPT_A) && (word & (OPT_G | OPT_U)) != (OPT_G | OPT_U)) {
    KivadmError("The -a option requires -g and -u to also be specifed.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Either -p or -g is enough here, because the path can name a local folder or one on the TFTP
  // server.
  if ((word & OPT_D) && !(word & (OPT_P | OPT_G))) {
    KivadmError("The -d option requires -p or -g to also be specifed.");
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t status = refuseWhileRunning(context);
  if (status != 0) return status;
  // Null stands for "no -d given", and each path fills it in its own way: the client update takes
  // the current folder, the TFTP update the path stored in the controller.
  const char* directory = (word & OPT_D) ? d->sval[0] : nullptr;
  if (word & OPT_P) return KivadmFwupdateClientUpdate(context, directory != nullptr ? directory : ".", word);
  if (word & OPT_G) return KivadmFwupdateTftpUpdate(context, (word & OPT_A) ? a->sval[0] : nullptr, directory);
  return 0;
}

uint32_t KivadmFwupdateHelp(KivadmExecutionContext* context) {
  (void)context;
  // The -p option, its example and the closing note about local updates are shown for controller
  // kind 0 alone. A change to the -p text has to be made in each of these branches.
  const bool kind0 = getKivType() == 0;
  KivadmPrint("%s", "");
  KivadmPrint("fwupdate -- %s\n", "update the KIV firmware");
  KivadmPrint("Usage:\n");
  if (kind0) KivadmPrint("kivadm fwupdate -p -u [-d <path>]");
  KivadmPrint("kivadm fwupdate -g -u -a <ip address> [-d <path>]");
  KivadmPrint("kivadm fwupdate -s");
  KivadmPrint("kivadm fwupdate -r");
  auto separator = [] {
    KivadmPrint("%s", "");
    KivadmPrint("%s", kKivadmDashLine);
    KivadmPrint("%s", "");
  };
  separator();
  KivadmPrint("Valid Options:\n");
  if (kind0) KivadmPrint("-p : upload firmware image from the client (KIVADM) (used with -u)");
  KivadmPrint("-g : use TFTP download process for firmware update (used with -u)");
  if (kind0) {
    KivadmPrint("-u : perform firmware update operation (used with -p and -g)");
  } else {
    KivadmPrint("-u : perform firmware update operation (used with -g)");
  }
  KivadmPrint("-a : specifies TFTP server IP address used for firmware image (used with -g)");
  KivadmPrint("-d : specifies source path where firmware image exists (default is local)");
  KivadmPrint("-s : query for current firmware update process status");
  KivadmPrint("-r : rollback to the standby firmware");
  separator();
  KivadmPrint("Usage Examples:\n");
  if (kind0) {
    KivadmPrint("- Upload a firmware image from the client and start firmware update:\n");
    KivadmPrint("  kivadm fwupdate -p -u -d %s\n", "/tmp/images");
  }
  KivadmPrint("- Upload firmware image from TFTP server and start firmware update:\n");
  KivadmPrint("  kivadm fwupdate -g -u -a 192.168.0.100 -d /tmp/images\n");
  KivadmPrint("- Query the current status of the firmware update process:\n");
  KivadmPrint("  kivadm fwupdate -s\n");
  KivadmPrint("- Rollback to the standby firmware:\n");
  KivadmPrint("  kivadm fwupdate -r\n");
  separator();
  if (kind0) {
    KivadmPrint("NOTE:");
    KivadmPrint(
        "Please ensure the following conditions are satisfied for local firmware\nupdate operations to "
        "be successful:\n\n1. Appropriate IPMI and managed node drivers must be installed and "
        "enabled.\n2. On Windows, WMI services must be enabled and running.\n3. KIV Tapvol must not be "
        "in use by the operating system\n   or another application.\n4. USB must be enabled.");
  }
  return 0;
}
