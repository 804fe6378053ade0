// Fuzz target: CSLFSELEntryToStr with the walk callbacks (registered through
// CSLFAttach) over a repository built from the input: the first 16 bytes are
// the SEL entry, the rest records of up to 80 bytes, each led by its length.
#include "ipmi/texts/ipmi_cslf.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/texts/ipmi_selstring.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<std::vector<uint8_t>> g_records;
size_t g_at = 0;

void* first(void*) {
  g_at = 0;
  return g_records.empty() ? nullptr : g_records[0].data();
}
void* next(void*, void*) { return ++g_at < g_records.size() ? g_records[g_at].data() : nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  SELEntry entry;
  std::memcpy(entry.bytes, data, 16);
  uint16_t descLength = data[16];
  g_records.clear();
  for (size_t at = 17; at < size;) {
    size_t n = data[at++] % 81;
    if (n > size - at) n = size - at;
    if (n < 5) break;
    // Each record is exactly as long as its bytes: its length byte must bound the reads.
    std::vector<uint8_t> r(data + at, data + at + n);
    r[4] = uint8_t(r[4] <= n - 5 ? r[4] : n - 5);
    g_records.push_back(r);
    at += n;
  }
  CSLFAttachInfo info = {first, next, nullptr};
  CSLFAttach(&info);
  char date[32], desc[256];
  uint16_t dl = sizeof date, sl = descLength ? descLength : 1;
  SelSeverity sev = 0;
  CSLFSELEntryToStr(&entry, nullptr, date, &dl, desc, &sl, &sev, nullptr);
  return 0;
}
