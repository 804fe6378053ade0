/*
 * Runs the program from its arguments to its exit status. Options or prompts fill g_run, then the
 * web login runs, a redirection is started for each medium asked for, and the main thread shows a
 * stop menu until both media count as stopped. A second thread watches image media for ejects and
 * wakes the main thread when the last medium is gone. These threads and the serving threads share
 * state through the atomics in g_run and here; the main thread joins the watcher before it deletes
 * the redirections and exits.
 */
#include "src/cmdline.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "src/input.h"
#include "src/redirect.h"
#include "src/state.h"
#include "src/weblogin.h"

namespace {

constexpr const char kVersion[] = "Virtual Media Command Line Interface Version 2.9";

// The media connect and authenticate during a wait of 30 steps of 100 ms; a
// test build (DUNACLI_CONNECT_WAIT_DIVISOR) makes each step that many times
// shorter.
#ifndef DUNACLI_CONNECT_WAIT_DIVISOR
#define DUNACLI_CONNECT_WAIT_DIVISOR 1
#endif
constexpr int kConnectWaitSteps = 30;
constexpr std::chrono::microseconds kConnectWaitStep{100000 / DUNACLI_CONNECT_WAIT_DIVISOR};

void SleepSeconds(int s) {
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(s));
}

// A decimal port 1-65535 from at most 31 characters, -1 when not one.
int ParsePort(const std::string& text) {
  std::string t = text.substr(0, 31);
  // 65535 has five digits, so longer text cannot be a port, and atoi cannot overflow on what
  // remains. Leading zeros count: 00443 gives 443, 000443 is refused.
  if (t.empty() || t.size() > 5) return -1;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  int port = std::atoi(t.c_str());
  return port >= 1 && port <= 65535 ? port : -1;
}

}  // namespace

bool IsIpv6Literal(const std::string& text) {
  unsigned char buf[16];
  return inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

bool IsAddressLiteral(const std::string& text) {
  unsigned char buf[16];
  return inet_pton(AF_INET, text.c_str(), buf) == 1 || IsIpv6Literal(text);
}

// Accepts a plain address, an address with a port after a colon, a bare IPv6 literal, or an IPv6
// literal in brackets with an optional port. The port is written only when the value carries one,
// so a caller's default survives; the address may already be changed when an error text comes
// back.
std::string ParseAddressOption(const std::string& raw, std::string* address, int* port) {
  const std::string v = raw.substr(0, 1023);
  const std::string badPort = " Invalid IP address and port No";
  size_t open = v.find('[');
  size_t close = open == std::string::npos ? std::string::npos : v.find(']', open);
  bool anyClose = v.find(']') != std::string::npos;
  if (open != std::string::npos && close != std::string::npos) {
    std::string inner = v.substr(open + 1, close - open - 1);
    if (open != 0 || !IsIpv6Literal(inner)) return " Invalid IPv6 address and port No";
    *address = inner;
    std::string rest = v.substr(close + 1);
    if (!rest.empty()) {
      size_t b = rest.find_first_not_of(':');
      if (b == std::string::npos) return badPort;
      size_t e = rest.find(':', b);
      int p = ParsePort(rest.substr(b, e == std::string::npos ? std::string::npos : e - b));
      if (p < 0) return badPort;
      *port = p;
    }
  } else if ((open != std::string::npos && !anyClose) || (open == std::string::npos && anyClose)) {
    // No address from this value.
  } else if (IsIpv6Literal(v)) {
    *address = v;
  } else {
    // Bare IPv6 literals were taken above, because this split at the first colon would cut them
    // after their first group.
    size_t colon = v.find(':');
    if (colon == std::string::npos) {
      *address = v.substr(0, 127);
    } else {
      *address = v.substr(0, std::min<size_t>(colon, 127));
      size_t e = v.find(':', colon + 1);
      std::string piece = v.substr(colon + 1, e == std::string::npos ? std::string::npos : e - colon - 1);
      if (piece.empty()) return badPort;
      int p = ParsePort(piece);
      if (p < 0) return badPort;
      *port = p;
    }
  }
  // A value with a lone bracket also gets here. It leaves the address untouched, so the check then
  // falls on what an earlier -r stored.
  if (!IsAddressLiteral(*address)) return " Invalid IP address";
  return "";
}

// Decides which reader serves a path: an .img name for a floppy or an .iso name for a CD goes to
// the image reader, a drive letter is stored as one capital, and other paths are kept as given and
// marked other.
MediumChoice ClassifyMedium(const std::string& path, bool floppy) {
  MediumChoice m;
  std::string lowered = path.substr(0, 1023);
  // Only the last three characters are lowered, enough to match the extension in either case:
  // DISK.ISO becomes DISK.iso, found at 4, and 4 + 4 is its size 8.
  for (size_t i = lowered.size() >= 3 ? lowered.size() - 3 : 0; i < lowered.size(); ++i)
    lowered[i] = char(std::tolower(static_cast<unsigned char>(lowered[i])));
  const char* ext = floppy ? ".img" : ".iso";
  size_t at = lowered.find(ext);
  if (at != std::string::npos && at + 4 == lowered.size()) {
    m.stored = path;
    m.image = 1;
    return m;
  }
  // A drive letter: "A:\" and the like.
  size_t b = path.find_first_not_of(":\\");
  size_t e = b == std::string::npos ? std::string::npos : path.find_first_of(":\\", b);
  size_t piece = b == std::string::npos ? 0 : (e == std::string::npos ? path.size() : e) - b;
  if (!path.empty() && path.size() == piece + 2) {
    m.stored = std::string(1, char(std::toupper(static_cast<unsigned char>(path[0]))));
    m.image = 0;
    return m;
  }
  m.stored = path;
  m.image = floppy && path.compare(0, 5, "/dev/") == 0 ? 1 : 0;
  m.other = true;
  return m;
}

void PrintVersion() { std::printf("%s\n", kVersion); }

void PrintManPage() {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execlp("man", "man", "dunacli", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

namespace {

// Ends the run when input ends or a stop was asked for during the prompts.
[[noreturn]] void PromptInputEnded() {
  if (int sig = PendingSignal()) {
    std::printf("\n");
    // The shell's convention for death by signal: SIGINT, 2, gives 130.
    ExitProcess(128 + sig);
  }
  PrintErr(kClassInput, " No input ");
  ExitProcess(kExitUsage);
}

constexpr int kChoiceEnd = -1000;    // input ended
constexpr int kChoiceWoken = -1001;  // a stop request or the eject watcher

// One choice; at end of input or on a wake, a marker instead.
int ReadChoice() {
  for (;;) {
    std::fflush(stdout);
    std::string line;
    if (!ReadLine(&line, 127)) return InputEnded() ? kChoiceEnd : kChoiceWoken;
    // An empty line yields -48, the digit 2 yields 2, and a letter such as a yields 49, which
    // callers turn down as no menu number.
    if (line.size() <= 1) return (line.empty() ? 0 : static_cast<unsigned char>(line[0])) - '0';
    std::printf("Invalid Choice. Please select a valid one.");
  }
}

MediumChoice ClassifyInto(const std::string& path, bool floppy) {
  MediumChoice m = ClassifyMedium(path, floppy);
  if (floppy) {
    CopyText(g_run.floppyPath, sizeof g_run.floppyPath, m.stored.c_str());
    g_run.floppyIsImage = m.image;
  } else {
    CopyText(g_run.cdPath, sizeof g_run.cdPath, m.stored.c_str());
    g_run.cdIsImage = m.image;
  }
  return m;
}

}  // namespace

int get_choice() {
  int c = ReadChoice();
  if (c == kChoiceEnd || c == kChoiceWoken) PromptInputEnded();
  return c;
}

void PrintInteractionUsage() {
  for (;;) {
    std::printf("\nPlease Select a Choice.\n");
    std::printf("1.To Continue \n");
    std::printf("2.To Quit \n");
    std::printf("\nEnter the choice : ");
    int c = get_choice();
    if (c == 1) break;
    if (c == 2) ExitProcess(kExitOk);
    std::printf("Invalid choice.Please enter the right choice.\n ");
    SleepSeconds(1);
  }
  GetIpaddress();
  GetPortNum();
  GetUserName();
  GetPassword();
  GetMedia();
}

void GetIpaddress() {
  std::printf("\nIP Address :");
  std::fflush(stdout);
  std::string word;
  if (!ReadWord(&word, 63)) PromptInputEnded();
  if (word.find(':') != std::string::npos && !IsIpv6Literal(word)) PrintErr(kClassInput, " Invalid IPv6 address ");
  if (!IsAddressLiteral(word)) PrintErr(kClassInput, " Invalid IP address");
  CopyText(g_run.address, sizeof g_run.address, word.c_str());
}

void GetPortNum() {
  // ReadWord left the line end after the address; without this it would read as an empty line and
  // choose the default port.
  ClearBuffer();
  std::printf("Port Num[Press enter for Default port]: ");
  std::fflush(stdout);
  std::string line;
  if (!ReadLine(&line, 254)) PromptInputEnded();
  long port = std::strtol(line.c_str(), nullptr, 10);
  // strtol gives 0 for an empty line or text without a leading number, which selects 443; a number
  // too big for long comes back as its limit and is refused below.
  if (port == 0) port = 443;
  if (port < 0 || port > 65535) PrintErr(kClassInput, " Invalid port Number..");
  g_run.webPort = int(port);
}

void GetUserName() {
  std::printf("Username:");
  std::fflush(stdout);
  std::string word;
  if (!ReadWord(&word, 1023)) PromptInputEnded();
  if (word.size() > 31) PrintErr(kClassInput, " Invalid Username Length..");
  CopyText(g_run.user, sizeof g_run.user, word.c_str());
}

void GetPassword() {
  ClearBuffer();
  // Echo goes off before the prompt shows: a password typed as soon as the
  // prompt appears is never echoed.
  SetEcho(false);
  std::printf("Password:");
  std::fflush(stdout);
  std::string line;
  bool got = ReadLine(&line, 1023);
  // Echo returns before the result is looked at, since PromptInputEnded exits and would leave the
  // terminal silent.
  SetEcho(true);
  std::printf("\n");
  if (!got) PromptInputEnded();
  CopyText(g_run.password, sizeof g_run.password, line.c_str());
  ClearBuffer();
  SleepSeconds(1);
}

void GetMedia() {
  std::printf("Enter the media:\n");
  std::printf("1.Redirect Floppy/USB key \n");
  std::printf("2.Redirect CD/DVD \n");
  std::printf("3.Redirect Both (Floppy/USB key)/(CD/DVD) \n");
  std::printf("4.Quit \n");
  for (;;) {
    int c = get_choice();
    if (c == 4) ExitProcess(kExitEjected);
    if (c < 1 || c > 3) {
      std::printf("Invalid choice. Please select a valid one..\n");
      continue;
    }
    std::string path;
    // Choice 3 asks for the floppy here and then goes on to the CD; choice 1 returns in between.
    if (c == 1 || c == 3) {
      std::printf("Floppy Path:");
      std::fflush(stdout);
      if (!ReadWord(&path, 1023)) PromptInputEnded();
      g_run.redirectFloppy = 1;
      ClassifyInto(path, true);
      ClearBuffer();
      SleepSeconds(1);
      if (c == 1) return;
    }
    std::printf("CD/DVD Path:");
    std::fflush(stdout);
    if (!ReadWord(&path, 1023)) PromptInputEnded();
    g_run.redirectCd = 1;
    struct stat st;
    if (ClassifyInto(path, false).other && stat(path.c_str(), &st) != 0)
      PrintErr(kClassInput, " Invalid drive or Image for CD ");
    ClearBuffer();
    SleepSeconds(1);
    return;
  }
}

// ---- stop menu and eject watcher ----

namespace {

std::atomic<bool> g_finishing{false};    // the main thread is ending the run
std::atomic<int> g_exitRequest{-1};      // a status the eject watcher asks the run to end with
std::atomic<bool> g_userStopped{false};  // the user stopped a running medium

// Numbers only the media not stopped and records each number for the main loop: with both running
// the floppy is 1 and the CD 2, with the floppy stopped the CD is 1. floppyLine is a printf format
// that takes exactly one int.
void PrintMenu(const char* floppyLine) {
  std::printf("\nEnter the Media to be stopped from redirecting... \n");
  if (g_run.floppyStopped.load()) std::printf("Floppy/USB is not redirected at this time ..\n");
  if (g_run.cdStopped.load()) std::printf("CD/DVD is not redirected at this time ..\n");
  int n = 0;
  if (!g_run.floppyStopped.load()) {
    g_run.floppyMenuChoice.store(++n);
    std::printf(floppyLine, n);
  }
  if (!g_run.cdStopped.load()) {
    g_run.cdMenuChoice.store(++n);
    std::printf("%d.Cdrom/DVD  \n", n);
  }
  std::fflush(stdout);
}

void StopByUser(MediaRedirect* r, std::atomic<int>& killer) {
  if (!r) return;
  // Must be looked at before StopRedirection, which sets the same flag; a medium that had already
  // ended does not count as stopped by the user.
  if (!killer.load()) g_userStopped.store(true);
  r->StopRedirection();
}

void StopAllMedia() {
  StopByUser(g_run.floppyRedirect, g_run.floppyStopped);
  StopByUser(g_run.cdRedirect, g_run.cdStopped);
}

bool BothStopped() { return g_run.floppyStopped.load() && g_run.cdStopped.load(); }

// Waits for the media to end by themselves (input has ended), for a stop
// request, or for the eject watcher.
void WaitWithoutInput() {
  for (;;) {
    if (PendingSignal()) {
      StopAllMedia();
      return;
    }
    if (g_exitRequest.load() >= 0) return;
    // Running is asked too, because a lost connection ends the serving thread without setting the
    // stopped flag.
    bool cdOver = g_run.cdStopped.load() || !g_run.cdRedirect || !g_run.cdRedirect->Running();
    bool fdOver = g_run.floppyStopped.load() || !g_run.floppyRedirect || !g_run.floppyRedirect->Running();
    if (cdOver && fdOver) return;
    PollPause(100);
  }
}

}  // namespace

// Body of the watcher thread. It waits until a serving thread reports an eject, stops that medium,
// and either reprints the menu for the one left or asks the main thread to end the run.
void HandleEjectCommand() {
  bool ejected = false;  // this watcher stopped an ejected medium
  for (;;) {
    // No image medium left to watch. An eject this watcher served that
    // stopped the last medium has ended the loop below already; what stopped
    // a medium since its previous look was the user, through the main thread,
    // which ends the run with its own status.
    if (!g_run.floppyImageActive.load() && !g_run.cdImageActive.load()) return;
    while (!g_run.ejectReceived.load()) {
      // Lets Finish join this thread when no eject comes.
      if (g_finishing.load()) return;
      std::fflush(stdout);
      PollPause(100);
    }
    // An eject sets the stopped flag but leaves the image flag on, while StopRedirection clears
    // it; so a medium the user stopped does not match here.
    if (g_run.floppyStopped.load() && g_run.floppyImageActive.load()) {
      g_run.floppyRedirect->StopRedirection();
      g_run.floppyImageActive.store(0);
      ejected = true;
    } else if (g_run.cdStopped.load() && g_run.cdImageActive.load()) {
      g_run.cdRedirect->StopRedirection();
      g_run.cdImageActive.store(0);
      ejected = true;
    }
    if (BothStopped()) break;
    g_run.ejectReceived.store(0);
    g_run.cdMenuChoice.store(0);
    g_run.floppyMenuChoice.store(0);
    PrintMenu("%d.Floppy/USB \n");
  }
  // Only an eject that stopped the last medium ends the run here; media the
  // user stopped meanwhile are the main thread's.
  if (!g_run.cdStopped.load() || !ejected) return;
  // Stored before the wake, so that the main loop finds it when ReadChoice returns.
  g_exitRequest.store(kExitEjected);
  WakeInput();
}

namespace {

[[noreturn]] void Finish(std::thread& watcher, int status) {
  // Set before the join, or a watcher still waiting for an eject would not return. The
  // redirections are deleted only after it has ended, since it calls them.
  g_finishing.store(true);
  if (watcher.joinable()) watcher.join();
  delete g_run.floppyRedirect;
  delete g_run.cdRedirect;
  g_run.floppyRedirect = nullptr;
  g_run.cdRedirect = nullptr;
  ExitProcess(status);
}

// Options in order; -v, -h and -m end the run at once.
void HandleOptions(int argc, char** argv, bool* tls) {
  auto value = [&](int& i, const char* missing) -> std::string {
    if (i + 1 >= argc) PrintErr(kClassCommandLine, missing);
    return argv[++i];
  };
  std::string address = g_run.address;
  for (int i = 1; i < argc; ++i) {
    std::string opt = argv[i];
    if (opt == "-r") {
      std::string v = value(i, " No ip is provided ");
      std::string err = ParseAddressOption(v, &address, &g_run.webPort);
      if (!err.empty()) PrintErr(kClassCommandLine, err.c_str());
      CopyText(g_run.address, sizeof g_run.address, address.c_str());
    } else if (opt == "-u") {
      CopyText(g_run.user, sizeof g_run.user, value(i, " No  User Name is provided ").c_str());
    } else if (opt == "-p") {
      CopyText(g_run.password, sizeof g_run.password, value(i, " No Password is provided ").c_str());
    } else if (opt == "-f") {
      std::string v = value(i, " No Floppy path is provided ");
      g_run.redirectFloppy = 1;
      ClassifyInto(v, true);
    } else if (opt == "-c") {
      std::string v = value(i, " No Cd path is provided ");
      g_run.redirectCd = 1;
      ClassifyInto(v, false);
    } else if (opt == "-e") {
      *tls = true;
    } else if (opt == "-S") {
      std::string v = value(i, " No Certificate Path is provided ");
      g_run.validateCertificate = 1;
      CopyText(g_run.caPath, sizeof g_run.caPath, v.c_str());
    } else if (opt == "-v") {
      PrintVersion();
      ExitProcess(kExitOk);
    } else if (opt == "-h") {
      PrintUsuage();
    } else if (opt == "-m") {
      PrintManPage();
      ExitProcess(kExitOk);
    } else {
      PrintErr(kClassCommandLine, "Invalid command line arguments ");
    }
  }
  // Four options with a value make 8, for example -r, -u, -p and -c. The test comes after the loop
  // so that -v and -m work alone.
  if (argc - 1 < 8) PrintErr(kClassCommandLine, "Invalid No of Arguments\n");
}

}  // namespace

int DunacliMain(int argc, char** argv) {
  // Comes first so that a signal during the prompts is recorded instead of killing the process
  // while echo is off.
  InstallStopSignals();
  g_run.webPort = 443;
  bool tls = false;
  if (argc == 2 && std::strcmp(argv[1], "-i") == 0) {
    PrintVersion();
    PrintInteractionUsage();
    ClearBuffer();
  } else {
    HandleOptions(argc, argv, &tls);
    PrintVersion();
  }
  std::fflush(stdout);

  WebLogin(tls);

  if (g_run.redirectCd) {
    g_run.cdRedirect =
        new CDRedirect(tls, g_run.cdPath, g_run.address, g_run.sessionToken, g_run.cdPort, g_run.cdIsImage);
    g_run.cdRedirect->StartRedirection();
  } else {
    // Makes the menu give this medium no number and BothStopped count it as ended.
    g_run.cdStopped.store(1);
  }
  if (g_run.redirectFloppy) {
    g_run.floppyRedirect =
        new FDRedirect(tls, g_run.floppyPath, g_run.address, g_run.sessionToken, g_run.floppyPort, g_run.floppyIsImage);
    g_run.floppyRedirect->StartRedirection();
  } else {
    g_run.floppyStopped.store(1);
  }
  const bool asked = g_run.redirectCd || g_run.redirectFloppy;
  if (asked) {
    // The media connect and authenticate meanwhile; a stop request cuts the
    // wait short.
    for (int i = 0; i < kConnectWaitSteps && !PendingSignal(); ++i) std::this_thread::sleep_for(kConnectWaitStep);
  }

  std::thread watcher;
  bool first = true;
  bool inputOver = false;
  while (!BothStopped()) {
    if (PendingSignal()) {
      StopAllMedia();
      break;
    }
    g_run.ejectReceived.store(0);
    g_run.cdMenuChoice.store(0);
    g_run.floppyMenuChoice.store(0);
    PrintMenu("%d.Floppy/USB  \n");
    first = false;
    // Started once and only for image media; assigning to a std::thread that is still joinable
    // would terminate the program.
    if (!watcher.joinable() && (g_run.floppyImageActive.load() || g_run.cdImageActive.load()))
      watcher = std::thread(HandleEjectCommand);
    int choice = ReadChoice();
    // Checked before the markers, because the watcher's wake also arrives as kChoiceWoken.
    if (g_exitRequest.load() >= 0) break;
    if (choice == kChoiceWoken) continue;
    if (choice == kChoiceEnd) {
      inputOver = true;
      WaitWithoutInput();
      break;
    }
    // The number alone is not enough: the medium may have stopped since the menu was printed, and
    // its number may be cleared to 0.
    if (choice == g_run.floppyMenuChoice.load() && !g_run.floppyStopped.load())
      StopByUser(g_run.floppyRedirect, g_run.floppyStopped);
    else if (choice == g_run.cdMenuChoice.load() && !g_run.cdStopped.load())
      StopByUser(g_run.cdRedirect, g_run.cdStopped);
    else
      std::printf("Invalid choice\n");
  }
  // first is still true only when no menu was shown; here that means nothing was asked for, or
  // what was asked for had already ended.
  if (first && BothStopped() && !PendingSignal()) std::printf("No media is redirected...Quiting... \n");
  (void)inputOver;

  int status = kExitOk;
  // The watcher's request wins. Otherwise a run that had media and no user stop counts as ejected
  // or failed; a stop signal goes through StopAllMedia and so counts as a user stop when a medium
  // was still up.
  if (g_exitRequest.load() >= 0)
    status = g_exitRequest.load();
  else if (asked && !g_userStopped.load())
    status = g_run.ejectServed.load() ? kExitEjected : kExitMediaFailed;
  Finish(watcher, status);
}
