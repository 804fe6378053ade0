// End to end against the simulated older controller: the probe, SPCMP over
// TCP with the CHAP login, SPCMP over the local service socket, the retry
// policy on the wire and the controller facts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "legacy/libkiv.h"
#include "legacy/message/spcmp.h"
#include "legacy/os/csocket.h"
#include "legacy/os/okivos.h"
#include "legacy/os/oscommon.h"
#include "legacy/service/spcmpservice.h"
#include "sim_peer.h"

using namespace kivlegacy;
using simpeer::field;
using simpeer::SimController;
using simpeer::TempFolder;

namespace {

void stopFully() {
  while (libkivInitializeCount() > 0) libkivUninit();
}

// A started library on the TCP transport against a fresh simulator.
class OverTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    stopFully();
    sim_ = std::make_unique<SimController>();
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    start(3, "admin", "pw");
  }
  void TearDown() override {
    stopFully();
    libkivSetTransport(0);
  }
  void start(uint32_t loginKind, const char* user, const char* password) {
    stopFully();
    OKIV_TRANSPORT_INFO info = libkivDefaultSessionInfo();
    info.qelType = 3;
    info.transportType = 3;
    info.loginKind = loginKind;
    std::snprintf(info.hostName, sizeof info.hostName, "%s", sim_->addr().c_str());
    std::snprintf(info.userName, sizeof info.userName, "%s", user);
    std::snprintf(info.password, sizeof info.password, "%s", password);
    ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
    ASSERT_EQ(0, libkivInit());
  }
  std::unique_ptr<SimController> sim_;
};

// A started library on the local service transport.
class OverService : public ::testing::Test {
 protected:
  void SetUp() override {
    stopFully();
    libkivSetTransport(0);
    ASSERT_FALSE(folder_.path().empty());
    sim_ = std::make_unique<SimController>("spcmp", folder_.socketPath());
    ASSERT_TRUE(sim_->ok()) << "simulator did not start";
    OSCommonPipeSetSocketFolder(folder_.path().c_str());
    ASSERT_EQ(0, libkivInit());
  }
  void TearDown() override {
    stopFully();
    OSCommonPipeSetSocketFolder(nullptr);
  }
  TempFolder folder_;
  std::unique_ptr<SimController> sim_;
};

// One text command per case with a fault armed before it.
struct ReplyFault {
  const char* fault;
  const char* command;
  int size;
  int want;
  const char* data;  // the reply text when the call succeeds (null: not checked)
};
using CommandFn = int (*)(int, const char*, char*, int, int*);

void runReplyFaults(SimController& sim, CommandFn send, const std::vector<ReplyFault>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + "/" + c.command);
    if (*c.fault) sim.fault(c.fault);
    std::string out(static_cast<size_t>(c.size), 'Z');
    int fw = -1;
    int st = send(3, c.command, &out[0], c.size, &fw);
    EXPECT_EQ(c.want, st);
    if (st == 0) {
      EXPECT_LT(std::strlen(out.c_str()), static_cast<size_t>(c.size));  // terminated inside
      if (c.data) {
        EXPECT_STREQ(c.data, out.c_str());
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- probe

TEST(Probe, TellsTheKindsApart) {
  SimController spcmp("spcmp"), xml("xml");
  ASSERT_TRUE(spcmp.ok());
  ASSERT_TRUE(xml.ok());
  uint32_t kind = 0;
  ASSERT_EQ(0, spcmpTcpGetSupportedTransport(spcmp.addr().c_str(), &kind));
  EXPECT_EQ(3u, kind);
  kind = 0;
  ASSERT_EQ(0, spcmpTcpGetSupportedTransport(xml.addr().c_str(), &kind));
  EXPECT_EQ(4u, kind);
  // A port after the host is ignored: the probe still goes to 5869.
  kind = 0;
  ASSERT_EQ(0, spcmpTcpGetSupportedTransport((xml.addr() + ":443").c_str(), &kind));
  EXPECT_EQ(4u, kind);
  EXPECT_EQ(2u, xml.journal({"\"event\": \"probe\""}).size());
  // The probe opens with the CHAP option.
  EXPECT_EQ("\"0305c22305\"", field(xml.journal({"\"event\": \"probe\""})[0], "got"));
}

TEST(Probe, ChallengeInPiecesIsAnOlderController) {
  SimController sim;
  ASSERT_TRUE(sim.ok());
  const struct {
    const char* fault;
    int status;
  } cases[] = {
      {"", 0},
      {"chap_body_later", 0},  // the header alone, then the body
      {"chap_split", 0},       // half a header, the rest with part of the body, then the rest
      {"chap_short_header", 521},
      {"chap_header_only", 521},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    if (*c.fault) sim.fault(c.fault);
    uint32_t kind = 0;
    EXPECT_EQ(c.status, spcmpTcpGetSupportedTransport(sim.addr().c_str(), &kind));
    EXPECT_EQ(3u, kind);
  }
}

TEST(Probe, FailuresHaveTheirStatus) {
  uint32_t kind = 7;
  EXPECT_EQ(514, spcmpTcpGetSupportedTransport("1.2.3.", &kind));                  // 6 characters
  EXPECT_EQ(514, spcmpTcpGetSupportedTransport("127.0.39.100:5869xxxxx", &kind));  // 22 characters
  EXPECT_EQ(514, spcmpTcpGetSupportedTransport("127.0.39.1", nullptr));
  EXPECT_EQ(514, spcmpTcpGetSupportedTransport(nullptr, &kind));
  EXPECT_EQ(7u, kind);
  // Nobody listens below the simulators' range.
  EXPECT_EQ(520, spcmpTcpGetSupportedTransport("127.0.39.5", &kind));
  SimController sim;
  ASSERT_TRUE(sim.ok());
  sim.fault("chap_short_header");
  EXPECT_EQ(521, spcmpTcpGetSupportedTransport(sim.addr().c_str(), &kind));
  EXPECT_EQ(3u, kind);
  sim.fault("chap_header_only");  // exactly 4 bytes
  EXPECT_EQ(521, spcmpTcpGetSupportedTransport(sim.addr().c_str(), &kind));
}

// ---------------------------------------------------------------- TCP

TEST_F(OverTcp, ObjectReadWriteAndCommandRoundTrip) {
  char out[256];
  int fw = -1;
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  EXPECT_EQ(0, fw);
  EXPECT_STREQ("192.168.0.120", out);

  ASSERT_EQ(0, spcmpObjectIdSet(3, 8, 3, 2, "operator one", &fw));
  EXPECT_EQ(0, fw);
  EXPECT_EQ("operator one", sim_->object(8, 3, 2));
  ASSERT_EQ(0, spcmpObjectIdGet(3, 8, 3, 2, out, sizeof out, &fw));
  EXPECT_STREQ("operator one", out);

  ASSERT_EQ(0, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
  EXPECT_EQ(0, fw);
  EXPECT_NE(nullptr, std::strstr(out, "IP Address=192.168.0.120\n"));

  // The whole group (object 0): every value ended by a carriage return.
  ASSERT_EQ(0, spcmpObjectIdGet(3, 1, 0, 0, out, sizeof out, &fw));
  EXPECT_STREQ("0x1f\r0x3\r3.20\r\rFirmware Version 3.20 (Build 07.15)\rOKIV III\r\r\r\r\r\r\r\r\r", out);

  auto frames = sim_->journal({"\"event\": \"frame\""});
  ASSERT_EQ(5u, frames.size());
  EXPECT_EQ("\"write\"", field(frames[1], "op"));
  EXPECT_EQ("\"0802036f70657261746f72206f6e650000\"", field(frames[1], "payload"));
  for (const auto& f : frames) {
    EXPECT_EQ("true", field(f, "checksum_ok")) << f;
    EXPECT_EQ("true", field(f, "length_ok")) << f;
  }
  // A login on every connection.
  EXPECT_EQ(5u, sim_->journal({"\"event\": \"chap\"", "\"ok\": true", "\"user\": \"admin\""}).size());
  // Message ids go up by one per request.
  int id0 = std::atoi(field(frames[0], "id").c_str());
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_EQ((id0 + static_cast<int>(i)) & 0xFF, std::atoi(field(frames[i], "id").c_str()));
}

TEST_F(OverTcp, FirmwareStatusReachesTheCaller) {
  char out[64];
  int fw = 0;
  EXPECT_EQ(0, spcmpObjectIdSet(3, 1, 2, 0, "0x9", &fw));
  EXPECT_EQ(49, fw);  // READ ONLY
  EXPECT_EQ(0, spcmpObjectIdGet(3, 99, 1, 0, out, sizeof out, &fw));
  EXPECT_EQ(254, fw);
  EXPECT_EQ(0, spcmpObjectName(3, "nosuchcommand", out, sizeof out, &fw));
  EXPECT_EQ(1, fw);
  EXPECT_STREQ("", out);
  // Not retried: one frame each.
  EXPECT_EQ(3u, sim_->journal({"\"event\": \"frame\""}).size());
}

TEST_F(OverTcp, LoginKindOneUsesPort5860) {
  start(1, "admin", "pw");
  char out[64];
  int fw = 0;
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  auto connects = sim_->journal({"\"event\": \"connect\""});
  ASSERT_EQ(1u, connects.size());
  EXPECT_EQ("5860", field(connects[0], "port"));
}

TEST_F(OverTcp, ChapStatuses) {
  struct {
    const char* fault;
    const char* password;
    int want;
  } cases[] = {
      {"", "pw", 0},
      {"chap_split", "pw", 0},
      {"", "wrong", 527},
      {"chap_fail", "pw", 527},
      {"chap_bad_ident", "pw", 528},
      {"chap_value64", "pw", 528},
      {"chap_len1029", "pw", 529},
      {"chap_code2", "pw", 528},
      {"chap_short_header", "pw", 521},
      {"chap_no_result", "pw", 521},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fault) + "/" + c.password);
    if (*c.fault) sim_->fault(c.fault);
    CSocket sock;
    ASSERT_EQ(0, sock.Connect(sim_->addr().c_str(), 5869, 1000));
    EXPECT_EQ(c.want, spcmpTcpAuthenticate(&sock, "admin", c.password));
  }
  CSocket sock;
  EXPECT_EQ(514, spcmpTcpAuthenticate(nullptr, "admin", "pw"));
  EXPECT_EQ(514, spcmpTcpAuthenticate(&sock, nullptr, "pw"));
  EXPECT_EQ(514, spcmpTcpAuthenticate(&sock, "admin", nullptr));
  std::string longUser(1004, 'u');
  ASSERT_EQ(0, sock.Connect(sim_->addr().c_str(), 5869, 1000));
  EXPECT_EQ(529, spcmpTcpAuthenticate(&sock, longUser.c_str(), "pw"));
}

TEST_F(OverTcp, ChapFailureFailsTheRequestWith527) {
  char out[64];
  int fw = 0;
  sim_->fault("chap_fail", -1);
  EXPECT_EQ(527, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  // Failed before the frame: called three times, nothing reached the firmware.
  EXPECT_EQ(3u, sim_->journal({"\"event\": \"chap\""}).size());
  EXPECT_EQ(0u, sim_->journal({"\"event\": \"frame\""}).size());
  start(3, "admin", "bad");
  sim_->clear();
  EXPECT_EQ(527, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
}

TEST_F(OverTcp, ReplyFaults) {
  runReplyFaults(*sim_, spcmpTcpObjectName,
                 {
                     {"wrong_id", "echo hi", 64, 523, nullptr},
                     {"wrong_type", "echo hi", 64, 524, nullptr},
                     {"short_reply", "echo hi", 64, 0, ""},
                     {"tiny_reply", "echo hi", 64, 525, nullptr},
                     {"cut_reply", "echo a longer reply text", 64, 525, nullptr},
                     {"split_reply", "echo a reply in two writes", 64, 0, "a reply in two writes"},
                     {"", "bigreply 59", 64, 0, nullptr},    // 59 characters and the terminator
                     {"", "bigreply 60", 64, 526, nullptr},  // more than the reply room of 64 + 5 bytes
                     {"", "bigreply 2000", 64, 526, nullptr},
                 });
}

TEST_F(OverTcp, LostRepliesAndTheRetryPolicy) {
  char out[64];
  int fw = 0;
  // A write whose frame went out is never sent again.
  sim_->fault("drop_after_request", 1);
  EXPECT_EQ(521, spcmpObjectIdSet(3, 17, 2, 0, "host-a", &fw));
  EXPECT_EQ(1u, sim_->journal({"\"event\": \"frame\""}).size());
  // Neither is a text command such as a reset.
  sim_->clear();
  sim_->fault("drop_after_request", 1);
  EXPECT_EQ(521, spcmpObjectName(3, "racreset", out, sizeof out, &fw));
  EXPECT_EQ(1u, sim_->journal({"\"event\": \"frame\""}).size());
  // A read is called three times.
  sim_->clear();
  sim_->fault("drop_after_request", 2);
  EXPECT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  EXPECT_STREQ("192.168.0.120", out);
  EXPECT_EQ(3u, sim_->journal({"\"event\": \"frame\""}).size());
  // A write that failed at the login is tried again.
  sim_->clear();
  sim_->fault("chap_fail", 2);
  EXPECT_EQ(0, spcmpObjectIdSet(3, 17, 2, 0, "host-b", &fw));
  EXPECT_EQ("host-b", sim_->object(17, 2, 0));
  EXPECT_EQ(1u, sim_->journal({"\"event\": \"frame\""}).size());
}

TEST_F(OverTcp, NoControllerGives520) {
  OKIV_TRANSPORT_INFO info = spcmpTcpSessionInfo();
  std::snprintf(info.hostName, sizeof info.hostName, "127.0.39.5");
  ASSERT_EQ(0, okivSetTransportSessionInfo(&info));
  char out[16];
  int fw = 0;
  EXPECT_EQ(520, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
}

TEST_F(OverTcp, ControllerFacts) {
  EXPECT_EQ(0, okivSetHostnameOnKiv(3, "node-7"));
  EXPECT_EQ("node-7", sim_->object(17, 2, 0));
  EXPECT_EQ(0, okivSetOsNameOnKiv(3, "Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ("Debian GNU/Linux 12 (bookworm)", sim_->object(17, 3, 0));
  // Host text is escaped like every value the controller reads.
  EXPECT_EQ(0, okivSetOsNameOnKiv(3, "My \"quoted\" OS \\ x"));
  EXPECT_EQ("My \"quoted\" OS \\ x", sim_->object(17, 3, 0));
  EXPECT_EQ(0, okivSetOsNameOnKiv(3, "Debian GNU/Linux 12 (bookworm)"));
  EXPECT_EQ(0, okivSetOsTypeOnKiv(3, 3));
  EXPECT_EQ("0x3", sim_->object(17, 4, 0));
  char ip[32];
  EXPECT_EQ(0, okivGetInBandIpAddress(3, ip));
  EXPECT_STREQ("192.168.0.120", ip);
  // Five hours behind UTC: the offset travels as its 32-bit two's complement.
  EXPECT_EQ(0, okivSetTimeOnKiv(3, 0x12345678, -5 * 3600));
  EXPECT_EQ("setgmt -u 0x12345678 -o 0xffffb9b0", sim_->lastSetgmt());
  EXPECT_EQ(0, okivSetTimeOnKiv(3, 100, 7200));
  EXPECT_EQ("setgmt -u 0x64 -o 0x1c20", sim_->lastSetgmt());

  EXPECT_EQ(0, okivGetKivStatus());
  sim_->fault("fw_error");
  EXPECT_EQ(1, okivGetKivStatus());
  // A firmware failure comes back as its code.
  sim_->fault("fw_error");
  EXPECT_EQ(53, okivSetHostnameOnKiv(3, "node-8"));
  sim_->setObject(16, 2, 0, std::string(31, '9'));
  EXPECT_EQ(526, okivGetInBandIpAddress(3, ip));  // does not fit with its terminator
}

// ---------------------------------------------------------------- local service

TEST_F(OverService, NoReplyTimesOut) {
  // The reply wait as this program sets it (the built-in one, itself
  // shortened here, is the one GeteventsWaitIsSticky finds).
  const uint32_t wait = 300;
  spcmpSetSerialTimeout(wait);
  sim_->fault("no_reply");
  char out[64];
  int fw = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(530, spcmpSerialObjectName(3, "echo hi", out, sizeof out, &fw));
  // The whole reply wait and not much more.
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  spcmpSetSerialTimeout(0);
  EXPECT_EQ(static_cast<uint32_t>(SPCMP_SERIAL_WAIT_MS), spcmpSerialTimeout());
  EXPECT_GE(took, wait / 1000.0 - 0.01);
  EXPECT_LT(took, wait / 1000.0 + 0.7);
}

TEST_F(OverService, ObjectReadWriteAndCommandRoundTrip) {
  char out[256];
  int fw = -1;
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  EXPECT_EQ(0, fw);
  EXPECT_STREQ("192.168.0.120", out);
  // A local write is a setoid text command.
  ASSERT_EQ(0, spcmpObjectIdSet(3, 8, 3, 4, "ops", &fw));
  EXPECT_EQ("ops", sim_->object(8, 3, 4));
  ASSERT_EQ(0, spcmpObjectIdSet(3, 17, 3, 0, "My OS", &fw));
  EXPECT_EQ("My OS", sim_->object(17, 3, 0));
  ASSERT_EQ(0, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
  EXPECT_NE(nullptr, std::strstr(out, "NIC Enabled=1\n"));

  auto frames = sim_->journal({"\"event\": \"frame\"", "\"via\": \"unix\""});
  ASSERT_EQ(4u, frames.size());
  EXPECT_EQ("\"setoid -G 8 -O 3 -i 4 \\\"ops\\\"\"", field(frames[1], "command"));
  EXPECT_EQ("\"setoid -G 17 -O 3 \\\"My OS\\\"\"", field(frames[2], "command"));
  for (const auto& f : frames) EXPECT_EQ("true", field(f, "checksum_ok")) << f;
  // Each request on its own connection, closed with the close message.
  EXPECT_EQ(4u, sim_->journalAtLeast(4, {"\"event\": \"service\"", "\"close\": true"}).size());
  EXPECT_EQ(0u, sim_->journal({"\"event\": \"chap\""}).size());
}

TEST_F(OverService, GeteventsWaitIsSticky) {
  const uint32_t replyWait = SPCMP_SERIAL_WAIT_MS;
  EXPECT_EQ(replyWait, spcmpSerialTimeout());
  char out[256];
  int fw = 0;
  ASSERT_EQ(0, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
  EXPECT_EQ(replyWait, spcmpSerialTimeout());
  ASSERT_EQ(0, spcmpObjectName(3, "getevents -A", out, sizeof out, &fw));
  EXPECT_EQ(60000u, spcmpSerialTimeout());
  ASSERT_EQ(0, spcmpObjectName(3, "getniccfg", out, sizeof out, &fw));
  EXPECT_EQ(60000u, spcmpSerialTimeout());
  auto frames = sim_->journal({"\"event\": \"frame\""});
  ASSERT_EQ(3u, frames.size());
  EXPECT_EQ("0", field(frames[0], "flags"));
  EXPECT_EQ("8", field(frames[1], "flags"));
  EXPECT_EQ("0", field(frames[2], "flags"));
}

TEST_F(OverService, ReplyFaults) {
  runReplyFaults(*sim_, spcmpSerialObjectName,
                 {
                     {"wrong_id", "echo hi", 64, 523, nullptr},
                     {"wrong_type", "echo hi", 64, 524, nullptr},
                     {"short_reply", "echo hi", 64, 525, nullptr},
                     {"tiny_reply", "echo hi", 64, 525, nullptr},
                     {"cut_reply", "echo a longer reply text", 64, 521, nullptr},
                     {"split_reply", "echo a reply in two writes", 64, 0, "a reply in two writes"},
                     {"status_resetting", "echo hi", 64, 569, nullptr},
                     {"drop_after_request", "echo hi", 64, 521, nullptr},
                     {"", "bigreply 59", 64, 0, nullptr},
                     {"", "bigreply 60", 64, 521, nullptr},  // longer than the room the service client gives
                 });
  // The service's close message instead of a reply is no reply.
  sim_->fault("service_close");
  char out[64];
  int fw = 0;
  int st = spcmpSerialObjectName(3, "echo hi", out, sizeof out, &fw);
  EXPECT_TRUE(st == 523 || st == 524) << st;
}

TEST_F(OverService, MessageIdsAndMissingService) {
  uint8_t before = spcmpSerialMessageId();
  char out[64];
  int fw = 0;
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  ASSERT_EQ(0, spcmpObjectIdGet(3, 16, 2, 0, out, sizeof out, &fw));
  EXPECT_EQ(static_cast<uint8_t>(before + 2), spcmpSerialMessageId());
  auto frames = sim_->journal({"\"event\": \"frame\""});
  ASSERT_EQ(2u, frames.size());
  EXPECT_EQ(std::to_string(before), field(frames[0], "id"));

  TempFolder empty;
  OSCommonPipeSetSocketFolder(empty.path().c_str());
  EXPECT_EQ(520, spcmpSerialObjectName(3, "echo hi", out, sizeof out, &fw));
}
