// Internal helpers of the hvraid library (not part of the public header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

#include "common/byteorder.h"
#include "hvraid.h"

namespace hv {

// ---- OS helpers ----

// Opens (creating when missing, mode 0600) the key file at path without
// following a link, checks that it is a regular file owned by this process's
// user and derives the SysV key from the opened file as ftok does.
// Answers -1 with errno set on any failure.
key_t keyFromFile(const char* path, int projectId, int openFlags);

// Wipes a buffer with a store the compiler keeps, then frees it.
void wipeFree(void* p, size_t n);

// Sleeps for ms milliseconds (restarted on signals).
void sleepMs(unsigned ms);

// An API thread's period is whole seconds in its thread record, waited out in
// pauses of kThreadPauseMs. The library's test build divides the period
// (KIV_HVRAID_PERIOD_DIVISOR, tests/CMakeLists.txt) so that its tests do not
// wait out whole seconds; the delivered library waits them whole.
#ifndef KIV_HVRAID_PERIOD_DIVISOR
#define KIV_HVRAID_PERIOD_DIVISOR 1
#endif
constexpr unsigned kThreadPauseMs = 10;
constexpr unsigned kThreadPausesPerSecond = 1000 / kThreadPauseMs / KIV_HVRAID_PERIOD_DIVISOR;
static_assert(kThreadPausesPerSecond * KIV_HVRAID_PERIOD_DIVISOR * kThreadPauseMs == 1000,
              "the divisor divides a second into whole pauses");

// ---- transport: pure parts (also driven by the fuzzer) ----

// Identifies an adapter configuration device from up to 96 bytes of a
// standard INQUIRY answer (shorter answers count as zero-padded).
bool identifyInquiry(const uint8_t* answer, size_t length);

// Page buffer size of one exchange: data length + 60 rounded up to 4096.
uint64_t pageSizeFor(uint64_t dataLength);

// Fills the 0xE0 send page (size bytes, already zeroed).
void buildSendPage(uint8_t* page, uint64_t size, const uint8_t* cdb16, const void* data, uint64_t dataLength);

// Presets the 0xE1 receive page (size bytes, already zeroed).
void presetReceivePage(uint8_t* page, uint64_t size, uint64_t dataLength);

// Reads a received 0xE1 page of which received bytes arrived: a reply that
// stops before its status byte (24) answers 1 and copies nothing; otherwise
// the reply data go into out when copy is set and the status byte answers.
HV_STATUS readReceivePage(const uint8_t* page, uint64_t size, uint64_t received, void* out, uint64_t dataLength,
                          bool copy);

// ---- registry state shared by every request ----

// gAdapterManagement, read and written atomically.
inline HV_ADAPTER_MANAGEMENT* globalRegistry() { return __atomic_load_n(&gAdapterManagement, __ATOMIC_SEQ_CST); }
inline void setGlobalRegistry(HV_ADAPTER_MANAGEMENT* r) { __atomic_store_n(&gAdapterManagement, r, __ATOMIC_SEQ_CST); }

// Takes a registry reference: answers the live registry while it is ready
// (the reference is then held until release()), else null. Never touches a
// registry that a concurrent finalise frees.
HV_ADAPTER_MANAGEMENT* acquire();
void release();

// The common road of one fixed-record request: optional adapter-number and
// capability checks, reference held for the whole run.
struct Capability {
  int offset = -1;  // u32 of _Adapter_Info read at this byte; -1: no test
  uint32_t mask = 0;
  bool mustBeClear = false;  // 19 when the bits are set (else 19 when they are clear)
  bool refuses(const uint8_t* info) const;
};
inline Capability featureBit(int bit) { return Capability{80, 1u << bit, false}; }

struct RoadOptions {
  bool checkCount = false;                     // 13 when the number is not below the count
  Capability capability;                       // 19 when refused
  HV_STATUS refusedStatus = HV_ERR_NOT_READY;  // while a rescan is pending
  bool refusedUsesNullAdapter = false;         // no registry: answer as the null adapter does, never refuse
};
HV_STATUS request(uint8_t adapter, const uint8_t* cdb16, void* buffer, uint64_t length, uint8_t direction,
                  const RoadOptions& options);

// A list request through the adapter's request package, under one registry
// reference and on a copy of the package (concurrent calls never share its
// stored buffer). asked receives the header's count after the package clamp.
// beforeSend, when given, runs after the package checks and may refuse.
HV_STATUS listRequest(uint8_t adapter, uint8_t* list, uint32_t entrySize, uint8_t* cdb16, uint8_t direction,
                      uint16_t* asked, const std::function<HV_STATUS()>& beforeSend = {});

// What a list behind a feature bit answers for a number without adapter:
// 13 before anything (Refused), the null adapter's clear feature word (19,
// RefusedByFeature), or the null adapter itself (13, Answers).
enum class NullAdapter { Refused, RefusedByFeature, Answers };

// A list through the adapter's request package behind the adapter and
// feature checks (featureBit < 0: none): 187 before initialisation, 4
// without a list, the returned count cleared first and never left above the
// entries asked for; 19 when the adapter lacks the feature bit.
HV_STATUS gatedList(uint8_t adapter, void* list, uint8_t* cdb16, uint32_t entrySize, int featureBit,
                    NullAdapter nullAdapter);

// Adapter facts while a reference is held by the caller's request; false
// when there is no such adapter.
struct AdapterFacts {
  uint8_t count = 0;
  uint8_t info[HV_ADAPTER_INFO_SIZE] = {0};
  uint16_t maxBlock = 0;
};
bool adapterFacts(uint8_t adapter, AdapterFacts* facts);
// One adapter's public information record (HV_Adapter_GetInfo) into
// facts->info, with its count (1 when read) in facts->count; its status.
HV_STATUS readAdapterInfo(uint8_t adapter, AdapterFacts* facts);

// The common start of a list function with the adapter-number check: 187
// before initialisation, 4 without a list, 13 for a number without adapter;
// the returned count is cleared first.
HV_STATUS listStart(uint8_t adapter, uint8_t* list, AdapterFacts* facts);

// Keeps, in order, those of the first walk entries for which keep answers
// true (moved up), at most maxKept; sets and answers the returned count.
uint16_t compactList(uint8_t* list, uint32_t entrySize, uint32_t walk, const std::function<bool(uint8_t*)>& keep,
                     uint32_t maxKept = 0xFFFF);

// The entries to walk: the returned count, never more than were asked for.
uint32_t walkCount(const uint8_t* list, uint16_t askedAfterClamp);

// A list of one entry asked for by id (type 2, count 1).
std::vector<uint8_t> byIdList(uint32_t entrySize, uint16_t id);

// Registry internals used by the lifecycle.
HV_ADAPTER_MANAGEMENT* registryObject();  // the live registry object, or null
void registryMarkNotReady();
bool registryWaitIdle(unsigned maxSleeps);  // maxSleeps 0: wait without bound

// ---- programs and page walks ----

// Starts path with one argument (no shell), its standard output read through
// a pipe into out (at most limit bytes kept); answers the exit status, -1
// when it could not be started or did not exit.
int runProgram(const char* path, const char* arg, std::string* out, size_t limit);

// Most pages a walk that follows a reply's next index reads for perPage
// entries a page: as many as 65536 entries need.
unsigned maxPages(uint32_t perPage);

// Entries one page of a list walk holds: (maximum transfer size x 1024 -
// 16) / entry, or whenFixed when the adapter gives no transfer size.
uint32_t entriesPerPage(uint8_t adapter, uint32_t entry, uint32_t whenFixed);

// Walks an adapter list page by page (header byte 1 = 1, the next index
// preset to 0xFFFF before each read): the next index must move forward, and
// no more pages than 65536 entries need are read; each answers false to
// stop. Answers the status of a failed read, else 0.
HV_STATUS pageWalk(uint32_t entry, uint32_t per, const std::function<HV_STATUS(uint8_t*)>& read,
                   const std::function<bool(uint8_t*)>& each);

// ESXi program output: the boot UUID (first line of esxcfg-info -b) and the
// boot device name from esxcfg-scsidevs -f ("" when none).
std::string bootUuid(const std::string& infoOutput);
std::string bootDevice(const std::string& uuid, const std::string& mapOutput);

// A unit serial page (0x80) of length bytes into the raw serial (at most 33
// characters) and the serial number; answers the serial's length, -1 when
// the page is not a serial page.
int serialFromPage(const uint8_t* page, size_t length, char raw[81], char serial[33]);

// The value of a key of a configuration text's section, or false.
bool configValue(const std::string& text, const std::string& section, const std::string& name, bool asText,
                 std::string* value);

// ---- lifecycle ----

// The watcher's rescan: under the registry lock, and only while the
// notifier still runs and is enabled.
void rescanFromWatcher(HV_RESCAN_NOTIFY* notifier);

// ---- disk state and blocks ----

// One disk read by id (extended form, then the plain form when that fails;
// after 55 only when plainAfter55): list receives header and one _HD_Info.
HV_STATUS readDiskById(uint8_t adapter, uint16_t id, uint8_t* list, bool plainAfter55);
void mapLDInfo(uint8_t* ld, uint8_t adapter);
void mapBlockInfo(uint8_t* block);

// ---- flash images ----

// The "HV_FLASH" trailer ending the got bytes of one block: its offset, or -1.
long findTrailer(const uint8_t* block, size_t got);
// The PCI subsystem ids in the first bytes of an image with id 0x4857.
bool pciSubsystem(const uint8_t* head, size_t got, uint16_t* subsystem, uint16_t* vendor);

// ---- event texts ----

struct EventText {
  uint16_t cls, code;
  const char* text;
  const char* args;  // one letter per conversion (see hv_eventtext.cpp)
};
size_t eventTextCount();
size_t eventFallbackCount();
const EventText* eventText(uint16_t cls, uint16_t code);

}  // namespace hv
