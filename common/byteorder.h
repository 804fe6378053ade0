// Fixed-width little- and big-endian readers and writers for wire records.
//
// Every record that crosses a wire, a driver or a file is encoded and decoded
// with these helpers, never by casting a buffer to a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wire {

// ---- raw accessors on a byte pointer (the caller guarantees the size) ----

inline uint8_t get8(const uint8_t* p) { return p[0]; }
// Each byte is widened to int before the shift, so no bits are lost: bytes 34 12 give 0x1234.
inline uint16_t getLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// The result is zero-extended, so FF FF FF reads as 16777215 and not as -1.
inline uint32_t getLe24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline uint32_t getLe32(const uint8_t* p) {
  // The casts come before the shifts because a plain uint8_t becomes a signed int, and a top byte
  // of 80h or more shifted by 24 would reach its sign bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t getLe64(const uint8_t* p) { return uint64_t(getLe32(p)) | (uint64_t(getLe32(p + 4)) << 32); }
inline uint16_t getBe16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t getBe24(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]); }
inline uint32_t getBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline uint64_t getBe64(const uint8_t* p) { return (uint64_t(getBe32(p)) << 32) | uint64_t(getBe32(p + 4)); }

inline void put8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void putLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Bits 24 to 31 of v are dropped silently: 0x01020304 is stored as 04 03 02.
inline void putLe24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void putLe64(uint8_t* p, uint64_t v) {
  putLe32(p, uint32_t(v));
  putLe32(p + 4, uint32_t(v >> 32));
}
inline void putBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void putBe24(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 16);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v);
}
inline void putBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void putBe64(uint8_t* p, uint64_t v) {
  putBe32(p, uint32_t(v >> 32));
  putBe32(p + 4, uint32_t(v));
}

// ---- bounded reader: every read checks the remaining length ----
//
// A read past the end returns 0 (or leaves the destination untouched), marks
// the reader failed and keeps it failed; callers check ok() once at the end.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
  // Only the pointer and size are kept, so the vector must outlive the reader and must not be
  // resized meanwhile.
  Reader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}

  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  size_t size() const { return n_; }
  // Gives 0 after a failure, so a loop that runs while bytes remain also ends on a bad record.
  size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
  const uint8_t* cur() const { return p_ + pos_; }

  bool need(size_t k) {
    // Comparing with n_ - pos_ avoids the wrap that pos_ + k could have with a huge length from
    // the wire. With n_ = 10 and pos_ = 8, k = 2 passes and k = 3 fails.
    if (!ok_ || k > n_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  bool seek(size_t at) {
    // A position equal to the size is accepted and leaves nothing to read. Moving backwards is
    // allowed, but a seek can't revive a failed reader.
    if (!ok_ || at > n_) {
      ok_ = false;
      return false;
    }
    pos_ = at;
    return true;
  }
  bool skip(size_t k) {
    if (!need(k)) return false;
    pos_ += k;
    return true;
  }

  uint8_t u8() { return take<1>(get8); }
  uint16_t le16() { return take<2>(getLe16); }
  uint32_t le24() { return take<3>(getLe24); }
  uint32_t le32() { return take<4>(getLe32); }
  uint64_t le64() { return take<8>(getLe64); }
  uint16_t be16() { return take<2>(getBe16); }
  uint32_t be24() { return take<3>(getBe24); }
  uint32_t be32() { return take<4>(getBe32); }
  uint64_t be64() { return take<8>(getBe64); }

  bool bytes(void* dst, size_t k) {
    if (!need(k)) return false;
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (k) std::memcpy(dst, p_ + pos_, k);
    pos_ += k;
    return true;
  }
  // k bytes as text, cut at the first NUL (fixed-width text fields).
  std::string text(size_t k) {
    if (!need(k)) return std::string();
    const char* s = reinterpret_cast<const char*>(p_ + pos_);
    size_t len = 0;
    while (len < k && s[len]) ++len;
    // The whole field is consumed however short the text is: an 8-byte field holding "AB" and six
    // NULs returns "AB" and advances by 8.
    pos_ += k;
    return std::string(s, len);
  }

 private:
  // K must equal the number of bytes f reads, since only K is checked. The return type is taken
  // from f, whose call on nullptr is never executed.
  template <size_t K, typename F>
  auto take(F f) -> decltype(f(nullptr)) {
    // A stored zero looks the same as this result, so only ok() tells them apart.
    if (!need(K)) return 0;
    auto v = f(p_ + pos_);
    pos_ += K;
    return v;
  }
  const uint8_t* p_;
  size_t n_;
  // Stays at or below n_, because it moves only after need() or the check in seek(). The
  // subtraction n_ - pos_ relies on that.
  size_t pos_ = 0;
  bool ok_ = true;
};

// ---- writer into a fixed caller buffer, bounded like Reader ----
class Writer {
 public:
  Writer(uint8_t* data, size_t size) : p_(data), n_(size) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  bool need(size_t k) {
    // The same wrap-free test as in Reader. Once one write fails, later ones are refused too, even
    // those that would fit.
    if (!ok_ || k > n_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  bool seek(size_t at) {
    if (!ok_ || at > n_) {
      ok_ = false;
      return false;
    }
    pos_ = at;
    return true;
  }
  Writer& u8(uint8_t v) { return give<1>(put8, v); }
  Writer& le16(uint16_t v) { return give<2>(putLe16, v); }
  Writer& le24(uint32_t v) { return give<3>(putLe24, v); }
  Writer& le32(uint32_t v) { return give<4>(putLe32, v); }
  Writer& le64(uint64_t v) { return give<8>(putLe64, v); }
  Writer& be16(uint16_t v) { return give<2>(putBe16, v); }
  Writer& be24(uint32_t v) { return give<3>(putBe24, v); }
  Writer& be32(uint32_t v) { return give<4>(putBe32, v); }
  Writer& be64(uint64_t v) { return give<8>(putBe64, v); }
  // Writes all k bytes or none. The chain continues after a failure, so ok() has to be checked
  // before the buffer is used.
  Writer& bytes(const void* src, size_t k) {
    if (need(k)) {
      if (k) std::memcpy(p_ + pos_, src, k);
      pos_ += k;
    }
    return *this;
  }
  Writer& zeros(size_t k) {
    if (need(k)) {
      std::memset(p_ + pos_, 0, k);
      pos_ += k;
    }
    return *this;
  }
  // Text into a fixed-width field of k bytes, NUL padded, cut to fit.
  Writer& text(const std::string& s, size_t k) {
    if (!need(k)) return *this;
    // Text of k bytes or more fills the field and leaves no terminating NUL: "ABCDE" in a 4-byte
    // field is stored as "ABCD". Reader::text accepts such a field.
    size_t len = s.size() < k ? s.size() : k;
    std::memcpy(p_ + pos_, s.data(), len);
    std::memset(p_ + pos_ + len, 0, k - len);
    pos_ += k;
    return *this;
  }

 private:
  template <size_t K, typename F, typename V>
  Writer& give(F f, V v) {
    // A field that doesn't fit is left out whole, and pos_ stays where it was.
    if (need(K)) {
      f(p_ + pos_, v);
      pos_ += K;
    }
    return *this;
  }
  uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ---- growing writer into a vector (messages built before sending) ----
class Builder {
 public:
  // Any later append may reallocate the vector, so pointers into it don't survive further
  // building.
  std::vector<uint8_t>& data() { return v_; }
  const std::vector<uint8_t>& data() const { return v_; }
  size_t size() const { return v_.size(); }
  Builder& u8(uint8_t v) {
    v_.push_back(v);
    return *this;
  }
  Builder& le16(uint16_t v) { return grow<2>(putLe16, v); }
  Builder& le24(uint32_t v) { return grow<3>(putLe24, v); }
  Builder& le32(uint32_t v) { return grow<4>(putLe32, v); }
  Builder& le64(uint64_t v) { return grow<8>(putLe64, v); }
  Builder& be16(uint16_t v) { return grow<2>(putBe16, v); }
  Builder& be24(uint32_t v) { return grow<3>(putBe24, v); }
  Builder& be32(uint32_t v) { return grow<4>(putBe32, v); }
  Builder& be64(uint64_t v) { return grow<8>(putBe64, v); }
  Builder& bytes(const void* src, size_t k) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    // The source must not lie inside this builder's own vector, which insert doesn't allow.
    v_.insert(v_.end(), s, s + k);
    return *this;
  }
  Builder& zeros(size_t k) {
    v_.insert(v_.end(), k, 0);
    return *this;
  }
  Builder& text(const std::string& s, size_t k) {
    // Both lengths add up to k, so k - len can't wrap and the field always takes k bytes.
    size_t len = s.size() < k ? s.size() : k;
    bytes(s.data(), len);
    return zeros(k - len);
  }
  // Overwrite an already written field (lengths known only at the end).
  void patchLe16(size_t at, uint16_t v) { putLe16(&v_.at(at + 1) - 1, v); }
  // Asking at() for the field's last byte checks the whole field, and stepping back 3 gives its
  // start. With 8 bytes written, at = 4 is the last valid offset; at = 5 throws std::out_of_range.
  void patchLe32(size_t at, uint32_t v) { putLe32(&v_.at(at + 3) - 3, v); }
  void patchBe16(size_t at, uint16_t v) { putBe16(&v_.at(at + 1) - 1, v); }
  void patchBe32(size_t at, uint32_t v) { putBe32(&v_.at(at + 3) - 3, v); }

 private:
  template <size_t K, typename F, typename V>
  Builder& grow(F f, V v) {
    // The old end is kept as an offset, and the pointer is formed only after resize, which may
    // move the storage.
    size_t at = v_.size();
    v_.resize(at + K);
    f(v_.data() + at, v);
    return *this;
  }
  std::vector<uint8_t> v_;
};

}  // namespace wire
