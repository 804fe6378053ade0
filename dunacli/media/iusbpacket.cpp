/*
 * Reads and writes packet fields through byte copies, so a field may sit at an unaligned offset,
 * and derives the received data length and header checksum from the raw bytes.
 */
#include "media/iusbpacket.h"

namespace iusb {

const char kSignature[kSignatureSize + 1] = "IUSB    ";

uint32_t GetField32(const uint8_t* p, int byteOrder) {
  if (byteOrder == 0) return wire::getBe32(p);
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint16_t GetField16(const uint8_t* p, int byteOrder) {
  if (byteOrder == 0) return wire::getBe16(p);
  uint16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void PutField32(uint8_t* p, uint32_t v, int byteOrder) {
  if (byteOrder == 0)
    wire::putBe32(p, v);
  else
    std::memcpy(p, &v, sizeof v);
}

void PutField16(uint8_t* p, uint16_t v, int byteOrder) {
  if (byteOrder == 0)
    wire::putBe16(p, v);
  else
    std::memcpy(p, &v, sizeof v);
}

}  // namespace iusb

uint32_t SCSI_COMMAND_PACKET::Lba(int byteOrder) const { return iusb::GetField32(b + 2, byteOrder); }
uint16_t SCSI_COMMAND_PACKET::Length(int byteOrder) const { return iusb::GetField16(b + 7, byteOrder); }

// A payload length of 541 gives a 573-byte packet and so 512 data bytes; 29 or less gives 0.
size_t IUSB_SCSI_PACKET::ReceivedDataLength() const {
  size_t packet = size_t(PayloadLength()) + iusb::kHeaderSize;
  if (packet > iusb::kPacketSize) packet = iusb::kPacketSize;
  return packet > iusb::kFixedSize ? packet - iusb::kFixedSize : 0;
}

// Call it after the other header fields are set. The old checksum is zeroed first so it does not
// count; a sum of 0x1F0 stores 0x10.
void IUSB_SCSI_PACKET::SetHeaderChecksum() {
  unsigned sum = 0;
  raw[iusb::kChecksumOffset] = 0;
  for (size_t i = 0; i < iusb::kHeaderSize; ++i) sum += raw[i];
  raw[iusb::kChecksumOffset] = uint8_t(0x100 - (sum & 0xFF));
}
