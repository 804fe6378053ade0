// Helpers shared by the hvraid unit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/byteorder.h"
#include "common/testing/require.h"
#include "hvraid.h"
#include "simadapter.h"

namespace hvtest {

// Every test starts from an empty scenario and leaves the library finalised.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override { hvsim::scenario().reset(); }
  void TearDown() override { HV_API_Finalize(); }
  hvsim::Scenario& sim() { return hvsim::scenario(); }
};

inline std::vector<uint8_t> bytesOf(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// A handle on a simulated node, opened the way the scanner opens it.
inline HV_FILE_HANDLE* openNode(const char* name) {
  std::string path = std::string(HV_GENSCSI_DIR) + "/" + name;
  int fd = ::open(path.c_str(), O_RDWR);
  return fd < 0 ? nullptr : VmwareATAPIDeviceFileHandle(fd);
}

// The exit code of inPrivateTmp's child when the machine refuses it the
// namespaces; a body's failure count is capped below it.
constexpr int kNoPrivateNamespaces = 125;

// Runs body in a child with a private /tmp and private SysV IPC, so that the
// fixed lock names neither meet other processes' locks nor block them.
// Answers the child's failure count, or -1 when namespaces are not available.
// A child that dies by a signal (a crash in the body) or exits otherwise than
// the body returns adds a failure to the test.
inline int inPrivateTmp(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS | CLONE_NEWIPC) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
      _exit(kNoPrivateNamespaces);
    int bad = body();
    _exit(bad < 0 ? 1 : bad >= kNoPrivateNamespaces ? kNoPrivateNamespaces - 1 : bad);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) {
    ADD_FAILURE() << "the child with private namespaces could not be waited for";
    return 1;
  }
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the child with private namespaces died by signal " << WTERMSIG(status);
    return 1;
  }
  if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the child with private namespaces did not exit";
    return 1;
  }
  if (WEXITSTATUS(status) == kNoPrivateNamespaces) return -1;
  return WEXITSTATUS(status);
}

}  // namespace hvtest
