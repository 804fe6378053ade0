// Controller actions, firmware update status and rollback and the POST result
// end to end: the controller interface over the stand-in libqzhipm.so.9 and
// the simulated controller, which records every action it carries out.
#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "sim/controller/store.h"
#include "../../ipmi/tests/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every test runs against a freshly started controller interface. The helpers bypass that
// interface: each opens a short-lived kivsim::Session on the simulated controller's state, to seed
// a value before a call or to look at what the call left behind.
class ActionsE2e : public SimControllerTest {
 protected:
  ActionsE2e() : SimControllerTest("kivact") {}
  void SetUp() override {
    SimControllerTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so its failure has to be
    // asked for here before start() runs.
    if (HasFatalFailure()) return;
    start();
  }
  // Stored bytes come back as hex text, two characters for each, which doubles the sizes that the
  // tests compare.
  std::string get(const std::string& key) {
    kivsim::Session s(state_);
    return s.state().get(key);
  }
  void setU(const std::string& key, uint32_t v) {
    kivsim::Session s(state_);
    s.state().setU(key, v);
  }
  void setText(const std::string& key, const std::string& text) {
    kivsim::Session s(state_);
    s.state().setBytes(key, kivsim::Bytes(text.begin(), text.end()));
  }
};

// The top byte is widened before its shift: as a promoted int, a value of 80h or more would be
// shifted into the sign bit.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

}  // namespace

// act.done lists code/index pairs in the order carried out. Six calls leave five pairs, because
// destination 5 is refused with 4 and adds none.
TEST_F(ActionsE2e, ActionsReachTheController) {
  EXPECT_EQ(t()->kivHardReset(t()), 0u);
  EXPECT_EQ(t()->kivTestEmailAlert(t(), 3), 0u);
  EXPECT_EQ(t()->kivTestEmailAlert(t(), 5), 4u);
  EXPECT_EQ(t()->kivClearKivlog(t()), 0u);
  EXPECT_EQ(t()->kivClearCoredump(t()), 0u);
  EXPECT_EQ(t()->kivResetVmkeySize(t()), 0u);
  EXPECT_EQ(get("act.done"), "01/00 09/03 05/00 06/00 0F/00 ");
}

TEST_F(ActionsE2e, TftpUpdateIsFollowedToItsEndAndRollbackComesBack) {
  setU("fw.tftp_total", 0x1000);
  ASSERT_EQ(t()->kivStartTftpFwUpdate(t()), 0u);
  uint8_t st[16];
  uint32_t last = 0;
  int reads = 0;
  // The status holds little-endian words: the state at 0, a count at 4 that must end equal to the
  // total, and the total at 8, which must be right on every read.
  do {
    ASSERT_EQ(t()->getKivFwUpdateStatus(t(), reinterpret_cast<FwUpdateStatusRecord*>(st)), 0u);
    last = le32(st);
    EXPECT_EQ(le32(st + 8), 0x1000u);
    // Stops the test at the tenth read if the final state does not come; the loop has no other
    // bound.
    ASSERT_LT(++reads, 10);
  } while (last != 0x40060006);
  EXPECT_EQ(le32(st + 4), 0x1000u);

  // The value 2 makes two status reads fail after the rollback, and the third answers again.
  setU("fw.rollback_busy", 2);
  ASSERT_EQ(t()->getKivFwUpdateRollback(t(), 1), 0u);
  EXPECT_EQ(get("fw.rollback"), "01");
  EXPECT_EQ(t()->getKivFwUpdateStatus(t(), reinterpret_cast<FwUpdateStatusRecord*>(st)), 11u) << "restarting";
  EXPECT_EQ(t()->getKivFwUpdateStatus(t(), reinterpret_cast<FwUpdateStatusRecord*>(st)), 11u);
  ASSERT_EQ(t()->getKivFwUpdateStatus(t(), reinterpret_cast<FwUpdateStatusRecord*>(st)), 0u) << "back";
  EXPECT_EQ(le32(st), 0x40060009u) << "idle again";

  // Filled with EEh, so the zeros compared below must have been written by the call.
  std::vector<uint8_t> post(251, 0xEE);
  EXPECT_EQ(t()->getKivPostResult(t(), post.data()), 0u);
  EXPECT_EQ(post, std::vector<uint8_t>(251, 0));
}

TEST_F(ActionsE2e, FullLogIsReadOnceAndReloadedAfterTheClear) {
  // More lines than one token holds, cut to a full 65,535-byte token.
  std::string text;
  char one[64];
  // Every line is 40 bytes, since the number is padded to five digits and the severity has one.
  // The loop stops after 1,639 lines, 65,560 bytes; the cut to 65,530 leaves 1,638 whole lines and
  // ten bytes of the last, so 1,639 records are expected.
  for (unsigned i = 1; text.size() < 0xFFFF - 5; ++i) {
    std::snprintf(one, sizeof one, "%05u controller log record, severity %u\n", i, i % 7);
    text += one;
  }
  text.resize(0xFFFF - 5);
  setText("tok.15.01", text);
  setU("log.03.lines", 3);
  uint16_t count = 0;
  ASSERT_EQ(t()->getKivlogRecordCount(t(), &count), 0u);
  const size_t line = std::string("00001 controller log record, severity 1\n").size();
  EXPECT_EQ(count, (0xFFFF - 5 + line - 1) / line) << "the last line cut short counts too";
  char rec[1024];
  // Records are numbered from 1, so 2 is the second line.
  ASSERT_EQ(t()->getKivlogRecord(t(), 2, rec), 0u);
  EXPECT_STREQ(rec, "00002 controller log record, severity 2\n");
  // If the clear kept the text already read, the next count would still be 1,639.
  ASSERT_EQ(t()->kivClearKivlog(t()), 0u);
  ASSERT_EQ(t()->getKivlogRecordCount(t(), &count), 0u);
  EXPECT_EQ(count, 0) << "cleared, read again";
  ASSERT_EQ(t()->getKivTracelogRecordCount(t(), &count), 0u);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(t()->getKivTracelogRecord(t(), 3, rec), 0u);
  EXPECT_STREQ(rec, "Dec 27 08:02:03 kiv webd[877]: TLS session opened for 192.0.2.10\n");
}

TEST_F(ActionsE2e, CertificatesKeysAndTheCsrThroughTheController) {
  // The layout is a little-endian length, room for 65,535 bytes of data and, at 65,537, the user
  // number that the user slots read.
  std::vector<uint8_t> b(2 + 65535 + 1, 0);
  auto* fb = reinterpret_cast<FileTransferBuffer*>(b.data());
  EXPECT_EQ(t()->getKivServerCert(t(), fb), 18u) << "none yet";
  std::string pem = "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  b[0] = uint8_t(pem.size());
  std::memcpy(&b[2], pem.data(), pem.size());
  ASSERT_EQ(t()->setKivServerCert(t(), fb), 0u);
  // 2,000 is 07D0h, stored low byte first as D0h and 07h.
  b[0] = uint8_t(2000 & 0xFF);
  b[1] = uint8_t(2000 >> 8);
  ASSERT_EQ(t()->setKrbKeytab(t(), fb), 0u);
  b[0] = 4;
  b[1] = 0;
  // A user's CA certificate is stored 16 above the user number: 3 gives 19, the 13h in the key
  // read below.
  b[65537] = 3;
  ASSERT_EQ(t()->setKivUserCaCert(t(), b.data()), 0u);
  EXPECT_EQ(get("tok.1C.13").size(), 8u) << "user 3's CA certificate at 19";
  EXPECT_EQ(get("tok.16.09").size(), 4000u) << "the keytab's 2,000 bytes";

  // With the old content gone, the getter must write the length, the data and the closing zero, on
  // which the string built from b[2] depends.
  std::memset(b.data(), 0xEE, b.size());
  ASSERT_EQ(t()->getKivServerCert(t(), fb), 0u);
  EXPECT_EQ(b[0] | b[1] << 8, int(pem.size()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[2])), pem);

  // One busy read gives a first status of 12 and then 0, and the request is fetched only after the
  // 0.
  setU("csr.busy_reads", 1);
  ASSERT_EQ(t()->kivGenerateCsr(t()), 0u);
  uint32_t status = 0;
  ASSERT_EQ(t()->getKivCsrStatus(t(), &status), 0u);
  EXPECT_EQ(status, 12u);  // in progress
  ASSERT_EQ(t()->getKivCsrStatus(t(), &status), 0u);
  EXPECT_EQ(status, 0u);  // generated
  ASSERT_EQ(t()->getKivCsr(t(), fb), 0u);
  EXPECT_NE(std::string(reinterpret_cast<char*>(&b[2])).find("BEGIN CERTIFICATE REQUEST"), std::string::npos);
  ASSERT_EQ(t()->getKivCoredump(t(), fb), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[2])).rfind("Controller core dump\n", 0), 0u);
  ASSERT_EQ(t()->kivClearCoredump(t()), 0u);
  EXPECT_EQ(t()->getKivCoredump(t(), fb), 11u) << "cleared";
}

TEST_F(ActionsE2e, SshKeysAndSessionsThroughTheController) {
  std::vector<uint8_t> rec(4109, 0);
  // The second slot starts at 1 + 1,027 = 1,028, and its mask bit is 2 << 1 = 4, the mask passed
  // below.
  rec[1 + 1027] = 3;  // key 2: "abc"
  std::memcpy(&rec[1 + 1027 + 2], "abc", 3);
  uint32_t code = 9;
  ASSERT_EQ(t()->setKivPKSSH(t(), 5, 4, reinterpret_cast<PKSSHRecord*>(rec.data()), &code), 0u);
  EXPECT_EQ(code, 0u);
  std::vector<uint8_t> back(4109, 0xEE);
  ASSERT_EQ(t()->getKivPKSSH(t(), 5, reinterpret_cast<PKSSHRecord*>(back.data()), &code), 0u);
  // The write did not select the first byte, so this 1 is the controller's own. Being nonzero, it
  // also ends the getter's retry loop.
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&back[1 + 1027 + 2]), 3), "abc");
  // A refusal by the controller is not a failed call: the slot returns 0 and the reason is found
  // in the code alone.
  setU("ssh.refuse", 0x84);
  ASSERT_EQ(t()->setKivPKSSH(t(), 5, 4, reinterpret_cast<PKSSHRecord*>(rec.data()), &code), 0u);
  EXPECT_EQ(code, 0x84u);

  std::vector<uint8_t> list(10048, 0xEE);
  uint16_t count = 0;
  ASSERT_EQ(t()->getKivSessionInfo(t(), &count, reinterpret_cast<SessionInfoRecord*>(list.data())), 0u);
  ASSERT_EQ(count, 2);
  // Entries are 314 bytes apart, so this is the second one, with its first text at 14 and its
  // second at 272.
  EXPECT_STREQ(reinterpret_cast<char*>(&list[314 + 14]), "alice");
  EXPECT_STREQ(reinterpret_cast<char*>(&list[314 + 272]), "2001:db8::10");
  std::vector<uint8_t> sel(260, 0);
  sel[2] = 5;
  std::memcpy(&sel[3], "alice", 5);
  ASSERT_EQ(t()->setKivSessionClose(t(), 2, reinterpret_cast<SessionCloseRecord*>(sel.data()), &code), 0u);
  EXPECT_EQ(code, 0u);
  ASSERT_EQ(t()->getKivSessionInfo(t(), &count, reinterpret_cast<SessionInfoRecord*>(list.data())), 0u);
  EXPECT_EQ(count, 1);
  // Under mask 1 only the first two bytes are taken from the selector; the name still in it is not
  // sent.
  sel[0] = 0x09;
  ASSERT_EQ(t()->setKivSessionClose(t(), 1, reinterpret_cast<SessionCloseRecord*>(sel.data()), &code), 0u);
  EXPECT_EQ(code, 0x82u) << "no such session, handed out as the code";
}
