// Request packages: the fixed package (adapters without a maximum transfer
// size) and the paged package, plus the null package.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

struct Header {
  uint8_t type;
  uint16_t start;
  uint16_t count;
};

bool readHeader(const HV_DATA_PACKAGE* p, Header* h) {
  // Sixteen bytes are demanded although only the first six are read here, because callers subtract
  // 16 from the length and write header words up to byte 9.
  if (!p || !p->buffer || p->totalLength < 16) return false;
  h->type = p->buffer[1];
  h->start = wire::getLe16(p->buffer + 2);
  h->count = wire::getLe16(p->buffer + 4);
  return true;
}

HV_STATUS countRules(const Header& h) {
  if (h.count == 0) return HV_ERR_COUNT;
  // Type 2 asks for exactly one entry.
  if (h.type == 2 && h.count != 1) return HV_ERR_COUNT;
  return HV_OK;
}

// Page room of the adapter behind the package: the adapter's page less the
// 60-byte page header and 5 spare bytes, never more than one exchange holds.
bool adapterRoom(uint8_t number, uint64_t* room) {
  // False means only that no registry reference was to be had; checkPaged then leaves the length
  // alone. A missing adapter, missing info or a page size of 0 gives the full exchange size
  // instead.
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  if (!reg) return false;
  HV_ADAPTER* a = reg->getAdapter(reg, number);
  // The word at 106 counts KiB: a value of 1 gives a page of 1024 bytes and a room of 959, if the
  // exchange limit allows it.
  uint64_t page = a && a->info ? uint64_t(wire::getLe16(a->info + 106)) * 1024 : 0;
  hv::release();
  *room = page >= 65 ? page - 65 : HV_MAX_EXCHANGE_DATA;
  if (*room > HV_MAX_EXCHANGE_DATA) *room = HV_MAX_EXCHANGE_DATA;
  return true;
}

}  // namespace

extern "C" {

static void storeData(HV_DATA_PACKAGE* p, void* buffer, uint64_t total, uint8_t* cdb) {
  if (!p) return;
  // The package only borrows buffer and cdb. Its destructor frees neither, so both must outlive
  // the last call on the package.
  p->buffer = static_cast<uint8_t*>(buffer);
  p->totalLength = total;
  p->cdb = cdb;
}

static uint8_t* getRequestPaged(HV_DATA_PACKAGE* p) { return p ? p->buffer : nullptr; }
static uint64_t getLengthPaged(HV_DATA_PACKAGE* p) { return p ? p->totalLength : 0; }
// The fixed package carries only what follows the 16-byte header, the paged package sends the
// header too. The request and length getters of each have to agree on this.
static uint8_t* getRequestFixed(HV_DATA_PACKAGE* p) { return p && p->buffer ? p->buffer + 16 : nullptr; }
static uint64_t getLengthFixed(HV_DATA_PACKAGE* p) { return p && p->totalLength >= 16 ? p->totalLength - 16 : 0; }
static uint8_t* getCDB(HV_DATA_PACKAGE* p) { return p ? p->cdb : nullptr; }
static void destroyPackage(HV_DATA_PACKAGE* p) { std::free(p); }

// ---- fixed package ----

static void addDataFixed(HV_DATA_PACKAGE* p, void* buffer, uint64_t total, uint8_t* cdb) {
  storeData(p, buffer, total, cdb);
  Header h;
  // The header must be filled in before addData, because the selector is taken from it now: 0xFF
  // for type 1, otherwise the low byte of start, so 0x0105 becomes 0x05.
  if (cdb && readHeader(p, &h)) cdb[2] = h.type == 1 ? 0xFF : uint8_t(h.start);
}

static HV_STATUS checkFixed(HV_DATA_PACKAGE* p, uint32_t) {
  Header h;
  if (!readHeader(p, &h)) return HV_ERR_MISSING;
  if (h.count == 0) return HV_ERR_COUNT;
  if (h.type == 2 && h.count != 1) return HV_ERR_COUNT;
  // Type 1 goes out with 0xFF in place of a start number, so a start other than 0 could not be
  // carried and is refused.
  if (h.type == 1 && h.start != 0) return HV_ERR_START;
  return HV_OK;
}

static HV_STATUS processFixed(HV_DATA_PACKAGE* p, uint8_t direction) {
  Header h;
  if (!readHeader(p, &h) || !p->cdb) return HV_ERR_MISSING;
  if (!hv::globalRegistry()) return HV_ERR_NOT_READY;
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  // Without a reference (rescan pending or finalised) the null adapter answers.
  HV_ADAPTER* a = reg ? reg->getAdapter(reg, p->adapter) : AdapterDefaultDataClass();
  HV_STATUS st = a->process(a, p->cdb, p->buffer + 16, p->totalLength - 16, direction);
  // Only a reference that was really acquired is given back.
  if (reg) hv::release();
  // The exchange covers only the bytes after the header, so the reply words are written here: the
  // requested count is echoed in word 6, whatever the status.
  wire::putLe16(p->buffer + 8, 0xFFFF);
  wire::putLe16(p->buffer + 6, h.count);
  return st;
}

HV_DATA_PACKAGE* PredefineDataPackage(uint8_t adapter) {
  // calloc leaves buffer null, so check and process answer HV_ERR_MISSING until addData has run.
  HV_DATA_PACKAGE* p = static_cast<HV_DATA_PACKAGE*>(std::calloc(1, sizeof(HV_DATA_PACKAGE)));
  if (!p) return nullptr;
  p->adapter = adapter;
  p->checkMemorySize = checkFixed;
  p->addData = addDataFixed;
  p->getRequest = getRequestFixed;
  p->getCDB = getCDB;
  p->process = processFixed;
  p->getRequestLength = getLengthFixed;
  p->destructor = destroyPackage;
  return p;
}

// ---- paged package ----

static void addDataPaged(HV_DATA_PACKAGE* p, void* buffer, uint64_t total, uint8_t* cdb) {
  storeData(p, buffer, total, cdb);
  if (cdb) cdb[15] = 1;
}

// Shortens a request that is larger than the adapter's room, changing both the count in the
// caller's header and totalLength. It must therefore run before getRequestLength or process is
// used.
static HV_STATUS checkPaged(HV_DATA_PACKAGE* p, uint32_t entrySize) {
  Header h;
  if (!readHeader(p, &h)) return HV_ERR_MISSING;
  uint64_t room;
  if (adapterRoom(p->adapter, &room) && p->totalLength > room) {
    // This also keeps room - 16 below from wrapping round.
    if (room <= 15) return HV_ERR_PAGE_TOO_SMALL;
    if (entrySize == 0) return HV_ERR_MISSING;
    // With a room of 959 and entries of 100 bytes, (959 - 16) / 100 gives 9: a count of 20 becomes
    // 9 and the length 916.
    uint64_t fit = (room - 16) / entrySize;
    if (h.count > fit) {
      // fit is below a 16-bit count here, so the cast loses nothing.
      h.count = uint16_t(fit);
      wire::putLe16(p->buffer + 4, h.count);
    }
    // Also reached when the count already fits and only the buffer is larger than needed; the
    // surplus is then left out of the transfer.
    p->totalLength = uint64_t(entrySize) * h.count + 16;
  }
  // The count is judged after the trimming, so a room too small for a single entry ends in
  // HV_ERR_COUNT.
  return countRules(h);
}

static HV_STATUS processPaged(HV_DATA_PACKAGE* p, uint8_t direction) {
  Header h;
  if (!readHeader(p, &h) || !p->cdb) return HV_ERR_MISSING;
  HV_ADAPTER_MANAGEMENT* reg = hv::acquire();
  if (!reg) {
    // Finalised: the null registry admits the call and the null adapter
    // answers. Not initialised or rescan pending: 187, nothing sent.
    return hv::globalRegistry() == DefaultAdapterManagementClass() ? HV_ERR_NO_ADAPTER : HV_ERR_NOT_READY;
  }
  HV_ADAPTER* a = reg->getAdapter(reg, p->adapter);
  // The header travels with the data, so unlike processFixed nothing is written into it
  // afterwards.
  HV_STATUS st = a->process(a, p->cdb, p->buffer, p->totalLength, direction);
  hv::release();
  return st;
}

HV_DATA_PACKAGE* PageDataPackage(uint8_t adapter) {
  // Starts as a fixed package and replaces the five methods that differ; getCDB, the destructor
  // and the adapter number stay.
  HV_DATA_PACKAGE* p = PredefineDataPackage(adapter);
  if (!p) return nullptr;
  p->checkMemorySize = checkPaged;
  p->addData = addDataPaged;
  p->getRequest = getRequestPaged;
  p->process = processPaged;
  p->getRequestLength = getLengthPaged;
  return p;
}

// ---- null package ----

static HV_STATUS nullCheck(HV_DATA_PACKAGE*, uint32_t) { return HV_ERR_NO_ADAPTER; }
static HV_STATUS nullProcess(HV_DATA_PACKAGE*, uint8_t) { return HV_ERR_NO_ADAPTER; }
// The null package is static and must not be freed.
static void nullDestroy(HV_DATA_PACKAGE*) {}

static HV_DATA_PACKAGE g_defaultPackage;

void initDefaultDataPackage(void) {
  HV_DATA_PACKAGE* p = &g_defaultPackage;
  p->buffer = nullptr;
  p->cdb = nullptr;
  p->totalLength = 0;
  p->adapter = 255;
  p->checkMemorySize = nullCheck;
  p->addData = storeData;
  p->getRequest = getRequestPaged;
  p->getCDB = getCDB;
  p->process = nullProcess;
  p->getRequestLength = getLengthPaged;
  p->destructor = nullDestroy;
}

HV_DATA_PACKAGE* getDefaultDataPackage(void) {
  // Static storage starts zeroed, so a null process pointer means the table has not been filled
  // yet.
  if (!g_defaultPackage.process) initDefaultDataPackage();
  return &g_defaultPackage;
}

}  // extern "C"
