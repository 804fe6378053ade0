#include "table_double.h"

#include "accessors/group_accessors.h"
#include "accessors/syscore.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace accdouble {
namespace {

struct State {
  KivIpmi table{};
  KivIpmi* previous = nullptr;
  std::map<size_t, Bytes> stored;
  std::map<size_t, bool> failing;
  std::vector<Write> writes;
  size_t reads = 0;
  bool misuse = false;
  Sd sd;
};
std::unique_ptr<State> g_state;

const GroupSlots* groupByWriteSlot(size_t slot) {
  for (const auto& g : groups())
    if (g.writeSlot == slot) return &g;
  return nullptr;
}

bool checkTable(KivIpmi* t) {
  if (!g_state || t != &g_state->table || t != g_pKivIpmi) {
    if (g_state) g_state->misuse = true;
    return false;
  }
  return true;
}

KivIpmiStatus doRead(size_t slot, KivIpmi* t, uint8_t* record) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  const GroupSlots* g = groupByReadSlot(slot);
  if (!g || !record) {
    g_state->misuse = true;
    return KIV_IPMI_INVALID_INPUT;
  }
  ++g_state->reads;
  if (g_state->failing[slot]) return KIV_IPMI_NOT_READY;
  const Bytes& s = g_state->stored[slot];
  std::memcpy(record, s.data(), g->size);  // the caller's record must hold the whole group
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus doWrite(size_t slot, KivIpmi* t, uint16_t mask, const uint8_t* record) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  const GroupSlots* g = groupByWriteSlot(slot);
  if (!g || !record) {
    g_state->misuse = true;
    return KIV_IPMI_INVALID_INPUT;
  }
  g_state->writes.push_back(Write{slot, mask, Bytes(record, record + g->size)});
  return g_state->failing[slot] ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS;
}

// Fake<&KivIpmi::member, slot>::fn has the member's type.
template <auto M, size_t Slot>
struct Fake;
template <typename Rec, KivIpmiStatus (*KivIpmi::*M)(KivIpmi*, Rec*), size_t Slot>
struct Fake<M, Slot> {
  static KivIpmiStatus fn(KivIpmi* t, Rec* r) { return doRead(Slot, t, reinterpret_cast<uint8_t*>(r)); }
};
template <typename Rec, KivIpmiStatus (*KivIpmi::*M)(KivIpmi*, uint16_t, Rec*), size_t Slot>
struct Fake<M, Slot> {
  static KivIpmiStatus fn(KivIpmi* t, uint16_t mask, Rec* r) {
    return doWrite(Slot, t, mask, reinterpret_cast<const uint8_t*>(r));
  }
};

#define FAKE(member, slot) g_state->table.member = Fake<&KivIpmi::member, slot>::fn

// Slots 254 and 257: the flag named by Flag and the status word.
template <uint32_t Sd::*Flag>
KivIpmiStatus sdFlag(KivIpmi* t, uint32_t* flag, uint32_t* status) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  if (g_state->sd.rc) return g_state->sd.rc;
  *flag = g_state->sd.*Flag;
  *status = g_state->sd.status;
  return 0;
}
KivIpmiStatus sdEnable(KivIpmi* t, uint32_t* request, uint32_t* status) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  g_state->sd.requests.push_back(*request);
  if (g_state->sd.rc) return g_state->sd.rc;
  *status = g_state->sd.status;
  return 0;
}
KivIpmiStatus vmDisconnect(KivIpmi* t) {
  if (!checkTable(t)) return KIV_IPMI_INVALID_INPUT;
  ++g_state->sd.disconnects;
  return g_state->sd.disconnectRc;
}

}  // namespace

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
  };
  return g;
}

const GroupSlots* groupByReadSlot(size_t slot) {
  for (const auto& g : groups())
    if (g.readSlot == slot) return &g;
  return nullptr;
}

void install() {
  KivIpmi* previous = g_state ? g_state->previous : g_pKivIpmi;
  g_state.reset(new State);
  g_state->previous = previous;
  for (const auto& g : groups()) g_state->stored[g.readSlot] = Bytes(g.size, 0);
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
  g_state->table.getKivTapvolSDEnabled = sdFlag<&Sd::enabled>;
  g_state->table.getKivTapvolSDWriteProtect = sdFlag<&Sd::writeProtect>;
  g_state->table.setKivTapvolSDEnable = sdEnable;
  g_state->table.kivVmDisconnect = vmDisconnect;
  g_pKivIpmi = &g_state->table;
}

void uninstall() {
  if (!g_state) return;
  g_pKivIpmi = g_state->previous;
  g_state.reset();
}

Bytes& stored(size_t readSlot) { return g_state->stored[readSlot]; }
void failRead(size_t readSlot, bool fail) { g_state->failing[readSlot] = fail; }
void failWrite(size_t writeSlot, bool fail) { g_state->failing[writeSlot] = fail; }
const std::vector<Write>& writes() { return g_state->writes; }
size_t reads() { return g_state->reads; }
void clearLog() {
  g_state->writes.clear();
  g_state->reads = 0;
}
bool misuse() { return g_state->misuse; }
Sd& sd() { return g_state->sd; }

const std::vector<Property>& properties() {
  static const std::vector<Property> p = {
      // web server
      {"WebserverEnable", WebserverEnabled, WebserverEnable, 141, 140, 0x01, 0, 1, "1", 2},
      {"WebserverSetMaxConnections", WebserverGetMaxConnections, WebserverSetMaxConnections, 141, 140, 0x02, 1, 1, "5", 2},
      {"WebserverGetActiveConnections", WebserverGetActiveConnections, nullptr, 141, 140, 0, 2, 1, nullptr, 2},
      {"WebserverSetIdleTimeout", WebserverGetIdleTimeout, WebserverSetIdleTimeout, 141, 140, 0x08, 3, 4, "90", 3},
      {"WebserverSetHttpPortNumber", WebserverGetHttpPortNumber, WebserverSetHttpPortNumber, 141, 140, 0x10, 7, 2, "8080", 3},
      {"WebserverSetHttpsPortNumber", WebserverGetHttpsPortNumber, WebserverSetHttpsPortNumber, 141, 140, 0x20, 9, 2, "8443", 4},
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
      {"SmtpSetServerIpAddress", SmtpGetServerIpAddress, SmtpSetServerIpAddress, 161, 160, 0x10, 10, 256, "mail.example.com", 257},
      {"LCDriveEnable", LCDriveEnabled, LCDriveEnable, 161, 160, 0x40, 524, 1, "1", 2},
      // console redirection
      {"ConsredEnable", ConsredEnabled, ConsredEnable, 143, 142, 0x01, 0, 1, "1", 2},
      {"ConsredSetMaxConnections", ConsredGetMaxConnections, ConsredSetMaxConnections, 143, 142, 0x02, 1, 1, "2", 2},
      {"ConsredGetActiveConnections", ConsredGetActiveConnections, nullptr, 143, 142, 0, 2, 1, nullptr, 2},
      {"ConsredSetKMPortNumber", ConsredGetKMPortNumber, ConsredSetKMPortNumber, 143, 142, 0x08, 3, 2, "5901", 5},
      {"ConsredEncryptionEnable", ConsredEncryptionEnabled, ConsredEncryptionEnable, 143, 142, 0x10, 5, 1, "1", 2},
      {"ConsredSetVideoPortNumber", ConsredGetVideoPortNumber, ConsredSetVideoPortNumber, 143, 142, 0x40, 7, 2, "5902", 5},
      {"ConsredLocalServerVideoEnable", ConsredLocalServerVideoEnabled, ConsredLocalServerVideoEnable, 143, 142, 0x80, 9, 1, "1", 2},
      {"ConsredIEConsoleUsesJavaEnable", ConsredIEConsoleUsesJavaEnabled, ConsredIEConsoleUsesJavaEnable, 143, 142, 0x100, 10, 1, "1", 2},
      {"ConsredSetAccessPriv", ConsredGetAccessPriv, ConsredSetAccessPriv, 143, 142, 0x200, 11, 1, "3", 2},
      {"PostConsredDisable", PostConsredDisabled, PostConsredDisable, 145, 144, 0x02, 1, 1, "1", 2},
      {"LocalConsredDisable", LocalConsredDisabled, LocalConsredDisable, 147, 146, 0x01, 0, 2, "1", 2},
      // virtual media
      {"VirtMedAttach", VirtMedAttached, VirtMedAttach, 149, 148, 0x01, 0, 1, "1", 2},
      {"VirtMedSetMaxConnections", VirtMedGetMaxConnections, VirtMedSetMaxConnections, 149, 148, 0x02, 1, 1, "2", 2},
      {"VirtMedGetActiveConnections", VirtMedGetActiveConnections, nullptr, 149, 148, 0, 2, 1, nullptr, 2},
      {"VirtMedSetPortNumber", VirtMedGetPortNumber, VirtMedSetPortNumber, 149, 148, 0x08, 3, 2, "3669", 5},
      {"VirtMediaSetSslPortNumber", VirtMediaGetSslPortNumber, VirtMediaSetSslPortNumber, 149, 148, 0x20, 6, 2, "3670", 1},
      {"VirtMedSetImageType", VirtMedGetImageType, VirtMedSetImageType, 149, 148, 0x40, 8, 1, "1", 1},
      {"VirtMedSetImagePath", VirtMedGetImagePath, VirtMedSetImagePath, 149, 148, 0x80, 9, 256, "/images", 257},
      {"VirtMedSetImageFileName", VirtMedGetImageFileName, VirtMedSetImageFileName, 149, 148, 0x100, 266, 256, "boot.iso", 257},
      {"VirtMedBootOnceEnable", VirtMedBootOnceEnabled, VirtMedBootOnceEnable, 149, 148, 0x200, 523, 1, "1", 2},
      {"VirtMedFloppyEmulEnable", VirtMedFloppyEmulEnabled, VirtMedFloppyEmulEnable, 149, 148, 0x400, 524, 1, "1", 2},
      // remote file share
      {"VMediaSharingSetEnable", VMediaSharingGetEnable, VMediaSharingSetEnable, 279, 280, 0x01, 0, 1, "1", 2},
      {"VMediaSharingSetUserName", VMediaSharingGetUserName, VMediaSharingSetUserName, 279, 280, 0x04, 2, 256, "alice", 2},
      {"VMediaSharingSetPassword", nullptr, VMediaSharingSetPassword, 279, 280, 0x08, 258, 256, "s3cret", 0},
      {"VMediaSharingSetShareName", VMediaSharingGetShareName, VMediaSharingSetShareName, 279, 280, 0x10, 514, 514, "//srv/share", 2},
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
      {"SerialSetConsoleLoginCommand", SerialGetConsoleLoginCommand, SerialSetConsoleLoginCommand, 159, 158, 0x100, 49, 130, "login", 0},
  };
  return p;
}

}  // namespace accdouble
