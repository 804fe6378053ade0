// Internals of the support-library stand-in and of the stand-ins built on it.
#ifndef SIM_QZSUPT_SIM_H
#define SIM_QZSUPT_SIM_H

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace qzsim {

// The simulated install folder: $QZSIM_ROOT, else /opt/orvo/hostsvc.
std::string Root();

// A NAME=value setting of a stand-in's control file $QZSIM_ROOT/sim/<file>,
// or def when the file or the setting is missing.
inline long Setting(const std::string& root, const std::string& file, const std::string& name, long def) {
  std::ifstream in(root + "/sim/" + file);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == name) return strtol(line.c_str() + eq + 1, nullptr, 0);
  }
  return def;
}

// An absolute time msecs from now on the given clock.
struct timespec Deadline(int32_t msecs, clockid_t clock);

// Synchronisation objects (qzsupt_sync.cpp). Every handle begins with a magic
// word telling local handles from named ones.
const uint32_t kLocalMagic = 0x4C4F434C;
const uint32_t kNamedMagic = 0x4E414D45;
// A switch of $QZSIM_ROOT/sim/sync.ini (recursive, acceptneg).
bool SyncSwitch(const char* name);
void* NamedCreate(const char* name, bool mutex, int32_t initial, bool create);
bool IsNamed(void* handle);
int32_t NamedAcquire(void* handle, int32_t msecs);
int32_t NamedRelease(void* handle, int32_t count, int32_t* pPrev);
void NamedClose(void* handle);

}  // namespace qzsim

#endif
