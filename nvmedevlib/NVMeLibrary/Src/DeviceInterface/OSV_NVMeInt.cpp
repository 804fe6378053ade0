/*
 * Drives NVMe adapters on VMware through the management library's user callbacks. InitDevNames
 * fetches the adapter list, InitHandle opens a session for one listed name, and ExecuteCommand
 * then routes a request to its handler. Handlers build an AdminCommand, which Nvme_AdminPassthru
 * lays out as a driver request block and Nvme_Ioctl sends; driver-specific requests fill the block
 * themselves. The open session in handle_ is shared by all of them, so opening comes first. Zero
 * means success, and handlers pass most other results up unchanged.
 */
#include "OSV_NVMeInt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "NVMeAdminLogic.h"
#include "common/byteorder.h"
#include "nvmedevlib.h"
#include "vmkMgmtUser.h"

namespace {

using nvmecmd::kIdentifySize;

// Timeouts are in microseconds: 2 seconds, 1 minute per firmware piece and 10 minutes per format.
// The largest, 600,000,000, still fits in 32 bits.
constexpr uint32_t kTimeout2s = 2u * 1000 * 1000;
constexpr uint32_t kTimeoutFwPiece = 60u * 1000 * 1000;
constexpr uint32_t kTimeoutFormat = 600u * 1000 * 1000;
// NVMe's broadcast namespace id, which addresses the controller as a whole or all its namespaces.
constexpr uint32_t kAllNamespaces = 0xFFFFFFFFu;

constexpr uint8_t kOpGetLogPage = 0x02;
constexpr uint8_t kOpIdentify = 0x06;
constexpr uint8_t kOpFwCommit = 0x10;
constexpr uint8_t kOpFwDownload = 0x11;
constexpr uint8_t kOpFormatNvm = 0x80;

constexpr size_t kListCountSize = 4;
constexpr size_t kListEntrySize = 80;
constexpr size_t kListEntriesSize = CNVMeInterface::kListEntries * kListEntrySize;  // 5120
constexpr uint32_t kAdapterCallbackParamSize = 208;

// usr_io offsets.
constexpr size_t kIoNsid = 4, kIoDword10 = 40, kIoDword11 = 44, kIoStatus = 78, kIoNsByte = 80, kIoDirection = 81,
                 kIoDriverStatus = 84, kIoLength = 88, kIoTimeout = 96, kIoAddress = 104;

struct CallbackDesc {
  uint64_t id;
  uint32_t secondParamSize;
};

// Lays out the description of the callbacks that vmk_MgmtUserInit needs: version, name, vendor and
// count, then a 52-byte record for each callback. Ordinals start at 1 and follow the order of the
// list. The buffer starts zeroed, so whatever is not written stays 0.
std::vector<uint8_t> BuildSignature(const std::string& name, const std::vector<CallbackDesc>& callbacks) {
  std::vector<uint8_t> sig(vmkmgmt::kSignatureSize, 0);
  wire::Writer w(sig.data(), sig.size());
  w.le32(vmkmgmt::kVersion).text(name, vmkmgmt::kNameSize).text("VMware", vmkmgmt::kNameSize);
  w.le32(uint32_t(callbacks.size()));
  uint32_t ordinal = 1;
  for (const CallbackDesc& cb : callbacks) {
    w.le32(1).le32(0).le32(0x201).le32(4).le32(cb.secondParamSize).le32(0).le32(0).le32(0);
    w.le32(ordinal++).le32(0).le32(0).le64(cb.id);
  }
  return sig;
}

std::string CutName(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

CNVMeInterface::~CNVMeInterface() { Close(); }

// Opens a session of its own under a fixed name, just for this query, so it works before any
// adapter has been opened. list_ is emptied first and filled only after both the call and the
// closing succeeded.
uint32_t CNVMeInterface::Nvme_GetAdapterList() {
  list_.clear();
  const std::vector<uint8_t> sig =
      BuildSignature("nvmeMgmt", {{vmkmgmt::kCallbackAdapterList, uint32_t(kListEntriesSize)}});
  uint32_t mgmt = 0;
  int rc = vmk_MgmtUserInit(sig.data(), 0, 0, &mgmt);
  if (rc != 0) return uint32_t(rc);
  std::vector<uint8_t> count(kListCountSize, 0), entries(kListEntriesSize, 0);
  rc = vmk_MgmtUserCallbackInvokeInt(mgmt, 0, vmkmgmt::kCallbackAdapterList, 2, count.data(), entries.data());
  // The session is closed before rc is looked at, so a failed query does not leave it open; the
  // query's error is then reported ahead of the closing error.
  const int rcDestroy = vmk_MgmtUserDestroy(mgmt);
  if (rc != 0) return uint32_t(rc);
  if (rcDestroy != 0) return uint32_t(rcDestroy);
  // The driver's count is only believed as far as its list reaches.
  uint32_t n = wire::getLe32(count.data());
  if (n > kListEntries) n = kListEntries;
  wire::Reader r(entries);
  for (uint32_t i = 0; i < n; ++i) {
    AdapterEntry e;
    // The fields read take up 68 of an entry's 80 bytes, so each entry is reached by its own
    // offset, not by reading on from the last.
    r.seek(i * kListEntrySize);
    e.name = r.text(32);
    e.mgmtName = r.text(32);
    e.status = r.le32();
    list_.push_back(e);
  }
  return NVME_ORVO_SUCCESS;
}

// Rebuilds the table of names that InitHandle accepts. After a failure both tables are empty, so
// InitHandle refuses every name until a later call succeeds.
uint32_t CNVMeInterface::InitDevNames() {
  names_.clear();
  if (Nvme_GetAdapterList() != 0) {
    list_.clear();
    return NVME_ORVO_ADAPTER_LIST_FAILED;
  }
  for (const AdapterEntry& e : list_) names_.push_back(CutName(e.name, kNameChars));
  return NVME_ORVO_SUCCESS;
}

void CNVMeInterface::ExportDeviceList(std::vector<std::string>& names, uint32_t& count) const {
  names = names_;
  count = uint32_t(names_.size());
}

// Answers from the list as last fetched, without asking the driver again. An empty or unlisted
// name gives a general failure.
uint32_t CNVMeInterface::GetNvmeDeviceSts(const std::string& adapterName) const {
  if (adapterName.empty()) return NVME_ORVO_GENERAL_FAILURE;
  for (const AdapterEntry& e : list_)
    if (e.name == adapterName) return e.status;
  return NVME_ORVO_GENERAL_FAILURE;
}

// Returns a new handle that Nvme_Close must release, or null. Unlike the list query, the session
// is opened under the adapter's own mgmtName and also describes the request callback that
// Nvme_Ioctl uses.
CNVMeInterface::NvmeHandle* CNVMeInterface::Nvme_Open(const std::string& adapterName) {
  const AdapterEntry* entry = nullptr;
  for (const AdapterEntry& e : list_)
    if (e.name == adapterName) {
      entry = &e;
      break;
    }
  if (!entry) return nullptr;
  NvmeHandle* h = new (std::nothrow) NvmeHandle;
  if (!h) return nullptr;
  h->name = CutName(entry->name, 31);
  const std::vector<uint8_t> sig = BuildSignature(
      entry->mgmtName,
      {{vmkmgmt::kCallbackAdapterList, kAdapterCallbackParamSize}, {vmkmgmt::kCallbackRequest, uint32_t(kUsrIoSize)}});
  if (vmk_MgmtUserInit(sig.data(), 0, 0, &h->mgmtHandle) != 0) {
    // No session was opened, so the handle is deleted directly; Nvme_Close would try to destroy
    // one.
    delete h;
    return nullptr;
  }
  return h;
}

void CNVMeInterface::Nvme_Close(NvmeHandle* h) {
  if (!h) return;
  vmk_MgmtUserDestroy(h->mgmtHandle);
  delete h;
}

// An unknown name is refused before Close(), so the session already open stays usable. Once the
// name is accepted the old session is gone, and a failed open leaves handle_ null.
uint32_t CNVMeInterface::InitHandle(const std::string& adapterName) {
  bool known = false;
  for (const std::string& n : names_) known = known || (!adapterName.empty() && n == adapterName);
  if (!known) return NVME_ORVO_DEVICE_NOT_IN_TABLE;
  Close();  // a second open replaces the first without leaking its handle
  handle_ = Nvme_Open(adapterName);
  return handle_ ? NVME_ORVO_SUCCESS : NVME_ORVO_GENERAL_FAILURE;
}

void CNVMeInterface::Close() {
  Nvme_Close(handle_);
  // Clearing the pointer lets Close() run again, as the destructor does after an explicit close,
  // without releasing the handle twice.
  handle_ = nullptr;
}

// The request code travels as four little-endian bytes in the first parameter, the block in the
// second. The status word is read even when the call failed, so usrIo has to start zeroed: a
// status of 0 then becomes a general failure and not some stale code.
uint32_t CNVMeInterface::Nvme_Ioctl(NvmeHandle* h, uint32_t requestCode, uint8_t* usrIo) {
  if (!h || !usrIo) return NVME_ORVO_GENERAL_FAILURE;
  uint8_t code[4];
  wire::putLe32(code, requestCode);
  const int rc = vmk_MgmtUserCallbackInvokeInt(h->mgmtHandle, 0, vmkmgmt::kCallbackRequest, 2, code, usrIo);
  return nvmecmd::RequestResult(rc, wire::getLe16(usrIo + kIoStatus));
}

// Writes the command into a zeroed block, seeking to each field so that the gaps stay 0. The data
// buffer goes in as a plain 64-bit address and must stay valid until the call returns. With no
// open handle, Nvme_Ioctl turns the request away.
uint32_t CNVMeInterface::Nvme_AdminPassthru(const AdminCommand& c) {
  uint8_t io[kUsrIoSize] = {};
  wire::Writer w(io, sizeof io);
  w.u8(c.opcode);
  w.seek(kIoNsid);
  w.le32(c.nsid);
  w.seek(kIoDword10);
  w.le32(c.dword10).le32(c.dword11);
  w.seek(kIoNsByte);
  // Byte 80 holds only the low 8 bits of the namespace id, so the broadcast id becomes 0xFF. The
  // direction flag follows in byte 81.
  w.u8(c.nsInByte80 ? uint8_t(c.nsid) : 0).u8(c.fromDrive ? 1 : 0);
  w.seek(kIoLength);
  w.le32(c.length);
  w.seek(kIoTimeout);
  w.le32(c.timeoutUs).le32(0);
  w.seek(kIoAddress);
  w.le64(uint64_t(reinterpret_cast<uintptr_t>(c.data)));
  return Nvme_Ioctl(handle_, kReqAdminPassthru, io);
}

// A negative nameSpace asks for the controller data (dword10 1) and sends -1 as id 0xFFFFFFFF;
// otherwise the data of that namespace is read (dword10 0). The buffer must hold 4096 bytes.
uint32_t CNVMeInterface::Nvme_Identify(int64_t nameSpace, uint8_t* buffer) {
  AdminCommand c;
  c.opcode = kOpIdentify;
  c.nsid = uint32_t(nameSpace);
  c.dword10 = nameSpace < 0 ? 1 : 0;
  c.data = buffer;
  c.length = uint32_t(kIdentifySize);
  c.timeoutUs = kTimeout2s;
  return Nvme_AdminPassthru(c);
}

// length is in bytes and must be a nonzero multiple of 4, as dword10 carries it as a dword count
// minus one: 512 bytes of page 2 give 0x007F0002.
uint32_t CNVMeInterface::Nvme_GetLogPage(uint32_t nameSpace, uint32_t logPageId, uint8_t* buffer, uint32_t length) {
  AdminCommand c;
  c.opcode = kOpGetLogPage;
  c.nsid = nameSpace;
  c.nsInByte80 = true;
  c.dword10 = nvmecmd::GetLogPageDword10(logPageId, length);
  c.data = buffer;
  c.length = length;
  c.timeoutUs = kTimeout2s;
  return Nvme_AdminPassthru(c);
}

uint32_t CNVMeInterface::Nvme_FWActivate(uint32_t slot, uint32_t action) {
  AdminCommand c;
  c.opcode = kOpFwCommit;
  c.dword10 = nvmecmd::FwCommitDword10(action, slot);
  c.fromDrive = false;
  c.timeoutUs = kTimeout2s;
  return Nvme_AdminPassthru(c);
}

// Kind 1 reads the controller and ignores nameSpace; any other kind reads the namespace. Widening
// to 64 bits keeps 0xFFFFFFFF positive, so it is not mistaken for the controller's -1.
uint32_t CNVMeInterface::ExecuteNVMeIDRequest(int kind, uint8_t* buffer, uint32_t nameSpace) {
  return Nvme_Identify(kind == 1 ? -1 : int64_t(nameSpace), buffer);
}

uint32_t CNVMeInterface::ReadNVMeDeviceRegs(uint8_t* out, size_t outSize, uint32_t& size) {
  if (!handle_ || !out || outSize < nvmecmd::kRegisterDumpSize) return NVME_ORVO_GENERAL_FAILURE;
  // The dump lands in a local buffer first, so out and size are untouched when the request fails.
  std::vector<uint8_t> regs(nvmecmd::kRegisterDumpSize, 0);
  uint8_t io[kUsrIoSize] = {};
  wire::Writer w(io, sizeof io);
  w.seek(kIoDirection);
  w.u8(1);
  w.seek(kIoLength);
  w.le32(uint32_t(regs.size()));
  w.seek(kIoTimeout);
  w.le32(kTimeout2s);
  w.seek(kIoAddress);
  w.le64(uint64_t(reinterpret_cast<uintptr_t>(regs.data())));
  const uint32_t rc = Nvme_Ioctl(handle_, kReqRegisterDump, io);
  if (rc != 0) return rc;
  std::memcpy(out, regs.data(), regs.size());
  size = uint32_t(regs.size());
  return NVME_ORVO_SUCCESS;
}

// On success cmd receives a buffer from calloc, which has to be released with free. On failure cmd
// is left as it was.
uint32_t CNVMeInterface::ExecuteNVMeGetLogPageRequest(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  uint32_t length = 0, ns = kAllNamespaces;
  std::vector<uint8_t> ctrl(kIdentifySize, 0);
  switch (cmd.logPageId) {
    case NVME_ORVO_LOG_ERROR_INFO: {
      // The error log's length depends on the controller data, so a failed read ends the request
      // here.
      const uint32_t rc = ExecuteNVMeIDRequest(1, ctrl.data(), 0);
      if (rc != 0) return rc;
      length = nvmecmd::ErrorLogLength(ctrl.data(), ctrl.size());
      break;
    }
    case NVME_ORVO_LOG_SMART_HEALTH:
      length = 512;
      // Per-namespace health data is asked for only when bit 0 of the log page attributes offers
      // it. Otherwise, or when the controller data cannot be read, the page covers the whole
      // controller.
      if (ExecuteNVMeIDRequest(1, ctrl.data(), 0) == 0 && (ctrl[nvmecmd::kIdLpa] & 0x01)) ns = cmd.nameSpace;
      break;
    case NVME_ORVO_LOG_FW_SLOT:
      length = 512;
      break;
    default:
      return NVME_ORVO_NOT_SUPPORTED;
  }
  uint8_t* buf = static_cast<uint8_t*>(std::calloc(1, length));
  if (!buf) return NVME_ORVO_NOT_SUPPORTED;
  const uint32_t rc = Nvme_GetLogPage(ns, cmd.logPageId, buf, length);
  if (rc != 0) {
    std::free(buf);
    return rc;
  }
  cmd.logPageBuffer = buf;
  cmd.logPageLength = length;
  return NVME_ORVO_SUCCESS;
}

// Picks the slot, reads the whole file, sends it in pieces and commits. The drive receives no
// image data until the file is completely in memory, so an unreadable file cannot leave a
// half-sent image.
uint32_t CNVMeInterface::ExecuteORVONVMeFWDownloadRequest(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  uint8_t slot = 0;
  {
    std::vector<uint8_t> slotLog(512, 0);
    const uint32_t rc = Nvme_GetLogPage(kAllNamespaces, NVME_ORVO_LOG_FW_SLOT, slotLog.data(), 512);
    if (rc != 0) return rc;
    std::vector<uint8_t> ctrl(kIdentifySize, 0);
    if (ExecuteNVMeIDRequest(1, ctrl.data(), 0) != 0 ||
        nvmecmd::GetTargetFWSlotNo(ctrl.data(), ctrl.size(), slotLog.data(), slotLog.size(), slot) != 0)
      return NVME_ORVO_GENERAL_FAILURE;
  }

  std::vector<uint8_t> image;
  {
    std::FILE* f = std::fopen(cmd.firmwarePath, "rb");
    if (!f) return NVME_ORVO_NOT_OPENED;
    // Stays -1 if seeking to the end fails, so the size check below refuses that case as well.
    // Sizes must be multiples of 4 because the pieces are counted in dwords.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // An empty image would commit nothing but the slot's old contents: refuse it like an unreadable file.
    if (size <= 0 || size % 4 != 0 || std::fseek(f, 0, SEEK_SET) != 0) {
      std::fclose(f);
      return NVME_ORVO_NOT_OPENED;
    }
    // A size that memory cannot hold ends as a result code with the file closed, not as an
    // exception leaving this method.
    try {
      image.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      std::fclose(f);
      return NVME_ORVO_NOT_SUPPORTED;
    }
    const size_t got = std::fread(image.data(), 1, image.size(), f);
    std::fclose(f);
    if (got != image.size()) return NVME_ORVO_NOT_OPENED;
  }

  // Pieces go out in rising offset order, and the first failure returns before the commit, so an
  // incomplete image is not put into the slot.
  for (const nvmecmd::FwPiece& p : nvmecmd::PlanFirmwarePieces(image.size())) {
    AdminCommand c;
    c.opcode = kOpFwDownload;
    c.dword10 = p.dword10;
    c.dword11 = p.dword11;
    c.fromDrive = false;
    c.data = image.data() + p.offsetBytes;
    c.length = p.length;
    c.timeoutUs = kTimeoutFwPiece;
    const uint32_t rc = Nvme_AdminPassthru(c);
    if (rc != 0) return rc;
  }
  // Action 1 stores the image in the slot and activates it at the next reset. For slot 2, dword 10
  // is 8 | 2 = 10.
  return Nvme_FWActivate(slot, 1);  // 267 (10Bh): active after a conventional reset
}

// Success needs two answers: the call with its completion status, and the driver's own status in
// the block, which Nvme_Ioctl does not look at.
uint32_t CNVMeInterface::NamespaceRequest(uint32_t requestCode, uint8_t* usrIo) {
  const uint32_t rc = Nvme_Ioctl(handle_, requestCode, usrIo);
  if (rc != 0) return rc;
  return wire::getLe32(usrIo + kIoDriverStatus) != 0 ? NVME_ORVO_GENERAL_FAILURE : NVME_ORVO_SUCCESS;
}

// For each round: read the namespace, derive settings that keep its current format, format it,
// then have the driver update it and bring it online. The first error stops the loop, and
// namespaces formatted in earlier rounds stay erased. When the controller applies a format to all
// namespaces, there is a single round, for namespace 1.
uint32_t CNVMeInterface::ExecuteSecureErase(uint32_t ses) {
  std::vector<uint8_t> ctrl(kIdentifySize, 0);
  uint32_t rc = ExecuteNVMeIDRequest(1, ctrl.data(), 0);
  if (rc != 0) return rc;
  uint32_t rounds = 0;
  rc = nvmecmd::SecureEraseRounds(ctrl.data(), ctrl.size(), ses, rounds);
  if (rc != 0) return rc;
  std::vector<uint8_t> ns(kIdentifySize, 0);
  for (uint32_t k = 1; k <= rounds; ++k) {
    std::fill(ns.begin(), ns.end(), 0);
    rc = ExecuteNVMeIDRequest(2, ns.data(), k);
    if (rc != 0) return rc;
    nvmecmd::FormatSettings s;
    rc = nvmecmd::ValidateFormat(ns.data(), ns.size(), ses, s);
    if (rc != 0) return rc;
    AdminCommand c;
    c.opcode = kOpFormatNvm;
    c.nsid = k;
    c.nsInByte80 = true;
    c.dword10 = s.Dword10();
    c.fromDrive = false;
    c.timeoutUs = kTimeoutFormat;
    rc = Nvme_AdminPassthru(c);
    if (rc != 0) return rc;
    // Both requests share this block; the second is sent only if the first left no error in either
    // status.
    uint8_t io[kUsrIoSize] = {};
    io[kIoNsByte] = uint8_t(k);
    rc = NamespaceRequest(kReqUpdateNamespace, io);
    if (rc != 0) return rc;
    rc = NamespaceRequest(kReqNamespaceOnline, io);
    if (rc != 0) return rc;
  }
  return NVME_ORVO_SUCCESS;
}

// Fills the inventory with the 8-byte firmware revision, then the sum of the namespace sizes.
// Those sizes are counts of logical blocks, so the total is in blocks, not bytes.
uint32_t CNVMeInterface::ExecuteDriveInformation(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  std::vector<uint8_t> ctrl(kIdentifySize, 0);
  uint32_t rc = ExecuteNVMeIDRequest(1, ctrl.data(), 0);
  if (rc != 0) return rc;
  std::memcpy(cmd.inventory, ctrl.data() + 64, 8);
  const uint32_t n = wire::getLe32(ctrl.data() + nvmecmd::kIdNn);
  uint64_t capacity = 0;
  std::vector<uint8_t> ns(kIdentifySize, 0);
  // With n at 0xFFFFFFFF, k <= n would hold forever; the test for 0 ends the loop when k wraps.
  for (uint32_t k = 1; k <= n && k != 0; ++k) {
    std::fill(ns.begin(), ns.end(), 0);
    rc = ExecuteNVMeIDRequest(2, ns.data(), k);
    if (rc != 0) return rc;
    capacity += wire::getLe64(ns.data());
  }
  wire::putLe64(cmd.inventory + 8, capacity);
  return NVME_ORVO_SUCCESS;
}

// Copies vendor ids, serial and model number from the controller data, then the NVMe version from
// the registers. The 40 model bytes at 24 end where the serial begins, at 64. If the register dump
// fails, the first part is already in the record.
uint32_t CNVMeInterface::ExecuteDiscoveryData(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  std::vector<uint8_t> ctrl(kIdentifySize, 0);
  uint32_t rc = ExecuteNVMeIDRequest(1, ctrl.data(), 0);
  if (rc != 0) return rc;
  wire::putLe16(cmd.discovery + 4, wire::getLe16(ctrl.data() + 0));
  wire::putLe16(cmd.discovery + 0, wire::getLe16(ctrl.data() + 2));
  std::memcpy(cmd.discovery + 64, ctrl.data() + 4, 20);
  std::memcpy(cmd.discovery + 24, ctrl.data() + 24, 40);
  std::vector<uint8_t> regs(nvmecmd::kRegisterDumpSize, 0);
  uint32_t size = 0;
  rc = ReadNVMeDeviceRegs(regs.data(), regs.size(), size);
  if (rc != 0) return rc;
  // Bytes 8 to 11 hold the version register, lowest part first: 01 02 01 00 is version 1.2.1,
  // stored as minor field 21 and major 1.
  wire::putLe16(cmd.discovery + 16, nvmecmd::VersionMinorField(regs[9], regs[8]));
  wire::putLe16(cmd.discovery + 18, wire::getLe16(regs.data() + 10));
  return NVME_ORVO_SUCCESS;
}

// Any nonzero deviceStatus asks for online, 0 for offline; the rest of the block stays zero.
uint32_t CNVMeInterface::ExecuteChangeDeviceStatus(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  uint8_t io[kUsrIoSize] = {};
  return Nvme_Ioctl(handle_, cmd.deviceStatus != 0 ? kReqDeviceOnline : kReqDeviceOffline, io);
}

// Picks the handler by command code. Flush sends nothing and reports success, even with no open
// handle; an unknown code is a general failure.
uint32_t CNVMeInterface::ExecuteCommand(_OSV_NVME_COMMAND_SMART_VEC& cmd) {
  switch (cmd.commandCode) {
    case kCmdLogPage:
      return ExecuteNVMeGetLogPageRequest(cmd);
    case kCmdFlush:
      return NVME_ORVO_SUCCESS;
    case kCmdSecureErase:
      return ExecuteSecureErase(cmd.secureEraseSetting);
    case kCmdFirmwareUpdate:
      return ExecuteORVONVMeFWDownloadRequest(cmd);
    case kCmdDriveInformation:
      return ExecuteDriveInformation(cmd);
    case kCmdDiscoveryData:
      return ExecuteDiscoveryData(cmd);
    case kCmdChangeDeviceStatus:
      return ExecuteChangeDeviceStatus(cmd);
    default:
      return NVME_ORVO_GENERAL_FAILURE;
  }
}
