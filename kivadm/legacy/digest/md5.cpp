/*
 * Computes MD5 through libcrypto as init, any number of updates, then final; a failure at any step
 * sticks in the context, so checking only the final result is enough.
 */
#include "legacy/digest/md5.h"

#include <openssl/evp.h>

#include <cstring>

namespace kivlegacy {

// Overwrites evp without freeing it, so a started context must go through MD5Final before it is
// reused.
int MD5Init(MD5Context* ctx) {
  if (!ctx) return -1;
  ctx->failed = false;
  EVP_MD_CTX* c = EVP_MD_CTX_new();
  if (!c || EVP_DigestInit_ex(c, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(c);
    ctx->evp = nullptr;
    ctx->failed = true;
    return -1;
  }
  ctx->evp = c;
  return 0;
}

int MD5Update(MD5Context* ctx, const void* data, size_t length) {
  // Null data is accepted with length 0 and leaves the digest unchanged.
  if (!ctx || !ctx->evp || (length && !data)) {
    if (ctx) ctx->failed = true;
    return -1;
  }
  if (length && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx->evp), data, length) != 1) {
    ctx->failed = true;
    return -1;
  }
  return 0;
}

int MD5Final(uint8_t digest[MD5_DIGEST_SIZE], MD5Context* ctx) {
  if (!ctx) return -1;
  auto* c = static_cast<EVP_MD_CTX*>(ctx->evp);
  // Cleared before the free, so a second MD5Final returns -1 instead of freeing twice.
  ctx->evp = nullptr;
  unsigned int len = 0;
  bool ok = c && !ctx->failed && digest && EVP_DigestFinal_ex(c, digest, &len) == 1 && len == MD5_DIGEST_SIZE;
  EVP_MD_CTX_free(c);
  // On failure the caller gets 16 zero bytes, not a partial digest.
  if (!ok && digest) std::memset(digest, 0, MD5_DIGEST_SIZE);
  return ok ? 0 : -1;
}

int MD5Digest(const void* data, size_t length, uint8_t digest[MD5_DIGEST_SIZE]) {
  MD5Context ctx;
  // Results are ignored here because MD5Final reports either failure.
  MD5Init(&ctx);
  MD5Update(&ctx, data, length);
  return MD5Final(digest, &ctx);
}

}  // namespace kivlegacy
