/*
 * Turns raw NVMe identify data, log pages and status words into command fields and yes-or-no
 * decisions, without sending anything or keeping state. Callers fetch the buffers, pass them with
 * their lengths, and put the results into admin commands. A firmware update takes its slot, pieces
 * and commit word from here; a secure erase takes its number of rounds, then one set of format
 * settings per namespace.
 */
#include "NVMeAdminLogic.h"

#include <cstdio>
#include <cstdlib>

#include "common/byteorder.h"
#include "nvmedevlib.h"

namespace nvmecmd {

// 600 bytes give pieces of 256, 256 and 88 bytes, with dword10 63, 63, 21 and dword11 0, 64, 128.
// Size 0 gives no pieces.
std::vector<FwPiece> PlanFirmwarePieces(size_t size) {
  std::vector<FwPiece> pieces;
  for (size_t off = 0; off < size; off += kFwPieceBytes) {
    size_t len = size - off < kFwPieceBytes ? size - off : kFwPieceBytes;
    FwPiece p;
    p.offsetBytes = uint32_t(off);
    p.length = uint32_t(len);
    p.dword10 = uint32_t(len / 4) - 1;
    p.dword11 = uint32_t(off / 4);
    pieces.push_back(p);
  }
  return pieces;
}

uint32_t GetTargetFWSlotNo(const uint8_t* ctrl, size_t ctrlLen, const uint8_t* slotLog, size_t logLen, uint8_t& slot) {
  if (!ctrl || !slotLog || ctrlLen <= kIdFrmw || logLen < 64) return NVME_ORVO_NOT_SUPPORTED;
  if (!(ctrl[kIdOacs] & 0x04)) return NVME_ORVO_NOT_SUPPORTED;
  const bool slot1ReadOnly = ctrl[kIdFrmw] & 0x01;
  const uint32_t n = (ctrl[kIdFrmw] >> 1) & 0x07;
  if (n == 1 && slot1ReadOnly) return NVME_ORVO_NOT_SUPPORTED;
  // The first slot with an all-zero revision wins. n is at most 7, so the last revision ends at
  // byte 64, the length checked above.
  for (uint32_t i = 1; i <= n; ++i) {
    const uint8_t* rev = slotLog + 8 * i;
    bool empty = true;
    for (int k = 0; k < 8; ++k) empty = empty && rev[k] == 0;
    if (empty) {
      slot = uint8_t(i);
      return NVME_ORVO_SUCCESS;
    }
  }
  // With no slot empty, the one after the active slot is taken, wrapping past n to 1, or to 2 when
  // slot 1 is read-only.
  const uint32_t active = slotLog[0] & 0x07;
  if (active == n)
    slot = slot1ReadOnly ? 2 : 1;
  else
    slot = uint8_t(active + 1);
  return NVME_ORVO_SUCCESS;
}

uint32_t FwCommitDword10(uint32_t action, uint32_t slot) { return ((action * 8) & 0x1F) | (slot & 7); }

uint32_t ValidateFormat(const uint8_t* ns, size_t nsLen, uint32_t ses, FormatSettings& out) {
  // 192 bytes cover all 16 format entries, so the 4-bit index can be used before it is compared
  // with nlbaf.
  if (!ns || nsLen < 128 + 4 * 16) return NVME_ORVO_NOT_SUPPORTED;
  const uint8_t nlbaf = ns[25], flbas = ns[26], mc = ns[27], dpc = ns[28], dps = ns[29];
  const uint32_t lbaf = flbas & 0x0F;
  const bool ext = flbas & 0x10;
  const uint16_t ms = wire::getLe16(ns + 128 + 4 * lbaf);
  FormatSettings s;
  s.ses = ses;
  if (ms != 0) {
    s.mset = ext ? 1 : 0;
    if (ext && !(mc & 0x01)) return NVME_ORVO_NOT_SUPPORTED;
  } else {
    s.mset = (mc & 0x01) ? 1 : 0;
  }
  s.pi = dps & 0x07;
  s.pil = (dps >> 3) & 0x01;
  // Type pi needs bit pi - 1 of dpc, plus 0x08 or 0x10 for its position: pi 2 with pil 0 needs
  // 0x02 and 0x10.
  if (s.pi >= 1 && s.pi <= 3) {
    if (!(dpc & (1u << (s.pi - 1)))) return NVME_ORVO_NOT_SUPPORTED;
    if (s.pil == 1 && !(dpc & 0x08)) return NVME_ORVO_NOT_SUPPORTED;
    if (s.pil == 0 && !(dpc & 0x10)) return NVME_ORVO_NOT_SUPPORTED;
  }
  if (lbaf > nlbaf) return NVME_ORVO_NOT_SUPPORTED;
  s.lbaf = lbaf;
  out = s;
  return NVME_ORVO_SUCCESS;
}

uint32_t SecureEraseRounds(const uint8_t* ctrl, size_t ctrlLen, uint32_t ses, uint32_t& rounds) {
  if (!ctrl || ctrlLen <= kIdFna) return NVME_ORVO_NOT_SUPPORTED;
  if (!(ctrl[kIdOacs] & 0x02)) return NVME_ORVO_NOT_SUPPORTED;
  const uint8_t fna = ctrl[kIdFna];
  if (ses == 2 && !(fna & 0x04)) return NVME_ORVO_NOT_SUPPORTED;
  const uint32_t n = wire::getLe32(ctrl + kIdNn);
  rounds = ((fna & 0x03) == 0x03) ? 1 : n;
  return NVME_ORVO_SUCCESS;
}

uint32_t GetLogPageDword10(uint32_t logPageId, uint32_t length) {
  return (logPageId & 0xFFFF) | ((((length / 4) - 1) & 0xFFF) << 16);
}

// The largest count byte, 255, gives 16384 bytes, whose 4095 just fits the 12-bit field of
// GetLogPageDword10.
uint32_t ErrorLogLength(const uint8_t* ctrl, size_t ctrlLen) {
  if (!ctrl || ctrlLen <= kIdElpe) return 64;
  return (uint32_t(ctrl[kIdElpe]) + 1) * 64;
}

uint16_t VersionMinorField(uint8_t minor, uint8_t tertiary) {
  char digits[16];
  if (tertiary != 0)
    std::snprintf(digits, sizeof digits, "%d%d", minor, tertiary);
  else
    std::snprintf(digits, sizeof digits, "%d", minor);
  digits[3] = '\0';  // at most three characters
  return uint16_t(std::strtoul(digits, nullptr, 10));
}

// Bit 0, the phase tag, is ignored. Status 0x0216 gives type 1 and code 0x0B, so 267; a failed
// call with no status becomes a general failure.
uint32_t RequestResult(int invokeResult, uint16_t completionStatus) {
  if (invokeResult == 0 && (completionStatus & 0x0FFE) == 0) return NVME_ORVO_SUCCESS;
  const uint32_t sc = (completionStatus >> 1) & 0xFF;
  const uint32_t sct = (completionStatus >> 9) & 0x07;
  const uint32_t code = sct * 256 + sc;
  return code == 0 ? NVME_ORVO_GENERAL_FAILURE : code;
}

}  // namespace nvmecmd

uint32_t MapSubDevIdToFormFactor(uint16_t id) {
  switch (id) {
    case 0x1F95:
    case 0x1F96:
    case 0x1F97:
    case 0x1FA4:
    case 0x1FA5:
    case 0x1FBA:
    case 0x1FBB:
      return NVME_ORVO_FORM_FACTOR_1;
    case 0x1FA6:
    case 0x1FA7:
    case 0x1FBC:
      return NVME_ORVO_FORM_FACTOR_2;
    default:
      return NVME_ORVO_GENERAL_FAILURE;
  }
}
