// The simulated controller's command middleware behind OEM request 30h/D2h:
// the pass-through byte protocol seen from the controller, a small
// interpreter of the command texts, canned replies, stored files per file
// type, and the faults the tests set. Its state lives under the "mw." keys;
// "id.middleware" switches the service on and off.
#pragma once

#include "state.h"

#include <string>
#include <vector>

namespace kivsim {

// Keys of the middleware's state.
namespace mw {
// Faults (numbers in hexadecimal, as every state number):
//   mw.fault.open_status / mw.fault.open_count   the opening request of a command or
//                                               file answers this status without an id,
//                                               count times (FFFFFFFF: always)
//   mw.fault.poll_busy                          polls answered 7Eh before the reply is ready
//   mw.fault.chunk_7e                           the n-th (1-based) text or file chunk from
//                                               now is answered 7Eh
//   mw.fault.fail_after                         after n further requests the next one fails
//                                               (completion code FFh, no data)
//   mw.fault.oversize                           replies and files are announced this many
//                                               bytes longer than they are
inline const char* const kFaults[] = {"open_status", "open_count", "poll_busy", "chunk_7e", "fail_after", "oversize"};
}  // namespace mw

// The reply the middleware gives to a command text (canned replies first,
// then the interpreter); changes the state as the command says.
std::string middlewareRun(State& s, const std::string& command);

// The command texts the middleware has run, oldest first (each cut to its
// first 1024 bytes; the length is kept beside it).
struct LoggedCommand {
  std::string text;
  size_t length = 0;
  uint32_t sum = 0;  // FNV-1a of the whole text
};
std::vector<LoggedCommand> middlewareLog(const State& s);

// The stored file of a type, and whether there is one.
bool middlewareFile(const State& s, unsigned type, Bytes& out);
void middlewareSetFile(State& s, unsigned type, const Bytes& data);
// A canned reply: every command text that begins with `prefix` gets `reply`.
void middlewareAddCanned(State& s, const std::string& prefix, const std::string& reply);

// kivsimctl's middleware commands (args[0] begins with "mw-"): true when it
// was one of them; `status` is then the exit status.
bool middlewareControl(State& s, const std::vector<std::string>& args, int& status);

}  // namespace kivsim
