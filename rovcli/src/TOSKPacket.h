// TOSK messages: a 12-byte header ("TOSK", total length, type, virtual-disk
// id) and a body, all numbers big-endian. One class per message type; the
// receiver turns a message read from the stream into its object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rovcli/src/ASocket.h"

namespace rov {

enum PacketType : uint16_t {
  kLoginRequest = 0x0100,
  kGetVDiskInfo = 0x0200,
  kMapRequest = 0x0210,
  kMapRequest2 = 0x0211,
  kDiskReleaseOut = 0x0220,
  kReadResponse = 0x0300,
  kHeartbeat = 0x0400,
  kClientStatus = 0x0410,
  kLoginResponse = 0x8100,
  kVDiskInfo = 0x8200,
  kDiskReleaseIn = 0x8240,
  kReadRequest = 0x8300,
  kVDiskWrite = 0x8310,
  kDeviceStatus = 0x8410,
};

constexpr size_t kHeaderSize = 12;

class TOSKPacket {
 public:
  explicit TOSKPacket(int type) : type_(type) {}
  virtual ~TOSKPacket() = default;

  virtual std::string getName() const = 0;
  // The body to send (empty for a message without one).
  virtual std::vector<uint8_t> writeBody() const { return {}; }
  // Fills the object from a received header and body; bodyLength is what was
  // read after the header. Throws a text for a body too short for its fields.
  virtual void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength);
  virtual uint32_t getLength() const { return length_; }
  virtual uint32_t getBodyLength() const { return getLength() - uint32_t(kHeaderSize); }
  virtual std::array<uint8_t, kHeaderSize> writeHeader() const;
  virtual void parseHeader(const uint8_t* header);
  // The whole message as it goes on the wire, for a message kept that way
  // (no data: it is built from writeHeader and writeBody when sent).
  struct Encoded {
    const uint8_t* data;
    size_t size;
  };
  virtual Encoded encoded() const { return {nullptr, 0}; }

  int getType() const { return type_; }
  // Virtual-disk id carried in header bytes 10-11 (0 when the type has none).
  virtual int getDiskId() const { return 0; }

 protected:
  // Refuses a received body shorter than `need` bytes.
  void requireBody(size_t bodyLength, size_t need) const;

  int type_;
  uint32_t length_ = 0;
  std::string magic_ = "TOSK";
  int reserved_ = 0;
};

// ---- client to controller ----

class LoginMessage : public TOSKPacket {
 public:
  static constexpr size_t kBodySize = 141;
  static constexpr size_t kAuthSize = 32;
  LoginMessage() : TOSKPacket(kLoginRequest) {}
  std::string getName() const override { return "Login Request"; }
  std::vector<uint8_t> writeBody() const override;
  uint32_t getLength() const override { return 153; }
  void setUserName(const std::string& name) { userName_ = name; }
  // Authentication data (must be exactly 32 bytes when the body is built).
  void setAuthData(const uint8_t* data, size_t length);
  ~LoginMessage() override;

 private:
  std::string userName_ = "root";
  std::vector<uint8_t> authData_;
  int authLength_ = 0;
  uint8_t ripId_[8] = {0};
  int option1_ = 0;
  int option2_ = 0;
  bool flag_ = false;
};

class GetVDiskInfo : public TOSKPacket {
 public:
  GetVDiskInfo() : TOSKPacket(kGetVDiskInfo) {}
  std::string getName() const override { return "Get VDisk Info"; }
  uint32_t getLength() const override { return 12; }
  uint32_t getBodyLength() const override { return 0; }
};

class VDiskRequest : public TOSKPacket {
 public:
  VDiskRequest(int diskId, uint32_t blockSize, uint32_t capacity, bool readOnly)
      : TOSKPacket(kMapRequest), diskId_(diskId), blockSize_(blockSize), capacity_(capacity), readOnly_(readOnly) {}
  std::string getName() const override { return "Map Request"; }
  std::vector<uint8_t> writeBody() const override;
  uint32_t getLength() const override { return 24 + uint32_t(toc_.size()); }
  std::array<uint8_t, kHeaderSize> writeHeader() const override;
  int getDiskId() const override { return diskId_; }
  void setToc(const uint8_t* toc, size_t length) { toc_.assign(toc, toc + length); }

 private:
  int diskId_;
  uint32_t blockSize_;
  uint32_t capacity_;
  bool readOnly_;
  uint8_t value255_ = 255;
  std::vector<uint8_t> toc_;
};

class VDiskRequest2 : public TOSKPacket {
 public:
  VDiskRequest2(int diskId, uint32_t blockSize, uint32_t capacity, bool readOnly, uint16_t cylinders, int heads,
                int sectors)
      : TOSKPacket(kMapRequest2),
        diskId_(diskId),
        blockSize_(blockSize),
        capacity_(capacity),
        readOnly_(readOnly),
        cylinders_(cylinders),
        heads_(heads),
        sectors_(sectors) {}
  std::string getName() const override { return "Map Request"; }
  std::vector<uint8_t> writeBody() const override;
  uint32_t getLength() const override { return 26; }
  std::array<uint8_t, kHeaderSize> writeHeader() const override;
  int getDiskId() const override { return diskId_; }

 private:
  int diskId_;
  uint32_t blockSize_;
  uint32_t capacity_;
  bool readOnly_;
  uint16_t cylinders_;
  int heads_;
  int sectors_;
};

// Made with type 0x0220 to send; a received 0x8240 replaces the type.
class VDiskRelease : public TOSKPacket {
 public:
  explicit VDiskRelease(int diskId = 0) : TOSKPacket(kDiskReleaseOut), diskId_(diskId) {}
  std::string getName() const override { return "Disk Release"; }
  uint32_t getLength() const override { return type_ == kDiskReleaseOut ? 12 : length_; }
  std::array<uint8_t, kHeaderSize> writeHeader() const override;
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getDiskId() const override { return diskId_; }

 private:
  int diskId_;
};

// Built whole at construction, header and body in one buffer: the blocks are
// read into it (or copied once) and leave from there.
class ReadResponse : public TOSKPacket {
 public:
  ReadResponse(int diskId, uint32_t firstBlock, uint32_t blockCount, const uint8_t* data, size_t length);
  // A response with room for `length` bytes of data, read into data() in place.
  ReadResponse(int diskId, uint32_t firstBlock, uint32_t blockCount, size_t length);
  uint8_t* data() { return wire_.get() + kHeaderSize + 8; }
  // Keeps the first `length` bytes of the data, `blockCount` blocks.
  void shorten(uint32_t blockCount, size_t length);
  std::string getName() const override { return "Read Response"; }
  std::vector<uint8_t> writeBody() const override;
  uint32_t getLength() const override { return uint32_t(size_); }
  std::array<uint8_t, kHeaderSize> writeHeader() const override;
  Encoded encoded() const override { return {wire_.get(), size_}; }
  int getDiskId() const override { return diskId_; }

 private:
  int diskId_;
  // Not cleared first: every byte is written before the message is queued.
  std::unique_ptr<uint8_t[]> wire_;
  size_t size_;
};

class Heartbeat : public TOSKPacket {
 public:
  Heartbeat() : TOSKPacket(kHeartbeat) {}
  std::string getName() const override { return "Heartbeat"; }
  uint32_t getLength() const override { return 12; }
};

class ClientStatusMessage : public TOSKPacket {
 public:
  ClientStatusMessage(int diskId, int32_t status) : TOSKPacket(kClientStatus), diskId_(diskId), status_(status) {}
  std::string getName() const override { return "Client Status"; }
  std::vector<uint8_t> writeBody() const override;
  uint32_t getLength() const override { return 16; }
  std::array<uint8_t, kHeaderSize> writeHeader() const override;
  int getDiskId() const override { return diskId_; }
  int32_t getStatus() const { return status_; }

 private:
  int diskId_;
  int32_t status_;
};

// ---- controller to client ----

class LoginResponse : public TOSKPacket {
 public:
  LoginResponse() : TOSKPacket(kLoginResponse) {}
  std::string getName() const override { return "Login Response"; }
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getStatus() const { return status_; }

 private:
  int status_ = 0;
  int second_ = 0;
};

struct VDiskEntry {
  uint8_t type;
  uint8_t status;
  uint16_t value;
};

class VDiskInfo : public TOSKPacket {
 public:
  VDiskInfo() : TOSKPacket(kVDiskInfo) {}
  std::string getName() const override { return "VDisk Info"; }
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getCount() const { return count_; }
  const std::vector<VDiskEntry>& getEntries() const { return entries_; }

 private:
  int count_ = 0;
  std::vector<VDiskEntry> entries_;
};

class ReadRequest : public TOSKPacket {
 public:
  ReadRequest() : TOSKPacket(kReadRequest) {}
  std::string getName() const override { return "Read Request"; }
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getDiskId() const override { return diskId_; }
  uint32_t getFirstBlock() const { return firstBlock_; }
  uint32_t getBlockCount() const { return blockCount_; }
  uint32_t getMaxBlocks() const { return maxBlocks_; }

 private:
  int diskId_ = 0;
  uint32_t firstBlock_ = 0;
  uint32_t blockCount_ = 0;
  uint32_t maxBlocks_ = 0;
};

class VDiskWrite : public TOSKPacket {
 public:
  VDiskWrite() : TOSKPacket(kVDiskWrite) {}
  std::string getName() const override { return "VDisk Write"; }
  std::vector<uint8_t> writeBody() const override;
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getDiskId() const override { return diskId_; }
  uint32_t getFirstBlock() const { return firstBlock_; }
  uint32_t getBlockCount() const { return blockCount_; }
  const std::vector<uint8_t>& getData() const { return data_; }

 private:
  int diskId_ = 0;
  uint32_t firstBlock_ = 0;
  uint32_t blockCount_ = 0;
  std::vector<uint8_t> data_;
};

class DeviceStatus : public TOSKPacket {
 public:
  DeviceStatus() : TOSKPacket(kDeviceStatus) {}
  std::string getName() const override { return "Device Status"; }
  uint32_t getLength() const override;
  void parse(const uint8_t* header, const uint8_t* body, size_t bodyLength) override;
  int getDiskId() const override { return diskId_; }
  int32_t getStatus() const { return status_; }

 private:
  int diskId_ = 0;
  int32_t status_ = 0;
};

// Reads one message from a stream at a time (receive thread only).
class PacketReceiver {
 public:
  static constexpr uint32_t kMaxBody = 0x7FFF;
  PacketReceiver() : body_(1024) {}
  // The parsed message, or null for a type this client does not know (the
  // whole message is consumed). Throws "Socket Closed by peer.", "Bad magic
  // string while reading TOSK packet.", a malformed-message text, or the total
  // length as an int for a body above 32767 bytes or a total below 12.
  std::unique_ptr<TOSKPacket> receive(AInputStream& in);
  static std::unique_ptr<TOSKPacket> createPacket(int type);
  // The same checks on a message already in memory (whole message given).
  std::unique_ptr<TOSKPacket> decode(const uint8_t* message, size_t size);

 private:
  uint8_t header_[kHeaderSize] = {0};
  std::vector<uint8_t> body_;
};

// Sends one message: header and body back to back.
void writePacket(AOutputStream& out, const TOSKPacket& packet);

}  // namespace rov
