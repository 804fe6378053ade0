// Certificate, key, CSR and core dump transfer over a scripted library.
#include "common/byteorder.h"
#include "token_fixture.h"
#include "oem/kivcerts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using faketok::Answer;
using faketok::Bytes;
using faketok::lib;

namespace {

// Holds one transfer buffer for all calls: a little-endian length, the data from byte 2 and the
// user number in the last byte. SetUp fills it with EEh, so bytes that a call does not write
// remain recognizable.
class Certs : public faketok::TokenTest {
 protected:
  void SetUp() override {
    TokenTest::SetUp();
    buf_.assign(KIV_TRANSFER_SIZE, 0xEE);
  }
  FileTransferBuffer* fb() { return reinterpret_cast<FileTransferBuffer*>(buf_.data()); }
  uint16_t count() const { return wire::getLe16(buf_.data()); }
  // Writes a length that must fit 16 bits, a pattern that steps by 7 so that shifted data shows
  // up, and last the user number, which slots without a user do not need.
  void fill(size_t n, uint8_t user = 0) {
    wire::putLe16(buf_.data(), uint16_t(n));
    for (size_t i = 0; i < n; ++i) buf_[2 + i] = uint8_t(i * 7);
    buf_[KIV_TRANSFER_LAST] = user;
  }
  std::vector<uint8_t> buf_;
};

// Gives every slot one call shape over raw bytes, so one loop can drive them all. The separate
// argument handle allows a null to be passed while the slot is still found in a valid table.
struct Slot {
  const char* name;
  std::function<KivIpmiStatus(KivIpmi*, KivIpmi*, uint8_t*)> call;
  uint8_t token, index;  // user slots: the index for user 3
};
// For slots that take a FileTransferBuffer: the lambda casts the raw bytes, and the slot's name
// doubles as the trace text.
#define SLOT(name, tok, idx)                                                                          \
  {                                                                                                   \
#name, [](KivIpmi * t, KivIpmi * a,                                                               \
              uint8_t * b) { return t->name(a, reinterpret_cast<FileTransferBuffer*>(b)); }, tok, idx \
  }
// For user slots, which take the raw bytes themselves and so need no cast.
#define USER(name, tok, idx)                                                             \
  {                                                                                      \
#name, [](KivIpmi * t, KivIpmi * a, uint8_t * b) { return t->name(a, b); }, tok, idx \
  }

// Indexes of the user rows hold for user 3: the certificate at 3 and the CA certificate at 3 + 16
// = 19. The tests must therefore put 3 into the buffer's last byte before calling.
const Slot kReads[] = {
    SLOT(getKivServerCert, 0x16, 1),     SLOT(getKivCaCert, 0x16, 2),          SLOT(getKivCsr, 0x16, 3),
    SLOT(getKivServerCertView, 0x16, 5), SLOT(getKivCaCertView, 0x16, 6),      SLOT(getKivCoredump, 0x15, 2),
    USER(getKivUserCertView, 0x1C, 3),   USER(getKivUserCaCertView, 0x1C, 19),
};
const Slot kWrites[] = {
    SLOT(setKivServerCert, 0x16, 1), SLOT(setKivCaCert, 0x16, 2),   SLOT(setKivServerKey, 0x16, 7),
    SLOT(setKrbKeytab, 0x16, 9),     USER(setKivUserCert, 0x1C, 3), USER(setKivUserCaCert, 0x1C, 19),
};
#undef SLOT
#undef USER

TEST_F(Certs, ReadsAtTheSizeLimitsAndAbsent) {
  for (const auto& s : kReads) {
    for (size_t n : {size_t(0), size_t(1), size_t(1200), size_t(65530)}) {
      SCOPED_TRACE(std::string(s.name) + " " + std::to_string(n));
      faketok::reset();
      buf_.assign(KIV_TRANSFER_SIZE, 0xEE);
      // Set again after each refill; with EEh left here the user slots would not find the index
      // stored for user 3.
      buf_[KIV_TRANSFER_LAST] = 3;
      Bytes content(n);
      for (size_t i = 0; i < n; ++i) content[i] = uint8_t('A' + i % 26);
      lib().tokens[{s.token, s.index}] = content;
      ASSERT_EQ(s.call(t(), t(), buf_.data()), 0u);
      EXPECT_EQ(count(), n);
      EXPECT_EQ(Bytes(buf_.begin() + 2, buf_.begin() + 2 + long(n)), content);
      // This byte held EEh before the call, so the zero comes from the slot, even for empty
      // content.
      EXPECT_EQ(buf_[2 + n], 0) << "a zero after the data";
    }
    faketok::reset();
    buf_[KIV_TRANSFER_LAST] = 3;
    // Absent content is reported as such for token 16h only; the core dump and the user
    // certificates give the general failure.
    uint32_t absent = s.token == 0x16 ? KIV_IPMI_OBJECT_ABSENT : KIV_IPMI_COMMAND_FAILED;
    EXPECT_EQ(s.call(t(), t(), buf_.data()), absent) << s.name;
    EXPECT_EQ(s.call(t(), nullptr, buf_.data()), KIV_IPMI_INVALID_INPUT);
    EXPECT_EQ(s.call(t(), t(), nullptr), KIV_IPMI_INVALID_INPUT);
  }
}

TEST_F(Certs, WritesSendOneImageAndRefuseWhatDoesNotFit) {
  for (const auto& s : kWrites) {
    SCOPED_TRACE(s.name);
    // The image adds five bytes: a 16-bit total, a header byte and a 16-bit mask. 65,530 is
    // therefore the largest content, with a total of 65,535; one byte more would make 65,536,
    // which the total cannot hold.
    for (size_t n : {size_t(1), size_t(2000), size_t(65530)}) {
      faketok::reset();
      fill(n, 3);
      ASSERT_EQ(s.call(t(), t(), buf_.data()), 0u) << n;
      ASSERT_EQ(lib().calls.size(), 1u);
      const auto& w = lib().calls[0];
      EXPECT_EQ(w.token, s.token);
      EXPECT_EQ(w.index, s.index);
      ASSERT_EQ(w.image.size(), n + 5);
      EXPECT_EQ(wire::getLe16(w.image.data()), n + 5);
      EXPECT_EQ(Bytes(w.image.begin() + 2, w.image.begin() + 5), (Bytes{1, 1, 0}));
      EXPECT_EQ(Bytes(w.image.begin() + 5, w.image.end()), Bytes(buf_.begin() + 2, buf_.begin() + 2 + long(n)));
    }
    faketok::reset();
    fill(65531, 3);
    EXPECT_EQ(s.call(t(), t(), buf_.data()), KIV_IPMI_INVALID_INPUT);
    fill(65535, 3);
    EXPECT_EQ(s.call(t(), t(), buf_.data()), KIV_IPMI_INVALID_INPUT);
    // Covers both refusals above, since the calls were last reset before the first of them.
    EXPECT_TRUE(lib().calls.empty()) << "nothing sent";
    lib().readyFlags = 0x07;
    fill(10, 3);
    EXPECT_EQ(s.call(t(), t(), buf_.data()), KIV_IPMI_NOT_READY);
    EXPECT_TRUE(lib().calls.empty());
  }
}

TEST_F(Certs, UserIndexesFollowTheLastByte) {
  // Takes the lowest and highest user as well as a middle one. Certificates use indexes 1 to 16
  // and CA certificates 17 to 32, so the two ranges do not meet.
  for (uint8_t user : {1, 3, 16}) {
    faketok::reset();
    fill(4, user);
    ASSERT_EQ(t()->setKivUserCaCert(t(), buf_.data()), 0u);
    ASSERT_EQ(t()->setKivUserCert(t(), buf_.data()), 0u);
    EXPECT_EQ(lib().calls[0].index, user + 16);
    EXPECT_EQ(lib().calls[1].index, user);
  }
}

TEST_F(Certs, CsrStatusIsOneByteWidened) {
  lib().tokens[{0x16, 4}] = Bytes{0x02};
  // All bits are set beforehand, so a slot that stored only the one byte would leave FFFFFF02h
  // instead of 2.
  uint32_t status = 0xFFFFFFFF;
  ASSERT_EQ(t()->getKivCsrStatus(t(), &status), 0u);
  EXPECT_EQ(status, 2u);
  // A status longer than its one byte is refused, not cut short.
  lib().tokens[{0x16, 4}] = Bytes{1, 2};
  EXPECT_EQ(t()->getKivCsrStatus(t(), &status), KIV_IPMI_BUFFER_TOO_SMALL);
  EXPECT_EQ(t()->getKivCsrStatus(t(), nullptr), KIV_IPMI_INVALID_INPUT);
}

}  // namespace
