// IPMI-over-LAN channel settings over value slots (accessors/value_slots.h).
// The community name and the channel key take texts and bytes the slots
// hold themselves; the key is never traced.
#include "accessors/ipmi_lan.h"

#include "accessors/util.h"
#include "accessors/value_slots.h"
#include "kivcommon/strlib.h"

#include <cstdlib>
#include <cstring>

namespace {

// Serves the LAN channel settings from the function slots of g_pKivIpmi. Channel state, privilege
// limit and alert state are constexpr fields over a read slot and a write slot, and the accessor
// macros or AccSet do the work on them. The community name and the channel key go straight to
// their own slots after a length check. Refusals made here pass through fail, which traces the
// call site, and a slot that does not succeed becomes ACCESSOR_INTERFACE_FAILED whatever its own
// code was.
constexpr uint16_t kAdCfgSize = 2324;  // the directory service group
constexpr size_t kCommunityMax = 18;
constexpr uint8_t kKeyId = 1;
constexpr uint32_t kKeySize = 20;

constexpr AccGroup kChannel =
    accValueGroup("LAN channel state", accFlagSlot<&KivIpmi::getLanChanState>, accValueSlot<&KivIpmi::setLanChanState>);
constexpr AccGroup kPrivilege =
    accValueGroup("LAN channel privilege limit", accValueSlot<&KivIpmi::getLanChanPrivLimit>,
                  accValueSlot<&KivIpmi::setLanChanPrivLimit>);
constexpr AccGroup kPet =
    accValueGroup("PET state", accFlagSlot<&KivIpmi::getPetState>, accValueSlot<&KivIpmi::setPetState>);

constexpr AccField kEnabled = accFlag(kChannel, 0, 0);
constexpr AccField kPrivilegeLimit =
    accNumber(kPrivilege, 0, 4, 0, ACC_CONV_U32, nullptr).textLimit(0).bufferAtLeast(2);
constexpr AccField kAlertsEnabled = accFlag(kPet, 0, 0);

AccessorStatus fail(AccessorStatus rc, AccSite site) {
  AccTraceAssert(site);
  return rc;
}

}  // namespace

ACC_GETTER(IpmiLanEnabled, kEnabled)
ACC_GETTER(IpmiLanGetPrivilege, kPrivilegeLimit)
ACC_GETTER(IpmiLanAlertsEnabled, kAlertsEnabled)
ACC_SETTER(IpmiLanAlertsEnable, kAlertsEnabled)

AccessorStatus IpmiLanEnable(const char* value) {
  // The text is checked before the directory read, so a bad value costs no call to the controller.
  if (!value || !ValidateBooleanValue(value)) return fail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  void* ad = std::calloc(1, kAdCfgSize);
  if (!ad) return fail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // A null interface becomes a status instead of an early return, so the record is freed on both
  // paths below.
  KivIpmiStatus rc = g_pKivIpmi ? g_pKivIpmi->getKivAdCfg(g_pKivIpmi, static_cast<AdCfgRecord*>(ad))
                                : KivIpmiStatus(KIV_IPMI_INTERFACE_NOT_READY);
  std::free(ad);
  if (rc != KIV_IPMI_SUCCESS) return fail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return AccSet(kEnabled, 0, value, ACC_SITE);
}

AccessorStatus IpmiLanSetPrivilege(const char* value) {
  if (value && StrToUINT32(value) > 4) AccTraceAssert(ACC_SITE);  // sent all the same
  return AccSet(kPrivilegeLimit, 0, value, ACC_SITE);
}

AccessorStatus IpmiLanGetPetCommunityName(char* buffer, uint16_t length) {
  // 18 characters and the terminator make 19; a length of 18 is refused.
  if (!buffer || length < kCommunityMax + 1) return fail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi) return fail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // Read into a buffer of our own: the caller's is written only on success.
  char text[kCommunityMax + 1 + 45] = {};
  if (g_pKivIpmi->getLanPetCommunityName(g_pKivIpmi, text) != KIV_IPMI_SUCCESS)
    return fail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  // strnlen stops at 18, so a longer answer is cut and one without a terminator in that span is
  // still bounded.
  return AccPutText(buffer, length, text, strnlen(text, kCommunityMax), ACCESSOR_BAD_ARGUMENT);
}

AccessorStatus IpmiLanSetPetCommunityName(const char* value) {
  // 18 characters pass and 19 are refused; an empty text passes and is sent.
  if (!value || std::strlen(value) > kCommunityMax) return fail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->setLanPetCommunityName(g_pKivIpmi, value) != KIV_IPMI_SUCCESS)
    return fail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

AccessorStatus IpmiLanSetEncryptionKey(const uint8_t* key, uint32_t length) {
  // A length of 276 (114h) has low bits of 20 and passes, while 256 has 0 and is refused. The slot
  // receives no length, so 20 readable bytes must stand behind the pointer.
  if (!key || (length & 0xFF) < kKeySize) return fail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->setChanSecurityKey(g_pKivIpmi, kKeyId, key) != KIV_IPMI_SUCCESS)
    return fail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}
