/*
 * Builds and splits the packets of a block-by-block file transfer and puts received data on disk.
 * The builders fill the caller's buffer and return the packet length, while the parser gives a
 * view into the received packet. DownloadFile is used in the order Open, Write, then Commit or
 * Abandon, and an open descriptor marks a download in progress.
 */
#include "legacy/tftp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/byteorder.h"

namespace kivlegacy {

int tftpBuildRequest(uint16_t opcode, const char* name, uint8_t* out, int outSize) {
  if (!name || !out || outSize < 0) return -1;
  const size_t nameLength = std::strlen(name);
  // Opcode, name, its zero, "octet", its zero: the name "a.bin" gives 2 + 5 + 1 + 5 + 1 = 14
  // bytes.
  const size_t total = 2 + nameLength + 1 + 5 + 1;
  if (total > static_cast<size_t>(outSize)) return -1;
  wire::Writer w(out, static_cast<size_t>(outSize));
  w.le16(opcode).bytes(name, nameLength).u8(0).bytes("octet", 5).u8(0);
  return w.ok() ? static_cast<int>(w.pos()) : -1;
}

int tftpBuildData(uint16_t block, const uint8_t* data, int length, uint8_t* out, int outSize) {
  if (!out || length < 0 || length > TFTP_BLOCK_SIZE || (length > 0 && !data)) return -1;
  if (length + TFTP_HEADER_SIZE > outSize) return -1;
  wire::Writer w(out, static_cast<size_t>(outSize));
  w.le16(TFTP_DATA).le16(block);
  if (length > 0) w.bytes(data, static_cast<size_t>(length));
  return w.ok() ? static_cast<int>(w.pos()) : -1;
}

int tftpBuildAck(uint16_t block, uint8_t out[4]) {
  wire::putLe16(out, TFTP_ACK);
  wire::putLe16(out + 2, block);
  return 4;
}

int tftpParsePacket(const uint8_t* packet, int length, TftpPacket* out) {
  if (!packet || !out || length < TFTP_HEADER_SIZE) return -1;
  out->opcode = wire::getLe16(packet);
  out->number = wire::getLe16(packet + 2);
  // Points into the caller's packet, so it is valid only as long as that buffer is. A bare 4-byte
  // header gives dataLength 0.
  out->data = packet + TFTP_HEADER_SIZE;
  out->dataLength = length - TFTP_HEADER_SIZE;
  return 0;
}

std::string tftpErrorText(const TftpPacket& p) {
  if (!p.data || p.dataLength <= 0) return std::string();
  const auto* text = reinterpret_cast<const char*>(p.data);
  return std::string(text, ::strnlen(text, static_cast<size_t>(p.dataLength)));
}

// ------------------------------------------------------------------ download file

DownloadFile::~DownloadFile() { Abandon(); }

int DownloadFile::Open(const char* target) {
  Abandon();
  if (!target || !*target) return EINVAL;
  target_ = target;
  std::string pattern = target_ + ".partXXXXXX";
  // mkstemp creates the file exclusively with mode 0600.
  int fd = mkostemp(&pattern[0], O_CLOEXEC);
  if (fd < 0) return errno != 0 ? errno : EIO;
  fd_ = fd;
  // Taken after mkostemp, which has replaced the X characters with the real name.
  temp_ = pattern;
  return 0;
}

int DownloadFile::Write(const void* data, int length) {
  if (fd_ < 0 || length < 0 || (length > 0 && !data)) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  int done = 0;
  // write may take only part of the data or be interrupted by a signal, so the rest is offered
  // again.
  while (done < length) {
    ssize_t w = ::write(fd_, p + done, static_cast<size_t>(length - done));
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (w == 0) break;
    done += static_cast<int>(w);
  }
  return done;
}

int DownloadFile::Commit() {
  if (fd_ < 0) return -1;
  // fsync reports EINVAL for a descriptor that cannot be synchronised, which counts as success.
  int st = ::fsync(fd_) == 0 || errno == EINVAL ? 0 : -1;
  if (::close(fd_) != 0) st = -1;
  fd_ = -1;
  if (st == 0 && std::rename(temp_.c_str(), target_.c_str()) != 0) st = -1;
  if (st != 0) ::unlink(temp_.c_str());
  // With fd_ at -1 and temp_ empty, the destructor's Abandon leaves the renamed file alone.
  temp_.clear();
  return st;
}

void DownloadFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace kivlegacy
