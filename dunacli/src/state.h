// Process state of one dunacli run and the error classes every step of the
// command line, the prompts and the web login reports through.
#pragma once

#include <atomic>
#include <cstddef>

class CDRedirect;
class FDRedirect;

// The state of one run: what the command line or the prompts gave, what
// the web login returned, the redirection objects and the flags the threads
// share.
struct RunState {
  // The command line or the prompts.
  char address[128] = {};  // controller address, without the port
  int webPort = 443;       // the web application's HTTPS port
  char user[32] = {};
  char password[20] = {};
  int validateCertificate = 0;  // check the web server's certificate against caPath
  char caPath[1024] = {};
  unsigned char redirectFloppy = 0, redirectCd = 0;
  char floppyPath[1024] = {}, cdPath[1024] = {};
  int floppyIsImage = 0, cdIsImage = 0;

  // Filled by the web login.
  char sessionToken[18] = {};
  int cdPort = 0, floppyPort = 0;
  // The name the server's certificate must carry when the media connections
  // verify it (empty when nothing is verified).
  char verifiedHostName[256] = {};

  CDRedirect* cdRedirect = nullptr;
  FDRedirect* floppyRedirect = nullptr;

  // Shared between the main thread, the redirection threads and the eject
  // watcher: read and written atomically.
  std::atomic<int> cdStopped{0}, floppyStopped{0};          // the medium's redirection has ended
  std::atomic<int> cdImageActive{0}, floppyImageActive{0};  // an image is being redirected
  std::atomic<int> ejectReceived{0};                        // an eject came; the watcher clears it
  std::atomic<int> floppyMenuChoice{0}, cdMenuChoice{0};    // the stop menu's number of each medium
  std::atomic<int> ejectServed{0};                          // an eject of an image medium was served during this run
};
extern RunState g_run;

// The error classes every step reports through PrintErr (the number is
// printed with the message).
enum ErrorClass : int {
  kClassNone = 0,
  kClassConnect = 1,         // the server could not be reached or answered unusably
  kClassCommandLine = 3,     // a command-line error; the usage text follows
  kClassOverflow = 5,        // a reply longer than its buffer
  kClassWarning = 6,         // printed, the run goes on
  kClassServerOrFolder = 7,  // no server, or the work files cannot be made in the current folder
  kClassInput = 8,           // a bad value on the command line or at a prompt
  kClassCertificate = 9,     // the server's certificate or name was not accepted
};

// Exit statuses besides those of the error classes.
enum ExitStatus {
  kExitOk = 0,
  kExitEjected = 1,        // an eject of the last image medium ended the run
  kExitUsage = 2,          // command-line error or bad interactive input
  kExitMediaFailed = 4,    // every medium asked for stopped by itself
  kExitConnect = 111,      // kClassConnect and kClassServerOrFolder
  kExitCertificate = 113,  // kClassCertificate
  kExitOverflow = 122,     // kClassOverflow
  kExitUnknownClass = 133,
};

// Prints the usage text and exits with status 0.
[[noreturn]] void PrintUsuage();
void PrintUsageText();
// Reports an error class; every class but kClassWarning ends the process.
void PrintErr(ErrorClass errorClass, const char* text);

// Run at every exit of the process (work folder removal and the like); the
// handler is called once, from the thread that ends the process.
void SetExitCleanup(void (*cleanup)());
[[noreturn]] void ExitProcess(int status);

// Copies text into a fixed buffer, cut to fit and NUL-terminated.
void CopyText(char* dst, size_t size, const char* src);
