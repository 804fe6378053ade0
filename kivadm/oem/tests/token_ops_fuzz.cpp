// Fuzz target: the OEM slot operations of the table over the token double,
// whose store answers the operation's token with the input's payload in
// header and chunk reads: the settings groups (read into their caches and
// unpacked, then written back packed with the input's field mask), the user
// privilege and initialisation status words, the certificate, key, CSR and
// core dump transfers, the controller and trace log caches, the public key
// records, the session list and close, and the actions. The readiness test,
// a refused or failed first read and a refused write come from the input's
// mode byte. Nothing may be written past the widest answer's buffer, and every
// block the double hands out must be given back.
//
// Input: [operation][index][mask low][mask high][mode][payload...]
//   mode bit 0: the readiness test fails; bit 1: the controller is not ready
//   bit 2: the first exchange (the read, or the write of an operation that
//   reads nothing) answers the status picked by bits 4-6, without a block
#include "fake_tokens.h"
#include "oem/kivactions.h"
#include "oem/kivcerts.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"
#include "oem/kivlogcache.h"
#include "oem/kivsshsessions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Args {
  uint8_t index;
  uint16_t mask;
  const std::vector<uint8_t>* payload;
  uint8_t* out;  // kOut bytes
};

// The widest answer handed out: a whole log cache (its count and its records).
constexpr size_t kOut = sizeof(uint16_t) + KIV_LOG_RECORDS * KIV_LOG_RECORD_SIZE;

// What an operation gets from the store: the token and the index under which
// the payload lies (the index the input gives, plus `offset`).
struct Op {
  uint8_t token;
  uint8_t offset;
  void (*run)(KivIpmi*, Args&);
};

template <typename R>
KivIpmiStatus get(KivIpmiStatus (*f)(KivIpmi*, R*), KivIpmi* t, Args& a) {
  return f(t, reinterpret_cast<R*>(a.out));
}
template <typename R>
KivIpmiStatus set(KivIpmiStatus (*f)(KivIpmi*, uint16_t, R*), KivIpmi* t, Args& a) {
  return f(t, a.mask, reinterpret_cast<R*>(a.out));
}
template <typename R>
KivIpmiStatus getAt(KivIpmiStatus (*f)(KivIpmi*, uint8_t, R*), KivIpmi* t, Args& a) {
  return f(t, a.index, reinterpret_cast<R*>(a.out));
}
template <typename R>
KivIpmiStatus setAt(KivIpmiStatus (*f)(KivIpmi*, uint8_t, uint16_t, R*), KivIpmi* t, Args& a) {
  return f(t, a.index, a.mask, reinterpret_cast<R*>(a.out));
}

// A transfer buffer holding the payload: its count, the bytes, the user index last.
void fillTransfer(Args& a) {
  size_t n = a.payload->size() < KIV_TRANSFER_CAPACITY ? a.payload->size() : size_t(KIV_TRANSFER_CAPACITY);
  a.out[0] = uint8_t(n);
  a.out[1] = uint8_t(n >> 8);
  if (n) std::memcpy(a.out + KIV_TRANSFER_DATA, a.payload->data(), n);
  a.out[KIV_TRANSFER_LAST] = a.index;
}

// A group read, then the record read written back with the input's mask.
#define GROUP(token, g, s)                                                            \
  {                                                                                   \
    token, 0, [](KivIpmi* t, Args& a) { (void)(get(t->g, t, a) || set(t->s, t, a)); } \
  }
#define GROUP_AT(token, g, s)                                                             \
  {                                                                                       \
    token, 0, [](KivIpmi* t, Args& a) { (void)(getAt(t->g, t, a) || setAt(t->s, t, a)); } \
  }
#define READ(token, offset, slot)                                                                              \
  {                                                                                                            \
    token, offset, [](KivIpmi* t, Args& a) { (void)t->slot(t, reinterpret_cast<FileTransferBuffer*>(a.out)); } \
  }
#define WRITE(token, offset, slot)                                    \
  {                                                                   \
    token, offset, [](KivIpmi* t, Args& a) {                          \
      fillTransfer(a);                                                \
      (void)t->slot(t, reinterpret_cast<FileTransferBuffer*>(a.out)); \
    }                                                                 \
  }
#define USER_TRANSFER(token, offset, slot, write) \
  {                                               \
    token, offset, [](KivIpmi* t, Args& a) {      \
      if (write)                                  \
        fillTransfer(a);                          \
      else                                        \
        a.out[KIV_TRANSFER_LAST] = a.index;       \
      (void)t->slot(t, a.out);                    \
    }                                             \
  }
#define ACTION(slot)                                                 \
  {                                                                  \
    KIV_TOKEN_ACTION, 0, [](KivIpmi* t, Args&) { (void)t->slot(t); } \
  }
#define LOG(kind, count, record, whole)                                                                              \
  {KIV_TOKEN_LOG, 0,                                                                                                 \
   [](KivIpmi* t, Args&) {                                                                                           \
     uint16_t n = 0;                                                                                                 \
     (void)t->count(t, &n);                                                                                          \
   }},                                                                                                               \
      {KIV_TOKEN_LOG, 0, [](KivIpmi* t, Args& a) { (void)t->record(t, a.mask, reinterpret_cast<char*>(a.out)); }}, { \
    KIV_TOKEN_LOG, 0, [](KivIpmi* t, Args& a) { (void)t->whole(t, a.out); }                                          \
  }

const Op kOps[] = {
    GROUP(0x01, getKivIpv6Group, setKivIpv6Group),
    GROUP(0x02, getKivNicLinkSetGroup, setKivNicLinkSetGroup),
    GROUP(0x03, getKivLanTuneGroup, setKivLanTuneGroup),
    GROUP(0x05, getKivSnmpGroup, setKivSnmpGroup),
    GROUP(0x06, getKivDnsDdnsGroup, setKivDnsDdnsGroup),
    GROUP(0x07, getKivAdCfg, setKivAdCfg),
    GROUP_AT(0x08, getKivEmailAlertCfg, setKivEmailAlertCfg),
    GROUP(0x09, getKivSslCfg, setKivSslCfg),
    GROUP(0x0A, getKivSshCfg, setKivSshCfg),
    GROUP(0x0B, getKivTelnetCfg, setKivTelnetCfg),
    GROUP(0x0C, getKivWebServerCfg, setKivWebServerCfg),
    GROUP(0x0D, getKivCrCfg, setKivCrCfg),
    GROUP(0x0E, getKivVmCfg, setKivVmCfg),
    {0x0F, 0, [](KivIpmi* t, Args& a) { (void)get(t->getKivInfo, t, a); }},
    GROUP(0x10, getKivFwUpdate, setKivFwUpdate),
    GROUP(0x11, getKivSerialShell, setKivSerialShell),
    GROUP(0x12, getKivMisc, setKivMisc),
    GROUP(0x13, getKivOobSecurity, setKivOobSecurity),
    GROUP(0x18, getKivNicTeamingGroup, setKivNicTeamingGroup),
    GROUP(0x19, getKivTimeZoneGroup, setKivTimeZoneGroup),
    GROUP_AT(0x1B, getKivSsadCfg, setKivSsadCfg),
    GROUP(0x1D, KivGetKivLocalConfigDisable, KivSetKivLocalConfigDisable),
    GROUP(0x1D, KivGetKivPostConfigDisable, KivSetKivPostConfigDisable),
    GROUP(0x1E, KivGetKivLocalConsredDisable, KivSetKivLocalConsredDisable),
    GROUP(0x1E, KivGetKivPostConsRedDisable, KivSetKivPostConsRedDisable),
    GROUP(0x20, getKivIPv6ExtGroup, setKivIPv6ExtGroup),
    GROUP_AT(0x21, getKivIPSecGroup, setKivIPSecGroup),
    GROUP_AT(0x22, getKivIkeGroup, setKivIkeGroup),
    GROUP(0x23, getKivIPv6URLGroup, setKivIPv6URLGroup),
    GROUP_AT(0x24, getKivUdCfg, setKivUdCfg),
    GROUP(0x25, getKivSmartCardCfg, setKivSmartCardCfg),
    GROUP(0x27, getKivVMediaSharingGroup, setKivVMediaSharingGroup),
    GROUP(0x28, getKivRemoteSysLogGroup, setKivRemoteSysLogGroup),
    GROUP(0x29, getKivLDAPCfg, setKivLDAPCfg),
    GROUP_AT(0x2A, getKivLDAPRoleGroupCfg, setKivLDAPRoleGroupCfg),
    GROUP(0x2D, getKivAdSrvLookUp, setKivAdSrvLookUp),
    // single words
    {0x04, 0,
     [](KivIpmi* t, Args& a) {
       uint32_t privilege = 0;
       if (!t->getKivUserPriv(t, a.index, &privilege)) (void)t->setKivUserPriv(t, a.index, privilege);
     }},
    {0x1A, 0,
     [](KivIpmi* t, Args&) {
       uint32_t status = 0;
       (void)getKivInitStatus(t, &status);
     }},
    // certificates, keys, the CSR and the core dump
    READ(KIV_TOKEN_CERTIFICATES, 1, getKivServerCert),
    READ(KIV_TOKEN_CERTIFICATES, 5, getKivServerCertView),
    READ(KIV_TOKEN_CERTIFICATES, 2, getKivCaCert),
    READ(KIV_TOKEN_CERTIFICATES, 6, getKivCaCertView),
    READ(KIV_TOKEN_CERTIFICATES, 3, getKivCsr),
    READ(KIV_TOKEN_LOG, 2, getKivCoredump),
    {KIV_TOKEN_CERTIFICATES, 4,
     [](KivIpmi* t, Args&) {
       uint32_t status = 0;
       (void)t->getKivCsrStatus(t, &status);
     }},
    WRITE(KIV_TOKEN_CERTIFICATES, 1, setKivServerCert),
    WRITE(KIV_TOKEN_CERTIFICATES, 7, setKivServerKey),
    WRITE(KIV_TOKEN_CERTIFICATES, 2, setKivCaCert),
    WRITE(KIV_TOKEN_CERTIFICATES, 9, setKrbKeytab),
    USER_TRANSFER(KIV_TOKEN_USER_CERTIFICATES, 0, getKivUserCertView, false),
    USER_TRANSFER(KIV_TOKEN_USER_CERTIFICATES, 16, getKivUserCaCertView, false),
    USER_TRANSFER(KIV_TOKEN_USER_CERTIFICATES, 0, setKivUserCert, true),
    USER_TRANSFER(KIV_TOKEN_USER_CERTIFICATES, 16, setKivUserCaCert, true),
    // the log caches
    LOG(KIV_LOG_CONTROLLER, getKivlogRecordCount, getKivlogRecord, getKivlog),
    LOG(KIV_LOG_TRACE, getKivTracelogRecordCount, getKivTracelogRecord, getKivTracelog),
    // public keys and sessions
    {KIV_TOKEN_PK_SSH, 0,
     [](KivIpmi* t, Args& a) {
       uint32_t code = 0;
       auto* record = reinterpret_cast<PKSSHRecord*>(a.out);
       if (!t->getKivPKSSH(t, a.index, record, &code)) (void)t->setKivPKSSH(t, a.index, a.mask, record, &code);
     }},
    {KIV_TOKEN_SESSIONS, 0,
     [](KivIpmi* t, Args& a) {
       uint16_t count = 0;
       (void)t->getKivSessionInfo(t, &count, reinterpret_cast<SessionInfoRecord*>(a.out));
     }},
    {KIV_TOKEN_SESSION_CLOSE, 0,
     [](KivIpmi* t, Args& a) {
       uint32_t code = 0;
       size_t n = a.payload->size() < KIV_SESSION_CLOSE_SIZE ? a.payload->size() : size_t(KIV_SESSION_CLOSE_SIZE);
       if (n) std::memcpy(a.out, a.payload->data(), n);
       (void)t->setKivSessionClose(t, uint8_t(a.mask), reinterpret_cast<SessionCloseRecord*>(a.out), &code);
     }},
    // actions and the firmware update status
    ACTION(kivHardReset),
    ACTION(kivSoftReset),
    ACTION(kivGracefulReset),
    ACTION(kivResetCfgToDefault),
    ACTION(kivClearKivlog),
    ACTION(kivClearCoredump),
    ACTION(kivStartFwupdatePhase1),
    ACTION(kivStartFwUpdatePhase2),
    ACTION(kivGenerateCsr),
    ACTION(kivClrAsrScreen),
    ACTION(kivVmDisconnect),
    ACTION(kivStartTftpFwUpdate),
    ACTION(kivResetVmkeySize),
    {KIV_TOKEN_ACTION, 0, [](KivIpmi* t, Args& a) { (void)t->kivTestEmailAlert(t, a.index); }},
    {KIV_TOKEN_FW_UPDATE_STATUS, 0, [](KivIpmi* t, Args& a) { (void)t->getKivFwUpdateRollback(t, a.index); }},
    {KIV_TOKEN_FW_UPDATE_STATUS, 0,
     [](KivIpmi* t, Args& a) { (void)t->getKivFwUpdateStatus(t, reinterpret_cast<FwUpdateStatusRecord*>(a.out)); }},
    {KIV_TOKEN_POST_RESULT, 0, [](KivIpmi* t, Args& a) { (void)t->getKivPostResult(t, a.out); }},
};

#undef GROUP
#undef GROUP_AT
#undef READ
#undef WRITE
#undef USER_TRANSFER
#undef ACTION
#undef LOG

// Statuses a read or a write may answer: no object, the public key refusals,
// a completion code, a time-out (retried after a recorded pause).
const uint32_t kStatuses[8] = {KORDI_STATUS_NO_OBJECT, 0x81, 0x85, 0x86, 0xC1, 0xD5, 0x10C3, 0x10C1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  static std::vector<uint8_t> out(kOut + 64);
  const Op& op = kOps[data[0] % (sizeof kOps / sizeof kOps[0])];
  std::vector<uint8_t> payload(data + 5, data + size);
  Args a{data[1], uint16_t(data[2] | data[3] << 8), &payload, out.data()};
  const uint8_t mode = data[4];
  std::memset(out.data(), 0, KIV_TRANSFER_SIZE);
  std::memset(out.data() + kOut, 'Q', 64);

  faketok::reset();
  faketok::Table t;
  faketok::Lib& l = faketok::lib();
  l.readyRc = (mode & 1) ? KIV_IPMI_COMMAND_FAILED : 0;
  l.readyFlags = (mode & 2) ? 0x07 : 0x0F;
  l.tokens[{op.token, uint8_t(a.index + op.offset)}] = payload;
  if (mode & 4) {
    faketok::Answer refusal;
    refusal.status = kStatuses[(mode >> 4) & 7];
    l.script.push_back(refusal);
  }
  op.run(&t.table, a);
  for (size_t i = kOut; i < out.size(); ++i)
    if (out[i] != 'Q') __builtin_trap();
  if (l.blocksOut != 0) __builtin_trap();
  return 0;
}
