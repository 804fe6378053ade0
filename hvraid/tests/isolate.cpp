// Gives a test program private SysV IPC and a private /tmp before any test
// runs: the library's lock and shared-memory names are fixed and
// system-wide, and other test runs on this machine use the same names. The
// test host and other children started by the tests inherit them. Where
// namespaces cannot be had, the program runs with the shared ones. A TMPDIR
// below /tmp is made again inside the private /tmp.
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

// A private /tmp would hide the test tree itself when it lies below /tmp (a
// checkout in a temporary folder): then only the IPC namespace is private.
bool underTmp(const char* path) { return std::strncmp(path, "/tmp/", 5) == 0; }

bool treeUnderTmp() {
  char exe[PATH_MAX] = {0}, cwd[PATH_MAX] = {0};
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0 || underTmp(exe)) return true;
  if (::getcwd(cwd, sizeof cwd) == nullptr || underTmp(cwd)) return true;
  return underTmp(KIV_SOURCE_DIR) || underTmp(KIV_BIN_DIR);
}

struct Isolate {
  Isolate() {
    if (::geteuid() != 0) return;
    if (::unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) return;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    if (treeUnderTmp() || ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0) return;
    // A TMPDIR below /tmp is made again inside the private one.
    const char* t = std::getenv("TMPDIR");
    if (t && underTmp(t)) {
      std::string dir = t;
      for (size_t at = 5; at != std::string::npos; at = dir.find('/', at + 1))
        (void)::mkdir(dir.substr(0, at).c_str(), 0700);
      (void)::mkdir(dir.c_str(), 0700);
    }
  }
} g_isolate;

}  // namespace
