// The state file with its lock, and the journal beside it.
//
// A Session takes the exclusive lock on "<state>.lock", loads "<state>" (or
// seeds the default state when there is none), and saves it when it ends if
// anything changed. Every save writes a new version mark into the lock file;
// a process keeps the state it last loaded or saved with the mark and the
// file's identity, and the next session takes it without reading the file as
// long as both still match (no other process wrote it since). The journal
// "<state>.journal" records every request, answer, sleep and unload, one line
// each, for the tests and the control program. Uploaded firmware blocks go to
// "<state>.blocks" (area_flash.cpp), under the same lock.
#pragma once

#include "request_cpu.h"
#include "state.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace kivsim {

// The state file in use: $KIV_SIM_STATE when set, else `fallback`.
std::string statePath(const std::string& fallback);
std::string journalPath(const std::string& state);
std::string blockFilePath(const std::string& state);
// The folder that holds the shared object or program containing `addr`.
std::string folderOf(const void* addr);

// Appends one line to the journal (atomically: one write with O_APPEND).
void journalAppend(const std::string& state, const std::string& line);
std::string journalRead(const std::string& state);
void journalClear(const std::string& state);

// What identifies one saved version of a state file: the mark its writer put
// into the lock file, and the file itself (a file replaced or removed by hand
// is read again).
struct StateVersion {
  std::string mark;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long mtimeSec = 0, mtimeNsec = 0;
  bool operator==(const StateVersion& o) const {
    return mark == o.mark && dev == o.dev && ino == o.ino && size == o.size && mtimeSec == o.mtimeSec &&
           mtimeNsec == o.mtimeNsec;
  }
};

class Session {
 public:
  explicit Session(const std::string& path);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  State& state() { return state_; }
  const std::string& path() const { return path_; }
  // journal.off=1 in the state: nothing is journalled (a bench's way to time
  // the client alone).
  void journal(const std::string& line) {
    if (state_.getU("journal.off") != 1) journalAppend(path_, line);
  }
  // Forget the state (the next session seeds the default) and the uploaded
  // firmware blocks.
  void reset();
  bool ok() const { return ok_; }

 private:
  RequestCpu cpu_;  // first: it counts the whole session, the save at its end too
  std::string path_;
  int lockFd_ = -1;
  State state_;
  bool ok_ = true;
  bool mustSave_ = false;     // no file yet, unreadable, or reset
  uint64_t loadedStamp_ = 0;  // kv stamp when taken
  bool known_ = false;        // loaded_ read (a state file and a mark)
  StateVersion loaded_;       // the file's version when taken, then as saved
  std::vector<Fault> loadedFaults_;
};

}  // namespace kivsim
