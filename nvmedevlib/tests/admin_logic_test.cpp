// Decisions the command interface takes from controller data, namespace data
// and log pages.
#include "DeviceInterface/NVMeAdminLogic.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/byteorder.h"
#include "nvmedevlib.h"

using namespace nvmecmd;

// A firmware image is cut into 256-byte pieces and the last one takes the rest. Dword 10 is the
// piece's dword count minus one, dword 11 its offset in dwords. For 1000 bytes, three full pieces
// cover 768, so the last has 232 bytes, 232 / 4 - 1 = 57 and 768 / 4 = 192.
TEST(FirmwarePieces, SizesOffsetsAndDwordCounts) {
  const struct {
    size_t size;
    size_t pieces;
    uint32_t lastLength, lastDword10, lastDword11;
  } cases[] = {
      {1000, 4, 232, 57, 192}, {512, 2, 256, 63, 64}, {256, 1, 256, 63, 0}, {4, 1, 4, 0, 0}, {260, 2, 4, 0, 64},
  };
  for (const auto& c : cases) {
    const std::vector<FwPiece> p = PlanFirmwarePieces(c.size);
    ASSERT_EQ(p.size(), c.pieces) << c.size;
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      EXPECT_EQ(p[i].length, 256u);
      EXPECT_EQ(p[i].dword10, 63u);
      EXPECT_EQ(p[i].dword11, 64u * i);
      EXPECT_EQ(p[i].offsetBytes, 256u * i);
    }
    EXPECT_EQ(p.back().length, c.lastLength) << c.size;
    EXPECT_EQ(p.back().dword10, c.lastDword10) << c.size;
    EXPECT_EQ(p.back().dword11, c.lastDword11) << c.size;
  }
  EXPECT_TRUE(PlanFirmwarePieces(0).empty());
  // The first argument is shifted left by three and combined with the slot: 8 | 2 = 0x0A. Slot 9
  // must give 0x09, not the 0x11 that adding would produce.
  EXPECT_EQ(FwCommitDword10(1, 2), 0x0Au);
  EXPECT_EQ(FwCommitDword10(1, 9), 0x09u);
}

// OACS bit 2 announces the firmware commands. FRMW bit 0 makes slot 1 read-only and bits 1-3 hold
// the slot count, so 0x07 means three slots with the first locked. The lowest empty slot wins;
// when all are filled, the choice is the slot after the active one, wrapping past the last to slot
// 1, or to slot 2 if slot 1 is read-only.
TEST(FirmwareSlot, ChoiceFromControllerDataAndSlotLog) {
  struct Case {
    const char* what;
    uint8_t oacs, frmw, active;
    std::vector<int> filled;  // slots with a revision
    uint32_t result;
    uint8_t slot;
  };
  const Case cases[] = {
      {"no firmware commands", 0x02, 0x06, 1, {1}, NVME_ORVO_NOT_SUPPORTED, 0},
      {"one read-only slot", 0x04, 0x03, 1, {1}, NVME_ORVO_NOT_SUPPORTED, 0},
      {"first empty slot", 0x04, 0x06, 1, {1}, 0, 2},
      {"a hole before the last", 0x04, 0x08, 1, {1, 2, 4}, 0, 3},
      {"full, active last, slot 1 read-only", 0x04, 0x07, 3, {1, 2, 3}, 0, 2},
      {"full, active last, slot 1 writable", 0x04, 0x06, 3, {1, 2, 3}, 0, 1},
      {"full, active first", 0x04, 0x06, 1, {1, 2, 3}, 0, 2},
      {"one writable slot", 0x04, 0x02, 1, {1}, 0, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> ctrl(4096, 0), log(512, 0);
    ctrl[256] = c.oacs;
    ctrl[260] = c.frmw;
    log[0] = c.active;
    // Revisions are eight bytes each and slot 1 starts at byte 8, after the active-slot byte and
    // its padding. One nonzero character is enough to make a slot count as filled.
    for (int s : c.filled) log[8 * size_t(s)] = '1';
    uint8_t slot = 0;
    EXPECT_EQ(GetTargetFWSlotNo(ctrl.data(), ctrl.size(), log.data(), log.size(), slot), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(slot, c.slot) << c.what;
    }
  }
  uint8_t slot = 0;
  // 100 bytes end before OACS at byte 256, so the answer must be a refusal even though every byte
  // present has all bits set.
  std::vector<uint8_t> shortCtrl(100, 0xFF), log(512, 0);
  EXPECT_EQ(GetTargetFWSlotNo(shortCtrl.data(), shortCtrl.size(), log.data(), log.size(), slot),
            NVME_ORVO_NOT_SUPPORTED);
  EXPECT_EQ(GetTargetFWSlotNo(nullptr, 0, nullptr, 0, slot), NVME_ORVO_NOT_SUPPORTED);
}

// Expected dword 10 values combine the format index (bits 0-3), MSET (bit 4), protection type
// (bits 5-7), protection at the start (bit 8) and the erase setting (from bit 9). Type 2 at the
// start gives 0x200 + 0x100 + 0x40 = 0x340. NLBAF is zero-based, so index 1 is valid only when it
// is at least 1.
TEST(SecureErase, NamespaceValidation) {
  struct Case {
    const char* what;
    uint8_t nlbaf, flbas, mc, dpc, dps;
    uint16_t ms;
    uint32_t result;
    uint32_t dword10;  // with SES 1
  };
  const Case cases[] = {
      {"plain", 0, 0x00, 0x00, 0x00, 0x00, 0, 0, 0x200},
      {"no metadata, MC bit 0 sets MSET", 0, 0x00, 0x01, 0x00, 0x00, 0, 0, 0x210},
      {"metadata in extended LBA", 0, 0x10, 0x01, 0x00, 0x00, 8, 0, 0x210},
      {"metadata separate", 0, 0x00, 0x00, 0x00, 0x00, 8, 0, 0x200},
      {"extended LBA without support", 0, 0x10, 0x00, 0x00, 0x00, 8, NVME_ORVO_NOT_SUPPORTED, 0},
      {"PI type 1 at the end", 0, 0x00, 0x00, 0x11, 0x01, 8, 0, 0x220},
      {"PI type 1 unsupported", 0, 0x00, 0x00, 0x12, 0x01, 8, NVME_ORVO_NOT_SUPPORTED, 0},
      {"PI type 2 at the start", 0, 0x00, 0x00, 0x0A, 0x0A, 8, 0, 0x340},
      {"PI at the start unsupported", 0, 0x00, 0x00, 0x12, 0x0A, 8, NVME_ORVO_NOT_SUPPORTED, 0},
      {"PI at the end unsupported", 0, 0x00, 0x00, 0x0C, 0x03, 8, NVME_ORVO_NOT_SUPPORTED, 0},
      {"LBA format 1 of 2", 1, 0x01, 0x00, 0x00, 0x00, 0, 0, 0x201},
      {"LBA format beyond the list", 0, 0x01, 0x00, 0x00, 0x00, 0, NVME_ORVO_NOT_SUPPORTED, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> ns(4096, 0);
    ns[25] = c.nlbaf;
    ns[26] = c.flbas;
    ns[27] = c.mc;
    ns[28] = c.dpc;
    ns[29] = c.dps;
    // The metadata size goes into the entry FLBAS selects, four bytes per format from byte 128;
    // index 1 lands at byte 132.
    wire::putLe16(ns.data() + 128 + 4 * (c.flbas & 0x0F), c.ms);
    FormatSettings s;
    EXPECT_EQ(ValidateFormat(ns.data(), ns.size(), 1, s), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(s.Dword10(), c.dword10) << c.what;
    }
  }
  FormatSettings s;
  std::vector<uint8_t> tiny(10, 0);
  EXPECT_EQ(ValidateFormat(tiny.data(), tiny.size(), 1, s), NVME_ORVO_NOT_SUPPORTED);
}

// A namespace count of 4 takes four rounds unless FNA says an erase covers all namespaces. With
// 0x05 bit 1 is clear, so a secure erase still runs once per namespace; zero namespaces succeed
// with no rounds.
TEST(SecureErase, RoundsFromControllerData) {
  const struct {
    uint8_t oacs, fna;
    uint32_t nn, ses, result, rounds;
  } cases[] = {
      {0x00, 0x04, 4, 1, NVME_ORVO_NOT_SUPPORTED, 0},  // no Format NVM
      {0x02, 0x00, 4, 2, NVME_ORVO_NOT_SUPPORTED, 0},  // no cryptographic erase
      {0x02, 0x00, 4, 1, 0, 4},
      {0x02, 0x07, 4, 2, 0, 1},  // one Format covers all namespaces
      {0x02, 0x05, 3, 2, 0, 3},
      {0x02, 0x04, 0, 2, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> ctrl(4096, 0);
    ctrl[256] = c.oacs;
    ctrl[524] = c.fna;
    wire::putLe32(ctrl.data() + 516, c.nn);
    uint32_t rounds = 99;
    EXPECT_EQ(SecureEraseRounds(ctrl.data(), ctrl.size(), c.ses, rounds), c.result);
    if (c.result == 0) {
      EXPECT_EQ(rounds, c.rounds);
    }
  }
}

// ELPE is zero-based and an entry takes 64 bytes: 3 gives 4 * 64 = 256. The upper half of dword 10
// is the dword count minus one, so 512 bytes give 0x7F above the page id.
TEST(LogPages, LengthsAndDword10) {
  std::vector<uint8_t> ctrl(4096, 0);
  const struct {
    uint8_t elpe;
    uint32_t length;
  } errorLog[] = {{0, 64}, {3, 256}, {63, 4096}, {255, 16384}};
  for (const auto& c : errorLog) {
    ctrl[262] = c.elpe;
    EXPECT_EQ(ErrorLogLength(ctrl.data(), ctrl.size()), c.length);
    EXPECT_EQ(GetLogPageDword10(1, c.length) >> 16, c.length / 4 - 1);
  }
  EXPECT_EQ(GetLogPageDword10(2, 512), 0x007F0002u);
  EXPECT_EQ(GetLogPageDword10(3, 512), 0x007F0003u);
}

// Bit 0 of the status is the phase tag and must not affect the result. A nonzero status field
// outranks a failed invoke, so 7 with status code 2 returns 2; the invoke error only shows when
// the field is zero.
TEST(Results, CompletionStatusAndVersion) {
  const struct {
    int invoke;
    uint16_t status;
    uint32_t result;
  } cases[] = {
      {0, 0x0000, 0},
      {0, 0x0001, 0},
      {0, (1 << 9) | (6 << 1), 262},
      {0, (1 << 9) | (0x0B << 1) | 1, 267},
      {-1, 0x0000, NVME_ORVO_GENERAL_FAILURE},
      {5, 0x0001, NVME_ORVO_GENERAL_FAILURE},
      {0, (2 << 9) | (0x81 << 1), 0x281},
      {7, (0 << 9) | (2 << 1), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestResult(c.invoke, c.status), c.result) << c.status;

  // Minor and tertiary are joined as decimal digits, a zero tertiary is dropped, and three digits
  // at most are kept: 12 and 34 give 123.
  const struct {
    uint8_t minor, tertiary;
    uint16_t field;
  } versions[] = {
      {2, 1, 21}, {3, 0, 3}, {4, 0, 4}, {12, 34, 123}, {0, 0, 0}, {255, 255, 255},
  };
  for (const auto& v : versions) EXPECT_EQ(VersionMinorField(v.minor, v.tertiary), v.field);
}

// Ids are matched one by one, not by range: 0x1FA5 and 0x1FA6 differ in form factor, and 0x1F98,
// right after a known id, is a failure.
TEST(FormFactor, SubsystemDeviceIds) {
  const struct {
    uint16_t id;
    uint32_t ff;
  } cases[] = {
      {0x1F95, 1},
      {0x1F96, 1},
      {0x1F97, 1},
      {0x1FA4, 1},
      {0x1FA5, 1},
      {0x1FBA, 1},
      {0x1FBB, 1},
      {0x1FA6, 2},
      {0x1FA7, 2},
      {0x1FBC, 2},
      {0x1F98, NVME_ORVO_GENERAL_FAILURE},
      {0, NVME_ORVO_GENERAL_FAILURE},
  };
  for (const auto& c : cases) EXPECT_EQ(MapSubDevIdToFormFactor(c.id), c.ff) << std::hex << c.id;
  EXPECT_EQ(GetOrvoErrorCode(0x20000000, 1), 0x20000001u);
}
