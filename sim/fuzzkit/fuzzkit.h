// Helpers of the fuzz targets: a private folder removed at exit, and the
// standard output sent away (the standard error stays the fuzzer's, so its
// reports and crash messages reach the run's output).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzkit {

// A folder of this run under $TMPDIR (default /tmp), created once and
// removed when the fuzzer exits. Aborts when it cannot be made.
inline const std::string& privateFolder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kivfuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    return pattern;
  }();
  static const bool removal = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
    return true;
  }();
  (void)removal;
  return folder;
}

// The standard output goes to the null device.
inline void quietStdout() {
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  dup2(fd, 1);
  close(fd);
}

}  // namespace fuzzkit
