// An input stream over bytes in memory: the receiver's checks applied to a
// buffer (and a stand-in for the socket where no connection is wanted).
#pragma once

#include <cstring>
#include <vector>

#include "common/byteorder.h"
#include "rovcli/src/ASocket.h"

namespace rov {

class MemoryInputStream : public AInputStream {
 public:
  MemoryInputStream(const uint8_t* data, size_t size) : data_(data, data + size) {}
  int read(uint8_t* buffer, int offset, int count) override {
    size_t n = std::min(size_t(count < 0 ? 0 : count), data_.size() - pos_);
    if (n) std::memcpy(buffer + offset, data_.data() + pos_, n);
    pos_ += n;
    return int(n);
  }
  int readFully(uint8_t* buffer, int offset, int count) override {
    if (count == 0) return 0;
    if (count < 0 || size_t(count) > data_.size() - pos_) {
      pos_ = data_.size();
      return -1;
    }
    std::memcpy(buffer + offset, data_.data() + pos_, size_t(count));
    pos_ += size_t(count);
    return count;
  }
  int readInt(int32_t& v) override {
    uint8_t b[4];
    if (readFully(b, 0, 4) == -1) return -1;
    v = int32_t(wire::getBe32(b));
    return 4;
  }
  int readShort(int16_t& v) override {
    uint8_t b[2];
    if (readFully(b, 0, 2) == -1) return -1;
    v = int16_t(wire::getBe16(b));
    return 2;
  }
  int readByte(uint8_t& v) override { return readFully(&v, 0, 1) == -1 ? -1 : 1; }
  size_t position() const { return pos_; }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace rov
