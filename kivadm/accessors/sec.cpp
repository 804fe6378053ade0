// Access policy: fields of the 19-byte out-of-band security group. Setter
// texts of 32 characters or more give 2; numbers carry no range check here
// (the managed class checks its ranges first).
#include "accessors/sec.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"
#include "kivcommon/strlib.h"

#include <cstring>
#include <iterator>

namespace {

// The fields below fill this record without a gap: 1 + 4 + 4 + 1 + 1 + 4 + 4 = 19 bytes. A changed
// width moves each offset after it.
constexpr AccGroup kSec =
    accGroup("access policy", 19, accSlot<&KivIpmi::getKivOobSecurity>, accSlot<&KivIpmi::setKivOobSecurity>);

// The limit of 32 is also the maxText that setAddress compares with, so an address field built
// without it would not get past that comparison.
constexpr AccField address(uint16_t offset, uint16_t mask) {
  AccField f = accIpv4(kSec, offset, mask).textLimit(32);
  f.reference = "192.168.0.1";
  return f;
}
constexpr AccField number(uint16_t offset, uint8_t width, uint16_t mask, AccConvert c, const char* reference) {
  return accNumber(kSec, offset, width, mask, c, reference).textLimit(32);
}

// Each field has a mask bit of its own, from 0x01 up to 0x40 in the order of the offsets; two
// fields must not share one.
constexpr AccField kRangeEnabled = accFlag(kSec, 0, 0x01);
constexpr AccField kRangeAddress = address(1, 0x02);
constexpr AccField kRangeMask = address(5, 0x04);
constexpr AccField kBlockEnabled = accFlag(kSec, 9, 0x08);
constexpr AccField kFailCount = number(10, 1, 0x10, ACC_CONV_U8, "0");
constexpr AccField kFailWindow = number(11, 4, 0x20, ACC_CONV_U32, "0");
constexpr AccField kPenaltyTime = number(15, 4, 0x40, ACC_CONV_U32, "5");

// The address check comes after the length check and is the one refusal without a trace.
AccessorStatus setAddress(const AccField& f, const char* value, AccSite site) {
  // Null and texts of 32 characters or more skip the address check on purpose and go on to AccSet,
  // so the length refusal keeps its trace. A text of 31 characters is still checked here.
  if (value && std::strlen(value) < f.maxText && !StrIsIpAddress(value)) return ACCESSOR_BAD_ARGUMENT;
  return AccSet(f, 0, value, site);
}

// Holds pointers, so the fields must stay objects of static storage. A new field of the group has
// to be entered here too; the count below follows by itself.
const AccField* const kAccessPolicyList[] = {&kRangeEnabled, &kRangeAddress, &kRangeMask,  &kBlockEnabled,
                                             &kFailCount,    &kFailWindow,   &kPenaltyTime};

}  // namespace

const AccFieldList accAccessPolicyFields = {0x13, kAccessPolicyList, std::size(kAccessPolicyList)};

ACC_GETTER(SecEnforcedClientIpEnabled, kRangeEnabled)
ACC_SETTER(SecEnforcedClientIpEnable, kRangeEnabled)
ACC_GETTER(SecGetEnforcedClientIp, kRangeAddress)
AccessorStatus SecSetEnforcedClientIp(const char* value) { return setAddress(kRangeAddress, value, ACC_SITE); }
ACC_GETTER(SecGetEnforcedClientIpMask, kRangeMask)
AccessorStatus SecSetEnforcedClientIpMask(const char* value) { return setAddress(kRangeMask, value, ACC_SITE); }
ACC_GETTER(SecGetEnforcedIpBlockEnabled, kBlockEnabled)
ACC_SETTER(SecSetEnforcedIpBlockEnable, kBlockEnabled)
ACC_GETTER(SecGetEnforcedIpBlockFailcount, kFailCount)
ACC_SETTER(SecSetEnforcedIpBlockFailcount, kFailCount)
ACC_GETTER(SecGetEnforcedIpBlockFailWindow, kFailWindow)
ACC_SETTER(SecSetEnforcedIpBlockFailWindow, kFailWindow)
ACC_GETTER(SecGetEnforcedIpBlockPenaltyTime, kPenaltyTime)
ACC_SETTER(SecSetEnforcedIpBlockPenaltyTime, kPenaltyTime)
