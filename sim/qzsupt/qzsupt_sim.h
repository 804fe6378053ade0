// Internals of the support-library stand-in and of the stand-ins built on it.
#ifndef SIM_QZSUPT_SIM_H
#define SIM_QZSUPT_SIM_H

#include <cstdlib>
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

} // namespace qzsim

#endif
