// Pure interpretation of NVMe controller data, namespace data and log pages:
// the decisions the command interface takes before it sends anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nvmecmd {

constexpr size_t kIdentifySize = 4096;
constexpr size_t kRegisterDumpSize = 8192;
constexpr uint32_t kFwPieceBytes = 256;

// Controller data offsets used by the library.
constexpr size_t kIdOacs = 256;  // optional admin command support
constexpr size_t kIdFrmw = 260;  // firmware updates
constexpr size_t kIdLpa = 261;   // log page attributes
constexpr size_t kIdElpe = 262;  // error log page entries (0's based)
constexpr size_t kIdNn = 516;    // number of namespaces
constexpr size_t kIdFna = 524;   // format NVM attributes

// One Firmware Image Download piece.
struct FwPiece {
  uint32_t offsetBytes;
  uint32_t length;
  uint32_t dword10;  // number of dwords minus 1
  uint32_t dword11;  // offset in dwords
};

// Pieces for an image of `size` bytes (the caller has checked size % 4 == 0).
std::vector<FwPiece> PlanFirmwarePieces(size_t size);

// Target slot for a download from the controller data and the firmware slot
// log. 0 with `slot` set, or 0x20000000.
uint32_t GetTargetFWSlotNo(const uint8_t* ctrl, size_t ctrlLen, const uint8_t* slotLog, size_t logLen, uint8_t& slot);

// Firmware Commit dword 10 for `action` and `slot`.
uint32_t FwCommitDword10(uint32_t action, uint32_t slot);

// Format NVM settings derived from one namespace's data.
struct FormatSettings {
  uint32_t ses = 0, pil = 0, pi = 0, mset = 0, lbaf = 0;
  uint32_t Dword10() const { return ses * 512 + pil * 256 + pi * 32 + mset * 16 + lbaf; }
};

// Checks the namespace data for a Format with secure erase setting `ses`;
// 0 with `out` filled, or 0x20000000.
uint32_t ValidateFormat(const uint8_t* ns, size_t nsLen, uint32_t ses, FormatSettings& out);

// Checks the controller data for a secure erase; 0 with the number of Format
// rounds, or 0x20000000.
uint32_t SecureEraseRounds(const uint8_t* ctrl, size_t ctrlLen, uint32_t ses, uint32_t& rounds);

// Get Log Page dword 10 for a log page id and a length in bytes.
uint32_t GetLogPageDword10(uint32_t logPageId, uint32_t length);

// Length of the error information log from the controller data.
uint32_t ErrorLogLength(const uint8_t* ctrl, size_t ctrlLen);

// Minor version field of the discovery record.
uint16_t VersionMinorField(uint8_t minor, uint8_t tertiary);

// Result of one driver request from the management call's result and the
// completion status word.
uint32_t RequestResult(int invokeResult, uint16_t completionStatus);

}  // namespace nvmecmd

// Form factor code of a PCI subsystem device id, 0x0FFFFFFF when it has none.
uint32_t MapSubDevIdToFormFactor(uint16_t subsystemDeviceId);

// Bitwise or of a result class and a detail.
inline uint32_t GetOrvoErrorCode(uint32_t a, uint32_t b) { return a | b; }
