// XML log of the support-library stand-in: one <record> line per appended
// object in $QZSIM_ROOT/log/<name>.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "common/platform/qzsupt.h"
#include "sim/qzsupt/qzsupt_sim.h"

// Appends an object's raw bytes as upper-case hex on one line, so 0x2A followed by 0x01 becomes
// 2A01, and creates the log folder on first use.
#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT int32_t SMAppendToXMLLog(const char* logName, int32_t, int32_t, uint32_t oid, const char* userInfo,
                                const char* label1, const char*, int32_t, const void* obj, uint32_t objSize, uint32_t) {
  // A name with a slash is refused, so it cannot lead into another folder.
  if (logName == nullptr || obj == nullptr || std::string(logName).find('/') != std::string::npos)
    return SM_STATUS_INVALID_PARAMETER;
  std::string dir = qzsim::Root() + "/log";
  // An existing folder is fine; a real failure shows when fopen fails.
  mkdir(dir.c_str(), 0755);
  FILE* f = fopen((dir + "/" + logName).c_str(), "a");
  if (f == nullptr) return SM_STATUS_FILE_NOT_FOUND;
  fprintf(f, "<record oid=\"0x%08X\" user=\"%s\" label=\"%s\" size=\"%u\">", oid, userInfo ? userInfo : "",
          label1 ? label1 : "", objSize);
  const unsigned char* b = static_cast<const unsigned char*>(obj);
  for (uint32_t i = 0; i < objSize; i++) fprintf(f, "%02X", b[i]);
  fputs("</record>\n", f);
  // Must be read before fclose, after which the stream no longer exists.
  int bad = ferror(f);
  fclose(f);
  return bad ? -1 : 0;
}
