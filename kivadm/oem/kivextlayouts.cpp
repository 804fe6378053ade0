// Field layouts of the settings groups and the packing and unpacking walks
// between a group's fixed record and its token payload.
#include "oem/kivextgroups.h"
#include "oem/kivextlayouts.h"

#include "common/byteorder.h"

#include <cstring>

namespace {

// Builders for the plain rows. The two -1 values leave a field unpinned, so kivExtPlace puts it
// straight after its predecessor. The mask is the bit kivExtPack tests; a field with mask 0 is
// still read by kivExtUnpack, but a write can only carry zeros for it.
constexpr KivExtField u8f(const char* n, uint16_t m) { return {n, m, KX_U8, 1, 0, -1, -1}; }
constexpr KivExtField u16f(const char* n, uint16_t m) { return {n, m, KX_U16, 2, 0, -1, -1}; }
constexpr KivExtField u32f(const char* n, uint16_t m) { return {n, m, KX_U32, 4, 0, -1, -1}; }
constexpr KivExtField ip4f(const char* n, uint16_t m) { return {n, m, KX_IPV4, 4, 0, -1, -1}; }
// A text takes one length byte plus a fixed area of cap bytes in the record, but only the length
// byte and the used bytes in the payload: with cap 32, "abc" fills 33 record bytes and 4 payload
// bytes. A limit of 0 switches off the second length test of kivExtPack; cap still holds.
constexpr KivExtField text(const char* n, uint16_t m, uint16_t cap, uint16_t limit) {
  return {n, m, KX_TEXT, cap, limit, -1, -1};
}
// The same with a two-byte little-endian length, needed where a text may exceed the 255 bytes that
// one length byte can express.
constexpr KivExtField text16(const char* n, uint16_t m, uint16_t cap, uint16_t limit) {
  return {n, m, KX_TEXT16, cap, limit, -1, -1};
}
// Takes room in both payload and record without being transferred: unpacking skips it and leaves
// the record bytes as they were, packing writes zeros.
constexpr KivExtField reserved(uint16_t n) { return {"reserved", 0, KX_RESERVED, n, 0, -1, -1}; }

// Pastes the name into table and layout, so Cr ties kCrFields to kivExtLayoutCr. The size is
// written by hand and has to change with the table. The count appears twice because these groups
// write as many fields as they read, with no zero tail.
#define KX_LAYOUT(name, size)                                                                                         \
  const KivExtLayout kivExtLayout##name = {k##name##Fields, sizeof k##name##Fields / sizeof k##name##Fields[0], size, \
                                           sizeof k##name##Fields / sizeof k##name##Fields[0], 0}

// ---------------------------------------------------------------- record as payload

const KivExtField kCrFields[] = {u8f("enabled", 0x1),
                                 u8f("max sessions", 0x2),
                                 u8f("active sessions", 0),
                                 u16f("keyboard and mouse port", 0x8),
                                 u8f("encryption enabled", 0x10),
                                 u8f("ASR enabled", 0x20),
                                 u16f("video port", 0x40),
                                 u8f("local server video enabled", 0x80),
                                 u8f("plug-in type", 0x100),
                                 u8f("access privilege", 0x200)};
// Active sessions has mask 0 and bit 0x4 is left out, so no mask selects it. A write still carries
// a zero byte there, which keeps the later fields in their payload positions.
const KivExtField kWebServerFields[] = {u8f("enabled", 0x1),       u8f("max sessions", 0x2), u8f("active sessions", 0),
                                        u32f("idle timeout", 0x8), u16f("HTTP port", 0x10),  u16f("HTTPS port", 0x20)};
const KivExtField kTelnetFields[] = {u8f("enabled", 0x1),       u8f("max sessions", 0x2),
                                     u8f("active sessions", 0), u32f("idle timeout", 0x8),
                                     u16f("port", 0x10),        u8f("7Fh as backspace", 0x20)};
const KivExtField kSshFields[] = {u8f("enabled", 0x1), u8f("max sessions", 0x2), u8f("active sessions", 0),
                                  u32f("idle timeout", 0x8), u16f("port", 0x10)};
const KivExtField kLanTuneFields[] = {u32f("TCP retransmission minimum", 0x1),
                                      u32f("TCP retransmission maximum", 0x2),
                                      u32f("TCP maximum segment lifetime", 0x4),
                                      u32f("MTU", 0x8),
                                      u32f("IP time to live", 0x10),
                                      u32f("IP reassembly time to live", 0x20),
                                      u32f("TCP smoothed round-trip base", 0x40),
                                      u32f("TCP smoothed round-trip default", 0x80),
                                      u32f("local subnets", 0x100)};
const KivExtField kNicLinkFields[] = {u8f("duplex", 0x1),       u8f("auto-negotiation", 0x2),
                                      u8f("speed", 0x4),        u8f("operating mode", 0x8),
                                      u8f("NIC enabled", 0x10), u8f("IPv4 enabled", 0x20)};
const KivExtField kSmartCardFields[] = {u8f("smart-card logon state", 0x1), u8f("CRL check", 0x2)};
// One run of 49 bytes, copied whole. A single one of the low eight mask bits, say 0x04, sends all
// of it; with none of them set, 49 zeros go out.
const KivExtField kIpv6Fields[] = {{"IPv6 settings", 0xFF, KX_BLOCK, 49, 0, -1, -1}};
const KivExtField kConfigDisableFields[] = {u8f("POST configuration disable", 0x1),
                                            u8f("local configuration disable", 0x2)};
const KivExtField kConsredDisableFields[] = {u8f("local console-redirection disable", 0x1),
                                             u8f("POST console-redirection disable", 0x2)};
// Records have no alignment gaps: the range address starts at offset 1, the range mask at 5, the
// failure window at 11 and the penalty time at 15, which ends the record at 19 bytes.
const KivExtField kOobSecurityFields[] = {u8f("range filter enabled", 0x1), ip4f("range address", 0x2),
                                          ip4f("range mask", 0x4),          u8f("blocking enabled", 0x8),
                                          u8f("failure count", 0x10),       u32f("failure window", 0x20),
                                          u32f("penalty time", 0x40)};
const KivExtField kTimeZoneFields[] = {u32f("time zone offset", 0x1), u8f("daylight saving offset", 0x2)};

// ---------------------------------------------------------------- network and services

const KivExtField kMiscFields[] = {u8f("remote command-line service enabled", 0x1),
                                   u32f("unassigned", 0x2),
                                   u8f("remote command-line service maximum sessions", 0x4),
                                   u32f("remote command-line service idle timeout", 0x8),
                                   text("SMTP server address", 0x10, 256, 0),
                                   text("unassigned text", 0x20, 256, 0),
                                   u8f("virtual-media LC drive enabled", 0x40)};
// The full area of a text counts towards later offsets whatever its length. The escape key has its
// length at 12 and its area at 13 to 44, so the history buffer size starts at 45 even when the key
// is empty.
const KivExtField kSerialShellFields[] = {u8f("serial console enabled", 0x1),
                                          u8f("shell type", 0x2),
                                          u8f("COM2 serial redirection enabled", 0x4),
                                          u32f("idle timeout", 0x8),
                                          u32f("baud rate", 0x10),
                                          u8f("login authentication disabled", 0x20),
                                          text("escape key", 0x40, 32, 32),
                                          u32f("history buffer size", 0x80),
                                          text("console login command", 0x100, 129, 129)};
const KivExtField kFwUpdateFields[] = {
    text("firmware version", 0x1, 17, 17),    text("firmware build version", 0x2, 32, 32),
    u8f("TFTP update enabled", 0x4),          u32f("unassigned", 0x8),
    text("TFTP file path", 0x10, 256, 0),     text("last update", 0x20, 32, 32),
    text("TFTP server address", 0x40, 40, 40)};
// With mask 0 throughout, packing this group gives five zero length bytes and no text, whatever
// mask is asked for.
const KivExtField kKivInfoFields[] = {text("controller name", 0, 32, 0), text("description", 0, 256, 0),
                                      text("controller type", 0, 10, 0), text("product", 0, 64, 0),
                                      text("hardware version", 0, 10, 0)};
// The bit is stored with each field because it cannot be derived from the position: here 0x400 is
// followed by 0x1000.
const KivExtField kVmFields[] = {
    u8f("attached", 0x1),    u8f("maximum sessions", 0x2),     u8f("active sessions", 0x4),
    u16f("port", 0x8),       u8f("unassigned", 0x10),          u16f("SSL port", 0x20),
    u8f("image type", 0x40), text("image path", 0x80, 256, 0), text("image file name", 0x100, 256, 0),
    u8f("boot once", 0x200), u8f("floppy emulation", 0x400),   u8f("unassigned", 0x1000)};
// Each server takes 2 + 512 record bytes, so three of them after the 3 bytes of switch and port
// give 1545.
const KivExtField kRemoteSysLogFields[] = {u8f("enabled", 0x1), u16f("port", 0x2), text16("server 1", 0x4, 512, 512),
                                           text16("server 2", 0x8, 512, 512), text16("server 3", 0x10, 512, 512)};
const KivExtField kVMediaSharingFields[] = {u8f("enabled", 0x1), u8f("unassigned", 0x2), text("user name", 0x4, 255, 0),
                                            text("password", 0x8, 255, 0), text16("share name", 0x10, 512, 512)};
const KivExtField kDnsDdnsFields[] = {u8f("DNS servers from DHCP", 0x1),
                                      ip4f("DNS server 1", 0x2),
                                      ip4f("DNS server 2", 0x4),
                                      u8f("DNS registration enabled", 0x8),
                                      text("controller name", 0x10, 64, 64),
                                      u8f("domain name from DHCP", 0x20),
                                      text("domain name", 0x40, 256, 0)};
const KivExtField kSnmpFields[] = {u8f("agent enabled", 0x1), text("community name for get", 0x2, 32, 32),
                                   text("community name for set", 0x4, 32, 32)};
const KivExtField kNicTeamingFields[] = {u8f("teaming mode", 0x1),       u8f("poll mode", 0x2),
                                         u32f("ARP interval", 0x4),      text("ARP IP target", 0x8, 256, 0),
                                         u8f("LACP rate", 0x10),         u32f("down delay", 0x20),
                                         u32f("up delay", 0x40),         u32f("MII monitor interval", 0x80),
                                         u8f("primary interface", 0x100)};
const KivExtField kIpv6UrlFields[] = {text("controller URL", 0x1, 81, 81)};
// Expands to two rows, the prefix length ahead of its address, which together take 1 + 41 = 42
// record bytes.
#define KX_EXT_ADDRESS(n) u8f("extended address " #n " prefix length", 0), text("extended address " #n, 0, 40, 0)
// The first ten fields, record offsets 0 to 249, are the ones a write sends; reading walks the
// whole table. A field added among them also needs the written count in the layout raised. The
// link-local address and extended address 2 lie in this part with mask 0, so a write carries each
// as a single zero length byte.
const KivExtField kIpv6ExtFields[] = {
    u8f("IPv6 enabled", 0x1), text("address", 0x2, 40, 40), text("gateway", 0x4, 40, 40), u8f("prefix length", 0x8),
    u8f("autoconfiguration enabled", 0x10), text("link-local address", 0, 40, 0), text("extended address 2", 0, 40, 0),
    u8f("DNS servers from DHCPv6", 0x80), text("DNS server 1", 0x100, 40, 40), text("DNS server 2", 0x200, 40, 40),
    // A write carries the fields up to here, then six zero bytes.
    reserved(1), u8f("extended address 2 prefix length", 0), u8f("link-local prefix length", 0), reserved(12),
    u8f("unassigned", 0), KX_EXT_ADDRESS(3), KX_EXT_ADDRESS(4), KX_EXT_ADDRESS(5), KX_EXT_ADDRESS(6), KX_EXT_ADDRESS(7),
    KX_EXT_ADDRESS(8), KX_EXT_ADDRESS(9), KX_EXT_ADDRESS(10), KX_EXT_ADDRESS(11), KX_EXT_ADDRESS(12),
    KX_EXT_ADDRESS(13), KX_EXT_ADDRESS(14), KX_EXT_ADDRESS(15)};
#undef KX_EXT_ADDRESS
const KivExtField kIkeFields[] = {text("policy name", 0x1, 20, 20),
                                  text("remote address", 0x2, 40, 40),
                                  u8f("remote prefix length", 0x4),
                                  u16f("SA lifetime", 0x8),
                                  u8f("PFS mode", 0x10),
                                  u8f("Diffie-Hellman group", 0x20),
                                  u8f("authentication", 0x40),
                                  u8f("encryption", 0x80),
                                  u8f("hash", 0x100)};
// Fourteen fields use the bits 0x1 to 0x2000 in table order, which leaves two bits of the 16-bit
// mask free.
const KivExtField kIpsecFields[] = {text("policy name", 0x1, 20, 20),      text("remote address", 0x2, 40, 40),
                                    u8f("remote prefix length", 0x4),      u16f("protocol port", 0x8),
                                    u8f("protocol port direction", 0x10),  u16f("local port", 0x20),
                                    u8f("local port direction", 0x40),     u16f("remote port", 0x80),
                                    u8f("remote port direction", 0x100),   u8f("transform group", 0x200),
                                    u32f("transform group set", 0x400),    text("tunnel address", 0x800, 40, 40),
                                    u8f("tunnel transform group", 0x1000), u32f("tunnel transform group set", 0x2000)};

// ---------------------------------------------------------------- directory, alerts, certificates

const KivExtField kSslFields[] = {u32f("key size", 0x1),
                                  text("common name", 0x2, 256, 0),
                                  text("organisation name", 0x4, 256, 0),
                                  text("organisational unit", 0x8, 256, 0),
                                  text("locality", 0x10, 256, 0),
                                  text("state", 0x20, 256, 0),
                                  text("country code", 0x40, 4, 4),
                                  text("e-mail address", 0x80, 256, 0)};
const KivExtField kEmailAlertFields[] = {u8f("enabled", 0x1), text("destination address", 0x2, 64, 64),
                                         text("custom message", 0x4, 32, 32)};
// The privilege mask follows the 2 + 1025 bytes of the name and so sits at the odd offset 1027,
// which the bytewise copies of the walks handle without an aligned access.
const KivExtField kLdapRoleGroupFields[] = {text16("group distinguished name", 0x1, 1025, 1025),
                                            u32f("privilege mask", 0x2)};
const KivExtField kSsadFields[] = {text("group name", 0x1, 256, 0), text("group domain", 0x2, 256, 0),
                                   u32f("privilege mask", 0x4)};
const KivExtField kUdFields[] = {text("domain name", 0x1, 256, 0)};
const KivExtField kLdapFields[] = {u8f("enabled", 0x1),
                                   text16("server", 0x2, 1025, 1025),
                                   u16f("port", 0x4),
                                   text("base distinguished name", 0x8, 256, 0),
                                   text("user attribute", 0x10, 256, 0),
                                   text("group attribute", 0x20, 256, 0),
                                   u8f("group attribute is a distinguished name", 0x40),
                                   text("bind distinguished name", 0x80, 256, 0),
                                   text("bind password", 0x100, 256, 0),
                                   text16("search filter", 0x200, 1025, 1025),
                                   u8f("certificate validation enabled", 0x400)};
// The record keeps both text lengths among the single bytes and both areas at
// its end; the payload carries each text right after its length.
const KivExtField kAdSrvLookUpFields[] = {{"domain controller look-up enabled", 0x1, KX_U8, 1, 0, 0, -1},
                                          {"look-up by the user's domain", 0x2, KX_U8, 1, 0, 1, -1},
                                          {"look-up domain name", 0x4, KX_TEXT, 256, 0, 2, 261},
                                          {"global catalog look-up enabled", 0x8, KX_U8, 1, 0, 3, -1},
                                          {"global catalog root domain", 0x10, KX_TEXT, 256, 0, 4, 5}};
// Payload and record differ in three places. The reserved text has a length and a 256-byte area in
// the record, but its bytes are not stored. Two payload bytes ahead of the single sign-on byte
// have no room in the record, and three record bytes after it, offsets 778 to 780, have no
// counterpart in the payload.
const KivExtField kAdFields[] = {u8f("enabled", 0x1),
                                 u32f("authentication timeout", 0x2),
                                 {"reserved text", 0x4, KX_LENGTH_ONLY, 256, 0, -1, -1},
                                 text("controller domain", 0x8, 256, 0),
                                 text("controller name", 0x10, 256, 0),
                                 u8f("directory schema type", 0x20),
                                 {"reserved", 0, KX_PAYLOAD_ONLY, 2, 0, -1, -1},
                                 u8f("single sign-on enabled", 0x100),
                                 {"reserved", 0, KX_RECORD_ONLY, 3, 0, -1, -1},
                                 text("domain controller 1", 0x200, 256, 0),
                                 text("domain controller 2", 0x400, 256, 0),
                                 text("domain controller 3", 0x800, 256, 0),
                                 text("global catalog 1", 0x1000, 256, 0),
                                 text("global catalog 2", 0x2000, 256, 0),
                                 text("global catalog 3", 0x4000, 256, 0),
                                 u8f("certificate validation enabled", 0x8000)};

}  // namespace

// The size is the sum of the record widths and text areas: here 8 single bytes and 2 ports of 2
// bytes, 12 in all.
KX_LAYOUT(Cr, 12);
KX_LAYOUT(WebServer, 11);
KX_LAYOUT(Telnet, 10);
KX_LAYOUT(Ssh, 9);
KX_LAYOUT(LanTune, 36);
KX_LAYOUT(NicLink, 6);
KX_LAYOUT(SmartCard, 2);
KX_LAYOUT(Ipv6, 49);
KX_LAYOUT(ConfigDisable, 2);
KX_LAYOUT(ConsredDisable, 2);
KX_LAYOUT(OobSecurity, 19);
KX_LAYOUT(TimeZone, 5);
KX_LAYOUT(Misc, 525);
KX_LAYOUT(SerialShell, 179);
KX_LAYOUT(FwUpdate, 387);
KX_LAYOUT(KivInfo, 377);
KX_LAYOUT(Vm, 526);
KX_LAYOUT(RemoteSysLog, 1545);
KX_LAYOUT(VMediaSharing, 1028);
KX_LAYOUT(DnsDdns, 333);
KX_LAYOUT(Snmp, 67);
KX_LAYOUT(NicTeaming, 277);
KX_LAYOUT(Ipv6Url, 82);
// Spelled out because the written part differs from the read part: 10 fields, then 6 zero bytes.
// With every text empty a write is 4 single bytes, 6 length bytes and the tail, 16 bytes in all,
// against a record of 812.
const KivExtLayout kivExtLayoutIpv6Ext = {kIpv6ExtFields, sizeof kIpv6ExtFields / sizeof kIpv6ExtFields[0], 812, 10, 6};
KX_LAYOUT(Ike, 70);
KX_LAYOUT(Ipsec, 123);
KX_LAYOUT(Ssl, 1551);
KX_LAYOUT(EmailAlert, 99);
KX_LAYOUT(LdapRoleGroup, 1031);
KX_LAYOUT(Ssad, 518);
KX_LAYOUT(Ud, 257);
KX_LAYOUT(Ldap, 3344);
// Five single bytes at 0 to 4, then the root domain's area at 5 to 260 and the look-up domain's at
// 261 to 516. The areas stand in the opposite order to the payload, so every row pins its offset.
KX_LAYOUT(AdSrvLookUp, 517);
KX_LAYOUT(Ad, 2324);

#undef KX_LAYOUT

// ---------------------------------------------------------------- places

namespace {

// For the text forms this is the length prefix alone, as kivExtPlace adds the area itself. A
// payload-only field has width 0, so the next field takes the same offset.
uint16_t recordWidth(const KivExtField& f) {
  switch (f.form) {
    case KX_TEXT:
    case KX_LENGTH_ONLY:
      return 1;
    case KX_TEXT16:
      return 2;
    case KX_PAYLOAD_ONLY:
      return 0;
    default:
      return f.size;
  }
}

// Tells whether a record area belongs to the field. The length-only form counts because its area
// takes up room although nothing is stored there; without it the later fields of the Ad record
// would move down by 256 bytes.
bool isText(const KivExtField& f) { return f.form == KX_TEXT || f.form == KX_TEXT16 || f.form == KX_LENGTH_ONLY; }

}  // namespace

// Walks all fields up to i, since an offset depends on the widths and areas ahead of it. Field 3
// of the Cr layout comes after three single bytes and gets offset 3, width 2. An index past the
// end yields the last field's place, an empty layout an all-zero one.
KivExtPlace kivExtPlace(const KivExtLayout& layout, size_t i) {
  size_t pos = 0;
  KivExtPlace p{};
  for (size_t k = 0; k <= i && k < layout.count; ++k) {
    const KivExtField& f = layout.fields[k];
    p.offset = uint16_t(f.at >= 0 ? size_t(f.at) : pos);
    p.width = recordWidth(f);
    p.areaOffset = p.offset;
    p.areaSize = 0;
    pos = p.offset + p.width;
    if (isText(f)) {
      p.areaSize = f.size;
      // A pinned area does not move the running position. Field 2 of AdSrvLookUp has its length at
      // 2 and its area at 261, and the position goes on at 3.
      if (f.areaAt >= 0) {
        p.areaOffset = uint16_t(f.areaAt);
      } else {
        p.areaOffset = uint16_t(pos);
        pos += f.size;
      }
    }
  }
  return p;
}

// Maps a record offset back to its field; the first match wins. Offset 300 of the AdSrvLookUp
// record lies in the area 261 to 516 and gives the look-up domain name. A null place is allowed,
// and without a match place keeps its old value.
const KivExtField* kivExtFieldAt(const KivExtLayout& layout, uint16_t offset, KivExtPlace* place) {
  for (size_t i = 0; i < layout.count; ++i) {
    KivExtPlace p = kivExtPlace(layout, i);
    // A payload-only field has width 0 and cannot match, so offset 777 of the Ad record resolves
    // to the single sign-on field that shares it.
    bool atField = offset >= p.offset && offset < p.offset + p.width;
    bool inArea = p.areaSize && offset >= p.areaOffset && offset < p.areaOffset + p.areaSize;
    if (atField || inArea) {
      if (place) *place = p;
      return &layout.fields[i];
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------- walks

KivIpmiStatus kivExtUnpack(const KivExtLayout& layout, const uint8_t* payload, size_t n, uint8_t* record) {
  // A failure further on leaves the fields read so far in the record, so its contents count only
  // after success.
  if (!payload && n) return KIV_IPMI_INVALID_FORMAT;
  wire::Reader in(payload, n);
  // The payload has to reach through the last field of the table; bytes beyond that are not looked
  // at.
  for (size_t i = 0; i < layout.count; ++i) {
    const KivExtField& f = layout.fields[i];
    KivExtPlace p = kivExtPlace(layout, i);
    switch (f.form) {
      case KX_U8:
      case KX_U16:
      case KX_U32:
      case KX_IPV4:
      case KX_BLOCK:
        if (!in.bytes(record + p.offset, f.size)) return KIV_IPMI_INVALID_FORMAT;
        break;
      case KX_TEXT:
      case KX_TEXT16:
      case KX_LENGTH_ONLY: {
        uint16_t len = f.form == KX_TEXT16 ? in.le16() : in.u8();
        // The length comes from the payload, so it is tested before anything is stored: with a
        // capacity of 32, a length of 33 ends the walk and 32 fills the area. The remaining
        // payload is tested too, which is why skip and bytes below go unchecked.
        if (!in.ok() || len > f.size || !in.need(len)) return KIV_IPMI_INVALID_FORMAT;
        // The stored length is the only mark of where the text ends: no zero is added, and area
        // bytes past it keep what they held.
        if (f.form == KX_TEXT16)
          wire::putLe16(record + p.offset, len);
        else
          record[p.offset] = uint8_t(len);
        if (f.form == KX_LENGTH_ONLY)
          in.skip(len);
        else
          in.bytes(record + p.areaOffset, len);
        break;
      }
      case KX_RESERVED:
      case KX_PAYLOAD_ONLY:
        if (!in.skip(f.size)) return KIV_IPMI_INVALID_FORMAT;
        break;
      case KX_RECORD_ONLY:
        break;
    }
  }
  return KIV_IPMI_SUCCESS;
}

// Writes fields in table order, the selected ones from the record, the others as zeros of the same
// width or as an empty text, so the sequence does not depend on the mask. TimeZone with mask 0x2
// gives four zero bytes and the daylight saving byte, length 5. On failure length is 0.
KivIpmiStatus kivExtPack(const KivExtLayout& layout, const uint8_t* record, uint16_t mask, uint8_t* buf,
                         size_t capacity, uint16_t* length) {
  *length = 0;
  wire::Writer out(buf, capacity);
  size_t fields = layout.writeFields < layout.count ? layout.writeFields : layout.count;
  for (size_t i = 0; i < fields; ++i) {
    const KivExtField& f = layout.fields[i];
    KivExtPlace p = kivExtPlace(layout, i);
    bool selected = (f.mask & mask) != 0;
    switch (f.form) {
      case KX_U8:
      case KX_U16:
      case KX_U32:
      case KX_IPV4:
      case KX_BLOCK:
        if (selected)
          out.bytes(record + p.offset, f.size);
        else
          out.zeros(f.size);
        break;
      case KX_TEXT:
      case KX_TEXT16:
      case KX_LENGTH_ONLY: {
        uint16_t len = 0;
        // An unselected text keeps length 0, so a leftover length in its record bytes cannot make
        // the call fail.
        if (selected) len = f.form == KX_TEXT16 ? wire::getLe16(record + p.offset) : record[p.offset];
        // Without this test a length larger than the area would copy bytes of the fields behind it
        // into the payload.
        if (len > f.size || (f.limit && len > f.limit)) return KIV_IPMI_INVALID_LENGTH;
        if (f.form == KX_TEXT16)
          out.le16(len);
        else
          out.u8(uint8_t(len));
        // The record holds no text for this form, so zeros stand in for it: a length of 5 gives
        // the byte 5 and five zeros.
        if (f.form == KX_LENGTH_ONLY)
          out.zeros(len);
        else
          out.bytes(record + p.areaOffset, len);
        break;
      }
      case KX_RESERVED:
      case KX_PAYLOAD_ONLY:
        out.zeros(f.size);
        break;
      case KX_RECORD_ONLY:
        break;
    }
  }
  out.zeros(layout.writeTail);
  // One test after the walk covers all the writes, so a buffer that is too small gives the same
  // result as an overlong text.
  if (!out.ok()) return KIV_IPMI_INVALID_LENGTH;
  *length = uint16_t(out.pos());
  return KIV_IPMI_SUCCESS;
}
