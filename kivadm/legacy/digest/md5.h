// MD5 (RFC 1321) for the CHAP login and the legacy password hashing,
// computed by libcrypto's EVP digest interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivlegacy {

constexpr size_t MD5_DIGEST_SIZE = 16;

struct MD5Context {
  void* evp = nullptr;  // EVP_MD_CTX*, owned from MD5Init until MD5Final
  bool failed = false;
};

// Each returns 0, or -1 when libcrypto refused (the context is then failed
// and MD5Final reports it). MD5Final always releases the context.
int MD5Init(MD5Context* ctx);
int MD5Update(MD5Context* ctx, const void* data, size_t length);
int MD5Final(uint8_t digest[MD5_DIGEST_SIZE], MD5Context* ctx);

// One-shot digest of a buffer: 0 or -1.
int MD5Digest(const void* data, size_t length, uint8_t digest[MD5_DIGEST_SIZE]);

}  // namespace kivlegacy
