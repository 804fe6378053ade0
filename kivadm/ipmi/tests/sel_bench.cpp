// Benchmark: list 1,000 SEL entries (count, then entry and text per entry)
// against a repository of 20 SDR records through the stand-in library, and
// report the controller requests (IPMI commands the simulated controller ran)
// and the library entry-point calls per entry.
//   kivipmi_sel_bench [entries]
#include "common/testing/temp_dir.h"
#include "accessors/syscore.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "sim/controller/area_defaults.h"
#include "sim/controller/store.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

unsigned long g_calls = 0;

// Counting wrappers over the entry points a listing uses.
template <auto Field, typename R, typename... A>
struct Count;
// Splits the entry point's pointer type into result and arguments so that call() has exactly the
// same signature. Field is part of the type, so two entry points with equal signatures still keep
// separate saved pointers.
template <auto Field, typename R, typename... A>
struct Count<Field, R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;
  static R call(A... a) {
    ++g_calls;
    return real(a...);
  }
  static void wrap(KordiEntryTable* k) {
    // The original must be saved before it is replaced. Wrapping one field twice would save call()
    // as its own target and recurse without end.
    real = k->*Field;
    k->*Field = &call;
  }
};
template <auto Field>
void wrap(KordiEntryTable* k) {
  // decltype of the member access is a reference type, which would not match the function-pointer
  // specialisation; the reference is removed first.
  Count<Field, std::remove_reference_t<decltype(k->*Field)>>::wrap(k);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned entries = argc > 1 ? unsigned(std::atoi(argv[1])) : 1000;
  if (!std::getenv("KIVBENCH_CHILD")) {  // the loader reads the library path at start
    setenv("KIVBENCH_CHILD", "1", 1);
    setenv("LD_LIBRARY_PATH", KIV_SIM_DIR "/qzhipm", 1);
    // The process starts itself again with the new library path, and the marker variable keeps the
    // second run from doing so again. execv returns only when it fails.
    execv("/proc/self/exe", argv);
    return 1;
  }
  kivtest::TempTemplate dir("kivselbenchXXXXXX");
  if (!mkdtemp(dir)) return 1;
  std::string state = std::string(dir) + "/controller.state";
  setenv("KIV_SIM_STATE", state.c_str(), 1);
  {
    kivsim::Session s(state);
    kivsim::Bytes sel;
    for (unsigned i = 0; i < entries; ++i) {
      // Sensor numbers cycle through the 20 that get an SDR record below, and event offsets
      // through 0 to 11. For i = 25 the record ID is 26, the sensor 0x30 + 5 = 0x35 and the event
      // byte 0x51.
      kivsim::Bytes e = kivsim::selRecord(uint16_t(i + 1), 0x6595A000 + i, 0x01, uint8_t(0x30 + i % 20), 0x01,
                                          uint8_t(0x50 | (i % 12)), 0xFF, 0xFF);
      sel.insert(sel.end(), e.begin(), e.end());
    }
    s.state().setBytes("sel.entries", sel);
    // The count is written in hexadecimal: 14h is the 20 records stored next.
    s.state().set("sdr.count", "14");
    for (unsigned r = 0; r < 20; ++r)
      s.state().setBytes("sdr.record." + std::to_string(r),
                         kivsim::fullSensorRecord(uint16_t(r + 1), uint8_t(0x30 + r), 0x07, 0x01, 0x01,
                                                  "Zone" + std::to_string(r) + " Temp"));
  }
  if (FwcoreInit() != 0) return 1;
  KordiEntryTable* k = g_pKivIpmi->pPrivateData->kordi;
  // Wrapped only after the start, so the calls the start itself makes are not in the figures.
  wrap<&KordiEntryTable::QZHIPMGetNumSELEntries>(k);
  wrap<&KordiEntryTable::QZHIPMGetSELEntryByIndex>(k);
  wrap<&KordiEntryTable::QZHIPMGetNumSDREntries>(k);
  wrap<&KordiEntryTable::QZHIPMGetSDRHandleList>(k);
  wrap<&KordiEntryTable::QZHIPMGetSDR>(k);
  wrap<&KordiEntryTable::QZHIPMIFreeGeneric>(k);
  wrap<&KordiEntryTable::QZHIPMSELCacheAttach>(k);
  wrap<&KordiEntryTable::QZHIPMSDRCacheAttach>(k);
  // Drops the requests journalled during the start, to match the call counter.
  kivsim::journalClear(state);
  auto t0 = std::chrono::steady_clock::now();
  uint16_t n = 0;
  g_pKivIpmi->getNumbOfSelEntries(g_pKivIpmi, &n);
  unsigned texts = 0;
  for (uint16_t i = 0; i < n; ++i) {
    SELEntry e;
    uint16_t next = 0;
    char desc[256], date[32];
    uint8_t sev = 0;
    // The first failed read ends the listing; fewer texts than entries in the report shows that.
    if (g_pKivIpmi->getSel(g_pKivIpmi, i, &e, &next) != 0) break;
    if (g_pKivIpmi->convertSelToString(g_pKivIpmi, &e, desc, sizeof desc, date, sizeof date, &sev) == 0) ++texts;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // Read after the clock has stopped and before FwcoreUninit, so requests made by the stop are not
  // counted.
  std::string j = kivsim::journalRead(state);
  size_t requests = 0;
  // Each "typed " in the journal counts as one request; the search resumes one character after the
  // last match.
  for (size_t at = j.find("typed "); at != std::string::npos; at = j.find("typed ", at + 1)) ++requests;
  FwcoreUninit();
  std::printf("entries %u texts %u in %.1f ms\n", unsigned(n), texts, ms);
  std::printf("controller requests %zu (%.3f per entry), library calls %lu (%.2f per entry)\n", requests,
              n ? double(requests) / n : 0.0, g_calls, n ? double(g_calls) / n : 0.0);
  std::string rm = std::string("rm -rf '") + dir.str() + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
