// File transfer over the local controller service: TFTP-style packets in
// type-7 frames over one service connection per transfer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "legacy/libkiv.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"
#include "legacy/transports.h"

namespace kivlegacy {

namespace {

constexpr int kFrameRoom = TFTP_MAX_PACKET + SPCMP_FRAME_OVERHEAD;  // 2057
constexpr int kStaleMessageSize = 4096;

// Uploads and downloads build their frames here and receive into the next buffer, so transactions
// must run one at a time: a second one would overwrite a frame that a retry still has to send.
uint8_t tftpWriteBuffer[kFrameRoom];
uint8_t tftpWriteRespBuffer[kFrameRoom];
uint8_t g_getId = 0;
// The wait for each reply of a transfer.
int g_replyWaitMs = TFTP_SERVICE_REPLY_WAIT_MS;
uint8_t g_putId = 0;

// One slot of the upload's resend ring. block tells which data block the slot holds now, 0 for
// none, since data blocks count from 1.
struct ResendEntry {
  uint32_t block;
  uint32_t length;
  uint8_t data[TFTP_BLOCK_SIZE];
};

// Counts a transfer id as used when the transfer call ends.
struct IdStep {
  // A reference, so that the destructor steps the global id on every return path, also after a
  // refused argument. The byte wraps from 255 to 0.
  uint8_t& counter;
  ~IdStep() { ++counter; }
};

}  // namespace

#if KIV_LEGACY_WAIT_DIVISOR > 1
void tftpSetServiceReplyWait(int ms) { g_replyWaitMs = ms > 0 ? ms : TFTP_SERVICE_REPLY_WAIT_MS; }
#endif

uint8_t okivSpcmpGetFileId() { return g_getId; }
uint8_t okivSpcmpPutFileId() { return g_putId; }

// Sends the packet in one frame and waits for a reply with the same id and frame type. A failed
// write, a time-out or an unfit reply uses up one attempt and the same frame goes out again: with
// retries = 2 it is sent at most three times. If no attempt succeeds, the status of the last one
// is returned. replySize is the room of reply on entry and the packet's length on success.
int tftpSpcmpSerialTransaction(KivClientConnection* conn, const uint8_t* packet, uint32_t packetLength, uint8_t* reply,
                               uint32_t* replySize, uint8_t id, int retries) {
  if (!conn || !packet || !reply || !replySize || packetLength == 0) return LIBKIV_INVALID_PARAMETER;
  if (packetLength > static_cast<uint32_t>(TFTP_MAX_PACKET)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP buffer length [%d] too large, max = %d bytes\n",
                       static_cast<int>(packetLength), TFTP_MAX_PACKET);
    return LIBKIV_UNKNOWN_FAILURE;
  }
  if (retries < 0) return LIBKIV_UNKNOWN_FAILURE;
  const int frameLength = static_cast<int>(packetLength) + SPCMP_FRAME_OVERHEAD;
  if (spcmpBuildFrame(SPCMP_TYPE_TFTP, id, false, packet, static_cast<int>(packetLength), tftpWriteBuffer,
                      sizeof tftpWriteBuffer) != 0)
    return LIBKIV_INVALID_PARAMETER;
  int st = LIBKIV_UNKNOWN_FAILURE;
  int got = 0;
  for (int attempt = 0; attempt <= retries; ++attempt) {
    if (conn->Write(tftpWriteBuffer, static_cast<uint32_t>(frameLength)) != frameLength) {
      st = LIBKIV_WRITE_FAILED;
      continue;
    }
    std::memset(tftpWriteRespBuffer, 0, sizeof tftpWriteRespBuffer);
    got = conn->Read(tftpWriteRespBuffer, sizeof tftpWriteRespBuffer, g_replyWaitMs);
    if (got == -2) {
      st = LIBKIV_TIMEOUT;
      continue;
    }
    if (got < 1) {
      st = LIBKIV_READ_FAILED;
      continue;
    }
    // The id sits in byte 3, so a reply of fewer than 4 bytes has none to compare and is left to
    // the checks below.
    if (got >= 4 && tftpWriteRespBuffer[3] != id) {
      st = LIBKIV_INVALID_MESSAGE_ID;
      continue;
    }
    if ((tftpWriteRespBuffer[0] >> 4) != SPCMP_TYPE_TFTP) {
      st = LIBKIV_INVALID_MESSAGE_TYPE;
      continue;
    }
    if (got <= SPCMP_FRAME_OVERHEAD) {
      st = LIBKIV_INVALID_RESPONSE;
      continue;
    }
    st = 0;
    break;
  }
  if (st != 0) return st;
  const uint32_t length = static_cast<uint32_t>(got - SPCMP_FRAME_OVERHEAD);
  // Checked after the loop, since sending again would not make the caller's buffer larger.
  if (*replySize < length) return LIBKIV_BUFFER_TOO_SMALL;
  std::memcpy(reply, tftpWriteRespBuffer + 4, length);
  *replySize = length;
  return 0;
}

// ------------------------------------------------------------------ download

namespace {

// A read or write request and its reply packet (reply holds
// TFTP_MAX_PACKET bytes): 0 with *p set (opcode 0 for a packet too short),
// or the transaction's status.
int requestTransaction(KivClientConnection* conn, uint16_t opcode, const char* name, uint8_t id, uint8_t* reply,
                       TftpPacket* p) {
  uint8_t request[TFTP_MAX_PACKET];
  const int length = tftpBuildRequest(opcode, name, request, sizeof request);
  if (length < 0) return LIBKIV_INVALID_PARAMETER;
  uint32_t size = TFTP_MAX_PACKET;
  int st =
      tftpSpcmpSerialTransaction(conn, request, static_cast<uint32_t>(length), reply, &size, id, TFTP_SERVICE_RETRIES);
  if (st != 0) return st;
  // An unreadable packet is no transport failure: the status stays 0 and the callers' opcode tests
  // refuse the cleared packet.
  if (tftpParsePacket(reply, static_cast<int>(size), p) != 0) *p = TftpPacket();
  return 0;
}

}  // namespace

// The reply to a read request is already data block 1, so it is stored here. tftpReadTransfer then
// needs count unchanged, because it takes it as the length of that block.
int tftpReadFileRequest(KivClientConnection* conn, const char* name, DownloadFile* file, int* count, uint8_t id) {
  uint8_t reply[TFTP_MAX_PACKET];
  TftpPacket p;
  int st = requestTransaction(conn, TFTP_RRQ, name, id, reply, &p);
  if (st != 0) return st;
  if (p.opcode != TFTP_DATA || p.number != 1) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read file request error: opcode = %d, number = %d\n", p.opcode,
                       p.number);
    return LIBKIV_TFTP_READ_ERROR;
  }
  if (file->Write(p.data, p.dataLength) != p.dataLength) return LIBKIV_TFTP_LOCAL_WRITE_ERROR;
  *count = p.dataLength;
  return 0;
}

// Each round acknowledges block last and takes the next block from the reply. A block shorter than
// TFTP_BLOCK_SIZE ends the file. For a file 10 bytes longer than one block, acknowledgement 1
// brings block 2 with 10 bytes, acknowledgement 2 is sent once, and its time-out returns 0.
int tftpReadTransfer(KivClientConnection* conn, DownloadFile* file, int* count, uint8_t id) {
  uint32_t last = 1;
  int n = *count;
  int duplicates = 0;
  uint8_t reply[TFTP_MAX_PACKET];
  for (;;) {
    uint8_t ack[4];
    tftpBuildAck(static_cast<uint16_t>(last), ack);
    uint32_t size = sizeof reply;
    // The acknowledgement of a short block is the last one: sent once, and
    // its time-out is the normal end.
    const int retries = n == TFTP_BLOCK_SIZE ? TFTP_SERVICE_RETRIES : 0;
    int st = tftpSpcmpSerialTransaction(conn, ack, sizeof ack, reply, &size, id, retries);
    // A time-out is not judged yet: after a short block it ends the transfer, after a full one the
    // block test further down makes it a read error.
    if (st != 0 && st != LIBKIV_TIMEOUT) return st;
    TftpPacket p;
    const bool isData = st == 0 && tftpParsePacket(reply, static_cast<int>(size), &p) == 0 && p.opcode == TFTP_DATA;
    // The block already stored has come again, so it is acknowledged again but not written twice.
    // The counter restarts with each new block, so the limit applies to repeats of one block.
    if (isData && p.number == last) {
      if (++duplicates > TFTP_MAX_DUPLICATES) {
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Too many duplicates of data block [%u]\n", last);
        return LIBKIV_TFTP_READ_ERROR;
      }
      continue;
    }
    if (n < TFTP_BLOCK_SIZE) {
      if (!isData) return 0;
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Received unexpected data block [%d], expected [%u]\n", p.number, last);
      return LIBKIV_TFTP_READ_ERROR;
    }
    // Stopping at TFTP_LAST_BLOCK keeps the block number from outgrowing the 16-bit field of the
    // acknowledgement.
    if (!isData || last >= TFTP_LAST_BLOCK || p.number != last + 1) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read block error, status = %d, block = %u\n", st, last);
      return LIBKIV_TFTP_READ_ERROR;
    }
    if (file->Write(p.data, p.dataLength) != p.dataLength) return LIBKIV_TFTP_LOCAL_WRITE_ERROR;
    last = p.number;
    n = p.dataLength;
    duplicates = 0;
    *count += p.dataLength;
  }
}

int okivSpcmpGetFile(int /*family*/, const char* localPath, const char* kivFile) {
  IdStep step{g_getId};
  if (!localPath || !kivFile) return LIBKIV_INVALID_PARAMETER;
  const uint8_t id = g_getId;
  DownloadFile file;
  if (int e = file.Open(localPath)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "qelGetFile: open() returned errno = %d\n", e);
    return LIBKIV_OPEN_FILE_FAILED;
  }
  KivClientConnection conn;
  if (conn.Connect(KIV_SERVICE_CONNECT_WAIT_MS) != 0) return LIBKIV_CONNECT_FAILED;
  int count = 0;
  int st = tftpReadFileRequest(&conn, kivFile, &file, &count, id);
  if (st != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Unable to initiate read transfer, status = %d\n", st);
  } else {
    st = tftpReadTransfer(&conn, &file, &count, id);
    if (st != 0) LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Unable to complete read transfer, status = %d\n", st);
  }
  conn.Close();
  // Commit runs only after the whole transfer succeeded, and its failure turns that success into a
  // local write error.
  if (st == 0 && file.Commit() != 0) st = LIBKIV_TFTP_LOCAL_WRITE_ERROR;
  return st;
}

// ------------------------------------------------------------------ upload

int tftpWriteFileRequest(KivClientConnection* conn, const char* name, uint8_t id) {
  uint8_t reply[TFTP_MAX_PACKET];
  TftpPacket p;
  int st = requestTransaction(conn, TFTP_WRQ, name, id, reply, &p);
  if (st != 0) return st;
  if (p.opcode != TFTP_ACK || p.number != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write file request error\n");
    return LIBKIV_TFTP_WRITE_ERROR;
  }
  return 0;
}

// Sends one block at a time and lets each acknowledgement choose the next. The file is only read
// forward, so sent blocks stay in a ring: when an earlier number comes back, a moves back and the
// blocks up to h are sent again from there. With a = h = 5, an acknowledgement of 3 within the
// ring's reach sets a to 4; blocks 4 and 5 come from the ring, block 6 from the file.
int tftpWriteTransfer(KivClientConnection* conn, std::FILE* file, int* count, uint8_t id) {
  std::unique_ptr<ResendEntry[]> queue(new (std::nothrow) ResendEntry[TFTP_RESEND_QUEUE_ENTRIES]);
  if (!queue) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Failed to allocate resend queue!\n");
    return LIBKIV_TFTP_WRITE_ERROR;
  }
  for (int i = 0; i < TFTP_RESEND_QUEUE_ENTRIES; ++i) queue[i].block = 0;
  uint32_t a = 1;  // the block to send
  uint32_t h = 0;  // the highest block read from the file
  uint8_t packet[TFTP_MAX_PACKET];
  uint8_t reply[TFTP_MAX_PACKET];
  for (;;) {
    // Block numbers travel in 16 bits, so a file with too many blocks fails here instead of
    // wrapping to a number already used.
    if (a > TFTP_LAST_BLOCK) return LIBKIV_TFTP_WRITE_ERROR;
    ResendEntry& e = queue[(a - 1) % TFTP_RESEND_QUEUE_ENTRIES];
    const bool resend = h >= a;
    if (!resend) {
      // A file that ends on a block boundary (also an empty one) ends with
      // a data block without data, acknowledged like any other.
      size_t n = std::fread(e.data, 1, TFTP_BLOCK_SIZE, file);
      // fread returns a short count on an error too. Without this test it would pass for the end
      // of the file, and a cut-off file would be reported as sent.
      if (std::ferror(file)) return LIBKIV_TFTP_LOCAL_READ_ERROR;
      e.block = a;
      e.length = static_cast<uint32_t>(n);
      h = a;
    } else {
      // After going back more than once, a can lie further behind h than the ring is long; its
      // slot then holds a newer block.
      if (e.block != a) {
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Failed to find block to send in resend queue, block = %u\n", a);
        return LIBKIV_TFTP_WRITE_ERROR;
      }
      OSCommonSleep(TFTP_RESEND_PAUSE_MS);
    }
    const int length =
        tftpBuildData(static_cast<uint16_t>(a), e.data, static_cast<int>(e.length), packet, sizeof packet);
    uint32_t size = sizeof reply;
    int st =
        tftpSpcmpSerialTransaction(conn, packet, static_cast<uint32_t>(length), reply, &size, id, TFTP_SERVICE_RETRIES);
    if (st != 0) return st;
    TftpPacket p;
    if (tftpParsePacket(reply, static_cast<int>(size), &p) != 0 || p.opcode != TFTP_ACK) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write block error, opcode = %d, rspNumber = %d\n", p.opcode,
                         p.number);
      return LIBKIV_TFTP_WRITE_ERROR;
    }
    const uint32_t c = p.number;
    if (c >= a) {
      *count += static_cast<int>(e.length);
      if (e.length < static_cast<uint32_t>(TFTP_BLOCK_SIZE)) return 0;
      ++a;
      // A repeated block may be answered more than once. This extra read, its result ignored,
      // takes such a late reply off the connection before the next block; if none comes, it lasts
      // the full reply wait.
      if (resend) {
        uint8_t stale[kStaleMessageSize];
        conn->Read(stale, sizeof stale, g_replyWaitMs);
      }
      continue;
    }
    // Block c + 1 must still be within the ring's reach, or the transfer ends. With c = a - 1,
    // block a itself is sent again.
    if (a - c <= static_cast<uint32_t>(TFTP_RESEND_QUEUE_ENTRIES - 1)) {
      a = c + 1;
      continue;
    }
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write block error, opcode = %d, rspNumber = %d\n", p.opcode, p.number);
    return LIBKIV_TFTP_WRITE_ERROR;
  }
}

int okivSpcmpPutFile(int /*family*/, const char* localPath, const char* kivFile) {
  IdStep step{g_putId};
  if (!localPath || !kivFile) return LIBKIV_INVALID_PARAMETER;
  const uint8_t id = g_putId;
  std::FILE* file = std::fopen(localPath, "rb");
  if (!file) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "okivPutFile: open() returned error, errno = %d\n", errno);
    return LIBKIV_OPEN_FILE_FAILED;
  }
  KivClientConnection conn;
  if (conn.Connect(KIV_SERVICE_CONNECT_WAIT_MS) != 0) {
    std::fclose(file);
    return LIBKIV_CONNECT_FAILED;
  }
  int st = tftpWriteFileRequest(&conn, kivFile, id);
  if (st != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Unable to initiate write transfer, status = %d\n", st);
    // Any failed request gives the caller this one status; only the trace line keeps the cause.
    // Failures of the transfer itself are returned as they are.
    st = LIBKIV_TFTP_WRITE_REQUEST_FAILED;
  } else {
    int count = 0;
    st = tftpWriteTransfer(&conn, file, &count, id);
  }
  conn.Close();
  std::fclose(file);
  return st;
}

}  // namespace kivlegacy
