// SCSI transport: genscsi node discovery, adapter identification, the
// diagnostic-page exchange (pages 0xE0 / 0xE1), the 10-byte CDB path and the
// device handle managers.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "internal.h"

namespace hv {

namespace {
// Compares just the length of the text, so the blanks that pad an inquiry field do not matter.
bool prefix(const uint8_t* field, const char* text) { return std::memcmp(field, text, std::strlen(text)) == 0; }
}  // namespace

// Decides from a standard INQUIRY answer whether a node is a supported adapter. Vendor starts at
// byte 8 and product at byte 16.
bool identifyInquiry(const uint8_t* answer, size_t length) {
  uint8_t a[96] = {0};
  // The answer goes into a zeroed copy, so bytes that a short answer lacks compare as zero and
  // nothing is read past its end.
  if (answer) std::memcpy(a, answer, length < sizeof a ? length : sizeof a);
  const uint8_t* vendor = a + 8;
  const uint8_t* product = a + 16;
  if (prefix(vendor, "Havrest") &&
      (prefix(product, "f3b6-e7d3") || prefix(product, "48xx Config") || prefix(product, "47xx Config")))
    return true;
  // This product name is not specific enough alone, so three further marks are needed. An answer
  // of just 36 bytes fails here, because byte 37 then reads as 0.
  if (prefix(product, "Console") && (a[37] & 0x80) && std::memcmp(a + 40, "HVST", 4) == 0 && a[36] == 0) return true;
  return prefix(vendor, "Havrest") && prefix(product, "QB30xx Config");
}

// Adds the 60-byte header and rounds up to whole 4096-byte blocks: 0 and 4036 bytes of data both
// give 4096, 4037 gives 8192.
uint64_t pageSizeFor(uint64_t dataLength) { return (dataLength + 60 + 4095) / 4096 * 4096; }

// Lays out the request: 8 header bytes, the command at 8, zeros from 24, the length at 56 and the
// data at 60. The header's length has 16 bits, the one at 56 has 32.
void buildSendPage(uint8_t* page, uint64_t size, const uint8_t* cdb16, const void* data, uint64_t dataLength) {
  wire::Writer w(page, size);
  w.u8(0xE0).u8(0).be16(uint16_t(dataLength)).u8(4).u8(0).u8(dataLength ? 0x38 : 0).u8(0);
  w.bytes(cdb16, 16).zeros(32).le32(uint32_t(dataLength));
  if (dataLength && data) w.bytes(data, dataLength);
}

// Prepares the buffer that the reply will overwrite. Byte 0 matters before the reply too:
// sendAndReceive takes the page code it asks for from there.
void presetReceivePage(uint8_t* page, uint64_t size, uint64_t dataLength) {
  std::memset(page, 0, size);
  page[0] = 0xE1;
  wire::putBe16(page + 2, uint16_t(dataLength));
  page[5] = 20;
  page[24] = 1;  // a reply that does not reach byte 24 reads as failure
}

HV_STATUS readReceivePage(const uint8_t* page, uint64_t size, uint64_t received, void* out, uint64_t dataLength,
                          bool copy) {
  // The size is tested against 60 first, so the subtraction that follows cannot wrap around.
  if (!page || size < 60 || dataLength > size - 60) return HV_ERR_EXCHANGE;
  if (received < 25) return HV_ERR_EXCHANGE;  // the reply never reached its status byte
  // The data is copied whatever the status byte says, so a failing status can come with a changed
  // output buffer.
  if (copy && dataLength && out) std::memcpy(out, page + 60, dataLength);
  return page[24];
}

}  // namespace hv

extern "C" {

// ---------------- SG_IO ----------------

static bool deviceGone(int e) { return e == ENOTTY || e == EBADF || e == ENODEV || e == ENOENT || e == EBADFD; }

// Runs an ioctl with up to five tries. Errors that mean the device is gone end it at once, as
// another try could not help.
HV_STATUS VmwareFileHandle_passCommand(HV_FILE_HANDLE* handle, unsigned long request, void* arg) {
  if (!handle) return HV_ERR_EXCHANGE;
  int failures = 0;
  for (;;) {
    // Success is judged by errno and not by the return value, so a value left from an earlier call
    // must be cleared before each try.
    errno = 0;
    int rc = ::ioctl(handle->fd, request, arg);
    int e = errno;
    if (e == 0) return HV_STATUS(uint8_t(rc));
    if (deviceGone(e)) return HV_ERR_DEVICE_GONE;
    if (++failures >= 5) return HV_ERR_EXCHANGE;
  }
}

// Fills an SG_IO header. It stores pointers to the command, data and sense buffers and copies none
// of them, so they must stay alive until the ioctl has returned.
static void sgSetup(sg_io_hdr_t* h, uint8_t* cdb, uint8_t cdbLen, int dir, void* data, uint32_t len, uint8_t* sense,
                    uint8_t senseLen, unsigned timeoutMs) {
  std::memset(h, 0, sizeof *h);
  // Zeroed so that a nonzero first byte after the call can come only from the device's sense data.
  std::memset(sense, 0, senseLen);
  h->interface_id = 'S';
  h->dxfer_direction = dir;
  h->cmd_len = cdbLen;
  h->mx_sb_len = senseLen;
  h->dxfer_len = len;
  h->dxferp = data;
  h->cmdp = cdb;
  h->sbp = sense;
  h->timeout = timeoutMs;
}

// The ioctl can succeed while the command fails, so the device, host and driver status must all be
// zero as well.
static bool sgGood(const sg_io_hdr_t& h) { return h.status == 0 && h.host_status == 0 && h.driver_status == 0; }

// One try of a diagnostic command: the call and the SG_IO status bytes.
static bool diagTry(HV_FILE_HANDLE* handle, uint8_t* cdb, int dir, uint8_t* page, uint32_t length,
                    uint32_t* transferred = nullptr) {
  sg_io_hdr_t h;
  uint8_t sense[32];
  sgSetup(&h, cdb, 6, dir, page, length, sense, sizeof sense, 60000);
  bool ok = VmwareFileHandle_passCommand(handle, SG_IO, &h) == 0 && sgGood(h);
  // The residual is the part not transferred: 4096 with a residual of 4000 means 96 bytes arrived.
  // A residual that is not positive, or exceeds the length, counts as a full transfer.
  if (transferred) *transferred = h.resid > 0 && uint32_t(h.resid) <= length ? length - uint32_t(h.resid) : length;
  return ok;
}

// SEND DIAGNOSTIC has a 16-bit length field, stored high byte first, which is why lengths above
// 0xFFFF are refused. Returns 1 for success and 0 for failure.
int HVDiagnostic_send(HV_FILE_HANDLE* handle, uint8_t* page, uint32_t length) {
  if (!handle || !page || length > 0xFFFF) return 0;
  uint8_t cdb[6] = {0x1D, 0x00, 0x00, uint8_t(length >> 8), uint8_t(length), 0x00};
  return diagTry(handle, cdb, SG_DXFER_TO_DEV, page, length) ? 1 : 0;
}

// RECEIVE DIAGNOSTIC RESULTS with a fixed page code of 0xE0; the exchange in sendAndReceive uses
// the code in its receive page instead.
int HVDiagnostic_recev(HV_FILE_HANDLE* handle, uint8_t* page, uint32_t length) {
  if (!handle || !page || length > 0xFFFF) return 0;
  uint8_t cdb[6] = {0x1C, 0x00, 0xE0, uint8_t(length >> 8), uint8_t(length), 0x00};
  return diagTry(handle, cdb, SG_DXFER_FROM_DEV, page, length) ? 1 : 0;
}

// Sends the request once and then tries up to six times to fetch the reply. Only the fetch is
// repeated, so a slow reply does not make the adapter carry out the command twice.
static int sendAndReceive(HV_FILE_HANDLE* handle, uint8_t* sendPage, uint32_t sendLength, uint8_t* recvPage,
                          uint32_t recvLength, uint32_t* received) {
  *received = 0;
  if (!handle || !sendPage || !recvPage || sendLength > 0xFFFF || recvLength > 0xFFFF) return 0;
  if (!HVDiagnostic_send(handle, sendPage, sendLength)) return 0;
  // Keep the preset (status 1, lengths) so that each try starts from it.
  uint8_t preset[60];
  std::memcpy(preset, recvPage, recvLength < 60 ? recvLength : 60);
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (attempt) {
      // A failed try may have written part of a reply, so the buffer goes back to its preset
      // state: the saved first 60 bytes, then zeros.
      std::memset(recvPage, 0, recvLength);
      std::memcpy(recvPage, preset, recvLength < 60 ? recvLength : 60);
    }
    // The first try sets bit 0 of byte 1, which marks the page code as valid; the later tries ask
    // without it.
    uint8_t cdb[6] = {
        0x1C, uint8_t(attempt == 0 ? 0x01 : 0x00), recvPage[0], uint8_t(recvLength >> 8), uint8_t(recvLength), 0x00};
    if (diagTry(handle, cdb, SG_DXFER_FROM_DEV, recvPage, recvLength, received)) return 1;
  }
  return 0;
}

int HVDiagnostic_sendAndRecev(HV_FILE_HANDLE* handle, uint8_t* sendPage, uint32_t sendLength, uint8_t* recvPage,
                              uint32_t recvLength) {
  uint32_t received;
  return sendAndReceive(handle, sendPage, sendLength, recvPage, recvLength, &received);
}

// One complete command exchange: wrap command and data in a send page, preset the receive page,
// exchange the two, then take status and data out of the reply. A length of 0 may come with null
// data.
HV_STATUS ATAPIDiag(HV_FILE_HANDLE* handle, const uint8_t* cdb16, void* data, uint64_t length, uint8_t direction) {
  if (!handle || !cdb16) return HV_ERR_EXCHANGE;
  if (length > HV_MAX_EXCHANGE_DATA) return HV_ERR_EXCHANGE;  // refused before anything is sent
  if (length && !data) return HV_ERR_EXCHANGE;
  // sendAndReceive takes at most 0xFFFF bytes, so the largest page that passes is 61440, with room
  // for 61380 bytes of data.
  uint64_t size = hv::pageSizeFor(length);
  uint8_t* send = static_cast<uint8_t*>(std::calloc(1, size));
  uint8_t* recv = static_cast<uint8_t*>(std::calloc(1, size));
  // Stays in force if an allocation or the exchange fails; only a reply that was read replaces it.
  HV_STATUS status = HV_ERR_EXCHANGE;
  if (send && recv) {
    hv::buildSendPage(send, size, cdb16, data, length);
    hv::presetReceivePage(recv, size, length);
    uint32_t received = 0;
    if (sendAndReceive(handle, send, uint32_t(size), recv, uint32_t(size), &received))
      status = hv::readReceivePage(recv, size, received, data, length, direction != 0);
  }
  // Both buffers are released on success and failure alike, and a failed allocation is passed with
  // size 0.
  hv::wipeFree(send, send ? size : 0);
  hv::wipeFree(recv, recv ? size : 0);
  return status;
}

HV_STATUS ATAPIFileHandle_process(HV_FILE_HANDLE* handle, const uint8_t* cdb16, void* data, uint64_t length,
                                  uint8_t direction) {
  return ATAPIDiag(handle, cdb16, data, length, direction);
}

// Sends a 10-byte command directly, without diagnostic pages. The length must fit the 32-bit field
// of the SG_IO header.
HV_STATUS VmwareSCSIFileHandle_process(HV_FILE_HANDLE* handle, const uint8_t* cdb10, void* data, uint64_t length,
                                       uint8_t direction) {
  if (!handle || !cdb10 || length > UINT_MAX || (length && !data)) return HV_ERR_EXCHANGE;
  uint8_t cdb[10];
  std::memcpy(cdb, cdb10, 10);
  sg_io_hdr_t h;
  uint8_t sense[32];
  // Direction 1 reads from the device; any other value is treated as a write.
  sgSetup(&h, cdb, 10, direction == 1 ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV, data, uint32_t(length), sense,
          sizeof sense, 60000);
  HV_STATUS status = VmwareFileHandle_passCommand(handle, SG_IO, &h);
  // Sense data takes precedence over the call's own status: a first byte of 0x70 is returned as
  // 112.
  if (sense[0] != 0) status = sense[0];
  return status;
}

// Returns 0 for success and 1 for failure, the reverse of the HVDiagnostic calls. The reply buffer
// must have 255 bytes, the length given in the command. There is one try, and success means that
// the ioctl itself succeeded.
int SendInquiryCommand(int fd, uint8_t reply[255], uint8_t sense[4]) {
  if (!reply || !sense) return 1;
  uint8_t cdb[6] = {0x12, 0, 0, 0, 0xFF, 0};
  sg_io_hdr_t h;
  std::memset(reply, 0, 255);
  sgSetup(&h, cdb, 6, SG_DXFER_FROM_DEV, reply, 255, sense, 4, 20000);
  return ::ioctl(fd, SG_IO, &h) == 0 ? 0 : 1;
}

int SendCommand(int, const uint8_t*, uint32_t) { return 0; }
// Stamps the page with the same code and byte 4 as buildSendPage. The descriptor is not used, so
// nothing is sent.
int inter_Send_Diag(int, uint8_t* page, uint32_t length) {
  if (page && length >= 8) {
    page[0] = 0xE0;
    page[4] = 4;
  }
  return 0;
}
// The counterpart for receiving: sets the code and byte 5 as presetReceivePage does, without
// reading anything.
int inter_Recv_Res(int, uint8_t* page, uint32_t length) {
  if (page && length >= 8) {
    page[0] = 0xE1;
    page[5] = 20;
  }
  return 0;
}

void dump_mem(const void* buffer, uint32_t length) {
  // Each byte takes three characters, so 16 bytes and the terminator fill exactly 49.
  char line[3 * 16 + 1];
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; p && i < length; i += 16) {
    size_t at = 0;
    for (uint32_t j = i; j < length && j < i + 16; ++j)
      at += size_t(std::snprintf(line + at, sizeof line - at, "%02x ", p[j]));
    (void)line;  // formatted and discarded
  }
}

// ---------------- file handles ----------------

static int nullIdentify(HV_FILE_HANDLE*) { return 0; }
// Lets callers use an empty slot like any other handle: the command is answered with an error,
// with no null test needed.
static HV_STATUS nullProcess(HV_FILE_HANDLE*, const uint8_t*, void*, uint64_t, uint8_t) { return HV_ERR_NO_ADAPTER; }
// Does nothing, because the null handle is a static object and must not be freed.
static void nullDestroy(HV_FILE_HANDLE*) {}
static uint8_t order255(HV_FILE_HANDLE*) { return 255; }

// One shared handle stands for "no device". Managers recognise it by its address when they release
// their slots.
HV_FILE_HANDLE* DefaultFileHandleClass(void) {
  static HV_FILE_HANDLE nullHandle = {-1, nullIdentify, nullProcess, nullDestroy, order255};
  return &nullHandle;
}

// Sends an INQUIRY and lets identifyInquiry judge the answer. The buffer starts zeroed, so an
// empty answer matches no product.
int VmwareATAPIDeviceFileHandle_identify(HV_FILE_HANDLE* handle) {
  if (!handle) return 0;
  uint8_t answer[255] = {0};
  uint8_t cdb[6] = {0x12, 0, 0, 0, 0xFF, 0};
  uint8_t sense[32];
  sg_io_hdr_t h;
  sgSetup(&h, cdb, 6, SG_DXFER_FROM_DEV, answer, sizeof answer, sense, sizeof sense, 20000);
  if (VmwareFileHandle_passCommand(handle, SG_IO, &h) != 0) return 0;
  size_t got = sizeof answer;
  // Bytes the device did not deliver are taken off: a residual of 159 leaves 96, which is also the
  // most that identifyInquiry looks at.
  if (h.resid > 0 && size_t(h.resid) <= got) got -= size_t(h.resid);
  return hv::identifyInquiry(answer, got < 96 ? got : 96) ? 1 : 0;
}

static void deviceDestroy(HV_FILE_HANDLE* handle) {
  if (!handle) return;
  if (handle->fd > 0) ::close(handle->fd);
  std::free(handle);
}

// The handle takes over the descriptor and closes it in its destructor. If null is returned, the
// descriptor still belongs to the caller, who must close it.
HV_FILE_HANDLE* VmwareATAPIDeviceFileHandle(int fd) {
  HV_FILE_HANDLE* h = static_cast<HV_FILE_HANDLE*>(std::calloc(1, sizeof(HV_FILE_HANDLE)));
  if (!h) return nullptr;
  h->fd = fd;
  h->identify = VmwareATAPIDeviceFileHandle_identify;
  h->process = ATAPIFileHandle_process;
  h->destructor = deviceDestroy;
  h->getOrder = order255;
  return h;
}

static int scsiIdentify(HV_FILE_HANDLE*) { return 1; }
static void scsiDestroy(HV_FILE_HANDLE* handle) { std::free(handle); }

// Unlike the ATAPI handle, this one does not own its descriptor: the destructor frees the memory
// and leaves the descriptor open for the caller to close.
HV_FILE_HANDLE* SCSIFileHandleClass(int fd) {
  HV_FILE_HANDLE* h = static_cast<HV_FILE_HANDLE*>(std::calloc(1, sizeof(HV_FILE_HANDLE)));
  if (!h) return nullptr;
  h->fd = fd;
  h->identify = scsiIdentify;
  h->process = VmwareSCSIFileHandle_process;
  h->destructor = scsiDestroy;
  h->getOrder = order255;
  return h;
}

// ---------------- scanner ----------------

void VmwareATAPIScanner_scan(HV_SCANNER* scanner) {
  if (!scanner || !scanner->manager) return;
  HV_DEVICE_HANDLE_MANAGEMENT* m = scanner->manager;
  // Without this directory the scan ends quietly and registers nothing.
  DIR* dir = ::opendir(HV_GENSCSI_DIR);
  if (!dir) return;
  while (struct dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    char path[PATH_MAX];
    // snprintf returns the length it needed, so a result as large as the buffer means a cut path,
    // which could name a different node.
    if (std::snprintf(path, sizeof path, "%s/%s", HV_GENSCSI_DIR, e->d_name) >= int(sizeof path)) continue;
    char target[8];
    // readlink succeeds on symbolic links alone, and the target text is not used, so 8 bytes are
    // enough.
    if (::readlink(path, target, sizeof target) >= 0) continue;  // never open a link
    int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;  // one node that cannot be opened is skipped
    HV_FILE_HANDLE* h = VmwareATAPIDeviceFileHandle(fd);
    if (!h) {
      ::close(fd);
      continue;
    }
    // A registered handle belongs to the manager from here on. One that is not an adapter, or
    // finds the table full, is destroyed at once, which also closes its node.
    if (!h->identify(h) || !m->registerFileHandle(m, h)) h->destructor(h);
  }
  ::closedir(dir);
}

static void scannerDestroy(HV_SCANNER* s) { std::free(s); }

// The scanner keeps a plain pointer back to its manager to register what it finds; the manager
// owns the scanner and destroys it.
HV_SCANNER* ScannerClass(HV_DEVICE_HANDLE_MANAGEMENT* manager) {
  HV_SCANNER* s = static_cast<HV_SCANNER*>(std::calloc(1, sizeof(HV_SCANNER)));
  if (!s) return nullptr;
  s->manager = manager;
  s->scan = VmwareATAPIScanner_scan;
  s->destructor = scannerDestroy;
  return s;
}

// ---------------- handle managers ----------------

static HV_DEVICE_HANDLE_MANAGEMENT* inter_dhm;
// Unlike inter_dhm, this manager has no scanner, so its handles come in through
// registerFileHandle.
static HV_DEVICE_HANDLE_MANAGEMENT* inter_edhm;

static void mgrReleaseAll(HV_DEVICE_HANDLE_MANAGEMENT* m) {
  if (!m) return;
  for (unsigned i = 0; i < m->count && i < HV_MAX_HANDLES; ++i) {
    HV_FILE_HANDLE* old = m->handles[i];
    // The slot is reset before the handle is destroyed, so the table does not point at freed
    // memory at any moment.
    m->handles[i] = m->nullHandle;
    if (old && old != m->nullHandle) old->destructor(old);
  }
  m->count = 0;
}

// An index past the table gives the null handle, and so does an unused slot, because makeManager
// fills the slots with it.
static HV_FILE_HANDLE* mgrGetHandle(HV_DEVICE_HANDLE_MANAGEMENT* m, uint32_t index) {
  if (!m) return DefaultFileHandleClass();
  if (index >= HV_MAX_HANDLES) return m->nullHandle;
  return m->handles[index];
}

// A scan appends to the table. Without releaseAll before it, a second scan would register the same
// nodes again.
static void mgrScan(HV_DEVICE_HANDLE_MANAGEMENT* m) {
  if (m && m->scanner) m->scanner->scan(m->scanner);
}
static void mgrNoScan(HV_DEVICE_HANDLE_MANAGEMENT*) {}

// Returns 0 when the table is full, and the handle then still belongs to the caller.
static int mgrRegister(HV_DEVICE_HANDLE_MANAGEMENT* m, HV_FILE_HANDLE* h) {
  if (!m || !h || m->count >= HV_MAX_HANDLES) return 0;
  m->handles[m->count++] = h;
  return 1;
}

static uint8_t mgrCount(HV_DEVICE_HANDLE_MANAGEMENT* m) { return m ? m->count : 0; }

static void mgrDestroy(HV_DEVICE_HANDLE_MANAGEMENT* m) {
  if (!m) return;
  // Handles are released here for the inter_edhm manager only; for the other one, releaseAll has
  // to be called first, or its handles stay open.
  if (m == inter_edhm) {
    mgrReleaseAll(m);
    inter_edhm = nullptr;
  }
  // Clearing the static pointer makes the next factory call build a new manager instead of
  // returning the freed one.
  if (m == inter_dhm) inter_dhm = nullptr;
  if (m->scanner) m->scanner->destructor(m->scanner);
  if (m->nullHandle) m->nullHandle->destructor(m->nullHandle);
  std::free(m);
}

// Builds either kind of manager; the flag decides whether it gets a scanner.
static HV_DEVICE_HANDLE_MANAGEMENT* makeManager(bool withScanner) {
  HV_DEVICE_HANDLE_MANAGEMENT* m =
      static_cast<HV_DEVICE_HANDLE_MANAGEMENT*>(std::calloc(1, sizeof(HV_DEVICE_HANDLE_MANAGEMENT)));
  if (!m) return nullptr;
  m->nullHandle = DefaultFileHandleClass();
  for (auto& h : m->handles) h = m->nullHandle;
  m->releaseAll = mgrReleaseAll;
  m->getFileHandle = mgrGetHandle;
  // Both kinds have a scan function, so callers can call it without asking which kind they hold.
  m->scan = withScanner ? mgrScan : mgrNoScan;
  m->registerFileHandle = mgrRegister;
  m->destructor = mgrDestroy;
  m->getCount = mgrCount;
  if (withScanner) {
    m->scanner = ScannerClass(m);
    // A manager that should scan but has no scanner is not handed out; it is freed and null is
    // returned.
    if (!m->scanner) {
      std::free(m);
      return nullptr;
    }
  }
  return m;
}

// Created on first use and shared afterwards. If creation fails, the pointer stays null and the
// next call tries again.
HV_DEVICE_HANDLE_MANAGEMENT* DeviceHandleManagementClass(void) {
  if (!inter_dhm) inter_dhm = makeManager(true);
  return inter_dhm;
}

HV_DEVICE_HANDLE_MANAGEMENT* EDeviceHandleManagementClass(void) {
  if (!inter_edhm) inter_edhm = makeManager(false);
  return inter_edhm;
}

// ---------------- keyed SCSI handle list (no handles on this platform) ----------------

HV_FILE_HANDLE* createSCSIHandle(HV_SCSI_HANDLE_LIST*, uint8_t, uint8_t) { return nullptr; }
// The count rises only when a handle was created; createSCSIHandle returns null, so it stays as it
// is.
static void scsiListRegister(HV_SCSI_HANDLE_LIST* self, uint8_t adapter, uint8_t device) {
  if (self && createSCSIHandle(self, adapter, device)) ++self->count;
}
// Returns null and not the null handle that mgrGetHandle gives, so callers must test the result.
static HV_FILE_HANDLE* scsiListGet(HV_SCSI_HANDLE_LIST*, uint8_t, uint8_t) { return nullptr; }
static void scsiListDestroy(HV_SCSI_HANDLE_LIST* self) { std::free(self); }

// Each call makes a new list, owned by the caller and freed through its destructor. This is not a
// shared instance like the two managers above.
HV_SCSI_HANDLE_LIST* SCSIDeviceHandleManagementClass(void) {
  HV_SCSI_HANDLE_LIST* l = static_cast<HV_SCSI_HANDLE_LIST*>(std::calloc(1, sizeof(HV_SCSI_HANDLE_LIST)));
  if (!l) return nullptr;
  l->createSCSIHandle = createSCSIHandle;
  l->registerHandle = scsiListRegister;
  l->getHandle = scsiListGet;
  l->destructor = scsiListDestroy;
  return l;
}

}  // extern "C"
