// NIC teaming settings: fields of the 277-byte teaming group. No setter
// applies the 64-character limit; numbers are carried without overflow test.
#include "accessors/teaming.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"

#include <cstring>
#include <iterator>

namespace {

constexpr AccGroup kTeam =
    accGroup("NIC teaming", 277, accSlot<&KivIpmi::getKivNicTeamingGroup>, accSlot<&KivIpmi::setKivNicTeamingGroup>);

// Builds a number field of this group with the choices they share: no preset text and a text limit
// of 0. The last argument is the smallest buffer the getter accepts.
constexpr AccField number(uint16_t offset, uint8_t width, uint16_t mask, AccConvert c, uint16_t buffer) {
  return accNumber(kTeam, offset, width, mask, c, nullptr).textLimit(0).bufferAtLeast(buffer);
}

// The getters of the two coded fields: the codes as texts, any other stored value 15.
constexpr AccChoice kCodes[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}};

// Byte 0 is described twice under the same mask bit: as a number with a range for the setter, as a
// list of codes for the getter. A new mode needs the range, kCodes and the count 7 changed
// together.
constexpr AccField kModeSet = number(0, 1, 0x01, ACC_CONV_U8, 2).range(0, 6);
constexpr AccField kModeGet = accChoice(kTeam, 0, 1, 0x01, kCodes, 7);
constexpr AccField kPollSet = number(1, 1, 0x02, ACC_CONV_U8, 2).range(0, 1);
// Only the first two rows of kCodes count here, so a stored 2 gives 15 although the mode getter
// would show it. The order of the rows therefore matters.
constexpr AccField kPollGet = accChoice(kTeam, 1, 1, 0x02, kCodes, 2);
constexpr AccField kArpInterval = number(2, 4, 0x04, ACC_CONV_U32, 9);
// The next field begins at 263, which leaves 257 bytes for this text.
constexpr AccField kArpTarget = accText(kTeam, 6, 1, 255, 0x08, ACCESSOR_BAD_ARGUMENT, 256);
constexpr AccField kLacpRate = number(263, 1, 0x10, ACC_CONV_U8, 3);
constexpr AccField kDownDelay = number(264, 4, 0x20, ACC_CONV_U32, 9);
constexpr AccField kUpDelay = number(268, 4, 0x40, ACC_CONV_U32, 9);
constexpr AccField kMiiMon = number(272, 4, 0x80, ACC_CONV_U32, 9);
// The ninth mask bit, hence the 16-bit mask; byte 276 is the last of the 277.
constexpr AccField kPrimary = number(276, 1, 0x100, ACC_CONV_U8, 2);

// Both descriptions of each coded field are listed, the setter's and the getter's.
const AccField* const kTeamingList[] = {&kModeSet,  &kModeGet,   &kPollSet, &kPollGet, &kArpInterval, &kArpTarget,
                                        &kLacpRate, &kDownDelay, &kUpDelay, &kMiiMon,  &kPrimary};

}  // namespace

const AccFieldList accTeamingFields = {0x18, kTeamingList, std::size(kTeamingList)};

ACC_GETTER(NicGetTeamingMode, kModeGet)
ACC_SETTER(NicSetTeamingMode, kModeSet)
ACC_GETTER(NicGetTeamingPollMode, kPollGet)
ACC_SETTER(NicSetTeamingPollMode, kPollSet)
ACC_GETTER(NicGetTeamingArpInterval, kArpInterval)
ACC_SETTER(NicSetTeamingArpInterval, kArpInterval)
ACC_SETTER(NicSetTeamingArpIpTarget, kArpTarget)
ACC_GETTER(NicGetTeamingLacpRate, kLacpRate)
ACC_SETTER(NicSetTeamingLacpRate, kLacpRate)
ACC_GETTER(NicGetTeamingDownDelay, kDownDelay)
ACC_SETTER(NicSetTeamingDownDelay, kDownDelay)
ACC_GETTER(NicGetTeamingUpDelay, kUpDelay)
ACC_SETTER(NicSetTeamingUpDelay, kUpDelay)
ACC_GETTER(NicGetTeamingMiiMon, kMiiMon)
ACC_SETTER(NicSetTeamingMiiMon, kMiiMon)
ACC_GETTER(NicGetTeamingPrimary, kPrimary)
ACC_SETTER(NicSetTeamingPrimary, kPrimary)

AccessorStatus NicGetTeamingArpIpTarget(char* buffer, uint16_t length) {
  // Unusable arguments go to AccGet unchanged, so the refusal is the shared one, and the memset
  // below runs only on a buffer of at least minLength bytes.
  if (!buffer || length < kArpTarget.minLength) return AccGet(kArpTarget, 0, buffer, length, ACC_SITE);
  char text[256 + 1];
  // Read into a local text first, so that a failed read leaves the caller's buffer as it was.
  AccessorStatus rc = AccGet(kArpTarget, 0, text, sizeof text, ACC_SITE);
  if (rc) return rc;
  // The whole buffer is zeroed: the target and every byte behind it.
  std::memset(buffer, 0, length);
  // The NUL is not copied; the zeros already in the buffer end the text.
  std::memcpy(buffer, text, std::strlen(text));
  return ACCESSOR_SUCCESS;
}
