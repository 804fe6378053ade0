// The power and SD card operations end to end: the controller interface
// started with the stand-in libqzhipm.so.9 over the simulated controller.
#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"
#include "oem/kivpowersd.h"
#include "sim/controller/store.h"
#include "../../ipmi/tests/sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs the power and SD card operations against simulated controller state and checks the values,
// the status words and the journal of requests. A test writes keys such as "power.base" through
// set(), calls start() for a fresh interface, then calls operations through the table and may
// change keys between calls. SD operations report on two channels: the return value says whether
// the exchange worked, and the status word carries the card's own answer, so many refusals below
// come with a return of 0. Some simulated readings move with each request, which makes the order
// and number of calls part of the expected values.
class Sim : public SimControllerTest {
 protected:
  Sim() : SimControllerTest("kivpwr") {}
  void set(const std::string& key, uint32_t v) {
    // The session lasts only for this one call, so a test can change a key between two operations
    // and the next one sees the new value.
    kivsim::Session s(state_);
    s.state().setU(key, v);
  }
  void setText(const std::string& key, const std::string& v) {
    kivsim::Session s(state_);
    s.state().set(key, v);
  }
  uint32_t get(const std::string& key) {
    kivsim::Session s(state_);
    return s.state().getU(key);
  }
  // Every start is a fresh one.
  void start() { restart(); }
};

}  // namespace

TEST_F(Sim, StatisticsFollowTheClockTheTestSets) {
  set("power.clock", 1700000000);
  set("power.base", 250);
  start();
  uint16_t w = 0;
  uint32_t when = 0;
  ASSERT_EQ(t()->getKivPowerGetLastMinAvg(t(), &w), 0u);
  EXPECT_EQ(w, 250);
  ASSERT_EQ(t()->getKivPowerGetLastWeekAvg(t(), &w), 0u);
  // The simulated figures are fixed distances from the base of 250: the week's average is 3 above,
  // the hour's maximum 20 above and the day's minimum 35 below.
  EXPECT_EQ(w, 253);
  ASSERT_EQ(t()->getKivPowerGetLastHourMaxPower(t(), &w), 0u);
  EXPECT_EQ(w, 270);
  ASSERT_EQ(t()->getKivPowerGetLastDayMinPower(t(), &w), 0u);
  EXPECT_EQ(w, 215);
  ASSERT_EQ(t()->getKivPowerGetLastHourMaxTime(t(), &when), 0u);
  EXPECT_EQ(when, 1700000000u - 600);
  ASSERT_EQ(t()->getKivPowerGetLastWeekMinTime(t(), &when), 0u);
  // 300000 seconds is about three and a half days, so the moment falls inside the week it belongs
  // to.
  EXPECT_EQ(when, 1700000000u - 300000);
  set("power.clock", 1800000000);
  ASSERT_EQ(t()->getKivPowerGetLastHourMaxTime(t(), &when), 0u);
  EXPECT_EQ(when, 1800000000u - 600) << "read afresh, nothing cached";
}

TEST_F(Sim, CapWithinItsLimitsIsSetAndJournaled) {
  start();
  uint16_t min = 0, max = 0, cap = 0;
  ASSERT_EQ(t()->getKivPowerGroupMin(t(), &min), 0u);
  ASSERT_EQ(t()->getKivPowerGroupMax(t(), &max), 0u);
  ASSERT_EQ(t()->getKivPowerGroupCapWatts(t(), &cap), 0u);
  EXPECT_EQ(min, 150);
  EXPECT_EQ(max, 600);
  EXPECT_EQ(cap, 400);
  clearJournal();
  // 0x01F4 is 500, inside the limits of 150 and 600. It travels low byte first after the selector
  // EA, which gives the EAF401 looked for in the journal.
  EXPECT_EQ(t()->setKivPowerGroupCapWatts(t(), 0x01F4), 0u);
  EXPECT_EQ(t()->enableKivPowerGroupCap(t(), 1), 0u);
  std::string j = journal();
  EXPECT_EQ(countLines(j, "netfn=06 cmd=58 ret=1 cc=00"), 1u) << j;
  EXPECT_EQ(countLines(j, "req=EAF401"), 1u) << j;
  // In the two request bytes 0001 the first is the set form and the second is the switch, here on.
  EXPECT_EQ(countLines(j, "netfn=30 cmd=BA ret=1 cc=00 recv=3 req=0001"), 1u) << j;
  ASSERT_EQ(t()->getKivPowerGroupCapWatts(t(), &cap), 0u);
  EXPECT_EQ(cap, 500);
  uint8_t on = 0;
  ASSERT_EQ(t()->getKivPowerGroupEnabled(t(), &on), 0u);
  EXPECT_EQ(on, 1);
  // Outside the limits the controller refuses: a failed single request.
  EXPECT_EQ(t()->setKivPowerGroupCapWatts(t(), 100), 1u);
  // 601 is one above the maximum and 100 is below the minimum, so both ends of the range are
  // tested; the stored cap must stay at 500.
  EXPECT_EQ(t()->setKivPowerGroupCapWatts(t(), 601), 1u);
  ASSERT_EQ(t()->getKivPowerGroupCapWatts(t(), &cap), 0u);
  EXPECT_EQ(cap, 500);
  clearJournal();
  // A cap of 0 reports success without sending a request, so the journal is cleared first to show
  // that no set command follows.
  EXPECT_EQ(t()->setKivPowerGroupCapWatts(t(), 0), 0u);
  EXPECT_EQ(countLines(journal(), "cmd=58"), 0u);
  EXPECT_EQ(t()->enableKivPowerGroupCap(t(), 0), 0u);
  ASSERT_EQ(t()->getKivPowerGroupEnabled(t(), &on), 0u);
  EXPECT_EQ(on, 0);
}

TEST_F(Sim, PresentReadingsMovePerRequestAndTheSupplyScanSkipsRefusals) {
  set("power.base", 300);
  start();
  uint16_t a = 0, b = 0, amps = 0;
  ASSERT_EQ(t()->getKivPowerGroupConsumption(t(), &a), 0u);
  ASSERT_EQ(t()->getKivPowerGroupConsumption(t(), &b), 0u);
  // Each answered request adds 3 to the base of 300. The refusal from instance 0 does not count,
  // or the first reading would be 306.
  EXPECT_EQ(a, 303);
  EXPECT_EQ(b, 306);
  clearJournal();
  ASSERT_EQ(t()->getKivPowerActualAmperage(t(), &amps), 0u);
  // This is the third answered request, so the power is 309 and the integer division 3090 / 120
  // gives 25.
  EXPECT_EQ(amps, 309 * 10 / 120);
  std::string j = journal();
  EXPECT_EQ(countLines(j, "cmd=B3 ret=1 cc=CB"), 1u) << "instance 0 refuses by default\n" << j;
  EXPECT_EQ(countLines(j, "cmd=B3 ret=1 cc=00"), 1u) << j;
  // Supply 1 refuses: the power available comes from supply 2.
  set("power.psu.1.cc", 0xD5);
  set("power.psu.2.max_in", 1400);
  uint16_t avail = 7;
  ASSERT_EQ(t()->getKivPowerGroupAvailable(t(), &avail), 0u);
  EXPECT_EQ(avail, 1400);
  // No supply answers: the headroom and readings give 0, the clears 1.
  for (int n = 0; n <= 8; ++n) set("power.psu." + std::to_string(n) + ".cc", 0xCB);
  // The two reads fail differently: the available power leaves the caller's 7 in place, while the
  // cumulative reading below overwrites its 5 with 0. Both still return 0, so the status alone
  // does not tell a caller that no supply answered.
  avail = 7;
  EXPECT_EQ(t()->getKivPowerGroupAvailable(t(), &avail), 0u);
  EXPECT_EQ(avail, 7);
  uint32_t cumul = 5;
  EXPECT_EQ(t()->getKivPowerCumulPower(t(), &cumul), 0u);
  EXPECT_EQ(cumul, 0u);
  EXPECT_EQ(t()->clearKivPowerData(t(), 1), 1u);
}

TEST_F(Sim, ClearsResetTheReadingsAndPowerStateIsTheChassisState) {
  set("power.clock", 1750000000);
  start();
  uint32_t cumul = 0, since = 0, peakAt = 0;
  ASSERT_EQ(t()->getKivPowerCumulPower(t(), &cumul), 0u);
  EXPECT_EQ(cumul, 0x12345u);
  ASSERT_EQ(t()->setKivPowerCumulPowerClear(t(), 1), 0u);
  ASSERT_EQ(t()->getKivPowerCumulPower(t(), &cumul), 0u);
  ASSERT_EQ(t()->getKivPowerCumulPowTimeStamp(t(), &since), 0u);
  EXPECT_EQ(cumul, 0u);
  // The clear restarts the count and stamps it with the controller's clock, not the host's.
  EXPECT_EQ(since, 1750000000u);
  set("power.clock", 1750000100);
  ASSERT_EQ(t()->setPowerPeakPowerClear(t(), 1), 0u);
  ASSERT_EQ(t()->getKivPowerGroupPeakTime(t(), &peakAt), 0u);
  // The clock was moved on by 100 seconds, so this stamp cannot be confused with the one from the
  // cumulative clear.
  EXPECT_EQ(peakAt, 1750000100u);
  uint16_t inst = 0, peak = 0;
  ASSERT_EQ(t()->getKivPowerGetInstHeadroom(t(), &inst), 0u);
  ASSERT_EQ(t()->getKivPowerGetPeakHeadroom(t(), &peak), 0u);
  // Only a positive value is required; the exact headroom is not fixed by this test.
  EXPECT_GT(inst, 0);
  EXPECT_GT(peak, 0);

  // 9 is neither on nor off, so a read that writes nothing would show.
  uint8_t state = 9;
  ASSERT_EQ(t()->getKivPowerGroupStatus(t(), &state), 0u);
  EXPECT_EQ(state, 1);
  ASSERT_EQ(t()->executeChassisCtrl(t(), 0), 0u);  // power down
  ASSERT_EQ(t()->getKivPowerGroupStatus(t(), &state), 0u);
  EXPECT_EQ(state, 0);
}

TEST_F(Sim, PowerSupplyInformationPerSupply) {
  setText("power.psu.2.fw", "12345678");
  set("power.psu.2.type", 1);
  set("power.psu.2.max_out", 750);
  set("power.psu.2.status", 0x09);
  start();
  char fw[9];
  std::memset(fw, 'x', sizeof fw);
  ASSERT_EQ(t()->getKivPowerSupplyFwVer(t(), 2, fw), 0u);
  EXPECT_EQ(std::string(fw, 8), "12345678");
  // The version is eight characters with no terminator, so a caller must bound its length, as the
  // string built above does.
  EXPECT_EQ(fw[8], 'x');
  uint16_t type = 0, out = 0;
  uint8_t status = 0;
  ASSERT_EQ(t()->getKivPowerSupplyType(t(), 2, &type), 0u);
  ASSERT_EQ(t()->getKivPowerSupplyMaxOpPower(t(), 2, &out), 0u);
  ASSERT_EQ(t()->getKivPowerSupplyStatus(t(), 2, &status), 0u);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(out, 750);
  EXPECT_EQ(status, 0x09);
  // Supply 5 is absent: 0 and an empty text, result 0.
  ASSERT_EQ(t()->getKivPowerSupplyFwVer(t(), 5, fw), 0u);
  // The buffer held "12345678" from supply 2, so the zero shows that the failed read emptied the
  // old text.
  EXPECT_EQ(fw[0], '\0');
  ASSERT_EQ(t()->getKivPowerSupplyMaxOpPower(t(), 5, &out), 0u);
  EXPECT_EQ(out, 0);
}

namespace {

// Six zero bytes stand for a blank label when the boot partition is chosen by index.
const char kNoLabel[6] = {0};

// Pads or cuts the text to exactly six bytes. "BOOT1" gains one zero and "OSBOOT" fills the field
// with no zero inside it. Where a call uses data() of the temporary directly, the string lives
// until that call has returned.
std::string label6(const char* text) {
  std::string l(text);
  l.resize(6, '\0');
  return l;
}

}  // namespace

TEST_F(Sim, InitialisingTheCardReportsProgressToCompletion) {
  set("sd.initialised", 0);
  start();
  uint32_t v = 9, st = 9;
  ASSERT_EQ(t()->getKivTapvolSDInitialized(t(), &v, &st), 0u);
  EXPECT_EQ(v, 0u);
  uint16_t mask = 0;
  ASSERT_EQ(t()->getKivTapvolPartitionIndexInfo(t(), &mask, &st), 0u);
  EXPECT_EQ(st, 0x00070000u) << "not initialised";
  // The value 2 starts the initialisation; the operation takes it by pointer, hence the variable.
  uint32_t two = 2;
  ASSERT_EQ(t()->setKivTapvolSDEnable(t(), &two, &st), 0u);
  EXPECT_EQ(st, 0u);
  std::vector<int> seen;
  TapvolStatusEntry e{};
  // Each status read moves the simulated work on by 25 points, so four reads finish it. The limit
  // of ten keeps a stuck percentage from looping forever.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(t()->getKivTapvolSDStatus(t(), &e, &st), 0u);
    seen.push_back(e.percent);
    EXPECT_EQ(e.operation, 0x01);
    // Leaves before the checks for work in progress, because the finished entry has status 0
    // instead of 26.
    if (e.percent == 100) break;
    EXPECT_EQ(e.status, 26);
    // The card's status sits in the third byte of the word: 26 is 0x1A, which gives 0x001A0000.
    EXPECT_EQ(st, 0x001A0000u);
  }
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(e.status, 0);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(t()->getKivTapvolSDInitialized(t(), &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(t()->getKivTapvolSDAvailableSize(t(), &v, &st), 0u);
  EXPECT_EQ(v, 0x7A0u);
}

TEST_F(Sim, PartitionsAreCreatedListedAttachedAndDeleted) {
  start();
  uint32_t st = 0;
  // Format 4 and size 512 given here are read back further down.
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 1, label6("BOOT1").data(), 1, 4, 1, 512, &st), 0u);
  EXPECT_EQ(st, 0u);
  // While partition 1 is being made the card refuses another long operation: busy.
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 2, label6("DATA").data(), 0, 0, 0, 64, &st), 0u);
  EXPECT_EQ(st, 0x00020000u);
  TapvolStatusEntry e{};
  // Four reads take the creation from 25 to 100 percent; until then the card would answer the next
  // create with busy.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(t()->getKivTapvolPartitionStatusIndex(t(), &e, 1, &st), 0u);
  EXPECT_EQ(e.percent, 100);
  EXPECT_EQ(e.operation, 0x20);
  EXPECT_EQ(e.index, 1);
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 2, label6("BOOT1").data(), 0, 0, 0, 64, &st), 0u);
  EXPECT_EQ(st, 0x000E0000u) << "duplicate label";
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 2, label6("BIG").data(), 0, 0, 0, 100000, &st), 0u);
  EXPECT_EQ(st, 0x00090000u) << "no space";
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 16, label6("DATA").data(), 2, 2, 0, 64, &st), 0u);
  EXPECT_EQ(st, 0u);

  uint16_t mask = 0;
  ASSERT_EQ(t()->getKivTapvolPartitionIndexInfo(t(), &mask, &st), 0u);
  // Partition n owns bit n - 1, so partitions 1 and 16 give 0x0001 | 0x8000. Attach, detach and
  // delete take masks of the same form.
  EXPECT_EQ(mask, 0x8001);
  uint32_t v = 0;
  ASSERT_EQ(t()->getTapvolPartitionSize(t(), 1, &v, &st), 0u);
  EXPECT_EQ(v, 512u);
  ASSERT_EQ(t()->getTapvolPartitionEmulationType(t(), 1, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(t()->getTapvolPartitionFormatType(t(), 1, &v, &st), 0u);
  EXPECT_EQ(v, 4u);
  ASSERT_EQ(t()->getTapvolPartitionAccessType(t(), 1, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  char l[6];
  ASSERT_EQ(t()->getTapvolPartitionOSVolLabel(t(), 16, l, &st), 0u);
  EXPECT_EQ(std::string(l, 6), label6("DATA"));
  ASSERT_EQ(t()->getTapvolPartitionSize(t(), 5, &v, &st), 0u);
  EXPECT_EQ(st, 0x00080000u) << "no such partition";

  ASSERT_EQ(t()->setTapvolPartitionAttach(t(), 0x8000, &st), 0u);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(t()->getTapvolPartitionAttachState(t(), 16, &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  ASSERT_EQ(t()->setTapvolPartitionDetach(t(), 0x8000, &st), 0u);
  ASSERT_EQ(t()->getTapvolPartitionAttachState(t(), 16, &v, &st), 0u);
  EXPECT_EQ(v, 0u);
  uint16_t one = 0x0001;
  // The mask goes in by pointer and selects partition 1, whose access type changes from 1 to 0.
  ASSERT_EQ(t()->setTapvolPartitionAccessType(t(), 0, &one, &st), 0u);
  ASSERT_EQ(t()->getTapvolPartitionAccessType(t(), 1, &v, &st), 0u);
  EXPECT_EQ(v, 0u);

  TapvolStatusEntry all[16];
  // The fill makes sure that entries of partitions which do not exist are written too.
  std::memset(all, 0xCD, sizeof all);
  ASSERT_EQ(t()->getKivTapvolPartitionStatus(t(), all, &st), 0u);
  // Entry i describes partition i + 1, so partition 16 is in the last of the sixteen.
  EXPECT_EQ(all[15].index, 16);
  EXPECT_EQ(all[15].operation, 0x13);
  EXPECT_EQ(all[4].index, 5);
  EXPECT_EQ(all[4].status, 8) << "partition 5 does not exist";
  // A missing partition shows only in its own entry; the status word of the whole scan stays 0.
  EXPECT_EQ(st, 0u);

  ASSERT_EQ(t()->TapvolPartitionDelete(t(), 0x0001, &st), 0u);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(t()->getKivTapvolPartitionIndexInfo(t(), &mask, &st), 0u);
  EXPECT_EQ(mask, 0x8000);
  ASSERT_EQ(t()->TapvolPartitionDelete(t(), 0x0001, &st), 0u);
  // Deleting a partition that is already gone gives the same card status as reading one that never
  // existed.
  EXPECT_EQ(st, 0x00080000u);
}

TEST_F(Sim, BootPartitionByLabelOrIndexAndItsReset) {
  start();
  uint32_t st = 0;
  ASSERT_EQ(t()->TapvolPartitionCreate(t(), 3, label6("OSBOOT").data(), 1, 0, 1, 100, &st), 0u);
  set("sd.pct.3", 100);
  uint32_t zero = 0, index = 0;
  std::string want = label6("OSBOOT");
  // Index 0 makes the label decide. The partition was marked 100 percent complete through its key,
  // so no status reads are needed first.
  ASSERT_EQ(t()->setKivTapvolSDBootPartition(t(), &zero, reinterpret_cast<const uint8_t*>(want.data()), &st), 0u);
  EXPECT_EQ(st, 0u);
  uint8_t label[8] = {0};
  ASSERT_EQ(t()->getKivTapvolSDBootPartition(t(), &index, label, &st), 0u);
  EXPECT_EQ(index, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(label), 6), want);
  std::string other = label6("NONE");
  ASSERT_EQ(t()->setKivTapvolSDBootPartition(t(), &zero, reinterpret_cast<const uint8_t*>(other.data()), &st), 0u);
  EXPECT_EQ(st, 0x00080000u);
  // The reset is a plain function and not a slot in the table; afterwards the boot index reads 0.
  ASSERT_EQ(setKivTapvolSDResetBootDevice(t(), &st), 0u);
  EXPECT_EQ(st, 0u);
  ASSERT_EQ(t()->getKivTapvolSDBootPartition(t(), &index, label, &st), 0u);
  EXPECT_EQ(index, 0u);
  uint32_t three = 3;
  // With a nonzero index the partition is found by number, and the label is left blank.
  ASSERT_EQ(t()->setKivTapvolSDBootPartition(t(), &three, reinterpret_cast<const uint8_t*>(kNoLabel), &st), 0u);
  ASSERT_EQ(t()->getKivTapvolSDBootPartition(t(), &index, label, &st), 0u);
  EXPECT_EQ(index, 3u);
}

TEST_F(Sim, CardRefusalsTravelInTheStatusWord) {
  start();
  uint32_t v = 0x77, st = 0;
  set("sd.cc", 0x81);
  ASSERT_EQ(t()->getKivTapvolSDPresent(t(), &v, &st), 0u);
  // A completion code appears in the lowest byte, while the card's own states are two bytes
  // higher, such as 0x00040000 below. The two kinds can therefore be told apart in one word.
  EXPECT_EQ(st, 0x00000081u);
  EXPECT_EQ(v, 0x77u) << "a refusal writes no value";
  set("sd.cc", 0);
  set("sd.enabled", 0);
  uint16_t mask = 0;
  ASSERT_EQ(t()->getKivTapvolPartitionIndexInfo(t(), &mask, &st), 0u);
  EXPECT_EQ(st, 0x00040000u);
  uint32_t one = 1;
  ASSERT_EQ(t()->setKivTapvolSDEnable(t(), &one, &st), 0u);
  ASSERT_EQ(t()->getKivTapvolSDEnabled(t(), &v, &st), 0u);
  EXPECT_EQ(v, 1u);
  set("sd.present", 0);
  ASSERT_EQ(t()->getKivTapvolSDPresent(t(), &v, &st), 0u);
  // Unlike the refusal above, an absent card still writes its value, 0, along with a nonzero
  // status.
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(st, 0x00010000u);
}
