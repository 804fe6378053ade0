// IUSB packet records shared by the media readers and the redirection.
//
// An IUSB packet is a 32-byte header (signature, checksum, little-endian
// payload length, direction), a request context, a 12-byte SCSI command
// block, the answer's status bytes, a little-endian data length and the data.
// The records keep the bytes as they travel and give named access to the
// fields; nothing is read by casting the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byteorder.h"

namespace iusb {

constexpr size_t kHeaderSize = 32;    // bytes 0-31
constexpr size_t kSignatureSize = 8;  // "IUSB    "
constexpr size_t kChecksumOffset = 11;
constexpr size_t kPayloadLengthOffset = 12;  // 32-bit little-endian
constexpr size_t kDirectionOffset = 19;
constexpr size_t kCdbOffset = 41;  // 12-byte SCSI command block
constexpr size_t kCdbSize = 12;
constexpr size_t kStatusOffset = 53;
constexpr size_t kSenseKeyOffset = 54;
constexpr size_t kAscOffset = 55;
constexpr size_t kAscqOffset = 56;
constexpr size_t kDataLengthOffset = 57;  // 32-bit little-endian
constexpr size_t kDataOffset = 61;
constexpr size_t kFixedSize = 61;
constexpr size_t kMaxData = 262145;                        // data bytes an answer can hold
constexpr size_t kPacketSize = kFixedSize + kMaxData;      // 262206
constexpr size_t kMaxPayload = kPacketSize - kHeaderSize;  // 262174
constexpr size_t kCopiedPrefix = 62;                       // bytes 0-61 copied request -> answer

extern const char kSignature[kSignatureSize + 1];  // "IUSB    "

}  // namespace iusb

// The 12-byte SCSI command block (packet bytes 41-52).
struct SCSI_COMMAND_PACKET {
  uint8_t b[iusb::kCdbSize] = {};

  static SCSI_COMMAND_PACKET From(const uint8_t* packet) {
    SCSI_COMMAND_PACKET c;
    std::memcpy(c.b, packet + iusb::kCdbOffset, iusb::kCdbSize);
    return c;
  }
  uint8_t OpCode() const { return b[0]; }
  // Logical block address (command bytes 2-5) and transfer/allocation
  // length (bytes 7-8), big-endian when byteOrder is 0, host order otherwise.
  uint32_t Lba(int byteOrder) const;
  uint16_t Length(int byteOrder) const;
};

// One IUSB packet in a buffer of iusb::kPacketSize bytes.
struct IUSB_SCSI_PACKET {
  uint8_t raw[iusb::kPacketSize];

  uint8_t* Data() { return raw + iusb::kDataOffset; }
  const uint8_t* Data() const { return raw + iusb::kDataOffset; }
  SCSI_COMMAND_PACKET Command() const { return SCSI_COMMAND_PACKET::From(raw); }
  uint8_t OpCode() const { return raw[iusb::kCdbOffset]; }

  bool HasSignature() const { return std::memcmp(raw, iusb::kSignature, iusb::kSignatureSize) == 0; }
  void SetSignature() { std::memcpy(raw, iusb::kSignature, iusb::kSignatureSize); }
  uint32_t PayloadLength() const { return wire::getLe32(raw + iusb::kPayloadLengthOffset); }
  void SetPayloadLength(uint32_t n) { wire::putLe32(raw + iusb::kPayloadLengthOffset, n); }
  uint32_t DataLength() const { return wire::getLe32(raw + iusb::kDataLengthOffset); }
  void SetDataLength(uint32_t n) { wire::putLe32(raw + iusb::kDataLengthOffset, n); }
  // The data length of a finished answer, into bytes 57-60 and the caller's
  // out-parameter.
  void FinishData(uint32_t n, uint32_t* out) {
    SetDataLength(n);
    *out = n;
  }
  // Write data bytes that came with a request: what its payload length says
  // lies beyond byte 61, bounded by the buffer.
  size_t ReceivedDataLength() const;
  void SetStatus(uint8_t status, uint8_t key, uint8_t asc, uint8_t ascq) {
    raw[iusb::kStatusOffset] = status;
    raw[iusb::kSenseKeyOffset] = key;
    raw[iusb::kAscOffset] = asc;
    raw[iusb::kAscqOffset] = ascq;
  }
  // The header checksum: byte 11 such that the 32 header bytes sum to 0.
  void SetHeaderChecksum();
  // Copy request bytes 0-61 into this answer.
  void CopyPrefixFrom(const IUSB_SCSI_PACKET& req) { std::memcpy(raw, req.raw, iusb::kCopiedPrefix); }
};

// Multi-byte command and answer fields: big-endian with byte order 0, host
// order for any other byte order.
namespace iusb {
uint32_t GetField32(const uint8_t* p, int byteOrder);
uint16_t GetField16(const uint8_t* p, int byteOrder);
void PutField32(uint8_t* p, uint32_t v, int byteOrder);
void PutField16(uint8_t* p, uint16_t v, int byteOrder);
}  // namespace iusb
