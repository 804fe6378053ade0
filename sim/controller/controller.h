// Request dispatch of the simulated controller.
//
// Every IPMI command has one handler, keyed by (netfn, command); the raw
// QZHIPMCommand road and the typed entry points of the stand-ins are thin
// front ends over the same handlers. Handlers live in area modules, one table
// each, gathered in areas.cpp. A command without a handler answers C1h.
#pragma once

#include "state.h"
#include "store.h"

#include "common/kordi_cmd_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kivsim {

struct Request {
  uint8_t netfn = 0;
  uint8_t cmd = 0;
  Bytes data;
};

struct Response {
  uint8_t cc = 0;
  Bytes data;  // response data after the completion code
};

using Handler = void (*)(State&, const Request&, Response&);

struct HandlerRow {
  uint8_t netfn;
  uint8_t cmd;
  const char* name;
  Handler fn;
};

struct Area {
  const char* name;
  const HandlerRow* rows;
  size_t count;
};

// The area modules (areas.cpp lists them).
const Area* const* areaList(size_t& count);

// One answer from the handlers, no faults applied.
Response dispatch(State& s, const Request& req);

// Finds the first plan that matches this request on this road and uses one
// firing of it (a plan whose count runs out is removed).
bool takeFault(State& s, Road road, const Request& req, Fault& fired);

// Library status of a typed call for a completion code: 0, or 1000h | code.
constexpr uint32_t statusOfCc(uint8_t cc) { return cc ? 0x1000u | cc : 0u; }
constexpr uint32_t kStatusTimeout = 0x10C3;

// The typed road: faults of the typed road, the handler, one journal line.
struct TypedAnswer {
  uint32_t status = 0;
  Bytes data;  // valid when status is 0
};
// A request that carries a secret (a password, a key) from data byte
// `secretFrom` on is journaled with the secret's length only.
TypedAnswer runTyped(Session& session, const char* entry, const Request& req, size_t secretFrom = SIZE_MAX);

// Journals a typed call that was refused before it reached a handler (a wrong
// constant argument, an entry point whose area is not simulated).
void journalTypedRefusal(Session& session, const char* entry, uint32_t status, const std::string& why);

// The raw road: checks the fixed request values, applies raw faults, fills
// the response record, journals. Returns what QZHIPMCommand returns.
int runRaw(Session& session, const KordiCmdBuffer* req, KordiCmdBuffer* rsp);

}  // namespace kivsim
