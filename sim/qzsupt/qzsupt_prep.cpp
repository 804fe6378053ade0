// File preparation of the support-library stand-in: a read of the entry
// QZECFG/prepfileaccess "prepares" the file, which is recorded, one path a
// line, in $QZSIM_ROOT/sim/prepared.log. $QZSIM_ROOT/sim/prep.conf may give
// statuses to answer instead, "NAME STATUS" a line (NAME a base name or *).
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "common/platform/qzsupt.h"
#include "sim/qzsupt/qzsupt_sim.h"

extern "C" int32_t QZSimPrepareFileHook(const char* section, const char* key, const char* path) {
  if (strcasecmp(section, "QZECFG") != 0 || strcasecmp(key, "prepfileaccess") != 0) return -1;
  std::string base = path;
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  std::ifstream conf(qzsim::Root() + "/sim/prep.conf");
  std::string line;
  while (std::getline(conf, line)) {
    std::istringstream in(line);
    std::string name;
    int32_t status = 0;
    if ((in >> name >> status) && (name == "*" || name == base)) return status;
  }
  std::string entry = std::string(path) + "\n";
  int fd = open((qzsim::Root() + "/sim/prepared.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t n = write(fd, entry.data(), entry.size());
    (void)n;
    close(fd);
  }
  return 0;
}
