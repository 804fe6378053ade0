/*
 * Stands in for the controller interface with a function table whose settings groups are plain
 * byte records held in memory. Once install() has pointed g_pKivIpmi at the table, reads of a
 * group end in doRead and writes in doWrite, and both take the record size from groups(). A write
 * is logged but not applied to the stored record, so tests prepare reads through stored() and
 * examine writes() separately. The state belongs to one installation: install() has to come before
 * the calls that set up or inspect it, while the group and property lists can be used at any time.
 */
#include "table_double.h"

#include "accessors/group_accessors.h"
#include "accessors/alerting.h"
#include "accessors/certs.h"
#include "accessors/directory.h"
#include "accessors/syscore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace accdouble {
namespace {

// Everything one installation owns. Replacing the object therefore resets records, failures, logs
// and the misuse flag together.
struct State {
  KivIpmi table{};
  // The table that was in use before the double, put back by uninstall().
  KivIpmi* previous = nullptr;
  // Keyed by read slot, also for groups that a test mainly writes.
  std::map<size_t, Bytes> stored;
  // Read and write slots share this map. That works because no number in groups() serves as both.
  std::map<size_t, bool> failing;
  std::vector<Write> writes;
  size_t reads = 0;
  // Set by a wrong table pointer, a null record or an unknown slot. It stays set until the next
  // install(), so a test can check it once at its end.
  bool misuse = false;
  Sd sd;
};
std::unique_ptr<State> g_state;

// Gives null for a number that isn't a write slot, including a valid read slot. Linear search is
// enough for so short a list.
const GroupSlots* groupByWriteSlot(size_t slot) {
  for (const auto& g : groups())
    if (g.writeSlot == slot) return &g;
  return nullptr;
}

// A call counts as proper only if it passes the double's own table and that table is still the
// installed one, which catches a caller holding on to an older pointer. The null test comes first
// because the other comparisons look into the state; with nothing installed there is also no flag
// to set.
bool checkTable(KivIpmi* t) {
  if (!g_state || t != &g_state->table || t != g_pKivIpmi) {
    if (g_state) g_state->misuse = true;
    return false;
  }
  return true;
}

// Shared body of the group read functions. On any failure the caller's record is left untouched,
// so accessors that go on after a failed read work with whatever their buffer held before.
KivIpmiStatus doRead(size_t slot, KivIpmi* t, uint8_t* record) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  const GroupSlots* g = groupByReadSlot(slot);
  if (!g || !record) {
    g_state->misuse = true;
    return KIV_IPMI_INVALID_INPUT;
  }
  // Counted before the failure check, so reads() includes attempts that were made to fail.
  ++g_state->reads;
  // A slot nobody has mentioned gets a false entry here and so succeeds.
  if (g_state->failing[slot]) return KIV_IPMI_NOT_READY;
  // The copy below takes its length from the group list and not from this vector, so a test that
  // replaces a stored record must keep it at least as long as the group.
  const Bytes& s = g_state->stored[slot];
  std::memcpy(record, s.data(), g->size);  // the caller's record must hold the whole group
  return KIV_IPMI_SUCCESS;
}

// Shared body of the group write functions. The whole record is kept whatever the mask says, so a
// test can also check the bytes a setter was not meant to change.
KivIpmiStatus doWrite(size_t slot, KivIpmi* t, uint16_t mask, const uint8_t* record) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  const GroupSlots* g = groupByWriteSlot(slot);
  if (!g || !record) {
    g_state->misuse = true;
    return KIV_IPMI_INVALID_INPUT;
  }
  // Logged before the failure is decided, so a refused write still appears in writes() with its
  // mask and bytes. The stored record stays as it was, and a later read doesn't return the new
  // value.
  g_state->writes.push_back(Write{slot, mask, Bytes(record, record + g->size)});
  return g_state->failing[slot] ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS;
}

// Fake<&KivIpmi::member, slot>::fn has the member's type.
template <auto M, size_t Slot>
struct Fake;
// Table functions are not told their slot, so it is fixed here as a template argument. The record
// type is taken from the member pointer, which gives fn exactly the signature the member expects
// and needs no cast on assignment. Members that take no mask match this version.
template <typename Rec, KivIpmiStatus (*KivIpmi::*M)(KivIpmi*, Rec*), size_t Slot>
struct Fake<M, Slot> {
  static KivIpmiStatus fn(KivIpmi* t, Rec* r) { return doRead(Slot, t, reinterpret_cast<uint8_t*>(r)); }
};
// Members with a mask before the record match this version and go to doWrite. The general template
// is only declared, so a member of neither shape fails to compile and can't be wired wrongly
// without notice.
template <typename Rec, KivIpmiStatus (*KivIpmi::*M)(KivIpmi*, uint16_t, Rec*), size_t Slot>
struct Fake<M, Slot> {
  static KivIpmiStatus fn(KivIpmi* t, uint16_t mask, Rec* r) {
    return doWrite(Slot, t, mask, reinterpret_cast<const uint8_t*>(r));
  }
};

// The member is named once and used both as the target and to pick the signature. The compiler
// can't check the slot number, though: a wrong one compiles and shows up only as a wrong record
// size or as misuse.
#define FAKE(member, slot) g_state->table.member = Fake<&KivIpmi::member, slot>::fn

// Slots 254 and 257: the flag named by Flag and the status word.
template <uint32_t Sd::*Flag>
KivIpmiStatus sdFlag(KivIpmi* t, uint32_t* flag, uint32_t* status) {
  // There are two levels of result: the returned code says whether the call got through, and the
  // status word carries the outcome. With a non-zero code neither output is written, so the
  // caller's variables keep their values.
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  if (g_state->sd.rc) return g_state->sd.rc;
  *flag = g_state->sd.*Flag;
  *status = g_state->sd.status;
  return 0;
}
KivIpmiStatus sdEnable(KivIpmi* t, uint32_t* request, uint32_t* status) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  // The request is logged before the result is decided, so tests see what was asked for even when
  // the call fails. Only the status word comes back through a pointer here.
  g_state->sd.requests.push_back(*request);
  if (g_state->sd.rc) return g_state->sd.rc;
  *status = g_state->sd.status;
  return 0;
}
KivIpmiStatus vmDisconnect(KivIpmi* t) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  // Counts attempts, including those answered with an error.
  ++g_state->sd.disconnects;
  return g_state->sd.disconnectRc;
}

}  // namespace

// Each row gives the write slot, the read slot and the record size in bytes. The write slot is
// usually the even one, but not for the two configuration disable groups, and it isn't always the
// lower: the remote file share writes through 280 and reads through 279. The size governs every
// copy, so it has to equal the packed size of the record type the accessors use.
const std::vector<GroupSlots>& groups() {
  static const std::vector<GroupSlots> g = {
      {"web server", 140, 141, 11},
      {"telnet", 138, 139, 10},
      {"SSH", 136, 137, 9},
      {"miscellaneous", 160, 161, 525},
      {"console redirection", 142, 143, 12},
      {"POST console redirection disable", 144, 145, 2},
      {"local console redirection disable", 146, 147, 2},
      {"virtual media", 148, 149, 526},
      {"remote file share", 280, 279, 1028},
      {"POST configuration disable", 285, 286, 2},
      {"local configuration disable", 287, 288, 2},
      {"serial console shell", 158, 159, 179},
      {"SNMP agent", 116, 117, 67},
      {"directory service", 120, 121, 2324},
      {"generic LDAP", 122, 123, 3344},
      {"smart card", 126, 127, 2},
      {"signing request", 134, 135, 1551},
      {"remote syslog", 282, 281, 1545},
      {"directory look-up", 290, 291, 517},
  };
  // The list is built on first use and then stays put, so the row pointers returned by the two
  // look-up functions remain valid after uninstall().
  return g;
}

// The counterpart of the write slot search, open to tests so they can find a group's size from a
// property's read slot.
const GroupSlots* groupByReadSlot(size_t slot) {
  for (const auto& g : groups())
    if (g.readSlot == slot) return &g;
  return nullptr;
}

void install() {
  // A second install() without an uninstall() takes over the pointer saved by the first. Taking
  // g_pKivIpmi instead would save the double's own old table, which the next line destroys.
  KivIpmi* previous = g_state ? g_state->previous : g_pKivIpmi;
  g_state.reset(new State);
  g_state->previous = previous;
  // Each group starts as zeros at its full size, so a read works right away and copies defined
  // bytes.
  for (const auto& g : groups()) g_state->stored[g.readSlot] = Bytes(g.size, 0);
  // Each row of groups() has two lines here, one per slot. A new group needs its row and both
  // lines; table members not assigned in this function stay null.
  FAKE(setKivWebServerCfg, 140);
  FAKE(getKivWebServerCfg, 141);
  FAKE(setKivTelnetCfg, 138);
  FAKE(getKivTelnetCfg, 139);
  FAKE(setKivSshCfg, 136);
  FAKE(getKivSshCfg, 137);
  FAKE(setKivMisc, 160);
  FAKE(getKivMisc, 161);
  FAKE(setKivCrCfg, 142);
  FAKE(getKivCrCfg, 143);
  FAKE(KivSetKivPostConsRedDisable, 144);
  FAKE(KivGetKivPostConsRedDisable, 145);
  FAKE(KivSetKivLocalConsredDisable, 146);
  FAKE(KivGetKivLocalConsredDisable, 147);
  FAKE(setKivVmCfg, 148);
  FAKE(getKivVmCfg, 149);
  FAKE(setKivVMediaSharingGroup, 280);
  FAKE(getKivVMediaSharingGroup, 279);
  FAKE(KivSetKivPostConfigDisable, 285);
  FAKE(KivGetKivPostConfigDisable, 286);
  FAKE(KivSetKivLocalConfigDisable, 287);
  FAKE(KivGetKivLocalConfigDisable, 288);
  FAKE(setKivSerialShell, 158);
  FAKE(getKivSerialShell, 159);
  FAKE(setKivSnmpGroup, 116);
  FAKE(getKivSnmpGroup, 117);
  FAKE(setKivAdCfg, 120);
  FAKE(getKivAdCfg, 121);
  FAKE(setKivLDAPCfg, 122);
  FAKE(getKivLDAPCfg, 123);
  FAKE(setKivSmartCardCfg, 126);
  FAKE(getKivSmartCardCfg, 127);
  FAKE(setKivSslCfg, 134);
  FAKE(getKivSslCfg, 135);
  FAKE(setKivRemoteSysLogGroup, 282);
  FAKE(getKivRemoteSysLogGroup, 281);
  FAKE(setKivAdSrvLookUp, 290);
  FAKE(getKivAdSrvLookUp, 291);
  // These functions don't carry a group record, so they have no row in groups() and answer from
  // the sd part of the state. One template serves both flags, told apart by the field it reads.
  g_state->table.getKivTapvolSDEnabled = sdFlag<&Sd::enabled>;
  g_state->table.getKivTapvolSDWriteProtect = sdFlag<&Sd::writeProtect>;
  g_state->table.setKivTapvolSDEnable = sdEnable;
  g_state->table.kivVmDisconnect = vmDisconnect;
  // Done last, so the table is complete before accessors can reach it through the global pointer.
  g_pKivIpmi = &g_state->table;
}

void uninstall() {
  // Makes a second call, or one without an install(), harmless.
  if (!g_state) return;
  // The global pointer is moved back before the state goes away, since the table it points to is
  // part of that state.
  g_pKivIpmi = g_state->previous;
  g_state.reset();
}

// The reference allows a test to change single bytes in place and is valid until the next
// install() or uninstall(). A number that isn't a read slot creates an empty record that no read
// will use.
Bytes& stored(size_t readSlot) { return g_state->stored[readSlot]; }
// A failing read answers KIV_IPMI_NOT_READY and a failing write KIV_IPMI_COMMAND_FAILED, so a test
// can tell which half of a setter's read and write gave up. The setting lasts until it is called
// again with false.
void failRead(size_t readSlot, bool fail) { g_state->failing[readSlot] = fail; }
void failWrite(size_t writeSlot, bool fail) { g_state->failing[writeSlot] = fail; }
const std::vector<Write>& writes() { return g_state->writes; }
size_t reads() { return g_state->reads; }
// Forgets only the group writes and the read count, for tests that do several steps. Stored
// records, failures, the misuse flag and the sd part stay.
void clearLog() {
  g_state->writes.clear();
  g_state->reads = 0;
}
bool misuse() { return g_state->misuse; }
Sd& sd() { return g_state->sd; }

// A row names a getter and a setter, the read and write slots, the mask bit, the value's offset
// and length in the record, and a sample text. The HTTPS port is mask 0x20 at offset 9 with 2
// bytes, which ends exactly at the web server group's 11. Read-only values have no setter and mask
// 0; passwords have no getter. Ranges can overlap: the look-up domain name at 2 with 515 bytes
// covers the fields at 3 and 4, so rows of that group can't be checked together on one record.
const std::vector<Property>& properties() {
  static const std::vector<Property> p = {
      // web server
      {"WebserverEnable", WebserverEnabled, WebserverEnable, 141, 140, 0x01, 0, 1, "1", 2},
      {"WebserverSetMaxConnections", WebserverGetMaxConnections, WebserverSetMaxConnections, 141, 140, 0x02, 1, 1, "5",
       2},
      {"WebserverGetActiveConnections", WebserverGetActiveConnections, nullptr, 141, 140, 0, 2, 1, nullptr, 2},
      {"WebserverSetIdleTimeout", WebserverGetIdleTimeout, WebserverSetIdleTimeout, 141, 140, 0x08, 3, 4, "90", 3},
      {"WebserverSetHttpPortNumber", WebserverGetHttpPortNumber, WebserverSetHttpPortNumber, 141, 140, 0x10, 7, 2,
       "8080", 3},
      {"WebserverSetHttpsPortNumber", WebserverGetHttpsPortNumber, WebserverSetHttpsPortNumber, 141, 140, 0x20, 9, 2,
       "8443", 4},
      // telnet
      {"TelnetEnable", TelnetEnabled, TelnetEnable, 139, 138, 0x01, 0, 1, "1", 2},
      {"TelnetSetMaxConnections", TelnetGetMaxConnections, TelnetSetMaxConnections, 139, 138, 0x02, 1, 1, "3", 2},
      {"TelnetGetActiveConnections", TelnetGetActiveConnections, nullptr, 139, 138, 0, 2, 1, nullptr, 2},
      {"TelnetSetIdleTimeout", TelnetGetIdleTimeout, TelnetSetIdleTimeout, 139, 138, 0x08, 3, 4, "90", 3},
      {"TelnetSetPortNumber", TelnetGetPortNumber, TelnetSetPortNumber, 139, 138, 0x10, 7, 2, "2323", 3},
      {"Telnet7fBackspaceEnable", Telnet7fBackspaceEnabled, Telnet7fBackspaceEnable, 139, 138, 0x20, 9, 1, "1", 2},
      // SSH
      {"SshEnable", SshEnabled, SshEnable, 137, 136, 0x01, 0, 1, "1", 2},
      {"SshSetMaxConnections", SshGetMaxConnections, SshSetMaxConnections, 137, 136, 0x02, 1, 1, "3", 2},
      {"SshGetActiveConnections", SshGetActiveConnections, nullptr, 137, 136, 0, 2, 1, nullptr, 2},
      {"SshSetIdleTimeout", SshGetIdleTimeout, SshSetIdleTimeout, 137, 136, 0x08, 3, 4, "90", 3},
      {"SshSetPortNumber", SshGetPortNumber, SshSetPortNumber, 137, 136, 0x10, 7, 2, "2222", 3},
      // remote command-line service, SMTP, LC drive
      {"KivadmEnable", KivadmEnabled, KivadmEnable, 161, 160, 0x01, 0, 1, "1", 2},
      {"KivadmSetMaxConnections", KivadmGetMaxConnections, KivadmSetMaxConnections, 161, 160, 0x04, 5, 1, "3", 2},
      {"KivadmSetIdleTimeout", KivadmGetIdleTimeout, KivadmSetIdleTimeout, 161, 160, 0x08, 6, 4, "90", 3},
      {"SmtpSetServerIpAddress", SmtpGetServerIpAddress, SmtpSetServerIpAddress, 161, 160, 0x10, 10, 256,
       "mail.example.com", 257},
      {"LCDriveEnable", LCDriveEnabled, LCDriveEnable, 161, 160, 0x40, 524, 1, "1", 2},
      // console redirection
      {"ConsredEnable", ConsredEnabled, ConsredEnable, 143, 142, 0x01, 0, 1, "1", 2},
      {"ConsredSetMaxConnections", ConsredGetMaxConnections, ConsredSetMaxConnections, 143, 142, 0x02, 1, 1, "2", 2},
      {"ConsredGetActiveConnections", ConsredGetActiveConnections, nullptr, 143, 142, 0, 2, 1, nullptr, 2},
      {"ConsredSetKMPortNumber", ConsredGetKMPortNumber, ConsredSetKMPortNumber, 143, 142, 0x08, 3, 2, "5901", 5},
      {"ConsredEncryptionEnable", ConsredEncryptionEnabled, ConsredEncryptionEnable, 143, 142, 0x10, 5, 1, "1", 2},
      {"ConsredSetVideoPortNumber", ConsredGetVideoPortNumber, ConsredSetVideoPortNumber, 143, 142, 0x40, 7, 2, "5902",
       5},
      {"ConsredLocalServerVideoEnable", ConsredLocalServerVideoEnabled, ConsredLocalServerVideoEnable, 143, 142, 0x80,
       9, 1, "1", 2},
      {"ConsredIEConsoleUsesJavaEnable", ConsredIEConsoleUsesJavaEnabled, ConsredIEConsoleUsesJavaEnable, 143, 142,
       0x100, 10, 1, "1", 2},
      {"ConsredSetAccessPriv", ConsredGetAccessPriv, ConsredSetAccessPriv, 143, 142, 0x200, 11, 1, "3", 2},
      {"PostConsredDisable", PostConsredDisabled, PostConsredDisable, 145, 144, 0x02, 1, 1, "1", 2},
      {"LocalConsredDisable", LocalConsredDisabled, LocalConsredDisable, 147, 146, 0x01, 0, 2, "1", 2},
      // virtual media
      {"VirtMedAttach", VirtMedAttached, VirtMedAttach, 149, 148, 0x01, 0, 1, "1", 2},
      {"VirtMedSetMaxConnections", VirtMedGetMaxConnections, VirtMedSetMaxConnections, 149, 148, 0x02, 1, 1, "2", 2},
      {"VirtMedGetActiveConnections", VirtMedGetActiveConnections, nullptr, 149, 148, 0, 2, 1, nullptr, 2},
      {"VirtMedSetPortNumber", VirtMedGetPortNumber, VirtMedSetPortNumber, 149, 148, 0x08, 3, 2, "3669", 5},
      {"VirtMediaSetSslPortNumber", VirtMediaGetSslPortNumber, VirtMediaSetSslPortNumber, 149, 148, 0x20, 6, 2, "3670",
       1},
      {"VirtMedSetImageType", VirtMedGetImageType, VirtMedSetImageType, 149, 148, 0x40, 8, 1, "1", 1},
      {"VirtMedSetImagePath", VirtMedGetImagePath, VirtMedSetImagePath, 149, 148, 0x80, 9, 256, "/images", 257},
      {"VirtMedSetImageFileName", VirtMedGetImageFileName, VirtMedSetImageFileName, 149, 148, 0x100, 266, 256,
       "boot.iso", 257},
      {"VirtMedBootOnceEnable", VirtMedBootOnceEnabled, VirtMedBootOnceEnable, 149, 148, 0x200, 523, 1, "1", 2},
      {"VirtMedFloppyEmulEnable", VirtMedFloppyEmulEnabled, VirtMedFloppyEmulEnable, 149, 148, 0x400, 524, 1, "1", 2},
      // remote file share
      {"VMediaSharingSetEnable", VMediaSharingGetEnable, VMediaSharingSetEnable, 279, 280, 0x01, 0, 1, "1", 2},
      {"VMediaSharingSetUserName", VMediaSharingGetUserName, VMediaSharingSetUserName, 279, 280, 0x04, 2, 256, "alice",
       2},
      {"VMediaSharingSetPassword", nullptr, VMediaSharingSetPassword, 279, 280, 0x08, 258, 256, "s3cret", 0},
      {"VMediaSharingSetShareName", VMediaSharingGetShareName, VMediaSharingSetShareName, 279, 280, 0x10, 514, 514,
       "//srv/share", 2},
      // configuration disable
      {"BbbCfgDisable", BbbCfgDisabled, BbbCfgDisable, 286, 285, 0x01, 0, 1, "1", 2},
      {"LocalCfgDisable", LocalCfgDisabled, LocalCfgDisable, 288, 287, 0x02, 1, 1, "1", 2},
      // serial console shell
      {"SerialEnable", SerialEnabled, SerialEnable, 159, 158, 0x01, 0, 1, "1", 2},
      {"SerialSetShellType", SerialGetShellType, SerialSetShellType, 159, 158, 0x02, 1, 1, "2", 4},
      {"SerialRedirectEnable", SerialRedirectEnabled, SerialRedirectEnable, 159, 158, 0x04, 2, 1, "1", 2},
      {"SerialSetIdleTimeout", SerialGetIdleTimeout, SerialSetIdleTimeout, 159, 158, 0x08, 3, 4, "300", 11},
      {"SerialSetBaudRate", SerialGetBaudRate, SerialSetBaudRate, 159, 158, 0x10, 7, 4, "115200", 11},
      {"SerialAuthDisable", SerialAuthDisabled, SerialAuthDisable, 159, 158, 0x20, 11, 1, "1", 2},
      {"SerialSetEscKey", SerialGetEscKey, SerialSetEscKey, 159, 158, 0x40, 12, 33, "^\\", 0},
      {"SerialSetHistBufferSize", SerialGetHistBufferSize, SerialSetHistBufferSize, 159, 158, 0x80, 45, 4, "2000", 11},
      {"SerialSetConsoleLoginCommand", SerialGetConsoleLoginCommand, SerialSetConsoleLoginCommand, 159, 158, 0x100, 49,
       130, "login", 0},
      // SNMP agent
      {"SnmpEnable", SnmpIsEnabled, SnmpEnable, 117, 116, 0x01, 0, 1, "1", 2},
      {"SnmpSetCommunityNameForGet", SnmpGetCommunityNameForGet, SnmpSetCommunityNameForGet, 117, 116, 0x02, 1, 33,
       "public", 33},
      {"SnmpSetCommunityNameForSet", SnmpGetCommunityNameForSet, SnmpSetCommunityNameForSet, 117, 116, 0x04, 34, 33,
       "private", 33},
      // remote syslog
      {"RemoteSysLogSetEnable", RemoteSysLogGetEnable, RemoteSysLogSetEnable, 281, 282, 0x01, 0, 1, "1", 2},
      {"RemoteSysLogSetPortNumber", RemoteSysLogGetPortNumber, RemoteSysLogSetPortNumber, 281, 282, 0x02, 1, 2, "514",
       2},
      {"RemoteSysLogSetServer1", RemoteSysLogGetServer1, RemoteSysLogSetServer1, 281, 282, 0x04, 3, 514,
       "log1.example.com", 2},
      {"RemoteSysLogSetServer2", RemoteSysLogGetServer2, RemoteSysLogSetServer2, 281, 282, 0x08, 517, 514, "192.0.2.7",
       2},
      {"RemoteSysLogSetServer3", RemoteSysLogGetServer3, RemoteSysLogSetServer3, 281, 282, 0x10, 1031, 514, "log3", 2},
      // Active Directory and its look-up
      {"AdEnable", AdEnabled, AdEnable, 121, 120, 0x0001, 0, 1, "1", 2},
      {"AdSetTimeout", AdGetTimeout, AdSetTimeout, 121, 120, 0x0002, 1, 4, "90", 4},
      {"AdSetKivDomain", AdGetKivDomain, AdSetKivDomain, 121, 120, 0x0008, 262, 257, "example.com", 257},
      {"AdSetKivName", AdGetKivName, AdSetKivName, 121, 120, 0x0010, 519, 257, "kiv1", 257},
      {"AdSetType", AdGetType, AdSetType, 121, 120, 0x0020, 776, 1, "2", 2},
      {"AdSSOEnable", AdSSOEnabled, AdSSOEnable, 121, 120, 0x0100, 777, 1, "1", 2},
      {"AdSetDcFilter1", AdGetDcFilter1, AdSetDcFilter1, 121, 120, 0x0200, 781, 257, "dc1", 257},
      {"AdSetDcFilter2", AdGetDcFilter2, AdSetDcFilter2, 121, 120, 0x0400, 1038, 257, "dc2", 257},
      {"AdSetDcFilter3", AdGetDcFilter3, AdSetDcFilter3, 121, 120, 0x0800, 1295, 257, "dc3", 257},
      {"AdSetGcFilter1", AdGetGcFilter1, AdSetGcFilter1, 121, 120, 0x1000, 1552, 257, "gc1", 257},
      {"AdSetGcFilter2", AdGetGcFilter2, AdSetGcFilter2, 121, 120, 0x2000, 1809, 257, "gc2", 257},
      {"AdSetGcFilter3", AdGetGcFilter3, AdSetGcFilter3, 121, 120, 0x4000, 2066, 257, "gc3", 257},
      {"AdCertValidationEnable", AdCertValidationEnabled, AdCertValidationEnable, 121, 120, 0x8000, 2323, 1, "1", 2},
      {"AdLookUpEnable", AdLookUpEnabled, AdLookUpEnable, 291, 290, 0x01, 0, 1, "1", 2},
      {"AdUserDomainLookUpEnable", AdUserDomainLookUpEnabled, AdUserDomainLookUpEnable, 291, 290, 0x02, 1, 1, "1", 2},
      {"AdSetLookUpDomainName", AdGetLookUpDomainName, AdSetLookUpDomainName, 291, 290, 0x04, 2, 515, "example.org",
       257},
      {"AdGlbLookUpEnable", AdGlbLookUpEnabled, AdGlbLookUpEnable, 291, 290, 0x08, 3, 1, "1", 2},
      {"AdSetRootDomainName", AdGetRootDomainName, AdSetRootDomainName, 291, 290, 0x10, 4, 257, "example.net", 257},
      // generic LDAP (the server name and search filter need 1026 bytes: tested on their own)
      {"LDAPEnable", LDAPEnabled, LDAPEnable, 123, 122, 0x0001, 0, 1, "1", 2},
      {"LDAPSetPort", LDAPGetPort, LDAPSetPort, 123, 122, 0x0004, 1028, 2, "389", 4},
      {"LDAPSetBaseDN", LDAPGetBaseDN, LDAPSetBaseDN, 123, 122, 0x0008, 1030, 257, "dc=example,dc=com", 257},
      {"LDAPSetUserAttribute", LDAPGetUserAttribute, LDAPSetUserAttribute, 123, 122, 0x0010, 1287, 257, "uid", 257},
      {"LDAPSetGroupAttribute", LDAPGetGroupAttribute, LDAPSetGroupAttribute, 123, 122, 0x0020, 1544, 257, "member",
       257},
      {"LDAPSetGroupAttrIsDN", LDAPGetGroupAttrIsDN, LDAPSetGroupAttrIsDN, 123, 122, 0x0040, 1801, 1, "1", 2},
      {"LDAPSetBindDN", LDAPGetBindDN, LDAPSetBindDN, 123, 122, 0x0080, 1802, 257, "cn=reader", 257},
      {"LDAPSetBindPassword", nullptr, LDAPSetBindPassword, 123, 122, 0x0100, 2059, 257, "s3cret", 0},
      {"LDAPSetCertValidationEnable", LDAPGetCertValidationEnabled, LDAPSetCertValidationEnable, 123, 122, 0x0400, 3343,
       1, "1", 2},
      // smart card
      {"SCLEnable", SCLEnabled, SCLEnable, 127, 126, 0x01, 0, 1, "2", 2},
      {"CRLEnable", CRLEnabled, CRLEnable, 127, 126, 0x02, 1, 1, "1", 2},
      // signing request subject
      {"CsrSetKeySize", CsrGetKeySize, CsrSetKeySize, 135, 134, 0x01, 0, 4, "2048", 5},
      {"CsrSetCommonName", CsrGetCommonName, CsrSetCommonName, 135, 134, 0x02, 4, 257, "kiv.example.com", 257},
      {"CsrSetOrgName", nullptr, CsrSetOrgName, 135, 134, 0x04, 261, 257, "Example Org", 257},  // getter: 10 when short
      {"CsrSetOrgUnit", CsrGetOrgUnit, CsrSetOrgUnit, 135, 134, 0x08, 518, 257, "IT", 256},
      {"CsrSetLocality", CsrGetLocality, CsrSetLocality, 135, 134, 0x10, 775, 257, "Springfield", 257},
      {"CsrSetStateName", CsrGetStateName, CsrSetStateName, 135, 134, 0x20, 1032, 257, "Texas", 257},
      {"CsrSetCountryCode", CsrGetCountryCode, CsrSetCountryCode, 135, 134, 0x40, 1289, 5, "US", 5},
      {"CsrSetEmailAddress", CsrGetEmailAddress, CsrSetEmailAddress, 135, 134, 0x80, 1294, 257, "pki@example.com", 257},
  };
  // Like the group list, this is built once and needs no installed table, so it can also be used
  // to generate test parameters before any fixture runs.
  return p;
}

}  // namespace accdouble
