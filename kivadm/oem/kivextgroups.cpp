// The settings groups of the extended-configuration tokens: the group table,
// the common getter and setter around the group caches (the slot operation
// frame), and the slot operations as thin entries over them.
#include "oem/kivextgroups.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivextcfg.h"
#include "oem/kivextlayouts.h"

#include <cstdlib>
#include <cstring>

namespace {

// Single-instance groups keep their cache as a plain member of the extension state, so the index
// is accepted only to give both overloads the same call form, and is ignored.
template <size_t N>
KivExtGroupCache<N>& pick(KivExtGroupCache<N>& c, uint8_t) {
  return c;
}
// Chosen by overload resolution when the cache member is an array. Indexes start at 1, so index 1
// is element 0 and, for a group of 4, index 4 is element 3. The range is not tested here: the
// caller must have passed indexOk first, because index 0 would give element -1.
template <size_t N, size_t M>
KivExtGroupCache<N>& pick(KivExtGroupCache<N> (&a)[M], uint8_t index) {
  return a[index - 1];
}

// A group row: its cache is the member of the private block's extension state,
// whose record must have the group's byte count.
#define KX_GROUP(token, name, size, maxIndex, packed, layout, member)                                                  \
  {                                                                                                                    \
    token, name, size, maxIndex, packed, &layout, [](KivIpmiExtData& e, uint8_t index, uint32_t** valid) -> uint8_t* { \
      auto& c = pick(e.member, index);                                                                                 \
      static_assert(sizeof c.record == (size), "cache record of " name);                                               \
      *valid = &c.valid;                                                                                               \
      return c.record;                                                                                                 \
    }                                                                                                                  \
  }

// Columns: token, trace name, record size, highest index, packed, layout, cache member. Size and
// member are tied together by the static_assert in the macro, so a change of one without the other
// does not compile. Example: the e-mail alert row has 99 bytes and highest index 4, so it is
// reached with indexes 1 to 4, each with its own record and valid flag. A row with false in the
// packed column is read straight into its record.
const KivExtGroup kGroups[] = {
    KX_GROUP(0x01, "IPv6", 49, 0, false, kivExtLayoutIpv6, ipv6),
    KX_GROUP(0x02, "NIC link settings", 6, 0, false, kivExtLayoutNicLink, nicLink),
    KX_GROUP(0x03, "TCP/IP tuning", 36, 0, false, kivExtLayoutLanTune, lanTune),
    KX_GROUP(0x05, "SNMP agent", 67, 0, true, kivExtLayoutSnmp, snmp),
    KX_GROUP(0x06, "DNS and dynamic DNS", 333, 0, true, kivExtLayoutDnsDdns, dnsDdns),
    KX_GROUP(0x07, "directory service", 2324, 0, true, kivExtLayoutAd, ad),
    KX_GROUP(0x08, "e-mail alert", 99, 4, true, kivExtLayoutEmailAlert, emailAlert),
    KX_GROUP(0x09, "certificate signing request", 1551, 0, true, kivExtLayoutSsl, ssl),
    KX_GROUP(0x0A, "SSH", 9, 0, false, kivExtLayoutSsh, ssh),
    KX_GROUP(0x0B, "telnet", 10, 0, false, kivExtLayoutTelnet, telnet),
    KX_GROUP(0x0C, "web server", 11, 0, false, kivExtLayoutWebServer, webServer),
    KX_GROUP(0x0D, "console redirection", 12, 0, false, kivExtLayoutCr, cr),
    KX_GROUP(0x0E, "virtual media", 526, 0, true, kivExtLayoutVm, vm),
    KX_GROUP(0x0F, "controller information", 377, 0, true, kivExtLayoutKivInfo, kivInfo),
    KX_GROUP(0x10, "firmware update", 387, 0, true, kivExtLayoutFwUpdate, fwUpdate),
    KX_GROUP(0x11, "serial console shell", 179, 0, true, kivExtLayoutSerialShell, serialShell),
    KX_GROUP(0x12, "miscellaneous", 525, 0, true, kivExtLayoutMisc, misc),
    KX_GROUP(0x13, "out-of-band security", 19, 0, false, kivExtLayoutOobSecurity, oobSecurity),
    KX_GROUP(0x18, "NIC teaming", 277, 0, true, kivExtLayoutNicTeaming, nicTeaming),
    KX_GROUP(0x19, "time zone", 5, 0, false, kivExtLayoutTimeZone, timeZone),
    KX_GROUP(0x1B, "directory role groups", 518, 5, true, kivExtLayoutSsad, ssad),
    KX_GROUP(0x1D, "configuration disable", 2, 0, false, kivExtLayoutConfigDisable, configDisable),
    KX_GROUP(0x1E, "console-redirection disable", 2, 0, false, kivExtLayoutConsredDisable, consredDisable),
    KX_GROUP(0x20, "IPv6 addresses", 812, 0, true, kivExtLayoutIpv6Ext, ipv6Ext),
    KX_GROUP(0x21, "IPsec policy", 123, 16, true, kivExtLayoutIpsec, ipsec),
    KX_GROUP(0x22, "IKE policy", 70, 4, true, kivExtLayoutIke, ike),
    KX_GROUP(0x23, "IPv6 URL", 82, 0, true, kivExtLayoutIpv6Url, ipv6Url),
    KX_GROUP(0x24, "user domain", 257, 40, true, kivExtLayoutUd, userDomain),
    KX_GROUP(0x25, "smart card", 2, 0, false, kivExtLayoutSmartCard, smartCard),
    KX_GROUP(0x27, "remote file share", 1028, 0, true, kivExtLayoutVMediaSharing, vmediaSharing),
    KX_GROUP(0x28, "remote syslog", 1545, 0, true, kivExtLayoutRemoteSysLog, remoteSysLog),
    KX_GROUP(0x29, "generic LDAP", 3344, 0, true, kivExtLayoutLdap, ldap),
    KX_GROUP(0x2A, "LDAP role groups", 1031, 5, true, kivExtLayoutLdapRoleGroup, ldapRoleGroup),
    KX_GROUP(0x2D, "directory service look-up", 517, 0, true, kivExtLayoutAdSrvLookUp, adSrvLookUp),
};
#undef KX_GROUP

const size_t kGroupCount = sizeof kGroups / sizeof kGroups[0];

}  // namespace

// A linear scan that returns the first row with the token, so a token must not appear twice. The
// pointer refers to the constant table and stays usable for the whole run.
const KivExtGroup* kivExtGroupByToken(uint8_t token) {
  for (const auto& g : kGroups)
    if (g.token == token) return &g;
  return nullptr;
}

const KivExtGroup* const* kivExtGroups(size_t* count) {
  // One static array serves every call and is refilled with the same addresses each time, so the
  // caller must not free it. The count pointer may be null when only the list is wanted.
  static const KivExtGroup* list[sizeof kGroups / sizeof kGroups[0]];
  for (size_t i = 0; i < kGroupCount; ++i) list[i] = &kGroups[i];
  if (count) *count = kGroupCount;
  return list;
}

// The public SSH keys have no row in the group table, so this is the way to their caches.
KivExtGroupCache<4109>* kivExtPkSshCache(KivIpmiPrivateData* priv, uint8_t user) {
  if (!priv || user < 2 || user > 16) return nullptr;
  // User 2 is the first with a cache, hence the offset of 2: user 2 maps to element 0 and user 16
  // to element 14.
  return &priv->ext.pkSsh[user - 2];
}

// ---------------------------------------------------------------- the frame

namespace {

// Bit flags that may be combined. groupGet looks at the values 1 to 16 and groupSet at 32 to 128;
// a flag passed to the other function has no effect.
enum : unsigned {
  KX_OPT_NO_READY_BIT = 1,       // only the readiness call's result counts (controller information)
  KX_OPT_OUT_AFTER_READY = 2,    // the output pointer is tested after the readiness test
  KX_OPT_WEB_PORTS = 4,          // trace the two ports after the read
  KX_OPT_TELNET_PORT = 8,        // trace the port after the read
  KX_OPT_LOCAL_CFG_TRACE = 16,   // trace both bytes of the record handed out
  KX_OPT_VM_RESULT = 32,         // a failure without mask bit 10h reports 11
  KX_OPT_SELECTED_ONLY = 64,     // a whole-record write carries only the selected fields
  KX_OPT_TWO_EQUAL_BYTES = 128,  // the disable switch of record byte `equalByte`, sent twice
};

// The defaults describe a plain operation with no special handling. The named constants below set
// the members by position, so their order here must not change.
struct Options {
  unsigned flags = 0;
  const char* entryLine = nullptr;  // in place of the usual entry line
  uint8_t equalByte = 0;
};

// Runs before any input test, so a call refused for a null pointer or a bad index is traced as
// well.
void traceEntry(const char* op, const Options& o) {
  if (o.entryLine)
    TraceLogMessage(TRACE_LEVEL_DEBUG, "DEBUG: %s [%d]: %s", KIV_FILE, __LINE__, o.entryLine);
  else
    TRACE_DEBUG("\n****************************************\n%s:\n\n", op);
}

// Steps 3 and 4 of the frame: the readiness test of slot 150.
KivIpmiStatus readiness(KivIpmi* t, bool needReadyBit) {
  // A table whose status slot has not been filled is reported as invalid input instead of being
  // called through a null pointer.
  if (!t->getKivStatus) return KIV_IPMI_INVALID_INPUT;
  uint32_t flags = 0;
  KivIpmiStatus rc = t->getKivStatus(t, &flags);
  // A failure of the status call itself is handed on unchanged, whether or not the ready bit is
  // wanted.
  if (rc) return rc;
  // Without needReadyBit a successful status call is enough, even when the extended-ready bit is
  // clear.
  if (needReadyBit && !(flags & KIV_READY_EXTENDED)) {
    TRACE_ERROR("\nKIV is in NOT READY State\n\n");
    return KIV_IPMI_NOT_READY;
  }
  return KIV_IPMI_SUCCESS;
}

// A group with maxIndex 0 accepts index 0 alone; the others start at 1. With maxIndex 5, indexes 1
// to 5 pass while 0 and 6 are refused. This test is what keeps the array access in pick within
// bounds.
bool indexOk(const KivExtGroup& g, uint8_t index) {
  return g.maxIndex == 0 ? index == 0 : (index >= 1 && index <= g.maxIndex);
}

// Reads the group into the cache record (zeroed first); the flag stays as it is.
KivIpmiStatus readGroup(KivIpmiPrivateData* priv, const KivExtGroup& g, uint8_t index, uint8_t* record) {
  // Clearing first means that a reply shorter than the record leaves zeros behind it, not bytes of
  // an earlier read. The unpacking walk also requires a zeroed record.
  std::memset(record, 0, g.recordSize);
  uint16_t got = 0;
  // For an unpacked group the payload has the same shape as the record, so it is read in place and
  // needs no scratch buffer.
  if (!g.packed) return getKivExtCfgParam(priv, g.token, index, g.recordSize, &got, record);
  // A packed payload has its own offsets, so it cannot be read straight into the record. For
  // example, a text of 3 characters with a u8 length and an area of 64 takes 4 payload bytes but
  // 65 record bytes. The buffer is released at the single exit below.
  uint8_t* scratch = static_cast<uint8_t*>(std::calloc(1, g.recordSize));
  if (!scratch) return KIV_IPMI_NO_MEMORY;
  KivIpmiStatus rc = getKivExtCfgParam(priv, g.token, index, g.recordSize, &got, scratch);
  if (rc == KIV_IPMI_SUCCESS) {
    // Only the bytes really received (got) are offered to the walk, so a field that runs past them
    // is reported as an error instead of being filled from the zeroed rest of the buffer.
    rc = kivExtUnpack(*g.layout, scratch, got, record);
    if (rc) {
      TRACE_ERROR("\nMalformed payload of token 0x%02X: %u bytes\n\n", g.token, got);
      // The walk may have filled some fields before it failed; wiping them keeps a half-decoded
      // record out of the cache.
      std::memset(record, 0, g.recordSize);
    }
  }
  std::free(scratch);
  return rc;
}

// Serves a read from the group's cache and goes to the controller only when the valid flag is 0.
// The readiness test runs on every call, so even a cached record is not handed out while the
// controller reports not ready. The buffer at out must hold recordSize bytes. Each step runs only
// while rc is still 0, and every failure passes through the one closing line at the end.
KivIpmiStatus groupGet(const char* op, const KivExtGroup& g, KivIpmi* t, uint8_t index, void* out,
                       const Options& o = Options()) {
  traceEntry(op, o);
  bool outLater = (o.flags & KX_OPT_OUT_AFTER_READY) != 0;
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  // The order matters: t is tested before its private block is looked at. A null output pointer is
  // let through here only when its test is postponed.
  if (!t || !t->pPrivateData || (!out && !outLater) || !indexOk(g, index)) rc = KIV_IPMI_INVALID_INPUT;
  if (!rc) rc = readiness(t, !(o.flags & KX_OPT_NO_READY_BIT));
  // Catches the postponed null pointer. With that option a null output on a controller that is not
  // ready gives the not-ready status, and invalid input only once the controller is ready.
  if (!rc && !out) rc = KIV_IPMI_INVALID_INPUT;
  if (!rc) {
    uint32_t* valid = nullptr;
    // The row's function returns the record and sets valid to the flag beside it, so record and
    // flag belong to the same index.
    uint8_t* record = g.cache(t->pPrivateData->ext, index, &valid);
    if (!*valid) {
      rc = readGroup(t->pPrivateData, g, index, record);
      // The port traces sit inside the cache-miss branch, so they appear only after an actual
      // read, not when the cache answers. They run before rc is looked at; after a failed read
      // they may show zeros. Each port is a little-endian u16, here at record offsets 7 and 9.
      if (o.flags & KX_OPT_WEB_PORTS)
        TRACE_DEBUG("DEBUG ADDED ::\n HTTP PORTNUMBER %d HTTPS PORTNUMBER %d\n", wire::getLe16(record + 7),
                    wire::getLe16(record + 9));
      if (o.flags & KX_OPT_TELNET_PORT) TRACE_DEBUG("DEBUG:: TELNET PORT NUMBER %d\n", wire::getLe16(record + 7));
      // Set only after a complete read, so a failed one leaves the flag at 0 and the next call
      // tries again.
      if (!rc) *valid = 1;
    }
    if (!rc) {
      // The caller gets a copy, so editing it before a set call does not alter the cache.
      std::memcpy(out, record, g.recordSize);
      if (o.flags & KX_OPT_LOCAL_CFG_TRACE) {
        const uint8_t* b = static_cast<const uint8_t*>(out);
        TRACE_DEBUG("IP/ GET Local Config Disable : %d\n", b[1]);
        TRACE_DEBUG("IP/ GET BBB Config Disable : %d\n", b[0]);
        TRACE_DEBUG("IP/ GET Local Config Disable : %d\n", record[1]);
        TRACE_DEBUG("IP/ GET BBB Config Disable : %d\n", record[0]);
      }
    }
  }
  if (rc) KIV_IPMI_CLOSE(op, rc);
  return rc;
}

// Builds the token image data in a temporary buffer, sends it and then drops the cached record.
// The caller's record is only read. The mask is sent along with the data, and for packed groups it
// also decides which fields are put into the buffer.
KivIpmiStatus groupSet(const char* op, const KivExtGroup& g, KivIpmi* t, uint8_t index, uint16_t mask, const void* in,
                       const Options& o = Options()) {
  traceEntry(op, o);
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  if (!t || !t->pPrivateData || !in || !indexOk(g, index)) rc = KIV_IPMI_INVALID_INPUT;
  // Writes always ask for the ready bit; no option relaxes this.
  if (!rc) rc = readiness(t, true);
  if (!rc) {
    const uint8_t* record = static_cast<const uint8_t*>(in);
    // Zeroed, so that bytes no field fills go out as 0.
    uint8_t* buf = static_cast<uint8_t*>(std::calloc(1, g.recordSize));
    // Holds for the two branches that send a whole record; the packing walk replaces it with the
    // real payload length.
    uint16_t length = g.recordSize;
    if (!buf) {
      rc = KIV_IPMI_NO_MEMORY;
    } else if (o.flags & KX_OPT_TWO_EQUAL_BYTES) {
      TRACE_DEBUG("IP/ token field : %d\n", mask);
      TRACE_DEBUG("IP/ Local Config Disable : %d\n", record[1]);
      TRACE_DEBUG("IP/ BBB Config Disable : %d\n", record[0]);
      // Both bytes of the image take the value of the one chosen byte, and the other input byte is
      // ignored. With equalByte 1, a record of 0, 1 is sent as 1, 1; with equalByte 0 it is sent
      // as 0, 0.
      buf[0] = buf[1] = record[o.equalByte];
    } else if (g.packed || (o.flags & KX_OPT_SELECTED_ONLY)) {
      // A text over its limit or its area fails here, before anything is sent.
      rc = kivExtPack(*g.layout, record, mask, buf, g.recordSize, &length);
    } else {
      // The record goes out whole, whatever the mask says; the mask travels beside it in the token
      // image.
      std::memcpy(buf, record, g.recordSize);
    }
    if (!rc) rc = setKivExtCfgParam(t->pPrivateData, g.token, index, 1, mask, length, buf);
    std::free(buf);
    if (!rc) {
      // The new values are not copied into the cache. Clearing the flag makes the next get read
      // the token again, so it returns what the controller holds. After a failed write the flag is
      // left as it was.
      uint32_t* valid = nullptr;
      g.cache(t->pPrivateData->ext, index, &valid);
      *valid = 0;
    }
  }
  // Replaces whatever failure occurred, including invalid input and not ready. With mask 0x01 a
  // not-ready failure is returned as 11, while with mask 0x10 it keeps its own code. It stands
  // before the closing line so that the line gets the same code as the caller.
  if (rc && (o.flags & KX_OPT_VM_RESULT) && !(mask & 0x10)) rc = KIV_IPMI_COMMAND_FAILED;
  if (rc) KIV_IPMI_CLOSE(op, rc);
  return rc;
}

// Dereferences the look-up without a null test, so every token used in the slot lists below must
// have a row in kGroups.
const KivExtGroup& group(uint8_t token) { return *kivExtGroupByToken(token); }

// ---------------------------------------------------------------- slot operations

#define KX_GET(name, token, Rec, ...) \
  KivIpmiStatus name(KivIpmi* t, Rec* r) { return groupGet(#name, group(token), t, 0, r, ##__VA_ARGS__); }
// The function name also becomes the operation name in the trace. Options are the optional last
// argument; the ## before __VA_ARGS__ removes the comma when none is given, and the default
// Options then apply.
#define KX_SET(name, token, Rec, ...)                                   \
  KivIpmiStatus name(KivIpmi* t, uint16_t mask, Rec* r) {               \
    return groupSet(#name, group(token), t, 0, mask, r, ##__VA_ARGS__); \
  }
// The indexed forms take no options. The index is passed on untested, since the range depends on
// the group row and is checked in the frame.
#define KX_GET_INDEXED(name, token, Rec) \
  KivIpmiStatus name(KivIpmi* t, uint8_t index, Rec* r) { return groupGet(#name, group(token), t, index, r); }
#define KX_SET_INDEXED(name, token, Rec)                                 \
  KivIpmiStatus name(KivIpmi* t, uint8_t index, uint16_t mask, Rec* r) { \
    return groupSet(#name, group(token), t, index, mask, r);             \
  }

// Lets the controller information be read while the extended-ready bit is still clear; the status
// call must still succeed.
const Options kInfo{KX_OPT_NO_READY_BIT, nullptr, 0};
const Options kDns{KX_OPT_OUT_AFTER_READY, nullptr, 0};
const Options kWeb{KX_OPT_WEB_PORTS, nullptr, 0};
const Options kTelnet{KX_OPT_TELNET_PORT, nullptr, 0};
const Options kVmSet{KX_OPT_VM_RESULT, nullptr, 0};
// The smart card group is not packed, so without this flag its record would be sent whole. The
// flag sends it through the packing walk, which takes only the fields in the mask.
const Options kSmartSet{KX_OPT_SELECTED_ONLY, nullptr, 0};
const Options kLocalCfgGet{KX_OPT_LOCAL_CFG_TRACE, nullptr, 0};
// The local and the POST switch share token 0x1D and differ in the byte they take from the
// caller's record: byte 1 here, byte 0 for kPostCfgSet.
const Options kLocalCfgSet{KX_OPT_TWO_EQUAL_BYTES, nullptr, 1};
const Options kPostCfgSet{KX_OPT_TWO_EQUAL_BYTES, nullptr, 0};
const Options kLookUpGet{0, "\n****************getKivAdSrvLookUp:*********************\n\n", 0};
const Options kLookUpSet{0, "\n****************setKivAdSrvLookUp********************\n\n", 0};

// Each line below defines one slot function. Functions naming the same token share one cache: the
// local and POST getters of 0x1D read the same record, and a set through either one makes both
// read again. The record type must match the row's size, because the frame copies recordSize bytes
// through an untyped pointer.
KX_GET(getKivIPv6ExtGroup, 0x20, IPv6ExtGroupRecord)
KX_SET(setKivIPv6ExtGroup, 0x20, IPv6ExtGroupRecord)
KX_GET_INDEXED(getKivIPSecGroup, 0x21, IPSecGroupRecord)
KX_SET_INDEXED(setKivIPSecGroup, 0x21, IPSecGroupRecord)
KX_GET_INDEXED(getKivIkeGroup, 0x22, IkeGroupRecord)
KX_SET_INDEXED(setKivIkeGroup, 0x22, IkeGroupRecord)
KX_GET(getKivIPv6URLGroup, 0x23, IPv6URLGroupRecord)
KX_SET(setKivIPv6URLGroup, 0x23, IPv6URLGroupRecord)
KX_GET(getKivNicLinkSetGroup, 0x02, NicLinkSetGroupRecord)
KX_SET(setKivNicLinkSetGroup, 0x02, NicLinkSetGroupRecord)
KX_GET(getKivNicTeamingGroup, 0x18, NicTeamingGroupRecord)
KX_SET(setKivNicTeamingGroup, 0x18, NicTeamingGroupRecord)
KX_GET(getKivLanTuneGroup, 0x03, LanTuneGroupRecord)
KX_SET(setKivLanTuneGroup, 0x03, LanTuneGroupRecord)
KX_GET(getKivSnmpGroup, 0x05, SnmpGroupRecord)
KX_SET(setKivSnmpGroup, 0x05, SnmpGroupRecord)
KX_GET(getKivDnsDdnsGroup, 0x06, DnsDdnsGroupRecord, kDns)
KX_SET(setKivDnsDdnsGroup, 0x06, DnsDdnsGroupRecord)
KX_GET(getKivAdCfg, 0x07, AdCfgRecord)
KX_SET(setKivAdCfg, 0x07, AdCfgRecord)
KX_GET(getKivLDAPCfg, 0x29, LDAPCfgRecord)
KX_SET(setKivLDAPCfg, 0x29, LDAPCfgRecord)
KX_GET_INDEXED(getKivUdCfg, 0x24, UdCfgRecord)
KX_SET_INDEXED(setKivUdCfg, 0x24, UdCfgRecord)
KX_GET(getKivSmartCardCfg, 0x25, SmartCardCfgRecord)
KX_SET(setKivSmartCardCfg, 0x25, SmartCardCfgRecord, kSmartSet)
KX_GET_INDEXED(getKivSsadCfg, 0x1B, SsadCfgRecord)
KX_SET_INDEXED(setKivSsadCfg, 0x1B, SsadCfgRecord)
KX_GET_INDEXED(getKivLDAPRoleGroupCfg, 0x2A, LDAPRoleGroupCfgRecord)
KX_SET_INDEXED(setKivLDAPRoleGroupCfg, 0x2A, LDAPRoleGroupCfgRecord)
KX_GET_INDEXED(getKivEmailAlertCfg, 0x08, EmailAlertCfgRecord)
KX_SET_INDEXED(setKivEmailAlertCfg, 0x08, EmailAlertCfgRecord)
KX_GET(getKivSslCfg, 0x09, SslCfgRecord)
KX_SET(setKivSslCfg, 0x09, SslCfgRecord)
KX_GET(getKivSshCfg, 0x0A, SshCfgRecord)
KX_SET(setKivSshCfg, 0x0A, SshCfgRecord)
KX_GET(getKivTelnetCfg, 0x0B, TelnetCfgRecord, kTelnet)
KX_SET(setKivTelnetCfg, 0x0B, TelnetCfgRecord)
KX_GET(getKivWebServerCfg, 0x0C, WebServerCfgRecord, kWeb)
KX_SET(setKivWebServerCfg, 0x0C, WebServerCfgRecord)
KX_GET(getKivCrCfg, 0x0D, CrCfgRecord)
KX_SET(setKivCrCfg, 0x0D, CrCfgRecord)
KX_GET(getKivVmCfg, 0x0E, VmCfgRecord)
KX_SET(setKivVmCfg, 0x0E, VmCfgRecord, kVmSet)
KX_GET(getKivInfo, 0x0F, KivInfoRecord, kInfo)
KX_GET(getKivFwUpdate, 0x10, FwUpdateRecord)
KX_SET(setKivFwUpdate, 0x10, FwUpdateRecord)
KX_GET(getKivSerialShell, 0x11, SerialShellRecord)
KX_SET(setKivSerialShell, 0x11, SerialShellRecord)
KX_GET(getKivMisc, 0x12, MiscRecord)
KX_SET(setKivMisc, 0x12, MiscRecord)
KX_GET(getKivVMediaSharingGroup, 0x27, VMediaSharingGroupRecord)
KX_SET(setKivVMediaSharingGroup, 0x27, VMediaSharingGroupRecord)
KX_GET(getKivRemoteSysLogGroup, 0x28, RemoteSysLogGroupRecord)
KX_SET(setKivRemoteSysLogGroup, 0x28, RemoteSysLogGroupRecord)
KX_GET(getKivAdSrvLookUp, 0x2D, AdSrvLookUpRecord, kLookUpGet)
KX_SET(setKivAdSrvLookUp, 0x2D, AdSrvLookUpRecord, kLookUpSet)
// Local disable switches, access security and time zone.
KX_GET(KivGetKivLocalConfigDisable, 0x1D, CfgDisableRecord, kLocalCfgGet)
KX_GET(KivGetKivPostConfigDisable, 0x1D, CfgDisableRecord)
KX_SET(KivSetKivLocalConfigDisable, 0x1D, CfgDisableRecord, kLocalCfgSet)
KX_SET(KivSetKivPostConfigDisable, 0x1D, CfgDisableRecord, kPostCfgSet)
KX_GET(KivGetKivLocalConsredDisable, 0x1E, ConsredDisableRecord)
KX_GET(KivGetKivPostConsRedDisable, 0x1E, ConsredDisableRecord)
KX_SET(KivSetKivLocalConsredDisable, 0x1E, ConsredDisableRecord)
KX_SET(KivSetKivPostConsRedDisable, 0x1E, ConsredDisableRecord)
KX_GET(getKivOobSecurity, 0x13, OobSecurityRecord)
KX_SET(setKivOobSecurity, 0x13, OobSecurityRecord)
KX_GET(getKivTimeZoneGroup, 0x19, TimeZoneGroupRecord)
KX_SET(setKivTimeZoneGroup, 0x19, TimeZoneGroupRecord)

KX_GET(getKivIpv6Group, 0x01, IPv6GroupRecord)
// The IPv6 group takes an 8-bit field mask.
KivIpmiStatus setKivIpv6Group(KivIpmi* t, uint16_t mask, IPv6GroupRecord* r) {
  // The cast drops the upper byte, so a mask of 0x0181 is sent as 0x81.
  return groupSet("setKivIpv6Group", group(0x01), t, 0, uint8_t(mask), r);
}

#undef KX_GET
#undef KX_SET
#undef KX_GET_INDEXED
#undef KX_SET_INDEXED

// ---------------------------------------------------------------- user privilege

const uint8_t kTokenUserPriv = 0x04, kTokenInitStatus = 0x1A;

// The frame of the single-token operations: the entry line, the input test,
// the readiness test when asked for, the exchange, the closing line of a failure.
template <typename Exchange>
KivIpmiStatus tokenOp(const char* op, KivIpmi* t, bool inputOk, bool ready, Exchange exchange) {
  // The caller works out inputOk before the call, so the exchange may use its output pointer
  // without a test of its own. The private block is passed on only after t and the block are known
  // not to be null. These operations keep no cache: each call goes to the controller.
  traceEntry(op, Options());
  KivIpmiStatus rc = (!t || !t->pPrivateData || !inputOk) ? KIV_IPMI_INVALID_INPUT
                     : ready                              ? readiness(t, true)
                                                          : KIV_IPMI_SUCCESS;
  if (!rc) rc = exchange(t->pPrivateData);
  if (rc) KIV_IPMI_CLOSE(op, rc);
  return rc;
}

// User indexes 0 to 16 are accepted. The privilege travels as a little-endian u32, and the
// caller's variable is written only on success.
KivIpmiStatus getKivUserPriv(KivIpmi* t, uint8_t user, uint32_t* privilege) {
  return tokenOp("getKivUserPriv", t, privilege && user <= 16, true, [&](KivIpmiPrivateData* priv) {
    // Starts as zeros, so a reply of fewer than 4 bytes gives a value whose missing high bytes are
    // 0.
    uint8_t word[4] = {0};
    uint16_t got = 0;
    KivIpmiStatus rc = getKivExtCfgParam(priv, kTokenUserPriv, user, sizeof word, &got, word);
    if (!rc) *privilege = wire::getLe32(word);
    return rc;
  });
}

// Sends the whole 4-byte word under field-mask bit 0x1. No valid flag needs clearing afterwards,
// as the getter reads the token each time.
KivIpmiStatus setKivUserPriv(KivIpmi* t, uint8_t user, uint32_t privilege) {
  return tokenOp("setKivUserPriv", t, user <= 16, true, [&](KivIpmiPrivateData* priv) {
    uint8_t word[4];
    wire::putLe32(word, privilege);
    return setKivExtCfgParam(priv, kTokenUserPriv, user, 1, 0x1, sizeof word, word);
  });
}

}  // namespace

// Initialisation status: no readiness test, no cache.
KivIpmiStatus getKivInitStatus(KivIpmi* t, uint32_t* status) {
  // Passes false for the readiness test, so the status can be asked for while the controller is
  // still starting.
  return tokenOp("getKivInitStatus", t, status != nullptr, false, [&](KivIpmiPrivateData* priv) {
    uint8_t byte = 0;
    uint16_t got = 0;
    KivIpmiStatus rc = getKivExtCfgParam(priv, kTokenInitStatus, 0, 1, &got, &byte);
    // The token is a single byte, widened to 32 bits; on failure the caller's variable is left
    // untouched.
    if (!rc) *status = byte;
    return rc;
  });
}

// Only stores function pointers, so it needs neither the private block nor a controller. The table
// pointer must not be null. A new slot function has to be added here too, or callers cannot reach
// it through the table. The controller information has a getter only.
void fillExtCfgGroupOperations(KivIpmi* t) {
  t->setKivIpv6Group = setKivIpv6Group;
  t->getKivIpv6Group = getKivIpv6Group;
  t->getKivIPv6ExtGroup = getKivIPv6ExtGroup;
  t->setKivIPv6ExtGroup = setKivIPv6ExtGroup;
  t->setKivIPSecGroup = setKivIPSecGroup;
  t->getKivIPSecGroup = getKivIPSecGroup;
  t->setKivIkeGroup = setKivIkeGroup;
  t->getKivIkeGroup = getKivIkeGroup;
  t->getKivIPv6URLGroup = getKivIPv6URLGroup;
  t->setKivIPv6URLGroup = setKivIPv6URLGroup;
  t->setKivNicLinkSetGroup = setKivNicLinkSetGroup;
  t->getKivNicLinkSetGroup = getKivNicLinkSetGroup;
  t->setKivNicTeamingGroup = setKivNicTeamingGroup;
  t->getKivNicTeamingGroup = getKivNicTeamingGroup;
  t->setKivLanTuneGroup = setKivLanTuneGroup;
  t->getKivLanTuneGroup = getKivLanTuneGroup;
  t->setKivUserPriv = setKivUserPriv;
  t->getKivUserPriv = getKivUserPriv;
  t->setKivSnmpGroup = setKivSnmpGroup;
  t->getKivSnmpGroup = getKivSnmpGroup;
  t->setKivDnsDdnsGroup = setKivDnsDdnsGroup;
  t->getKivDnsDdnsGroup = getKivDnsDdnsGroup;
  t->setKivAdCfg = setKivAdCfg;
  t->getKivAdCfg = getKivAdCfg;
  t->setKivLDAPCfg = setKivLDAPCfg;
  t->getKivLDAPCfg = getKivLDAPCfg;
  t->setKivUdCfg = setKivUdCfg;
  t->getKivUdCfg = getKivUdCfg;
  t->setKivSmartCardCfg = setKivSmartCardCfg;
  t->getKivSmartCardCfg = getKivSmartCardCfg;
  t->setKivSsadCfg = setKivSsadCfg;
  t->getKivSsadCfg = getKivSsadCfg;
  t->setKivLDAPRoleGroupCfg = setKivLDAPRoleGroupCfg;
  t->getKivLDAPRoleGroupCfg = getKivLDAPRoleGroupCfg;
  t->setKivEmailAlertCfg = setKivEmailAlertCfg;
  t->getKivEmailAlertCfg = getKivEmailAlertCfg;
  t->setKivSslCfg = setKivSslCfg;
  t->getKivSslCfg = getKivSslCfg;
  t->setKivSshCfg = setKivSshCfg;
  t->getKivSshCfg = getKivSshCfg;
  t->setKivTelnetCfg = setKivTelnetCfg;
  t->getKivTelnetCfg = getKivTelnetCfg;
  t->setKivWebServerCfg = setKivWebServerCfg;
  t->getKivWebServerCfg = getKivWebServerCfg;
  t->setKivCrCfg = setKivCrCfg;
  t->getKivCrCfg = getKivCrCfg;
  t->KivSetKivPostConsRedDisable = KivSetKivPostConsRedDisable;
  t->KivGetKivPostConsRedDisable = KivGetKivPostConsRedDisable;
  t->KivSetKivLocalConsredDisable = KivSetKivLocalConsredDisable;
  t->KivGetKivLocalConsredDisable = KivGetKivLocalConsredDisable;
  t->setKivVmCfg = setKivVmCfg;
  t->getKivVmCfg = getKivVmCfg;
  t->getKivInfo = getKivInfo;
  t->setKivFwUpdate = setKivFwUpdate;
  t->getKivFwUpdate = getKivFwUpdate;
  t->setKivSerialShell = setKivSerialShell;
  t->getKivSerialShell = getKivSerialShell;
  t->setKivMisc = setKivMisc;
  t->getKivMisc = getKivMisc;
  t->setKivTimeZoneGroup = setKivTimeZoneGroup;
  t->getKivTimeZoneGroup = getKivTimeZoneGroup;
  t->setKivOobSecurity = setKivOobSecurity;
  t->getKivOobSecurity = getKivOobSecurity;
  t->getKivVMediaSharingGroup = getKivVMediaSharingGroup;
  t->setKivVMediaSharingGroup = setKivVMediaSharingGroup;
  t->getKivRemoteSysLogGroup = getKivRemoteSysLogGroup;
  t->setKivRemoteSysLogGroup = setKivRemoteSysLogGroup;
  t->KivSetKivPostConfigDisable = KivSetKivPostConfigDisable;
  t->KivGetKivPostConfigDisable = KivGetKivPostConfigDisable;
  t->KivSetKivLocalConfigDisable = KivSetKivLocalConfigDisable;
  t->KivGetKivLocalConfigDisable = KivGetKivLocalConfigDisable;
  t->setKivAdSrvLookUp = setKivAdSrvLookUp;
  t->getKivAdSrvLookUp = getKivAdSrvLookUp;
}
