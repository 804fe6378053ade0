// The pass-through channel end to end: the entry points and slots 299-303
// over the stand-in libqzhipm.so.9 and the simulated controller's command
// middleware. Requests are read back from the controller's journal; sleeps
// are recorded by the preloaded sleep recorder.
#include "middleware_fixture.h"

#include "kivcommon/tracelog.h"
#include "ipmi/transport/passthru/ipmi_passthru_channel.h"
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// One D2h request as the controller saw it.
struct Seen {
  Bytes data;
  uint8_t op() const { return data.empty() ? 0xFF : data[0]; }
  // Command layout: length and offset; file layout: the same fields one byte on.
  unsigned len() const { return op() == 2 ? unsigned(data[3] | data[4] << 8) : unsigned(data[1] | data[2] << 8); }
  unsigned off() const { return op() == 2 ? unsigned(data[5] | data[6] << 8) : unsigned(data[3] | data[4] << 8); }
  uint8_t flags() const { return data[2]; }
};

std::vector<Seen> passThroughRequests(const std::string& journal) {
  std::vector<Seen> out;
  for (const auto& l : textLines(journal)) {
    if (l.find("netfn=30 cmd=D2") == std::string::npos) continue;
    size_t at = l.find(" req=");
    size_t end = l.find(' ', at + 5);
    Seen s;
    EXPECT_TRUE(kivsim::fromHex(l.substr(at + 5, end - at - 5), s.data)) << l;
    out.push_back(s);
  }
  return out;
}

// Printable bytes that differ from their neighbours, so a misplaced chunk shows.
std::string pattern(size_t n, unsigned seed = 0) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char('!' + (i * 7 + seed + i / 94) % 94);
  return s;
}

Bytes binary(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + i / 256 + 1);
  return b;
}

// Drops the middleware's canned replies, files and log (keeps the state small
// for the long transfers).
void forgetMiddleware(kivsim::State& s) {
  for (auto it = s.kv.begin(); it != s.kv.end();) {
    const std::string& k = it->first;
    bool drop =
        k.rfind("mw.canned.", 0) == 0 || k.rfind("mw.file.", 0) == 0 || k.rfind("mw.log.", 0) == 0 || k == "mw.reply";
    it = drop ? s.kv.erase(it) : std::next(it);
  }
}

class PassThrough : public MiddlewareFixture {
 protected:
  void SetUp() override {
    MiddlewareFixture::SetUp();
    start();
    clearJournal();
  }
  void mwFault(const char* name, uint32_t value) {
    edit([&](kivsim::State& s) { s.setU(std::string("mw.fault.") + name, value); });
  }
  void fault(const std::string& plan) {
    kivsim::Fault f;
    ASSERT_TRUE(kivsim::Fault::fromText(plan, f)) << plan;
    edit([&](kivsim::State& s) { s.faults.push_back(f); });
  }
  size_t sleeps(unsigned us) { return countLines(journal(), "sleep us=" + std::to_string(us)); }

  // Runs a command through the front end's entry point.
  uint32_t process(const std::string& command, std::string& reply) {
    std::vector<char> buf(KIV_MW_REPLY_BUFFER_SIZE, 0);
    uint32_t rc = KivMwProcessCmd(command.c_str(), buf.data());
    reply.assign(buf.data());
    return rc;
  }
};

}  // namespace

// Every size on each road (a command and its reply, a file sent, a file
// received) is a case of its own, so the long transfers run side by side.
enum class Road { Command, FileSent, FileReceived };

class PassThroughSizes : public PassThrough, public ::testing::WithParamInterface<std::tuple<size_t, Road>> {};

TEST_P(PassThroughSizes, RoundTrip) {
  const size_t n = std::get<0>(GetParam());
  const Road road = std::get<1>(GetParam());
  edit([](kivsim::State& s) { forgetMiddleware(s); });
  if (road == Road::Command) {
    // A command of n bytes arrives whole; its reply comes back whole.
    std::string command = pattern(n, 3);
    std::string answer = pattern(n, 11);
    canned(command.substr(0, 8), answer);
    std::string reply;
    ASSERT_EQ(process(command, reply), 0u);
    EXPECT_EQ(reply, n == 0 ? std::string(" ") : answer);
    auto l = log();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back().length, n);
    EXPECT_EQ(l.back().sum, fnv1a(command));
    EXPECT_EQ(l.back().text, command.substr(0, 1024));
  } else if (road == Road::FileSent) {
    // A file of n bytes to the controller.
    Bytes file = binary(n);
    EXPECT_EQ(KcsPtSendFile(file.data(), KCS_PT_FILE_PRIVATE_KEY, uint32_t(n), nullptr), 0u);
    Bytes stored;
    edit([&](kivsim::State& s) { ASSERT_TRUE(kivsim::middlewareFile(s, 2, stored)); });
    EXPECT_EQ(stored, file);
  } else {
    // A file of n bytes from the controller.
    Bytes file = binary(n);
    edit([&](kivsim::State& s) { kivsim::middlewareSetFile(s, 6, file); });
    std::vector<uint8_t> back(65536, 0xEE);
    EXPECT_EQ(KcsPtReceiveFile(back.data(), 0x106, uint32_t(back.size()), nullptr), 0u);  // low byte: type 6
    EXPECT_EQ(Bytes(back.begin(), back.begin() + long(n)), file);
    EXPECT_EQ(back[n], 0);
  }
  EXPECT_EQ(countLines(journal(), "refused"), 0u);
  EXPECT_EQ(sleeps(1000000) + sleeps(100000), 0u);
}

using SizeOnRoad = std::tuple<size_t, Road>;

std::string sizeOnRoadName(const ::testing::TestParamInfo<SizeOnRoad>& info) {
  static const char* const names[] = {"Command", "FileSent", "FileReceived"};
  return names[int(std::get<1>(info.param))] + std::string("Of") + std::to_string(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EverySize, PassThroughSizes,
                         ::testing::Combine(::testing::Values(size_t(0), size_t(1), size_t(29), size_t(30), size_t(31),
                                                              size_t(32), size_t(33), size_t(3000), size_t(65535)),
                                            ::testing::Values(Road::Command, Road::FileSent, Road::FileReceived)),
                         sizeOnRoadName);

TEST_F(PassThrough, SizesBeyondTheAnnouncementAreNeverSent) {
  // 65,536 bytes cannot be announced in 16 bits: nothing is sent.
  clearJournal();
  Bytes big(65536, 'x');
  EXPECT_EQ(KcsPtSendFile(big.data(), 0, 65536, nullptr), 4u);
  std::string longText(65536, 'k');
  std::string reply;
  EXPECT_EQ(process(longText, reply), 4u);
  EXPECT_EQ(countLines(journal(), "cmd=D2"), 0u);
  // A file type beyond the five bits of the flags is refused too.
  EXPECT_EQ(KcsPtSendFile(big.data(), 32, 10, nullptr), 4u);
  EXPECT_EQ(countLines(journal(), "cmd=D2"), 0u);
}

TEST_F(PassThrough, ChunksAndOffsetsOnTheWire) {
  // A 70-byte command in chunks of 32, 32 and 6; a 40-byte reply as 30 at 0
  // and 11 at 29, so the last byte is fetched too.
  std::string command = pattern(70);
  std::string answer = pattern(40, 5);
  canned(command, answer);
  std::string reply;
  ASSERT_EQ(process(command, reply), 0u);
  EXPECT_EQ(reply, answer);
  std::vector<Seen> r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 1u + 3u + 1u + 2u);
  EXPECT_EQ(r[0].data, (Bytes{0x00, 70, 0, 0, 0, 0}));  // header: length, no id
  uint8_t id = r[1].data[5];
  EXPECT_NE(id, 0);
  const unsigned chunk[][2] = {{32, 0}, {32, 32}, {6, 64}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r[1 + i].op(), 0);
    EXPECT_EQ(r[1 + i].len(), chunk[i][0]);
    EXPECT_EQ(r[1 + i].off(), chunk[i][1]);
    EXPECT_EQ(r[1 + i].data.size(), 6 + chunk[i][0]);
  }
  EXPECT_EQ(r[4].data, (Bytes{0x01, 0, 0, 0, 0, id}));  // poll
  EXPECT_EQ(r[5].data, (Bytes{0x01, 30, 0, 0, 0, id}));
  EXPECT_EQ(r[6].data, (Bytes{0x01, 11, 0, 29, 0, id}));
  for (const auto& l : textLines(journal()))
    if (l.find("cmd=D2") != std::string::npos && l.find("req=01") != std::string::npos) {
      EXPECT_NE(l.find(l.find("req=0100") != std::string::npos ? "rsplen=9 " : "rsplen=39 "), std::string::npos) << l;
    }

  // A 31-byte file goes whole in the first request, then an empty
  // continuation at 31 and the end of file with length 0 at 31.
  clearJournal();
  Bytes file = binary(31);
  ASSERT_EQ(KcsPtSendFile(file.data(), KCS_PT_FILE_CERTIFICATE, 31, nullptr), 0u);
  r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].flags(), 0x00);
  EXPECT_EQ(r[0].len(), 31u);
  EXPECT_EQ(r[0].data.size(), 7u + 31u);
  EXPECT_EQ(r[1].flags(), 0x04);
  EXPECT_EQ(r[1].len(), 0u);
  EXPECT_EQ(r[1].off(), 31u);
  EXPECT_EQ(r[2].flags(), 0x06);
  EXPECT_EQ(r[2].len(), 0u);
  EXPECT_EQ(r[2].off(), 31u);
  EXPECT_EQ(r[2].data.size(), 7u);

  // A 40-byte keytab read: 29 at 0, then 12 at 28, then the end with the last
  // chunk's length and offset; the type sits in bits 3 to 7.
  clearJournal();
  Bytes keytab = binary(40);
  edit([&](kivsim::State& s) { kivsim::middlewareSetFile(s, 1, keytab); });
  std::vector<uint8_t> back(64, 0);
  ASSERT_EQ(KcsPtReceiveFile(back.data(), KCS_PT_FILE_KEYTAB, uint32_t(back.size()), nullptr), 0u);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 40), keytab);
  r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].flags(), 0x09);
  EXPECT_EQ(r[1].flags(), 0x0D);
  EXPECT_EQ(r[1].len(), 29u);
  EXPECT_EQ(r[1].off(), 0u);
  EXPECT_EQ(r[2].len(), 12u);
  EXPECT_EQ(r[2].off(), 28u);
  EXPECT_EQ(r[3].flags(), 0x0F);
  EXPECT_EQ(r[3].len(), 12u);
  EXPECT_EQ(r[3].off(), 28u);
}

TEST_F(PassThrough, BusyControllerOnTheOpeningRequest) {
  const struct {
    uint32_t status, count;
    uint32_t result;
    size_t headers, secondSleeps;
  } cases[] = {
      {0xC0, 3, 192, 3, 3},             // busy three times: 192 after three 1-second pauses
      {0xFF, 3, 255, 3, 3},             // failed three times: 255
      {0xC0, 2, 0, 3, 2},               // busy twice, then an id: the command runs
      {0x80, 0xFFFFFFFFu, 0x80, 3, 0},  // another status: asked again at once, three times, then returned
      {0x00, 0xFFFFFFFFu, 11, 3, 0},    // status 0 without an id: never success
  };
  canned("kivadm getversion", "version 1\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    clearJournal();
    mwFault("open_status", c.status);
    mwFault("open_count", c.count);
    std::string reply;
    EXPECT_EQ(process("kivadm getversion", reply), c.result);
    if (c.result == 0) {
      EXPECT_EQ(reply, "version 1\r\n");
    }
    std::vector<Seen> r = passThroughRequests(journal());
    size_t headers = 0;
    for (const auto& s : r) headers += s.op() == 0 && s.data.size() == 6 && s.data[5] == 0;
    EXPECT_EQ(headers, c.headers);
    EXPECT_EQ(sleeps(1000000), c.secondSleeps);
    if (c.result != 0) {
      EXPECT_EQ(r.size(), c.headers) << "nothing after the headers";
    }
    mwFault("open_count", 0);
  }
  // The file channel's first request is judged the same way.
  clearJournal();
  mwFault("open_status", 0xC0);
  mwFault("open_count", 3);
  Bytes file = binary(10);
  EXPECT_EQ(KcsPtSendFile(file.data(), 0, 10, nullptr), 192u);
  std::vector<Seen> r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].data.size(), 7u + 10u) << "a repeated first request carries the first chunk again";
  EXPECT_EQ(sleeps(1000000), 3u);
}

TEST_F(PassThrough, PollingWaitsAndGivesUp) {
  canned("kivadm slow", "done\r\n");
  mwFault("poll_busy", 5);
  std::string reply;
  EXPECT_EQ(process("kivadm slow", reply), 0u);
  EXPECT_EQ(reply, "done\r\n");
  EXPECT_EQ(sleeps(100000), 5u);

  // Failed polls pause a second each and go on.
  mwFault("poll_busy", 0);
  clearJournal();
  fault("raw 30 D2 01 transport 0 2");
  EXPECT_EQ(process("kivadm slow", reply), 0u);
  EXPECT_EQ(sleeps(1000000), 2u);

  // A reply that never gets ready: 1200 polls, then 11.
  clearJournal();
  mwFault("poll_busy", 5000);
  reply = "untouched";
  EXPECT_EQ(process("kivadm slow", reply), 11u);
  EXPECT_EQ(reply, "");
  size_t polls = 0;
  for (const auto& s : passThroughRequests(journal())) polls += s.op() == 1;
  EXPECT_EQ(polls, 1200u);
  EXPECT_EQ(sleeps(100000), 1200u);
}

TEST_F(PassThrough, CutTextsAndFilesAreNeverCommitted) {
  // "In progress" on the second of three chunks: 11, no poll, nothing runs.
  std::string command = pattern(70);
  canned(command, "ok\r\n");
  size_t before = log().size();
  mwFault("chunk_7e", 2);
  std::string reply;
  EXPECT_EQ(process(command, reply), 11u);
  std::vector<Seen> r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 3u);  // header and two chunks
  EXPECT_EQ(log().size(), before);
  // On the last chunk it only confirms the end.
  clearJournal();
  mwFault("chunk_7e", 3);
  EXPECT_EQ(process(command, reply), 0u);
  EXPECT_EQ(reply, "ok\r\n");

  // A key cut after its second continuation: no end of file, nothing stored.
  clearJournal();
  mwFault("chunk_7e", 2);
  Bytes key = binary(200);
  EXPECT_EQ(KcsPtSendFile(key.data(), KCS_PT_FILE_PRIVATE_KEY, 200, nullptr), 11u);
  r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 3u);
  for (const auto& s : r) EXPECT_EQ(s.flags() & 2, 0) << "no end of file";
  edit([](kivsim::State& s) {
    Bytes none;
    EXPECT_FALSE(kivsim::middlewareFile(s, 2, none));
  });
}

TEST_F(PassThrough, FailuresMidStreamAndOversizedAnnouncements) {
  // A reply read that fails on its third chunk keeps the bytes that came.
  std::string answer = pattern(100);
  canned("kivadm long", answer);
  mwFault("fail_after", 1 + 1 + 1 + 2);  // header, one text chunk, poll, two reply chunks
  std::vector<char> buf(KIV_MW_REPLY_BUFFER_SIZE, 0);
  EXPECT_EQ(KivMwProcessCmd("kivadm long", buf.data()), 11u);
  EXPECT_EQ(std::string(buf.data()), answer.substr(0, 59));

  // A reply announced longer than it is: the controller refuses the read past
  // its end and the command fails.
  mwFault("oversize", 3);
  std::string reply;
  EXPECT_EQ(process("kivadm long", reply), 11u);
  // The same for a file.
  edit([&](kivsim::State& s) { kivsim::middlewareSetFile(s, 0, binary(50)); });
  std::vector<uint8_t> back(100, 0);
  EXPECT_EQ(KcsPtReceiveFile(back.data(), 0, uint32_t(back.size()), nullptr), 11u);
  mwFault("oversize", 0);

  // A transport failure on any step is 11 at once.
  for (const char* plan :
       {"raw 30 D2 00 transport 0 1", "raw 30 D2 00 ioctl 1 1", "raw 30 D2 02 status 1 1", "raw 30 D2 02 length 4 1"}) {
    SCOPED_TRACE(plan);
    fault(plan);
    uint32_t rc =
        std::strstr(plan, " 02 ") ? KcsPtSendFile(back.data(), 0, 10, nullptr) : process("kivadm long", reply);
    EXPECT_EQ(rc, 11u);
    edit([](kivsim::State& s) { s.faults.clear(); });
  }
  // A reply chunk that comes back shorter than asked is a failure, not zeros.
  clearJournal();
  edit([](kivsim::State& s) {
    kivsim::Fault f;
    ASSERT_TRUE(kivsim::Fault::fromText("raw 30 D2 01 length 20 -1", f));
    s.faults.push_back(f);
  });
  EXPECT_EQ(process("kivadm long", reply), 11u);
}

TEST_F(PassThrough, CapacitiesAreNeverExceeded) {
  // A file announced longer than the buffer less one byte: 10, nothing written.
  edit([&](kivsim::State& s) { kivsim::middlewareSetFile(s, 6, binary(10)); });
  std::vector<uint8_t> back(10, 0xAA);
  EXPECT_EQ(KcsPtReceiveFile(back.data(), 6, 10, nullptr), 10u);
  EXPECT_EQ(back, Bytes(10, 0xAA));
  back.assign(11, 0xAA);
  EXPECT_EQ(KcsPtReceiveFile(back.data(), 6, 11, nullptr), 0u);
  EXPECT_EQ(Bytes(back.begin(), back.begin() + 10), binary(10));
  EXPECT_EQ(back[10], 0);

  // Slot 300 takes a reply up to its buffer less one byte and ends it there.
  std::string answer = pattern(600);
  canned("kivadm big", answer);
  std::vector<char> small(513, 'Z');
  EXPECT_EQ(g_pKivIpmi->KcsPtKivProcessCmd(g_pKivIpmi, "kivadm big", small.data(), 512), 0u);
  EXPECT_EQ(std::string(small.data()), answer.substr(0, 511));
  EXPECT_EQ(small[512], 'Z');
  // An empty reply is one blank.
  canned("kivadm empty", "");
  std::string reply;
  EXPECT_EQ(process("kivadm empty", reply), 0u);
  EXPECT_EQ(reply, " ");
  // Missing buffers.
  EXPECT_EQ(KivMwProcessCmd(nullptr, small.data()), 4u);
  EXPECT_EQ(KivMwProcessCmd("kivadm big", nullptr), 4u);
  EXPECT_EQ(KcsPtReceiveFile(nullptr, 6, 10, nullptr), 4u);
}

TEST_F(PassThrough, MiddlewareAvailability) {
  EXPECT_EQ(KivMwCheckAvail(), 0u);
  std::vector<Seen> r = passThroughRequests(journal());
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].data, (Bytes{0x03, 0x02}));
  EXPECT_EQ(countLines(journal(), "reqlen=4 rsplen=5 netfn=30 cmd=D2"), 1u);
  // The readiness test runs first.
  EXPECT_EQ(countLines(journal(), "typed QZHIPMGetSensorReading"), 1u);

  edit([](kivsim::State& s) { s.setU("id.middleware", 0); });
  uint32_t word = 7;
  EXPECT_EQ(g_pKivIpmi->KcsPtKivCheckMw(g_pKivIpmi, &word), 0u);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(KivMwCheckAvail(), 1u);
  // With the middleware off, commands fail.
  std::string reply;
  EXPECT_EQ(process("kivadm getversion", reply), 11u);

  edit([](kivsim::State& s) { s.setU("id.middleware", 1); });
  fault("raw 30 D2 03 transport 0 1");
  EXPECT_EQ(KivMwCheckAvail(), 1u);
  clearJournal();
  fault("typed 04 2D 70 cc C1 1");
  EXPECT_EQ(g_pKivIpmi->KcsPtKivCheckMw(g_pKivIpmi, &word), 11u);
  EXPECT_EQ(word, 1u);
  EXPECT_EQ(countLines(journal(), "cmd=D2"), 0u) << "no check without a ready controller";
  EXPECT_EQ(KivMwCheckAvail(), 0u);
}

TEST_F(PassThrough, TheDumpShowsHeaderFieldsOnly) {
  const std::string secret = "kivadm config -g cfgUserAdmin -o cfgUserAdminPassword Zq9SecretPw";
  canned(secret, "Reply-Confidential-Text\r\n");
  Bytes key(40, 0x5A);
  edit([&](kivsim::State& s) { kivsim::middlewareSetFile(s, 6, Bytes(45, 0x6B)); });
  TraceLogSetLevel(TRACE_LEVEL_ALL);
  TraceLogSetComponent(0xFFFFFFFFu);
  TraceLogSetTarget(TRACE_TARGET_STDOUT);
  EXPECT_EQ(KivMwSetDebug(), 0u);
  testing::internal::CaptureStdout();
  std::string reply;
  EXPECT_EQ(process(secret, reply), 0u);
  EXPECT_EQ(KcsPtSendFile(key.data(), 2, uint32_t(key.size()), nullptr), 0u);
  std::vector<uint8_t> back(100, 0);
  EXPECT_EQ(KcsPtReceiveFile(back.data(), 6, 100, nullptr), 0u);
  EXPECT_EQ(KivMwCheckAvail(), 0u);
  std::string out = testing::internal::GetCapturedStdout();
  TraceLogSetLevel(0);

  // Each dump block: netfn, command and the header fields, nothing more.
  std::vector<std::string> l = textLines(out);
  size_t blocks = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    bool request = l[i].find("Request data = ") != std::string::npos;
    bool response = l[i].find("Response data = ") != std::string::npos;
    if (!request && !response) continue;
    ++blocks;
    std::vector<unsigned> bytes;
    size_t j = i + 1;
    for (; j < l.size(); ++j) {
      size_t at = l[j].find("]:  ");
      if (at == std::string::npos || l[j].size() != at + 6) break;
      bytes.push_back(unsigned(std::stoul(l[j].substr(at + 4), nullptr, 16)));
    }
    ASSERT_GE(bytes.size(), 3u) << l[i];
    EXPECT_EQ(bytes[1], 0xD2u);
    unsigned op = request ? bytes[2] : 0;
    size_t limit = request ? (op == 2 ? 9 : op == 3 ? 4 : 8) : 10;
    EXPECT_LE(bytes.size(), limit) << l[i];
    i = j - 1;
  }
  EXPECT_GT(blocks, 20u);
  EXPECT_EQ(out.find("Zq9SecretPw"), std::string::npos);
  EXPECT_EQ(out.find("cfgUserAdmin"), std::string::npos);
  EXPECT_EQ(out.find("Confidential"), std::string::npos);
  EXPECT_EQ(out.find(" 5a\n"), std::string::npos) << "no key byte";
  EXPECT_EQ(out.find(" 6b\n"), std::string::npos) << "no file byte";
  EXPECT_NE(out.find("Checking the Kiv Middleware Availablility\n"), std::string::npos);
}

TEST_F(PassThrough, TheControlProgramSetsRepliesFilesAndFaults) {
  const std::string ctl = std::string(KIV_SIM_DIR) + "/kivsimctl --state '" + state_ + "' ";
  const std::string file = dir_ + "/server.csr";
  {
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("-----BEGIN CERTIFICATE REQUEST-----\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(std::system((ctl + "mw-reply 'kivadm getversion' 'Version 2\\r\\n'").c_str()), 0);
  ASSERT_EQ(std::system((ctl + "mw-file-put 6 '" + file + "'").c_str()), 0);
  ASSERT_EQ(std::system((ctl + "mw-fault poll_busy 2").c_str()), 0);
  EXPECT_NE(std::system((ctl + "mw-fault no_such_fault 1 2>/dev/null").c_str()), 0);
  std::string reply;
  EXPECT_EQ(process("kivadm getversion -f", reply), 0u);
  EXPECT_EQ(reply, "Version 2\r\n");
  EXPECT_EQ(sleeps(100000), 2u);
  std::vector<uint8_t> csr(32768, 0);
  EXPECT_EQ(KcsPtReceiveFile(csr.data(), KCS_PT_FILE_CSR, uint32_t(csr.size()), nullptr), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(csr.data()), "-----BEGIN CERTIFICATE REQUEST-----\n");
  // Unknown subcommands are answered as the front end expects.
  EXPECT_EQ(process("kivadm frobnicate", reply), 0u);
  EXPECT_NE(reply.find("Invalid subcommand specified"), std::string::npos) << reply;
  FILE* p = popen((ctl + "mw-log").c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[4096] = "";
  size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  EXPECT_EQ(std::string(buf, n), "20 kivadm getversion -f\n17 kivadm frobnicate\n");
}
