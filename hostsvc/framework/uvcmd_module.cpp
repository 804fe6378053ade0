// Program entry, module attach and detach, one run and dispatch.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "hostsvc/framework/uvcmd.h"
#include "hostsvc/framework/uvcmd_internal.h"

// Carries a program from start to exit: ModuleMain attaches the module, runs one command line or a
// script, and detaches. For a command line, UVCmdControlAttach turns the words into flags, streams
// and a command name, UVCmdSendCmd calls the matching handler, and UVCmdControlDetach flushes and
// closes the output. Attach must come first because it sorts the dispatch table that UVCmdSendCmd
// searches by halves. gCD holds the semaphores and counters shared with the signal and exit
// listener code, while the state of a single run stays in its UVCmdControl.
UVCmdGlobalContextData gCD;

// Weak, so a tool that defines the same name replaces this text at link time without a clash.
extern "C" __attribute__((weak, visibility("default"))) const char* const UVCmdBannerVersion = "8.2.0 (BLD_1739)";

// Only the low 8 bits of an exit status reach the shell, so 271 is seen as 15 and -1 as 255.
int UVCmdExitCode(int32_t status) {
  if (status != 0 && (status & 0xFF) == 0) return 1;
  return status & 0xFF;
}

int UVCmdCDTEntryCmdNameCompare(const void* a, const void* b) {
  const UVCmdCDTEntry* ra = static_cast<const UVCmdCDTEntry*>(a);
  const UVCmdCDTEntry* rb = static_cast<const UVCmdCDTEntry*>(b);
  return strcmp(ra->pCmdName, rb->pCmdName);
}

// bsearch passes the key first and the row second, so the name is a plain string here and not a
// table row. The order must stay the same as in UVCmdCDTEntryCmdNameCompare, or commands in the
// table would not be found.
int UVCmdCDTCmdNameCompare(const void* name, const void* row) {
  return strcmp(static_cast<const char*>(name), static_cast<const UVCmdCDTEntry*>(row)->pCmdName);
}

// Sorts the tool's own table in place, so the table must be writable. The list of commands in the
// help comes out in this order too.
int32_t UVCmdSortCmdDispatchTable(void) {
  int32_t count = 0;
  UVCmdCDTEntry* table = NVPCmdGetCDT(&count);
  if (table == nullptr) return UVCMD_STATUS_FAILED;
  if (count > 1) qsort(table, static_cast<size_t>(count), sizeof(UVCmdCDTEntry), UVCmdCDTEntryCmdNameCompare);
  return 0;
}

// Returns 1 when the module is ready and 0 on failure, the reverse of the status values used
// elsewhere. Each failure after the first semaphore destroys what was created before it, because
// ModuleMain does not detach after a failed attach.
int32_t UVCmdModuleAttach(void) {
  GlobalContextDataInit();
  SMGetExportContext(&gCD.savedECI);
  if (UVCmdSortCmdDispatchTable() != 0) return 0;
  gCD.hExitSem = SMSemaphoreCreate(nullptr, 0);
  if (gCD.hExitSem == nullptr) return 0;
  gCD.hTermSem = SMSemaphoreCreate(nullptr, 0);
  if (gCD.hTermSem == nullptr) {
    SMSemaphoreDestroy(gCD.hExitSem);
    gCD.hExitSem = nullptr;
    return 0;
  }
  // The hook is a weak symbol and its address is null when the tool defines none, so it is tested
  // before the call. A hook that returns 0 stops the program.
  if (CUSTOM_MODULE_ATTACH != nullptr && CUSTOM_MODULE_ATTACH() == 0) {
    SMSemaphoreDestroy(gCD.hTermSem);
    SMSemaphoreDestroy(gCD.hExitSem);
    gCD.hExitSem = gCD.hTermSem = nullptr;
    return 0;
  }
  gCD.running = 1;
  // The signal thread starts last, so that a signal finds the context complete.
  UVCmdModInstallSigHandler();
  return 1;
}

void UVCmdModuleDetach(void) {
  // The tool's hook runs first, while the semaphores and the context still exist.
  if (CUSTOM_MODULE_DETACH != nullptr) CUSTOM_MODULE_DETACH();
  if (UVCmdSigDetachBegin()) {
    // A SIGTERM is being handled: let it go on; it frees the context.
    SMSemaphoreRelease(gCD.hTermSem, 1, nullptr);
    UVCmdSigStopThread();
    return;
  }
  // The signal thread has to end before the context is destroyed, since a signal handled later
  // would use what is gone.
  UVCmdSigStopThread();
  gCD.running = 0;
  int32_t waiters = gCD.waiterCount.load();
  // One count is released for each waiter, so that all of them can leave their wait; a single
  // count would wake only one.
  if (waiters > 0 && gCD.hExitSem != nullptr) SMSemaphoreRelease(gCD.hExitSem, waiters, nullptr);
  gCD.waiterCount = 1;
  GlobalContextDataDestroy();
}

// Sets the starting values without closing or freeing anything, so it is meant for a record that
// holds no open file or error list. The one flag set is the lowest timestamp bit.
static void ControlReset(UVCmdControl* pCtl) {
  pCtl->errList.pStr = nullptr;
  pCtl->errList.strBufSize = 0;
  pCtl->errList.strCurLen = 0;
  pCtl->flags = UVCMD_LEVEL_RESERVED;
  pCtl->pOutStream = stdout;
  pCtl->pErrStream = stderr;
  pCtl->outPath[0] = '\0';
  pCtl->errPath[0] = '\0';
  pCtl->cmdName[0] = '\0';
}

FILE* UVCmdOpenOutputFile(const char* path, bool append) {
  // O_CLOEXEC keeps the file from child programs, and O_NOCTTY stops a terminal path from becoming
  // the controlling terminal.
  const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC);
  int fd = open(path, flags, 0666);
  if (fd < 0) return nullptr;
  // A reader is there: from here on writes wait for it as on any file.
  int now = fcntl(fd, F_GETFL);
  FILE* f = now >= 0 && fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == 0 ? fdopen(fd, append ? "a" : "w") : nullptr;
  if (f == nullptr) {
    // close can change errno, and the caller needs the reason of the first failure.
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

// Opens the file of a redirect option into one side of the run.
static void OpenRedirect(UVCmdControl* pCtl, const char* file, bool errSide, bool append) {
  size_t len = strlen(file);
  // 255 characters and the terminator just fill the 256 bytes of outPath or errPath, which the
  // copy below relies on.
  if (len < 1 || len > 255) {
    UVCmdControlAddErrorMssgf(pCtl, "file name length out of range [1...%u]", 256u);
    return;
  }
  FILE** pStream = errSide ? &pCtl->pErrStream : &pCtl->pOutStream;
  char* path = errSide ? pCtl->errPath : pCtl->outPath;
  // A second redirect of the same side replaces the first.
  if (*pStream != nullptr && *pStream != stdout && *pStream != stderr) fclose(*pStream);
  memcpy(path, file, len + 1);
  *pStream = UVCmdOpenOutputFile(file, append);
  if (append) pCtl->flags |= errSide ? UVCMD_FLAG_ERR_APPEND : UVCMD_FLAG_OUT_APPEND;
  if (*pStream == nullptr) {
    // An empty path goes with the null stream, so the record does not name a file that is not
    // open. UVCmdControlDetach skips a null stream.
    path[0] = '\0';
    if (append)
      UVCmdControlAddErrorMssgf(pCtl, "unable to open file %s for appending", UVCmdShownWord(file).c_str());
    else
      UVCmdControlAddErrorMssgf(pCtl, "unable to open file %s for writing", UVCmdShownWord(file).c_str());
  }
}

// Fills the record from the command line and returns 0 when the run can go on. Problems in options
// are collected in the error list and not returned at once, so several can be shown together.
// UVCMD_STATUS_FAILED is returned only for null arguments, before the record is touched.
int32_t UVCmdControlAttach(int32_t argc, char** argv, UVCmdControl* pCtl, int32_t* pConsumed) {
  if (argv == nullptr || pCtl == nullptr || pConsumed == nullptr) return UVCMD_STATUS_FAILED;
  ControlReset(pCtl);
  *pConsumed = 0;
  if (argc < 2) return UVCMD_STATUS_INVALID_PARAMETER;
  if (SMSSUTF8StrAlloc(&pCtl->errList, 256) == nullptr) return UVCMD_STATUS_NO_MEMORY;

  int32_t consumed = 1;
  int32_t firstOpt = 1;
  bool haveName = false;
  if (argv[1] != nullptr && strncmp(argv[1], "command", 7) == 0) {
    consumed = 2;
    firstOpt = 2;
    const char* value = SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, "command", 1);
    if (value == nullptr) {
      pCtl->flags |= UVCMD_FLAG_LIST_COMMANDS;
    } else {
      size_t len = strlen(value);
      if (len == 0 || len > 255) {
        UVCmdControlAddErrorMssgf(pCtl, "command name length out of range [1...%u]", 256u);
      } else if (strcmp(value, "?") == 0) {
        pCtl->flags |= UVCMD_FLAG_LIST_COMMANDS;
      } else {
        memcpy(pCtl->cmdName, value, len + 1);
        haveName = true;
      }
    }
  }
  while (firstOpt < argc && (argv[firstOpt] == nullptr || argv[firstOpt][0] != '-')) firstOpt++;
  // Counts the words that are not parameters: the program, the command and everything from the
  // first option on. For "tool command=x a=1 -ts 4" it is 2 + 2 = 4, which leaves 1 of the 5 words
  // for the handler.
  consumed += argc - firstOpt;
  *pConsumed = consumed;
  // Neither a command nor an option was given, as in "tool foo", so there is nothing to run.
  if (consumed == 1 && !haveName) return UVCMD_STATUS_INVALID_PARAMETER;

  for (int32_t i = firstOpt; i < argc; i++) {
    const char* w = argv[i];
    if (strcmp(w, "-?") == 0) {
      pCtl->flags |= UVCMD_FLAG_HELP;
    } else if (strcmp(w, "-ts") == 0) {
      if (i + 1 >= argc) {
        UVCmdControlAddErrorMssgf(pCtl, "option %s needs a value", w);
        break;
      }
      const char* lvl = argv[++i];
      // Each level includes the ones before it: level 2 gives 0x30, the reserved and high bits,
      // and level 4 gives 0xF0, all four timestamp bits of UVCmdOutputLevel.
      static const uint32_t kMasks[] = {0x10, 0x30, 0x70, 0xF0};
      if (lvl[0] >= '1' && lvl[0] <= '4' && lvl[1] == '\0')
        pCtl->flags |= kMasks[lvl[0] - '1'];
      else
        UVCmdControlAddErrorMssgf(pCtl, "invalid timestamp level");
    } else if (strncmp(w, "-outc", 5) == 0 || strncmp(w, "-outa", 5) == 0 || strncmp(w, "-errc", 5) == 0 ||
               strncmp(w, "-erra", 5) == 0) {
      if (i + 1 >= argc) {
        UVCmdControlAddErrorMssgf(pCtl, "option %s needs a value", UVCmdShownWord(w).c_str());
        break;
      }
      // The letters of the option choose the target: in "-erra" the 'e' means the error side and
      // the last 'a' appending. The increment consumes the file name, so it is not read as an
      // option.
      OpenRedirect(pCtl, argv[++i], w[1] == 'e', w[4] == 'a');
    } else {
      UVCmdControlAddErrorMssgf(pCtl, "invalid option %s", UVCmdShownWordAt(argc, argv, i).c_str());
    }
  }

  if (pCtl->errList.strCurLen == 0) {
    if (pCtl->flags & (UVCMD_FLAG_HELP | UVCMD_FLAG_LIST_COMMANDS)) UVCmdPrintHelpHeaderUsage(pCtl, argc, argv);
    return 0;
  }
  // UVCmdPrintHelp prints the footer for this failure; with these flags still set,
  // UVCmdControlDetach would print it a second time.
  pCtl->flags &= ~(UVCMD_FLAG_HELP | UVCMD_FLAG_LIST_COMMANDS);
  return UVCMD_STATUS_INVALID_PARAMETER;
}

// Lists the table's commands or runs the handler of the one named in the record, and returns the
// handler's status unchanged. A row without a handler is treated like an unknown command.
int32_t UVCmdSendCmd(UVCmdControl* pCtl, int32_t argc, char** argv) {
  int32_t count = 0;
  UVCmdCDTEntry* table = NVPCmdGetCDT(&count);
  if (table == nullptr) {
    UVCmdControlAddErrorMssgf(pCtl, "cannot get dispatch table");
    return UVCMD_STATUS_FAILED;
  }
  if (pCtl->flags & UVCMD_FLAG_LIST_COMMANDS) {
    UVCmdOutf(pCtl, "\nCOMMANDS:\n");
    for (int32_t i = 0; i < count; i++) UVCmdOutf(pCtl, "  command=%s\n", table[i].pCmdName);
    return 0;
  }
  const UVCmdCDTEntry* row = nullptr;
  if (count > 0)
    row = static_cast<const UVCmdCDTEntry*>(
        bsearch(pCtl->cmdName, table, static_cast<size_t>(count), sizeof(UVCmdCDTEntry), UVCmdCDTCmdNameCompare));
  if (row == nullptr || row->pHandler == nullptr) {
    UVCmdControlAddErrorMssgf(pCtl, "command %s not found\n", UVCmdShownWord(pCtl->cmdName).c_str());
    return UVCMD_STATUS_INVALID_PARAMETER;
  }
  return row->pHandler(pCtl, argc, argv);
}

// Ends a run and empties its record. The footer has to be printed before the loop, while the
// output stream is still open.
void UVCmdControlDetach(UVCmdControl* pCtl) {
  if (pCtl == nullptr) return;
  if (pCtl->flags & (UVCMD_FLAG_HELP | UVCMD_FLAG_LIST_COMMANDS)) UVCmdPrintHelpFooter(pCtl);
  for (bool errSide : {false, true}) {
    FILE*& stream = errSide ? pCtl->pErrStream : pCtl->pOutStream;
    if (stream == nullptr) continue;
    // Cleared so that the error noted below comes from this flush or close and not from an earlier
    // call.
    errno = 0;
    bool failed = fflush(stream) != 0;
    // Files opened for the run are closed, but the standard streams are only flushed, because
    // later script lines and messages still use them.
    if (stream != stdout && stream != stderr && fclose(stream) != 0) failed = true;
    if (failed) UVCmdNoteOutputError(pCtl, errSide, errno);
    stream = nullptr;
  }
  pCtl->cmdName[0] = '\0';
  pCtl->outPath[0] = '\0';
  pCtl->errPath[0] = '\0';
  pCtl->flags = 0;
  SMSSUTF8StrFree(&pCtl->errList);
  pCtl->errList.pStr = nullptr;
  pCtl->errList.strBufSize = 0;
  pCtl->errList.strCurLen = 0;
}

namespace {
int32_t RunCommandLine(int32_t argc, char** argv, UVCmdControl* pCtl) {
  int32_t consumed = 0;
  int32_t status = UVCmdControlAttach(argc, argv, pCtl, &consumed);
  if (status != 0) {
    UVCmdPrintHelp(pCtl, argc, argv);
    // This status means the record was never set up, so there is nothing to detach.
    if (status == UVCMD_STATUS_FAILED) return status;
    UVCmdControlDetach(pCtl);
    return status;
  }
  status = 0;
  if (pCtl->cmdName[0] != '\0' || (pCtl->flags & UVCMD_FLAG_LIST_COMMANDS)) {
    int32_t n = argc - consumed;
    if (n < 0) n = 0;
    // The handler gets only the parameters, from argv[2] on, without the trailing options. The
    // extra slot holds a null pointer that ends the list, as in argv.
    char** words = static_cast<char**>(SMAllocMem(static_cast<uint32_t>((n + 1) * sizeof(char*))));
    if (words == nullptr) {
      n = 0;
    } else {
      for (int32_t i = 0; i < n; i++) words[i] = argv[2 + i];
      words[n] = nullptr;
    }
    status = UVCmdSendCmd(pCtl, n, words);
    // The handler runs a second time with the help flag set, so that it prints its own parameter
    // list; the status of that call is dropped. A handler must therefore check for help before it
    // does any work. The flag also makes UVCmdControlDetach add the footer.
    if (status == UVCMD_STATUS_INVALID_PARAMETER) {
      pCtl->flags |= UVCMD_FLAG_HELP;
      UVCmdPrintHelpHeaderUsage(pCtl, argc, argv);
      (void)UVCmdSendCmd(pCtl, n, words);
    } else if (status != 0) {
      UVCmdPrintParamErrMssg(pCtl);
    }
    SMFreeMem(words);
  }
  UVCmdControlDetach(pCtl);
  return status;
}
}  // namespace

int32_t UVCmdRunCommandLine(int32_t argc, char** argv, UVCmdControl* pCtl) {
  // Forgets a write error from an earlier run, so that one line of a script is not blamed for
  // another's.
  UVCmdOutputErrorReset();
  int32_t status = RunCommandLine(argc, argv, pCtl);
  std::string where;
  if (int err = UVCmdOutputErrorTake(&where)) {
    // Output that was lost is a failed run: said on standard error, the one
    // side no redirection of the run replaced.
    fprintf(stderr, "Error! writing to %s failed: %s\n", where.c_str(), strerror(err));
    fflush(stderr);
    // A status from the run itself is kept; only a success is turned into a failure.
    if (status == 0) status = UVCMD_STATUS_FAILED;
  }
  return status;
}

int32_t ModuleMain(int32_t argc, char** argv) {
  if (UVCmdModuleAttach() != 1) return UVCMD_STATUS_FAILED;
  UVCmdControl ctl;
  // Gives the script path a defined record as well, since ControlReset runs only once a command
  // line is attached.
  memset(&ctl, 0, sizeof ctl);
  int32_t status;
  int32_t scriptAt = 0;
  if (argc >= 3) {
    // Stops at the last but one word because -script needs a file name after it: with 3 words only
    // index 1 is tried. As index 0 is the program, scriptAt can use 0 for "not found".
    for (int32_t i = 1; i <= argc - 2; i++) {
      if (argv[i] != nullptr && strcasecmp(argv[i], "-script") == 0) {
        scriptAt = i;
        break;
      }
    }
  }
  if (scriptAt != 0) {
    status = UVCmdRunScript(argc, argv, scriptAt, &ctl);
  } else {
    status = UVCmdRunCommandLine(argc, argv, &ctl);
  }
  UVCmdModuleDetach();
  return status;
}
