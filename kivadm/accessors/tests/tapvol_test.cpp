// SD card and partition accessors over in-process SD slots: card texts by
// status word, flags, status rows, the partition texts, list and status.
#include "accessors/tapvol.h"
#include "oem/kivpowersd.h"
#include "services_double.h"

#include <functional>
#include <map>
#include <set>

namespace {

using namespace svcdouble;

// What one slot answers: the value and the status word. The defaults are zero, so a slot or
// partition that a test leaves unset answers value 0 with an accepted status. The call's return
// code is separate and comes from g_failing or g_failAfter.
struct Answer {
  uint32_t value = 0;
  uint32_t status = 0;
};
std::map<int, Answer> g_card;                  // by slot
std::map<std::pair<int, int>, Answer> g_part;  // by slot and partition
std::map<int, std::string> g_labels;
// Slots whose handlers return an error code, for those handlers that look here. Tests assign a
// whole set, so `g_failing = {263}` also drops the slots that failed before.
std::set<int> g_failing;
std::vector<uint32_t> g_requests;
// One text per partition write in call order, so a single comparison proves both what was sent and
// that refused input sent nothing.
std::vector<std::string> g_calls;
uint16_t g_presence = 0;
uint32_t g_presenceStatus = 0;
// Entry p - 1 belongs to partition p. The card status slot 260 shares entry 0 with partition 1.
TapvolStatusEntry g_entries[16];
int g_failAfter = -1;  // partition reads allowed before one fails

// On failure neither output is written, so whatever a test then sees in the status word was put
// there by something other than this slot.
template <int Slot>
KivIpmiStatus card(KivIpmi*, uint32_t* v, uint32_t* status) {
  if (g_failing.count(Slot)) return KIV_IPMI_COMMAND_FAILED;
  *v = g_card[Slot].value;
  *status = g_card[Slot].status;
  return 0;
}
// Decides whether a partition read fails, and uses up one allowed read when it does not. The count
// is shared by the label read and all part<> slots. With g_failAfter = 2, two reads pass and the
// third fails. The count then stays 0, so later reads fail too, until a test sets it again. A
// negative value switches the counting off.
bool partFails(int slot) {
  if (g_failing.count(slot)) return true;
  if (g_failAfter == 0) return true;
  if (g_failAfter > 0) --g_failAfter;
  return false;
}
template <int Slot>
KivIpmiStatus part(KivIpmi*, uint8_t p, uint32_t* v, uint32_t* status) {
  if (partFails(Slot)) return KIV_IPMI_COMMAND_FAILED;
  Answer a = g_part[{Slot, p}];
  *v = a.value;
  *status = a.status;
  return 0;
}
KivIpmiStatus label(KivIpmi*, uint8_t p, char* label6, uint32_t* status) {
  if (partFails(265)) return KIV_IPMI_COMMAND_FAILED;
  std::string l = g_labels[p];
  // The slot's label is a fixed six-byte field: "ONE" is filled up with NULs, while "ABCDEF" fills
  // it and leaves no terminator for the accessor to rely on.
  l.resize(6, '\0');
  std::memcpy(label6, l.data(), 6);
  *status = 0;
  return 0;
}

// Fixture that fills the SD card and partition slots of table_ with handlers answering from the
// variables above. The handlers capture nothing, so all state they share with a test has to live
// at namespace scope.
class Tapvol : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // The variables outlive a single test, so each is reset here; otherwise answers, failures or
    // logs would leak into the next test.
    g_card.clear();
    g_part.clear();
    g_labels.clear();
    g_failing.clear();
    g_requests.clear();
    g_calls.clear();
    g_presence = 0;
    g_presenceStatus = 0;
    std::memset(g_entries, 0, sizeof g_entries);
    g_failAfter = -1;
    // The usual starting point is a present, initialised card, because several accessors ask slots
    // 262 or 261 before their own slot. Tests for a missing card overwrite these.
    g_card[262] = {1, 0};  // present
    g_card[261] = {1, 0};  // initialised
    table_.getKivTapvolSDPresent = card<262>;
    table_.getKivTapvolSDSize = card<249>;
    table_.getKivTapvolSDAvailableSize = card<251>;
    table_.getKivTapvolSDHealth = card<252>;
    table_.getKivTapvolSDEnabled = card<254>;
    table_.getKivTapvolSDWriteProtect = card<257>;
    table_.getKivTapvolSDInitialized = card<261>;
    // The request is logged and the status word set before the failure check, so a failing call
    // still leaves its request in g_requests.
    table_.setKivTapvolSDEnable = [](KivIpmi*, uint32_t* request, uint32_t* status) -> KivIpmiStatus {
      g_requests.push_back(*request);
      *status = g_card[255].status;
      return g_failing.count(255) ? KivIpmiStatus(KIV_IPMI_COMMAND_FAILED) : KivIpmiStatus(0);
    };
    table_.getKivTapvolSDStatus = [](KivIpmi*, TapvolStatusEntry* e, uint32_t* status) -> KivIpmiStatus {
      if (g_failing.count(260)) return KIV_IPMI_COMMAND_FAILED;
      *e = g_entries[0];
      *status = 0;
      return 0;
    };
    table_.getTapvolPartitionSize = part<263>;
    table_.getTapvolPartitionEmulationType = part<264>;
    table_.getTapvolPartitionOSVolLabel = label;
    table_.getTapvolPartitionFormatType = part<268>;
    table_.getTapvolPartitionAccessType = part<269>;
    table_.getTapvolPartitionAttachState = part<271>;
    table_.setTapvolPartitionAccessType = [](KivIpmi*, uint32_t access, uint16_t* mask,
                                             uint32_t* status) -> KivIpmiStatus {
      g_calls.push_back("access " + std::to_string(access) + " " + std::to_string(*mask));
      *status = 0;
      return 0;
    };
    table_.setTapvolPartitionAttach = [](KivIpmi*, uint16_t mask, uint32_t* status) -> KivIpmiStatus {
      g_calls.push_back("attach " + std::to_string(mask));
      *status = 0;
      return 0;
    };
    // Answers a non-zero status word, unlike attach, so a test can see that the word reaches the
    // caller and that the detach slot was the one used.
    table_.setTapvolPartitionDetach = [](KivIpmi*, uint16_t mask, uint32_t* status) -> KivIpmiStatus {
      g_calls.push_back("detach " + std::to_string(mask));
      *status = 0x70000;
      return 0;
    };
    // Fails with KIV_IPMI_NOT_READY, not the KIV_IPMI_COMMAND_FAILED of the value slots, which
    // lets the list test check that this code comes back unchanged.
    table_.getKivTapvolPartitionIndexInfo = [](KivIpmi*, uint16_t* presence, uint32_t* status) -> KivIpmiStatus {
      if (g_failing.count(276)) return KIV_IPMI_NOT_READY;
      *presence = g_presence;
      *status = g_presenceStatus;
      return 0;
    };
    table_.getKivTapvolPartitionStatus = [](KivIpmi*, TapvolStatusEntry* e16, uint32_t* status) -> KivIpmiStatus {
      if (g_failing.count(274)) return KIV_IPMI_NOT_READY;
      std::memcpy(e16, g_entries, sizeof g_entries);
      *status = 0;
      return 0;
    };
    // Partition numbers run from 1 to 16 and are checked before indexing. This slot ignores
    // g_failing, so it still answers while slot 274 is set to fail.
    table_.getKivTapvolPartitionStatusIndex = [](KivIpmi*, TapvolStatusEntry* e, uint8_t p,
                                                 uint32_t* status) -> KivIpmiStatus {
      if (p < 1 || p > 16) return KIV_IPMI_INVALID_INPUT;
      *e = g_entries[p - 1];
      *status = 0;
      return 0;
    };
    table_.TapvolPartitionCreate = [](KivIpmi*, uint8_t p, const char* l, uint8_t emu, uint8_t fmt, uint8_t acc,
                                      uint32_t size, uint32_t* status) -> KivIpmiStatus {
      // Takes six bytes from l whatever they hold, so the caller must pass a full six-byte area;
      // c_str() then cuts the text at the first NUL. Emulation, format and access are written
      // without gaps, so 1, 2, 1 reads as "121".
      g_calls.push_back("create " + std::to_string(p) + " " + std::string(l, 6).c_str() + " " + std::to_string(emu) +
                        std::to_string(fmt) + std::to_string(acc) + " " + std::to_string(size));
      *status = 0x0E0000;
      return g_failing.count(277) ? KivIpmiStatus(KIV_IPMI_NOT_READY) : KivIpmiStatus(0);
    };
    table_.TapvolPartitionDelete = [](KivIpmi*, uint16_t mask, uint32_t* status) -> KivIpmiStatus {
      g_calls.push_back("delete " + std::to_string(mask));
      *status = 0;
      return 0;
    };
  }
};

using CardGetter = AccessorStatus (*)(char*, uint16_t, uint32_t*);
// Runs a card getter and returns its text, or "status N" when it returns an error. The word starts
// at 0xDEAD so that a getter leaving it untouched cannot pass for one that reported 0.
std::string card(CardGetter g, uint32_t* status = nullptr, uint16_t length = 64) {
  uint32_t word = 0xDEAD;
  std::string text = run([&](char* b, uint16_t n) { return g(b, n, &word); }, length);
  if (status) *status = word;
  return text;
}
using PartGetter = AccessorStatus (*)(uint32_t, char*, uint16_t, uint32_t*);
std::string part(PartGetter g, uint32_t index, uint32_t* status = nullptr, uint16_t length = 64) {
  uint32_t word = 0xDEAD;
  std::string text = run([&](char* b, uint16_t n) { return g(index, b, n, &word); }, length);
  if (status) *status = word;
  return text;
}

AccessorStatus checkCard(char* b, uint16_t n, uint32_t* s) { return TapvolSDCheckCard(b, n, s); }
AccessorStatus checkStatus(char* b, uint16_t n, uint32_t* s) { return TapvolPartitionCheckStatus(b, n, s); }

// What a getter that writes no text leaves in the 64-byte buffer.
const std::string kNoText(64, '#');

}  // namespace

TEST_F(Tapvol, CardSizesHealthAndFlags) {
  uint32_t status = 0;
  g_card[249] = {7680, 0};
  EXPECT_EQ(card(TapvolSDSize, &status), "7680 MB");
  EXPECT_EQ(status, 0u);
  // An absent card and a refused presence request both end with word 0x10000; the text tells them
  // apart, empty for the first and "0" for the second.
  g_card[262] = {0, 0};  // absent
  EXPECT_EQ(card(TapvolSDSize, &status), "");
  EXPECT_EQ(status, 0x10000u);
  g_card[262] = {0, 0x10000};  // presence refused
  EXPECT_EQ(card(TapvolSDSize, &status), "0");
  EXPECT_EQ(status, 0x10000u);
  g_card[262] = {1, 0};
  // Here the size slot itself refuses: the text keeps its unit, "0 MB", and the slot's own word is
  // passed on.
  g_card[249] = {0, 0x40000};
  EXPECT_EQ(card(TapvolSDSize, &status), "0 MB");
  EXPECT_EQ(status, 0x40000u);
  g_failing = {249};
  EXPECT_EQ(card(TapvolSDSize), "status 11");
  g_failing.clear();

  // An uninitialised card replaces the available size with a message, but health still gives its
  // text, here "OK" for the unset value 0.
  g_card[261] = {0, 0};  // not initialised
  EXPECT_EQ(card(TapvolSDGetAvailableSize), "Card not Initialized");
  EXPECT_EQ(card(TapvolSDGetHealth), "OK");
  g_card[261] = {1, 0};
  g_card[251] = {512, 0};
  EXPECT_EQ(card(TapvolSDGetAvailableSize), "512 MB");
  const char* health[] = {"OK", "Warning", "Critical", "Undefined", ""};
  for (uint32_t h = 0; h < 5; ++h) {
    g_card[252] = {h, 0};
    EXPECT_EQ(card(TapvolSDGetHealth), health[h]) << h;
  }
  g_failing = {261};
  EXPECT_EQ(card(TapvolSDGetHealth, &status), "status 11");
  // Slot 261 writes nothing when it fails and the helper starts from 0xDEAD, so the 0 shows that
  // the word was set elsewhere during the call.
  EXPECT_EQ(status, 0u);
  g_failing.clear();

  // Flags: "1" only for status word 0 and value 1; buffers of at least 2 bytes.
  const struct {
    Answer a;
    const char* text;
  } flags[] = {{{1, 0}, "1"}, {{0, 0}, "0"}, {{1, 0x40000}, "0"}, {{2, 0}, "0"}};
  for (const auto& f : flags) {
    g_card[254] = g_card[257] = f.a;
    EXPECT_EQ(card(TapvolSDEnabled), f.text);
    EXPECT_EQ(card(TapvolSDGetWriteProtect), f.text);
  }
  // The unary plus turns each lambda into a function pointer. Without it the list would mix
  // different closure types and its element type could not be deduced.
  for (CardGetter g : {TapvolSDEnabled, TapvolSDGetWriteProtect, TapvolSDSize,
                       +[](char*b, uint16_t n, uint32_t*s) { return TapvolSDCheckCard(b, n, s); },
                       +[](char*b, uint16_t n, uint32_t*s) { return TapvolPartitionCheckCard(b, n, s); },
                       +[](char*b, uint16_t n, uint32_t*s) { return TapvolPartitionCheckStatus(b, n, s); }}) {
    EXPECT_EQ(card(g, nullptr, 1), "status 2");
    std::vector<char> b(4);
    // A null status pointer is refused with 2 as well.
    EXPECT_EQ(g(b.data(), 4, nullptr), 2u);
  }
  g_card[262] = {1, 0};
  EXPECT_EQ(card(checkCard), "1");
  g_card[262] = {1, 0x10000};
  EXPECT_EQ(card(checkCard), kNoText) << "a refused request writes no text";
  // Slot 262 still answers with a refusal here, so this check does not depend on an accepted
  // presence answer.
  g_card[254] = {1, 0};
  EXPECT_EQ(card(checkStatus), "1");
}

TEST_F(Tapvol, EnableInitialiseAndCardStatus) {
  uint32_t status = 9;
  g_card[255].status = 0x10000;
  // The controller's refusal shows in the status word while the return value stays 0; callers have
  // to look at both.
  EXPECT_EQ(TapvolSDEnable("1", &status), 0u);
  EXPECT_EQ(status, 0x10000u);
  // 257 is 0x101, whose low 8 bits are 1, so the request sent is 1. Initialising uses the same
  // slot with request 2.
  EXPECT_EQ(TapvolSDEnable("257", &status), 0u);  // low 8 bits
  EXPECT_EQ(TapvolSDInitialize(&status), 0u);
  EXPECT_EQ(g_requests, (std::vector<uint32_t>{1, 1, 2}));
  EXPECT_EQ(TapvolSDEnable(nullptr, &status), 2u);
  g_failing = {255};
  EXPECT_EQ(TapvolSDEnable("0", &status), 11u);
  g_failing.clear();

  TapvolSDStatusRow row;
  // The first three values are the outcome code, the percentage and the operation code. The
  // accessor takes a plain char pointer and fills a whole row through it, hence the cast.
  g_entries[0] = {0, 100, 0x01, 0, 0};
  ASSERT_EQ(TapvolSDStatus(reinterpret_cast<char*>(&row)), 0u);
  EXPECT_STREQ(row.progress, "100 %");
  EXPECT_STREQ(row.outcome, "Complete");
  EXPECT_STREQ(row.operation, "Initialize SD Card");
  // Outcome code 0 reads as "Complete" at 100 percent; at 40 percent the outcome stays empty.
  g_entries[0] = {0, 40, 0x01, 0, 0};
  ASSERT_EQ(TapvolSDStatus(reinterpret_cast<char*>(&row)), 0u);
  EXPECT_STREQ(row.outcome, "");
  const struct {
    uint8_t code;
    const char* text;
  } outcomes[] = {{26, "In Progress"}, {99, "Unknown Error"}, {5, "Failed"}};
  for (const auto& o : outcomes) {
    g_entries[0] = {o.code, 10, 0x01, 0, 0};
    ASSERT_EQ(TapvolSDStatus(reinterpret_cast<char*>(&row)), 0u);
    EXPECT_STREQ(row.outcome, o.text);
  }
  g_failing = {260};
  EXPECT_EQ(TapvolSDStatus(reinterpret_cast<char*>(&row)), 11u);
  const char* name = nullptr;
  EXPECT_EQ(TapvolSDDToCmdName(0x23, &name), 0u);
  EXPECT_STREQ(name, "Delete Partition");
  // An unknown code returns 1 but still sets the name, so the caller gets a printable text either
  // way.
  EXPECT_EQ(TapvolSDDToCmdName(0x22, &name), 1u);
  EXPECT_STREQ(name, "<UNKNOWN>");
}

TEST_F(Tapvol, PartitionTexts) {
  uint32_t status = 0;
  // "16" and its terminator fit in 3 bytes, yet the getter asks for 4 and refuses 3.
  EXPECT_EQ(part(TapvolPartitionGetIndex, 16, &status, 4), "16");
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(part(TapvolPartitionGetIndex, 16, nullptr, 3), "status 2");
  for (uint32_t bad : {0u, 17u})
    for (PartGetter g : {TapvolPartitionGetIndex, TapvolPartitionGetSize, TapvolPartitionGetEmulationType,
                         TapvolPartitionGetAttachState})
      EXPECT_EQ(part(g, bad), "status 2");

  g_part[{263, 2}] = {100, 0};
  EXPECT_EQ(part(TapvolPartitionGetSize, 2), "100 MB");
  // A refused partition size gives "0" without a unit, unlike the card size, which gives "0 MB".
  g_part[{263, 2}] = {100, 0x80000};
  EXPECT_EQ(part(TapvolPartitionGetSize, 2, &status), "0");
  EXPECT_EQ(status, 0x80000u);
  // With no card the partition getter leaves the buffer untouched, where the card size getter
  // writes an empty text. Callers must check the word before using the buffer.
  g_card[262] = {0, 0};
  EXPECT_EQ(part(TapvolPartitionGetSize, 2, &status), kNoText);
  EXPECT_EQ(status, 0x10000u);
  g_card[262] = {1, 0};

  // Type 0 needs a second read, of the partition size: it becomes "CD-DVD" if that read is
  // accepted and a single blank if it is refused. An unknown type such as 3 succeeds without
  // writing text.
  const struct {
    Answer type;
    Answer size;
    const char* text;
  } emulation[] = {
      {{1, 0}, {}, "HDD"},         {{2, 0}, {}, "Floppy"},  {{0, 0}, {5, 0}, "CD-DVD"},
      {{0, 0}, {5, 0x80000}, " "}, {{1, 0x80000}, {}, " "}, {{3, 0}, {}, kNoText.c_str()},
  };
  for (const auto& e : emulation) {
    g_part[{264, 1}] = e.type;
    g_part[{263, 1}] = e.size;
    EXPECT_EQ(part(TapvolPartitionGetEmulationType, 1), e.text);
  }
  g_part[{264, 1}] = {0, 0};
  // Failing only the size slot makes the whole call fail, which proves that type 0 depends on the
  // second read.
  g_failing = {263};
  EXPECT_EQ(part(TapvolPartitionGetEmulationType, 1), "status 11");
  g_failing.clear();

  const char* formats[] = {"RAW", "EXT2", "EXT3", "FAT16", "FAT32", kNoText.c_str()};
  for (uint32_t f = 0; f < 6; ++f) {
    g_part[{268, 4}] = {f, 0};
    EXPECT_EQ(part(TapvolPartitionGetFormatType, 4), formats[f]);
  }
  g_part[{269, 4}] = {1, 0};
  EXPECT_EQ(part(TapvolPartitionGetAccessType, 4), "1");
  g_part[{269, 4}] = {1, 0x80000};
  EXPECT_EQ(part(TapvolPartitionGetAccessType, 4), "0");
  g_part[{271, 4}] = {1, 0};
  EXPECT_EQ(part(TapvolPartitionGetAttachState, 4), "1 ");
  // Six letters fill the slot's field with no NUL, so the accessor has to end the text itself.
  g_labels[4] = "ABCDEF";
  EXPECT_EQ(part(TapvolPartitionGetOSVolLabel, 4), "ABCDEF");
}

TEST_F(Tapvol, PartitionSetters) {
  uint32_t status = 0;
  EXPECT_EQ(TapvolPartitionSetAttachState(3, "1", &status), 0u);
  EXPECT_EQ(TapvolPartitionSetAttachState(3, "0", &status), 0u);
  EXPECT_EQ(status, 0x70000u);
  EXPECT_EQ(TapvolPartitionSetAttachState(3, "2", &status), 2u);
  EXPECT_EQ(TapvolPartitionSetAttachState(17, "1", &status), 2u);
  EXPECT_EQ(TapvolPartitionSetAccessType(16, "1", &status), 0u);
  EXPECT_EQ(TapvolPartitionSetAccessType(16, "rw", &status), 2u);
  // Partition p becomes mask 1 << (p - 1): 3 gives 4 and 16 gives 32768. The three refused calls
  // are absent from the log, so they stopped before reaching a slot.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"attach 4", "detach 4", "access 1 32768"}));

  // The emulation type is set by sending a command line, not through a table slot.
  ASSERT_EQ(TapvolPartitionSetEmulationType(2, "hdd", &status), 0u);
  ASSERT_EQ(Commands::sent.size(), 1u);
  EXPECT_EQ(Commands::sent[0], "kivadm config -g cfgTapvolPartition -i 2 -o cfgTapvolPartitionEmulationType hdd");
  // The text becomes part of the command, so it must match as a whole word: extra words, a
  // trailing sign and mixed case are refused, and the count below stays at 1.
  for (const char* bad : {"usb", "hdd extra", "HDD;", "", "Hdd"})
    EXPECT_EQ(TapvolPartitionSetEmulationType(2, bad, &status), 2u) << bad;
  EXPECT_EQ(Commands::sent.size(), 1u);
  // The setter reads the current type first. A refusal there returns 0 with the word passed on, so
  // a return of 0 alone does not mean the type was changed.
  g_part[{264, 2}] = {1, 0x40000};
  EXPECT_EQ(TapvolPartitionSetEmulationType(2, "CD-DVD", &status), 0u);
  EXPECT_EQ(status, 0x40000u);
  EXPECT_EQ(Commands::sent.size(), 1u) << "a refused read sends nothing";
  g_part[{264, 2}] = {1, 0};
  // The queued answer carries result 0, so it is the ERROR text that turns the return value into
  // 2.
  Commands::answers.push_back({0, "ERROR: not allowed\r\n"});
  EXPECT_EQ(TapvolPartitionSetEmulationType(2, "floppy", &status), 2u);

  // The label is cut to the six bytes the slot takes: "LABEL1XYZ" arrives as "LABEL1".
  ASSERT_EQ(TapvolPartition_Create(5, "LABEL1XYZ", 1, 2, 1, 64, &status), 0u);
  EXPECT_EQ(g_calls.back(), "create 5 LABEL1 121 64");
  EXPECT_EQ(status, 0xE0000u);
  g_failing = {277};
  EXPECT_EQ(TapvolPartition_Create(5, "L", 1, 2, 1, 64, &status), uint32_t(KIV_IPMI_NOT_READY));
  // Delete takes a mask, not a partition number: 0x0005 has bits 0 and 2 set, meaning partitions 1
  // and 3, and is passed on unchanged.
  EXPECT_EQ(TapvolPartition_Delete(0x0005, &status), 0u);
  EXPECT_EQ(g_calls.back(), "delete 5");
  status = 7;
  // Formatting returns 1 here and clears the word, which held 7 before the call.
  EXPECT_EQ(TapvolPartition_Format(1, &status), 1u);
  EXPECT_EQ(status, 0u);
}

TEST_F(Tapvol, PartitionListAndStatus) {
  TapvolPartitionRow rows[16];
  uint16_t count = 99;
  uint32_t status = 9;
  // Bits 0 and 2 stand for partitions 1 and 3. Their rows are packed, so partition 3 lands in
  // rows[1], and the index text is what names the partition.
  g_presence = 0x0005;
  g_labels[1] = "ONE";
  g_labels[3] = "THREE3";
  g_part[{263, 1}] = {10, 0};
  g_part[{264, 1}] = {1, 0};
  g_part[{268, 1}] = {0, 0};
  g_part[{269, 1}] = {0, 0};
  g_part[{271, 1}] = {1, 0};
  g_part[{264, 3}] = {2, 0};
  g_part[{268, 3}] = {4, 0};
  // The word 0x123 is not zero, yet the row still shows "Read/Write": the list goes by the value
  // here, unlike the single access getter, which turns a refused read into "0".
  g_part[{269, 3}] = {1, 0x123};
  ASSERT_EQ(TapvolPartition_List(reinterpret_cast<char*>(rows), &count, &status), 0u);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(rows[0].index, "1");
  EXPECT_STREQ(rows[0].label, "ONE");
  EXPECT_STREQ(rows[0].size, "10 MB");
  EXPECT_STREQ(rows[0].attach, "Attached");
  // The short texts are padded to the longest of their column: "Read Only " to the 10 characters
  // of "Read/Write", "HDD   " to 6 and "RAW  " to 5.
  EXPECT_STREQ(rows[0].access, "Read Only ");
  EXPECT_STREQ(rows[0].emulation, "HDD   ");
  EXPECT_STREQ(rows[0].format, "RAW  ");
  EXPECT_STREQ(rows[1].index, "3");
  EXPECT_STREQ(rows[1].label, "THREE3");
  EXPECT_STREQ(rows[1].access, "Read/Write");
  EXPECT_STREQ(rows[1].emulation, "Floppy");
  EXPECT_STREQ(rows[1].format, "FAT32");
  EXPECT_STREQ(rows[2].index, "");

  // A read failing on the second row: 11 and the one completed row.
  g_failAfter = 8;
  // A row draws on six partition slots. At one read each, eight reads complete partition 1 and the
  // ninth, the third for partition 3, fails. rows[1] held "3" from the call before, so its empty
  // index shows that old rows are cleared.
  EXPECT_EQ(TapvolPartition_List(reinterpret_cast<char*>(rows), &count, &status), 11u);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(rows[0].label, "ONE");
  EXPECT_STREQ(rows[1].index, "");
  // The counter has run down to 0 and would keep failing partition reads, so counting is switched
  // off again.
  g_failAfter = -1;
  // The presence bits are still 0x0005, but a refused request makes them void: no rows, return
  // value 0 and the word passed on.
  g_presenceStatus = 0x10000;
  EXPECT_EQ(TapvolPartition_List(reinterpret_cast<char*>(rows), &count, &status), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(status, 0x10000u);
  g_failing = {276};
  EXPECT_EQ(TapvolPartition_List(reinterpret_cast<char*>(rows), &count, &status), uint32_t(KIV_IPMI_NOT_READY));
  g_failing.clear();

  // Entries with outcome code 8 are left out of the list, so of the sixteen only those of
  // partitions 2 and 7 remain.
  for (auto& e : g_entries) e = {8, 0, 0, 0, 0};
  g_entries[1] = {0, 100, 0x20, 2, 0};
  g_entries[6] = {26, 40, 0x22, 7, 0};
  TapvolPartitionStatusRow srows[16];
  ASSERT_EQ(TapvolPartition_Status(reinterpret_cast<char*>(srows), &count), 0u);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(srows[0].index, "2");
  EXPECT_STREQ(srows[0].progress, "100 %");
  EXPECT_STREQ(srows[0].operation, "Create Partition");
  EXPECT_STREQ(srows[0].outcome, "Complete");
  EXPECT_STREQ(srows[1].operation, "<UNKNOWN>");
  EXPECT_STREQ(srows[1].outcome, "In Progress");
  g_failing = {274};
  EXPECT_EQ(TapvolPartition_Status(reinterpret_cast<char*>(srows), &count), uint32_t(KIV_IPMI_NOT_READY));

  // The word works both ways: it carries the partition number in, and comes back as 1 if there was
  // something to report or 0 if not.
  uint32_t word = 1;  // partition 1: nothing to report
  EXPECT_EQ(TapvolPartition_Status_Index(reinterpret_cast<char*>(srows), &word), 0u);
  EXPECT_EQ(word, 0u);
  EXPECT_STREQ(srows[0].outcome, "");
  word = 7;
  EXPECT_EQ(TapvolPartition_Status_Index(reinterpret_cast<char*>(srows), &word), 0u);
  EXPECT_EQ(word, 1u);
  // The single-partition call pads the 11 characters of "In Progress" with 4 blanks, while the
  // list above gives the same outcome unpadded. It fills the first row whatever the partition
  // number.
  EXPECT_STREQ(srows[0].outcome, "In Progress    ") << "padded to 15 characters";
}
