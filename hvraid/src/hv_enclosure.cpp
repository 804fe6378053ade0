// Enclosure management. The enclosure API itself answers "not supported";
// beside it the library offers the building blocks of an SES page agent: a
// page buffer, an agent that caches the configuration, status and threshold
// pages of one enclosure, and a command object that moves one page with
// RECEIVE DIAGNOSTIC RESULTS or SEND DIAGNOSTIC through the enclosure handle
// manager (which holds no handles on this platform).
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "internal.h"

namespace {

constexpr uint32_t kAgentPage = 1024, kGrowBy = 2048, kAllocationLimit = 0xFFFF;
constexpr HV_STATUS kPageTooSmall = 164, kSelectionTimeout = 240, kTimeoutStatus = 6;

// The process-wide enclosure handle manager, shared by every command
// object: made by the first, destroyed with the last.
std::mutex g_managerLock;
unsigned g_managerUsers = 0;
HV_DEVICE_HANDLE_MANAGEMENT* g_manager = nullptr;

HV_DEVICE_HANDLE_MANAGEMENT* takeManager() {
  std::lock_guard<std::mutex> hold(g_managerLock);
  if (!g_manager) g_manager = EDeviceHandleManagementClass();
  if (g_manager) ++g_managerUsers;
  return g_manager;
}

void dropManager() {
  std::lock_guard<std::mutex> hold(g_managerLock);
  if (g_managerUsers == 0 || --g_managerUsers > 0) return;
  if (g_manager) g_manager->destructor(g_manager);
  g_manager = nullptr;
}

// ---- page ----

void setPageHead(HV_ENC_PAGE* p) {
  p->buffer[0] = p->code;
  p->buffer[1] = 0;
  p->buffer[2] = uint8_t(p->length);
  p->buffer[3] = uint8_t(p->length >> 8);
}

uint8_t* pageGet(HV_ENC_PAGE* p) { return p ? p->buffer : nullptr; }
uint32_t pageLength(HV_ENC_PAGE* p) { return p ? p->length : 0; }

// Grows the buffer by more bytes (cleared); 164 when the page would pass
// the 16-bit allocation limit or what one exchange carries, 4 without memory.
HV_STATUS pageIncrease(HV_ENC_PAGE* p, uint32_t more) {
  if (!p) return HV_ERR_MISSING;
  uint64_t grown = uint64_t(p->length) + more;
  if (grown > kAllocationLimit || grown > HV_MAX_EXCHANGE_DATA) return kPageTooSmall;
  uint8_t* b = static_cast<uint8_t*>(std::realloc(p->buffer, size_t(grown)));
  if (!b) return HV_ERR_MISSING;
  std::memset(b + p->length, 0, size_t(grown - p->length));
  p->buffer = b;
  p->length = uint32_t(grown);
  setPageHead(p);
  return HV_OK;
}

void pageDestroy(HV_ENC_PAGE* p) {
  if (!p) return;
  std::free(p->buffer);
  std::free(p);
}

// ---- command ----

void diagnosticCdb(uint8_t* cdb, uint8_t op, uint8_t b1, uint8_t b2, uint32_t length, uint8_t device) {
  std::memset(cdb, 0, 16);
  cdb[0] = op;
  cdb[1] = b1;
  cdb[2] = b2;
  wire::putBe16(cdb + 3, uint16_t(length));
  cdb[5] = device;
}

HV_STATUS exchange(HV_ENC_CMD* c, const uint8_t* cdb, HV_ENC_PAGE* page, uint8_t direction) {
  HV_DEVICE_HANDLE_MANAGEMENT* m = c->manager;
  HV_FILE_HANDLE* h = m ? m->getFileHandle(m, c->adapter) : DefaultFileHandleClass();
  return h->process(h, cdb, page->buffer, page->length, direction);
}

HV_STATUS cmdGet(HV_ENC_CMD* c, uint8_t device, HV_ENC_PAGE* page) {
  if (!c || !page || !page->buffer) return HV_ERR_MISSING;
  uint8_t cdb[16];
  diagnosticCdb(cdb, 0x1C, 1, page->code, page->length, device);
  for (;;) {
    HV_STATUS st = exchange(c, cdb, page, 1);
    if (st == kSelectionTimeout) return kTimeoutStatus;
    if (st != kPageTooSmall) return st;
    // The page was too small: grow it and ask again with the same request.
    if (page->increase(page, kGrowBy) != HV_OK) return kPageTooSmall;
  }
}

HV_STATUS cmdSet(HV_ENC_CMD* c, uint8_t device, HV_ENC_PAGE* page) {
  if (!c || !page || !page->buffer) return HV_ERR_MISSING;
  uint8_t cdb[16];
  diagnosticCdb(cdb, 0x1D, 0x10, 0, page->length, device);
  return exchange(c, cdb, page, 0);
}

void cmdDestroy(HV_ENC_CMD* c) {
  if (!c) return;
  if (c->manager) dropManager();
  std::free(c);
}

// ---- agent ----

bool validCode(uint8_t code) { return code >= 1 && code <= 5; }

HV_STATUS agentRead(HV_ENC_AGENT* a, uint8_t code, uint8_t** out) {
  if (!a || !out) return HV_ERR_MISSING;
  if (!HVEnclosureAgent_isSupport(a, code)) return HV_ERR_NOT_SUPPORTED;
  if (!a->cacheValid || !a->pages[code - 1]) {
    HV_STATUS st = HVEnclosureAgent_createPage(a, code);
    if (st != HV_OK) return st;
  }
  *out = a->pages[code - 1]->buffer;
  return HV_OK;
}

HV_STATUS agentConfig(HV_ENC_AGENT* a, uint8_t** out) { return agentRead(a, 1, out); }
HV_STATUS agentStatus(HV_ENC_AGENT* a, uint8_t** out) { return agentRead(a, 2, out); }
HV_STATUS agentThreshold(HV_ENC_AGENT* a, uint8_t** out) { return agentRead(a, 5, out); }

HV_STATUS agentWrite(HV_ENC_AGENT* a, uint8_t code) {
  if (!a) return HV_ERR_MISSING;
  HV_ENC_PAGE* p = a->pages[code - 1];
  if (!HVEnclosureAgent_isSupport(a, code) || !p || !a->command) return HV_ERR_NOT_SUPPORTED;
  if (code == 2)
    p->buffer[0] = 2;
  else
    p->buffer[1] |= 0x10;
  return a->command->set(a->command, uint8_t(a->device), p);
}

HV_STATUS agentSetStatus(HV_ENC_AGENT* a) { return agentWrite(a, 2); }
HV_STATUS agentSetThreshold(HV_ENC_AGENT* a) { return agentWrite(a, 5); }

void agentPrepare(HV_ENC_AGENT* a) {
  if (a) a->cacheValid = 1;
}

void agentRelease(HV_ENC_AGENT* a) {
  if (!a) return;
  a->cacheValid = 0;
  for (HV_ENC_PAGE*& p : a->pages) {
    if (p) p->destructor(p);
    p = nullptr;
  }
}

void agentDestroy(HV_ENC_AGENT* a) {
  if (!a) return;
  agentRelease(a);
  if (a->command) a->command->destructor(a->command);
  std::free(a);
}

}  // namespace

extern "C" {

HV_STATUS HV_ENC_GetEnclosureInfo(uint8_t) { return HV_ERR_NOT_SUPPORTED; }
HV_STATUS HV_ENC_GetElementInfo(uint8_t, uint16_t) { return HV_ERR_NOT_SUPPORTED; }
HV_STATUS HV_ENC_GetElementConfig(uint8_t, uint16_t) { return HV_ERR_NOT_SUPPORTED; }

HV_ENC_PAGE* HVEnclosurePageClass(uint8_t code, uint32_t length) {
  if (length < 4) return nullptr;  // no room for the page head
  HV_ENC_PAGE* p = static_cast<HV_ENC_PAGE*>(std::calloc(1, sizeof(HV_ENC_PAGE)));
  if (!p) return nullptr;
  p->buffer = static_cast<uint8_t*>(std::calloc(1, length));  // never handed to a device uncleared
  if (!p->buffer) {
    std::free(p);
    return nullptr;
  }
  p->code = code;
  p->length = length;
  setPageHead(p);
  p->getPage = pageGet;
  p->increase = pageIncrease;
  p->getDataLength = pageLength;
  p->destructor = pageDestroy;
  return p;
}

HV_ENC_CMD* HVEncDriverCMD(uint8_t adapter) {
  HV_ENC_CMD* c = static_cast<HV_ENC_CMD*>(std::calloc(1, sizeof(HV_ENC_CMD)));
  if (!c) return nullptr;
  c->adapter = adapter;
  c->manager = takeManager();
  c->get = cmdGet;
  c->set = cmdSet;
  c->destructor = cmdDestroy;
  return c;
}

int HVEnclosureAgent_isSupport(HV_ENC_AGENT* agent, uint8_t code) {
  return agent && validCode(code) ? agent->supported[code - 1] : 0;
}

HV_STATUS HVEnclosureAgent_createPage(HV_ENC_AGENT* agent, uint8_t code) {
  if (!agent) return HV_ERR_MISSING;
  if (!validCode(code)) return HV_ERR_NOT_SUPPORTED;
  HV_ENC_PAGE*& slot = agent->pages[code - 1];
  if (slot) slot->destructor(slot);
  slot = HVEnclosurePageClass(code, kAgentPage);
  if (!slot) return HV_ERR_MISSING;
  if (!agent->command) return HV_ERR_MISSING;
  return agent->command->get(agent->command, uint8_t(agent->device), slot);
}

HV_ENC_AGENT* HVEnclosureAgentClass(HV_ENC_CMD* command, uint16_t device) {
  HV_ENC_AGENT* a = static_cast<HV_ENC_AGENT*>(std::calloc(1, sizeof(HV_ENC_AGENT)));
  if (!a) return nullptr;
  a->command = command;
  a->device = device;
  a->supported[0] = a->supported[1] = a->supported[4] = 1;
  HV_ENC_PAGE* list = HVEnclosurePageClass(0, kAgentPage);
  if (list && command && command->get(command, uint8_t(device), list) == HV_OK) {
    a->supported[0] = a->supported[1] = a->supported[4] = 0;
    // The supported-pages list follows the 4-byte head, within the page.
    uint32_t bytes = (list->length - 4) % 256;
    for (uint32_t i = 0; i < bytes && 4 + i < list->length; ++i) {
      uint8_t code = list->buffer[4 + i];
      if (code == 1 || code == 2 || code == 5) a->supported[code - 1] = 1;
    }
  }
  if (list) list->destructor(list);
  a->getConfigPage = agentConfig;
  a->getStatusPage = agentStatus;
  a->setStatusPage = agentSetStatus;
  a->getThreasholdPage = agentThreshold;
  a->setThreasholdPage = agentSetThreshold;
  a->prepareCache = agentPrepare;
  a->releaseCache = agentRelease;
  a->destructor = agentDestroy;
  a->cacheValid = 0;
  return a;
}

// The enclosure function table keeps no agents on this platform.
void encFunctionManagement_addAdapter(HV_ADAPTER*) {}
HV_ENC_AGENT* encFunctionManagement_getEnc(uint8_t, uint16_t) { return nullptr; }
void encFunctionManagement_freeEncCache(void) {}
void encFunctionManagement_destructor(void) {}
uint32_t inner_GETHeadFromConfigurationPage(const void*, uint32_t) { return 0; }

}  // extern "C"
