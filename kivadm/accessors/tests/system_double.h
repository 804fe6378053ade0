// An in-process controller interface table for the user and system
// accessors: the user slots keep a value per user and slot number, record
// every call and fail on demand. Written from the slot list, apart from the
// accessors' own tables, so the two check each other.
#pragma once

#include "accessors/syscore.h"
#include "ipmi/table/ipmi_table.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sysdouble {

struct Call {
  int slot;
  uint8_t user;
  uint32_t value;    // number written (write slots)
  std::string text;  // name or password written
};

struct State {
  std::map<int, uint32_t> value[256];  // by user, by read slot number
  std::string name[256];               // what slot 39 fills (the first 16 bytes)
  std::string password[256];
  std::map<int, bool> fail;  // slot number -> answer 11
  // The system slots: records as bytes (slot 0, 4, 5, 15), the encoded texts
  // of slots 1 to 3, the numbers of slots 18, 46, 47.
  std::vector<uint8_t> sysInfo = std::vector<uint8_t>(329);
  std::vector<uint8_t> bmcInfo = std::vector<uint8_t>(15);
  std::vector<uint8_t> watchdog = std::vector<uint8_t>(8);
  std::vector<uint8_t> chassis = std::vector<uint8_t>(4);
  std::string text[4];
  uint32_t encoding[4] = {};
  std::map<int, uint32_t> number;
  // Platform events: filter entries (20 bytes each), filter actions and
  // states, alert policy states, IPv4 and IPv6 destinations, by index.
  std::map<int, std::vector<uint8_t>> pefEntry;
  std::map<int, uint32_t> pefAction, pefState, policyState;
  std::map<int, std::vector<uint8_t>> petAddress;
  std::map<int, std::string> petIpv6;
  // The event log: its entries (16 bytes each) and the text the conversion gives.
  std::vector<std::vector<uint8_t>> sel;
  // The controller log (slots 168/169) and the trace log (171/172), lines
  // of up to 1024 bytes (a line of 1024 is handed without a terminator).
  std::vector<std::string> controllerLog, traceLog;
  int logClears = 0;
  // Controller operations: readiness (150), firmware update status record
  // (199, 16 bytes), rollback (200), session record (166), close (296).
  std::vector<uint8_t> fwStatus = std::vector<uint8_t>(16);
  // The session record holds 32 entries of 314 bytes from byte 0; the
  // operation hands their count back apart.
  std::vector<uint8_t> sessions = std::vector<uint8_t>(32 * 314);
  uint16_t sessionCount = 0;
  std::vector<uint8_t> closeRecord;
  uint8_t closeSelector = 0;
  uint32_t closeCode = 0;
  // Read-only records of the controller: information (152, 377 bytes),
  // firmware update (155, 387), console redirection (143, 12), time zone
  // (163, 5); the SEL time (9).
  std::vector<uint8_t> kivInfo = std::vector<uint8_t>(377);
  std::vector<uint8_t> fwUpdate = std::vector<uint8_t>(387);
  std::vector<uint8_t> crCfg = std::vector<uint8_t>(12);
  std::vector<uint8_t> timeZone = std::vector<uint8_t>(5);
  uint32_t selTime = 0;
  // Writes of the firmware update (154), time zone (162) and console
  // redirection (142) groups: slot, mask, whole record. Actions (156, 191,
  // 194, 196, 202) and tests (48, 201) are only recorded in calls. The core
  // dump text slot 167 hands.
  struct RecordWrite {
    int slot;
    uint16_t mask;
    std::vector<uint8_t> bytes;
  };
  std::vector<RecordWrite> recordWrites;
  std::string coredump;
  std::string selDate = "Sun Dec 27 2026 10:00:00";
  std::vector<Call> calls;
};

// Installs a fresh table as g_pKivIpmi; uninstall restores the previous one.
void install();
void uninstall();
State& state();

}  // namespace sysdouble
