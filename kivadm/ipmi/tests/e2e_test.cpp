// The controller layer end to end: FwcoreInit loads the stand-in
// libqzhipm.so.9 (found on the library path) over the simulated controller;
// requests are checked in the controller's journal; sleeps are recorded by
// the preloaded sleep recorder.
#include "accessors/syscore.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/raw/ipmi_raw_requests.h"
#include "ipmi/table/ipmi_start.h"
#include "sim/controller/store.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs the probe program with its own library path and the sleep recorder
// preloaded, so each sleep returns at once and is journaled.
std::string runProbe(const std::string& libPath, const std::string& state, bool trace, const char* more = "") {
  // The library path decides which libqzhipm the probe loads, and KIV_SIM_STATE gives it the same
  // controller state and journal as the test. The text in more must bring its own leading blank,
  // as " -s" does. 2>&1 folds stderr into the pipe, so trace lines and results can be searched in
  // one string.
  std::string cmd = "LD_LIBRARY_PATH='" + libPath + "' KIV_SIM_STATE='" + state + "' LD_PRELOAD='" + KIV_SIM_DIR +
                    "/sleeprec/libkivsleeprec.so' " + KIV_TEST_DIR + "/kivipmi_probe" + (trace ? " -d" : "") + more +
                    " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A failed popen leaves p null: the loop and pclose are skipped, and the caller sees an empty
  // string.
  if (p) pclose(p);
  return out;
}

class Controller : public SimControllerTest {
 protected:
  Controller() : SimControllerTest("kivipmi") {}
  void SetUp() override {
    SimControllerTest::SetUp();
    // Both globals outlive a table, so a value from an earlier test in the same process would show
    // through. 0x26 differs from the 0x20 that an answered readiness test stores, so a test can
    // tell whether the answer was applied.
    g_kivTypeCode = 0;
    g_IpmiKivRSSA = 0x26;
  }
};

// The numbers are positions in KivIpmi, counted in pointers. Slot 289 is in neither set because it
// holds the private data pointer. 297 numbers here, 6 in kEmptySlots and slot 289 make 304 slots;
// a number listed twice collapses in the set and breaks that sum.
const std::set<size_t> kBuiltSlots = {
    150, 292, 293, 294, 295, 297, 298,
    // the standard IPMI areas: system interface, LAN, serial, SOL, users
    0, 1, 2, 3, 4, 5, 15, 16, 283, 284, 17, 18, 19, 20, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
    30, 31, 70, 71, 72, 73, 74, 75, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 76, 77, 90, 91, 92, 93, 94, 95, 96,
    97, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    // platform event filters and traps
    21, 22, 23, 24, 25, 26, 27, 28, 29, 48, 49, 50, 51, 52,
    // SEL and SDR access
    6, 7, 8, 9, 10, 11, 12, 13, 14,
    // settings groups, disable switches, access security, time zone
    98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
    121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,
    144, 145, 146, 147, 148, 149, 152, 154, 155, 158, 159, 160, 161, 162, 163, 164, 165, 279, 280, 281, 282, 285, 286,
    287, 288, 290, 291,
    // power statistics, cap, headroom, readings, power supplies, PCIe allocation
    204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248,
    // SD card and partitions
    249, 251, 252, 253, 254, 255, 257, 258, 259, 260, 261, 262, 263, 264, 265, 268, 269, 270, 271, 272, 273, 274, 275,
    276, 277, 278,
    // controller actions, firmware update status and rollback, POST result
    153, 156, 157, 174, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203,
    // controller and trace log caches
    168, 169, 170, 171, 172, 173,
    // certificates, keys, CSR and core dump
    167, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    // public SSH keys and sessions
    166, 189, 190, 296,
    // the pass-through channel
    299, 300, 301, 302, 303};
// A slot that gains a function must move from here to kBuiltSlots. The count of 298 expected from
// the probe is 304 less these 6, so it changes too.
const std::set<size_t> kEmptySlots = {69, 151, 250, 256, 266, 267};

}  // namespace

TEST_F(Controller, StartFillsEverySlot) {
  ASSERT_EQ(kBuiltSlots.size() + kEmptySlots.size() + 1, KIV_IPMI_SLOT_COUNT);
  start();
  void* slots[KIV_IPMI_SLOT_COUNT];
  // The copy relies on KivIpmi being pointer-sized members without padding, so that index i is
  // slot i. Copying bytes also avoids reading function pointers through an unrelated pointer type.
  std::memcpy(slots, g_pKivIpmi, sizeof slots);
  for (size_t i = 0; i < KIV_IPMI_SLOT_COUNT; ++i) {
    if (kEmptySlots.count(i)) {
      EXPECT_EQ(slots[i], nullptr) << i;
    } else if (i == 289) {
      EXPECT_EQ(slots[i], static_cast<void*>(g_pPrivateData));
    } else {
      EXPECT_NE(slots[i], nullptr) << i;
    }
  }
  EXPECT_EQ(g_pKivIpmi->pPrivateData->lanChannel, 1);
  EXPECT_EQ(FwcoreUninit(), 0u);
  EXPECT_EQ(g_pKivIpmi, nullptr);
  std::string j = journal();
  EXPECT_EQ(countLines(j, "unload unreleased=0"), 1u) << j;
  EXPECT_EQ(countLines(j, "cache "), 0u) << "no cache was attached, none detached";
}

namespace {
// What a registered filler saw when it ran.
struct FillerView {
  int calls = 0;
  bool ownSlotsFilled = false;
  // Starts at a value the filler cannot copy from a freshly reset g_kivTypeCode, so a 0 found
  // later was really written by the filler.
  uint16_t typeCode = 0xFFFF;
} g_fillerView;
void recordingFiller(KivIpmi* t) {
  ++g_fillerView.calls;
  g_fillerView.ownSlotsFilled = t->getKivStatus != nullptr && t->KcsPtSetDebug != nullptr;
  g_fillerView.typeCode = g_kivTypeCode;
}
}  // namespace

TEST_F(Controller, RegisteredFillersRunOnceBeforeTheReadinessTest) {
  EXPECT_EQ(KivIpmiAddSlotFiller(nullptr), 4u);
  // Registering the same filler again returns 0 but adds nothing, which the single call counted
  // after the start confirms. Null is refused with 4.
  EXPECT_EQ(KivIpmiAddSlotFiller(recordingFiller), 0u);
  EXPECT_EQ(KivIpmiAddSlotFiller(recordingFiller), 0u);  // kept once
  start();
  EXPECT_EQ(g_fillerView.calls, 1);
  EXPECT_TRUE(g_fillerView.ownSlotsFilled);
  // SetUp cleared g_kivTypeCode, so 0 seen inside the filler and 0x01 after the start place the
  // filler ahead of the readiness test, whose answer stores the code.
  EXPECT_EQ(g_fillerView.typeCode, 0u) << "the readiness test had not run yet";
  EXPECT_EQ(g_kivTypeCode, 0x01u) << "then it ran";
  EXPECT_NE(g_pKivIpmi->getKivIpv6Group, nullptr) << "the OEM layer's filler ran as well";
  EXPECT_EQ(FwcoreUninit(), 0u);
}

TEST_F(Controller, ControllerKindForEachTypeCode) {
  // Among these codes 0x81 alone gives kind 1, while the specific number tells the four known
  // codes apart. 0x42 belongs to no group and gives 0 for both.
  const struct {
    uint32_t code, kind, specific;
  } cases[] = {{0x81, 1, 1}, {0x8F, 0, 2}, {0x07, 0, 3}, {0x01, 0, 4}, {0x42, 0, 0}};
  for (const auto& c : cases) {
    // The code must be in the controller before start(), because the readiness test reads it
    // there, once per start. Five passes therefore leave five sensor requests in the journal.
    edit([&](kivsim::State& s) { s.setU("id.type_code", c.code); });
    start();
    EXPECT_EQ(g_kivTypeCode, c.code);
    EXPECT_EQ(getKivType(), c.kind) << c.code;
    EXPECT_EQ(getSpecificKivType(), c.specific) << c.code;
    EXPECT_EQ(g_IpmiKivRSSA, 0x20u);
    FwcoreUninit();
  }
  std::string j = journal();
  EXPECT_EQ(countLines(j, "typed QZHIPMGetSensorReading netfn=04 cmd=2D req=70 status=0"), 5u) << j;
}

TEST_F(Controller, ReadinessWithoutAnswerStillStarts) {
  // A plan names the call by netfn, command and request byte, then the failure, its value and a
  // count. With -1 it outlasts the start, so the direct getKivStatus call below fails too. The
  // word still receives 0x0F, because those bits are set whatever the answer.
  fault("typed 04 2D 70 cc C1 -1");
  start();
  EXPECT_EQ(getKivType(), 0u);
  EXPECT_EQ(getSpecificKivType(), 0u);
  EXPECT_EQ(g_IpmiKivRSSA, 0x26u);
  EXPECT_NE(g_pKivIpmi->getKivStatus, nullptr);
  uint32_t word = 0;
  EXPECT_EQ(g_pKivIpmi->getKivStatus(g_pKivIpmi, &word), 11u);
  EXPECT_EQ(word, 0x0Fu);
}

TEST_F(Controller, TypedCallsRetryTimeOutsWithOneSecondSleeps) {
  const std::string lib = std::string(KIV_SIM_DIR) + "/qzhipm";
  // A typed call has three retries. Attempts 1 to 3 time out and the fourth is answered: four
  // requests, three sleeps, and a count printed as 3, 2, 1. Checking the total of sleep lines as
  // well rules out waits of any other length.
  fault("typed 04 2D 70 timeout 0 3");  // three time-outs, then the answer
  std::string out = runProbe(lib, state_, true);
  EXPECT_NE(out.find("FwcoreInit=0 table=yes slots=298"), std::string::npos) << out;
  std::string j = journal();
  EXPECT_EQ(countLines(j, "typed QZHIPMGetSensorReading"), 4u) << j;
  EXPECT_EQ(countLines(j, "sleep us=1000000"), 3u) << j;
  EXPECT_EQ(countLines(j, "sleep "), 3u) << j;
  EXPECT_EQ(countLines(out, "IPMI Timeout occured. Retry count: "), 3u) << out;
  for (const char* n : {"Retry count: 3\n", "Retry count: 2\n", "Retry count: 1\n"})
    EXPECT_NE(out.find(n), std::string::npos) << n << out;

  clearJournal();
  fault("typed 04 2D 70 timeout 3 4");  // the short time-out status, four times: the start's test fails
  out = runProbe(lib, state_, true, " -s");
  EXPECT_NE(out.find("FwcoreInit=0 table=yes slots=298 type=0"), std::string::npos) << out;
  EXPECT_NE(out.find("KivIpmi::getKivStatus Return Code: 11 -- Command failed"), std::string::npos) << out;
  EXPECT_NE(out.find("QZHIPMGetSensorReading IPMI Completion Code: 0x03"), std::string::npos) << out;
  EXPECT_NE(out.find("Retry count: 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("getKivStatus=0"), std::string::npos) << out;  // the next test is answered
  j = journal();
  // The start uses up all four attempts, and a sleep follows the last one too, hence four sleeps
  // and a count that reaches 0. The fifth request is the probe's own test under -s, made when the
  // plan is spent.
  EXPECT_EQ(countLines(j, "typed QZHIPMGetSensorReading"), 4u + 1u) << j;
  EXPECT_EQ(countLines(j, "sleep us=1000000"), 4u) << j;
  EXPECT_EQ(countLines(j, "unload unreleased=0"), 1u) << j;
}

TEST_F(Controller, ChannelNumbersFromTheController) {
  // Channel 1 is removed, 3 and 5 become LAN (medium 04) and 6 becomes serial (05). The scan asks
  // seven channels and keeps the last match, so LAN ends as 5 and not 3. The serial query reuses
  // that scan, hence seven requests and not fourteen.
  edit([](kivsim::State& s) {
    s.set("chan.1", "-");
    s.set("chan.3", "04");
    s.set("chan.5", "04");
    s.set("chan.6", "05");
  });
  start();
  uint8_t lan = 0, serial = 0;
  EXPECT_EQ(getLanChanNumb(g_pPrivateData, &lan), 0u);
  EXPECT_EQ(getSerialChanNumb(g_pPrivateData, &serial), 0u);
  EXPECT_EQ(lan, 5);
  EXPECT_EQ(serial, 6);
  EXPECT_EQ(countLines(journal(), "typed QZHIPMGetChannelInfo"), 7u);
  FwcoreUninit();
  EXPECT_EQ(countLines(journal(), "unload unreleased=0"), 1u);
}

TEST_F(Controller, RawRequestBytesInTheJournal) {
  start();
  // The start's own readiness request has to go, or the three sensor readings counted at the end
  // would be four.
  clearJournal();
  KivIpmi* t = g_pKivIpmi;
  uint8_t mac[6] = {};
  EXPECT_EQ(getChassisAssignedMACAddress(t, mac), 0u);
  EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6), (std::vector<uint8_t>{0x00, 0x1E, 0xC9, 0xAA, 0xBB, 0xCC}));
  uint8_t b = 0;
  EXPECT_EQ(t->getKivSensorRedundancyStatus(t, 1, &b), 0u);
  EXPECT_EQ(b, 0x01);
  EXPECT_EQ(t->getKivSensorRedundancyCap(t, 1, &b), 0u);
  EXPECT_EQ(b, 0x03);
  EXPECT_EQ(t->setKivSensorRedundancyPolicy(t, 1, 0x01), 0u);
  EXPECT_EQ(t->getKivSensorRedundancyPolicy(t, 1, &b), 0u);
  EXPECT_EQ(b, 0x01);
  uint8_t count = 0, list[256] = {};
  EXPECT_EQ(getMacAddress(t, &count, list), 0u);
  // Six 8-byte entries (flags, port, address), read in three blocks.
  EXPECT_EQ(count, 48);
  EXPECT_EQ(std::vector<uint8_t>(list, list + 8),
            (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x1E, 0xC9, 0x4A, 0x10, 0x20}));
  // Offsets follow the 8-byte entries, counted from 0: 9 is the port of entry 1, 32 the flags of
  // entry 4 and 47 the last address byte of entry 5. The count is therefore in bytes, not entries.
  EXPECT_EQ(list[9], 0x01);
  EXPECT_EQ(list[32], 0x10) << "an iSCSI entry";
  EXPECT_EQ(list[47], 0x23);
  EXPECT_EQ(list[48], 0x00) << "nothing past the list";
  const uint8_t flags[5] = {0x80, 0x08, 0x00, 0x00, 0x00};
  EXPECT_EQ(setBootFlags(t, flags), 0u);
  uint8_t back[5] = {};
  EXPECT_EQ(getBootFlags(t, back), 0u);
  EXPECT_EQ(std::memcmp(back, flags, 5), 0);
  EXPECT_EQ(setBootFlagsClearOverride(t, 0x1F), 0u);
  b = 0;
  EXPECT_EQ(t->getLOMStatus(t, &b), 0u);
  EXPECT_EQ(b, 0x01);
  // The byte is input and output at once: its value goes out as the first request byte (00, then
  // 03 in the journal) and the answer overwrites it, so it is set again before the second call.
  b = 3;
  EXPECT_EQ(t->getLOMStatus(t, &b), 0u);
  EXPECT_EQ(b, 0x01);
  EXPECT_EQ(t->getNicSelection(t, &b), 0u);
  EXPECT_EQ(b, 0x02);

  std::string j = journal();
  // reqlen includes netfn and command, so it is two more than the bytes after req=: 058008000000
  // is six bytes and reqlen is 8. The blank ending each string closes the byte list; without it, a
  // longer request with the same first bytes would match too.
  const char* expected[] = {
      "reqlen=3 rsplen=35 netfn=30 cmd=C9 ret=1 cc=00 recv=35 req=01 ",
      "reqlen=3 rsplen=8 netfn=04 cmd=2D ret=1 cc=00 recv=8 req=74 ",
      "reqlen=6 rsplen=9 netfn=06 cmd=59 ret=1 cc=00 recv=9 req=00FE0000 ",
      "reqlen=8 rsplen=3 netfn=06 cmd=58 ret=1 cc=00 recv=3 req=FE0001000000 ",
      "reqlen=8 rsplen=5 netfn=06 cmd=59 ret=1 cc=00 recv=5 req=00DA00000000 ",
      "reqlen=8 rsplen=32 netfn=06 cmd=59 ret=1 cc=00 recv=20 req=00DA00000010 ",
      "reqlen=8 rsplen=3 netfn=00 cmd=08 ret=1 cc=00 recv=3 req=058008000000 ",
      "reqlen=5 rsplen=10 netfn=00 cmd=09 ret=1 cc=00 recv=10 req=050000 ",
      "reqlen=4 rsplen=3 netfn=00 cmd=08 ret=1 cc=00 recv=3 req=031F ",
      "reqlen=5 rsplen=6 netfn=30 cmd=C1 ret=1 cc=00 recv=6 req=000000 ",
      "reqlen=5 rsplen=6 netfn=30 cmd=C1 ret=1 cc=00 recv=6 req=030000 ",
      "reqlen=2 rsplen=5 netfn=30 cmd=25 ret=1 cc=00 recv=5 req= ",
  };
  for (const char* e : expected) {
    size_t want = std::strstr(e, "req=00FE0000") ? 2 : 1;  // capabilities and policy read the same parameter
    EXPECT_EQ(countLines(j, e), want) << e << "\n" << j;
  }
  // Equal counts mean that no raw request left with another type, address or channel.
  EXPECT_EQ(countLines(j, "raw type=11 rssa=20 chan=0"), countLines(j, "raw "));
  EXPECT_EQ(countLines(j, "refused"), 0u) << j;
  // The LOM and NIC reads ran the readiness test first.
  EXPECT_EQ(countLines(j, "typed QZHIPMGetSensorReading"), 3u) << j;
  edit([](kivsim::State& s) {
    EXPECT_EQ(s.getU("boot.clear_override"), 0x1Fu);
    EXPECT_EQ(s.getU("psu.policy"), 0x01u);
  });
}

TEST_F(Controller, RawErrorRoadsAreNeverRetried) {
  start();
  KivIpmi* t = g_pKivIpmi;
  // Each plan strikes once, so a retry would be answered and the call would return 0. Status 11
  // with one C9 request and no sleep shows that the first failure is final, time-outs included,
  // unlike for typed calls.
  const struct {
    const char* plan;
    const char* match;
  } cases[] = {
      {"raw 30 C9 - transport 0 1", "cmd=C9"}, {"raw 30 C9 - cc C3 1", "cmd=C9"},
      {"raw 30 C9 - status 1 1", "cmd=C9"},    {"raw 30 C9 - ioctl 1 1", "cmd=C9"},
      {"raw 30 C9 - length 6 1", "cmd=C9"},    {"raw 30 C9 - timeout 0 1", "cmd=C9"},
  };
  for (const auto& c : cases) {
    clearJournal();
    fault(c.plan);
    // The nines show that a failed read leaves the caller's buffer alone.
    uint8_t mac[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(getChassisAssignedMACAddress(t, mac), 11u) << c.plan;
    EXPECT_EQ(mac[0], 9) << c.plan;
    std::string j = journal();
    EXPECT_EQ(countLines(j, c.match), 1u) << c.plan << "\n" << j;
    EXPECT_EQ(countLines(j, "sleep "), 0u) << c.plan;
  }
  // The controller refuses a policy it does not offer, and a controller
  // without the parameter answers 80h: both are failures of the set.
  uint8_t b = 0;
  EXPECT_EQ(t->setKivSensorRedundancyPolicy(t, 1, 0x04), 11u);
  edit([](kivsim::State& s) { s.setU("psu.supported", 0); });
  EXPECT_EQ(t->setKivSensorRedundancyPolicy(t, 1, 0x01), 11u);
  // For this read the same 80h is not a failure: the call returns 0 and hands the code on in the
  // out byte.
  EXPECT_EQ(t->getKivSensorRedundancyCap(t, 1, &b), 0u);
  EXPECT_EQ(b, 0x80);
  // A readiness failure stops the NIC selection before its request.
  clearJournal();
  fault("typed 04 2D 70 cc FF 1");
  EXPECT_EQ(t->getNicSelection(t, &b), 11u);
  EXPECT_EQ(countLines(journal(), "cmd=25"), 0u);
}

TEST_F(Controller, MissingLibraryPrintsTheNoteOnceAndStartFails) {
  std::string out = runProbe(dir_, state_, false);
  // The table exists even though the start failed, with all its slots empty, so FwcoreUninit is
  // still needed to drop it.
  EXPECT_NE(out.find("FwcoreInit=23 table=yes slots=0"), std::string::npos) << out;
  EXPECT_NE(out.find("FwcoreUninit=0 table=no"), std::string::npos) << out;
  size_t first = out.find("IMPORTANT NOTE!");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("IMPORTANT NOTE!", first + 1), std::string::npos) << out;
  EXPECT_NE(out.find("\n\nIMPORTANT NOTE!\nThe KIV is unable to communicate with the BMC. This condition may\n"
                     "occur because of (1) no BMC is present, (2) missing or disfunctional\n"
                     "IPMI-related software components. Many KIV features depend on BMC\n"
                     "connectivity in order to work properly, and you may see failures\n"
                     "as a result.\n"),
            std::string::npos)
      << out;
}

TEST_F(Controller, MissingNamesAreReportedInResolutionOrder) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"qzhipm-no-retry", "QZHIPMCommandRetry"},
      {"qzhipm-no-alert-command", "QZHIPMAlertImmediate"},
  };
  for (const auto& c : cases) {
    // One unresolved name is enough to fail the start with 23, the same status as having no
    // library at all, and no slot is filled. Trace is on because the loadKordi line is looked for
    // in it.
    std::string out = runProbe(std::string(KIV_SIM_DIR) + "/" + c.folder, state_, true);
    EXPECT_NE(out.find("FwcoreInit=23 table=yes slots=0"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string("loadKordi: Failed to load symbol: ") + c.name + "\n"), std::string::npos) << out;
    EXPECT_EQ(countLines(out, "Failed to load symbol"), 1u) << out;
    EXPECT_NE(out.find("IMPORTANT NOTE!"), std::string::npos) << out;
  }
  // With the real stand-in the same probe starts.
  std::string out = runProbe(std::string(KIV_SIM_DIR) + "/qzhipm", state_, false);
  EXPECT_NE(out.find("FwcoreInit=0 table=yes slots=298 type=0"), std::string::npos) << out;
  EXPECT_EQ(out.find("IMPORTANT NOTE!"), std::string::npos) << out;
}
