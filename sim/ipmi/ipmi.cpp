// Stand-in for the firmware vendor's IPMI library libipmi.so.1 over the
// simulated controller: the IPMI 2.0 session over the controller's virtual USB
// medium and the flash commands. The session lives in the caller's 32-byte
// record; the device of the session is the one named in the work file
// "scsidev" of the working directory. Each call checks its constant arguments
// (refused calls return 1), takes the controller's state under its lock,
// applies the fault plans of the typed road and writes one journal line
// beginning "ipmi ".
#include "common/platform/libipmi.h"
#include "sim/controller/controller.h"
#include "sim/controller/flash_service.h"

#include "common/byteorder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using kivsim::Bytes;
using kivsim::Request;
using kivsim::Session;
namespace svc = kivsim::flashsvc;

namespace {

// These eight characters have no terminating zero, so they are compared and copied with an
// explicit length of 8. An open record holds them in bytes 0-7, the session id in bytes 8-11 and
// the value 1 in byte 12; the rest stays zero.
const char kMagic[8] = {'K', 'I', 'V', 'S', 'I', 'P', 'M', 'I'};
const uint16_t kRefused = 1;  // a wrong argument or a record that is not an open session
const uint16_t kTimedOut = 0x10C3;

// The default path is built from the address of this function, so it lies relative to the folder
// of the loaded library and not to the working directory. Only that default is kept; statePath()
// is asked again on each call.
std::string stateFile() {
  static const std::string fallback =
      kivsim::folderOf(reinterpret_cast<const void*>(&stateFile)) + "/../controller.state";
  return kivsim::statePath(fallback);
}

// Serves the refusals, which return before run() opens a Session. An accepted call is journalled
// through the session that run() already holds.
void journal(const std::string& line) { kivsim::journalAppend(stateFile(), "ipmi " + line); }

uint16_t refuse(const char* entry, const std::string& why) {
  journal(std::string(entry) + " refused " + why);
  return kRefused;
}

// Judges only the caller's record; whether the controller still knows the id is left to the flash
// service. The id is written only on success.
bool sessionOf(const IPMI20_SESSION_T* s, uint32_t& id) {
  if (!s || std::memcmp(s->opaque, kMagic, 8) != 0 || s->opaque[12] != 1) return false;
  id = wire::getLe32(s->opaque + 8);
  return true;
}

// A non-zero ret means the call itself failed; cc and data then keep their defaults, so callers
// must test ret before they look at cc.
struct Answer {
  uint16_t ret = 0;  // library return value
  uint8_t cc = 0;
  Bytes data;
};

// One request to the flash service: faults of the typed road first.
Answer run(const char* entry, uint8_t cmd, const Bytes& data, const std::string& detail) {
  // Held until the function returns, so the fault check, the command and its journal line form one
  // step under the lock.
  Session session(stateFile());
  Request req{svc::kNetFn, cmd, data};
  Answer a;
  kivsim::Fault f;
  std::string note;
  // A request that meets a fault is not dispatched: the flash service never sees it and the answer
  // carries no data.
  if (kivsim::takeFault(session.state(), kivsim::Road::Typed, req, f)) {
    note = " fault=" + f.toText();
    switch (f.kind) {
      case kivsim::FaultKind::Timeout:
        a.ret = kTimedOut;
        break;
      case kivsim::FaultKind::Status:
        // A plan without a value becomes 1, because 0 would read as success. The completion code
        // below falls back to 0xFF for the same reason.
        a.ret = uint16_t(f.value ? f.value : 1);
        break;
      default:
        a.cc = uint8_t(f.value ? f.value : 0xFF);
        break;
    }
  } else {
    kivsim::Response rsp = kivsim::dispatch(session.state(), req);
    a.cc = rsp.cc;
    a.data = rsp.data;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, " ret=%u cc=%02X", unsigned(a.ret), unsigned(a.cc));
  session.journal(std::string("ipmi ") + entry + buf + detail + note);
  return a;
}

// Puts the id in front of the payload, least significant byte first: id 5 with a two-byte payload
// gives 05 00 00 00 and then the two bytes. Closing a session passes a null payload with n = 0,
// which is why the copy is conditional.
Bytes withSession(uint32_t id, const uint8_t* payload, size_t n) {
  Bytes d(4 + n);
  wire::putLe32(d.data(), id);
  if (n) std::memcpy(d.data() + 4, payload, n);
  return d;
}

// The calls that answer with a completion-code byte.
uint16_t ccCall(const char* entry, uint8_t cmd, IPMI20_SESSION_T* session, uint8_t* params, uint8_t* cc, int timeout,
                int expected) {
  if (timeout != expected) return refuse(entry, "time-out " + std::to_string(timeout));
  uint32_t id = 0;
  if (!sessionOf(session, id)) return refuse(entry, "no session");
  if (!params || !cc) return refuse(entry, "null pointer");
  Answer a = run(entry, cmd, withSession(id, params, kFlashParamsSize), "");
  // The completion code reaches the caller only when the call itself worked; otherwise the old
  // value stays. A non-zero code still returns 0, so callers have to check both.
  if (a.ret == 0) *cc = a.cc;
  return a.ret;
}

// Only the first line counts, without its newline. A missing or empty file gives an empty name,
// which is still sent to the flash service.
std::string readDeviceFile() {
  std::ifstream in("scsidev");
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  return line;
}

}  // namespace

extern "C" {

uint16_t LIBIPMI_Create_IPMI20_Session(IPMI20_SESSION_T* session, const char* address, uint16_t port,
                                       const char* userName, const char* password, uint8_t option1, uint8_t option2,
                                       uint8_t option3, uint8_t* privilege, uint8_t medium, uint8_t mediumOption,
                                       uint8_t responderAddress, const void* extra, uint32_t extraLength,
                                       int timeoutMs) {
  const char* entry = "LIBIPMI_Create_IPMI20_Session";
  if (!session) return refuse(entry, "null session record");
  // Cleared before the other arguments are checked, so every later failure leaves a record that
  // sessionOf() rejects. An id that was still in the record is lost here without being closed.
  std::memset(session->opaque, 0, sizeof session->opaque);
  if (!address || address[0] != 0) return refuse(entry, "network address");
  if (port != 623) return refuse(entry, "port");
  // Both pointers must be null; even a pointer to an empty string is refused.
  if (userName || password) return refuse(entry, "user or password");
  if (option1 || option2 || option3) return refuse(entry, "options");
  if (!privilege || *privilege != 4) return refuse(entry, "privilege");
  if (medium != 6 || mediumOption != 0xC2) return refuse(entry, "medium");
  if (responderAddress != 0x20) return refuse(entry, "responder address");
  if (extra || extraLength) return refuse(entry, "extra");
  if (timeoutMs != 3000) return refuse(entry, "time-out " + std::to_string(timeoutMs));
  std::string device = readDeviceFile();
  Answer a = run(entry, svc::kOpenSession, Bytes(device.begin(), device.end()), " device=" + device);
  if (a.ret) return a.ret;
  // A completion code of 0x83 returns 0x1083. A zero code with an answer that is not four bytes
  // long returns 0x1000, so it still counts as a failure.
  if (a.cc || a.data.size() != 4) return uint16_t(0x1000 | a.cc);
  std::memcpy(session->opaque, kMagic, 8);
  // The id is stored in the byte order in which it arrived, and sessionOf() reads it as
  // little-endian. The open mark follows only after a complete answer.
  std::memcpy(session->opaque + 8, a.data.data(), 4);
  session->opaque[12] = 1;
  return 0;
}

uint16_t LIBIPMI_CloseSession(IPMI20_SESSION_T* session) {
  const char* entry = "LIBIPMI_CloseSession";
  uint32_t id = 0;
  if (!sessionOf(session, id)) return refuse(entry, "no session");
  Answer a = run(entry, svc::kCloseSession, withSession(id, nullptr, 0), "");
  // The record is cleared even when the close failed, so a close cannot be repeated with the same
  // record: the second call is refused with 1.
  std::memset(session->opaque, 0, sizeof session->opaque);
  return a.ret ? a.ret : uint16_t(a.cc ? 0x1000 | a.cc : 0);
}

uint16_t IPMICMD_AMIInitFlash(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* reply, int timeoutMs) {
  const char* entry = "IPMICMD_AMIInitFlash";
  if (timeoutMs != 100000) return refuse(entry, "time-out " + std::to_string(timeoutMs));
  uint32_t id = 0;
  if (!sessionOf(session, id)) return refuse(entry, "no session");
  if (!flashParams || !reply) return refuse(entry, "null pointer");
  char detail[48];
  // Reads the caller's buffer, so it must stay below the null check. The two bytes go only into
  // the journal line; the service receives the whole parameter block.
  std::snprintf(detail, sizeof detail, " retain=%u uboot=%u", unsigned(flashParams[46]), unsigned(flashParams[47]));
  Answer a = run(entry, svc::kInitFlash, withSession(id, flashParams, kFlashParamsSize), detail);
  if (a.ret) return a.ret;
  reply[0] = a.cc;
  // The completion code takes byte 0, so the returned parameters start at byte 1. They are copied
  // only from an answer of exactly the expected size; otherwise those bytes keep what the caller
  // had there.
  if (a.cc == 0 && a.data.size() == kFlashParamsSize) std::memcpy(reply + 1, a.data.data(), kFlashParamsSize);
  return 0;
}

// There is no output byte for the completion code, so it is folded into the return value: 0x80
// becomes 0x1080. The block must be kUploadBlockSize bytes long, with the offset in its first four
// bytes and the last-block mark in its final byte.
uint16_t LIBIPMI_HL_AMIUpgradeBlock(IPMI20_SESSION_T* session, uint8_t* block, int timeoutMs) {
  const char* entry = "LIBIPMI_HL_AMIUpgradeBlock";
  if (timeoutMs != 10000) return refuse(entry, "time-out " + std::to_string(timeoutMs));
  uint32_t id = 0;
  if (!sessionOf(session, id)) return refuse(entry, "no session");
  if (!block) return refuse(entry, "null pointer");
  char detail[64];
  std::snprintf(detail, sizeof detail, " offset=%X last=%u", wire::getLe32(block),
                unsigned(block[kUploadBlockSize - 1]));
  Answer a = run(entry, svc::kUpgradeBlock, withSession(id, block, kUploadBlockSize), detail);
  if (a.ret) return a.ret;
  return a.cc ? uint16_t(0x1000 | a.cc) : 0;
}

// A rejected image shows in cc and not in the return value: a call that ends with cc 0x81 still
// returns 0.
uint16_t IPMICMD_AMIExitFlash(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs) {
  return ccCall("IPMICMD_AMIExitFlash", svc::kExitFlash, session, flashParams, cc, timeoutMs, 20000);
}

uint16_t IPMICMD_AMIStartFirmwareUpdate(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs) {
  return ccCall("IPMICMD_AMIStartFirmwareUpdate", svc::kStartUpdate, session, flashParams, cc, timeoutMs, 3000);
}

uint16_t IPMICMD_AMIResetCard(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* cc, int timeoutMs) {
  return ccCall("IPMICMD_AMIResetCard", svc::kResetCard, session, flashParams, cc, timeoutMs, 5000);
}

uint16_t IPMICMD_AMIGetFirmwareUpdateStatus(IPMI20_SESSION_T* session, uint8_t* flashParams, uint8_t* status,
                                            int timeoutMs) {
  const char* entry = "IPMICMD_AMIGetFirmwareUpdateStatus";
  if (timeoutMs != 3000) return refuse(entry, "time-out " + std::to_string(timeoutMs));
  uint32_t id = 0;
  if (!sessionOf(session, id)) return refuse(entry, "no session");
  if (!flashParams || !status) return refuse(entry, "null pointer");
  Answer a = run(entry, svc::kGetStatus, withSession(id, flashParams, kFlashParamsSize), "");
  if (a.ret) return a.ret;
  status[0] = a.cc;
  // Byte 0 of the caller's buffer is the completion code, so the service's data is one byte
  // shorter than kUpdateStatusSize. With any other length only byte 0 is updated.
  if (a.cc == 0 && a.data.size() == kUpdateStatusSize - 1) std::memcpy(status + 1, a.data.data(), a.data.size());
  return 0;
}

}  // extern "C"
