// Persistent state of the simulated controller.
//
// The state is a flat map of keys to values (texts of hexadecimal bytes or
// numbers) plus the fault plans. It is kept in one file; every entry point of
// a stand-in loads it, changes it and saves it under an exclusive lock, so no
// state outlives one call and several processes (kivadm, the flasher, the
// control program) see one controller.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kivsim {

using Bytes = std::vector<uint8_t>;

std::string toHex(const uint8_t* p, size_t n);
inline std::string toHex(const Bytes& b) { return toHex(b.data(), b.size()); }
// Parses "0A1b..." (blanks allowed between bytes); false on a malformed text.
bool fromHex(const std::string& text, Bytes& out);

// Where a fault plan applies: the typed entry points, the raw QZHIPMCommand,
// or both.
enum class Road { Typed, Raw, Any };

// What a fault does when it fires.
enum class FaultKind {
  Timeout,    // typed: status 10C3h, no data; raw: completion code C3h
  Cc,         // the command answers completion code `value`
  Status,     // typed: library status `value`; raw: response Status := value
  Ioctl,      // raw: response IoctlDataStatus := value
  Transport,  // raw: QZHIPMCommand returns 0 and leaves the response alone
  Length,     // raw: received length field := `value` (shorter or longer than sent)
  Stop,       // the calling process stops itself (SIGSTOP), then the command is answered
              // as usual: a test's way to catch a client in the middle of its work
};

// "Time out 3 times, then answer": a plan fires `count` times (-1: always) for
// the matching request, then leaves it alone.
struct Fault {
  Road road = Road::Any;
  uint8_t netfn = 0;
  uint8_t cmd = 0;
  int data0 = -1;  // first request data byte to match, -1 any
  FaultKind kind = FaultKind::Cc;
  uint32_t value = 0;
  int count = 1;

  std::string toText() const;
  static bool fromText(const std::string& text, Fault& out);
};

struct State {
  std::map<std::string, std::string> kv;
  std::vector<Fault> faults;

  bool has(const std::string& key) const { return kv.count(key) != 0; }
  std::string get(const std::string& key, const std::string& dflt = "") const;
  void set(const std::string& key, const std::string& value) { kv[key] = value; }
  uint32_t getU(const std::string& key, uint32_t dflt = 0) const;  // hex number
  void setU(const std::string& key, uint32_t value);
  Bytes getBytes(const std::string& key) const;
  void setBytes(const std::string& key, const Bytes& value);

  std::string serialize() const;
  static bool parse(const std::string& text, State& out);
};

// The state a fresh controller starts with: a monolithic controller of the
// current family (every command row is shown), the command middleware present.
State defaultState();

}  // namespace kivsim
