/*
 * Moves one file between the host and the FTP server beside the controller, in active mode. A
 * transfer runs in a fixed order: ftpPrep reads login and address from controller objects,
 * ftpLogin opens the control connection, ftpOpenDataConn offers a port, the transfer command goes
 * out, and ftpAcceptData takes the server's connection. An FtpTransfer record carries descriptors
 * and texts from step to step, with -1 marking a closed descriptor. A step that fails can leave
 * descriptors open in the record, so both transfer functions run ftpCleanup on success and failure
 * alike.
 */
#include "legacy/message/ftp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "kivcommon/tlslib.h"
#include "legacy/libkiv.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"
#include "legacy/transports.h"

namespace kivlegacy {

namespace {

// The ## drops the comma when a trace has no arguments after its format.
#define FTP_TRACE(fmt, ...) LIBKIV_TRACE_ERROR(TRACE_COMP_UNKNOWN, fmt, ##__VA_ARGS__)

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a connection closed by
// the peer into an error return instead of a SIGPIPE that would end the process. After false, some
// of the bytes may already have gone out.
bool sendAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t w = send(fd, p + done, n - done, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// Sends one command line; what names the line in traces is `what` (the
// password line is never traced). false when nothing could be sent.
bool sendCommand(int fd, const std::string& line, const char* what) {
  std::string l = line + "\r\n";
  const bool ok = sendAll(fd, l.data(), l.size());
  // The joined line may hold the password, so it is overwritten before the string is freed.
  std::fill(l.begin(), l.end(), '\0');
  if (!ok) FTP_TRACE("send(%s) failed\n", what);
  return ok;
}

// Consumes one whole reply and compares the exact code, not just its first digit: a 125 where 150
// is expected counts as failure.
bool expect(int fd, int code) {
  const int got = sockGetReply(fd, nullptr, 0);
  if (got != code) {
    FTP_TRACE("error -- expected %d, got %d\n", code, got);
    return false;
  }
  return true;
}

// Names go into a command line: a line break would start another command.
bool usableName(const char* name) { return name && *name && !std::strpbrk(name, "\r\n"); }

// Two results must both be zero: the library's status and the controller's own status in fw. The
// trace shows the library's first, so st 0 with fw 5 is logged as rc=5.
int readObject(int family, int object, char* out, int size, const char* what) {
  int fw = 0;
  const int st = spcmpObjectIdGet(family, 16, object, 0, out, size, &fw);
  if (st != 0 || fw != 0) {
    FTP_TRACE("get FTP %s failed, rc=%d\n", what, st != 0 ? st : fw);
    return 1;
  }
  return 0;
}

}  // namespace

namespace {

// Prepared, logged in, data port offered: sends the transfer command and
// takes the server's data connection.
bool startTransfer(FtpTransfer* t, const char* verb, const char* kivFile) {
  // The && chain keeps the order: the port must be announced before the transfer command, because
  // the server connects to it once it handles that command. A failure stops the chain and leaves
  // cleanup to the caller.
  return ftpLogin(t) == 0 && ftpOpenDataConn(t) >= 0 &&
         sendCommand(t->control, std::string(verb) + " " + kivFile, verb) && expect(t->control, 150) &&
         ftpAcceptData(t, FTP_ACCEPT_WAIT_MS) == 0;
}

// After the data: closes the data connection, then the transfer's 226 and
// the logoff.
bool finishTransfer(FtpTransfer* t, bool ok) {
  // The data connection closes before the reply is read: on an upload its end is what tells the
  // server that the file is complete, and 226 comes only after that. When the transfer has already
  // failed, neither the reply nor the logoff is attempted.
  shutdown(t->data, SHUT_RDWR);
  close(t->data);
  t->data = -1;
  if (ok) {
    const int code = sockGetReply(t->control, nullptr, 0);
    if (code != 226) {
      FTP_TRACE("sockGetReply() error=%d\n", code);
      ok = false;
    }
  }
  // The logoff's result is ignored, since 226 has already confirmed the transfer.
  if (ok) ftpLogoff(t);
  return ok;
}

}  // namespace

// Checks only the last part of the address; ftpLogin's inet_pton tests the whole text. A last part
// of 5 gives 6, with everything up to the last dot copied unchanged.
int ftpServerAddress(const char* inband, char out[16]) {
  if (!inband || !out) return -1;
  const char* dot = std::strrchr(inband, '.');
  if (!dot) {
    FTP_TRACE("no configured IP address\n");
    return -1;
  }
  const char* last = dot + 1;
  char* end = nullptr;
  const long n = std::strtol(last, &end, 10);
  // strtol alone would take a sign, stop quietly at trailing letters and give 0 for an empty part,
  // so each of these is refused. The limit of 253 keeps the result at 254 or below.
  if (!*last || *end || n < 1 || n > 253 || last[0] == '-' || last[0] == '+') {
    FTP_TRACE("bad configured IP address (%s)\n", inband);
    return -1;
  }
  // snprintf returns the length it needed, so 16 or more means the text was cut: at most 15
  // characters fit beside the terminator.
  const int w = std::snprintf(out, 16, "%.*s%ld", static_cast<int>(last - inband), inband, n + 1);
  if (w < 0 || w >= 16) {
    FTP_TRACE("bad configured IP address (%s)\n", inband);
    return -1;
  }
  return 0;
}

// The port goes out as two decimal bytes, high one first: 50000 becomes 195,80, as 195 * 256 + 80
// = 50000.
int ftpPortCommand(const uint8_t address[4], uint16_t port, char* out, int size) {
  if (!address || !out || size <= 0) return -1;
  const int n =
      std::snprintf(out, static_cast<size_t>(size), "PORT %u,%u,%u,%u,%u,%u", address[0], address[1], address[2],
                    address[3], static_cast<unsigned>(port >> 8), static_cast<unsigned>(port & 0xFF));
  return n < 0 || n >= size ? -1 : n;
}

// Takes one byte at a time so that nothing after the line feed is consumed; the next reply stays
// in the socket for the next call. One deadline covers the whole line, however slowly its bytes
// arrive. A carriage return before the line feed stays in the buffer.
int sockReadln(int sock, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const uint64_t deadline = OSCommonMonotonicMs() + FTP_REPLY_WAIT_MS;
  int n = 0;
  bool overflow = false;
  for (;;) {
    if (OSCommonWaitFd(sock, POLLIN, deadline) != 1) {
      buffer[n] = '\0';
      return 0;
    }
    char c;
    ssize_t r = recv(sock, &c, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      buffer[n] = '\0';
      return 0;
    }
    if (c == '\n') break;
    // One place is kept for the terminator, so size 8 stores 7 characters. A longer line is still
    // read to its line feed, which lets the next call start on a fresh line.
    if (n < size - 1) {
      buffer[n++] = c;
    } else {
      overflow = true;
    }
  }
  buffer[n] = '\0';
  if (overflow) {
    FTP_TRACE("buffer overflow\n");
    return 0;
  }
  return 1;
}

int sockGetReply(int sock, char* out, int size) {
  // Size 0 means the caller wants only the code; the line is then read into a 4096-byte buffer of
  // its own. A negative size gives -1.
  const int room = size == 0 ? 4096 : size;
  if (room < 0) return -1;
  std::unique_ptr<char[]> line(new (std::nothrow) char[static_cast<size_t>(room) + 1]);
  if (!line) return -1;
  if (!sockReadln(sock, line.get(), room)) return 421;
  if (line[0] < '0' || line[0] > '9') return 500;
  const int code = std::atoi(line.get());
  // A dash after the code opens a multi-line reply. With "230-" the loop skips lines until one
  // starts with "230 ", so leftover lines cannot be taken for the answer to a later command. The
  // dash at position 3 limits the code to three digits, which fits tail. Each line gets its own
  // wait.
  if (std::strlen(line.get()) >= 4 && line[3] == '-') {
    char tail[8];
    std::snprintf(tail, sizeof tail, "%d ", code);
    for (;;) {
      if (!sockReadln(sock, line.get(), room)) return 421;
      if (std::strncmp(line.get(), tail, std::strlen(tail)) == 0) break;
    }
  }
  if (out && size > 0) std::snprintf(out, static_cast<size_t>(size), "%s", line.get());
  return code;
}

// An upload passes its source path; a download passes null and opens its target itself. The record
// is overwritten without closing anything, so it must not hold open descriptors on entry.
int ftpPrep(int family, const char* localPath, FtpTransfer* t) {
  if (!t) return 1;
  if ((family & 0xFF) != 3) {
    FTP_TRACE("QELtype=%d is not supported\n", family & 0xFF);
    return 1;
  }
  std::memset(t, 0, sizeof *t);
  // Zero is a valid descriptor number, so the cleared fields must be set to -1 at once.
  t->localFile = t->control = t->listening = t->data = -1;
  if (localPath) {
    t->localFile = open(localPath, O_RDONLY | O_CLOEXEC);
    if (t->localFile < 0) {
      FTP_TRACE("bad input file\n");
      return 1;
    }
  }
  if (readObject(family, 6, t->user, sizeof t->user, "userID")) return 1;
  // Objects 7 and 8 are read into the same field, so the text of object 8 is what remains for the
  // login. A failure to read object 7 still ends the preparation.
  if (readObject(family, 7, t->password, sizeof t->password, "password type")) return 1;
  if (readObject(family, 8, t->password, sizeof t->password, "password")) return 1;
  // Read with room to spare (the message transport's reply carries more
  // than the text); the address itself must fit the 16-byte field.
  char inband[256];
  int fw = 0;
  if (spcmpObjectIdGet(family, 16, 2, 0, inband, sizeof inband, &fw) != 0 || fw != 0 ||
      std::strlen(inband) >= sizeof t->serverAddress) {
    FTP_TRACE("no configured IP address\n");
    return 1;
  }
  return ftpServerAddress(inband, t->serverAddress) == 0 ? 0 : 1;
}

int ftpLogin(FtpTransfer* t) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno != 0 ? errno : 1;
  // Stored before anything else can fail, so that ftpCleanup finds the socket after every later
  // return.
  t->control = fd;
  struct sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(FTP_PORT);
  if (inet_pton(AF_INET, t->serverAddress, &sa.sin_addr) != 1) return 1;
  // The socket is non-blocking only while connecting, which lets FTP_CONNECT_WAIT_MS bound the
  // wait instead of the system's own connect timeout.
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    if (errno != EINPROGRESS) {
      FTP_TRACE("connect() error, errno=%d\n", errno);
      return 1;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Becoming writable only says that the attempt has ended; SO_ERROR says whether it succeeded.
    if (OSCommonWaitFd(fd, POLLOUT, OSCommonMonotonicMs() + FTP_CONNECT_WAIT_MS) != 1 ||
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
      FTP_TRACE("connect() failed\n");
      return 1;
    }
  }
  // Blocking mode must come back before the login, because sendAll treats a would-block error as a
  // failure.
  fcntl(fd, F_SETFL, flags);
  kivtls::SetIoTimeouts(fd, FTP_REPLY_WAIT_MS);
  // Each command waits for the reply to the one before it, so a reply is never matched to the
  // wrong command.
  if (!expect(fd, 220)) return 1;
  if (!sendCommand(fd, std::string("USER ") + t->user, "USER")) return 1;
  if (!expect(fd, 331)) return 1;
  if (!sendCommand(fd, std::string("PASS ") + t->password, "PASS")) return 1;
  if (!expect(fd, 230)) return 1;
  return 0;
}

int ftpOpenDataConn(FtpTransfer* t) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FTP_TRACE("socket() error, errno=%d\n", errno);
    return -1;
  }
  struct sockaddr_in sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  // Port 0 lets the system pick a free port; getsockname below reads back which one it chose.
  sa.sin_port = 0;
  socklen_t len = sizeof sa;
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    FTP_TRACE("bind/listen error, errno=%d\n", errno);
    close(fd);
    return -1;
  }
  const uint16_t port = ntohs(sa.sin_port);
  struct sockaddr_in local;
  len = sizeof local;
  // The address to announce is the control connection's local end, which the server already
  // reaches. The listening socket is bound to all addresses and so has no single one to offer.
  if (getsockname(t->control, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    close(fd);
    return -1;
  }
  uint8_t address[4];
  // s_addr is already in network order, so its bytes are the four address parts from left to right
  // on any host.
  std::memcpy(address, &local.sin_addr.s_addr, 4);
  // The longest line is 28 characters: "PORT ", six numbers of three digits and five commas.
  char line[64];
  ftpPortCommand(address, port, line, sizeof line);
  if (!sendCommand(t->control, line, "PORT")) {
    close(fd);
    return -1;
  }
  const int code = sockGetReply(t->control, nullptr, 0);
  if (code < 200 || code > 299) {
    FTP_TRACE("PORT refused, reply = %d\n", code);
    close(fd);
    return -1;
  }
  // Recorded only on success; the failure returns above close the socket themselves.
  t->listening = fd;
  return fd;
}

int ftpAcceptData(FtpTransfer* t, int waitMs) {
  struct in_addr server;
  if (inet_pton(AF_INET, t->serverAddress, &server) != 1) return -1;
  // One deadline for the whole loop, so refused connections do not extend the wait.
  const uint64_t deadline = OSCommonMonotonicMs() + static_cast<uint64_t>(waitMs);
  for (;;) {
    if (OSCommonWaitFd(t->listening, POLLIN, deadline) != 1) {
      FTP_TRACE("no data connection from the FTP server\n");
      return -1;
    }
    struct sockaddr_in peer;
    socklen_t len = sizeof peer;
    int fd = accept4(t->listening, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a peer that left before being accepted does not end the wait.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      FTP_TRACE("accept() error, errno=%d\n", errno);
      return -1;
    }
    // Both addresses are in network order and compare directly. The peer's port is not checked.
    if (peer.sin_family != AF_INET || peer.sin_addr.s_addr != server.s_addr) {
      char who[INET_ADDRSTRLEN] = "?";
      inet_ntop(AF_INET, &peer.sin_addr, who, sizeof who);
      FTP_TRACE("data connection from %s refused\n", who);
      close(fd);
      continue;
    }
    t->data = fd;
    kivtls::SetIoTimeouts(fd, FTP_DATA_WAIT_MS);
    // A transfer uses one data connection, so listening ends here. The -1 keeps ftpCleanup from
    // closing the number again after the system may have reused it.
    shutdown(t->listening, SHUT_RDWR);
    close(t->listening);
    t->listening = -1;
    return 0;
  }
}

int ftpLogoff(FtpTransfer* t) {
  if (t->control < 0 || !sendCommand(t->control, "QUIT", "QUIT")) return 1;
  return sockGetReply(t->control, nullptr, 0) == 221 ? 0 : 1;
}

int ftpCleanup(FtpTransfer* t) {
  for (int* fd : {&t->control, &t->listening, &t->data}) {
    if (*fd > 0) {
      shutdown(*fd, SHUT_RDWR);
      close(*fd);
    }
    *fd = -1;
  }
  if (t->localFile >= 0) close(t->localFile);
  t->localFile = -1;
  // Clears the login's password whether the transfer succeeded or not.
  std::memset(t->password, 0, sizeof t->password);
  return 1;
}

// Host, user and password are unnamed and unused: the login comes from the objects that ftpPrep
// reads. Every failure returns the same status, and the traces tell the causes apart.
int okivOsTcpPutFile(int family, const char* /*host*/, const char* /*user*/, const char* /*password*/,
                     const char* localPath, const char* kivFile) {
  FtpTransfer t;
  std::memset(&t, 0, sizeof t);
  t.localFile = t.control = t.listening = t.data = -1;
  if (!localPath || !usableName(kivFile)) return LIBKIV_FTP_PUT_FAILED;
  bool ok = ftpPrep(family, localPath, &t) == 0 && startTransfer(&t, "STOR", kivFile);
  if (ok) {
    // Makes close wait up to FTP_LINGER_SECONDS for data still queued, instead of returning while
    // the tail of the file is unsent.
    struct linger lg = {1, FTP_LINGER_SECONDS};
    setsockopt(t.data, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    char chunk[FTP_CHUNK];
    for (;;) {
      ssize_t n = read(t.localFile, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        FTP_TRACE("read() error, errno=%d\n", errno);
        ok = false;
        break;
      }
      // End of file. An empty file sends no bytes, and the server sees only the connection open
      // and close.
      if (n == 0) break;
      if (!sendAll(t.data, chunk, static_cast<size_t>(n))) {
        FTP_TRACE("send() error, errno=%d\n", errno);
        ok = false;
        break;
      }
    }
    close(t.localFile);
    t.localFile = -1;
    ok = finishTransfer(&t, ok);
  }
  ftpCleanup(&t);
  return ok ? 0 : LIBKIV_FTP_PUT_FAILED;
}

int okivOsTcpGetFile(int family, const char* /*host*/, const char* /*user*/, const char* /*password*/,
                     const char* localPath, const char* kivFile) {
  FtpTransfer t;
  std::memset(&t, 0, sizeof t);
  t.localFile = t.control = t.listening = t.data = -1;
  if (!localPath || !usableName(kivFile)) return LIBKIV_FTP_GET_FAILED;
  DownloadFile file;
  bool ok = ftpPrep(family, nullptr, &t) == 0;
  // The target is opened only after the controller reads succeeded, so a failure there does not
  // touch the local path.
  if (ok && file.Open(localPath) != 0) {
    FTP_TRACE("open() error, errno=%d\n", errno);
    ok = false;
  }
  ok = ok && startTransfer(&t, "RETR", kivFile);
  if (ok) {
    char chunk[FTP_CHUNK];
    for (;;) {
      ssize_t n = recv(t.data, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        FTP_TRACE("recv() error, errno=%d\n", errno);
        ok = false;
        break;
      }
      // The server marks the end of the file by closing the connection. That alone does not prove
      // the file complete, so finishTransfer still asks for 226.
      if (n == 0) break;
      if (file.Write(chunk, static_cast<int>(n)) != n) {
        FTP_TRACE("write() error, errno=%d\n", errno);
        ok = false;
        break;
      }
    }
    ok = finishTransfer(&t, ok);
  }
  ftpCleanup(&t);
  // Commit runs only after 226, so a transfer that broke off is not committed.
  if (ok && file.Commit() != 0) ok = false;
  return ok ? 0 : LIBKIV_FTP_GET_FAILED;
}

// ------------------------------------------------------------------ the TCP transport's rows

int spcmpTcpGetFile(int family, const char* localPath, const char* kivFile) {
  const OKIV_TRANSPORT_INFO& info = spcmpTcpSessionInfo();
  return okivOsTcpGetFile(family, info.hostName, info.userName, info.password, localPath, kivFile);
}

int spcmpTcpPutFile(int family, const char* localPath, const char* kivFile) {
  const OKIV_TRANSPORT_INFO& info = spcmpTcpSessionInfo();
  return okivOsTcpPutFile(family, info.hostName, info.userName, info.password, localPath, kivFile);
}

}  // namespace kivlegacy
