// Stand-in of the converter library libqzeda.so (loaded by its bare name).
// Conversions are deterministic and keep no state but one atomic counter, so
// 64 threads may call at once. Switches in $QZSIM_ROOT/sim/qzeda.ini
// (NAME=value lines):
//   failtype=T  converting an object of type T fails with status 5;
//   vary=1      every conversion adds its call number, so results differ;
//   ns=1        OIDs that are even get the namespace "Root/Obj<OID hex>".
// The four calls never made by the tools answer 2.
//
// As a data accessor (qzeda_sendCmd, qzeda_freeData, qzeda_destroy) it answers
// from $QZSIM_ROOT/sim/qzeda.rules, lines "WORD ... => ANSWER": the first rule
// whose words are all in the request gives the answer, in which {NAME} is the
// value last stored for NAME. A request whose bvacmd begins with "set" stores
// its last NAME=value word. bvacmd=getobject ons=Root/MainSystemChassis/
// ChassisProps1Obj answers machineID (switch machineid, default 0x1A2B; 254
// adds systemIDExt from the switch systemidext; -1 leaves it out). Switch
// null=1 makes every request answer null.
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/platform/qzeda.h"
#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<unsigned long> gCalls{0};

long Switch(const char* name) {
  const char* r = getenv("QZSIM_ROOT");
  return qzsim::Setting((r && *r) ? r : "/opt/orvo/hostsvc", "qzeda.ini", name, 0);
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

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

}  // namespace

EXPORT int32_t NDXchangeCObjToXML(const void* body, uint32_t size, const char* name, const VUVMap*, SMXGBuf* xml,
                                  SMXGBuf* attr) {
  return ObjectXML(body, size, name, xml, attr);
}

EXPORT int32_t NDXchangeDOHToXML(const void* obj, uint32_t size, int32_t, int32_t, SMXGBuf* xml, SMXGBuf* attr) {
  return ObjectXML(obj, size, nullptr, xml, attr);
}

// A self-describing binary of one field: the object bytes (id 1, type u8 array).
EXPORT int32_t NDXchangeCObjToSDO(const void* body, uint32_t size, const char*, const VUVMap*, void* out,
                                  uint32_t* pOutSize) {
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

EXPORT int32_t NDXchangeCObjTypedToSDO(const void*, uint32_t, uint16_t, const VUVMap*, void*, uint32_t*) { return 2; }
EXPORT int32_t NDXchangeDOHToSDO(const void*, uint32_t, int32_t, int32_t, void*, uint32_t*) { return 2; }
EXPORT int32_t NDXchangeCObjTypedToXML(const void*, uint32_t, uint16_t, const VUVMap*, SMXGBuf*, SMXGBuf*) { return 2; }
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

// ---- the data accessor ----
namespace {

std::mutex gStoreLock;
std::map<std::string, std::string> gStored;

std::string Root() {
  const char* r = getenv("QZSIM_ROOT");
  return (r && *r) ? r : "/opt/orvo/hostsvc";
}

char* Answer(const std::string& s) { return strdup(s.c_str()); }

}  // namespace

EXPORT char* qzeda_sendCmd(int32_t count, char** words) {
  if (Switch("null")) return nullptr;
  std::vector<std::string> req;
  for (int32_t i = 0; i < count; i++)
    if (words && words[i]) req.push_back(words[i]);
  auto has = [&](const std::string& w) {
    for (const std::string& r : req)
      if (r == w) return true;
    return false;
  };
  if (has("bvacmd=getobject") && has("ons=Root/MainSystemChassis/ChassisProps1Obj")) {
    long id = qzsim::Setting(Root(), "qzeda.ini", "machineid", 0x1A2B);
    std::string a = "<ObjCount>1</ObjCount>";
    if (id >= 0) a += "<machineID>" + std::to_string(id) + "</machineID>";
    if (id == 254)
      a += "<systemIDExt>" + std::to_string(qzsim::Setting(Root(), "qzeda.ini", "systemidext", 0)) + "</systemIDExt>";
    return Answer("<root>" + a + "</root>");
  }
  for (const std::string& r : req)
    if (r.compare(0, 10, "bvacmd=set") == 0 && !req.empty()) {
      const std::string& last = req.back();
      size_t eq = last.find('=');
      if (eq != std::string::npos) {
        std::lock_guard<std::mutex> g(gStoreLock);
        gStored[last.substr(0, eq)] = last.substr(eq + 1);
      }
      break;
    }
  std::ifstream in(Root() + "/sim/qzeda.rules");
  std::string line;
  while (std::getline(in, line)) {
    size_t arrow = line.find("=>");
    if (line.empty() || line[0] == '#' || arrow == std::string::npos) continue;
    std::istringstream ws(line.substr(0, arrow));
    std::string w;
    bool all = true;
    while (ws >> w) all = all && has(w);
    if (!all) continue;
    std::string ans = line.substr(arrow + 2);
    while (!ans.empty() && ans[0] == ' ') ans.erase(0, 1);
    std::string out;
    for (size_t i = 0; i < ans.size(); i++) {
      size_t close = ans[i] == '{' ? ans.find('}', i) : std::string::npos;
      if (close == std::string::npos) {
        out += ans[i];
        continue;
      }
      std::lock_guard<std::mutex> g(gStoreLock);
      out += gStored[ans.substr(i + 1, close - i - 1)];
      i = close;
    }
    return Answer(out);
  }
  return Answer("<root><SMStatus>2</SMStatus></root>");
}

EXPORT void qzeda_freeData(char* text) { free(text); }
EXPORT void qzeda_destroy(void) {}
