/*
 * Turns the client's messages into bytes for the controller and the controller's bytes back into
 * message objects. On the way in, PacketReceiver::receive() reads a header, then its body, lets
 * createPacket() choose the class by type and has that object's parse() copy out the fields. On
 * the way out, writePacket() sends a message's ready-made bytes if it has them, or else joins
 * writeHeader() and writeBody() into one write. Integers on the wire are big-endian, and the
 * length in the header counts the header too. The receiver reuses its header and body buffers, so
 * a parsed message must keep copies, not pointers.
 */
#include "rovcli/src/TOSKPacket.h"

#include <algorithm>
#include <cstring>

#include <openssl/crypto.h>

#include "common/byteorder.h"
#include "rovcli/src/MemoryStream.h"
#include "rovcli/src/RovError.h"

namespace rov {

namespace {

const char kTag[] = "PacketReceiver::receive";

// Overwrites bytes 10 and 11, which the base writeHeader() has already filled, so it must run
// after it. Only the low 16 bits of the id are kept.
void putDiskId(std::array<uint8_t, kHeaderSize>& h, int id) { wire::putBe16(&h[10], uint16_t(id)); }

}  // namespace

// ---- base ----

void TOSKPacket::parse(const uint8_t* header, const uint8_t*, size_t) { parseHeader(header); }

// The length comes from getLength(), not from the body that writeBody() builds, so a message class
// must keep the two in step.
std::array<uint8_t, kHeaderSize> TOSKPacket::writeHeader() const {
  std::array<uint8_t, kHeaderSize> h{};
  std::memcpy(h.data(), magic_.data(), 4);
  wire::putBe32(&h[4], getLength());
  wire::putBe16(&h[8], uint16_t(type_));
  wire::putBe16(&h[10], type_ == kGetVDiskInfo ? 0xFFFF : 0);
  return h;
}

// Checks nothing itself: receive() has verified the magic and the length before a parse() gets
// here.
void TOSKPacket::parseHeader(const uint8_t* header) {
  type_ = wire::getBe16(header + 8);
  length_ = wire::getBe32(header + 4);
}

// Each parse() calls this before it reads fields. The receive buffer can be longer than the
// message and still hold bytes of an earlier one, so the limit is the message's own body length.
void TOSKPacket::requireBody(size_t bodyLength, size_t need) const {
  if (bodyLength < need)
    throw RovError("Malformed TOSK packet: " + getName() + " body of " + std::to_string(bodyLength) +
                   " bytes is shorter than its " + std::to_string(need) + " bytes of fields.");
}

// ---- client to controller ----

LoginMessage::~LoginMessage() { OPENSSL_cleanse(authData_.data(), authData_.size()); }

// The old bytes are wiped first because assign() may free their memory without clearing it. A
// wrong length is accepted here and refused by writeBody().
void LoginMessage::setAuthData(const uint8_t* data, size_t length) {
  OPENSSL_cleanse(authData_.data(), authData_.size());
  authData_.assign(data, data + length);
  authLength_ = int(length);
}

std::vector<uint8_t> LoginMessage::writeBody() const {
  // At most 95 bytes fit: the name fills offsets 1 to 95 and offset 96 holds its closing zero.
  if (userName_.size() >= 96) throw RovError("Invalid username specified for login request.");
  // The copy below takes exactly kAuthSize bytes, so the vector itself must have that size, not
  // just the recorded length.
  if (authLength_ != int(kAuthSize) || authData_.size() != kAuthSize)
    throw RovError("Invalid auth data length in login request.");
  std::vector<uint8_t> b(kBodySize, 0);
  // The length word goes first; the name then overwrites it from offset 1 on.
  wire::putBe32(&b[0], uint32_t(userName_.size()));
  std::memcpy(&b[1], userName_.data(), userName_.size());
  b[96] = 0;
  std::memcpy(&b[97], authData_.data(), kAuthSize);
  std::memcpy(&b[129], ripId_, 8);
  b[137] = uint8_t(option1_);
  b[138] = uint8_t(option2_);
  b[139] = 0;
  b[140] = flag_ ? 1 : 0;
  return b;
}

// Twelve bytes of fixed fields, then the toc_ bytes. Their count travels in 16 bits, so toc_ has
// to stay below 65536 bytes.
std::vector<uint8_t> VDiskRequest::writeBody() const {
  wire::Builder b;
  b.be32(blockSize_).be32(capacity_).u8(readOnly_ ? 1 : 0).u8(value255_).be16(uint16_t(toc_.size()));
  b.bytes(toc_.data(), toc_.size());
  return b.data();
}

std::array<uint8_t, kHeaderSize> VDiskRequest::writeHeader() const {
  auto h = TOSKPacket::writeHeader();
  putDiskId(h, diskId_);
  return h;
}

std::vector<uint8_t> VDiskRequest2::writeBody() const {
  wire::Builder b;
  // The capacity goes out in full and again as one byte capped at 255: 200 gives 200, 300 gives
  // 255.
  b.be32(blockSize_).be32(capacity_).u8(readOnly_ ? 1 : 0).u8(uint8_t(capacity_ > 255 ? 255 : capacity_));
  b.be16(cylinders_).u8(uint8_t(heads_)).u8(uint8_t(sectors_));
  return b.data();
}

std::array<uint8_t, kHeaderSize> VDiskRequest2::writeHeader() const {
  auto h = TOSKPacket::writeHeader();
  putDiskId(h, diskId_);
  return h;
}

std::array<uint8_t, kHeaderSize> VDiskRelease::writeHeader() const {
  auto h = TOSKPacket::writeHeader();
  putDiskId(h, diskId_);
  return h;
}

void VDiskRelease::parse(const uint8_t* header, const uint8_t*, size_t) {
  parseHeader(header);
  diskId_ = wire::getBe16(header + 10);
}

ReadResponse::ReadResponse(int diskId, uint32_t firstBlock, uint32_t blockCount, const uint8_t* data, size_t length)
    : ReadResponse(diskId, firstBlock, blockCount, length) {
  if (length) std::memcpy(this->data(), data, length);
}

// One block holds header, two 4-byte fields and data: 512 data bytes make 12 + 8 + 512 = 532. The
// data area is not cleared, so it must be filled before sending.
ReadResponse::ReadResponse(int diskId, uint32_t firstBlock, uint32_t blockCount, size_t length)
    : TOSKPacket(kReadResponse),
      diskId_(diskId),
      wire_(new uint8_t[kHeaderSize + 8 + length]),
      size_(kHeaderSize + 8 + length) {
  std::memcpy(wire_.get(), magic_.data(), 4);
  wire::putBe16(&wire_[8], uint16_t(type_));
  wire::putBe16(&wire_[10], uint16_t(diskId));
  wire::putBe32(&wire_[12], firstBlock);
  shorten(blockCount, length);
}

// Can only shrink the message, since the block is never reallocated. With 2048 data bytes reserved
// the size is 2068; shorten(1, 512) makes it 532 and rewrites both the length and the block count.
void ReadResponse::shorten(uint32_t blockCount, size_t length) {
  size_ = std::min(size_, kHeaderSize + 8 + length);
  wire::putBe32(&wire_[4], uint32_t(size_));
  wire::putBe32(&wire_[16], blockCount);
}

std::vector<uint8_t> ReadResponse::writeBody() const {
  return std::vector<uint8_t>(wire_.get() + kHeaderSize, wire_.get() + size_);
}

// Taken from the stored block, not the base version, so the length reflects any shortening.
std::array<uint8_t, kHeaderSize> ReadResponse::writeHeader() const {
  std::array<uint8_t, kHeaderSize> h{};
  std::memcpy(h.data(), wire_.get(), kHeaderSize);
  return h;
}

std::vector<uint8_t> ClientStatusMessage::writeBody() const {
  wire::Builder b;
  b.be32(uint32_t(status_));
  return b.data();
}

std::array<uint8_t, kHeaderSize> ClientStatusMessage::writeHeader() const {
  auto h = TOSKPacket::writeHeader();
  putDiskId(h, diskId_);
  return h;
}

// ---- controller to client ----

void LoginResponse::parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) {
  parseHeader(header);
  requireBody(bodyLength, 2);
  status_ = body[0];
  second_ = body[1];
}

// count_ keeps the announced number, while entries_ holds what arrived. A count of 3 in a 10-byte
// body gives entries at offsets 2 and 6; the third would end at 14, so entries_ has two.
void VDiskInfo::parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) {
  parseHeader(header);
  requireBody(bodyLength, 2);
  count_ = wire::getBe16(body);
  entries_.clear();
  for (int i = 0; i < count_; ++i) {
    size_t at = 2 + 4 * size_t(i);
    if (at + 4 > bodyLength) break;  // entries that are not in the body are not read
    entries_.push_back(VDiskEntry{body[at], body[at + 1], wire::getBe16(body + at + 2)});
  }
}

void ReadRequest::parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) {
  parseHeader(header);
  diskId_ = wire::getBe16(header + 10);
  requireBody(bodyLength, 12);
  firstBlock_ = wire::getBe32(body);
  blockCount_ = wire::getBe32(body + 4);
  maxBlocks_ = wire::getBe32(body + 8);
}

std::vector<uint8_t> VDiskWrite::writeBody() const { throw RovError("Not supported"); }

void VDiskWrite::parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) {
  parseHeader(header);
  diskId_ = wire::getBe16(header + 10);
  requireBody(bodyLength, 8);  // a total below 20 would leave a negative data length
  firstBlock_ = wire::getBe32(body);
  blockCount_ = wire::getBe32(body + 4);
  // The rest of the body is the data: a total of 532 leaves 520 body bytes, of which 512 are data.
  // A body of exactly 8 gives empty data.
  data_.assign(body + 8, body + bodyLength);
}

// This message is only received. The base writeHeader() asks for the length, so encoding one that
// way throws.
uint32_t DeviceStatus::getLength() const { throw RovError("Not supported yet."); }

void DeviceStatus::parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) {
  parseHeader(header);
  diskId_ = wire::getBe16(header + 10);
  requireBody(bodyLength, 4);
  status_ = int32_t(wire::getBe32(body));
}

// ---- receiver ----

std::unique_ptr<TOSKPacket> PacketReceiver::createPacket(int type) {
  switch (type) {
    case kLoginResponse:
      return std::make_unique<LoginResponse>();
    case kVDiskInfo:
      return std::make_unique<VDiskInfo>();
    case kDiskReleaseIn:
      return std::make_unique<VDiskRelease>();
    case kReadRequest:
      return std::make_unique<ReadRequest>();
    case kVDiskWrite:
      return std::make_unique<VDiskWrite>();
    case kDeviceStatus:
      return std::make_unique<DeviceStatus>();
    default:
      return nullptr;
  }
}

std::unique_ptr<TOSKPacket> PacketReceiver::receive(AInputStream& in) {
  if (in.readFully(header_, 0, int(kHeaderSize)) == -1) throw RovError("Socket Closed by peer.");
  if (std::memcmp(header_, "TOSK", 4) != 0) throw RovError("Bad magic string while reading TOSK packet.");
  int type = wire::getBe16(header_ + 8);
  uint32_t total = wire::getBe32(header_ + 4);
  // Must come before the subtraction, which is unsigned: a total of 5 would wrap to a huge body
  // length. The int misses ReceiveThread::run's RovError handler and lands in its catch-all, which
  // also stops the session.
  if (total < kHeaderSize) throw int(total);
  uint32_t bodyLength = total - uint32_t(kHeaderSize);
  if (bodyLength > kMaxBody) throw int(total);
  // The buffer only grows, so later messages of the same size or smaller need no allocation.
  if (bodyLength > body_.size()) body_.assign(bodyLength, 0);
  // The body is read before the type is looked at, so an unknown message is consumed whole and the
  // stream stands at the next header.
  if (in.readFully(body_.data(), 0, int(bodyLength)) == -1) throw RovError("Socket Closed by peer.");
  std::unique_ptr<TOSKPacket> packet = createPacket(type);
  if (!packet) {
    trace(0, "%s skipping unknown packet type %x (%u bytes)\n", kTag, unsigned(type), unsigned(total));
    return nullptr;
  }
  packet->parse(header_, body_.data(), bodyLength);
  return packet;
}

// Applies the same checks as for a stream. It uses this receiver's buffers, and bytes after the
// first message are not read.
std::unique_ptr<TOSKPacket> PacketReceiver::decode(const uint8_t* message, size_t size) {
  MemoryInputStream in(message, size);
  return receive(in);
}

void writePacket(AOutputStream& out, const TOSKPacket& packet) {
  // Header and body leave in one write, so one message is one piece on the wire.
  TOSKPacket::Encoded whole = packet.encoded();
  if (whole.data) {
    out.write(whole.data, int(whole.size));
    return;
  }
  auto header = packet.writeHeader();
  // Header and body are both built before anything is written, so a message that refuses to encode
  // leaves nothing on the stream.
  std::vector<uint8_t> body = packet.writeBody();
  uint32_t n = packet.getBodyLength();
  size_t bodyBytes = body.empty() ? 0 : std::min<size_t>(n, body.size());
  std::vector<uint8_t> all;
  all.reserve(header.size() + bodyBytes);
  all.insert(all.end(), header.begin(), header.end());
  all.insert(all.end(), body.begin(), body.begin() + long(bodyBytes));
  out.write(all.data(), int(all.size()));
  // A login's body holds the authentication data (the temporary password):
  // its copies are wiped before the memory is given back.
  if (packet.getType() == kLoginRequest) {
    OPENSSL_cleanse(body.data(), body.size());
    OPENSSL_cleanse(all.data(), all.size());
  }
}

}  // namespace rov
