// Gives a test program private SysV IPC and a private /tmp before any test
// runs: the library's lock and shared-memory names are fixed and
// system-wide, and other test runs on this machine use the same names. The
// test host and other children started by the tests inherit them. Where
// namespaces cannot be had, the program runs with the shared ones.
#include <limits.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>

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
    if (!treeUnderTmp()) (void)::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777");
  }
} g_isolate;

}  // namespace
