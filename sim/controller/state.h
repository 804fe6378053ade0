// Persistent state of the simulated controller.
//
// The state is a flat map of keys to values (texts of hexadecimal bytes or
// numbers) plus the fault plans. It is kept in one file; every entry point of
// a stand-in takes it under an exclusive lock, changes it and saves it when it
// changed, so several processes (kivadm, the flasher, the control program)
// see one controller. A process keeps the state it last saw and reads the
// file again only when another one wrote it since (store.h).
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
  bool operator==(const Fault& o) const {
    return road == o.road && netfn == o.netfn && cmd == o.cmd && data0 == o.data0 && kind == o.kind &&
           value == o.value && count == o.count;
  }
};

// The key/value map of a state. It reads like a std::map; every change goes
// through set() or erase() and gives the map a new version stamp, unique in
// the process, so a session knows whether there is anything to save and
// decoded values know when they are stale.
class KeyValues {
 public:
  using Map = std::map<std::string, std::string>;
  using const_iterator = Map::const_iterator;
  using iterator = Map::const_iterator;
  using value_type = Map::value_type;

  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  const_iterator find(const std::string& key) const { return map_.find(key); }
  size_t count(const std::string& key) const { return map_.count(key); }
  size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

  // Setting a key to the value it holds is no change.
  void set(const std::string& key, const std::string& value);
  void set(const std::string& key, std::string&& value);
  size_t erase(const std::string& key);
  const_iterator erase(const_iterator it);
  void clear();

  // The version stamp: 0 for a map never changed, else new at every change
  // (a copy keeps the stamp of what it copied).
  uint64_t stamp() const { return stamp_; }

  bool operator==(const KeyValues& o) const { return map_ == o.map_; }
  bool operator!=(const KeyValues& o) const { return map_ != o.map_; }

 private:
  Map map_;
  void touch();
  uint64_t stamp_ = 0;
};

struct State {
  KeyValues kv;
  std::vector<Fault> faults;
  // The side file of uploaded firmware blocks (appended records, see
  // area_flash.cpp), set by the session that holds this state; empty: the
  // blocks stay in `memoryBlocks` (a state without a file).
  std::string blockFile;
  std::map<uint32_t, Bytes> memoryBlocks;

  bool has(const std::string& key) const { return kv.count(key) != 0; }
  std::string get(const std::string& key, const std::string& dflt = "") const;
  void set(const std::string& key, const std::string& value) { kv.set(key, value); }
  uint32_t getU(const std::string& key, uint32_t dflt = 0) const;  // hex number
  void setU(const std::string& key, uint32_t value);
  Bytes getBytes(const std::string& key) const;
  void setBytes(const std::string& key, const Bytes& value);

  std::string serialize() const;
  static bool parse(const std::string& text, State& out);

  // A value derived from the state (a decoded list, a generated text), made
  // by `make` once and kept until the state changes. The reference stays
  // valid until memo() is called again with the same name.
  template <class Make>
  const Bytes& memo(const std::string& name, Make make) const {
    Memo& m = memos_[name];
    if (!m.valid || m.stamp != kv.stamp()) {
      m.stamp = kv.stamp();
      m.value = make();
      m.valid = m.stamp == kv.stamp();  // a maker that changed the state is not kept
    }
    return m.value;
  }

 private:
  struct Memo {
    bool valid = false;
    uint64_t stamp = 0;
    Bytes value;
  };
  mutable std::map<std::string, Memo> memos_;
};

// The state a fresh controller starts with: a monolithic controller of the
// current family (every command row is shown), the command middleware present.
State defaultState();

}  // namespace kivsim
