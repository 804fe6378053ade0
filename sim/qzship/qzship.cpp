// Stand-in of the host instrumentation library "libqzship.so" (loaded by its
// bare name): clears failure-mode bits of a memory device (object type 225,
// failure mode as a u32 at offset 76) in the simulated object tree, so that
// another process sees the change. Device ids listed in
// $QZSIM_ROOT/sim/qzship.fail (one a line) fail with status 5.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "sim/qzsmil/dmtree.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

bool ClearBits(dmtree::Object& o, void* ctx) {
  if (o.type != 225) return false;
  uint32_t mask = *static_cast<uint32_t*>(ctx);
  for (dmtree::Field& f : o.fields)
    if (f.kind == "u32" && f.offset == 76) {
      uint32_t v = static_cast<uint32_t>(strtoul(f.value.c_str(), nullptr, 0)) & ~mask;
      f.value = std::to_string(v);
      return true;
    }
  o.fields.push_back({"u32", 76, "0"});
  return true;
}

}  // namespace

EXPORT int32_t HIPSetObjMemDevFailModeClear(const uint32_t* pOID, uint32_t mask) {
  if (pOID == nullptr || !dmtree::Ready()) return 2;
  std::ifstream fail(dmtree::Folder() + "/../sim/qzship.fail");
  unsigned long id;
  while (fail >> id)
    if (id == *pOID) return 5;
  return dmtree::Update(*pOID, ClearBits, &mask) ? 0 : 2;
}
