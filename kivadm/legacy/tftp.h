// TFTP-style packets of the file transfers (opcodes and the "octet" mode of
// RFC 1350, 2048-byte blocks, 16-bit fields least significant byte first),
// and the local file a download writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "legacy/os/oscommon.h"

namespace kivlegacy {

enum : uint16_t { TFTP_RRQ = 1, TFTP_WRQ = 2, TFTP_DATA = 3, TFTP_ACK = 4, TFTP_ERROR = 5 };
constexpr int TFTP_BLOCK_SIZE = 2048;
constexpr int TFTP_HEADER_SIZE = 4;
constexpr int TFTP_MAX_PACKET = TFTP_BLOCK_SIZE + TFTP_HEADER_SIZE;  // 2052
constexpr uint32_t TFTP_LAST_BLOCK = 0xFFFF;                         // block numbers do not wrap
// Duplicates of one block acknowledged again before a download gives up.
constexpr int TFTP_MAX_DUPLICATES = 3;

// Read or write request: u16 opcode, name, 0, "octet", 0. The length, or
// -1 when it does not fit.
int tftpBuildRequest(uint16_t opcode, const char* name, uint8_t* out, int outSize);
// Data packet: u16 3, u16 block, the data. The length, or -1.
int tftpBuildData(uint16_t block, const uint8_t* data, int length, uint8_t* out, int outSize);
// Acknowledgement: u16 4, u16 block (4 bytes).
int tftpBuildAck(uint16_t block, uint8_t out[4]);

struct TftpPacket {
  uint16_t opcode = 0;
  uint16_t number = 0;  // block number, or the error code of an error packet
  const uint8_t* data = nullptr;
  int dataLength = 0;
};
// Splits a packet: 0, or -1 when it is shorter than its 4-byte header.
int tftpParsePacket(const uint8_t* packet, int length, TftpPacket* out);
// The text of an error packet (up to its terminator or the packet's end).
std::string tftpErrorText(const TftpPacket& p);

// The local file of a download. It is written as a temporary file in the
// target's folder (created exclusively, mode 0600) and renamed over the
// target only once the whole transfer has arrived, so a failed download
// never destroys the file that was there.
class DownloadFile {
 public:
  DownloadFile() = default;
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // 0, or the errno of the failed create.
  int Open(const char* target);
  // Bytes written (fewer on an error).
  int Write(const void* data, int length);
  // Closes and renames over the target: 0, or -1 (the temporary file is
  // then removed).
  int Commit();
  // Closes and removes the temporary file.
  void Abandon();

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
};

}  // namespace kivlegacy

namespace kivlegacy {

class KivClientConnection;

// ---- the service transport: transfers over the local controller service ----
enum : int {
  LIBKIV_TFTP_WRITE_ERROR = 532,
  LIBKIV_TFTP_READ_ERROR = 533,
  LIBKIV_TFTP_LOCAL_WRITE_ERROR = 534,
  LIBKIV_TFTP_LOCAL_READ_ERROR = 535,
  LIBKIV_TFTP_WRITE_REQUEST_FAILED = 536,
  LIBKIV_OPEN_FILE_FAILED = 538,
};
constexpr int TFTP_SERVICE_REPLY_WAIT_MS = 6000 / KIV_LEGACY_WAIT_DIVISOR;
constexpr int TFTP_SERVICE_RETRIES = 6;
constexpr int TFTP_RESEND_QUEUE_ENTRIES = 10;
constexpr int TFTP_RESEND_PAUSE_MS = 300 / KIV_LEGACY_WAIT_DIVISOR;
#if KIV_LEGACY_WAIT_DIVISOR > 1
// Test builds only: the reply wait of the transfers that follow (0: the
// built-in one), for a test that waits out a silent controller.
void tftpSetServiceReplyWait(int ms);
#endif

// One packet in a type-7 frame and its reply packet (*replySize in: room,
// out: bytes), with up to `retries` more attempts.
int tftpSpcmpSerialTransaction(KivClientConnection* conn, const uint8_t* packet, uint32_t packetLength, uint8_t* reply,
                               uint32_t* replySize, uint8_t id, int retries);
int tftpReadFileRequest(KivClientConnection* conn, const char* name, DownloadFile* file, int* count, uint8_t id);
int tftpReadTransfer(KivClientConnection* conn, DownloadFile* file, int* count, uint8_t id);
int tftpWriteFileRequest(KivClientConnection* conn, const char* name, uint8_t id);
int tftpWriteTransfer(KivClientConnection* conn, std::FILE* file, int* count, uint8_t id);
// The transfer ids the next download and upload use.
uint8_t okivSpcmpGetFileId();
uint8_t okivSpcmpPutFileId();

}  // namespace kivlegacy
