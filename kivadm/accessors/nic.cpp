// Controller NIC settings. The link (6 bytes, slots 108 / 109) and tuning (36
// bytes, 112 / 113) settings groups and the LAN parameter value slots are
// field descriptors of the engine; no setter of this family applies the
// 64-character limit. The MAC address, NIC selection and LOM status getters
// decode bytes the engine has no field kind for.
#include "accessors/nic.h"

#include "accessors/field_lists.h"
#include "accessors/value_slots.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_kind.h"
#include "ipmi/raw/ipmi_raw_requests.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Reads and changes the controller's network settings as text. Most accessors are generated from a
// constant AccField, which names the settings group it lives in, its place there and its text
// rules, while the group names the pair of table slots that fetch and store it. The status getters
// instead share statusGet, which is driven by one StatusRow each, and NicGetMacAddress formats its
// bytes itself. They all depend on the shared g_pKivIpmi table, and the hand-written ones answer
// ACCESSOR_INTERFACE_FAILED while it is null.
const char szNicIpAddress[32] = "192.168.100.100";
const char szNicSubnetMask[32] = "255.255.255.0";
const char szNicGatewayAddress[32] = "192.168.0.100";
const char szNicMacAddress[32] = "00:00:00:00:00:00";

// The chassis-assigned address request lives beside the table's own
// functions and comes into a program with them. Held weakly, so that linking
// the NIC accessors alone (tests with doubles of the controller kind) does not
// pull the controller interface in; without it the request fails (11).
KivIpmiStatus getChassisAssignedMACAddress(KivIpmi* table, uint8_t* mac6) __attribute__((weak));

namespace {

// ---------------------------------------------------------------- groups

constexpr AccGroup kLink =
    accGroup("NIC link", 6, accSlot<&KivIpmi::getKivNicLinkSetGroup>, accSlot<&KivIpmi::setKivNicLinkSetGroup>);
// The 36 bytes are nine 4-byte values, at offsets 0 to 32 in the tuning fields below.
constexpr AccGroup kTune =
    accGroup("LAN tuning", 36, accSlot<&KivIpmi::getKivLanTuneGroup>, accSlot<&KivIpmi::setKivLanTuneGroup>);

constexpr AccGroup kIp =
    accValueGroup("IP address", accValueSlot<&KivIpmi::getNicIpAddr>, accValueSlot<&KivIpmi::setNicIpAddr>);
constexpr AccGroup kMask =
    accValueGroup("subnet mask", accValueSlot<&KivIpmi::getNicSubnetMask>, accValueSlot<&KivIpmi::setNicSubnetMask>);
constexpr AccGroup kGateway =
    accValueGroup("gateway", accValueSlot<&KivIpmi::getNicGateway>, accValueSlot<&KivIpmi::setNicGateway>);
// The source of the address is a flag, so it is read through accFlagSlot, unlike the address
// groups above; the VLAN state does the same.
constexpr AccGroup kDhcp = accValueGroup("address source", accFlagSlot<&KivIpmi::getNicUseDhcpState>,
                                         accValueSlot<&KivIpmi::setNicUseDhcpState>);
constexpr AccGroup kVlanState =
    accValueGroup("VLAN state", accFlagSlot<&KivIpmi::getNicVlanState>, accValueSlot<&KivIpmi::setNicVlanState>);
constexpr AccGroup kVlanId =
    accValueGroup("VLAN id", accValueSlot<&KivIpmi::getNicVlanID>, accValueSlot<&KivIpmi::setNicVlanID>);
constexpr AccGroup kVlanPriority = accValueGroup("VLAN priority", accValueSlot<&KivIpmi::getNicVlanPriority>,
                                                 accValueSlot<&KivIpmi::setNicVlanPriority>);

// ---------------------------------------------------------------- fields

constexpr AccField link(uint16_t offset, uint16_t mask) { return accFlag(kLink, offset, mask); }
// Tuning values: the getters need 11 bytes, the setters refuse a number beyond 32 bits with 14.
constexpr AccField tuneNoOverflow(uint16_t offset, uint16_t mask) {
  // The 11 bytes hold the ten digits of 4294967295, the largest 32-bit value, and the NUL.
  return accNumber(kTune, offset, 4, mask, ACC_CONV_U32, nullptr).textLimit(0).bufferAtLeast(11);
}
constexpr AccField tune(uint16_t offset, uint16_t mask) { return tuneNoOverflow(offset, mask).overflow(); }
// Builds the IPv4 field of a value group. The reference text is one of the default addresses
// above, and its length serves the getter's buffer check.
constexpr AccField address(const AccGroup& g, const char* reference, uint16_t textLimit) {
  AccField f = accIpv4(g, 0, 0).textLimit(textLimit);
  f.reference = reference;
  return f;
}

// The texts the operating mode setter has to choose from, each with the byte stored for it.
constexpr AccChoice kModes[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};

// Each link setting has one byte and one mask bit, and the bit number equals the offset: offset 2
// goes with 1 << 2 = 0x04. A new setting has to keep both in step.
constexpr AccField kDuplex = link(0, 0x01);
constexpr AccField kAutoNeg = link(1, 0x02);
constexpr AccField kSpeed = link(2, 0x04);
// The operating mode needs two descriptors for the same byte 3 and mask 0x08: reading prints the
// number, writing goes through the list of choices.
constexpr AccField kModeGet = accNumber(kLink, 3, 1, 0x08, ACC_CONV_U8, nullptr).bufferAtLeast(2);
constexpr AccField kModeSet = accChoice(kLink, 3, 1, 0x08, kModes, 4).allocFirst();
constexpr AccField kEnabled = link(4, 0x10);
constexpr AccField kIpv4Enabled = link(5, 0x20);

// The mask bit follows from the offset divided by 4: offset 24 is value 6, so its mask is 1 << 6 =
// 0x40.
constexpr AccField kRetransmitMin = tune(0, 0x01);
constexpr AccField kRetransmitMax = tune(4, 0x02);
constexpr AccField kMsl = tune(8, 0x04);
// The only tuning value built without overflow(), which is why its setter treats a number beyond
// 32 bits differently from the other eight.
constexpr AccField kMtu = tuneNoOverflow(12, 0x08);
constexpr AccField kTtl = tune(16, 0x10);
constexpr AccField kReassTtl = tune(20, 0x20);
constexpr AccField kSrttBase = tune(24, 0x40);
constexpr AccField kSrttDefault = tune(28, 0x80);
constexpr AccField kSubnetsLocal = tune(32, 0x100);

constexpr AccField kIpAddress = address(kIp, szNicIpAddress, 0);
// The mask passes a text limit of 32, while the IP address and the gateway pass 0.
constexpr AccField kSubnetMask = address(kMask, szNicSubnetMask, 32);
constexpr AccField kGatewayAddress = address(kGateway, szNicGatewayAddress, 0);
// A value group carries a single value, so its fields use offset 0 and mask 0.
constexpr AccField kDhcpEnabled = accFlag(kDhcp, 0, 0);
constexpr AccField kVlanEnabled = accFlag(kVlanState, 0, 0);
// Six bytes hold the five digits of 65535 and the NUL.
constexpr AccField kVlanIdValue =
    accNumber(kVlanId, 0, 2, 0, ACC_CONV_U32, nullptr).textLimit(0).range(0, 65535).bufferAtLeast(6);
// Four bytes hold the three digits of 255, the largest 8-bit value, and the NUL.
constexpr AccField kVlanPriorityValue =
    accNumber(kVlanPriority, 0, 1, 0, ACC_CONV_U8, nullptr).textLimit(0).bufferAtLeast(4);

// ---------------------------------------------------------------- OEM status texts

struct ByteText {
  uint8_t value;
  const char* text;
};
// A value that is in none of these tables is reported as "Unknown" by statusGet.
constexpr ByteText kSelection[] = {
    {0, "Shared"}, {1, "Shared with failover (LOM2)"}, {2, "Dedicated"}, {3, "Shared with failover - All LOMs"}};
constexpr ByteText kLinkStatus[] = {{0, "No"}, {1, "Yes"}};
constexpr ByteText kLinkSpeed[] = {{0, "10Mb/s"}, {1, "100Mb/s"}, {2, "1Gb/s"}};
constexpr ByteText kLinkMode[] = {{0, "Half Duplex"}, {1, "Full Duplex"}};

// One status getter: the request (slot 297 without selector, else 298 with
// it), the bits of the answer used and their texts; null texts: the active
// LOM's own form.
struct StatusRow {
  // Used in the trace lines only.
  const char* name;
  bool selection;
  // Sent in the same byte that then receives the answer.
  uint8_t selector;
  // The answer is shifted right first and masked afterwards, so bits describes the shifted value.
  uint8_t shift, bits;
  const ByteText* texts;
  size_t count;
};
constexpr StatusRow kNicSelection{"NicSelection", true, 0, 0, 0xFF, kSelection, 4};
constexpr StatusRow kActiveLom{"ActiveLOM", false, 0, 0, 0xFF, nullptr, 0};
constexpr StatusRow kLomLinkStatus{"LOMLinkStatus", false, 1, 0, 0xFF, kLinkStatus, 2};
// Speed and mode come from the same request, selector 2: the low four bits are the speed, the high
// four the mode. An answer of 0x12 reads as "1Gb/s" and "Full Duplex".
constexpr StatusRow kLomLinkSpeed{"LOMLinkSpeed", false, 2, 0, 0x0F, kLinkSpeed, 3};
constexpr StatusRow kLomLinkMode{"LOMLinkMode", false, 2, 4, 0x0F, kLinkMode, 2};

// Runs one status request and turns the answer into text. The length check only rules out buffers
// that could hold no character; whether the chosen text fits is decided by AccPutText at the end,
// so a length of 2 passes here but is refused for "Yes".
AccessorStatus statusGet(const StatusRow& row, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < 2) {
    AccTraceAssert(site);
    return ACCESSOR_BAD_ARGUMENT;
  }
  // In and out: the selector goes to the controller in this byte, and the answer replaces it.
  uint8_t b = row.selector;
  TRACE_DEBUG("%s: requesting\n", row.name);
  // Preset so that a null table takes the same failure path as a refused request.
  KivIpmiStatus rc = KIV_IPMI_INTERFACE_NOT_READY;
  if (g_pKivIpmi)
    rc = row.selection ? g_pKivIpmi->getNicSelection(g_pKivIpmi, &b) : g_pKivIpmi->getLOMStatus(g_pKivIpmi, &b);
  TRACE_DEBUG("%s: request done (%u)\n", row.name, unsigned(rc));
  if (rc != KIV_IPMI_SUCCESS) {
    // The result of this write is ignored on purpose of the status: the caller gets
    // ACCESSOR_INTERFACE_FAILED whether or not "Unknown" fitted.
    AccPutText(buffer, length, "Unknown", 7, ACCESSOR_BAD_ARGUMENT);
    AccTraceAssert(site);
    return ACCESSOR_INTERFACE_FAILED;
  }
  uint8_t v = uint8_t((b >> row.shift) & row.bits);
  // Declared outside the branch that fills it because text may point to it until the end. The
  // longest form, "NIC254" and its NUL, takes 7 of the 8 bytes.
  char own[8];
  const char* text = "Unknown";
  // Active LOM: 0 gives "None", 255 stays "Unknown", and a value between them gives its number, so
  // 2 becomes "NIC2".
  if (!row.texts) {
    if (v == 0) {
      text = "None";
    } else if (v != 255) {
      std::snprintf(own, sizeof own, "NIC%u", unsigned(v));
      text = own;
    }
  } else {
    for (size_t i = 0; i < row.count; ++i)
      if (row.texts[i].value == v) text = row.texts[i].text;
  }
  TRACE_DEBUG("%s: %s\n", row.name, text);
  AccessorStatus st = AccPutText(buffer, length, text, std::strlen(text), ACCESSOR_BAD_ARGUMENT);
  if (st) AccTraceAssert(site);
  return st;
}

// Returns ACCESSOR_BAD_ARGUMENT, not ACCESSOR_NOT_SUPPORTED, in spite of its name.
// NicGetMacAddress also uses it to refuse a buffer.
AccessorStatus notSupported(AccSite site) {
  AccTraceAssert(site);
  return ACCESSOR_BAD_ARGUMENT;
}

// Holds pointers to the descriptors, with both forms of the operating mode. The list's length is
// taken with std::size below, so an added field is counted without further change.
const AccField* const kNicLinkList[] = {&kDuplex, &kAutoNeg, &kSpeed, &kModeGet, &kModeSet, &kEnabled, &kIpv4Enabled};

const AccField* const kLanTuneList[] = {&kRetransmitMin, &kRetransmitMax, &kMsl,         &kMtu,         &kTtl,
                                        &kReassTtl,      &kSrttBase,      &kSrttDefault, &kSubnetsLocal};

}  // namespace

const AccFieldList accNicLinkFields = {0x02, kNicLinkList, std::size(kNicLinkList)};
const AccFieldList accLanTuneFields = {0x03, kLanTuneList, std::size(kLanTuneList)};

ACC_GETTER(NicIsEnabled, kEnabled)
ACC_SETTER(NicEnable, kEnabled)
ACC_GETTER(IPv4IsEnabled, kIpv4Enabled)
AccessorStatus IPv4Enable(const char* value) {
  // Affects the trace only. The null test has to come before strcmp, and a value other than "0" or
  // "1" still goes on to AccSet, whose status is returned unchanged.
  if (value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "0") == 0))
    TRACE_DEBUG("%s\n", value[0] == '1' ? "Enabling..." : "Disabling...");
  AccessorStatus rc = AccSet(kIpv4Enabled, 0, value, ACC_SITE);
  if (rc == ACCESSOR_INTERFACE_FAILED) TRACE_DEBUG("ERROR from IPMI\n");
  return rc;
}
// Each pair shares one descriptor, so a change to a field affects its getter and its setter
// together; the operating mode is the exception.
ACC_GETTER(NicGetIpAddress, kIpAddress)
ACC_SETTER(NicSetIpAddress, kIpAddress)
ACC_GETTER(NicGetSubnetMask, kSubnetMask)
ACC_SETTER(NicSetSubnetMask, kSubnetMask)
ACC_GETTER(NicGetGatewayAddress, kGatewayAddress)
ACC_SETTER(NicSetGatewayAddress, kGatewayAddress)
ACC_GETTER(NicIsDhcpEnabled, kDhcpEnabled)
ACC_SETTER(NicEnableDhcp, kDhcpEnabled)
ACC_GETTER(NicGetSpeed, kSpeed)
ACC_SETTER(NicSetSpeed, kSpeed)
ACC_GETTER(NicGetDuplex, kDuplex)
ACC_SETTER(NicSetDuplex, kDuplex)
ACC_GETTER(NicGetMtu, kMtu)
ACC_SETTER(NicSetMtu, kMtu)
ACC_GETTER(NicGetOperatingMode, kModeGet)
ACC_SETTER(NicSetOperatingMode, kModeSet)
ACC_GETTER(NicGetAutoNeg, kAutoNeg)
ACC_SETTER(NicSetAutoNeg, kAutoNeg)
ACC_GETTER(NicGetTcpRetransmitMin, kRetransmitMin)
ACC_SETTER(NicSetTcpRetransmitMin, kRetransmitMin)
ACC_GETTER(NicGetTcpRetransmitMax, kRetransmitMax)
ACC_SETTER(NicSetTcpRetransmitMax, kRetransmitMax)
ACC_GETTER(NicGetTcpMsl, kMsl)
ACC_SETTER(NicSetTcpMsl, kMsl)
ACC_GETTER(NicGetIpTtl, kTtl)
ACC_SETTER(NicSetIpTtl, kTtl)
ACC_GETTER(NicGetIpReassTtl, kReassTtl)
ACC_SETTER(NicSetIpReassTtl, kReassTtl)
ACC_GETTER(NicGetTcpSrttBase, kSrttBase)
ACC_SETTER(NicSetTcpSrttBase, kSrttBase)
ACC_GETTER(NicGetTcpSrttDefault, kSrttDefault)
ACC_SETTER(NicSetTcpSrttDefault, kSrttDefault)
ACC_GETTER(NicGetIpLocalSubnets, kSubnetsLocal)
ACC_SETTER(NicSetIpLocalSubnets, kSubnetsLocal)
ACC_GETTER(NicVLanEnabled, kVlanEnabled)
ACC_SETTER(NicVLanEnable, kVlanEnabled)
ACC_GETTER(NicGetVLanId, kVlanIdValue)
ACC_SETTER(NicSetVLanId, kVlanIdValue)
ACC_GETTER(NicGetVLanPriority, kVlanPriorityValue)
ACC_SETTER(NicSetVLanPriority, kVlanPriorityValue)

AccessorStatus NicGetMacAddress(char* buffer, uint16_t length) {
  // The default text has 17 characters, so at least 18 bytes are needed.
  if (!buffer || length <= std::strlen(szNicMacAddress)) return notSupported(ACC_SITE);
  // The zeros matter: an all-zero address means "none yet" to the comparison below.
  uint8_t mac[6] = {0, 0, 0, 0, 0, 0};
  if (!g_pKivIpmi) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_INTERFACE_FAILED;
  }
  // Only type 1 asks for the chassis-assigned address. The weak function is tested for null before
  // the call, and a failed request ends the getter instead of falling back to the NIC's own
  // address.
  if (getKivType() == 1 &&
      (!getChassisAssignedMACAddress || getChassisAssignedMACAddress(g_pKivIpmi, mac) != KIV_IPMI_SUCCESS)) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_INTERFACE_FAILED;
  }
  static const uint8_t kZero[6] = {0, 0, 0, 0, 0, 0};
  // Reached with zeros when the type is not 1 or when the chassis assigned no address; both cases
  // then read the NIC's own address. A nonzero chassis address skips the request.
  if (std::memcmp(mac, kZero, 6) == 0 && g_pKivIpmi->getNicMacAddr(g_pKivIpmi, mac) != KIV_IPMI_SUCCESS) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_INTERFACE_FAILED;
  }
  char text[24];
  int n =
      std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  // Six pairs of digits and five colons make 17 characters.
  if (n != 17) {
    AccTraceAssert(ACC_SITE);
    return ACCESSOR_FORMAT_FAILED;
  }
  AccessorStatus rc = AccPutText(buffer, length, text, size_t(n), ACCESSOR_BAD_ARGUMENT);
  if (rc) AccTraceAssert(ACC_SITE);
  return rc;
}

AccessorStatus NicGetNicSelection(char* buffer, uint16_t length) {
  return statusGet(kNicSelection, buffer, length, ACC_SITE);
}
AccessorStatus NicGetActiveLOM(char* buffer, uint16_t length) {
  return statusGet(kActiveLom, buffer, length, ACC_SITE);
}
AccessorStatus NicGetLOMLinkStatus(char* buffer, uint16_t length) {
  return statusGet(kLomLinkStatus, buffer, length, ACC_SITE);
}
AccessorStatus NicGetLOMLinkSpeed(char* buffer, uint16_t length) {
  return statusGet(kLomLinkSpeed, buffer, length, ACC_SITE);
}
AccessorStatus NicGetLOMLinkMode(char* buffer, uint16_t length) {
  return statusGet(kLomLinkMode, buffer, length, ACC_SITE);
}

AccessorStatus NicGetTeamInfo(void) { return notSupported(ACC_SITE); }
AccessorStatus NicGetNetStat(void) { return notSupported(ACC_SITE); }
AccessorStatus NicGetArpInfo(void) { return notSupported(ACC_SITE); }
AccessorStatus NicSendPing(void) { return notSupported(ACC_SITE); }
AccessorStatus NicGetInterfaceInfo(void) { return notSupported(ACC_SITE); }

// If switching off fails, nothing more is tried. If switching on fails, the NIC stays off and the
// caller gets that second status.
AccessorStatus NicReset(void) {
  AccessorStatus rc = NicEnable("0");
  if (rc == ACCESSOR_SUCCESS) rc = NicEnable("1");
  return rc;
}
