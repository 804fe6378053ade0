// Helpers of the fuzz targets: a private folder removed at exit, and the
// standard output sent away (the standard error stays the fuzzer's, so its
// reports and crash messages reach the run's output).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzkit {

// A folder of this run in memory (/dev/shm) when the machine has it, whatever
// $TMPDIR is (the targets that make files for every input would pay the disk
// for them: a TMPDIR on disk cut such a target's rate up to ninefold), else
// under $TMPDIR, else /tmp; created once and removed when the fuzzer exits.
// A crash ends the process without that step: the folders of runs whose
// process is gone (their names carry the process id) are removed when the
// next one is made. Aborts when the folder cannot be made.
inline const std::string& privateFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("kivfuzz-", 0) != 0) continue;
      const std::string pid = name.substr(8, name.find('-', 8) - 8);
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (!std::filesystem::exists("/proc/" + pid)) std::filesystem::remove_all(e.path(), ec);
    }
    std::string pattern = base + "/kivfuzz-" + std::to_string(getpid()) + "-XXXXXX";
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

// The file holds exactly these bytes; aborts when it cannot be written.
inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !whole) std::abort();
}

// The standard output goes to the null device.
inline void quietStdout() {
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  dup2(fd, 1);
  close(fd);
}

// The program's own lines through the C streams go to the null device; the
// sanitizers' and the fuzzer's reports, written to descriptor 2 or through
// the stream the fuzzer kept at start, still show.
inline void quietStreams() {
  stdout = std::fopen("/dev/null", "w");
  stderr = std::fopen("/dev/null", "w");
}

}  // namespace fuzzkit
