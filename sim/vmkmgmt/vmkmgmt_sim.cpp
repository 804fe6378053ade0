// Stand-in for the ESXi user-space management library: checks the signature
// records it is given and answers callbacks 16 (adapter list) and 17 (driver
// requests) from a simulated NVMe driver with its drives.
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/byteorder.h"
#include "vmksim_control.h"

namespace {

// Simulates the management library in one process-wide State that both the library calls and the
// vmksim_ control calls work on. vmk_MgmtUserInit checks a signature record and binds a new handle
// either to the adapter list or to one drive. vmk_MgmtUserCallbackInvokeInt then uses that binding
// to fill in the list or to pass a driver request to Request, which hands NVMe admin commands on
// to Admin. A failure shows up either as kError from the call or as an NVMe status inside the
// request block. Nothing here takes a lock, so callers must take turns.
constexpr int kError = 0x0BAD0001;
constexpr uint32_t kIdSize = 4096;
constexpr uint32_t kRegSize = 8192;

// One simulated drive. Downloads collect in staging until a commit moves them to a slot; slots is
// indexed by slot number, so index 0 stays empty. opcodeFaults holds a ready-shifted status and
// the number of commands still to fail.
struct Drive {
  std::string name, mgmt;
  uint32_t status = 1;
  std::vector<uint8_t> ctrl = std::vector<uint8_t>(kIdSize, 0);
  std::vector<std::vector<uint8_t>> ns;  // nsid 1 at index 0
  std::map<uint32_t, std::vector<uint8_t>> logs;
  std::vector<uint8_t> regs = std::vector<uint8_t>(kRegSize, 0);
  bool online = true;
  std::vector<uint8_t> staging;
  std::array<std::vector<uint8_t>, 8> slots;
  bool needsReset = false, failOpen = false;
  std::map<uint32_t, std::pair<uint16_t, int>> opcodeFaults;
  std::map<uint32_t, int> requestFaults;
  uint32_t nsDriverStatus = 0;
};

// After a successful signature check either global is set or drive is a valid index. The index
// stays valid because drives are only appended, and a reset drops handles and drives together. The
// keys of secondParamSize are the callback ids the handle may invoke.
struct Handle {
  bool global = false;
  int drive = -1;
  std::map<uint64_t, uint32_t> secondParamSize;
};

struct State {
  std::vector<Drive> drives;
  std::map<uint32_t, Handle> handles;
  uint32_t nextHandle = 100;
  int protocolErrors = 0;
  std::string journal;
  bool failList = false;
  int32_t reportedCount = -1;
};

// The state is built on first use, so a control call may come before or after the first library
// call.
State& S() {
  static State s;
  return s;
}

// A line longer than 255 characters is cut; the newline is added afterwards and so survives the
// cut.
void Note(const char* fmt, ...) {
  char line[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  S().journal += line;
  S().journal += '\n';
}

// For breaches of the interface by the caller. Simulated failures use Note alone, so they leave
// the error count unchanged.
void Protocol(const char* what) {
  ++S().protocolErrors;
  Note("PROTOCOL %s", what);
}

// The pointer is good until the next added drive or reset, since either may move or destroy the
// vector's elements.
Drive* D(int i) { return i >= 0 && size_t(i) < S().drives.size() ? &S().drives[size_t(i)] : nullptr; }

// Writing past the end grows the buffer with zeros: 10 bytes at offset 4090 turn 4096 bytes into
// 4100. The sum is taken in size_t so that a large 32-bit offset cannot wrap. With len 0, data may
// be null.
void Poke(std::vector<uint8_t>& v, uint32_t off, const void* data, uint32_t len) {
  if (v.size() < size_t(off) + len) v.resize(size_t(off) + len, 0);
  if (len) std::memcpy(v.data() + off, data, len);
}

// Fills a fixed-width NVMe text field: padded with spaces, cut at width, without a terminator. The
// vector must already reach off + width.
void PutText(std::vector<uint8_t>& v, size_t off, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) v[off + i] = i < s.size() ? uint8_t(s[i]) : ' ';
}

// The size grows with the id, so namespaces can be told apart: namespace 1 has 0x100000 blocks
// (512 MiB), namespace 2 has 0x200000 (1 GiB).
std::vector<uint8_t> DefaultNamespace(uint32_t nsid) {
  std::vector<uint8_t> n(kIdSize, 0);
  wire::putLe64(n.data(), 0x100000ull * nsid);  // NSZE
  wire::putLe64(n.data() + 8, 0x100000ull * nsid);
  n[130] = 9;  // LBA format 0: 512-byte blocks, no metadata
  return n;
}

// ---- signature check ----

bool CheckSignature(const uint8_t* sig, Handle& h) {
  if (wire::getLe32(sig) != 0x01000000) {
    Protocol("signature version");
    return false;
  }
  // The header is 4 + 32 + 32 + 4 = 72 bytes, and a callback record is eleven 32-bit words plus a
  // 64-bit id, 52 bytes. Two records are the most a signature may have here.
  wire::Reader r(sig, 72 + 2 * 52);
  r.seek(4);
  const std::string name = r.text(32);
  const std::string vendor = r.text(32);
  const uint32_t n = r.le32();
  if (vendor != "VMware") {
    Protocol("signature vendor");
    return false;
  }
  std::vector<std::pair<uint64_t, uint32_t>> want;
  if (name == "nvmeMgmt") {
    h.global = true;
    want = {{16, 5120}};
  } else {
    // The loop runs to the end, so if two drives share a management name the one added last is
    // chosen.
    for (size_t i = 0; i < S().drives.size(); ++i)
      if (S().drives[i].mgmt == name) h.drive = int(i);
    // An absent instance is an ordinary open failure, not a malformed signature, so it is noted
    // without counting a protocol error.
    if (h.drive < 0) {
      Note("init: no driver instance %s", name.c_str());
      return false;
    }
    want = {{16, 208}, {17, 120}};
  }
  // Must come before the loop, which indexes want by the caller's count.
  if (n != want.size()) {
    Protocol("signature callback count");
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t w[11];
    for (uint32_t& x : w) x = r.le32();
    const uint64_t id = r.le64();
    // Word 4 carries the size of the second parameter and word 8 the 1-based position. A drive's
    // second record must thus have 120, 2 and id 17.
    const uint32_t ordinal = h.global ? 1 : i + 1;
    const uint32_t expect[11] = {1, 0, 0x201, 4, want[i].second, 0, 0, 0, ordinal, 0, 0};
    if (std::memcmp(w, expect, sizeof w) != 0 || id != want[i].first) {
      Protocol("signature callback description");
      return false;
    }
    h.secondParamSize[id] = want[i].second;
  }
  return r.ok();
}

// ---- driver requests ----

void Complete(uint8_t* io, uint32_t sct, uint32_t sc) {
  // Writes the NVMe status with the phase bit in bit 0, the code in bits 1 to 8 and the type in
  // bits 9 to 11. Type 1, code 0x0B gives 0x200 | 0x16 | 1 = 0x217; success gives 1.
  wire::putLe16(io + 78, uint16_t(((sct & 7) << 9) | ((sc & 0xFF) << 1) | 1));
}

// The request carries a plain address, usable directly because this library runs in the caller's
// process.
uint8_t* DataOf(uint8_t* io) { return reinterpret_cast<uint8_t*>(uintptr_t(wire::getLe64(io + 104))); }

bool Expect(bool ok, const char* what) {
  if (!ok) Protocol(what);
  return ok;
}

// Runs one admin command. The outcome goes into the status at offset 78, and Request still returns
// 0 when the command fails. Wrong lengths, directions or time-outs also count as protocol errors,
// whereas a refusal a real drive could give does not.
void Admin(Drive& d, uint8_t* io) {
  const uint8_t op = io[0];
  const uint32_t nsid = wire::getLe32(io + 4), cdw10 = wire::getLe32(io + 40), cdw11 = wire::getLe32(io + 44);
  const uint32_t len = wire::getLe32(io + 88), timeout = wire::getLe32(io + 96);
  const uint8_t dir = io[81];
  uint8_t* data = DataOf(io);
  Note("%s admin op=%02x nsid=%08x cdw10=%08x cdw11=%08x len=%u dir=%u to=%u", d.name.c_str(), op, nsid, cdw10, cdw11,
       len, dir, timeout);
  if (len && !Expect(data != nullptr, "data buffer missing")) return Complete(io, 0, 2);

  auto fault = d.opcodeFaults.find(op);
  // Comes after the buffer check, so a command without its buffer does not use up a fault. An
  // entry whose count has reached 0 stays in the map and has no effect.
  if (fault != d.opcodeFaults.end() && fault->second.second > 0) {
    --fault->second.second;
    wire::putLe16(io + 78, uint16_t(fault->second.first | 1));
    return;
  }
  // Read from the Identify data at each command, so a test that rewrites those bytes changes the
  // limit at once.
  const uint32_t nn = wire::getLe32(d.ctrl.data() + 516);
  switch (op) {
    case 0x06: {  // Identify
      if (!Expect(len == kIdSize && dir == 1 && timeout == 2000000, "identify fields")) return Complete(io, 0, 2);
      if ((cdw10 & 0xFF) == 1) {
        std::memcpy(data, d.ctrl.data(), kIdSize);
      } else if ((cdw10 & 0xFF) == 0) {
        // Both limits are needed: the controller bytes can announce more namespaces than are
        // stored. Namespace 0 and the broadcast id 0xFFFFFFFF are refused here too.
        if (nsid == 0 || nsid > nn || nsid > d.ns.size()) return Complete(io, 0, 0x0B);
        std::memcpy(data, d.ns[nsid - 1].data(), kIdSize);
      } else {
        return Complete(io, 0, 2);
      }
      return Complete(io, 0, 0);
    }
    case 0x02: {  // Get Log Page
      // The dword count is zero-based: cdw10 = 0x007F0002 asks for page 2 with 127 + 1 dwords, so
      // len must be 512.
      const uint32_t lid = cdw10 & 0xFF, numd = ((cdw10 >> 16) & 0xFFF) + 1;
      if (!Expect(len == numd * 4 && dir == 1 && timeout == 2000000 && io[80] == uint8_t(nsid), "get log fields"))
        return Complete(io, 0, 2);
      auto it = d.logs.find(lid);
      if (it == d.logs.end()) return Complete(io, 1, 0x09);
      // Clearing first leaves zeros behind a stored page that is shorter than the request.
      std::memset(data, 0, len);
      std::memcpy(data, it->second.data(), std::min<size_t>(len, it->second.size()));
      return Complete(io, 0, 0);
    }
    case 0x11: {  // Firmware Image Download
      // The length is a zero-based dword count and the offset is in dwords. A second 4096-byte
      // piece has cdw10 = 1023 and cdw11 = 1024, giving bytes = 4096 and off = 4096.
      const uint32_t bytes = (cdw10 + 1) * 4, off = cdw11 * 4;
      if (!Expect(len == bytes && dir == 0 && timeout == 60000000 && bytes <= 256 * 1024, "download fields"))
        return Complete(io, 0, 2);
      // Pieces may arrive in any order; a gap reads as zeros until it is filled.
      if (d.staging.size() < size_t(off) + bytes) d.staging.resize(size_t(off) + bytes, 0);
      std::memcpy(d.staging.data() + off, data, bytes);
      return Complete(io, 0, 0);
    }
    case 0x10: {  // Firmware Commit
      const uint32_t slot = cdw10 & 7, action = (cdw10 >> 3) & 3;
      const uint8_t frmw = d.ctrl[260];
      const uint32_t slots = (frmw >> 1) & 7;
      if (!Expect(len == 0 && timeout == 2000000, "commit fields")) return Complete(io, 0, 2);
      // Only action 1 is accepted. The firmware byte holds the slot count in bits 1 to 3 and "slot
      // 1 is read-only" in bit 0, so the default 0x06 allows slots 1 to 3.
      if (action != 1 || slot == 0 || slot > slots || (slot == 1 && (frmw & 1))) return Complete(io, 1, 0x06);
      if (d.staging.empty()) return Complete(io, 1, 0x07);
      d.slots[slot] = d.staging;
      // Emptying the staging area keeps the next image from inheriting this one's tail, and makes
      // a second commit without a download fail with 1/0x07.
      d.staging.clear();
      std::vector<uint8_t>& log = d.logs[3];
      if (log.size() < 512) log.resize(512, 0);
      const std::vector<uint8_t>& img = d.slots[slot];
      uint8_t rev[8] = {'N', 'E', 'W', 'F', 'W', ' ', ' ', ' '};
      // The first eight image bytes become the slot's revision, NULs turning into spaces. A
      // shorter image keeps the tail of the default: the four bytes "2.0" and NUL give "2.0 W"
      // plus three spaces.
      for (size_t i = 0; i < 8 && i < img.size(); ++i) rev[i] = img[i] ? img[i] : ' ';
      std::memcpy(log.data() + 8 * slot, rev, 8);
      if (d.needsReset) {
        // Bits 0 to 2 keep the running slot and bits 4 to 6 name the next one: slot 1 active and a
        // commit to slot 2 give 0x21. The image is already stored although the status is not
        // success.
        log[0] = uint8_t((log[0] & 0x07) | (slot << 4));  // next active after reset
        return Complete(io, 1, 0x0B);
      }
      log[0] = uint8_t(slot);
      return Complete(io, 0, 0);
    }
    case 0x80: {  // Format NVM
      if (!Expect(len == 0 && timeout == 600000000 && io[80] == uint8_t(nsid), "format fields"))
        return Complete(io, 0, 2);
      if (nsid == 0 || nsid > nn) return Complete(io, 0, 0x0B);
      const uint32_t ses = (cdw10 >> 9) & 7;
      // Erase setting 1 is user data and 2 is cryptographic; the latter also needs bit 2 of
      // controller byte 524. A format is recorded in the journal and leaves the stored namespace
      // data as it was.
      if (ses == 0 || ses > 2) return Complete(io, 0, 2);
      if (ses == 2 && !(d.ctrl[524] & 0x04)) return Complete(io, 1, 0x0A);
      Note("%s formatted nsid=%u ses=%u pil=%u pi=%u mset=%u lbaf=%u", d.name.c_str(), nsid, ses, (cdw10 >> 8) & 1,
           (cdw10 >> 5) & 7, (cdw10 >> 4) & 1, cdw10 & 15);
      return Complete(io, 0, 0);
    }
    default:
      return Complete(io, 0, 1);  // invalid opcode
  }
}

// Returns the result of the management call itself, which is separate from the NVMe status in io.
// An injected fault returns before io is touched, so the caller finds no completion there.
int Request(Drive& d, uint32_t code, uint8_t* io) {
  auto f = d.requestFaults.find(code);
  if (f != d.requestFaults.end() && f->second > 0) {
    --f->second;
    Note("%s request %u failed by the driver", d.name.c_str(), code);
    return kError;
  }
  switch (code) {
    case 1:
      Admin(d, io);
      return 0;
    case 8: {
      Note("%s regdump len=%u", d.name.c_str(), wire::getLe32(io + 88));
      uint8_t* data = DataOf(io);
      // Unlike a bad admin command, a malformed dump request fails the whole call and writes no
      // status.
      if (!Expect(data && wire::getLe32(io + 88) == kRegSize && io[81] == 1, "register dump fields")) return kError;
      std::memcpy(data, d.regs.data(), kRegSize);
      Complete(io, 0, 0);
      return 0;
    }
    case 9:
    case 10:
      d.online = code == 9;
      Note("%s %s", d.name.c_str(), d.online ? "online" : "offline");
      Complete(io, 0, 0);
      return 0;
    case 12:
    case 14:
      Note("%s %s nsid=%u", d.name.c_str(), code == 12 ? "namespace-online" : "namespace-update", io[80]);
      // The driver's own status travels beside the NVMe completion, so a test can make it report a
      // failure while the completion says success.
      wire::putLe32(io + 84, d.nsDriverStatus);
      Complete(io, 0, 0);
      return 0;
    default:
      Protocol("unknown request code");
      return kError;
  }
}

}  // namespace

// ---- the management library ----

extern "C" int vmk_MgmtUserInit(const void* signature, uint64_t cookie, uint32_t flags, uint32_t* handle) {
  if (!signature || !handle || cookie != 0 || flags != 0) {
    Protocol("init arguments");
    return kError;
  }
  Handle h;
  if (!CheckSignature(static_cast<const uint8_t*>(signature), h)) return kError;
  // Checked after the signature, so a malformed one is still counted. The adapter-list handle has
  // drive -1 and is not affected.
  if (h.drive >= 0 && S().drives[size_t(h.drive)].failOpen) {
    Note("init %s refused", S().drives[size_t(h.drive)].mgmt.c_str());
    return kError;
  }
  *handle = S().nextHandle++;
  S().handles[*handle] = h;
  return 0;
}

extern "C" int vmk_MgmtUserCallbackInvokeInt(uint32_t handle, uint64_t instanceId, uint64_t callbackId,
                                             uint32_t numParams, void* param1, void* param2) {
  auto it = S().handles.find(handle);
  if (it == S().handles.end()) {
    Protocol("invoke on an unknown handle");
    return kError;
  }
  Handle& h = it->second;
  // The map lookup limits a handle to the callbacks its signature declared.
  if (instanceId != 0 || numParams != 2 || !param1 || !param2 || !h.secondParamSize.count(callbackId)) {
    Protocol("invoke arguments");
    return kError;
  }
  uint8_t* p1 = static_cast<uint8_t*>(param1);
  uint8_t* p2 = static_cast<uint8_t*>(param2);
  if (h.global) {
    if (S().failList) {
      Note("adapter list failed");
      return kError;
    }
    // The 5120-byte list has room for 64 entries of 80 bytes. The count written next is not
    // capped: 70 drives report 70 with 64 entries, and a test may override it altogether.
    const size_t n = std::min<size_t>(S().drives.size(), 64);
    wire::putLe32(p1, S().reportedCount >= 0 ? uint32_t(S().reportedCount) : uint32_t(S().drives.size()));
    std::memset(p2, 0, 5120);
    for (size_t i = 0; i < n; ++i) {
      wire::Writer w(p2 + 80 * i, 80);
      w.text(S().drives[i].name, 32).text(S().drives[i].mgmt, 32).le32(S().drives[i].status);
    }
    Note("adapter list count=%zu", n);
    return 0;
  }
  // A drive handle must declare both callbacks in its signature but may invoke just 17.
  if (callbackId != 17) {
    Protocol("adapter callback 16 is not used by requests");
    return kError;
  }
  return Request(S().drives[size_t(h.drive)], wire::getLe32(p1), p2);
}

extern "C" int vmk_MgmtUserDestroy(uint32_t handle) {
  if (S().handles.erase(handle) == 0) {
    Protocol("destroy of an unknown handle");
    return kError;
  }
  return 0;
}

// ---- control calls ----

extern "C" void vmksim_Reset(void) { S() = State(); }

// Both names must be non-null. The returned index is what the other control calls take as drive.
extern "C" int vmksim_AddDrive(const char* adapterName, const char* mgmtName, uint32_t status) {
  Drive d;
  const int idx = int(S().drives.size());
  d.name = adapterName;
  d.mgmt = mgmtName;
  d.status = status;
  wire::putLe16(d.ctrl.data() + 0, 0x1AB0);
  wire::putLe16(d.ctrl.data() + 2, 0x1AB1);
  char text[64];
  std::snprintf(text, sizeof text, "SIMSN%04d", idx + 1);
  PutText(d.ctrl, 4, text, 20);
  std::snprintf(text, sizeof text, "SIM NVMe Drive %d", idx + 1);
  PutText(d.ctrl, 24, text, 40);
  PutText(d.ctrl, 64, "1.0.0", 8);
  d.ctrl[256] = 0x06;  // Format NVM, firmware download and commit
  d.ctrl[260] = 0x06;  // 3 slots, slot 1 writable
  d.ctrl[262] = 3;     // 4 error log entries
  wire::putLe32(d.ctrl.data() + 516, 2);
  d.ctrl[524] = 0x04;  // cryptographic erase
  d.ns = {DefaultNamespace(1), DefaultNamespace(2)};
  d.logs[1] = std::vector<uint8_t>(256, 0);
  wire::putLe64(d.logs[1].data(), 7);  // error count of the newest entry
  d.logs[2] = std::vector<uint8_t>(512, 0);
  d.logs[2][1] = 0x2C;  // composite temperature 300 K
  d.logs[2][2] = 0x01;
  d.logs[2][3] = 100;  // available spare
  d.logs[3] = std::vector<uint8_t>(512, 0);
  d.logs[3][0] = 1;
  std::memcpy(d.logs[3].data() + 8, "1.0.0   ", 8);
  // The version register starts at offset 8 in little-endian order, so these two bytes make
  // 0x00010300.
  d.regs[9] = 3;  // version 1.3.0
  d.regs[10] = 1;
  S().drives.push_back(d);
  return idx;
}

extern "C" void vmksim_SetControllerBytes(int drive, uint32_t offset, const void* data, uint32_t length) {
  if (Drive* d = D(drive)) Poke(d->ctrl, offset, data, length);
}

extern "C" void vmksim_SetNamespaceCount(int drive, uint32_t count) {
  Drive* d = D(drive);
  if (!d) return;
  // Lowering the count hides namespaces without deleting them; raising it again brings back their
  // earlier contents.
  wire::putLe32(d->ctrl.data() + 516, count);
  while (d->ns.size() < count) d->ns.push_back(DefaultNamespace(uint32_t(d->ns.size() + 1)));
}

extern "C" void vmksim_SetNamespaceBytes(int drive, uint32_t nsid, uint32_t offset, const void* data, uint32_t length) {
  Drive* d = D(drive);
  // Creating a namespace here does not raise the announced count, so Identify refuses it until
  // vmksim_SetNamespaceCount includes it.
  if (!d || nsid == 0) return;
  while (d->ns.size() < nsid) d->ns.push_back(DefaultNamespace(uint32_t(d->ns.size() + 1)));
  Poke(d->ns[nsid - 1], offset, data, length);
}

extern "C" void vmksim_SetLogBytes(int drive, uint32_t logPageId, uint32_t offset, const void* data, uint32_t length) {
  // Naming a page the drive lacks creates it, after which Get Log Page no longer answers 1/0x09
  // for it.
  if (Drive* d = D(drive)) Poke(d->logs[logPageId], offset, data, length);
}

extern "C" void vmksim_SetRegisterBytes(int drive, uint32_t offset, const void* data, uint32_t length) {
  if (Drive* d = D(drive)) Poke(d->regs, offset, data, length);
}

extern "C" void vmksim_FailOpcode(int drive, uint32_t opcode, uint32_t sct, uint32_t sc, int times) {
  // The status is stored without the phase bit, which Admin adds. A times of 0 switches the fault
  // off.
  if (Drive* d = D(drive)) d->opcodeFaults[opcode] = {uint16_t(((sct & 7) << 9) | ((sc & 0xFF) << 1)), times};
}

extern "C" void vmksim_FailRequest(int drive, uint32_t requestCode, int times) {
  if (Drive* d = D(drive)) d->requestFaults[requestCode] = times;
}

// Stays in force until switched off or reset, unlike the counted faults.
extern "C" void vmksim_FailOpen(int drive, int on) {
  if (Drive* d = D(drive)) d->failOpen = on != 0;
}

extern "C" void vmksim_FailAdapterList(int on) { S().failList = on != 0; }
extern "C" void vmksim_SetReportedCount(int32_t count) { S().reportedCount = count; }

extern "C" void vmksim_SetNamespaceDriverStatus(int drive, uint32_t status) {
  if (Drive* d = D(drive)) d->nsDriverStatus = status;
}

extern "C" void vmksim_SetNeedsReset(int drive, int on) {
  if (Drive* d = D(drive)) d->needsReset = on != 0;
}

extern "C" uint32_t vmksim_GetSlotImage(int drive, uint32_t slot, void* buffer, uint32_t capacity) {
  Drive* d = D(drive);
  if (!d || slot >= 8) return 0;
  const std::vector<uint8_t>& img = d->slots[slot];
  // A null buffer asks for the size alone. The full size is returned even when capacity cut the
  // copy short.
  if (buffer) std::memcpy(buffer, img.data(), std::min<size_t>(capacity, img.size()));
  return uint32_t(img.size());
}

extern "C" int vmksim_IsOnline(int drive) {
  Drive* d = D(drive);
  // An unknown drive index reads as offline.
  return d && d->online ? 1 : 0;
}

extern "C" uint32_t vmksim_Journal(char* buffer, uint32_t capacity) {
  const std::string& j = S().journal;
  if (buffer && capacity) {
    const size_t n = std::min<size_t>(capacity - 1, j.size());
    std::memcpy(buffer, j.data(), n);
    buffer[n] = '\0';
  }
  return uint32_t(j.size());
}

extern "C" int vmksim_OpenHandles(void) { return int(S().handles.size()); }
extern "C" int vmksim_ProtocolErrors(void) { return S().protocolErrors; }
