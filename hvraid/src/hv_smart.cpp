// SMART data of one disk: health status, attribute values and thresholds
// read with ATA SMART commands (in an ATA PASS-THROUGH(12) block, or as
// task-file registers when that path is not there), decoded into named rows.
#include <cstdlib>
#include <cstring>

#include "storage.h"

using namespace hv::storage;

namespace {

// Both buffers hold a header followed by one 512-byte sector: SCSI data runs from byte 56 to 567
// of 576, ATA data from 16 to 527 of 530.
constexpr size_t kScsiBuffer = 576, kAtaBuffer = 530;
constexpr size_t kScsiData = 56, kAtaData = 16;
// Values for the ATA feature register. The two that move no data are sent with a count of 0, the
// two reads with a count of 1.
constexpr uint8_t kReturnStatus = 0xDA, kEnable = 0xD8, kReadData = 0xD0, kReadThresholds = 0xD1;

// One row of a name table, found by linear search. The text is a string literal, so a pointer to
// it stays valid after the lookup returns.
struct Name {
  uint8_t id;
  const char* text;
};

// Names both disk kinds share.
const Name kCommon[] = {
    {1, "Read Error Rate    "},
    {2, "Throughput         "},
    {3, "Spin-Up Time       "},
    {4, "Start/Stop Count   "},
    {5, "Reallocated Sectors "},
    {6, "Read channel margin"},
    {7, "Seek Error Rate    "},
    {8, "Seek timer          "},
    {9, "Power-On Hours Count"},
    {10, "Spin Retry Count    "},
    {11, "Calibration retry   "},
    {12, "Power Cycle Count   "},
    {13, "Soft read error rate"},
    // 200-230: the same on both kinds
    {200, "Write error rate    "},
    {201, "Soft read error rate"},
    {202, "Address Mark errors"},
    {203, "Run out cancel      "},
    {204, "Soft ECC correction  "},
    {205, "Thermal asperity rate"},
    {206, "Flying height        "},
    {207, "Spin high current    "},
    {208, "Spin buzz            "},
    {209, "Offline seek        "},
    {210, "Vibration During Write"},
    {211, "Vibration During Write"},
    {212, "Shock During Write"},
    {220, "Disk shift          "},
    {221, "G-sense error rate  "},
    {222, "Loaded hours        "},
    {223, "Load/unload retry   "},
    {224, "Load friction       "},
    {225, "Load/Unload cycle   "},
    {226, "Load-in time        "},
    {227, "Torque amplification"},
    {228, "Power-off retract   "},
    {229, "Invalid             "},
    {230, "GMR head amplitude  "},
    {240, "Head flying hours   "},
    {243, "Invalid             "},
    {244, "Invalid             "},
    {246, "Invalid             "},
    {247, "Invalid             "},
    {248, "Invalid             "},
    {249, "Invalid             "},
    {250, "Read error retry rate"},
    {251, "Invalid             "},
    {252, "Invalid             "},
    {253, "Invalid             "},
    {254, "Free Fall Protection"},
};

// Ids whose meaning depends on the disk kind: 231 is a temperature here and vendor specific in
// kSolidState. No id here repeats one of kCommon, which is searched first and would hide it.
const Name kHardDisk[] = {
    {180, "Used Reserved Block(Total)"}, {181, "Invalid              "},  {182, "Invalid              "},
    {183, "SATA Downshift Error"},       {184, "End-to-End error    "},   {185, "Head Stability      "},
    {186, "OpVibration Detection"},      {187, "Reported Uncorrectable"}, {188, "Command Timeout      "},
    {189, "High Fly Writes      "},      {190, "Temperature Diff     "},  {191, "G-sense error rate  "},
    {192, "Power-off retract   "},       {193, "Load/Unload cycle   "},   {194, "HDA temperature     "},
    {195, "ECC recovered       "},       {196, "Reallocation count  "},   {197, "Current pending     "},
    {198, "Offline scan wrong  "},       {199, "UDMA CRC error rate "},   {231, "Temperature         "},
    {232, "Endurance Remaining "},       {233, "Power-On Hours"},         {241, "Total LBAs Written  "},
    {242, "Total LBAs Read     "},       {245, "Invalid             "},
};

// Ids 170 to 179, 234 and 235 are named in this table alone, so on a hard disk they come out as
// "Unknown".
const Name kSolidState[] = {
    {170, "Grown Bad Blocks"},
    {171, "Program Fail Count(Total)"},
    {172, "Erase Fail Count(Total)"},
    {173, "Average Program/Erase Count"},
    {174, "Unexpected Power Loss Count"},
    {175, "Program Fail Count(Worst)"},
    {176, "Erase Fail Count(Worst)"},
    {177, "Wear Leveling Count"},
    {178, "Used Reserved Blocks(Worst)"},
    {179, "Used Reserved Blocks(Total)"},
    {180, "Unused Reserved Block"},
    {181, "Program Fail Count (Total)"},
    {182, "Erase Fail Count (Total)"},
    {183, "Runtime Bad Block (Total)"},
    {184, "End-to-End Data Errors Corrected"},
    {185, "Head Stability      "},
    {186, "OpVibration Detection"},
    {187, "Uncorrectable Error Count"},
    {188, "Command Timeout      "},
    {189, "High Fly Writes      "},
    {190, "Airflow Temperature"},
    {191, "G-sense error rate  "},
    {192, "Unsafe Shutdown Count"},
    {193, "Load/Unload cycle   "},
    {194, "SSD Temperature     "},
    {195, "ECC Error Rate"},
    {196, "Reallocation count  "},
    {197, "Current Pending Sector Count"},
    {198, "Uncorrectable Sector Count"},
    {199, "CRC Error Count"},
    {231, "Vendor Specific"},
    {232, "Available Reserved Space"},
    {233, "NAND GB written"},
    {234, "Vendor Specific"},
    {235, "POR Recovery Count"},
    {241, "Total Host Written  "},
    {242, "Total Host Read     "},
    {245, "Life Remaining      "},
};

// The array size is deduced from the argument, so a table can grow without a separate count to
// keep in step.
template <size_t N>
const char* lookup(const Name (&table)[N], uint8_t id) {
  for (const Name& n : table)
    if (n.id == id) return n.text;
  // Null means "not in this table" and lets smartName try the next one.
  return nullptr;
}

// One SMART command on the chosen path into buf; answers the pass-through's status.
HV_STATUS command(uint8_t adapter, uint16_t disk, bool scsi, uint8_t feature, uint8_t count, uint8_t* buf) {
  // A count of 1 gives 512 bytes; a count of 0 gives a command without data.
  uint16_t length = uint16_t(count * 512);
  if (scsi) {
    // The whole buffer is cleared, so it must have at least kScsiBuffer bytes, and nothing from an
    // earlier command in the same buffer survives.
    std::memset(buf, 0, kScsiBuffer);
    // In this block 0xB0 is the ATA command SMART, 0x4F and 0xC2 are the LBA mid and high values
    // that SMART requires, and feature selects the subcommand.
    const uint8_t block[12] = {0xA1, 0x08, 0x0D, feature, count, 0x00, 0x4F, 0xC2, 0x00, 0xB0, 0x00, 0x08};
    std::memcpy(buf, block, sizeof block);
    wire::putLe16(buf + 16, length);
    buf[18] = 0;
    buf[19] = 12;
    wire::putLe32(buf + 20, 0xFFFFFFFFu);
    return HV_PassThrough_SCSI(adapter, disk, buf);
  }
  // Just the first 18 bytes are cleared: the caller's buffer may be the 530-byte one, which
  // clearing kScsiBuffer bytes would overrun.
  std::memset(buf, 0, 18);
  buf[0] = feature;
  buf[1] = count;
  // The same SMART signature as in the SCSI block, here in register form. Byte 3 is the one the
  // health check reads back.
  buf[3] = 0x4F;
  buf[4] = 0xC2;
  buf[5] = 0xA0;
  buf[6] = 0xB0;
  wire::putLe16(buf + 8, length);
  return HV_PassThrough_ATA(adapter, buf, disk);
}

}  // namespace

namespace hv {
namespace storage {

// Gives a name for any id and does not return null, which smartDecode needs for its strlen. Id 194
// is not shared, so it becomes the HDA or the SSD temperature by disk kind; id 100 is in no table
// and gives "Unknown".
const char* smartName(uint8_t id, bool ssd) {
  const char* n = lookup(kCommon, id);
  if (!n) n = ssd ? lookup(kSolidState, id) : lookup(kHardDisk, id);
  return n ? n : "Unknown";
}

// Turns the sector's 30 slots into packed rows after a 4-byte header. Unused slots are skipped, so
// a row's index can be lower than its slot's. The output needs room for 4 bytes plus capacity
// rows; further attributes are dropped, and a capacity of 0 gives no rows.
uint16_t smartDecode(const uint8_t* data, bool ssd, uint8_t capacity, uint8_t* out) {
  uint16_t rows = 0;
  for (unsigned slot = 0; slot < 30 && rows < capacity; ++slot) {
    // Slots start after a 2-byte field and take 12 bytes each: slot 1 starts at byte 14, slot 29
    // at byte 350.
    const uint8_t* s = data + 2 + 12 * slot;
    if (s[0] == 0) continue;
    uint8_t* r = out + 4 + size_t(rows) * HV_SMART_ROW_SIZE;
    r[0] = s[0];
    // Clearing all 32 bytes and copying at most 31 keeps the name zero-terminated; a longer name
    // is cut.
    std::memset(r + 1, 0, 32);
    const char* name = smartName(s[0], ssd);
    std::memcpy(r + 1, name, std::min<size_t>(31, std::strlen(name)));
    std::memcpy(r + 33, s + 1, 4);  // flags, current, worst
    std::memcpy(r + 37, s + 5, 6);  // raw value
    // The threshold stays 0 unless smartThresholds finds a slot with the same id.
    r[43] = 0;
    ++rows;
  }
  // Written last, and also for zero rows, because smartThresholds takes its row count from here.
  wire::putLe16(out + 2, rows);
  return rows;
}

// Needs an output that smartDecode has already filled. Rows are matched by attribute id and not by
// position, since packing has moved them; a threshold whose id has no row is ignored.
void smartThresholds(const uint8_t* data, uint8_t* out) {
  uint16_t rows = wire::getLe16(out + 2);
  for (unsigned slot = 0; slot < 30; ++slot) {
    const uint8_t* s = data + 2 + 12 * slot;
    if (s[0] == 0) continue;
    for (uint16_t i = 0; i < rows; ++i) {
      uint8_t* r = out + 4 + size_t(i) * HV_SMART_ROW_SIZE;
      if (r[0] == s[0]) {
        r[43] = s[1];
        break;
      }
    }
  }
}

}  // namespace storage
}  // namespace hv

extern "C" {

// The health check picks the path, and enable, data and thresholds then use that same path. If
// just the thresholds fail, the decoded rows stay in the output next to the error status.
HV_STATUS HV_PD_GET_SMART_INFO(uint8_t adapter, uint16_t disk, uint8_t capacity, void* output) {
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  uint8_t* out = static_cast<uint8_t*>(output);
  if (!out) return HV_ERR_MISSING;
  // Status byte and row count are reset before the first command, so an early return does not
  // leave rows from an earlier call.
  out[0] = 0;
  wire::putLe16(out + 2, 0);
  hv::AdapterFacts f;
  // With checkCount false an unknown adapter is not refused here; its facts are zeroed instead.
  begin(adapter, &f, false);
  bool scsiPath = (features2(f) & (1u << 2)) != 0;
  bool ataPath = !(features(f) & (1u << 27));  // bit 27: the ATA pass-through is not there
  if (!scsiPath && !ataPath) return HV_ERR_NOT_SUPPORTED;

  // One probe buffer may serve both paths in turn, so it has the larger of the two sizes.
  uint8_t* probe = static_cast<uint8_t*>(std::calloc(1, kScsiBuffer));
  if (!probe) return 164;
  HV_STATUS st = HV_OK;
  bool scsi = false;
  if (scsiPath) {
    st = command(adapter, disk, true, kReturnStatus, 0, probe);
    // Byte 6 was sent as 0x4F, the value SMART RETURN STATUS keeps for a healthy disk, so any
    // other value there means this path is not chosen.
    if (st == HV_OK && probe[6] == 0x4F) {
      scsi = true;
      out[0] = 0x4F;
    }
  }
  if (!scsi) {
    st = command(adapter, disk, false, kReturnStatus, 0, probe);
    // Here the same register is byte 3. Its value goes to the caller even when it is not 0x4F.
    if (st == HV_OK) out[0] = probe[3];
  }
  std::free(probe);
  // Without 0x4F no attributes are read. The status can still be HV_OK, and out[0] then carries
  // the value that was found.
  if (out[0] != 0x4F) return st;

  size_t size = scsi ? kScsiBuffer : kAtaBuffer;
  size_t at = scsi ? kScsiData : kAtaData;
  uint8_t* buf = static_cast<uint8_t*>(std::calloc(1, size));
  if (!buf) return 164;
  st = command(adapter, disk, scsi, kEnable, 0, buf);
  if (st == HV_OK) {
    bool ssd = false;
    std::vector<uint8_t> hd;
    bool extended = true;
    // Byte 184 of the disk entry, after the 16-byte list header, tells the disk kind. If the disk
    // cannot be read, the hard-disk names are used.
    if (readDisk(adapter, disk, &hd, &extended, true) == HV_OK) ssd = hd[16 + 184] != 0;
    st = command(adapter, disk, scsi, kReadData, 1, buf);
    if (st == HV_OK) {
      // The rows must be decoded before the next command, which overwrites buf.
      smartDecode(buf + at, ssd, capacity, out);
      st = command(adapter, disk, scsi, kReadThresholds, 1, buf);
      if (st == HV_OK) smartThresholds(buf + at, out);
    }
  }
  hv::wipeFree(buf, size);
  return st;
}

}  // extern "C"
