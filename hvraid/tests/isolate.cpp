// Gives a test program private SysV IPC and a private /tmp before any test
// runs: the library's lock and shared-memory names are fixed and
// system-wide, and other test runs on this machine use the same names. The
// test host and other children started by the tests inherit them. Where
// namespaces cannot be had, the program runs with the shared ones.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

struct Isolate {
  Isolate() {
    if (::geteuid() != 0) return;
    if (::unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0) return;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    (void)::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777");
  }
} g_isolate;

}  // namespace
