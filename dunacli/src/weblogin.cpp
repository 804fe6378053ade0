/*
 * Logs in by running wget once per step and passing data between steps through files in one
 * temporary folder: a reply is saved under the last part of its URL path, read back and handed to
 * a parser that does no I/O. Parsers report through LoginError, and Check turns a failure into
 * PrintErr. The order of steps matters: the session cookie must be in the jar before the token and
 * port requests, since those load it. Results land in g_run, and g_workDir is the shared state
 * that tells the cleanup what to delete.
 */
#include "src/weblogin.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/input.h"
#include "src/state.h"

namespace {

const char kCookieJar[] = "cookies.txt";
const char kFormFile[] = "login.form";

LoginError Fail(ErrorClass cls, const std::string& text) { return {cls, text}; }

// Refuses control characters, space, DEL and the semicolon: a tab would split the jar line into
// more fields and a newline would start another line. Bytes from 0x80 up pass, because c is
// unsigned.
bool SafeCookieText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x21 || c == 0x7F || c == ';') return false;
  return true;
}

}  // namespace

// ---- parsers ----

LoginError ParseSessionCookie(const std::string& body, std::string* value) {
  size_t start = body.find("SESSION_COOKIE");
  if (start == std::string::npos) return Fail(kClassConnect, "Unable to find Session Cookie Info");
  size_t priv = body.find("IPMI_PRIV", start);
  if (priv == std::string::npos) return Fail(kClassConnect, "Unable to find Session Cookie Info");
  // The offsets are counted, not searched: 19 characters of name and punctuation stand before the
  // value and 3 after it. In SESSION_COOKIE' : 'abc','IPMI_PRIV the distance is 25, so the value
  // is the 25 - 22 = 3 characters from offset 19.
  size_t distance = priv - start;
  // The subtraction is unsigned, so the lower bound is tested first. A distance of exactly 22
  // passes here and gives an empty value, which is refused below.
  if (distance < 22 || distance - 22 > 1024) return Fail(kClassOverflow, "Buffer over flow");
  *value = body.substr(start + 19, distance - 22);
  // The value goes into the cookie jar as one field.
  if (value->empty() || !SafeCookieText(*value)) return Fail(kClassConnect, "Unable to find Session Cookie Info");
  return LoginError::None();
}

// Name, tab and line end take 16 characters, so a value of 83 still fits and one of 84 fails,
// although ParseSessionCookie lets longer ones through.
LoginError BuildCookieLine(const std::string& value, std::string* line) {
  *line = "SessionCookie\t" + value + "\r\n";
  // A cut line would hold another cookie value than the server gave.
  if (line->size() > 99) return Fail(kClassOverflow, "Buffer over flow");
  return LoginError::None();
}

// Only the first matching line counts. What follows it in the jar is not copied, and out is
// written only on success.
LoginError RewriteCookieJar(const std::string& jar, const std::string& cookieLine, std::string* out,
                            const std::string& hostWithPort) {
  // WebLogin stops reading soon after this size is passed, so a jar that is too large arrives
  // longer than the limit and is refused instead of being used in part.
  if (jar.size() > 64 * 1024) return Fail(kClassOverflow, "Buffer over flow ");
  size_t lineStart = 0;
  while (lineStart < jar.size()) {
    size_t lineEnd = jar.find('\n', lineStart);
    // A last line without a newline runs to the end of the jar; lineStart then moves past the size
    // and the loop ends.
    if (lineEnd == std::string::npos) lineEnd = jar.size();
    std::string line = jar.substr(lineStart, lineEnd - lineStart);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Fields: host, subdomains, path, secure, expiry, name, value.
    if (!line.empty() && line[0] != '#') {
      std::vector<std::string> fields;
      size_t at = 0;
      // Empty fields are kept, so two tabs in a row still count as a field between them and the
      // positions stay right.
      for (;;) {
        size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
      }
      if (fields.size() == 7 && fields[5] == "test") {
        // wget writes an IPv6 host with its port ("::1:8443") but does not
        // match that text when it loads the jar: the session cookie names
        // the address alone.
        if (!hostWithPort.empty() && fields[0] == hostWithPort) fields[0].resize(fields[0].rfind(':'));
        std::string kept = jar.substr(0, lineStart);
        // The first five fields get their tabs back and cookieLine supplies name and value, so the
        // new line again has seven fields, the sixth being SessionCookie instead of test.
        for (size_t i = 0; i < 5; ++i) kept += fields[i] + "\t";
        *out = kept + cookieLine;
        return LoginError::None();
      }
    }
    lineStart = lineEnd + 1;
  }
  return Fail(kClassConnect, "Invalid Cookie file got");
}

LoginError ParseSessionToken(const std::string& body, std::string* token) {
  size_t start = body.find("SESSION_TOKEN");
  if (start == std::string::npos) return Fail(kClassConnect, "");
  size_t end = body.find("},", start);
  if (end == std::string::npos || end - start <= 20) return Fail(kClassConnect, "");
  // Here 18 characters stand before the token and 2 between it and the closing brace. In
  // SESSION_TOKEN' : 'abcd' }, the brace is 24 characters from the start, which leaves 24 - 20 =
  // 4. The test above has already excluded an empty token and a wrapped subtraction.
  size_t length = end - start - 20;
  // The media connections carry at most 16 token characters.
  if (length > 16) return Fail(kClassOverflow, "Buffer over flow");
  *token = body.substr(start + 18, length);
  for (unsigned char c : *token)
    if (c < 0x21 || c > 0x7E) return Fail(kClassConnect, "");
  return LoginError::None();
}

LoginError ParseMediaPort(const std::string& body, bool secure, int* cdPort) {
  // Neither name contains the other, so the search for the plain port cannot stop at the secure
  // one.
  const std::string name = secure ? "V_STR_SECURE_PORT" : "V_STR_PORT";
  const LoginError unreadable = Fail(kClassConnect, "Unable to get the VMedia Configurations\n");
  size_t at = body.find(name);
  if (at == std::string::npos) return unreadable;
  const std::string lead = name + "' : ";
  // The first occurrence of the name must be followed by exactly this punctuation; later
  // occurrences are not tried.
  if (body.compare(at, lead.size(), lead) != 0) return unreadable;
  size_t valueStart = at + lead.size();
  size_t comma = body.find(',', valueStart);
  std::string value = body.substr(valueStart, comma == std::string::npos ? std::string::npos : comma - valueStart);
  if (value.empty()) return unreadable;
  // The limit counts quotes and spaces too: '5120' with its quotes is exactly 6 characters. It
  // also keeps the number small enough that strtol cannot overflow.
  if (value.size() > 6) return Fail(kClassOverflow, "Buffer over flow while getting port");
  // A number, possibly quoted; the floppy port is the next one.
  std::string digits;
  for (char c : value) {
    if (std::isdigit(static_cast<unsigned char>(c)))
      digits.push_back(c);
    else if (c != '\'' && c != '"' && c != ' ')
      return unreadable;
  }
  if (digits.empty()) return unreadable;
  long port = std::strtol(digits.c_str(), nullptr, 10);
  // The upper bound is 65534 and not 65535 because WebLogin uses port + 1 for the floppy, which
  // must still be a valid port.
  if (port < 1 || port > 65534) return unreadable;
  *cdPort = int(port);
  return LoginError::None();
}

// Works byte by byte: "a b&c" becomes "a+b%26c", and a UTF-8 character becomes one escape for each
// of its bytes. The unsigned type keeps isalnum defined and both hex indexes within 0 to 15.
std::string FormEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*')
      out.push_back(char(c));
    else if (c == ' ')
      out.push_back('+');
    else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Without the encoding, an ampersand in a password would end its field and start another.
std::string LoginFormBody(const std::string& user, const std::string& password) {
  return "WEBVAR_USERNAME=" + FormEncode(user) + "&WEBVAR_PASSWORD=" + FormEncode(password) + "&WEBVAR_ISZUQLOGIN=0";
}

std::string UrlHost(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// ---- running wget ----

int RunProgram(const char* name, const std::vector<std::string>& args, const std::string& folder) {
  // The first executable match in this order wins, and its full path goes to execve, which does no
  // search of its own.
  static const char* const kDirs[] = {"/sbin", "/usr/sbin", "/bin", "/usr/bin"};
  std::string program;
  for (const char* dir : kDirs) {
    std::string candidate = std::string(dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      program = candidate;
      break;
    }
  }
  if (program.empty()) return -1;
  // The pointers refer to name and args, which outlive the call. The list is built before fork so
  // that the child need not allocate memory.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(name));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char pathEnv[] = "PATH=/sbin:/usr/sbin:/bin:/usr/bin";
  // Nothing else of the user's environment reaches the program, so proxy variables have no effect
  // on wget.
  char* envp[] = {pathEnv, nullptr};
  // Puts our own buffered output ahead of whatever the child prints.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    umask(077);
    int devnull = open("/dev/null", O_RDONLY);
    // With an empty standard input the child cannot swallow what the user types for a later
    // question.
    if (devnull >= 0) dup2(devnull, 0);
    if (chdir(folder.c_str()) != 0) _exit(127);
    execve(program.c_str(), argv.data(), envp);
    // The caller sees 127 as an ordinary nonzero exit status. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    _exit(127);
  }
  int status = 0;
  bool forwarded = false;
  // An interrupted wait is repeated until the child has been reaped. SIGTERM is sent at most once,
  // however many interruptions follow.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
    // A stop request ends the step at once.
    if (PendingSignal() && !forwarded) {
      kill(pid, SIGTERM);
      forwarded = true;
    }
  }
  // A child ended by a signal has no exit status and counts as -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- the sequence ----

namespace {

// The private work folder: every work file lives here, and it is removed on
// every way out of the process.
char g_workDir[PATH_MAX];

// An empty g_workDir means there is no folder. The name is cleared at the end, so a second call
// does nothing.
void RemoveWorkFolder() {
  if (!g_workDir[0]) return;
  if (DIR* d = opendir(g_workDir)) {
    while (struct dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      unlinkat(dirfd(d), e->d_name, 0);
    }
    closedir(d);
  }
  rmdir(g_workDir);
  g_workDir[0] = 0;
}

std::string WorkPath(const char* name) { return std::string(g_workDir) + "/" + name; }

void RemoveWorkFile(const char* name) { unlink(WorkPath(name).c_str()); }

bool WorkFileExists(const char* name) { return access(WorkPath(name).c_str(), F_OK) == 0; }

// A stop request that came while a step ran ends the run once the step is
// over (the work folder goes with it).
void CheckPendingSignal() {
  if (int sig = PendingSignal()) {
    std::printf("\n");
    // Follows the shell convention for a death by signal: SIGINT, number 2, gives 130.
    ExitProcess(128 + sig);
  }
}

struct LoginSession {
  bool tlsMedia = false;
  bool verify = false;  // the steps after the check verify the server
  std::string urlHost;  // address, [address], or the server's name
  std::string caPath;

  // Returns wget's exit status, but the reply itself is the file wget leaves in the work folder,
  // and several callers look only at that. Host and verifyStep are arguments because the first two
  // requests run before urlHost and verify are decided.
  int Get(const char* path, const char* cookies, bool verifyStep, const std::string& host,
          const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = {"--read-timeout=120", "--tries=2", "-q", "--no-verbose"};
    // wget leaves session cookies out of a saved jar unless told to keep them.
    if (std::strcmp(cookies, "keep") == 0) args.push_back("--keep-session-cookies");
    if (std::strcmp(cookies, "load") == 0) {
      args.push_back("--load-cookies");
      args.push_back(kCookieJar);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(verifyStep ? "--ca-certificate=" + caPath : "--no-check-certificate");
    args.push_back("https://" + host + ":" + std::to_string(g_run.webPort) + "/Applications/orvoUI/" + path);
    int rc = RunProgram("wget", args, g_workDir);
    CheckPendingSignal();
    return rc;
  }
};

// Reads a whole reply of at most 1024 bytes.
bool ReadReply(const char* name, std::string* text, const char* missingText, const char* overflowText) {
  FILE* f = std::fopen(WorkPath(name).c_str(), "rb");
  if (!f) {
    PrintErr(kClassConnect, missingText);
    return false;
  }
  // The extra byte detects a long reply: 1024 bytes pass, while a 1025th makes n exceed the limit.
  char buf[kResponseLimit + 1];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  if (n > kResponseLimit) PrintErr(kClassOverflow, overflowText);
  text->assign(buf, n);
  return true;
}

void Check(const LoginError& e) {
  if (!e.ok()) PrintErr(e.errorClass, e.text.c_str());
}

// Turns the address into the short host name that the verified requests use in their URLs: a
// lookup result of "unit7.lab" gives "unit7". NI_NAMEREQD makes the lookup fail instead of
// returning the address as text.
std::string ServerName() {
  struct sockaddr_storage ss;
  std::memset(&ss, 0, sizeof ss);
  socklen_t len;
  if (std::strchr(g_run.address, ':')) {
    auto* a6 = reinterpret_cast<struct sockaddr_in6*>(&ss);
    a6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, g_run.address, &a6->sin6_addr);
    len = sizeof *a6;
  } else {
    auto* a4 = reinterpret_cast<struct sockaddr_in*>(&ss);
    a4->sin_family = AF_INET;
    inet_pton(AF_INET, g_run.address, &a4->sin_addr);
    len = sizeof *a4;
  }
  char host[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<struct sockaddr*>(&ss), len, host, sizeof host, nullptr, 0,
                  NI_NAMEREQD | NI_NOFQDN) != 0 ||
      std::strcmp(host, g_run.address) == 0) {
    PrintErr(kClassCertificate, "Could not resolve IP Address. Please register Nokiv in DNS. ");
  }
  std::string name = host;
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

void MakeWorkFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dunacli-XXXXXX";
  // A TMPDIR too long for g_workDir is replaced by /tmp, which keeps the strcpy within the array.
  if (templ.size() >= sizeof g_workDir) templ = "/tmp/dunacli-XXXXXX";
  std::strcpy(g_workDir, templ.c_str());
  if (!mkdtemp(g_workDir)) {
    g_workDir[0] = 0;
    PrintErr(kClassServerOrFolder, g_run.address);
  }
  // Registered only once the folder exists; from here on an early exit removes it.
  SetExitCleanup(RemoveWorkFolder);
}

}  // namespace

void WebLogin(bool tlsMedia) {
  MakeWorkFolder();

  LoginSession s;
  s.tlsMedia = tlsMedia;
  const std::string addressHost = UrlHost(g_run.address);
  if (g_run.validateCertificate) {
    char resolved[PATH_MAX];
    // wget runs in the work folder: the CA file is named by its full path.
    s.caPath = realpath(g_run.caPath, resolved) ? resolved : g_run.caPath;
  }

  // 1. Probe: never verified, carries nothing.
  s.Get("login.htm", "keep", false, addressHost);
  // The probe is judged by the saved file, not by wget's exit status.
  int fd = open(WorkPath("login.htm").c_str(), O_RDWR);
  if (fd < 0) PrintErr(kClassServerOrFolder, g_run.address);
  close(fd);
  RemoveWorkFile("login.htm");
  // The old copy must be gone, because the next step takes the existence of login.htm as its sign
  // of success.
  if (WorkFileExists("login.htm")) PrintErr(kClassServerOrFolder, g_run.address);

  // 2-3. Certificate check.
  std::string checkHost = addressHost;
  std::string serverName;
  if (g_run.validateCertificate) {
    serverName = ServerName();
    checkHost = serverName;
  }
  s.Get("login.htm", "keep", g_run.validateCertificate != 0, checkHost);
  // A refused certificate leaves no file, and so does another failed request, which leads to the
  // same question.
  if (!WorkFileExists("login.htm")) {
    std::printf("Server Certificate Verification failed.\nEnter \"Yes\" to Continue or Any other key to quit.  ");
    std::fflush(stdout);
    std::string answer;
    // Failed input counts as an empty answer and therefore quits. The comparison below ignores
    // case.
    if (!ReadWord(&answer, 255)) answer.clear();
    CheckPendingSignal();
    String_toupper(answer);
    if (answer != "YES") PrintErr(kClassCertificate, "Quiting since Certificate Validation failed. ");
    ClearBuffer();
    s.verify = false;
  } else {
    s.verify = g_run.validateCertificate != 0;
  }
  RemoveWorkFile("login.htm");
  // A verified request must name the host as the certificate does; otherwise the address is used
  // and no lookup result is needed.
  s.urlHost = s.verify ? serverName : addressHost;
  CopyText(g_run.verifiedHostName, sizeof g_run.verifiedHostName, s.verify ? serverName.c_str() : "");
  // Also reached when validation was switched off from the start. A warning does not end the run.
  if (!s.verify) {
    PrintErr(kClassWarning,
             "The server's certificate is not verified: the user name and password go to a server whose "
             "identity is not checked.");
    std::printf("\n");
  }

  // 4.
  for (const char* f :
       {"create.asp", "getamisvnrevisions.asp", "login.htm", "cookies.txt", "getsessiontoken.asp", "getvmediacfg.asp"})
    RemoveWorkFile(f);

  // 5. Login: the form body goes through a file only the user can read.
  {
    // Passing the password in a file keeps it off wget's command line, which other users can list.
    int form = open(WorkPath(kFormFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string body = LoginFormBody(g_run.user, g_run.password);
    bool written = form >= 0 && write(form, body.data(), body.size()) == ssize_t(body.size());
    if (form >= 0) close(form);
    if (!written) PrintErr(kClassServerOrFolder, g_run.address);
    int rc = s.Get("RPC/WEBSES/create.asp", "keep", s.verify, s.urlHost,
                   {
                       "--save-cookies",
                       kCookieJar,
                       std::string("--post-file=") + kFormFile,
                   });
    // Removed before the exit status is looked at, so the password does not stay on disk for the
    // rest of the run.
    RemoveWorkFile(kFormFile);
    if (rc != 0) PrintErr(kClassConnect, g_run.address);
  }

  // 6-7.
  if (!WorkFileExists(kCookieJar)) PrintErr(kClassConnect, "No cookies are genrated..");
  std::string reply;
  ReadReply("create.asp", &reply, "No create.asp file found", "Buffer over flow during create.asp file read");
  std::string cookie;
  Check(ParseSessionCookie(reply, &cookie));

  // 8-9. The session cookie goes into the jar in place of the test cookie.
  std::string line;
  Check(BuildCookieLine(cookie, &line));
  {
    std::string jar;
    FILE* f = std::fopen(WorkPath(kCookieJar).c_str(), "rb");
    if (!f) PrintErr(kClassConnect, "No cookies are genrated..");
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && jar.size() <= 64 * 1024) jar.append(buf, n);
    std::fclose(f);
    std::string updated;
    // For an IPv6 controller on another port than 443, wget's own name of
    // the host; for an IPv4 one nothing is changed.
    std::string ipv6HostWithPort;
    // With verification the URL holds a name, so the jar has no address to adjust.
    if (!s.verify && std::strchr(g_run.address, ':'))
      ipv6HostWithPort = std::string(g_run.address) + ":" + std::to_string(g_run.webPort);
    Check(RewriteCookieJar(jar, line, &updated, ipv6HostWithPort));
    // There is no O_CREAT: the jar that wget wrote is overwritten in place and keeps its mode.
    int out = open(WorkPath(kCookieJar).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) {
      std::printf("Unable to open the file for wrinting..");
    } else {
      if (write(out, updated.data(), updated.size()) != ssize_t(updated.size()))
        std::printf("Unable to open the file for wrinting..");
      close(out);
    }
  }

  // 10. Session token.
  if (s.Get("RPC/getsessiontoken.asp", "load", s.verify, s.urlHost) != 0)
    PrintErr(kClassConnect, "Unable to create SessionToken.asp");
  ReadReply("getsessiontoken.asp", &reply, " Cannot get the SessionToken Info ",
            "Buffer over flow during SessionToken file read");
  std::string token;
  Check(ParseSessionToken(reply, &token));
  CopyText(g_run.sessionToken, sizeof g_run.sessionToken, token.c_str());

  // 11. Media port.
  s.Get("RPC/getvmediacfg.asp", "load", s.verify, s.urlHost);
  ReadReply("getvmediacfg.asp", &reply, "Unable to get the VMedia Configurations",
            "Buffer over flow during VMedia Configurations file read");
  int port = 0;
  Check(ParseMediaPort(reply, tlsMedia, &port));
  g_run.cdPort = port;
  g_run.floppyPort = port + 1;

  // 12-13.
  s.Get("RPC/WEBSES/logout.asp", "load", s.verify, s.urlHost);
  // The logout result is not examined, since everything needed is already in g_run. The folder
  // goes first and the cleanup is unregistered after it, so no moment is left uncovered.
  RemoveWorkFolder();
  SetExitCleanup(nullptr);
}
