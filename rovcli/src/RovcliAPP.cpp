/*
 * Runs the command-line program: it checks the arguments, fetches temporary credentials, logs in,
 * lends the local media and waits for the end. Constructing RovcliAPP parses and validates; run()
 * then connects and polls the session, while the listeners ask for the disk list and call MapDrive
 * when it arrives. endStatus_, terminating_ and the mapped flags carry the results from the
 * listeners to run(). ExitClean ends the process and does not return, and the code after its calls
 * relies on that; code that may be on a session thread uses endRun, which can return.
 */
#include "rovcli/src/RovcliAPP.h"

#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <openssl/crypto.h>

#include "rovcli/src/ATrace.h"
#include "rovcli/src/AppWaits.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/RovError.h"

namespace rov {

namespace {

const char kTag[] = "RovcliAPP";
// Set once the application is fully constructed, so it is null while the command line is checked
// and the prompts run.
std::atomic<RovcliAPP*> g_app{nullptr};
std::atomic<int> g_signals{0};

// The terminal state while a password is read with echo off, for a signal
// that ends the process in the middle of it.
std::mutex g_termMutex;
bool g_termSaved = false;
termios g_termOriginal;

// Does nothing unless a saved state is pending, so both the normal end of a password prompt and
// every quit can call it.
void restoreTerminal() {
  std::lock_guard<std::mutex> g(g_termMutex);
  if (g_termSaved) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_termOriginal);
    g_termSaved = false;
  }
}

[[noreturn]] void quit(int status) {
  restoreTerminal();
  // _exit flushes no stdio buffers and runs no destructors or exit handlers, so pending output is
  // written here. Skipping them also avoids tearing down statics that the detached signal thread
  // may still use.
  fflush(stdout);
  fflush(stderr);
  _exit(status);
}

void wipe(std::string& s) {
  // OPENSSL_cleanse is used because a plain memset before the string is dropped could be optimized
  // away.
  if (!s.empty()) OPENSSL_cleanse(&s[0], s.size());
  s.clear();
}

// One line from standard input without its line end ("" at the end of input).
std::string readLine(size_t size) {
  // One byte more than size, for the terminating zero of fgets.
  std::vector<char> buf(size + 1, 0);
  if (!fgets(buf.data(), int(buf.size()), stdin)) return std::string();
  std::string line(buf.data());
  OPENSSL_cleanse(buf.data(), buf.size());
  // The line feed goes first and then a carriage return, so "ab\r\n" gives "ab". A last line
  // without a line end is returned as it is.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

const char* signalName(int s) {
  switch (s) {
    case SIGINT:
      return "SIGINT - interrupt";
    case SIGILL:
      return "SIGILL - illegal op code";
    case SIGFPE:
      return "SIGFPE - floating point";
    case SIGSEGV:
      return "SIGSEGV - segment violation";
    case SIGTERM:
      return "SIGTERM - software termination";
    case SIGABRT:
      return "SIGABRT - abnormal termination";
    default:
      return "UNKNOWN SIGNAL TYPE";
  }
}

void handleSignal(int s) {
  // Runs on the thread that sits in sigwait, not in an asynchronous handler, so locks and stdio
  // may be used. The first signal finds 0 and asks for an orderly end; the next finds 1 and does
  // not wait for it.
  if (g_signals.fetch_add(1) > 0) quit(0);  // a second signal ends at once
  trace(0, "%s ***** Signal:[%i %s] *****\n", "SignalHandler: ", s, signalName(s));
  RovcliAPP* app = g_app.load();
  // A signal during the prompts or the validation arrives here; quit turns the echo back on if a
  // password was being typed.
  if (!app) quit(0);
  app->terminate();
}

// Compares the whole text, so the caller has to pass the extension alone: ".IMG" matches ".img",
// but "disk.img" does not.
bool endsWithNoCase(const std::string& s, const char* ext) { return strcasecmp(s.c_str(), ext) == 0; }

}  // namespace

// ---- listeners ----

void RovcliAPPVMListener::loginStatus(int status) {
  switch (status) {
    case 0:
      out(" Login success.\n");
      // A successful login goes on from here: the disk list asked for now comes back as a changed
      // device list, which leads to MapDrive.
      app_->session_.requestVDiskInfo();
      return;
    case 1:
      err(" NOTE: This Nokiv does not support rovcli. Please contact the Nokiv customer service to upgrade "
          "the Nokiv firmware.\n");
      break;
    case 8:
      err(" Virtual Media redirection is already in use by another user.\n");
      break;
    case -1:
      err(" Failed to acquire credentials.\n");
      break;
    default:
      err(" Login failed : Check your user name, password and user privileges.\n");
      break;
  }
  // The status is known before the session shows as stopped.
  app_->recordEnd(status);
  app_->endThreads();
  // On the application thread this ends the process. On a session thread it returns, and run()
  // exits with the status recorded above.
  app_->endRun(status);
}

void RovcliAPPVMListener::remoteDevicesReady() { app_->MapDrive(); }

void VMAPPDeviceManagerListener::localDeviceListChanged() { trace(1, "%s localDeviceListChanged\n", kTag); }
void VMAPPDeviceManagerListener::localDeviceAdded() { trace(1, "%s localDeviceAdded\n", kTag); }
void VMAPPDeviceManagerListener::remoteDeviceListChanged(const std::vector<RemoteDevice*>&,
                                                         const std::vector<RemoteDevice*>&) {
  // Each changed list comes through here, so MapDrive has to cope with being called again after
  // some or all media are mapped.
  app_->vmListener_.remoteDevicesReady();
}
void VMAPPDeviceManagerListener::deviceMapped() { trace(1, "%s deviceMapped\n", kTag); }
void VMAPPDeviceManagerListener::deviceUnmapped() { trace(1, "%s deviceUnmapped\n", kTag); }

// ---- application ----

RovcliAPP::RovcliAPP(int argc, const char* const* argv, AppOptions options) : options_(std::move(options)) {
  if (options_.heartbeatSleep) session_.setHeartbeatSleep(options_.heartbeatSleep);
  if (argc <= 1) {
    out("Required arguments are missing!\n\n");
    printUsage(false);
    ExitClean(0);
  }
  // Zero means that no option was found, as when the only argument is a plain word.
  if (commandLine_.parse(argc, argv) == 0) {
    out("Invalid command arguments!\n\n");
    printUsage(false);
    ExitClean(0);
  }
  // Unknown options are refused before validation, which may prompt the user and open media.
  checkOptions(argc, argv);
  ValidateCommandLine();
}

RovcliAPP::~RovcliAPP() { wipeSecrets(); }

// Called from ExitClean as well as the destructor, because _exit does not run the destructor. A
// second call finds the texts empty.
void RovcliAPP::wipeSecrets() {
  wipe(password_);
  temp_.wipe();
}

int RovcliAPP::processStatus(int status) {
  int low = status & 0xFF;
  // The system keeps 8 bits of an exit status. 256 would look like success and becomes 1; -1
  // becomes 255 and 8 stays 8.
  return status != 0 && low == 0 ? 1 : low;
}

void RovcliAPP::ExitClean(int status) {
  trace(0, "%s::ExitClean status=%i\n", kTag, status);
  // The session's threads are joined and the media flushed and closed first.
  session_.stopSession();
  mediaProvider_.reset();
  wipeSecrets();
  g_trace.store(nullptr);
  quit(processStatus(status));
}

void RovcliAPP::endRun(int status) {
  // Only one thread tears down: a session thread (a listener) cannot join
  // itself, so it leaves the end to the application thread.
  if (!session_.onSessionThread()) ExitClean(status);
  // Recorded before the stop, because run() reads it as soon as it sees the session stopped.
  recordEnd(status);
  session_.stopSession();
}

void RovcliAPP::recordEnd(int status) {
  int none = kNoEnd;
  // Only the first status is kept: if a login failure recorded 8, a later endRun(1) changes
  // nothing.
  endStatus_.compare_exchange_strong(none, status);
}

void RovcliAPP::terminate() {
  // Set before the session stops, so that run() does not count this time as waiting for a free
  // drive. Nothing exits here; the loop in run() notices the stopped session and ends the process.
  terminating_ = true;
  out("\nTerminating");
  session_.setEndReason(TOSKSession::kStoppedByUser);
  session_.stopSession();
}

void RovcliAPP::endThreads() {
  out("Terminating\n");
  terminating_ = true;
  session_.setEndReason(TOSKSession::kStoppedByUser);
  session_.stopSession();
}

void RovcliAPP::checkOptions(int argc, const char* const* argv) {
  static const char* const known[] = {"r", "u", "f", "c", "v", "h", "p", "S", "i"};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Close to isOption but not the same: a lone "-" is let through to the check and refused
    // there, while texts such as "-5" are skipped as values.
    if (!a || a[0] != '-' || (a[1] >= '0' && a[1] <= '9')) continue;
    bool ok = false;
    // The whole option must match, case included, so "-s" and "-Sx" are refused although "-S" is
    // known.
    for (const char* k : known) ok = ok || std::strcmp(a + 1, k) == 0;
    if (!ok) {
      err("Un-supported options %s provided.\n", a);
      ExitClean(1);
    }
  }
}

void RovcliAPP::printVersion() {
  out("Nokiv Virtual Media Command Line Interface. Version: %s\n", kVersion);
  out("%s\n", OpenSSL_version(OPENSSL_VERSION));
}

void RovcliAPP::printUsage(bool full) {
  out("Usage:    -r <Nokiv-IP-address>[:<credentials-port>]\n"
      "          -u <Nokiv-user-name> [-p <Nokiv-user-password>]\n"
      "         [-S]\n"
      "         [-f {<device-name> or <image-file-name>} and/or\n"
      "          -c {<device-name> or <image-file-name>}]\n"
      "         [-i] [-v] [-h]\n\n");
  if (!full) return;
  struct Text {
    const char* text;
    bool blankAfter;
  };
  static const Text texts[] = {
      {"Options:", false},
      {"-r \t<Nokiv-IP-address> is a valid, unique IP address or the Nokiv Dynamic", false},
      {"\tDomain Naming System(DDNS) name(if supported). If <credentials-port> is", false},
      {"\tomitted, the existing HTTPS secure server connection port will be used.", false},
      {"-u \tNokiv user name that will run Virtual Media", false},
      {"-p \tPassword for specified Nokiv user.", true},
      {"-S \tBy default the unsigned server certificate warning is ignored", false},
      {"\tand operation continues if the -S option is not specified.\n", false},
      {"\tThe -S option gives the users a choice to terminate rovcli\n", false},
      {"\tif there is an isssue with the certificate.\n", true},
      {"-f \t<device-name> is a valid drive letter(for Windows) or valid", false},
      {"\tdevice file name, including the mountable file system partition number,", false},
      {"\tif applicable(for Linux); and <image-file> is the file name and", false},
      {"\tpath of a valid image file.", false},
      {"\tFor example, an image file is specified as\n\t-f c:\\temp\\floppy.img (Windows)\n", false},
      {"\t-f /temp/floppy.img (Linux)\n\n\tFor example, a device is specified as:\n", false},
      {"\t-f a:\\ (Windows)\n\t-f /dev/sdb4  4th partition on device /dev/sdb (Linux)", false},
      {"\tThis option should also be used for USB devices or USB Image files.", true},
      {"-c \t<device-name> is a valid CD/DVD drive letter(Windows systems) or a", false},
      {"\tvalid CD/DVD device file name(Linux systems) and <image-file> is the", false},
      {"\tfile name and path of a valid ISO-9660 image file.\n", true},
      {"\tFor example, an image file is specified as:\n\t-c c:\\temp\\cd_dvd.iso (Windows)\n", false},
      {"\t-c /temp/cd_dvd.iso (Linux)\n\n", false},
      {"\tFor example, a device file is specified as:\n\t-c d:\\ (Windows)\n\t-c /dev/cdrom (Linux)", true},
      {"-i\tAllows the IP address, user name, password, and media type to be\n", false},
      {"\tentered interactively.\n\n", false},
      {"-v\tDisplays the program version.", false},
      {"-h\tDisplays this help information.", false},
  };
  for (const Text& t : texts) {
    size_t n = std::strlen(t.text);
    // A text gets a line end unless it brings its own, and blankAfter adds one more, which leaves
    // an empty line in both cases.
    out("%s%s%s", t.text, n && t.text[n - 1] == '\n' ? "" : "\n", t.blankAfter ? "\n" : "");
  }
}

std::string RovcliAPP::readPassword(size_t size) {
  bool tty = isatty(STDIN_FILENO);
  if (tty) {
    termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      {
        // The original state is stored before the echo goes off, so a signal in between can put it
        // back. The lock is needed because the signal thread may restore at the same moment.
        std::lock_guard<std::mutex> g(g_termMutex);
        g_termOriginal = t;
        g_termSaved = true;
      }
      t.c_lflag &= ~tcflag_t(ECHO);
      tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
  }
  std::string line = readLine(size);
  // Also called when the input is no terminal; nothing was saved then and it has no effect.
  restoreTerminal();
  return line;
}

int RovcliAPP::classifyMediaPath(const std::string& path) {
  // Device names are tried first and fall through to the name rules when nothing fits. "/dev/sdb4"
  // gives TYPE_BLOCK and "/dev/scd0" TYPE_CD_DVD, while "/dev/cdrom" without an entry under
  // /proc/ide ends as 0, which the caller turns into the type of its option.
  if (path.compare(0, 5, "/dev/") == 0) {
    std::string name = path.substr(5);
    int kind = 0;
    std::string ide = "/proc/ide/" + name.substr(0, 255) + "/media";
    struct stat st;
    if (stat(ide.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      std::ifstream f(ide);
      std::string first;
      std::getline(f, first);
      first = first.substr(0, 15);
      if (first.compare(0, 5, "cdrom") == 0)
        kind = 1;
      else if (first.compare(0, 4, "disk") == 0)
        kind = 2;
    }
    if (kind == 0) {
      // The backquote stands just before 'a' in ASCII, so the third character has to be a
      // lowercase letter or higher.
      if (name.size() >= 3 && name.compare(0, 2, "sd") == 0 && name[2] > '`')
        kind = 2;
      else if (name.compare(0, 3, "scd") == 0)
        kind = 1;
    }
    if (kind == 1) return TYPE_CD_DVD;
    if (kind == 2) return TYPE_BLOCK;
  }
  // The extension of the last path component decides; only a name without
  // one is searched for the marks anywhere in the path.
  size_t slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = last.rfind('.');
  // A dot at the start of the name marks a hidden file, not an extension. "/a.iso/disk.img" is
  // judged by ".img" alone, and "/a/disk.txt" gives 0 without a search of the rest of the path.
  if (dot != std::string::npos && dot > 0) {
    std::string ext = last.substr(dot);
    if (endsWithNoCase(ext, ".img") || endsWithNoCase(ext, ".bin")) return TYPE_FLOPPY_IMAGE;
    if (endsWithNoCase(ext, ".iso")) return TYPE_ISO_IMAGE;
    return 0;
  }
  std::string upper = path;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  struct Mark {
    const char* text;
    int type;
  };
  for (Mark m : {Mark{".IMG", TYPE_FLOPPY_IMAGE}, Mark{".ISO", TYPE_ISO_IMAGE}, Mark{".BIN", TYPE_FLOPPY_IMAGE}}) {
    size_t at = upper.find(m.text);
    // A mark at the very start of the path does not count, so the search goes on from the second
    // character.
    if (at == 0) at = upper.find(m.text, 1);
    if (at != std::string::npos) return m.type;
  }
  return 0;
}

void RovcliAPP::warnIfMounted(bool isCd, const std::string& path) {
  std::ifstream f(options_.mountTable);
  // The check is a courtesy, so a mount table that cannot be opened is passed over in silence.
  if (!f) return;
  std::string line;
  while (std::getline(f, line)) {
    line = line.substr(0, 255);
    // A prefix match, so "/dev/sdb" also gives the warning when the table lists "/dev/sdb1". One
    // warning is enough, and the first match ends the search.
    if (line.compare(0, path.size(), path) == 0) {
      if (isCd)
        out("%s is mounted and might not eject.\n", path.c_str());
      else
        out("%s is mounted and might not be writable.\n", path.c_str());
      return;
    }
  }
}

void RovcliAPP::runInteractive() {
  for (;;) {
    out("Please select a choice:\n");
    out("1. To continue\n2. To quit\n\n");
    out("Enter the choice: ");
    std::string c = readLine(255);
    // Without this test the end of the input would give empty answers and repeat the menu forever.
    if (feof(stdin) && c.empty()) ExitClean(0);
    if (!c.empty() && c[0] == '2') ExitClean(0);
    if (!c.empty() && c[0] == '1') break;
    out("Invalid choice.\n\n");
  }
  out("\nIP Address: ");
  serverArgument_ = readLine(255);
  out("Username: ");
  userName_ = readLine(255);
  out("Password: ");
  password_ = readPassword(127);
  char media = 0;
  for (;;) {
    out("\nSelect the media:\n");
    out("1. Redirect Floppy/USB key\n2. Redirect CD/DVD\n");
    out("3. Redirect both Floppy/USB key and CD/DVD\n");
    out("4. Quit\nEnter the media: ");
    std::string c = readLine(255);
    if (feof(stdin) && c.empty()) ExitClean(0);
    if (!c.empty() && c[0] >= '1' && c[0] <= '3') {
      media = c[0];
      break;
    }
    if (!c.empty() && c[0] == '4') ExitClean(0);
    out("Invalid choice.\n");
  }
  out("\n");
  // Choice 3 passes both this test and the next one, so both paths are asked for.
  if (media != '2') {
    out("Floppy/USB key path: ");
    floppyPath_ = readLine(255);
  }
  if (media != '1') {
    out("CD/DVD path: ");
    cdPath_ = readLine(255);
  }
}

void RovcliAPP::ValidateCommandLine() {
  // Ends the process, so the checks below go on without a return after a failure. Texts without a
  // line end get one.
  auto fail = [this](const std::string& text) {
    err("%s", text.c_str());
    if (text.empty() || text.back() != '\n') err("\n");
    ExitClean(1);
  };
  try {
    bool v = commandLine_.hasOption("-v"), h = commandLine_.hasOption("-h");
    if (v) printVersion();
    if (h) printUsage(true);
    // Version and help win over everything else, so they work without a server, user or medium.
    if (v || h) ExitClean(0);
    // The prompts come first and options given as well replace their answers, since each is read
    // again below.
    if (commandLine_.hasOption("-i")) runInteractive();
    if (commandLine_.hasOption("-r")) serverArgument_ = commandLine_.getValue("-r", 0);
    serverName_ = LumoCommandLine::hostPart(serverArgument_);
    credentialsPort_ = LumoCommandLine::portPart(serverArgument_);
    if (serverName_.empty()) fail("Error: Nokiv server name required, Ex: -r serverName");
    if (commandLine_.hasOption("-u")) userName_ = commandLine_.getValue("-u", 0);
    if (userName_.empty()) fail("Error: Nokiv user name required");
    if (commandLine_.hasOption("-p")) {
      // Clears a password typed at the prompts before the new one takes its place. A -p without a
      // value is an error, while leaving out -p leads to the prompt further down.
      wipe(password_);
      password_ = commandLine_.getValue("-p", 0);
      if (password_.empty()) fail("Error: Password is required");
    }
    if (commandLine_.hasOption("-f")) {
      floppyPath_ = commandLine_.getValue("-f", 0);
      if (floppyPath_.empty()) fail("Error: missing floppy <device-name> or <image-file> in parameter -f");
    }
    if (commandLine_.hasOption("-c")) {
      cdPath_ = commandLine_.getValue("-c", 0);
      if (cdPath_.empty()) fail("Error: missing CD/DVD <device-name> or <image-file> in parameter -c");
    }
    if (commandLine_.hasOption("-S")) stopOnCertError_ = true;
    session_.setStopOnCertError(stopOnCertError_);
    // Tested before the password prompt, so the user is not asked for a password in vain.
    if (floppyPath_.empty() && cdPath_.empty()) fail("Error: -f or -c required in command line!");
    if (password_.empty()) {
      out("Password: ");
      password_ = readPassword(127);
      out("\n");
    }
    // Needed just for the test opens and released at the end of this block; on a failure ExitClean
    // releases it.
    mediaProvider_ = std::make_unique<LinuxVMProvider>();
    auto refuse = [&](const char* format, const std::string& path) {
      char text[1024];
      // Cuts the message at 1023 characters. The path goes in as an argument, and fail prints
      // through "%s", so a percent sign in a file name is printed as it stands.
      snprintf(text, sizeof text, format, path.c_str());
      fail(text);
    };
    // A test open, read-only and shared, of the medium as its type.
    auto testOpen = [&](const std::string& path, int type, const char* format) {
      mediaProvider_->setType(type);
      int fd = mediaProvider_->openDrive(path, false, false);
      // A descriptor of 0 counts as a failure too, in line with the rest of the program, where 0
      // means closed.
      if (fd <= 0) refuse(format, path);
      mediaProvider_->closeDrive(fd);
    };
    if (!floppyPath_.empty()) {
      floppyType_ = classifyMediaPath(floppyPath_);
      if (floppyType_ == TYPE_ISO_IMAGE)
        refuse("Error: invalid device/image for parameter -f: %s: iso images not allowed.\n", floppyPath_);
      if (floppyType_ == TYPE_CD_DVD)
        refuse("Error: invalid device/image for parameter -f: %s: cdrom/dvd devices not allowed\n", floppyPath_);
      // Whatever is neither an image nor a refused kind is used as a floppy drive, including block
      // devices such as "/dev/sdb4" and unknown names.
      if (floppyType_ != TYPE_FLOPPY_IMAGE) {
        floppyType_ = TYPE_FLOPPY;
        warnIfMounted(false, floppyPath_);
      }
      testOpen(floppyPath_, floppyType_, "Error: cannot open device/image for parameter -f: %s\n");
      floppyRequested_ = true;
    }
    if (!cdPath_.empty()) {
      cdType_ = classifyMediaPath(cdPath_);
      if (cdType_ == TYPE_FLOPPY_IMAGE)
        refuse("Error: invalid device type for parameter -c: %s: floppy image not allowed.\n", cdPath_);
      // As with -f, an unknown name takes the type of its option, which is how "/dev/cdrom"
      // becomes a CD/DVD drive.
      if (cdType_ != TYPE_ISO_IMAGE) {
        cdType_ = TYPE_CD_DVD;
        warnIfMounted(true, cdPath_);
      }
      testOpen(cdPath_, cdType_, "Error: cannot open local device/image for parameter -c: %s\n");
      cdRequested_ = true;
    }
    mediaProvider_.reset();
  } catch (const RovError& e) {
    err(": Error: %s\n", e.what());
    ExitClean(1);
  }
}

int RovcliAPP::GetCredentials() {
  CredentialsInput in;
  in.host = serverName_;
  in.port = credentialsPort_;
  in.user = userName_;
  in.password = password_;
  in.stopOnCertError = stopOnCertError_;
  int outcome = requestCredentials(in, temp_);
  // Both copies are cleared whatever the outcome, because the login that follows uses the
  // temporary credentials in temp_.
  wipe(in.password);
  wipe(password_);  // the user's own password is not needed any more
  if (outcome == 0) {
    vmPort_ = temp_.vmPort;
    return 0;
  }
  // A failure takes the same path as a login reply from the controller, which also goes through
  // notifyLoginStatus.
  session_.notifyLoginStatus(outcome);
  return outcome;
}

int RovcliAPP::Connect() {
  try {
    // Registered before any traffic, so that no login result or disk list can arrive unheard.
    session_.addListener(&vmListener_);
    session_.getDeviceManager().addListener(&deviceListener_);
    // Has to come before connect, because the reply supplies vmPort_ as well as the temporary
    // user.
    int r = GetCredentials();
    if (r != 0) return r;
    out("Connecting to server....\n");
    session_.connect(serverName_, vmPort_);
    if (!temp_.tempPassword.empty())
      session_.sendLoginUser(temp_.tempUserName, temp_.tempPassword);
    else
      session_.sendLogin(temp_.tempUserName);
    temp_.wipe();  // the login message holds the only copy now
  } catch (const CertificateStop&) {
    ExitClean(1);
  } catch (const RovError& e) {
    err("Error: %s\n", e.what());
    ExitClean(1);
  } catch (...) {
    ExitClean(1);
  }
  return 0;
}

void RovcliAPP::CreateLocalDevices() {
  DeviceManager& dm = session_.getDeviceManager();
  // Follows the medium being opened, so that the handlers below can name it.
  std::string current = floppyPath_;
  try {
    if (floppyRequested_) {
      floppyDevice_ = std::make_unique<LocalDevice>(&dm, 0, floppyType_, floppyPath_);
      floppyDevice_->setDisplayName(floppyPath_);
      // The device manager gets a plain pointer; floppyDevice_ stays the owner and has to outlive
      // its use there.
      dm.addLocalDevice(floppyDevice_.get());
    }
    current = cdPath_;
    if (cdRequested_) {
      cdDevice_ = std::make_unique<LocalDevice>(&dm, 0, cdType_, cdPath_);
      cdDevice_->setDisplayName(cdPath_);
      dm.addLocalDevice(cdDevice_.get());
    }
  } catch (const RovError& e) {
    err("Local device %s error: %s\n", current.c_str(), e.what());
    endRun(1);
  } catch (const PathError& e) {
    err("Local device %s error: %s\n", current.c_str(), "cannot read the image file (missing or empty)");
    endRun(1);
  } catch (...) {
    endRun(1);
  }
}

void RovcliAPP::MapDrive() {
  try {
    if (!floppyDevice_ && !cdDevice_) CreateLocalDevices();
    // On a session thread endRun returns after a failed creation, so the recorded status is what
    // stops the mapping here.
    if (endStatus_ != kNoEnd) return;
    int done = 0;
    done += (floppyRequested_ && floppyMapped_) || !floppyRequested_;
    done += (cdRequested_ && cdMapped_) || !cdRequested_;
    // A medium counts as done when it is mapped or was not asked for. With -f alone the CD gives 1
    // from the start and the floppy adds the second 1 once it is mapped.
    if (done == 2) return;
    DeviceManager& dm = session_.getDeviceManager();
    for (size_t i = 0; i < dm.getLocalDeviceCount(); ++i) {
      LocalDevice* d = dm.getLocalDeviceAt(i);
      if (d->getType() == TYPE_CD_DVD || d->getType() == TYPE_ISO_IMAGE) {
        if (cdMapped_) continue;
        for (RemoteDevice* r : dm.getMatchingRemoteDevices(TYPE_CD_DVD)) {
          if (r->isMapped() || r->getMappedValue() == 1) continue;
          session_.sendMapRequest(cdDevice_.get(), r);
          // Marks the remote drive as taken so that another pass does not choose it. The flag
          // below says that a request was sent, not that the controller accepted it.
          r->setMapped(1);
          cdMapped_ = true;
          break;
        }
      } else {
        if (floppyMapped_) continue;
        // Floppy images, floppy drives and USB devices all look for a remote drive of the block
        // type. If none is free, the flag stays false and the next disk list brings another try.
        for (RemoteDevice* r : dm.getMatchingRemoteDevices(TYPE_BLOCK)) {
          if (r->isMapped() || r->getMappedValue() == 1) continue;
          session_.sendMapRequest2(floppyDevice_.get(), r);
          r->setMapped(1);
          floppyMapped_ = true;
          break;
        }
      }
    }
  } catch (const RovError& e) {
    err("Error: %s\n", e.what());
    endRun(1);
  } catch (...) {
    endRun(1);
  }
}

void RovcliAPP::run() {
  int status = 0;
  try {
    Connect();
    int periods = 0;
    // The caller may supply its own sleep in the options; otherwise the thread really sleeps.
    auto sleep = options_.sleep ? options_.sleep
                                : [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    while (!stop_) {
      out(".");
      // The period is cut into short steps so that a stopped session is noticed within one step,
      // not after the whole period.
      for (unsigned i = 0; i < kWaitPeriodMs / kWaitStepMs; ++i) {
        if (session_.isStopped()) {
          stop_ = true;
          break;
        }
        sleep(kWaitStepMs);
      }
      if (!stop_ && !terminating_ && ((floppyRequested_ && !floppyMapped_) || (cdRequested_ && !cdMapped_))) {
        // Counts the periods in which a requested medium is still unmapped; at the fourth the
        // program gives up with status 1. Periods with all media mapped are not counted, so a
        // working session may last as long as it likes.
        if (++periods == 4) {
          out("\nEither Virtual Media is detached or\nVirtual Media redirection for the selected virtual disk "
              "drive is already in use.\n");
          gaveUp_ = true;
          stop_ = true;
          session_.stopSession();
        }
      }
    }
    out("\n");
    if (gaveUp_ || session_.getEndReason() == TOSKSession::kConnectionLost) status = 1;
    // A recorded status wins over the reason: a login refused with 8 exits with 8, a lost
    // connection with 1, and a user's stop or the release of all media with 0.
    if (endStatus_ != kNoEnd) status = endStatus_;
  } catch (const RovError& e) {
    err("Error: %s\n", e.what());
    status = 1;
  } catch (...) {
    err("Exception Caught in CliAPP::Run()\n");
    status = 1;
  }
  ExitClean(status);
}

int rovcliMain(int argc, const char* const* argv, AppOptions options) {
  // SIGINT, SIGTERM and SIGQUIT are taken by a thread of their own; fault
  // signals keep their default action.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGQUIT);
  // Blocked before any thread is started, because new threads inherit the mask and sigwait needs
  // the signals blocked. A thread without the mask would let the default action kill the process,
  // with the echo possibly still off.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int s = 0;
      if (sigwait(&set, &s) == 0) handleSignal(s);
    }
  }).detach();
  // Static, because the detached signal thread can still trace while this function is being left.
  static ATrace traceObject;
  g_trace.store(&traceObject);
  try {
    RovcliAPP app(argc, argv, std::move(options));
    // From here on a first signal stops the session in order; before this point it ends the
    // process at once.
    g_app.store(&app);
    app.start();
    app.join();
  } catch (const RovError& e) {
    err("\nTerminated with Exception: %s\n", e.what());
    quit(1);
  } catch (...) {
    err("\nTerminated.\n");
    quit(1);
  }
  quit(1);  // the worker always ends the process itself
}

}  // namespace rov
