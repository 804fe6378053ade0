/*
 * Replaces the controller's function table with one that works on an in-memory State, which a test
 * fills beforehand and inspects afterwards through state(). install() builds the table and points
 * g_pKivIpmi at it; uninstall() restores the earlier pointer. Each slot first appends its number
 * and arguments to state.calls and then asks result() whether the test wants it to fail, so
 * refused calls are recorded too. A write slot usually stores where the matching read slot looks,
 * so accessors can be checked by reading back. The slots work through the global g and may run
 * only while the double is installed.
 */
#include "system_double.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sysdouble {
namespace {

// Table, saved pointer and state live in one object, so a single reset of g drops them together
// and a new install() starts with nothing left from the last test.
struct Installed {
  KivIpmi table{};
  KivIpmi* previous = nullptr;
  State state;
};
std::unique_ptr<Installed> g;

// A test makes a slot fail by setting state.fail at the slot's number; the other slots keep
// working.
KivIpmiStatus result(int slot) { return g->state.fail[slot] ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS; }

// The table holds plain function pointers with no room for extra data, so the slot number is a
// template argument and each slot gets a function of its own. On a forced failure the caller's
// output is not touched.
template <int ReadSlot>
KivIpmiStatus readNumber(KivIpmi*, uint8_t user, uint32_t* out) {
  g->state.calls.push_back({ReadSlot, user, 0, ""});
  if (KivIpmiStatus rc = result(ReadSlot)) return rc;
  *out = g->state.value[user][ReadSlot];
  return KIV_IPMI_SUCCESS;
}
// A write slot stores into its read slot's value.
template <int WriteSlot, int ReadSlot>
KivIpmiStatus writeNumber(KivIpmi*, uint8_t user, uint32_t v) {
  // The four fields logged are the slot, the user or index, the number passed and the text passed;
  // slots without one of them log 0 or an empty text.
  g->state.calls.push_back({WriteSlot, user, v, ""});
  if (KivIpmiStatus rc = result(WriteSlot)) return rc;
  g->state.value[user][ReadSlot] = v;
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus getUsername(KivIpmi*, uint8_t user, char* name16) {
  g->state.calls.push_back({39, user, 0, ""});
  if (KivIpmiStatus rc = result(39)) return rc;
  std::memset(name16, 0, 16);
  // A name of 16 or more characters fills the field with no terminator, so the reader must stop at
  // 16 bytes by itself; a shorter name is padded with zeros.
  std::memcpy(name16, g->state.name[user].data(), std::min<size_t>(16, g->state.name[user].size()));
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setUsername(KivIpmi*, uint8_t user, const char* name) {
  g->state.calls.push_back({38, user, 0, name});
  if (KivIpmiStatus rc = result(38)) return rc;
  g->state.name[user] = name;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setPassword(KivIpmi*, uint8_t user, const char* password) {
  g->state.calls.push_back({40, user, 0, password});
  if (KivIpmiStatus rc = result(40)) return rc;
  g->state.password[user] = password;
  return KIV_IPMI_SUCCESS;
}
// Name and password must both equal what is stored for this user. A mismatch returns the same code
// as a forced failure, and the log shows the name but not the password.
KivIpmiStatus validateUser(KivIpmi*, uint8_t user, const char* name, const char* password) {
  g->state.calls.push_back({41, user, 0, name});
  if (KivIpmiStatus rc = result(41)) return rc;
  return g->state.name[user] == name && g->state.password[user] == password ? KIV_IPMI_SUCCESS
                                                                            : KIV_IPMI_COMMAND_FAILED;
}

template <int Slot, typename Rec>
KivIpmiStatus readRecord(KivIpmi*, Rec* r) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  // Slots other than 0, 4 and 5 fall through to the chassis record, so installing this template
  // for a further slot needs a branch here.
  const std::vector<uint8_t>& b = Slot == 0   ? g->state.sysInfo
                                  : Slot == 4 ? g->state.bmcInfo
                                  : Slot == 5 ? g->state.watchdog
                                              : g->state.chassis;
  // The length comes from the test's bytes, not from the record type: they must not be longer than
  // the record, and if they are shorter the rest of the caller's record keeps its old contents.
  std::memcpy(static_cast<void*>(r), b.data(), b.size());
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus readText(KivIpmi*, uint32_t* encoding, char* text256) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  *encoding = g->state.encoding[Slot];
  std::memset(text256, 0, 256);
  // Copying at most 255 bytes keeps the last zero of the 256 as terminator: a text of 300
  // characters arrives as its first 255.
  std::memcpy(text256, g->state.text[Slot].data(), std::min<size_t>(255, g->state.text[Slot].size()));
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus readPlain(KivIpmi*, uint32_t* out) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  *out = g->state.number[Slot];
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setLanChanState(KivIpmi*, uint32_t v) {
  g->state.calls.push_back({17, 0, v, ""});
  if (KivIpmiStatus rc = result(17)) return rc;
  // Stored under 18, the slot that getLanChanState reads.
  g->state.number[18] = v;
  return KIV_IPMI_SUCCESS;
}
template <int WriteSlot, int ReadSlot>
KivIpmiStatus writePlain(KivIpmi*, uint32_t v) {
  g->state.calls.push_back({WriteSlot, 0, v, ""});
  if (KivIpmiStatus rc = result(WriteSlot)) return rc;
  g->state.number[ReadSlot] = v;
  return KIV_IPMI_SUCCESS;
}
// Not a writePlain, because this slot takes an 8-bit value and its function pointer type differs;
// 31 is the slot that reads it back.
KivIpmiStatus setSerialPrivilege(KivIpmi*, uint8_t v) {
  g->state.calls.push_back({30, 0, v, ""});
  if (KivIpmiStatus rc = result(30)) return rc;
  g->state.number[31] = v;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus getPefEntry(KivIpmi*, uint8_t f, uint8_t* entry20) {
  g->state.calls.push_back({23, f, 0, ""});
  if (KivIpmiStatus rc = result(23)) return rc;
  std::vector<uint8_t>& e = g->state.pefEntry[f];
  // Brings the stored entry itself to 20 bytes, so the copy below stays inside it: a shorter one
  // gains zeros, a longer one loses its tail.
  e.resize(20);
  std::memcpy(entry20, e.data(), 20);
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setPefAction(KivIpmi*, uint8_t f, uint8_t action) {
  g->state.calls.push_back({24, f, action, ""});
  if (KivIpmiStatus rc = result(24)) return rc;
  g->state.pefAction[f] = action;
  // Keeps the state slot in step with the action: action 3 makes slot 27 read 1, action 2 makes it
  // read 0. It does not work backwards, as slot 26 changes the state and leaves the action alone.
  g->state.pefState[f] = action & 1;  // bit 0 is the alert action
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus getIndexed(KivIpmi*, uint8_t i, uint32_t* out) {
  // Slot 25 reads the action and 27 the state; another number, here 29, reads the alert policy.
  g->state.calls.push_back({Slot, i, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  *out = Slot == 25 ? g->state.pefAction[i] : Slot == 27 ? g->state.pefState[i] : g->state.policyState[i];
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus setIndexed(KivIpmi*, uint8_t i, uint32_t v) {
  g->state.calls.push_back({Slot, i, v, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  (Slot == 26 ? g->state.pefState[i] : g->state.policyState[i]) = v;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setPetDest(KivIpmi*, uint8_t d, const uint8_t* a) {
  g->state.calls.push_back({51, d, 0, ""});
  if (KivIpmiStatus rc = result(51)) return rc;
  // Takes exactly four bytes from the caller. They are kept in petAddress but not in the call log,
  // which shows just the destination.
  g->state.petAddress[d] = std::vector<uint8_t>(a, a + 4);
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus getPetDest(KivIpmi*, uint8_t d, uint8_t* a) {
  g->state.calls.push_back({52, d, 0, ""});
  if (KivIpmiStatus rc = result(52)) return rc;
  std::vector<uint8_t>& v = g->state.petAddress[d];
  // A destination that was never set reads as four zero bytes.
  v.resize(4);
  std::memcpy(a, v.data(), 4);
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus getPetIpv6(KivIpmi*, uint8_t d, char* a40) {
  g->state.calls.push_back({283, d, 0, ""});
  if (KivIpmiStatus rc = result(283)) return rc;
  // Cuts to 39 characters and a terminator, which holds the longest plain IPv6 text: eight groups
  // of four digits and seven colons.
  std::snprintf(a40, 40, "%s", g->state.petIpv6[d].c_str());
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus setPetIpv6(KivIpmi*, uint8_t d, const char* a) {
  g->state.calls.push_back({284, d, 0, a});
  if (KivIpmiStatus rc = result(284)) return rc;
  g->state.petIpv6[d] = a;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus selCount(KivIpmi*, uint16_t* n) {
  g->state.calls.push_back({10, 0, 0, ""});
  if (KivIpmiStatus rc = result(10)) return rc;
  *n = uint16_t(g->state.sel.size());
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus selGet(KivIpmi*, uint16_t index, SELEntry* e, uint16_t* next) {
  g->state.calls.push_back({12, 0, index, ""});
  if (KivIpmiStatus rc = result(12)) return rc;
  // The next index is one higher even after the last entry, so a reader that goes by it alone ends
  // here: with three entries, index 2 gives 3 as next, and 3 is refused. Each stored entry must
  // have at least 16 bytes.
  if (index >= g->state.sel.size()) return KIV_IPMI_INVALID_INPUT;
  std::memcpy(static_cast<void*>(e), g->state.sel[index].data(), 16);
  *next = uint16_t(index + 1);
  return KIV_IPMI_SUCCESS;
}
// The description names the entry's first byte; the date needs 32 bytes.
KivIpmiStatus selText(KivIpmi*, SELEntry* e, char* desc, uint16_t descLen, char* date, uint16_t dateLen, uint8_t* sev) {
  g->state.calls.push_back({13, 0, 0, ""});
  if (KivIpmiStatus rc = result(13)) return rc;
  if (dateLen < 32 || descLen < 16) return KIV_IPMI_SEL_TEXT_FAILED;
  uint8_t first;
  std::memcpy(&first, static_cast<const void*>(e), 1);
  // An entry starting with the byte 0x2A is described as "event 42"; the longest text, "event
  // 255", fits the 16 bytes required above.
  std::snprintf(desc, descLen, "event %u", unsigned(first));
  std::snprintf(date, dateLen, "%s", g->state.selDate.c_str());
  *sev = 2;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus selClear(KivIpmi*) {
  g->state.calls.push_back({14, 0, 0, ""});
  if (KivIpmiStatus rc = result(14)) return rc;
  g->state.sel.clear();
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus logCount(KivIpmi*, uint16_t* n) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  *n = uint16_t((Slot == 168 ? g->state.controllerLog : g->state.traceLog).size());
  return KIV_IPMI_SUCCESS;
}
template <int Slot>
KivIpmiStatus logRecord(KivIpmi*, uint16_t number, char* record1024) {
  g->state.calls.push_back({Slot, 0, number, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  const std::vector<std::string>& log = Slot == 169 ? g->state.controllerLog : g->state.traceLog;
  // Records are numbered from 1: number 1 is the first line, and both 0 and size() + 1 are
  // refused.
  if (number < 1 || number > log.size()) return KIV_IPMI_INVALID_INPUT;
  const std::string& line = log[number - 1];
  // A line of 1024 bytes or more fills the record and gets no terminator. After a shorter one the
  // terminator is written, and the bytes behind it stay as the caller had them.
  std::memcpy(record1024, line.data(), std::min<size_t>(1024, line.size()));
  if (line.size() < 1024) record1024[line.size()] = '\0';
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus clearLog(KivIpmi*) {
  g->state.calls.push_back({195, 0, 0, ""});
  if (KivIpmiStatus rc = result(195)) return rc;
  // Clearing is only counted; the log lines stay, so later counts and reads still find them.
  ++g->state.logClears;
  return KIV_IPMI_SUCCESS;
}
// Unlike the other slots, this one changes the output before it looks at the forced failure, and
// it adds bits instead of assigning: a word of 0x100 comes back as 0x10F, even from a call that
// fails.
KivIpmiStatus kivStatus(KivIpmi*, uint32_t* word) {
  g->state.calls.push_back({150, 0, 0, ""});
  *word |= 0x0F;
  return result(150);
}
KivIpmiStatus fwStatus(KivIpmi*, FwUpdateStatusRecord* r) {
  g->state.calls.push_back({199, 0, 0, ""});
  if (KivIpmiStatus rc = result(199)) return rc;
  // fwStatus must hold at least 16 bytes.
  std::memcpy(static_cast<void*>(r), g->state.fwStatus.data(), 16);
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus fwRollback(KivIpmi*, uint8_t data) {
  g->state.calls.push_back({200, 0, data, ""});
  return result(200);
}
KivIpmiStatus sessionInfo(KivIpmi*, uint16_t* count, SessionInfoRecord* r) {
  g->state.calls.push_back({166, 0, 0, ""});
  if (KivIpmiStatus rc = result(166)) return rc;
  // Copies as many bytes as the test stored, whatever sessionCount says; the caller's buffer must
  // have room for them.
  std::memcpy(static_cast<void*>(r), g->state.sessions.data(), g->state.sessions.size());
  *count = g->state.sessionCount;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus sessionClose(KivIpmi*, uint8_t selector, SessionCloseRecord* r, uint32_t* cc) {
  g->state.calls.push_back({296, 0, selector, ""});
  if (KivIpmiStatus rc = result(296)) return rc;
  g->state.closeSelector = selector;
  g->state.closeRecord.assign(260, 0);
  // Keeps a copy of the 260 bytes handed in, so a test can look at the request after the
  // accessor's own record is gone. closeCode goes out separately from the return value, so a call
  // can succeed and still report a nonzero code.
  std::memcpy(g->state.closeRecord.data(), static_cast<const void*>(r), 260);
  *cc = g->state.closeCode;
  return KIV_IPMI_SUCCESS;
}
template <int Slot, typename Rec>
KivIpmiStatus readBytes(KivIpmi*, Rec* r) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  // Same rule as in readRecord: the test's bytes set the length and must fit the record, and a
  // slot not named here reads the time zone.
  const std::vector<uint8_t>& b = Slot == 152   ? g->state.kivInfo
                                  : Slot == 155 ? g->state.fwUpdate
                                  : Slot == 143 ? g->state.crCfg
                                                : g->state.timeZone;
  std::memcpy(static_cast<void*>(r), b.data(), b.size());
  return KIV_IPMI_SUCCESS;
}
template <int Slot, size_t Size, typename Rec>
KivIpmiStatus writeBytes(KivIpmi*, uint16_t mask, Rec* r) {
  g->state.calls.push_back({Slot, 0, mask, ""});
  if (KivIpmiStatus rc = result(Slot)) return rc;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
  // Stored as a separate entry with its mask. The bytes that readBytes returns are not updated, so
  // a test checks these writes in recordWrites and not by reading back.
  g->state.recordWrites.push_back({Slot, mask, std::vector<uint8_t>(p, p + Size)});
  return KIV_IPMI_SUCCESS;
}
// For commands without arguments: the log entry is the whole effect, and state such as the stored
// records stays as it was.
template <int Slot>
KivIpmiStatus act(KivIpmi*) {
  g->state.calls.push_back({Slot, 0, 0, ""});
  return result(Slot);
}
KivIpmiStatus petImmediate(KivIpmi*, uint8_t destination, uint8_t alertString) {
  // The destination is logged in the index field and the alert string's number in the value field.
  g->state.calls.push_back({48, destination, alertString, ""});
  return result(48);
}
KivIpmiStatus testEmail(KivIpmi*, uint8_t index) {
  g->state.calls.push_back({201, index, 0, ""});
  return result(201);
}
KivIpmiStatus coredump(KivIpmi*, FileTransferBuffer* b) {
  g->state.calls.push_back({167, 0, 0, ""});
  if (KivIpmiStatus rc = result(167)) return rc;
  uint8_t* p = reinterpret_cast<uint8_t*>(b);
  const std::string& text = g->state.coredump;
  // The length goes in front as two bytes, low byte first, so 65535 is the most it can express. A
  // text of 300 bytes starts with 0x2C, 0x01, and the buffer needs n + 3 bytes with the length and
  // the final zero.
  size_t n = std::min<size_t>(text.size(), 65535);
  p[0] = uint8_t(n);
  p[1] = uint8_t(n >> 8);
  std::memcpy(p + 2, text.data(), n);
  p[2 + n] = 0;
  return KIV_IPMI_SUCCESS;
}
KivIpmiStatus selTime(KivIpmi*, uint32_t* t) {
  g->state.calls.push_back({9, 0, 0, ""});
  if (KivIpmiStatus rc = result(9)) return rc;
  *t = g->state.selTime;
  return KIV_IPMI_SUCCESS;
}
// The control code is only logged; the chassis status that slot 15 returns does not follow it.
KivIpmiStatus chassisControl(KivIpmi*, uint8_t control) {
  g->state.calls.push_back({16, 0, control, ""});
  return result(16);
}

}  // namespace

void install() {
  // On a second install() without uninstall() the global already points at this double's own
  // table, so the pointer saved the first time is carried over instead.
  KivIpmi* previous = g ? g->previous : g_pKivIpmi;
  // The new table starts zeroed, so a slot that is not assigned below is null. This also frees an
  // earlier table and state, together with whatever state() had returned a reference to.
  g.reset(new Installed);
  g->previous = previous;
  KivIpmi& t = g->table;
  // In these pairs the first number is the slot that is logged and can be made to fail, the second
  // the place of the value: what 34 writes, 35 reads.
  t.setUserIpmiLanPriv = writeNumber<34, 35>;
  t.getUserIpmiLanPriv = readNumber<35>;
  t.setUserIpmiSerialPriv = writeNumber<36, 37>;
  t.getUserIpmiSerialPriv = readNumber<37>;
  t.setUsername = setUsername;
  t.getUsername = getUsername;
  t.setPassword = setPassword;
  t.validateUser = validateUser;
  t.setUserState = writeNumber<42, 43>;
  t.getUserState = readNumber<43>;
  t.setUserIpmiSolState = writeNumber<44, 45>;
  t.getUserIpmiSolState = readNumber<45>;
  t.setKivUserPriv = writeNumber<114, 115>;
  t.getKivUserPriv = readNumber<115>;
  t.getSysInfo = readRecord<0, SysInfoRecord>;
  t.getBiosVersion = readText<1>;
  t.getHostname = readText<2>;
  t.getOsName = readText<3>;
  t.getBmcInfo = readRecord<4, BmcInfoRecord>;
  t.getWatchdogTimer = readRecord<5, WatchdogTimerRecord>;
  t.getChassisStatus = readRecord<15, ChassisStatusRecord>;
  t.executeChassisCtrl = chassisControl;
  t.setLanChanState = setLanChanState;
  t.getLanChanState = readPlain<18>;
  t.getMaxActiveSessions = readPlain<46>;
  t.getNumbActiveSessions = readPlain<47>;
  t.setSerialChanPrivLimit = setSerialPrivilege;
  t.getSerialChanPrivLimit = readPlain<31>;
  t.setSerialEchoCtrlState = writePlain<70, 71>;
  t.getSerialEchoCtrlState = readPlain<71>;
  t.setSerialHandshakeState = writePlain<72, 73>;
  t.getSerialHandshakeState = readPlain<73>;
  t.setSerialLineEditState = writePlain<74, 75>;
  t.getSerialLineEditState = readPlain<75>;
  t.setSerialBaudRate = writePlain<78, 79>;
  t.getSerialBaudRate = readPlain<79>;
  t.setSerialConnectMode = writePlain<80, 81>;
  t.getSerialConnectMode = readPlain<81>;
  t.setSerialDelBkspState = writePlain<82, 83>;
  t.getSerialDelBkspState = readPlain<83>;
  t.setSerialFlowCtrl = writePlain<84, 85>;
  t.getSerialFlowCtrl = readPlain<85>;
  t.setSerialInputNewLineSeq = writePlain<86, 87>;
  t.getSerialInputNewLineSeq = readPlain<87>;
  t.setSerialNewLineSeq = writePlain<88, 89>;
  t.getSerialNewLineSeq = readPlain<89>;
  t.getPefTblEntry = getPefEntry;
  t.setPefTblEntryAction = setPefAction;
  t.getPefTblEntryAction = getIndexed<25>;
  t.setPefTblEntryState = setIndexed<26>;
  t.getPefTblEntryState = getIndexed<27>;
  t.setPefAlertPolicyTblEntryState = setIndexed<28>;
  t.getPefAlertPolicyTblEntryState = getIndexed<29>;
  t.setPetAlertDest = setPetDest;
  t.getPetAlertDest = getPetDest;
  t.getPetIpv6AlertDest = getPetIpv6;
  t.setPetIpv6AlertDest = setPetIpv6;
  t.getNumbOfSelEntries = selCount;
  t.getSel = selGet;
  t.convertSelToString = selText;
  t.clearSel = selClear;
  t.getKivlogRecordCount = logCount<168>;
  t.getKivlogRecord = logRecord<169>;
  t.getKivTracelogRecordCount = logCount<171>;
  t.getKivTracelogRecord = logRecord<172>;
  t.kivClearKivlog = clearLog;
  t.getKivStatus = kivStatus;
  t.getKivFwUpdateStatus = fwStatus;
  t.getKivFwUpdateRollback = fwRollback;
  t.getKivSessionInfo = sessionInfo;
  t.setKivSessionClose = sessionClose;
  t.getKivInfo = readBytes<152, KivInfoRecord>;
  t.getKivFwUpdate = readBytes<155, FwUpdateRecord>;
  t.getKivCrCfg = readBytes<143, CrCfgRecord>;
  t.getKivTimeZoneGroup = readBytes<163, TimeZoneGroupRecord>;
  t.getSelTime = selTime;
  // The second number is how many bytes are copied from the caller's record, so the record must be
  // at least that long.
  t.setKivFwUpdate = writeBytes<154, 387, FwUpdateRecord>;
  t.setKivTimeZoneGroup = writeBytes<162, 5, TimeZoneGroupRecord>;
  t.setKivCrCfg = writeBytes<142, 12, CrCfgRecord>;
  t.kivStartTftpFwUpdate = act<156>;
  t.kivHardReset = act<191>;
  t.kivResetCfgToDefault = act<194>;
  t.kivClearCoredump = act<196>;
  t.kivClrAsrScreen = act<202>;
  t.initiatePetAlertImmed = petImmediate;
  t.kivTestEmailAlert = testEmail;
  t.getKivCoredump = coredump;
  g_pKivIpmi = &t;
}

// Without a prior install() this does nothing, so calling it twice is fine. The old pointer goes
// back before the table it replaces is freed.
void uninstall() {
  if (!g) return;
  g_pKivIpmi = g->previous;
  g.reset();
}

// Needs an installed double, and the reference ends with the next install() or uninstall().
State& state() { return g->state; }

}  // namespace sysdouble
