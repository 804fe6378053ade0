// File transfer over the XML-over-HTTPS transport: TFTP-style packets, each
// followed by a checksum byte, posted to /cgi/tftp_process with the session
// cookie; the reply body is the controller's packet and its checksum.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "legacy/libkiv.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"
#include "legacy/transports.h"
#include "legacy/xml/xmltcp.h"

namespace kivlegacy {

namespace {

// Buffers of this size go to the packet builders as sizeof - 1, so one byte is left for seal to
// write the checksum into.
constexpr int kPacketRoom = TFTP_MAX_PACKET + 1;  // 2053: the packet and its checksum
// Counted per block: a block is posted once and then repeated up to 3 times, so the fourth request
// for it ends the upload.
constexpr int kMaxResends = 3;
const char kUri[] = "/cgi/tftp_process";

// Appends the checksum byte to a packet of n bytes: n + 1.
int seal(uint8_t* packet, int n) {
  // The checksum covers the n packet bytes only, and the buffer needs room for n + 1.
  packet[n] = OSCommonGetChecksum(packet, n);
  return n + 1;
}

// size goes in as the room in reply and comes back as the reply's length. It is set again for each
// post, or a 5-byte reply would leave only 5 bytes of room for the next one.
int post(const uint8_t* packet, int length, uint8_t* reply, int* size) {
  *size = kPacketRoom;
  return xmlTcpSendMessage(3, "POST", kUri, xmlTcpLocalSid(), packet, length, reply, size);
}

// The size test comes first, so an empty reply fails without reading reply[-1].
bool checksumOk(const uint8_t* reply, int size) {
  return size >= 1 && reply[size - 1] == OSCommonGetChecksum(reply, size - 1);
}

// Posts a read or write request; the reply lands in reply (kPacketRoom).
int postRequest(uint16_t opcode, const char* kivFile, uint8_t* reply, int* size) {
  uint8_t request[kPacketRoom];
  // A negative length is turned into a parameter error before anything is posted.
  const int n = tftpBuildRequest(opcode, kivFile, request, sizeof request - 1);
  if (n < 0) return LIBKIV_INVALID_PARAMETER;
  return post(request, seal(request, n), reply, size);
}

// Each acknowledgement is posted as a request, and its reply carries the next data block. The
// request itself already brings block 1, so that block is checked and written before the loop
// starts.
int download(const char* kivFile, DownloadFile* file) {
  uint8_t reply[kPacketRoom];
  int size = 0;
  int st = postRequest(TFTP_RRQ, kivFile, reply, &size);
  if (st != 0) return st;
  TftpPacket p;
  if (!checksumOk(reply, size)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP reply checksum error\n");
    return LIBKIV_TFTP_READ_ERROR;
  }
  // size - 1 leaves the checksum byte out; otherwise it would count as file data and upset the
  // test for a short block.
  if (tftpParsePacket(reply, size - 1, &p) != 0 || p.opcode != TFTP_DATA || p.number != 1) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read file request error: opcode = %d, number = %d, %s\n", p.opcode,
                       p.number, tftpErrorText(p).c_str());
    return LIBKIV_TFTP_READ_ERROR;
  }
  if (file->Write(p.data, p.dataLength) != p.dataLength) return LIBKIV_TFTP_LOCAL_WRITE_ERROR;
  // The number of the last block written, held in 32 bits so that current + 1 does not wrap as a
  // 16-bit number would.
  uint32_t current = 1;
  // Size of the last block written: a full one may be followed by more data, a shorter one ends
  // the file.
  int length = p.dataLength;
  int duplicates = 0;
  for (;;) {
    uint8_t ack[5];
    tftpBuildAck(static_cast<uint16_t>(current), ack);
    st = post(ack, seal(ack, 4), reply, &size);
    if (st != 0) return st;
    if (!checksumOk(reply, size)) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP reply checksum error\n");
      return LIBKIV_TFTP_READ_ERROR;
    }
    if (tftpParsePacket(reply, size - 1, &p) != 0) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read block error, short reply\n");
      return LIBKIV_TFTP_READ_ERROR;
    }
    // The block already written has come again. Its data is dropped and the same acknowledgement
    // is posted once more; the count starts over with each new block.
    if (p.opcode == TFTP_DATA && p.number == current) {
      if (++duplicates > TFTP_MAX_DUPLICATES) {
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Too many duplicates of data block [%u]\n", current);
        return LIBKIV_TFTP_READ_ERROR;
      }
      continue;
    }
    if (p.opcode == TFTP_DATA) {
      // After a full block 1 only block 2 is taken; block 3, or block 2 after a short block 1, is
      // an error.
      if (length == TFTP_BLOCK_SIZE && current < TFTP_LAST_BLOCK && p.number == current + 1) {
        // An empty block closes a file whose size is an exact multiple of TFTP_BLOCK_SIZE.
        if (p.dataLength == 0) return 0;
        if (file->Write(p.data, p.dataLength) != p.dataLength) return LIBKIV_TFTP_LOCAL_WRITE_ERROR;
        current = p.number;
        length = p.dataLength;
        duplicates = 0;
        continue;
      }
      if (length < TFTP_BLOCK_SIZE)
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Received unexpected data block [%d], expected [%u]\n", p.number,
                           current);
      else
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read block error\n");
      return LIBKIV_TFTP_READ_ERROR;
    }
    // This form of ending counts only after a short block, while the text tested below is accepted
    // after a full one too.
    if (length < TFTP_BLOCK_SIZE && p.opcode == 0 && p.number == TFTP_ERROR) return 0;
    if (p.opcode == TFTP_ERROR && p.number == 0 && tftpErrorText(p).find("ACK End of transfer") != std::string::npos)
      return 0;
    if (p.opcode != TFTP_ERROR || p.number == 0)
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP read block error, opcode = %d, number = %d, data = %s\n", p.opcode,
                         p.number, tftpErrorText(p).c_str());
    return LIBKIV_TFTP_READ_ERROR;
  }
}

int upload(const char* kivFile, std::FILE* file) {
  uint8_t packet[kPacketRoom];
  uint8_t reply[kPacketRoom];
  int size = 0;
  int st = postRequest(TFTP_WRQ, kivFile, reply, &size);
  if (st != 0) return st;
  TftpPacket p;
  if (tftpParsePacket(reply, size, &p) != 0 || p.opcode != TFTP_ACK || p.number != 0) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write file request error\n");
    return LIBKIV_TFTP_WRITE_ERROR;
  }
  uint32_t block = 1;
  int resends = 0;
  bool again = false;
  int dataLength = 0;
  int packetLength = 0;
  uint8_t data[TFTP_BLOCK_SIZE];
  for (;;) {
    // For a repeat, packet still holds the sealed block, so the file is not read and its position
    // stays right.
    if (!again) {
      // A file that ends on a block boundary ends with a block without data.
      dataLength = static_cast<int>(std::fread(data, 1, sizeof data, file));
      // fread gives a short count at the end of the file and on an error alike. Without this test
      // a failed read would pass for the last block.
      if (std::ferror(file)) {
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Read local file failure\n");
        return LIBKIV_TFTP_LOCAL_READ_ERROR;
      }
      packetLength =
          seal(packet, tftpBuildData(static_cast<uint16_t>(block), data, dataLength, packet, sizeof packet - 1));
    }
    st = post(packet, packetLength, reply, &size);
    if (st != 0) return st;
    if (tftpParsePacket(reply, size, &p) != 0 || p.opcode != TFTP_ACK) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write block error, opcode = %d, rspNumber = %d\n", p.opcode,
                         p.number);
      return LIBKIV_TFTP_WRITE_ERROR;
    }
    // Acknowledging the block before means this one is wanted again: while block 1 is out, that is
    // number 0.
    if (p.number == static_cast<uint16_t>(block - 1)) {
      // The controller asks for the block again: within a bound.
      if (++resends > kMaxResends) {
        LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "Block %u asked for again too often\n", block);
        return LIBKIV_TFTP_WRITE_ERROR;
      }
      again = true;
      continue;
    }
    // Only the acknowledgement of this block moves the upload on.
    if (p.number != static_cast<uint16_t>(block)) {
      LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "TFTP write block error, opcode = %d, rspNumber = %d\n", p.opcode,
                         p.number);
      return LIBKIV_TFTP_WRITE_ERROR;
    }
    again = false;
    resends = 0;
    // Tested after the acknowledgement, so success means the last block arrived. An empty file is
    // sent as block 1 with no data.
    if (dataLength < TFTP_BLOCK_SIZE) return 0;
    if (block >= TFTP_LAST_BLOCK) return LIBKIV_TFTP_WRITE_ERROR;
    ++block;
  }
}

}  // namespace

int xmlTcpGetFile(int /*family*/, const char* localPath, const char* kivFile) {
  if (!localPath || !kivFile) return LIBKIV_INVALID_PARAMETER;
  DownloadFile file;
  if (int e = file.Open(localPath)) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "qelGetFile: open() returned errno = %d\n", e);
    return LIBKIV_OPEN_FILE_FAILED;
  }
  int st = download(kivFile, &file);
  // The local file is committed only once the whole transfer has succeeded, and a failed commit is
  // reported as a write error.
  if (st == 0 && file.Commit() != 0) st = LIBKIV_TFTP_LOCAL_WRITE_ERROR;
  return st;
}

// The local file is opened before the write request goes out, so an unreadable path fails without
// any exchange. It is closed here whichever way the upload ends.
int xmlTcpPutFile(int /*family*/, const char* localPath, const char* kivFile) {
  if (!localPath || !kivFile) return LIBKIV_INVALID_PARAMETER;
  std::FILE* file = std::fopen(localPath, "rb");
  if (!file) {
    LIBKIV_TRACE_ERROR(TRACE_COMP_LIBKIV, "okivPutFile: open() returned error, errno = %d\n", errno);
    return LIBKIV_OPEN_FILE_FAILED;
  }
  int st = upload(kivFile, file);
  std::fclose(file);
  return st;
}

}  // namespace kivlegacy
