/*
 * Ties adapter names to PCI addresses and supplies driver and PCIe facts taken from the text
 * output of ESXi programs. The constructor builds the address table from the driver's adapter
 * names and the lspci -p listing, and lookups by address are answered from it. Program output
 * passes through ReadOutput, which obtains each listing at most once per object; when a program
 * cannot be started, a file read under a lock takes its place. getPCIeCapabilityBuffer must
 * succeed before the getPCIeCap getters are used, since they decode the bytes it stored.
 */
#include "vmwareOSAL.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "EsxTextParsers.h"
#include "common/byteorder.h"

// Passed on to the started programs, which thus run with the host's environment.
extern char** environ;

// Discards its arguments; calls to it have no effect.
void LogDebugMessage(const char*, const char*, int, const char*, ...) {}

namespace osal {

// One shared instance, created on first use. It is returned by reference, so a changed path or
// time limit applies to later calls throughout the process.
FixedPaths& Paths() {
  static FixedPaths paths;
  return paths;
}

}  // namespace osal

namespace {

// 16 MiB; bounds the memory that a runaway program or an oversized file can take.
constexpr size_t kMaxOutput = 16u * 1024 * 1024;

enum class ReadEnd { kEnd, kError, kTooLong };

// Appends one read's worth of `fd` to `out`; kTooLong once more than the
// output limit would be held, with nothing past the limit kept.
bool AppendRead(int fd, std::string& out, ReadEnd& end, bool& more) {
  char buf[65536];
  const ssize_t n = read(fd, buf, sizeof buf);
  more = false;
  // Interrupted or nothing there yet: not an end, so the caller may go on, but `more` stays false
  // to send it back to poll.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n < 0) {
    end = ReadEnd::kError;
    return false;
  }
  if (n == 0) {
    end = ReadEnd::kEnd;
    return false;
  }
  if (out.size() + size_t(n) > kMaxOutput) {
    end = ReadEnd::kTooLong;
    return false;
  }
  out.append(buf, size_t(n));
  more = true;
  return true;
}

// Everything readable from `fd`; false on a read error or past the output limit.
bool ReadAll(int fd, std::string& out) {
  out.clear();
  ReadEnd end = ReadEnd::kEnd;
  bool more = false;
  while (AppendRead(fd, out, end, more)) {
  }
  return end == ReadEnd::kEnd;
}

// Monotonic time, so that setting the system clock neither shortens nor stretches a deadline.
int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Declared ahead because RunProgram uses it before its definition.
void PauseMs(uint32_t ms);

enum class Run { kDone, kNotStarted, kFailed };

// Starts `argv[0]` from the search path without a shell and collects its
// standard output. kNotStarted when the program cannot be started at all;
// kFailed when its output cannot be read whole: a read error, more than the
// output limit, or no end of output and of the program within the deadline.
// A program that has not ended by then is killed; every child is reaped.
Run RunProgram(const std::vector<const char*>& argv, std::string& out) {
  out.clear();
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its standard
  // output does not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return Run::kNotStarted;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  // The argument array of posix_spawnp must end with a null pointer.
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the pipe would never report end of output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return Run::kNotStarted;
  }
  // Non-blocking, so that the inner loop below can drain the pipe and return to the deadline check
  // instead of hanging in read.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  const int64_t deadline = NowMs() + int64_t(osal::Paths().programDeadlineMs);
  ReadEnd end = ReadEnd::kError;
  bool open = true;  // more output may come
  while (open) {
    const int64_t left = deadline - NowMs();
    if (left <= 0) break;
    struct pollfd p = {fds[0], POLLIN, 0};
    // Waits at most one second at a time and never past the deadline: with 300 ms left it waits
    // 300 ms.
    const int n = poll(&p, 1, int(left > 1000 ? 1000 : left));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    bool more = true;
    while (more) open = AppendRead(fds[0], out, end, more);
  }
  // Only a proper end of output counts. After a timeout, a read error or too much output, `done`
  // stays 0 and the child is killed below.
  const bool ended = !open && end == ReadEnd::kEnd;
  close(fds[0]);
  int status = 0;
  pid_t done = 0;
  // The output has ended: the program is given the rest of the deadline to end too.
  while (ended && (done = waitpid(pid, &status, WNOHANG)) == 0 && NowMs() < deadline) PauseMs(5);
  if (done != pid) {
    kill(pid, SIGKILL);
    // Without this wait the killed child would remain as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out.clear();
    return Run::kFailed;
  }
  return Run::kDone;
}

void PauseMs(uint32_t ms) {
  if (ms == 0) return;
  struct timespec ts;
  ts.tv_sec = ms / 1000;
  ts.tv_nsec = long(ms % 1000) * 1000000L;
  // nanosleep writes the remaining time back into ts, so an interrupted pause continues rather
  // than starting over.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ReadAll(fd, text);
  close(fd);
  return ok;
}

std::string CutName(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

// Builds the table in a local vector and publishes it at the end, so an early return leaves
// tableValid_ unset and no partial table. BuildResult tells a failure from a server without
// adapters.
CVMwareOSAL::CVMwareOSAL() {
  const uint32_t rc = nvme_.InitDevNames();
  if (rc != 0) {
    buildResult_ = rc;
    return;
  }
  std::vector<std::string> names;
  uint32_t count = 0;
  nvme_.ExportDeviceList(names, count);
  if (count == 0) return;
  std::vector<_BDF_DEV_TAB> rows;
  for (const std::string& name : names) {
    if (name.find("unknown") != std::string::npos) return;  // table stays not valid and empty
    _NVME_ORVO_BDF bdf = {0, 0, 0};
    if (FindBDF(name, bdf) != 0) {
      // An unreadable PCI listing must not look like a server without drives.
      buildResult_ = NVME_ORVO_GENERAL_FAILURE;
      return;
    }
    // FindBDF leaves the address at zero when it finds no usable line, so all zeros means "not
    // listed" and the adapter is left out.
    if (bdf.bus == 0 && bdf.device == 0 && bdf.function == 0) continue;
    _BDF_DEV_TAB row = {};
    // One character fewer than the field holds, so the zeroed row keeps a terminator.
    const std::string cut = CutName(name, sizeof row.name - 1);
    std::memcpy(row.name, cut.data(), cut.size());
    row.bus = bdf.bus;
    row.device = bdf.device;
    row.function = bdf.function;
    rows.push_back(row);
  }
  table_ = rows;
  rows_ = uint32_t(rows.size());
  tableValid_ = true;
}

uint32_t CVMwareOSAL::GetDeviceName(const _NVME_ORVO_BDF& bdf, std::string& name) const {
  if (!tableValid_) return NVME_ORVO_DEVICE_NOT_IN_TABLE;
  for (const _BDF_DEV_TAB& row : table_) {
    if (row.bus == bdf.bus && row.device == bdf.device && row.function == bdf.function) {
      name.assign(row.name, strnlen(row.name, sizeof row.name));
      return NVME_ORVO_SUCCESS;
    }
  }
  return NVME_ORVO_DEVICE_NOT_IN_TABLE;
}

// Returns the number of rows, not a result code, and appends them to `out` last row first.
uint32_t CVMwareOSAL::GetAllConnectedNVMeDevices(std::vector<_NVME_ORVO_BDF>& out) const {
  if (!tableValid_) return 0;
  for (auto it = table_.rbegin(); it != table_.rend(); ++it) out.push_back({it->bus, it->device, it->function});
  return rows_;
}

// Reads the file while holding a lock file, which O_EXCL lets just one process create.
uint32_t CVMwareOSAL::ReadFallbackFile(const std::string& path, std::string& text) {
  const std::string lock = osal::Paths().folder + "/bvpci.lck";
  lockRetries_ = osal::kLockAttempts;
  int fd = -1;
  while (lockRetries_-- > 0) {
    fd = open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) break;
    // Only a lock held by another process is worth waiting for; a missing
    // folder or a refused access will not change in 45 seconds.
    if (errno != EEXIST) break;
    // No pause after the last attempt, since nothing follows it.
    if (lockRetries_ > 0) PauseMs(osal::Paths().lockPauseMs);
  }
  // Never obtained: the other process still holds it; its file is not ours to remove.
  if (fd < 0) return NVME_ORVO_GENERAL_FAILURE;
  const bool ok = ReadWholeFile(path, text);
  close(fd);
  // Removed even if the read failed; a lock left behind would block later readers.
  unlink(lock.c_str());
  return ok ? NVME_ORVO_SUCCESS : NVME_ORVO_GENERAL_FAILURE;
}

// Failures are remembered like successes: a listing that could not be read is not tried again by
// this object.
uint32_t CVMwareOSAL::ReadOutput(Source source, std::string& text, bool& fromFile) {
  Listing& l = listings_[size_t(source)];
  if (!l.read) {
    l.rc = ReadOutputOnce(source, l.text, l.fromFile);
    l.read = true;
  }
  text = l.text;
  fromFile = l.fromFile;
  return l.rc;
}

uint32_t CVMwareOSAL::ReadOutputOnce(Source source, std::string& text, bool& fromFile) {
  std::vector<const char*> argv;
  const char* file = nullptr;
  switch (source) {
    case Source::LspciBdf:
      argv = {"lspci", "-p"};
      file = "Templspcibdf.txt";
      break;
    case Source::LspciConfig:
      argv = {"lspci", "-d"};
      file = "Templspciconfig.txt";
      break;
    case Source::DriverVersion:
      argv = {"esxcli", "software", "vib", "list"};
      file = "TempDriverVersion.txt";
      break;
  }
  fromFile = false;
  // The file replaces a program that could not be started. One that ran but failed is an error,
  // and the file is not consulted.
  switch (RunProgram(argv, text)) {
    case Run::kDone:
      return NVME_ORVO_SUCCESS;
    case Run::kFailed:
      return NVME_ORVO_GENERAL_FAILURE;
    case Run::kNotStarted:
      break;
  }
  fromFile = true;
  return ReadFallbackFile(osal::Paths().folder + "/" + file, text);
}

// Keeps two outcomes apart: the return code says whether the listing could be read, `found`
// whether it has a line for the adapter.
uint32_t CVMwareOSAL::AdapterLine(const std::string& adapter, std::string& line, bool& found) {
  std::string text;
  bool fromFile = false;
  found = false;
  const uint32_t rc = ReadOutput(Source::LspciBdf, text, fromFile);
  if (rc != 0) return rc;
  found = fromFile ? esxtext::FirstLineEndingWithField(text, adapter, line)
                   : esxtext::FirstLineWithField(text, adapter, line);
  return NVME_ORVO_SUCCESS;
}

uint32_t CVMwareOSAL::FindBDF(const std::string& adapter, _NVME_ORVO_BDF& bdf) {
  std::string line;
  bool found = false;
  const uint32_t rc = AdapterLine(adapter, line, found);
  if (rc != 0) return rc;
  uint8_t b = 0, d = 0, f = 0;
  // A missing or unusable line is still a success and leaves bdf as the caller set it.
  if (found && esxtext::ParseBdf(line, b, d, f)) bdf = {b, d, f};
  return NVME_ORVO_SUCCESS;
}

uint32_t CVMwareOSAL::GetDeviceID(const std::string& adapter, std::string& deviceId, std::string& subsystemDeviceId) {
  deviceId.clear();
  subsystemDeviceId.clear();
  std::string line;
  bool found = false;
  const uint32_t rc = AdapterLine(adapter, line, found);
  if (rc != 0) return rc;
  if (!found || !esxtext::ParseDeviceIds(line, deviceId, subsystemDeviceId)) return NVME_ORVO_GENERAL_FAILURE;
  return NVME_ORVO_SUCCESS;
}

uint32_t CVMwareOSAL::GetDriverInfo(const std::string& adapter, _NVME_ORVO_DRIVERINFO& info) {
  if (adapter.empty()) return NVME_ORVO_GENERAL_FAILURE;
  std::string line;
  bool found = false;
  uint32_t rc = AdapterLine(adapter, line, found);
  if (rc != 0) return rc;
  std::string driver;
  if (!found || !esxtext::ParseDriverName(line, adapter, driver)) return NVME_ORVO_GENERAL_FAILURE;

  std::string text, pkgLine, version;
  bool fromFile = false;
  rc = ReadOutput(Source::DriverVersion, text, fromFile);
  if (rc != 0) return rc;
  // From the file the first line is taken without looking for the driver name; in program output
  // the line must start with it.
  const bool selected =
      fromFile ? esxtext::FirstLine(text, pkgLine) : esxtext::FirstLineStartingWithField(text, driver, pkgLine);
  if (!selected || !esxtext::ParseDriverVersion(pkgLine, version)) return NVME_ORVO_GENERAL_FAILURE;

  // Written whole, only once both parts are known.
  std::memset(&info, 0, sizeof info);
  // The parsers limit the name to 255 and the version to 31 characters, which bounds these copies.
  std::memcpy(info.driverName, driver.data(), driver.size());
  std::memcpy(info.driverVersion, version.data(), version.size());
  return NVME_ORVO_SUCCESS;
}

uint32_t CVMwareOSAL::ReadPCIecConfigSpaceRegion(const std::string& adapter, uint8_t* out256) {
  std::string text;
  bool fromFile = false;
  const uint32_t rc = ReadOutput(Source::LspciConfig, text, fromFile);
  if (rc != 0) return rc;
  return esxtext::ParseConfigDump(text, adapter, out256, esxtext::kConfigSpaceSize) ? NVME_ORVO_SUCCESS
                                                                                    : NVME_ORVO_GENERAL_FAILURE;
}

uint32_t CVMwareOSAL::getPCICapGen(uint8_t capId, uint8_t* buffer, uint32_t length, const std::string& adapter) {
  if (!buffer || length == 0) return NVME_ORVO_NOT_SUPPORTED;
  uint8_t config[esxtext::kConfigSpaceSize] = {};
  const uint32_t rc = ReadPCIecConfigSpaceRegion(adapter, config);
  if (rc != 0) return rc;
  return esxtext::CopyCapability(config, capId, buffer, length);
}

// 0x10 is the PCI Express capability id. On failure pcieCap_ keeps its earlier bytes, so callers
// must check the result before using a getter.
uint32_t CVMwareOSAL::getPCIeCapabilityBuffer(const std::string& adapter) {
  if (!tableValid_) return NVME_ORVO_NOT_SUPPORTED;
  return getPCICapGen(0x10, pcieCap_, kPcieCapSize, adapter);
}

uint32_t CVMwareOSAL::getPCIeCapPCIexpDevCap(uint32_t& value) const {
  // Device Capabilities is the 32-bit register at offset 4 of the capability.
  value = wire::getLe32(pcieCap_ + 4);
  return NVME_ORVO_SUCCESS;
}

// Link Capabilities (byte 12) and Link Status (byte 18): speed in bits 0-3, width in bits 4-7.
uint32_t CVMwareOSAL::getPCIeCapSupportedLinkSpeed(uint32_t& value) const { return Nibble(12, 0, value); }
uint32_t CVMwareOSAL::getPCIeCapMaxLinkWidth(uint32_t& value) const { return Nibble(12, 4, value); }
uint32_t CVMwareOSAL::getPCIeCapCurrentLinkSpeed(uint32_t& value) const { return Nibble(18, 0, value); }
uint32_t CVMwareOSAL::getPCIeCapNegotiatedLinkWidth(uint32_t& value) const { return Nibble(18, 4, value); }

// Takes four bits of one stored byte: 0x43 gives 3 with shift 0 and 4 with shift 4.
uint32_t CVMwareOSAL::Nibble(size_t offset, unsigned shift, uint32_t& value) const {
  value = (pcieCap_[offset] >> shift) & 0x0F;
  return NVME_ORVO_SUCCESS;
}
