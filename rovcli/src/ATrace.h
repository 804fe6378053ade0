// Process-wide diagnostic trace and the per-component printer. Both are inert
// in this program: the trace is created disabled and nothing enables it, and no
// component printer has an output attached, so no trace file is ever written.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rov {

class ATrace {
 public:
  ATrace() = default;
  // Levels: 0 errors and unconditional events, 1 calls and steps, 2-5 details,
  // 8-9 per-block input and output.
  void traceMessage(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  bool isDisabled() const { return disabled_; }
  int level() const { return level_; }

 private:
  bool disabled_ = true;  // set at construction, never cleared
  int level_ = 0;
};

// The global trace object: set at start, cleared at exit.
extern std::atomic<ATrace*> g_trace;

// Trace through the global object when there is one.
void trace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

class AComponentLog {
 public:
  explicit AComponentLog(std::string name) : name_(std::move(name)) {}
  int print(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  const std::string& name() const { return name_; }

 private:
  FILE* output_ = nullptr;  // not owned; none is attached in this program
  bool enabled_ = true;
  std::string name_;
};

// Big-endian readers of the handshake.
uint16_t readU16BE(const uint8_t* bytes, size_t position);
uint32_t readU32BE(const uint8_t* bytes, size_t position);

}  // namespace rov
