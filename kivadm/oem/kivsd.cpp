// The SD card and its partitions: every operation is one exchange (sixteen
// for the progress of all partitions) of the OEM command TapvolSDCommand,
// network function 30h, command A4h, whose first data byte selects a
// sub-command. The card's answer travels to the caller in sdReturnStatus.
#include "common/byteorder.h"
#include "common/kordi_cmd_buffer.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivpowersd.h"
#include "ipmi/raw/ipmi_raw.h"

#include <cstring>

namespace {

// Apart from SD_NETFN and SD_COMMAND, these are values for the first data byte. A new one that
// alters the card must also be listed in changesCard, or it goes out as a read.
enum : uint8_t {
  SD_NETFN = 0x30,
  SD_COMMAND = 0xA4,
  SD_CARD_INFO = 0x00,
  SD_CARD_ENABLE = 0x01,
  SD_PART_INDEX = 0x10,
  SD_PART_ATTRIBUTES = 0x11,
  SD_PART_ATTACH = 0x12,
  SD_PART_DETACH = 0x13,
  SD_BOOT_SET = 0x14,
  SD_BOOT_GET = 0x15,
  SD_PART_CREATE = 0x20,
  SD_PART_ACCESS = 0x22,
  SD_PART_DELETE = 0x23,
  SD_PROGRESS = 0x25,
};

// How an operation names itself in its traces.
struct SdOp {
  const char* prefix;  // "KivIpmi" or "KivExt"
  const char* name;    // the closing trace's name
  bool entryTrace;     // the "Function ------->" line on entry
};

// The card's answer in sdReturnStatus: (card status code << 16) | completion
// code; a refusal without data has no card status code.
uint32_t statusWord(const KivRawExchange& x) { return (x.received >= 4 ? uint32_t(x.data()[0]) << 16 : 0u) | x.cc(); }

// Failed means no usable reply came and becomes return code 11. Refused and Answered both make the
// operation return 0, so a caller learns of a refusal only from sdReturnStatus.
enum class SdOutcome { Failed, Refused, Answered };

// The entry trace comes before the checks, so it appears even when the arguments are rejected or
// the controller is not ready.
KivIpmiStatus sdStart(KivIpmi* t, const SdOp& op, bool argsOk) {
  if (op.entryTrace) TRACE_DEBUG("\n Function -------> %s \n\n", op.name);
  return kivRawStart(t, argsOk);
}

// Passes the code through unchanged and logs it only when non-zero. The logged line is the one in
// this function whatever the operation, so the name in `op` is what tells the traces apart.
KivIpmiStatus sdDone(const SdOp& op, KivIpmiStatus rc) {
  if (rc != KIV_IPMI_SUCCESS) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \n%s::%s Return Code: %u -- %s\n\n", KIV_FILE, __LINE__,
                    op.prefix, op.name, rc, KivIpmiGetStatusStr(rc));
  }
  return rc;
}

// cc() gives 0 when fewer than three bytes arrived, so a completion code of 0 in this trace does
// not mean that the card accepted the command.
void traceFailed(const KivRawExchange& x) {
  TRACE_DEBUG("QZHIPCommand failed.\n");
  TRACE_DEBUG("Felmar Ret Code = %d\n", int(x.ret));
  TRACE_DEBUG("IPMI Res Status = %d\n", int(x.rsp.Status));
  TRACE_DEBUG("Tolva Completion Code = %d\n", int(x.cc()));
  TRACE_DEBUG("IOCTL Data Status = %d\n", int(x.rsp.IoctlDataStatus));
}

void traceBytes(const char* title, const uint8_t* p, uint32_t n) {
  TRACE_DEBUG("%s", title);
  for (uint32_t i = 0; i < n; ++i) TRACE_DEBUG(" %02x\n", p[i]);
}

// The sub-commands that change the card.
bool changesCard(uint8_t sub) {
  switch (sub) {
    case SD_CARD_ENABLE:
    case SD_PART_ATTACH:
    case SD_PART_DETACH:
    case SD_BOOT_SET:
    case SD_PART_CREATE:
    case SD_PART_ACCESS:
    case SD_PART_DELETE:
      return true;
    default:
      return false;
  }
}

// One TapvolSDCommand exchange. `data` starts with the sub-command byte;
// `need` is how many reply bytes (after the completion code) the operation
// reads. A delivered reply with a non-zero completion code is the card's
// refusal; one with completion code 0 but shorter than `need` is a failed
// exchange, as is one that does not even bring the completion code.
SdOutcome sdSend(KivIpmi* t, KivRawExchange& x, const uint8_t* data, uint32_t count, uint32_t rspLen, uint32_t need,
                 const char* requestTitle, bool dump = true) {
  if (requestTitle) {
    // The request record is not filled until kivRawSend, so the frame is rebuilt here for the
    // trace. The count is clamped just as kivRawSend does it, which keeps the copy inside `shown`
    // and the dump equal to what is sent.
    uint8_t shown[KORDI_BUFFER_SIZE] = {kordiNetFnByte(SD_NETFN), SD_COMMAND};
    uint32_t n = count < KORDI_BUFFER_SIZE - 2 ? count : uint32_t(KORDI_BUFFER_SIZE - 2);
    std::memcpy(shown + 2, data, n);
    traceBytes(requestTitle, shown, 2 + n);
  }
  // The sub-command byte decides between read and write, so `data` must hold at least one byte.
  kivRawSend(t, x, SD_NETFN, SD_COMMAND, data, count, rspLen, changesCard(data[0]) ? KIV_RAW_WRITE : KIV_RAW_READ);
  bool delivered = x.delivered();
  // The 3 stands for the two header bytes and the completion code. A partition size needs 12 data
  // bytes, so 15 must arrive and 14 count as failed. A refusal is exempt, since it may come
  // without data.
  if (delivered && x.cc() == 0 && x.received < 3 + need) {
    TRACE_DEBUG("Short reply: %u bytes, %u expected\n", x.received, 3 + need);
    delivered = false;
  }
  if (!delivered) {
    traceFailed(x);
    return SdOutcome::Failed;
  }
  if (dump) traceBytes("Response Value = \n", x.rsp.ReqRspBuffer, x.received);
  return x.cc() == 0 ? SdOutcome::Answered : SdOutcome::Refused;
}

// The frame of a single-exchange operation: readiness, the exchange, the
// values (`store(reply)`, only for an answer with completion code 0), then
// sdReturnStatus; the closing trace of a non-zero result.
template <typename Store>
KivIpmiStatus sdRun(KivIpmi* t, const SdOp& op, bool argsOk, const uint8_t* data, uint32_t count, uint32_t rspLen,
                    uint32_t need, uint32_t* sdStatus, Store store, const char* requestTitle = nullptr) {
  // A null sdReturnStatus is rejected before anything is sent, as both delivered outcomes write
  // through it.
  KivIpmiStatus rc = sdStart(t, op, argsOk && sdStatus != nullptr);
  if (rc == KIV_IPMI_SUCCESS) {
    KivRawExchange x;
    switch (sdSend(t, x, data, count, rspLen, need, requestTitle)) {
      // Neither the caller's values nor sdReturnStatus are written here, so they hold whatever
      // they held before the call.
      case SdOutcome::Failed:
        rc = KIV_IPMI_COMMAND_FAILED;
        break;
      // Completion code 0 still allows a card status: 8 (no such partition) gives the word
      // 0x00080000. `store` runs all the same and gets that word, so an operation that must not
      // deliver values then has to test it itself.
      case SdOutcome::Answered:
        store(x.data(), statusWord(x));
        *sdStatus = statusWord(x);
        break;
      // The values stay untouched and rc stays 0. A bare refusal with completion code D4h gives
      // 0x000000D4; if a data byte 1Ah follows, it gives 0x001A00D4.
      case SdOutcome::Refused:
        *sdStatus = statusWord(x);
        break;
    }
  }
  return sdDone(op, rc);
}

// For operations whose whole answer is sdReturnStatus.
auto noValues = [](const uint8_t*, uint32_t) {};

// ---------------------------------------------------------------- card information

struct CardField {
  SdOp op;
  uint8_t at;     // reply byte of a size, or 0 for a flag
  uint8_t shift;  // flag bit
  uint8_t mask;   // 3 for the health, 1 for a flag
};

// Offsets count from the card status in reply byte 0. Byte 1 packs the flags, bytes 2 to 5 hold
// the size and 6 to 9 the available size. With byte 1 at 1Ch, enabled, write protect and present
// each read 1 and the health reads 0.
constexpr CardField kSdSize = {{"KivIpmi", "getKivTapvolSDSize", true}, 2, 0, 0};
constexpr CardField kSdAvailable = {{"KivIpmi", "getKivTapvolSDAvailableSize", true}, 6, 0, 0};
constexpr CardField kSdHealth = {{"KivIpmi", "getKivTapvolSDHealth", true}, 0, 0, 3};
constexpr CardField kSdType = {{"KivIpmi", "getKivTapvolSDType", true}, 0, 7, 1};
constexpr CardField kSdEnabled = {{"KivIpmi", "getKivTapvolSDEnabled", true}, 0, 4, 1};
constexpr CardField kSdWriteProtect = {{"KivIpmi", "getKivTapvolSDWriteProtect", true}, 0, 3, 1};
constexpr CardField kSdInitialized = {{"KivIpmi", "getKivTapvolSDInitialized", true}, 0, 7, 1};
constexpr CardField kSdPresent = {{"KivIpmi", "getKivTapvolSDPresent", true}, 0, 2, 1};

// The field is a template argument, so each instance is a plain function that fits a table slot
// without any extra parameter. The descriptors must keep static storage for this to compile.
template <const CardField& F>
KivIpmiStatus cardGet(KivIpmi* t, uint32_t* out, uint32_t* sdStatus) {
  const uint8_t data[] = {SD_CARD_INFO, 0x00, 0x00};
  // A flag needs the status and the flag byte. A size needs all four of its bytes: the available
  // size starts at 6, so 10 data bytes are required.
  uint32_t need = F.mask ? 2 : uint32_t(F.at) + 4;
  return sdRun(t, F.op, out != nullptr, data, sizeof data, 15, need, sdStatus, [&](const uint8_t* r, uint32_t) {
    *out = F.mask ? (uint32_t(r[1]) >> F.shift) & F.mask : wire::getLe32(r + F.at);
  });
}

KivIpmiStatus setKivTapvolSDEnable(KivIpmi* t, uint32_t* request, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "setKivTapvolSDEnable", true};
  // The array is built before sdRun checks the arguments, hence the guard. The 0 put in for a null
  // pointer is never sent, because sdRun then returns 4. Only the low byte of the request goes to
  // the card.
  uint8_t data[] = {SD_CARD_ENABLE, request ? uint8_t(*request) : uint8_t(0), 0x00, 0x00};
  return sdRun(t, op, request != nullptr, data, sizeof data, 11, 1, sdStatus, noValues);
}

// ---------------------------------------------------------------- partitions

void putMask(uint8_t* p, uint32_t mask) {
  // High byte first, unlike the 32-bit sizes: the mask 0x8001 goes out as 80h 01h. Bits above 15
  // are dropped.
  p[0] = uint8_t(mask >> 8);
  p[1] = uint8_t(mask);
}

struct PartField {
  SdOp op;
  uint8_t at;  // reply byte
  uint8_t shift;
  uint8_t mask;  // 0: a 32-bit size from `at`
};

// These share one reply layout: the label in bytes 1 to 6, packed bits in byte 7, the size in 8 to
// 11 and the format in the top three bits of byte 12. If byte 7 is 4Ah (0100 1010), emulation
// reads 2, access 1 and attach state 1.
constexpr PartField kPartSize = {{"KivIpmi", "getTapvolPartitionSize", false}, 8, 0, 0};
constexpr PartField kPartEmulation = {{"KivExt", "getTapvolPartitionEmulationType", false}, 7, 0, 7};
constexpr PartField kPartFormat = {{"KivExt", "getTapvolPartitionFormatType", false}, 12, 5, 7};
constexpr PartField kPartAccess = {{"KivExt", "getTapvolPartitionAccessTypeExit", false}, 7, 3, 3};
constexpr PartField kPartAttach = {{"KivExt", "getTapvolPartitionAttachState", false}, 7, 6, 3};

template <const PartField& F>
KivIpmiStatus partGet(KivIpmi* t, uint8_t partition, uint32_t* out, uint32_t* sdStatus) {
  const uint8_t data[] = {SD_PART_ATTRIBUTES, partition, 0x00, 0x00};
  // Only the bytes up to the wanted field are demanded: 8 for the emulation type, 12 for the size,
  // 13 for the format type.
  uint32_t need = uint32_t(F.at) + (F.mask ? 1 : 4);
  return sdRun(t, F.op, out != nullptr, data, sizeof data, 17, need, sdStatus, [&](const uint8_t* r, uint32_t) {
    *out = F.mask ? (uint32_t(r[F.at]) >> F.shift) & F.mask : wire::getLe32(r + F.at);
  });
}

// Copies exactly six bytes and adds no terminator, so the caller needs room for six and must end
// the string itself before printing it.
KivIpmiStatus getTapvolPartitionOSVolLabel(KivIpmi* t, uint8_t partition, char* label6, uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "getTapvolPartitionOSVolLabel", false};
  const uint8_t data[] = {SD_PART_ATTRIBUTES, partition};
  return sdRun(t, op, label6 != nullptr, data, sizeof data, 21, 7, sdStatus,
               [&](const uint8_t* r, uint32_t) { std::memcpy(label6, r + 1, 6); });
}

// The presence mask arrives high byte first, in the order putMask uses for sending: reply bytes
// 01h 03h give 0x0103.
KivIpmiStatus getKivTapvolPartitionIndexInfo(KivIpmi* t, uint16_t* presence, uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "getKivTapvolPartitionIndexInfo", false};
  const uint8_t data[] = {SD_PART_INDEX, 0x00, 0x00};
  return sdRun(t, op, presence != nullptr, data, sizeof data, 8, 3, sdStatus,
               [&](const uint8_t* r, uint32_t) { *presence = uint16_t((r[1] << 8) | r[2]); });
}

// Attach, detach and delete: the sub-command and the mask, high byte first.
KivIpmiStatus maskCommand(KivIpmi* t, const SdOp& op, uint8_t sub, uint32_t rspLen, uint32_t mask, uint32_t* sdStatus,
                          const char* requestTitle) {
  uint8_t data[] = {sub, 0, 0, 0x00, 0x00};
  putMask(data + 1, mask);
  // There is no pointer argument left to check but sdReturnStatus, which sdRun tests. A mask of 0
  // is not filtered out and is sent like any other.
  return sdRun(t, op, true, data, sizeof data, rspLen, 1, sdStatus, noValues, requestTitle);
}

// A return of 0 means the card answered, not that the work is finished. Card status 26 (in
// progress) shows as 0x001A0000 in sdReturnStatus, and the progress queries then tell how far it
// has come.
KivIpmiStatus setTapvolPartitionAttach(KivIpmi* t, uint16_t mask, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "setTapvolPartitionAttach", false};
  return maskCommand(t, op, SD_PART_ATTACH, 11, mask, sdStatus, "Request Value = \n");
}
KivIpmiStatus setTapvolPartitionDetach(KivIpmi* t, uint16_t mask, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "setTapvolPartitionDetach", false};
  return maskCommand(t, op, SD_PART_DETACH, 11, mask, sdStatus, "Request Value = \n");
}
KivIpmiStatus TapvolPartitionDelete(KivIpmi* t, uint16_t mask, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "TapvolPartitionDelete", false};
  return maskCommand(t, op, SD_PART_DELETE, 7, mask, sdStatus, nullptr);
}

KivIpmiStatus setTapvolPartitionAccessType(KivIpmi* t, uint32_t access, uint16_t* mask, uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "setTapvolPartitionAccessType", false};
  uint8_t data[] = {SD_PART_ACCESS, 0, 0, uint8_t(access)};
  // The copy runs before sdRun rejects a null mask, so it needs its own test.
  if (mask) putMask(data + 1, *mask);
  return sdRun(t, op, mask != nullptr, data, sizeof data, 7, 1, sdStatus, noValues, "Request Value = \n");
}

KivIpmiStatus TapvolPartitionCreate(KivIpmi* t, uint8_t partition, const char* label6, uint8_t emulation,
                                    uint8_t format, uint8_t access, uint32_t sizeMb, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "TapvolPartitionCreate", false};
  TRACE_DEBUG("partition = %u emulation = %u format = %u access = %u size = %u MB\n", partition, emulation, format,
              access, sizeMb);
  // Emulation takes bits 0 to 2, format bits 3 to 5 and access bit 7. Emulation 2, format 3 and
  // access 1 give 02h | 18h | 80h = 9Ah. This is not the layout partGet reads back, so the two
  // must not share masks. Values out of range are cut without an error: format 9 is sent as 1.
  uint8_t afd = uint8_t((emulation & 7) | ((format & 7) << 3) | ((access & 1) << 7));
  TRACE_DEBUG("u8PartAFD = %x\n", afd);
  uint8_t data[15] = {SD_PART_CREATE, partition};
  // Six bytes are read whatever they hold, so a shorter label must be padded to six by the caller
  // or the copy reads past its end.
  if (label6) std::memcpy(data + 2, label6, 6);
  data[8] = afd;
  // Low byte first, in contrast to the partition masks: 2048 MB goes out as 00h 08h 00h 00h. The
  // last two bytes of the request stay 0.
  wire::putLe32(data + 9, sizeMb);
  return sdRun(t, op, label6 != nullptr, data, sizeof data, 11, 1, sdStatus, noValues);
}

// ---------------------------------------------------------------- boot partition

KivIpmiStatus bootSet(KivIpmi* t, const SdOp& op, uint32_t index, const uint8_t* label6, uint32_t* sdStatus) {
  uint8_t data[11] = {SD_BOOT_SET};
  // Without a label the ten bytes after the sub-command stay zero, which is the request that
  // clears the boot device. With one, partition 3 sends 00h 03h and partition 0 sends 01h 00h
  // ahead of the six label bytes.
  if (label6) {
    data[1] = index == 0 ? 1 : 0;
    data[2] = uint8_t(index);
    std::memcpy(data + 3, label6, 6);
  }
  return sdRun(t, op, true, data, sizeof data, 7, 1, sdStatus, noValues, "Request data = \n");
}

KivIpmiStatus setKivTapvolSDBootPartition(KivIpmi* t, uint32_t* partition, const uint8_t* label6, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "setKivTapvolSDBootPartition", true};
  // Checked here and not left to sdRun, because *partition is read first and a null label would
  // turn the request into a reset of the boot device. sdStart is not reached on this path, so the
  // entry trace is written by hand.
  if (!partition || !label6) {
    TRACE_DEBUG("\n Function -------> %s \n\n", op.name);
    return sdDone(op, KIV_IPMI_INVALID_INPUT);
  }
  return bootSet(t, op, *partition, label6, sdStatus);
}

KivIpmiStatus getKivTapvolSDBootPartition(KivIpmi* t, uint32_t* partition, uint8_t* label8, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "getKivTapvolSDBootPartition", true};
  const uint8_t data[] = {SD_BOOT_GET, 0x00, 0x00};
  return sdRun(t, op, partition && label8, data, sizeof data, 15, 8, sdStatus, [&](const uint8_t* r, uint32_t word) {
    TRACE_DEBUG("Status = %x\n", word);
    // Stricter than the other getters: a non-zero card status leaves the partition and label as
    // they were, although the call returns 0.
    if (word != 0) return;
    *partition = r[1];
    // Six of the eight label bytes are written and the last two keep the caller's contents, so a
    // caller who wants a terminated string should zero the buffer first.
    std::memcpy(label8, r + 2, 6);
    // The label in the reply need not end in a zero byte, so the precision keeps the trace within
    // its six bytes.
    TRACE_DEBUG("Label name = %.6s\n", reinterpret_cast<const char*>(r + 2));
  });
}

// ---------------------------------------------------------------- progress

void fillProgress(TapvolStatusEntry* e, const uint8_t* r, uint8_t index) {
  // The reply's order differs from the record's, so it is copied field by field and not as a
  // block. The bytes 1Ah 32h 00h 00h 00h 00h 12h 02h read as in progress, 50 percent, value 0,
  // attach, index 2.
  e->status = r[0];
  e->percent = r[1];
  e->value = wire::getLe32(r + 2);
  e->operation = r[6];
  e->index = index;
}

// The request names no partition, so the index is taken from the card's reply byte 7.
KivIpmiStatus getKivTapvolSDStatus(KivIpmi* t, TapvolStatusEntry* entry, uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "getKivTapvolSDStatus", true};
  const uint8_t data[] = {SD_PROGRESS, 0x00, 0x00, 0x00};
  return sdRun(t, op, entry != nullptr, data, sizeof data, 17, 8, sdStatus,
               [&](const uint8_t* r, uint32_t) { fillProgress(entry, r, r[7]); });
}

KivIpmiStatus getKivTapvolPartitionStatusIndex(KivIpmi* t, TapvolStatusEntry* entry, uint8_t partition,
                                               uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "getTapvolPartitionStatusIndex", false};
  TRACE_DEBUG("Partition progress, partition %u\n", partition);
  KivIpmiStatus rc = sdStart(t, op, entry && sdStatus);
  if (rc != KIV_IPMI_SUCCESS) return sdDone(op, rc);
  TRACE_DEBUG("Controller ready\n");
  const uint8_t data[] = {SD_PROGRESS, partition, 0x00, 0x00};
  KivRawExchange x;
  switch (sdSend(t, x, data, sizeof data, 17, 8, nullptr)) {
    case SdOutcome::Failed:
      return sdDone(op, KIV_IPMI_COMMAND_FAILED);
    case SdOutcome::Answered:
      // The record carries the partition asked for, not the card's byte 7, though the reply must
      // still be long enough to contain that byte.
      fillProgress(entry, x.data(), partition);
      break;
    // The record is not touched, so the caller must look at sdReturnStatus before using it.
    case SdOutcome::Refused:
      break;
  }
  *sdStatus = statusWord(x);
  return KIV_IPMI_SUCCESS;
}

// The progress of partitions 1 to 16 into entries16[0..15]; the first failed
// exchange ends it with 11, the records before it filled. A refused query
// leaves its record as it was and goes on.
KivIpmiStatus getKivTapvolPartitionStatus(KivIpmi* t, TapvolStatusEntry* entries16, uint32_t* sdStatus) {
  static const SdOp op = {"KivExt", "getTapvolPartitionStatus", false};
  TRACE_DEBUG("Progress of all partitions\n");
  KivIpmiStatus rc = sdStart(t, op, entries16 && sdStatus);
  if (rc != KIV_IPMI_SUCCESS) return sdDone(op, rc);
  TRACE_DEBUG("Controller ready\n");
  // One exchange serves all sixteen queries, since kivRawSend fills it anew each time. After the
  // loop it holds the reply for partition 16, so sdReturnStatus speaks for that one alone. An
  // earlier refusal shows only as an unchanged record, which a caller can detect by presetting the
  // array.
  KivRawExchange x;
  for (uint8_t i = 1; i <= 16; ++i) {
    const uint8_t data[] = {SD_PROGRESS, i, 0x00, 0x00};
    // The replies are not dumped, which keeps sixteen of them out of the trace.
    SdOutcome o = sdSend(t, x, data, sizeof data, 17, 8, nullptr, false);
    // sdReturnStatus is not written on this path, even when earlier partitions were read
    // successfully.
    if (o == SdOutcome::Failed) return sdDone(op, KIV_IPMI_COMMAND_FAILED);
    if (o == SdOutcome::Answered) fillProgress(&entries16[i - 1], x.data(), i);
  }
  *sdStatus = statusWord(x);
  return KIV_IPMI_SUCCESS;
}

}  // namespace

KivIpmiStatus setKivTapvolSDResetBootDevice(KivIpmi* t, uint32_t* sdStatus) {
  static const SdOp op = {"KivIpmi", "setKivTapvolSDResetBootDevice", true};
  // The null label is what makes bootSet send the all-zero form; the index 0 is not used then.
  return bootSet(t, op, 0, nullptr, sdStatus);
}

// sdReturnStatus is not written, so a caller must not read a card status from it after this call.
KivIpmiStatus setTapvolPartitionName(KivIpmi*, uint8_t, const char*, uint32_t*) { return KIV_IPMI_SUCCESS; }

// The table must exist, as `t` is not checked. Only slots are assigned and nothing is sent.
// setKivTapvolSDResetBootDevice and setTapvolPartitionName get no slot here, which is why they
// stand outside the unnamed namespace.
void fillSdOperations(KivIpmi* t) {
  t->getKivTapvolSDSize = cardGet<kSdSize>;
  t->getKivTapvolSDAvailableSize = cardGet<kSdAvailable>;
  t->getKivTapvolSDHealth = cardGet<kSdHealth>;
  t->getKivTapvolSDType = cardGet<kSdType>;
  t->getKivTapvolSDEnabled = cardGet<kSdEnabled>;
  t->setKivTapvolSDEnable = setKivTapvolSDEnable;
  t->getKivTapvolSDWriteProtect = cardGet<kSdWriteProtect>;
  t->getKivTapvolSDBootPartition = getKivTapvolSDBootPartition;
  t->setKivTapvolSDBootPartition = setKivTapvolSDBootPartition;
  t->getKivTapvolSDStatus = getKivTapvolSDStatus;
  t->getKivTapvolSDInitialized = cardGet<kSdInitialized>;
  t->getKivTapvolSDPresent = cardGet<kSdPresent>;
  t->getTapvolPartitionSize = partGet<kPartSize>;
  t->getTapvolPartitionEmulationType = partGet<kPartEmulation>;
  t->getTapvolPartitionOSVolLabel = getTapvolPartitionOSVolLabel;
  t->getTapvolPartitionFormatType = partGet<kPartFormat>;
  t->getTapvolPartitionAccessType = partGet<kPartAccess>;
  t->setTapvolPartitionAccessType = setTapvolPartitionAccessType;
  t->getTapvolPartitionAttachState = partGet<kPartAttach>;
  t->setTapvolPartitionAttach = setTapvolPartitionAttach;
  t->setTapvolPartitionDetach = setTapvolPartitionDetach;
  t->getKivTapvolPartitionStatus = getKivTapvolPartitionStatus;
  t->getKivTapvolPartitionStatusIndex = getKivTapvolPartitionStatusIndex;
  t->getKivTapvolPartitionIndexInfo = getKivTapvolPartitionIndexInfo;
  t->TapvolPartitionCreate = TapvolPartitionCreate;
  t->TapvolPartitionDelete = TapvolPartitionDelete;
}
