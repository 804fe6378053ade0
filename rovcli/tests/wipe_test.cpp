// Secrets leave no copy in memory the program gives back: every block freed
// while a case runs is searched for the secret before it goes. The global
// operator delete of this test program does the search.
#include <gtest/gtest.h>
#include <malloc.h>

#include <new>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rovcli/src/ASocket.h"
#include "rovcli/src/Credentials.h"
#include "rovcli/src/TOSKPacket.h"

namespace {

std::atomic<bool> g_watching{false};
std::atomic<int> g_freedWithSecret{0};
uint8_t g_secret[32];
size_t g_secretLength = sizeof g_secret;

void searchFreed(void* p) {
  if (p == nullptr || !g_watching.load()) return;
  size_t n = malloc_usable_size(p);
  if (memmem(p, n, g_secret, g_secretLength) != nullptr) g_freedWithSecret.fetch_add(1);
}

// The bytes written, kept for the check after the case.
class Collector : public rov::AOutputStream {
 public:
  void write(const uint8_t* bytes, int count) override { data.insert(data.end(), bytes, bytes + count); }
  void writeInt(int) override {}
  void writeString(const char*) override {}
  int flush() override { return 0; }
  void close() override {}
  std::vector<uint8_t> data;
};

}  // namespace

// The pair of operators over malloc and free, so that each freed block's
// size is known.
void* operator new(size_t n) {
  void* p = std::malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  searchFreed(p);
  std::free(p);
}

void operator delete(void* p, size_t) noexcept {
  searchFreed(p);
  std::free(p);
}
#pragma GCC diagnostic pop

// The login that carries the temporary password: its bytes reach the
// connection, and no block freed on the way holds them.
TEST(SecretWipe, LoginMessageLeavesNoFreedCopyOfThePassword) {
  for (int i = 0; i < 32; ++i) g_secret[i] = uint8_t(0x5A ^ (i * 7));
  g_secretLength = sizeof g_secret;
  Collector out;
  out.data.reserve(4096);
  g_freedWithSecret = 0;
  g_watching = true;
  {
    rov::LoginMessage m;
    m.setUserName("tmpuser");
    m.setAuthData(g_secret, sizeof g_secret);
    rov::writePacket(out, m);
  }
  g_watching = false;
  EXPECT_EQ(0, g_freedWithSecret.load());
  EXPECT_NE(nullptr, memmem(out.data.data(), out.data.size(), g_secret, sizeof g_secret));
}

// The credentials reply: the temporary password read from it is the only copy
// left, and wiping the result leaves none.
TEST(SecretWipe, CredentialsReplyLeavesNoFreedCopyOfThePassword) {
  const char kPassword[] = "Tmp9Secret7Pw3xyzTmp9Secret";  // longer than a short string holds
  std::memcpy(g_secret, kPassword, sizeof kPassword - 1);
  g_secretLength = sizeof kPassword - 1;
  std::string body = std::string("<status>0</status><userName>tmpuser</userName><password>") + kPassword +
                     "</password><vport>5900</vport>";
  int outcome = 0;
  bool held = false;
  g_freedWithSecret = 0;
  {
    rov::CredentialsResult result;
    g_watching = true;
    outcome = rov::readCredentialsBody(body.data(), body.size(), result);
    held = result.tempPassword == kPassword;
    result.wipe();
  }
  g_watching = false;
  std::memset(&body[0], 0, body.size());
  EXPECT_EQ(0, outcome);
  EXPECT_TRUE(held);
  EXPECT_EQ(0, g_freedWithSecret.load());
}
