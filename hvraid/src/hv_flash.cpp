// Firmware flash: the image trailer, header and version reads, the flash
// manager with the self module (class 0xF6 blocks) and the SPC-4 module
// (READ BUFFER / WRITE BUFFER), and the smaller flash requests.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wordexp.h>

#include <vector>

#include "internal.h"

namespace {

// A block is 8 header bytes plus 16384 data bytes. A piece is the most one call moves: two full
// blocks for the self module or eight chunks for the SPC-4 module.
constexpr uint32_t kBlock = 16392, kBlockData = 16384, kPiece = 32768, kChunk = 4096;

// Starts as 16 zero bytes, so whatever a request doesn't set goes out as zero.
struct Cdb {
  uint8_t b[16] = {0};
  Cdb(uint8_t sub, uint8_t b2 = 0, uint8_t b3 = 0) {
    b[0] = HV_CLASS_FLASH;
    b[1] = sub;
    b[2] = b2;
    b[3] = b3;
  }
};

const hv::RoadOptions kCountCheck{true, {}, HV_ERR_NOT_READY, true};
const hv::RoadOptions kPreData{false, hv::featureBit(31), HV_ERR_NOT_READY, true};

// Statuses by which the library itself tells that a request did not reach
// the adapter: such a try fails whatever the block says.
bool transportFailed(HV_STATUS st) {
  // Any other status leaves the decision to the count in the block, so a try that reports an error
  // but moved data still counts as progress.
  return st == HV_ERR_EXCHANGE || st == HV_ERR_NO_ADAPTER || st == HV_ERR_NO_HANDLE || st == HV_ERR_DEVICE_GONE ||
         st == HV_ERR_NOT_READY;
}

// Shared by both modules and run before anything is sent. 0x0F takes data from the piece, 0xF0
// fills it and 0x01 carries no data, yet the piece must be non-null for all three. A bad type is
// reported before a bad index.
HV_STATUS checks(uint8_t type, uint8_t index, const void* piece) {
  if (type != 0xF0 && type != 0x0F && type != 0x01) return 156;
  if (index > 9) return 155;
  if (!piece) return HV_ERR_EXCHANGE;
  return HV_OK;
}

HV_STATUS send(uint8_t adapter, const Cdb& c, void* buf, uint64_t len, uint8_t dir) {
  return hv::request(adapter, c.b, buf, len, dir, kCountCheck);
}

// One 10-byte CDB over the SPC-4 module's handle, under the adapter's lock
// and a registry reference.
HV_STATUS scsi(HV_FLASH_MODULE* m, uint8_t* cdb, void* data, uint32_t len, uint8_t dir) {
  // The reference is held until after the unlock, since the adapter and its lock are reached
  // through the registry.
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  if (!reg) return HV_ERR_NOT_READY;
  HV_ADAPTER* a = reg->getAdapter(reg, m->adapter);
  bool locked = a->lock->lock(a->lock) == 0;
  // The module has no SCSI object when no file handle was found for the adapter; that shows up
  // here as a status, not when the module is added.
  HV_STATUS st = m->scsi ? m->scsi->process(m->scsi, cdb, data, len, dir) : HV_STATUS(HV_ERR_NO_HANDLE);
  if (locked) a->lock->unlock(a->lock);
  hv::release();
  return st;
}

}  // namespace

extern "C" {

// ---------------- self module ----------------

HV_STATUS inter_Flash_Bin_Self(HV_FLASH_MODULE* m, uint8_t type, uint8_t index, void* pieceRecord) {
  // The piece record holds the length at 0, the piece number at 4, the last flag at 6 and the data
  // from 12 on.
  HV_STATUS st = checks(type, index, pieceRecord);
  if (st != HV_OK) return st;
  uint8_t* piece = static_cast<uint8_t*>(pieceRecord);
  Cdb c(0x00, type, index);
  if (type == 0x01) return send(m->adapter, c, nullptr, 0, 0);
  uint8_t* block = static_cast<uint8_t*>(std::calloc(1, kBlock));
  if (!block) return HV_ERR_MISSING;
  // Each piece covers two block numbers, so piece 3 starts at block 6. The number has eight bits:
  // piece 128 starts at 0 again.
  uint8_t seq = uint8_t(2 * (wire::getLe16(piece + 4) & 0xFF));
  // Counts failed tries over the whole piece and isn't reset by a success; the tenth ends the
  // transfer.
  int failures = 0;
  st = HV_OK;
  if (type == 0x0F) {
    uint32_t total = wire::getLe32(piece);
    // Keeps the copy inside the 32 KB data area whatever length the record claims. A length of 0
    // sends nothing and succeeds.
    if (total > kPiece) total = kPiece;
    uint32_t done = 0;
    while (done < total) {
      uint32_t n = total - done < kBlockData ? total - done : kBlockData;
      // Marks the end of this piece, not of the image. For 20000 bytes the first block carries
      // 16384 with the flag at 0, the second 3616 with the flag at 1.
      uint8_t last = total - done <= kBlockData ? 1 : 0;
      piece[6] = last;
      // The reply comes back in the same buffer, so header and data are built again for every try.
      std::memset(block, 0, kBlock);
      wire::putLe16(block, uint16_t(n));
      block[2] = seq;
      block[3] = last;
      std::memcpy(block + 8, piece + 12 + done, n);
      HV_STATUS r = send(m->adapter, c, block, kBlock, 1);
      // If the request never reached the adapter, this is still the n written above and would look
      // like full success; that's why the status is tested along with it.
      uint32_t taken = wire::getLe16(block);
      if (transportFailed(r) || taken == 0) {
        if (++failures >= 10) {
          st = HV_ERR_EXCHANGE;
          break;
        }
        continue;
      }
      // A block may be taken in part: if 16000 of 16384 bytes were accepted, the next block starts
      // at byte 16000 and has the next number.
      done += taken < n ? taken : n;  // never more than was sent
      ++seq;
    }
  } else {
    // Cleared first, so that after a failure the caller sees only the bytes that really arrived.
    wire::putLe32(piece, 0);
    uint32_t got = 0;
    // A zero count makes a first reply that leaves the block unchanged count as a failed try.
    wire::putLe16(block, 0);
    block[2] = seq;
    uint8_t last = 0;
    while (got < kPiece) {
      HV_STATUS r = send(m->adapter, c, block, kBlock, 1);
      uint32_t len = wire::getLe16(block);
      if (transportFailed(r) || len == 0) {
        if (++failures >= 10) {
          st = HV_ERR_EXCHANGE;
          break;
        }
        continue;
      }
      // Three limits apply: the reported length, the block's data area and the space left. With
      // 20000 bytes already stored, a full block adds only 12768.
      uint32_t room = kPiece - got;
      uint32_t take = len < kBlockData ? len : kBlockData;
      if (take > room) take = room;
      std::memcpy(piece + 12 + got, block + 8, take);
      got += take;
      wire::putLe32(piece, got);
      last = block[3];
      // The adapter ends the region early with this flag. If the piece fills up without it, the
      // caller gets 0 in byte 6 and can tell that more follows.
      if (last) break;
    }
    piece[6] = last;
  }
  // Both loops leave by break, so success and failure alike pass through this one release.
  hv::wipeFree(block, kBlock);
  return st;
}

// This module owns neither a SCSI object nor a staging buffer, so freeing the structure is enough.
void FlashSelf_destructor(HV_FLASH_MODULE* m) { std::free(m); }

// ---------------- SPC-4 module ----------------

static uint32_t bufferId(HV_FLASH_MODULE* m) { return uint32_t(m->detail[7]) + m->chunkCounter; }

// Builds a READ BUFFER or WRITE BUFFER command in data mode. Position is expressed by the buffer
// id alone, one id per chunk. With detail[11] equal to 1 the id has 16 bits: 300 puts 0x2C in byte
// 2 and 1 in byte 3. Otherwise just the low eight bits are sent.
static void bufferCdb(HV_FLASH_MODULE* m, uint8_t* cdb, uint8_t op, uint32_t id, uint32_t len) {
  std::memset(cdb, 0, 10);
  cdb[0] = op;
  cdb[1] = 0x02;
  cdb[2] = uint8_t(id);
  cdb[3] = m->detail[11] == 1 ? uint8_t(id >> 8) : 0;
  wire::putBe24(cdb + 6, len);
}

HV_STATUS inter_Flash_Bin_SPC4(HV_FLASH_MODULE* m, uint8_t type, uint8_t index, void* pieceRecord) {
  HV_STATUS st = checks(type, index, pieceRecord);
  if (st != HV_OK) return st;
  uint8_t* piece = static_cast<uint8_t*>(pieceRecord);
  // The region details are fetched once and reused while the index stays the same. The index is
  // stored only after a successful fetch, so a failed one is tried again on the next call.
  if (index != m->regionIndex) {
    Cdb c(0x03, type, index);
    st = send(m->adapter, c, m->detail, sizeof m->detail, 1);
    if (st != HV_OK) return st;
    m->regionIndex = index;
  }
  if (m->detail[8] || m->detail[9] || m->detail[10]) return HV_ERR_NOT_SUPPORTED;
  bool descriptorFailed = false;
  // Asks for the buffer descriptor once in the module's life. Its contents are not used, as the
  // chunk size is fixed; only the outcome counts, and only for a download in this same call.
  if (!m->started) {
    m->started = 1;
    uint8_t cdb[10], d[4];
    std::memset(cdb, 0, sizeof cdb);
    cdb[0] = 0x3C;
    cdb[1] = 0x03;
    cdb[2] = m->detail[7];
    wire::putBe24(cdb + 6, 4);
    descriptorFailed = scsi(m, cdb, d, 4, 1) != HV_OK;
    m->chunkSize = kChunk;
  }
  uint16_t pieceNo = wire::getLe16(piece + 4);
  if (type == 0x01) return HV_ERR_NOT_SUPPORTED;
  if (type == 0x0F) {
    if (descriptorFailed) return 184;
    // Kept in the module between calls, because a chunk can start in one piece and end in the
    // next. The destructor releases it.
    if (!m->staging && !(m->staging = static_cast<uint8_t*>(std::calloc(1, kChunk)))) return 164;
    // Piece 0 starts a new image. Position lives in the module and not in the piece number, so the
    // pieces must follow in order.
    if (pieceNo == 0) {
      m->chunkCounter = 0;
      m->fill = 0;
    }
    uint32_t total = wire::getLe32(piece);
    if (total > kPiece) total = kPiece;
    bool last = piece[6] != 0;
    uint32_t done = 0;
    // The second condition flushes bytes left from earlier pieces even when the last piece brings
    // no data.
    while (done < total || (last && m->fill)) {
      uint32_t n = kChunk - m->fill < total - done ? kChunk - m->fill : total - done;
      std::memcpy(m->staging + m->fill, piece + 12 + done, n);
      m->fill += n;
      done += n;
      // A last piece of 5000 bytes gives one full chunk, then one with 904 bytes of data and 3192
      // zeros. Without the last flag those 904 bytes wait in staging for the next piece.
      if (m->fill == kChunk || (last && done == total)) {
        uint8_t cdb[10];
        bufferCdb(m, cdb, 0x3B, bufferId(m), kChunk);
        if (scsi(m, cdb, m->staging, kChunk, 0) != HV_OK) return 184;
        // The next chunk may be short and is still sent at full size, so its tail has to be zero
        // and not old data.
        std::memset(m->staging, 0, kChunk);
        m->fill = 0;
        ++m->chunkCounter;
      }
    }
    return HV_OK;  // the caller's data is never written
  }
  // upload
  wire::putLe32(piece, 0);
  // Clears the full 32 KB whatever the region's size, so the record must have 12 + 32768 bytes.
  std::memset(piece + 12, 0, kPiece);
  // As for a download, the buffer ids run on from call to call, so pieces must be read in order
  // from 0.
  if (pieceNo == 0) m->chunkCounter = 0;
  uint64_t region = wire::getBe24(m->detail + 4);
  uint64_t before = uint64_t(pieceNo) * kPiece;
  // For a region of 100000 bytes, piece 3 starts at 98304 and 1696 bytes are left. A piece past
  // the end gets 0, which returns success with length 0 and the last flag set.
  uint64_t left = region > before ? region - before : 0;
  uint32_t got = 0;
  while (got + kChunk <= kPiece && left > 0) {
    uint8_t cdb[10];
    bufferCdb(m, cdb, 0x3C, bufferId(m), kChunk);
    if (scsi(m, cdb, piece + 12 + got, kChunk, 1) != HV_OK) return 184;
    // The command reads a whole chunk in any case; only the part that belongs to the region is
    // counted in the length.
    uint32_t take = left < kChunk ? uint32_t(left) : kChunk;
    got += take;
    left -= take;
    ++m->chunkCounter;
    // Updated per chunk, so after a failed read the record still tells how much is valid.
    wire::putLe32(piece, got);
  }
  piece[6] = left == 0 ? 1 : 0;
  return HV_OK;
}

void FlashSPC4_destructor(HV_FLASH_MODULE* m) {
  if (!m) return;
  // The SCSI object was created for this module alone, so it goes first, while the structure that
  // points to it still exists.
  if (m->scsi) m->scsi->destructor(m->scsi);
  hv::wipeFree(m->staging, m->staging ? kChunk : 0);
  std::free(m);
}

// ---------------- flash manager ----------------

static HV_STATUS defaultFlash(HV_FLASH_MODULE*, uint8_t, uint8_t, void*) { return HV_ERR_EXCHANGE; }
// Does nothing because the default module is a static object and must not be freed.
static void defaultDestroy(HV_FLASH_MODULE*) {}

// One shared stand-by whose flash function always fails. It fills unused slots and is recognized
// by its address, so lookups never have to return null.
static HV_FLASH_MODULE* defaultModule() {
  static HV_FLASH_MODULE d = [] {
    HV_FLASH_MODULE m{};
    m.adapter = 255;
    m.regionIndex = 255;
    m.flash = defaultFlash;
    m.destroy = defaultDestroy;
    return m;
  }();
  return &d;
}

// The first count slots hold allocated modules; after FlashFunction_Init the others point to the
// default module.
static struct {
  HV_FLASH_MODULE* slots[9];
  uint8_t count;
} inter_Flash;

// Overwrites the slots without destroying what they hold, so it belongs before the first adapter
// is added or after FlashFunctionMNT_destructor.
void FlashFunction_Init(void) {
  for (auto& s : inter_Flash.slots) s = defaultModule();
  inter_Flash.count = 0;
}

// Reports nothing on failure: with a null adapter, missing info, full slots or no memory, the
// adapter simply has no slot, and its flash calls end in the default module's error.
void FlashFunctionMNT_addAdapter(HV_ADAPTER* adapter) {
  if (!adapter || !adapter->info || inter_Flash.count >= 9) return;
  HV_FLASH_MODULE* m = static_cast<HV_FLASH_MODULE*>(std::calloc(1, sizeof(HV_FLASH_MODULE)));
  if (!m) return;
  m->adapter = adapter->number;
  // 255 is no valid region index, so the first SPC-4 call always fetches the region details.
  m->regionIndex = 255;
  // Bit 7 of this info word decides which of the two modules serves the adapter for its whole
  // life.
  if (wire::getLe32(adapter->info + 80) & 0x80u) {
    HV_FILE_HANDLE* h =
        adapter->manager ? adapter->manager->getFileHandle(adapter->manager, adapter->handleIndex) : nullptr;
    m->scsi = h ? SCSIFileHandleClass(h->fd) : nullptr;
    m->flash = inter_Flash_Bin_SPC4;
    m->destroy = FlashSPC4_destructor;
  } else {
    m->flash = inter_Flash_Bin_Self;
    m->destroy = FlashSelf_destructor;
  }
  inter_Flash.slots[inter_Flash.count++] = m;
}

// Searches by adapter number, since slots are filled in the order of adding and a slot index
// needn't equal that number.
HV_FLASH_MODULE* FlashFunctionMNT_getFlash(uint8_t adapter) {
  for (uint8_t i = 0; i < inter_Flash.count; ++i)
    if (inter_Flash.slots[i]->adapter == adapter) return inter_Flash.slots[i];
  return defaultModule();
}

// Each slot goes back to the default module, so a second call destroys nothing twice and later
// lookups still get a usable pointer. Slots still null because initialization never ran are passed
// over.
void FlashFunctionMNT_destructor(void) {
  for (auto& s : inter_Flash.slots) {
    if (s && s != defaultModule()) s->destroy(s);
    s = defaultModule();
  }
  inter_Flash.count = 0;
}

// ---------------- flash API ----------------

HV_STATUS HV_Flash_Bin(uint8_t adapter, uint8_t type, uint8_t index, void* piece) {
  // Checked before the count, so a library that isn't set up reports "not ready" and not a missing
  // adapter.
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  if (adapter >= HV_Adapter_GetCount()) return HV_ERR_NO_ADAPTER;
  HV_FLASH_MODULE* m = FlashFunctionMNT_getFlash(adapter);
  return m->flash(m, type, index, piece);
}

HV_STATUS HV_Flash_Erase(uint8_t adapter, uint8_t eraseType) {
  if (eraseType != 1 && eraseType != 254) return 156;
  return send(adapter, Cdb(0x01, eraseType), nullptr, 0, 0);
}

HV_STATUS HV_Flash_Byte(uint8_t adapter, uint8_t direction, void* record) {
  if (direction > 1) return 156;
  if (!record) return HV_ERR_MISSING;
  // Read before the request, which may overwrite the record. The transfer is this length plus 7
  // bytes: 16 gives 23.
  uint16_t len = wire::getLe16(static_cast<uint8_t*>(record) + 4);
  HV_STATUS st = send(adapter, Cdb(0x02, direction), record, uint64_t(len) + 7, direction);
  if (st == HV_OK && direction == 0 && len == 0) st = HV_ERR_EXCHANGE;
  return st;
}

HV_STATUS HV_Flash_NVSRAM(uint8_t adapter, uint8_t direction, void* record) {
  if (direction > 1) return 156;
  if (!record) return HV_ERR_MISSING;
  uint8_t* r = static_cast<uint8_t*>(record);
  // The record always travels as 272 bytes, which is 256 of data and 16 more; a larger length
  // can't fit.
  if (wire::getLe16(r + 4) > 256) return HV_ERR_EXCHANGE;
  HV_STATUS st = send(adapter, Cdb(0x04, direction), record, 272, 1);
  // With direction 1, a request that succeeds but leaves 0 at offset 6 moved nothing and is
  // reported as failed.
  if (st == HV_OK && direction == 1 && wire::getLe16(r + 6) == 0) st = HV_ERR_EXCHANGE;
  return st;
}

HV_STATUS HV_Flash_PreData(uint8_t adapter, void* data) {
  if (!data) return HV_ERR_MISSING;
  Cdb c(0x05);
  return hv::request(adapter, c.b, data, 8, 0, kPreData);
}

int HV_Flash_HeadCheck(const void* trailer, uint8_t type) {
  const uint8_t* t = static_cast<const uint8_t*>(trailer);
  return t && std::memcmp(t, "HV_FLASH", 8) == 0 && t[8] == type ? 1 : 0;
}

static void versionFromTrailer(const uint8_t* t, uint16_t version[4], uint16_t* id) {
  version[0] = t[9];
  version[1] = t[10];
  version[2] = t[11];
  // The last two bytes form one number in base 100: 3 and 45 become 345.
  version[3] = uint16_t(100 * t[12] + t[13]);
  if (id) *id = wire::getLe16(t + 18);
}

HV_STATUS interGetFirmwareVersion(const void* trailer, uint16_t version[4], uint16_t* id, uint8_t type) {
  if (!HV_Flash_HeadCheck(trailer, type) || !version) return 185;
  versionFromTrailer(static_cast<const uint8_t*>(trailer), version, id);
  return HV_OK;
}

HV_STATUS HV_Flash_GetVersion(const void* image, uint32_t /*length: not used*/, uint8_t kind, uint16_t version[4],
                              uint16_t* id) {
  if (kind != 2) return HV_ERR_NOT_SUPPORTED;
  const uint8_t* b = static_cast<const uint8_t*>(image);
  if (!b || !version) return HV_ERR_MISSING;
  if (b[6] < '0') {
    for (int i = 0; i < 4; ++i) version[i] = wire::getLe16(b + 6 + 2 * i);
  } else {
    version[0] = uint16_t(b[6] - '0');
    version[1] = uint16_t(b[8] - '0');
    version[2] = uint16_t(b[10] - '0');
    version[3] = uint16_t(10 * (b[12] - '0') + (b[13] - '0'));
  }
  if (id) *id = wire::getLe16(b + 34);
  return HV_OK;
}

}  // extern "C"

namespace hv {

// The trailer within the bytes read of one block: its offset, or -1.
long findTrailer(const uint8_t* block, size_t got) {
  // The trailer takes the last 72 bytes of what was read, so only that one place is compared:
  // offset 4024 in a full block, earlier in the short block at the end of a file.
  if (got <= 72) return -1;
  return std::memcmp(block + got - 72, "HV_FLASH", 8) == 0 ? long(got - 72) : -1;
}

// PCI subsystem ids of images with id 0x4857 from their first bytes.
bool pciSubsystem(const uint8_t* head, size_t got, uint16_t* subsystem, uint16_t* vendor) {
  static const uint8_t pattern[4] = {0x2C, 0x00, 0x03, 0xD0};
  // Looks at 4-byte steps and takes the first match. The second condition keeps the four bytes
  // after the pattern inside what was read. Without a match both outputs stay untouched.
  for (size_t at = 0; at <= 1020 && at + 8 <= got; at += 4)
    if (std::memcmp(head + at, pattern, 4) == 0) {
      *subsystem = wire::getLe16(head + at + 6);
      *vendor = wire::getLe16(head + at + 4);
      return true;
    }
  return false;
}

}  // namespace hv

extern "C" {

static int openImage(const char* path) {
  struct stat st;
  // A path that exists as written is opened as it is, so a file name with a space or a star isn't
  // expanded.
  if (::stat(path, &st) == 0) return ::open(path, O_RDONLY | O_CLOEXEC);
  // not a file as given: expand it, command substitution refused, one word only
  wordexp_t we;
  if (::wordexp(path, &we, WRDE_NOCMD) != 0) return -1;
  // A pattern that matches two files is refused rather than opening the first. The word must be
  // used before wordfree releases it.
  int fd = we.we_wordc == 1 ? ::open(we.we_wordv[0], O_RDONLY | O_CLOEXEC) : -1;
  ::wordfree(&we);
  return fd;
}

// Fills a 16-byte record: four version numbers from 0, type at 8, id at 10 and, for one id only,
// subsystem at 12 and vendor at 14. The search runs backwards from the end of the file, block by
// block.
HV_STATUS HV_Flash_GetHeaderInfo2(const char* path, void* imageInfo) {
  uint8_t* info = static_cast<uint8_t*>(imageInfo);
  if (!path || !info) return HV_ERR_EXCHANGE;
  int fd = openImage(path);
  if (fd < 0) return HV_ERR_EXCHANGE;
  off_t length = ::lseek(fd, 0, SEEK_END);
  // Bytes past 2 MB are ignored; for a longer file the search starts at block 511.
  if (length > 2097152) length = 2097152;
  long index = length > 0 ? long(length / 4096) : 0;
  // For an exact multiple the division points past the end: 8192 bytes would start at block 2,
  // where nothing can be read, instead of block 1.
  if (length > 0 && length % 4096 == 0) --index;
  std::vector<uint8_t> block(4096);
  // Stays in place when the blocks could be read but none held a trailer; read errors and empty
  // files change it.
  HV_STATUS st = 185;
  bool found = false;
  for (int tries = 0; tries < 11; ++tries) {
    ssize_t got = ::pread(fd, block.data(), block.size(), off_t(index) * 4096);
    if (got <= 0) {
      st = HV_ERR_EXCHANGE;
      break;
    }
    long at = hv::findTrailer(block.data(), size_t(got));
    if (at >= 0) {
      const uint8_t* t = block.data() + at;
      uint16_t version[4], id;
      versionFromTrailer(t, version, &id);
      for (int i = 0; i < 4; ++i) wire::putLe16(info + 2 * i, version[i]);
      info[8] = t[8];
      wire::putLe16(info + 10, id);
      // Only these images are searched for PCI ids. If none are found, bytes 12 to 15 keep what
      // the caller had there.
      if (id == 0x4857) {
        uint8_t head[1024];
        ssize_t n = ::pread(fd, head, sizeof head, 0);
        uint16_t sub, vendor;
        if (n > 0 && hv::pciSubsystem(head, size_t(n), &sub, &vendor)) {
          wire::putLe16(info + 12, sub);
          wire::putLe16(info + 14, vendor);
        }
      }
      found = true;
      st = HV_OK;
      break;
    }
    if (index == 0) {
      st = HV_ERR_EXCHANGE;
      break;
    }                           // a file shorter than 4 KB
    if (index - 1 == 0) break;  // block 0 is never searched backwards
    --index;
  }
  (void)found;
  ::close(fd);
  return st;
}

// Each output may be null, and on failure none is written. The version is copied as 8
// little-endian bytes, not as host numbers.
HV_STATUS HV_Flash_GetHeaderInfo(const char* path, uint8_t* type, void* version8, uint16_t* id) {
  uint8_t info[16] = {0};
  HV_STATUS st = HV_Flash_GetHeaderInfo2(path, info);
  if (st != HV_OK) return st;
  if (type) *type = info[8];
  if (version8) std::memcpy(version8, info, 8);
  if (id) *id = wire::getLe16(info + 10);
  return HV_OK;
}

}  // extern "C"
