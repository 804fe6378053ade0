// Fuzz target: every power and SD operation against arbitrary replies (bytes,
// length field, library result, status words) of the raw request double;
// nothing may be read or written past the response buffer or the values.
#include "fake_raw.h"
#include "oem/kivpowersd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The reply each request gets: taken in turn from the input's chunks.
struct Feed {
  const uint8_t* p;
  // Bytes not yet consumed; it shrinks by exactly as much as the pointer advances.
  size_t left;
  // Takes one chunk from the input: a control byte, a length byte, then up to 40 reply bytes. The
  // control bits set the library result and the reported length independently of the bytes, so the
  // two can contradict each other.
  fakeraw::Reply next() {
    fakeraw::Reply r;
    // Once the input runs out each further request gets a library failure, so an instance scan
    // still reaches its end.
    if (left < 2) {
      r.ret = 0;
      return r;
    }
    // The remainder keeps the length in 0 to 40; a byte of 41 gives 0 and 81 gives 40.
    uint8_t ctl = p[0], n = uint8_t(p[1] % 41);
    p += 2;
    left -= 2;
    // A chunk at the end of the input may promise more than is there; cutting it keeps the copy
    // inside the input.
    if (n > left) n = uint8_t(left);
    r.bytes.assign(p, p + n);
    p += n;
    left -= n;
    // The result is 1 for success, so a set top bit means a failed call.
    r.ret = (ctl & 0x80) ? 0 : 1;
    r.status = (ctl & 0x40) ? 1 : 0;
    r.ioctl = (ctl & 0x20) ? 1 : 0;
    // With bit 4 set the length is 0 to 45 in steps of 3, so 0x1F claims 45 bytes, more than a
    // chunk can hold. Otherwise bit 3 chooses between the largest positive value and -1.
    r.length = (ctl & 0x10) ? int32_t(ctl & 0x0F) * 3 : ((ctl & 0x08) ? 0x7FFFFFFF : -1);
    return r;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte selects the operation, so an empty input has nothing to run.
  if (size < 1) return 0;
  fakeraw::reset();
  auto t = std::make_unique<fakeraw::Table>();
  KivIpmi* k = &t->table;
  Feed feed{data + 1, size - 1};
  // The lambda refers to the local feed, so it is set anew in each run. An operation that scans
  // instances draws a new reply for each request.
  fakeraw::lib().responder = [&](const KordiCmdBuffer&) { return feed.next(); };

  // Exactly sized values, so the sanitizer sees any overrun.
  auto u8 = std::make_unique<uint8_t>(0);
  auto u16 = std::make_unique<uint16_t>(0);
  auto u32 = std::make_unique<uint32_t>(0);
  auto st = std::make_unique<uint32_t>(0);
  // Eight bytes are exactly the version text, which has no terminator; an added zero would be an
  // overrun.
  std::vector<char> text(8);
  std::vector<uint8_t> label8(8);
  std::vector<TapvolStatusEntry> entries(16);
  uint16_t mask = 1;
  // Index 0 together with a label leads the boot partition setter to search by label.
  uint32_t index = 0;
  const uint8_t lbl[6] = {'A', 'B', 'C', 0, 0, 0};

  // Gives 0 to 42. Number 39 has no case of its own and falls to the default.
  switch (data[0] % 43) {
    case 0:
      k->getKivPowerGetLastMinAvg(k, u16.get());
      break;
    case 1:
      k->getKivPowerGetLastWeekMaxTime(k, u32.get());
      break;
    case 2:
      k->getKivPowerGetLastDayMinTime(k, u32.get());
      break;
    case 3:
      k->getKivPowerGroupStatus(k, u8.get());
      break;
    case 4:
      k->getKivPowerGroupConsumption(k, u16.get());
      break;
    case 5:
      k->getKivPowerGroupMin(k, u16.get());
      break;
    case 6:
      k->getKivPowerGroupPeakPower(k, u16.get());
      break;
    case 7:
      k->getKivPowerGroupEnabled(k, u8.get());
      break;
    case 8:
      // Only the value 1 makes a clear send anything.
      k->clearKivPowerData(k, 1);
      break;
    case 9:
      // A cap of 0 would return before any request, so the value has to be nonzero.
      k->setKivPowerGroupCapWatts(k, 321);
      break;
    case 10:
      k->enableKivPowerGroupCap(k, 1);
      break;
    case 11:
      k->getKivPowerGetPeakHeadroom(k, u16.get());
      break;
    case 12:
      k->getKivPowerCumulPower(k, u32.get());
      break;
    case 13:
      k->getKivPowerGroupAvailable(k, u16.get());
      break;
    case 14:
      k->getKivPowerSupplyFwVer(k, 1, text.data());
      break;
    case 15:
      k->getKivPowerSupplyMaxOpPower(k, 2, u16.get());
      break;
    case 16:
      k->getKivPowerSupplyStatus(k, 3, u8.get());
      break;
    case 17:
      k->getKivPowerSupplyType(k, 4, u16.get());
      break;
    case 18:
      k->getKivTapvolSDSize(k, u32.get(), st.get());
      break;
    case 19:
      k->getKivTapvolSDAvailableSize(k, u32.get(), st.get());
      break;
    case 20:
      k->getKivTapvolSDPresent(k, u32.get(), st.get());
      break;
    case 21:
      k->setKivTapvolSDEnable(k, u32.get(), st.get());
      break;
    case 22:
      k->getKivTapvolSDBootPartition(k, &index, label8.data(), st.get());
      break;
    case 23:
      k->setKivTapvolSDBootPartition(k, &index, lbl, st.get());
      break;
    case 24:
      k->getKivTapvolSDStatus(k, entries.data(), st.get());
      break;
    case 25:
      k->getTapvolPartitionSize(k, 1, u32.get(), st.get());
      break;
    case 26:
      k->getTapvolPartitionOSVolLabel(k, 2, text.data(), st.get());
      break;
    case 27:
      k->getTapvolPartitionFormatType(k, 3, u32.get(), st.get());
      break;
    case 28:
      k->getTapvolPartitionAttachState(k, 4, u32.get(), st.get());
      break;
    case 29:
      k->setTapvolPartitionAccessType(k, 1, &mask, st.get());
      break;
    case 30:
      k->setTapvolPartitionAttach(k, 1, st.get());
      break;
    case 31:
      k->getKivTapvolPartitionStatus(k, entries.data(), st.get());
      break;
    case 32:
      k->getKivTapvolPartitionStatusIndex(k, entries.data(), 5, st.get());
      break;
    case 33:
      k->getKivTapvolPartitionIndexInfo(k, u16.get(), st.get());
      break;
    case 34:
      // Three letters, two written zeros and the literal's own zero make the six bytes of a label.
      k->TapvolPartitionCreate(k, 2, "abc\0\0", 1, 4, 1, 512, st.get());
      break;
    case 35:
      k->TapvolPartitionDelete(k, 1, st.get());
      break;
    case 36:
      setKivTapvolSDResetBootDevice(k, st.get());
      break;
    case 37:
      k->getKivPowerPeakAmpTimeStamp(k, u32.get());
      break;
    case 38:
      k->getKivPowerActualAmperage(k, u16.get());
      break;
    case 40:
      k->getKivTapvolSDType(k, u32.get(), st.get());
      break;
    case 41:
      k->setTapvolPartitionDetach(k, 1, st.get());
      break;
    case 42:
      // The PCIe allocation slots send nothing: only the readiness test runs.
      k->getKivPciePowerAllocation(k, u16.get());
      k->setKivPciePowerAllocation(k, 25);
      break;
    default:
      k->getKivTapvolSDHealth(k, u32.get(), st.get());
      break;
  }
  return 0;
}
