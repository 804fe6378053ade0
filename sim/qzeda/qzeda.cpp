// Stand-in of the converter library libqzeda.so (loaded by its bare name).
// Conversions are deterministic and keep no state but one atomic counter, so
// 64 threads may call at once. Switches in $QZSIM_ROOT/sim/qzeda.ini
// (NAME=value lines):
//   failtype=T  converting an object of type T fails with status 5;
//   vary=1      every conversion adds its call number, so results differ;
//   ns=1        OIDs that are even get the namespace "Root/Obj<OID hex>".
// The four calls never made by the tools answer 2.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostsvc/framework/qzeda.h"
#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<unsigned long> gCalls{0};

long Switch(const char* name) {
  const char* r = getenv("QZSIM_ROOT");
  return qzsim::Setting((r && *r) ? r : "/opt/orvo/hostsvc", "qzeda.ini", name, 0);
}

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The XML of a data object: header fields as attributes, the bytes in hex.
int32_t ObjectXML(const void* obj, uint32_t size, const char* name, SMXGBuf* xml, SMXGBuf* attr) {
  if (obj == nullptr || xml == nullptr || attr == nullptr) return 2;
  const uint8_t* b = static_cast<const uint8_t*>(obj);
  if (size < 16) return 2;
  uint32_t oid = Le32(b + 4);
  uint16_t type = static_cast<uint16_t>(b[8] | (b[9] << 8));
  long fail = Switch("failtype");
  if (fail != 0 && fail == type) return 5;
  SMXGValOpts hex = {SM_VTYPE_HEX_FLAG, 0};
  SMXGBuf* a = SMXGBufAlloc(64, 0);
  if (a == nullptr) return 272;
  int32_t st = SMXGBufCatAttribute(a, "oid", &oid, 4, SM_VTYPE_U32, &hex);
  if (st == 0) st = SMXGBufCatAttribute(a, "type", &type, 2, SM_VTYPE_U16, &hex);
  if (st == 0) st = SMXGBufCatAttribute(a, "size", &size, 4, SM_VTYPE_U32, nullptr);
  if (st == 0 && name) st = SMXGBufCatAttribute(a, "name", name, 0, SM_VTYPE_STRING, nullptr);
  if (st == 0 && Switch("vary")) {
    unsigned long n = ++gCalls;
    uint32_t call = static_cast<uint32_t>(n);
    st = SMXGBufCatAttribute(a, "call", &call, 4, SM_VTYPE_U32, nullptr);
  }
  std::string body;
  char tmp[4];
  for (uint32_t i = 16; i < size; i++) {
    snprintf(tmp, sizeof tmp, "%02X", b[i]);
    body += tmp;
  }
  if (st == 0) st = SMXGBufCatNode(xml, "DataObj", a, body.c_str(), 0, SM_VTYPE_STRING, 0);
  SMXGBufFree(a);
  return st;
}

} // namespace

EXPORT int32_t NDXchangeCObjToXML(const void* body, uint32_t size, const char* name, const VUVMap*,
                                  SMXGBuf* xml, SMXGBuf* attr) {
  return ObjectXML(body, size, name, xml, attr);
}

EXPORT int32_t NDXchangeDOHToXML(const void* obj, uint32_t size, int32_t, int32_t, SMXGBuf* xml,
                                 SMXGBuf* attr) {
  return ObjectXML(obj, size, nullptr, xml, attr);
}

// A self-describing binary of one field: the object bytes (id 1, type u8 array).
EXPORT int32_t NDXchangeCObjToSDO(const void* body, uint32_t size, const char*, const VUVMap*,
                                  void* out, uint32_t* pOutSize) {
  if (body == nullptr || pOutSize == nullptr) return 2;
  uint32_t need = 12 + 8 + ((size + 3u) & ~3u);
  if (out == nullptr || *pOutSize < need) {
    *pOutSize = need;
    return 16;
  }
  uint8_t* o = static_cast<uint8_t*>(out);
  memset(o, 0, need);
  memcpy(o, "SDOB", 4);
  for (unsigned i = 0; i < 4; i++) o[4 + i] = static_cast<uint8_t>(need >> (8 * i));
  o[8] = 1;
  o[12] = 1;
  o[14] = 0x16;
  for (unsigned i = 0; i < 4; i++) o[16 + i] = static_cast<uint8_t>(size >> (8 * i));
  memcpy(o + 20, body, size);
  *pOutSize = need;
  return 0;
}

EXPORT int32_t NDXchangeCObjTypedToSDO(const void*, uint32_t, uint16_t, const VUVMap*, void*, uint32_t*) {
  return 2;
}
EXPORT int32_t NDXchangeDOHToSDO(const void*, uint32_t, int32_t, int32_t, void*, uint32_t*) { return 2; }
EXPORT int32_t NDXchangeCObjTypedToXML(const void*, uint32_t, uint16_t, const VUVMap*, SMXGBuf*, SMXGBuf*) {
  return 2;
}
EXPORT int32_t NDXchangeSDOToXML(const void*, uint32_t, SMXGBuf*, SMXGBuf*) { return 2; }
EXPORT int32_t NDXchangeONSToOID(const char*, uint32_t*) { return 2; }

EXPORT VUVNamespace* NDXchangeOIDToONS(uint32_t oid) {
  if (!Switch("ns") || (oid & 1u) != 0) return nullptr;
  VUVNamespace* ns = static_cast<VUVNamespace*>(calloc(1, sizeof(VUVNamespace)));
  if (ns == nullptr) return nullptr;
  char buf[32];
  int n = snprintf(buf, sizeof buf, "Root/Obj%X", oid);
  ns->pText = strdup(buf);
  ns->length = static_cast<uint32_t>(n);
  if (ns->pText == nullptr) {
    free(ns);
    return nullptr;
  }
  return ns;
}

EXPORT void VUVNamespaceFree(VUVNamespace* ns) {
  if (ns == nullptr) return;
  free(ns->pText);
  free(ns);
}
