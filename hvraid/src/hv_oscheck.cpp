// OS boot-disk guard and OS device lists (classes with virtual operations).
//
// The boot disk is found through the ESXi programs (started with an argument
// vector, their output read through a pipe), its serial read with a unit
// serial page INQUIRY, and matched with the serials the adapters report.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hvraid_oscheck.h"
#include "internal.h"

extern char** environ;

namespace hv {

// Runs path with one argument and collects its standard output, up to limit bytes. Returns the
// exit code, or -1 if the program could not be started or was ended by a signal.
int runProgram(const char* path, const char* arg, std::string* out, size_t limit) {
  out->clear();
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the program; the copy made on descriptor 1 does not
  // inherit the flag and stays open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char* argv[] = {const_cast<char*>(path), const_cast<char*>(arg), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, path, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  char buf[4096];
  // Ends at end of file, which comes only because the parent has closed its own write end above;
  // otherwise read would block forever.
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output beyond the limit is read and dropped, so the program never blocks on a full pipe.
    if (out->size() < limit) out->append(buf, std::min(size_t(n), limit - out->size()));
  }
  ::close(fds[0]);
  int status = 0;
  // Collects the child so it does not remain a zombie; a signal only restarts the wait.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Enough pages to cover all 65536 16-bit ids: 128 per page gives 512, and 100 gives 656. It bounds
// pageWalk.
unsigned maxPages(uint32_t perPage) { return perPage ? (65536 + perPage - 1) / perPage : 1; }

// Takes the first line, or the whole text if there is no line break, cut to 255 characters.
std::string bootUuid(const std::string& infoOutput) {
  std::string uuid = infoOutput.substr(0, infoOutput.find('\n'));
  if (uuid.size() > 255) uuid.resize(255);
  return uuid;
}

// Uses the first line of map that contains uuid and returns its first field up to the colon:
// "naa.50:3 ..." gives "naa.50". An empty uuid is refused because it would be found in every line.
std::string bootDevice(const std::string& uuid, const std::string& map) {
  if (uuid.empty()) return std::string();
  size_t at = 0;
  while (at < map.size()) {
    size_t end = map.find('\n', at);
    std::string line = map.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? map.size() : end + 1;
    if (line.find(uuid) == std::string::npos) continue;
    size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    std::string field = line.substr(b, line.find_first_of(" \t", b) - b);
    std::string device = field.substr(0, field.find(':'));
    // a device name, never a path of its own
    if (device.find('/') != std::string::npos || device == "." || device == "..") return std::string();
    return device;
  }
  return std::string();
}

// Reads a unit serial page: code 0x80 in byte 1, length in byte 3, text from byte 4. raw keeps
// leading blanks, serial drops them. Returns the length of serial, or -1 for a page that does not
// qualify.
int serialFromPage(const uint8_t* page, size_t length, char raw[81], char serial[33]) {
  raw[0] = serial[0] = 0;
  if (!page || length < 4 || page[1] != 0x80 || page[3] < 1) return -1;
  // A stated length of 32 or more takes 33 characters, still within raw; the next line cuts this
  // to the bytes really received.
  size_t n = page[3] < 32 ? page[3] : 33;
  if (n > length - 4) n = length - 4;
  std::memcpy(raw, page + 4, n);
  raw[n] = 0;
  size_t rawLen = std::strlen(raw);
  size_t blanks = 0;
  while (blanks < rawLen && raw[blanks] == ' ') ++blanks;
  // length = max(0, min(32, raw length) - leading blanks)
  size_t capped = rawLen < 32 ? rawLen : 32;
  // The cap applies before the blanks are dropped: 33 characters with 2 leading blanks leave 32 -
  // 2 = 30, not 31.
  size_t len = capped > blanks ? capped - blanks : 0;
  std::memcpy(serial, raw + blanks, len);
  serial[len] = 0;
  return int(len);
}

}  // namespace hv

namespace {

std::vector<uint8_t> byId(uint32_t entrySize, uint16_t id) { return hv::byIdList(entrySize, id); }
// The reply header holds the number of entries in bytes 6 and 7; a successful call may still
// return none.
bool gotOne(HV_STATUS st, const std::vector<uint8_t>& b) { return st == HV_OK && wire::getLe16(&b[6]) >= 1; }

// Exists between OSCheckManagement_init and OSCheckManagement_finally; outside that span the
// checks return 1.
SystemDiskScanner* g_scanner = nullptr;

struct Node {
  DeviceList* list;
  Node* next;
};
// Owns its nodes and their lists. ready separates "no adapter added yet" from "this adapter has no
// list", which maps() answers differently.
struct Chain {
  Node* head = nullptr;
  bool ready = false;
  DeviceList* find(uint8_t adapter) {
    for (Node* n = head; n; n = n->next)
      if (n->list->adapter() == adapter) return n->list;
    return nullptr;
  }
  void append(DeviceList* l) {
    Node** at = &head;
    while (*at) at = &(*at)->next;
    *at = new Node{l, nullptr};
  }
  void clear() {
    while (head) {
      Node* n = head;
      head = n->next;
      delete n->list;
      delete n;
    }
    ready = false;
  }
};
Chain g_vdChain, g_pdChain;

template <typename Id>
bool matchesAny(const Id& id, const std::vector<SystemDisk*>& disks) {
  for (const SystemDisk* d : disks)
    if (id.equal(d)) return true;
  return false;
}

}  // namespace

// ---------------- serial query ----------------

namespace {

// INQUIRY of the unit serial page over SG_IO: 0, or 162 when it fails.
uint8_t readSerialPage(int fd, char raw[81], char serial[33]) {
  raw[0] = serial[0] = 0;
  uint8_t page[252] = {0};
  // INQUIRY with the vital product data bit set, page 0x80, allocation length 0x00FC = 252, which
  // must match the size of page.
  uint8_t cdb[6] = {0x12, 0x01, 0x80, 0x00, 0xFC, 0x00};
  uint8_t sense[32] = {0};
  sg_io_hdr_t h;
  std::memset(&h, 0, sizeof h);
  h.interface_id = 'S';
  h.dxfer_direction = SG_DXFER_FROM_DEV;
  h.cmd_len = 6;
  h.mx_sb_len = sizeof sense;
  h.dxfer_len = sizeof page;
  h.dxferp = page;
  h.cmdp = cdb;
  h.sbp = sense;
  h.timeout = 60000;
  // A successful ioctl only says that the request was processed; the device, host and driver
  // statuses tell whether the command worked.
  if (::ioctl(fd, SG_IO, &h) != 0 || h.status != 0 || h.host_status != 0 || h.driver_status != 0) return 162;
  // resid is the part not transferred: 240 leaves 12 valid bytes. A value outside 1 to 252 is
  // taken as nothing missing.
  size_t got = sizeof page - (h.resid > 0 && size_t(h.resid) <= sizeof page ? size_t(h.resid) : 0);
  return hv::serialFromPage(page, got, raw, serial) < 0 ? 162 : 0;
}

}  // namespace

// Gives the serial with its leading blanks, cut to rawSize. On failure raw becomes an empty string
// and 162 is returned.
extern "C" uint8_t get_serial_num_of_SATA_SAS_disk(int fd, char* raw, uint32_t rawSize) {
  if (!raw || rawSize == 0) return 162;
  char full[81], serial[33];
  uint8_t st = readSerialPage(fd, full, serial);
  std::snprintf(raw, rawSize, "%s", st == 0 ? full : "");
  return st;
}

// ---------------- system disks ----------------

SystemDisk::SystemDisk(const char* path, const char* serial, const char* original) {
  std::snprintf(path_, sizeof path_, "%s", path ? path : "");
  std::snprintf(serial_, sizeof serial_, "%s", serial ? serial : "");
  std::snprintf(original_, sizeof original_, "%s", original ? original : "");
}

VmwareSystemDiskCreator::VmwareSystemDiskCreator(const char* path) {
  fd_ = path ? ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd_ >= 0) QuerySerialNumber();
}

VmwareSystemDiskCreator::~VmwareSystemDiskCreator() {
  if (fd_ >= 0) ::close(fd_);
}

// ret_ is stricter than the returned status: a disk that answers with a blank serial gives 0 here
// but ret_ stays 0.
uint8_t VmwareSystemDiskCreator::QuerySerialNumber() {
  uint8_t st = readSerialPage(fd_, original_, serial_);
  ret_ = st == 0 && serial_[0] ? 1 : 0;
  return st;
}

// Returns null when the device cannot be opened, does not answer or has a blank serial. The caller
// owns the result.
SystemDisk* SystemDiskCreator(const char* path) {
  VmwareSystemDiskCreator c(path);
  if (!c.getRet()) return nullptr;
  return new SystemDisk(path, c.getSerialNumber(), c.getOriginalNumber());
}

SystemDiskScanner::~SystemDiskScanner() { clearList(); }

void SystemDiskScanner::clearList() {
  for (SystemDisk* d : list_) delete d;
  list_.clear();
}

// Adds to the list without clearing it; OSCheckManagement_init makes a new scanner for each scan.
void VmwareSystemDiskScanner::scan() { scanEsxiOsDisk(); }

void VmwareSystemDiskScanner::addSystemDisk(const char* path) {
  if (SystemDisk* d = SystemDiskCreator(path)) list_.push_back(d);
}

// Goes from boot UUID to device name to device path, then reads the serial. A step that fails ends
// the scan and leaves the list as it was.
void VmwareSystemDiskScanner::scanEsxiOsDisk() {
  std::string info, map;
  if (hv::runProgram(HVRAID_ESXI_PROGRAM_DIR "/esxcfg-info", "-b", &info, 1 << 20) != 0) return;
  if (hv::bootUuid(info).empty()) return;
  if (hv::runProgram(HVRAID_ESXI_PROGRAM_DIR "/esxcfg-scsidevs", "-f", &map, 1 << 22) != 0) return;
  std::string device = hv::bootDevice(hv::bootUuid(info), map);
  if (!device.empty()) addSystemDisk((std::string(HV_DISKS_DIR "/") + device).c_str());
}

SystemDiskScanner* getSystemDiskScannerInstance() { return new VmwareSystemDiskScanner(); }

SystemDiskList::~SystemDiskList() { release(); }

void SystemDiskList::release() {
  for (SystemDisk* d : list_) delete d;
  list_.clear();
}

// Rebuilds the list, so SystemDisk pointers taken from it earlier are no longer valid. Names are
// collected first and the directory is closed before any disk is opened.
void SystemDiskList::scan() {
  release();
  DIR* dir = ::opendir(HV_DISKS_DIR);
  if (!dir) return;
  std::vector<std::string> paths;
  while (struct dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::string p = std::string(HV_DISKS_DIR "/") + e->d_name;
    if (p.find(':') != std::string::npos) continue;  // partitions
    size_t v = p.find("vml");
    // Skips names in which something follows "vml"; "naa.50" is kept, "vml.01" is not.
    if (v != std::string::npos && v + 3 < p.size()) continue;
    paths.push_back(p);
  }
  ::closedir(dir);
  for (const std::string& p : paths)
    if (SystemDisk* d = SystemDiskCreator(p.c_str())) {
      if (d->getSerialNumber()[0])
        list_.push_back(d);
      else
        delete d;
    }
}

extern "C" {
// Shared by the device lists of all adapters; a Search uses its disks only during the call and
// copies what it keeps.
SystemDiskList sysList;
}

// ---------------- identifications ----------------

DriveIdentification::~DriveIdentification() {}

namespace {

// Returns a view into s, so s must outlive it. Inner blanks stay: "  AB 1 " becomes "AB 1".
std::string_view withoutBlanks(const char* s) {
  std::string_view v(s);
  size_t b = v.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string_view();
  return v.substr(b, v.find_last_not_of(' ') - b + 1);
}

}  // namespace

// Serials are compared without their blank padding on either side: devices
// and adapters pad (and justify) the same serial differently. The adapter's
// serial is a prefix of the device's only where it may have been cut: its
// 20-byte field is full up to the last byte, or it is derived from a longer
// identity (a virtual disk's GUID).
bool DriveIdentification::equal(const SystemDisk* d) const {
  std::string_view own = withoutBlanks(serial_);
  if (own.empty() || !d) return false;  // an empty serial matches nothing
  size_t field = std::strlen(serial_);
  // own is not empty here, so field is at least 1 and field - 1 is a valid index.
  bool cut = cut_ || (field == sizeof serial_ - 1 && serial_[field - 1] != ' ');
  // Either form may match, the one with leading blanks kept or the trimmed one; their lengths are
  // capped differently.
  for (const char* reported : {d->getOriginalNumber(), d->getSerialNumber()}) {
    std::string_view os = withoutBlanks(reported);
    if (os == own || (cut && os.substr(0, own.size()) == own)) return true;
  }
  return false;
}

HDIdentification::HDIdentification(const uint8_t* hd) {
  if (hd) std::memcpy(serial_, hd + 116, 20);
  serial_[20] = 0;
}

VDIdentification::VDIdentification(const uint8_t* ld) {
  if (!ld) return;
  // Type 11 needs extra adapter reads to find a member disk's serial; other virtual disks derive
  // theirs from the entry alone.
  if (ld[6] == 11)
    GetSerialNumOfSafeModeVD(ld);
  else
    GUIDtoSerial(ld);
}

void VDIdentification::GUIDtoSerial(const uint8_t* ld) {
  static const char hex[] = "0123456789abcdef";
  for (int i = 0; i < 8; ++i) {
    // The low half of each byte comes first: 0x5A is written as "a5". Eight bytes give 16 digits.
    serial_[2 * i] = hex[ld[9 + i] & 15];
    serial_[2 * i + 1] = hex[ld[9 + i] >> 4];
  }
  serial_[16] = 0;
  cut_ = true;
}

// Follows the virtual disk's blocks to their physical disks and takes the serial of the first one
// whose byte 184 is 0. If a read fails or no disk qualifies, the serial stays empty and equal()
// matches nothing.
void VDIdentification::GetSerialNumOfSafeModeVD(const uint8_t* ld) {
  serial_[0] = 0;
  cut_ = false;
  uint8_t adapter = ld[18];
  unsigned blocks = ld[19] ? ld[19] : 16;
  // 128 ids of two bytes from offset 48 end at 304, within the 312-byte entry.
  if (blocks > 128) blocks = 128;
  std::vector<uint16_t> disks;
  for (unsigned i = 0; i < blocks; ++i) {
    uint16_t id = wire::getLe16(ld + 48 + 2 * i);
    if (id == 0xFFFF) continue;
    std::vector<uint8_t> b = byId(32, id);
    if (!gotOne(HV_BLK_GetInfo(adapter, b.data()), b)) return;
    disks.push_back(wire::getLe16(&b[16 + 2]));
  }
  // Byte 7 of the entry limits how many of the collected disks are looked at.
  size_t use = ld[7] < disks.size() ? ld[7] : disks.size();
  std::vector<uint8_t> hd(16 + 248);
  for (size_t i = 0; i < use; ++i) {
    if (hv::readDiskById(adapter, disks[i], hd.data(), true) != HV_OK) return;
    if (hd[16 + 184] == 0) {
      std::memcpy(serial_, &hd[16 + 116], 20);
      serial_[20] = 0;
      return;
    }
  }
}

// ---------------- device lists ----------------

DeviceList::~DeviceList() {}

// An entry is a little-endian id followed by a path of at most 128 characters and its terminator.
// Returns false once the list is full.
bool DeviceList::add(uint16_t id, const char* path) {
  if (count_ >= HV_DEVICE_LIST_ENTRIES) return false;
  uint8_t* e = entries_ + size_t(count_) * HV_DEVICE_LIST_ENTRY;
  std::memset(e, 0, HV_DEVICE_LIST_ENTRY);
  wire::putLe16(e, id);
  std::snprintf(reinterpret_cast<char*>(e + 2), 129, "%s", path);
  ++count_;
  return true;
}

namespace hv {

// Byte 106 of the adapter info gives the page size in KiB. With 32 KiB and 248-byte entries,
// (32768 - 16) / 248 = 132. whenFixed applies when the info cannot be read or states no size.
uint32_t entriesPerPage(uint8_t adapter, uint32_t entry, uint32_t whenFixed) {
  AdapterFacts f;
  if (readAdapterInfo(adapter, &f) != HV_OK || f.count != 1) return whenFixed;
  uint32_t page = uint32_t(wire::getLe16(f.info + 106)) * 1024;
  if (page == 0) return whenFixed;
  return page > 16 + entry ? (page - 16) / entry : 1;
}

// Reads a list page by page and hands each entry to each(), which returns false to stop early.
// Early stop and normal end both give HV_OK; a failed read gives its own status, after earlier
// entries were already handed out.
HV_STATUS pageWalk(uint32_t entry, uint32_t per, const std::function<HV_STATUS(uint8_t*)>& read,
                   const std::function<bool(uint8_t*)>& each) {
  uint32_t start = 0;
  for (unsigned page = 0; page < maxPages(per); ++page) {
    std::vector<uint8_t> l(16 + size_t(per) * entry, 0);
    l[1] = 1;
    wire::putLe16(&l[2], uint16_t(start));
    wire::putLe16(&l[4], uint16_t(per));
    // Preset to the end mark, so a read that leaves the next id untouched ends the walk after this
    // page.
    wire::putLe16(&l[8], 0xFFFF);
    HV_STATUS st = read(l.data());
    if (st != HV_OK) return st;
    uint32_t got = wire::getLe16(&l[6]);
    // The buffer has room for per entries only, whatever count the reply states.
    if (got > per) got = per;
    for (uint32_t i = 0; i < got; ++i)
      if (!each(&l[16 + size_t(i) * entry])) return HV_OK;
    uint32_t next = wire::getLe16(&l[8]);
    // The next id must grow; one that repeats or goes back would read the same pages again.
    if (next >= 0xFFFF || next <= start) return HV_OK;
    start = next;
  }
  return HV_OK;
}

}  // namespace hv

void PDList::Search(SystemDiskList& disks) {
  count_ = 0;
  uint8_t adapter = adapter_;
  hv::pageWalk(
      248, hv::entriesPerPage(adapter, 248, 128),
      [adapter](uint8_t* l) {
        // The request header is saved because the first call may have changed it before failing;
        // the fallback call needs it as pageWalk built it.
        std::vector<uint8_t> keep(l, l + 16);
        HV_STATUS st = HV_PD_GetHDInfo_Ext(adapter, l);
        if (st != HV_OK) {
          std::memcpy(l, keep.data(), 16);
          st = HV_PD_GetHDInfo(adapter, l);
        }
        return st;
      },
      [&](uint8_t* hd) {
        HDIdentification id(hd);
        // The first matching OS disk wins, so a physical disk gets at most one entry.
        for (SystemDisk* d : disks.getList())
          if (id.equal(d)) {
            add(wire::getLe16(hd + 36), d->getMagic());
            break;
          }
        return true;
      });
}

// Works like the physical disk search, with 312-byte entries whose id is at offset 0.
void VDList::Search(SystemDiskList& disks) {
  count_ = 0;
  uint8_t adapter = adapter_;
  hv::pageWalk(
      312, hv::entriesPerPage(adapter, 312, 32), [adapter](uint8_t* l) { return HV_LD_GetInfo(adapter, l); },
      [&](uint8_t* ld) {
        VDIdentification id(ld);
        for (SystemDisk* d : disks.getList())
          if (id.equal(d)) {
            add(wire::getLe16(ld), d->getMagic());
            break;
          }
        return true;
      });
}

extern "C" {

// Only registers the lists; they are searched when DeviceListMNT_HDChange or
// DeviceListMNT_VDChange is called. Without a virtual disk list, the virtual disk calls for this
// adapter find nothing.
void DeviceListMNT_addAdapter(HV_ADAPTER* adapter) {
  if (!adapter || !adapter->info) return;
  sysList.scan();
  if (adapter->info[93] != 0) g_vdChain.append(new VDList(adapter->number));
  g_pdChain.append(new PDList(adapter->number));
  g_vdChain.ready = true;
  g_pdChain.ready = true;
}

// The OS disks are scanned again first, since Search matches against sysList and a change may have
// added or removed devices.
static void change(Chain& c, uint8_t adapter) {
  if (!c.ready) return;
  DeviceList* l = c.find(adapter);
  if (!l) return;
  sysList.scan();
  l->Search(sysList);
}

void DeviceListMNT_HDChange(uint8_t adapter) { change(g_pdChain, adapter); }
void DeviceListMNT_VDChange(uint8_t adapter) { change(g_vdChain, adapter); }

// entries may be null to ask for the count alone; otherwise it needs room for
// HV_DEVICE_LIST_ENTRIES entries. Before any adapter is added the call returns 0 and leaves count
// unwritten.
static HV_STATUS maps(Chain& c, HV_ADAPTER* adapter, void* entries, uint8_t* count) {
  if (!count || !adapter) return 1;
  if (!c.ready) return 0;
  DeviceList* l = c.find(adapter->number);
  *count = 0;
  if (!l) return 0;
  if (entries) std::memcpy(entries, l->entries(), size_t(l->count()) * HV_DEVICE_LIST_ENTRY);
  *count = uint8_t(l->count());
  return 0;
}

HV_STATUS DeviceListMNT_getHDDeviceMaps(HV_ADAPTER* a, void* e, uint8_t* n) { return maps(g_pdChain, a, e, n); }
HV_STATUS DeviceListMNT_getVDDeviceMaps(HV_ADAPTER* a, void* e, uint8_t* n) { return maps(g_vdChain, a, e, n); }

void DeviceListMNT_destructor(void) {
  g_vdChain.clear();
  g_pdChain.clear();
}

// ---------------- the guard ----------------

void OSCheckManagement_init(void) {
  // Allows a repeated init: the old scanner and its disks go before a fresh scan.
  delete g_scanner;
  g_scanner = getSystemDiskScannerInstance();
  if (g_scanner) g_scanner->scan();
}

void OSCheckManagement_finally(void) {
  delete g_scanner;
  g_scanner = nullptr;
}

// A failed or empty read counts as free here, whereas OSCheckManagement_checkHD passes a read
// error on to its caller.
int inter_isFreeDisk(uint8_t adapter, uint16_t id) {
  std::vector<uint8_t> r = byId(8, id);
  HV_STATUS st = HV_PD_GetHDRaidStatus(adapter, r.data());
  return !gotOne(st, r) || !(r[16 + 4] & 0x02);
}

// Returns match if the virtual disk carries a recorded boot disk serial, HV_OK if not or if it
// does not exist, or the read error. Callers must have checked g_scanner.
static HV_STATUS compareVD(uint8_t adapter, uint16_t vd, HV_STATUS match) {
  std::vector<uint8_t> l = byId(312, vd);
  HV_STATUS st = HV_LD_GetInfo(adapter, l.data());
  if (st != HV_OK) return st;
  if (wire::getLe16(&l[6]) < 1) return HV_OK;
  VDIdentification id(&l[16]);
  return matchesAny(id, g_scanner->getList()) ? match : HV_STATUS(HV_OK);
}

HV_STATUS inter_OSCheckManagement_checkFreeHD(uint8_t adapter, uint16_t id) {
  if (!g_scanner) return 1;
  std::vector<uint8_t> hd(16 + 248);
  HV_STATUS st = hv::readDiskById(adapter, id, hd.data(), true);
  if (st != HV_OK) return st;
  if (wire::getLe16(&hd[6]) < 1) return HV_OK;
  HDIdentification ident(&hd[16]);
  // 159 means that the disk itself is the boot disk; 158 elsewhere means that a virtual disk is.
  return matchesAny(ident, g_scanner->getList()) ? 159 : HV_OK;
}

// A member disk's own serial says nothing about the boot disk, so this goes from the disk to its
// blocks and to the virtual disks on them, and compares those.
HV_STATUS inter_OSCheckManagement_checkMemberHD(uint8_t adapter, uint16_t id) {
  if (!g_scanner) return 1;
  std::vector<uint8_t> hb = byId(40, id);
  HV_STATUS st = HV_BLK_GetHDBlock(adapter, hb.data());
  if (st != HV_OK) return st;
  if (wire::getLe16(&hb[6]) < 1) return HV_OK;
  // 16 ids of two bytes from offset 8 fill the 40-byte entry exactly.
  unsigned blocks = hb[16 + 3] < 16 ? hb[16 + 3] : 16;
  for (unsigned i = 0; i < blocks; ++i) {
    std::vector<uint8_t> b = byId(32, wire::getLe16(&hb[16 + 8 + 2 * i]));
    st = HV_BLK_GetInfo(adapter, b.data());
    if (st != HV_OK) return st;
    if (wire::getLe16(&b[6]) < 1) continue;
    uint16_t vd = wire::getLe16(&b[16 + 6]);
    // Both values mark a block that belongs to no virtual disk.
    if (vd == 255 || vd == 65535) continue;
    st = compareVD(adapter, vd, 158);
    if (st != HV_OK) return st;
  }
  return HV_OK;
}

// Stops at the first id that is not HV_OK and returns its status. A null ids or a count of 0 gives
// HV_OK.
HV_STATUS OSCheckManagement_checkVD(uint8_t adapter, uint8_t count, const uint16_t* ids) {
  if (!g_scanner) return 1;
  HV_STATUS st = HV_OK;
  for (uint8_t i = 0; ids && i < count && st == HV_OK; ++i) st = compareVD(adapter, ids[i], 158);
  return st;
}

HV_STATUS OSCheckManagement_checkHD(uint8_t adapter, uint8_t count, const uint16_t* ids) {
  if (!g_scanner) return 1;
  if (g_scanner->getList().empty()) return HV_OK;  // no boot disk recorded
  HV_STATUS st = HV_OK;
  for (uint8_t i = 0; ids && i < count && st == HV_OK; ++i) {
    std::vector<uint8_t> r = byId(8, ids[i]);
    HV_STATUS read = HV_PD_GetHDRaidStatus(adapter, r.data());
    if (read != HV_OK) return read;  // a failed read ends the check, never "free"
    // Bit 0x02 marks a disk in use by an array. A disk without a status entry is checked as a free
    // one.
    bool member = wire::getLe16(&r[6]) >= 1 && (r[16 + 4] & 0x02);
    st = member ? inter_OSCheckManagement_checkMemberHD(adapter, ids[i])
                : inter_OSCheckManagement_checkFreeHD(adapter, ids[i]);
  }
  return st;
}

// Kind 1 takes physical disk ids and kind 0 virtual disk ids; any other kind returns HV_OK without
// a check.
HV_STATUS HV_DiskHasOS(uint8_t adapter, uint8_t kind, uint8_t count, const uint16_t* ids) {
  if (kind == 1) return OSCheckManagement_checkHD(adapter, count, ids);
  if (kind == 0) return OSCheckManagement_checkVD(adapter, count, ids);
  return HV_OK;
}

}  // extern "C"
