// File transfer of the TCP message transport: a small FTP client (active
// mode) that logs in to the FTP server beside the controller with the
// credentials it reads from the controller's objects (group 16).
#pragma once

#include <cstdint>

namespace kivlegacy {

enum : int { LIBKIV_FTP_GET_FAILED = 553, LIBKIV_FTP_PUT_FAILED = 554 };

constexpr uint16_t FTP_PORT = 21;
constexpr int FTP_CONNECT_WAIT_MS = 10000;
// Bounds of the waits the protocol leaves open: a reply line, the
// controller's data connection, each data read or write.
constexpr int FTP_REPLY_WAIT_MS = 30000;
constexpr int FTP_ACCEPT_WAIT_MS = 30000;
constexpr int FTP_DATA_WAIT_MS = 30000;
constexpr int FTP_CHUNK = 4096;
constexpr int FTP_LINGER_SECONDS = 120;

struct FtpTransfer {
  char serverAddress[16];
  char user[256];
  char password[256];
  int localFile;  // -1 when closed
  int control;    // control connection, -1 when closed
  int listening;  // listening data socket
  int data;       // accepted data connection
};

int okivOsTcpGetFile(int family, const char* host, const char* user, const char* password, const char* localPath,
                     const char* kivFile);
int okivOsTcpPutFile(int family, const char* host, const char* user, const char* password, const char* localPath,
                     const char* kivFile);

// Each 0, or non-zero on failure (traced).
int ftpPrep(int family, const char* localPath, FtpTransfer* t);
int ftpLogin(FtpTransfer* t);
// The listening socket (also kept in t), or -1.
int ftpOpenDataConn(FtpTransfer* t);
// Waits (bounded) for the data connection from the FTP server's own
// address; connections from anywhere else are closed. 0 or -1.
int ftpAcceptData(FtpTransfer* t, int waitMs);
int ftpLogoff(FtpTransfer* t);
int ftpCleanup(FtpTransfer* t);

// The reply code of one (possibly multi-line) reply: 421 when no line came,
// 500 when a line does not start with a number, -1 without memory. out
// (when given) receives the last line.
int sockGetReply(int sock, char* out, int size);
// One line without its line feed: 1, or 0 at the end of the connection,
// after the wait, or when the line does not fit (the rest is dropped).
int sockReadln(int sock, char* buffer, int size);

// The FTP server's address: the in-band address with its last part n (1 to
// 253) replaced by n + 1. 0, or -1 when the address is not usable.
int ftpServerAddress(const char* inband, char out[16]);
// "PORT h1,h2,h3,h4,p1,p2" for an IPv4 address and port (network order
// bytes): its length, or -1.
int ftpPortCommand(const uint8_t address[4], uint16_t port, char* out, int size);

}  // namespace kivlegacy
