// Binding of the host IPMI library and the typed-call convention.
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include "kivcommon/tracelog.h"
#include "ipmi/raw/ipmi_raw.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

// Opens the host IPMI library, looks up its entry points by name and stores them in a caller-owned
// `KordiEntryTable`. `loadKordi` walks this list, finds each name's slot through `kFields` and
// copies the symbol's address there. Once the whole list is resolved, `countWrites` puts a
// counting wrapper in front of the typed write calls, so callers using the record reach it without
// knowing. The wrapped pointers sit in static storage shared by all records. `unloadKordi` ends
// the record's use, and the last two functions serve the retry template and the closing traces.
const char* const g_kordiResolutionOrder[54] = {
    "QZHIPMSetChannelSecurityKeys",
    "QZHIPMAlertImmediate",
    "QZHIPMSetUserPayloadAccessData",
    "QZHIPMSetKIVExtendedConfigParameter",
    "QZHIPMSELCacheDetach",
    "QZHIPMSELCacheAttach",
    "QZHIPMSDRCacheDetach",
    "QZHIPMSDRCacheAttach",
    "QZHIPMReadFRUData",
    "QZHIPMGetWatchdogTimer",
    "QZHIPMGetUserPayloadAccessData",
    "QZHIPMGetSystemInfoParameter",
    "QZHIPMSetSystemInfoParameter",
    "QZHIPMGetSensorReading",
    "QZHIPMGetSELTime",
    "QZHIPMGetSELEntryByIndex",
    "QZHIPMGetSDRByIndex",
    "QZHIPMGetSDRHandleList",
    "QZHIPMGetSDR",
    "QZHIPMGetKIVExtendedConfigParameter",
    "QZHIPMGetNumSDREntries",
    "QZHIPMGetDeviceID",
    "QZHIPMGetChassisStatus",
    "QZHIPMChassisControl",
    "QZHIPMGetBMCSlaveAddress",
    "QZHIPMGetIPMIVersion",
    "QZHIPMGetSessionInfo",
    "QZHIPMGetSystemGUID",
    "QZHIPMGetChannelInfo",
    "QZHIPMGetChannelAccessInfo",
    "QZHIPMSetChannelAccessInfo",
    "QZHIPMGetUserName",
    "QZHIPMSetUserName",
    "QZHIPMSetUserPassword",
    "QZHIPMGetUserAccessInfo",
    "QZHIPMSetUserAccessInfo",
    "QZHIPMGetSerialConfigurationParameter",
    "QZHIPMSetSerialConfigurationParameter",
    "QZHIPMGetLANConfigurationParameter",
    "QZHIPMSetLANConfigurationParameter",
    "QZHIPMGetPEFCapabilities",
    "QZHIPMGetPEFConfiguration",
    "QZHIPMSetPEFConfiguration",
    "QZHIPMGetSOLConfigurationParameter",
    "QZHIPMSetSOLConfigurationParameter",
    "QZHIPMGetOEMSOLConfigurationParameter",
    "QZHIPMSetOEMSOLConfigurationParameter",
    "QZHIPMResetToDefaultConfig",
    "QZHIPMIFreeGeneric",
    "QZHIPMClearSEL",
    "QZHIPMSetSELTime",
    "QZHIPMGetNumSELEntries",
    "QZHIPMCommand",
    "QZHIPMCommandRetry",
};

namespace {

// Where each name of the resolution order is stored in the record.
#define KORDI_FIELD(name) \
  { #name, offsetof(KordiEntryTable, name) }
struct KordiField {
  const char* name;
  size_t offset;
};
// Matched by name, so the order here need not follow `g_kordiResolutionOrder`. With 8-byte
// pointers `libHandle` takes offset 0, `QZHIPMIFreeGeneric` 8 and `QZHIPMCommandRetry` 16.
const KordiField kFields[] = {
    KORDI_FIELD(QZHIPMIFreeGeneric),
    KORDI_FIELD(QZHIPMCommandRetry),
    KORDI_FIELD(QZHIPMCommand),
    KORDI_FIELD(QZHIPMGetWatchdogTimer),
    KORDI_FIELD(QZHIPMGetBMCSlaveAddress),
    KORDI_FIELD(QZHIPMGetIPMIVersion),
    KORDI_FIELD(QZHIPMGetDeviceID),
    KORDI_FIELD(QZHIPMSDRCacheAttach),
    KORDI_FIELD(QZHIPMSDRCacheDetach),
    KORDI_FIELD(QZHIPMGetSDRHandleList),
    KORDI_FIELD(QZHIPMGetSDR),
    KORDI_FIELD(QZHIPMGetNumSDREntries),
    KORDI_FIELD(QZHIPMGetSDRByIndex),
    KORDI_FIELD(QZHIPMSELCacheAttach),
    KORDI_FIELD(QZHIPMSELCacheDetach),
    KORDI_FIELD(QZHIPMGetNumSELEntries),
    KORDI_FIELD(QZHIPMGetSELEntryByIndex),
    KORDI_FIELD(QZHIPMSetSELTime),
    KORDI_FIELD(QZHIPMGetSELTime),
    KORDI_FIELD(QZHIPMClearSEL),
    KORDI_FIELD(QZHIPMGetSensorReading),
    KORDI_FIELD(QZHIPMChassisControl),
    KORDI_FIELD(QZHIPMGetChassisStatus),
    KORDI_FIELD(QZHIPMReadFRUData),
    KORDI_FIELD(QZHIPMGetSerialConfigurationParameter),
    KORDI_FIELD(QZHIPMSetSerialConfigurationParameter),
    KORDI_FIELD(QZHIPMGetLANConfigurationParameter),
    KORDI_FIELD(QZHIPMSetLANConfigurationParameter),
    KORDI_FIELD(QZHIPMGetUserName),
    KORDI_FIELD(QZHIPMSetUserName),
    KORDI_FIELD(QZHIPMSetUserPassword),
    KORDI_FIELD(QZHIPMGetUserAccessInfo),
    KORDI_FIELD(QZHIPMSetUserAccessInfo),
    KORDI_FIELD(QZHIPMGetChannelAccessInfo),
    KORDI_FIELD(QZHIPMGetChannelInfo),
    KORDI_FIELD(QZHIPMGetSystemGUID),
    KORDI_FIELD(QZHIPMSetChannelAccessInfo),
    KORDI_FIELD(QZHIPMGetSessionInfo),
    KORDI_FIELD(QZHIPMGetPEFCapabilities),
    KORDI_FIELD(QZHIPMGetPEFConfiguration),
    KORDI_FIELD(QZHIPMSetPEFConfiguration),
    KORDI_FIELD(QZHIPMGetSOLConfigurationParameter),
    KORDI_FIELD(QZHIPMSetSOLConfigurationParameter),
    KORDI_FIELD(QZHIPMGetOEMSOLConfigurationParameter),
    KORDI_FIELD(QZHIPMSetOEMSOLConfigurationParameter),
    KORDI_FIELD(QZHIPMResetToDefaultConfig),
    KORDI_FIELD(QZHIPMGetKIVExtendedConfigParameter),
    KORDI_FIELD(QZHIPMSetKIVExtendedConfigParameter),
    KORDI_FIELD(QZHIPMGetSystemInfoParameter),
    KORDI_FIELD(QZHIPMSetSystemInfoParameter),
    KORDI_FIELD(QZHIPMSetChannelSecurityKeys),
    KORDI_FIELD(QZHIPMGetUserPayloadAccessData),
    KORDI_FIELD(QZHIPMSetUserPayloadAccessData),
    KORDI_FIELD(QZHIPMAlertImmediate),
};
#undef KORDI_FIELD
// Checks the count only. A listed name that has no entry here shows up at run time, when
// `loadKordi` returns KORDI_SYMBOL_MISSING.
static_assert(sizeof kFields / sizeof kFields[0] == 54, "54 entry points");

const KordiField* fieldOf(const char* name) {
  for (const auto& f : kFields)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

// A typed write entry point behind a counter: the library's function is kept
// in `library` and the record points at `call`.
template <auto Field>
struct CountedWrite;
// Takes the return and argument types from the member pointer. The key is the field itself, not
// its type, so the serial and LAN configuration writes, whose signatures are identical, still get
// separate `library` pointers.
template <typename R, typename... A, R (*KordiEntryTable::*Field)(A...)>
struct CountedWrite<Field> {
  static R (*library)(A...);
  static R call(A... args) {
    // Counted before the call, so a request that the library then fails is counted too.
    kordiNoteWriteRequest();
    return library(args...);
  }
  // Must run once per fill of the record. A second run on the same record would store `call` as
  // its own `library`, and the call would recurse without end.
  static void wrap(KordiEntryTable* kordi) {
    library = kordi->*Field;
    // A null entry stays null instead of being hidden behind a wrapper that would call through
    // null.
    if (library) kordi->*Field = &call;
  }
};
template <typename R, typename... A, R (*KordiEntryTable::*Field)(A...)>
R (*CountedWrite<Field>::library)
(A...) = nullptr;

// The typed entry points that ask the controller to change something.
void countWrites(KordiEntryTable* kordi) {
  // A typed write without a line in this list goes uncounted. `QZHIPMCommand` keeps the library's
  // own pointer.
  CountedWrite<&KordiEntryTable::QZHIPMClearSEL>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMChassisControl>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetSerialConfigurationParameter>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetLANConfigurationParameter>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetUserName>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetUserPassword>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetUserAccessInfo>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetChannelAccessInfo>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetPEFConfiguration>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetSOLConfigurationParameter>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetKIVExtendedConfigParameter>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetSystemInfoParameter>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetChannelSecurityKeys>::wrap(kordi);
  CountedWrite<&KordiEntryTable::QZHIPMSetUserPayloadAccessData>::wrap(kordi);
}

}  // namespace

KivIpmiStatus loadKordi(KordiEntryTable* kordi) {
  if (!kordi) return KIV_IPMI_INVALID_INPUT;
  // Leaves the handle null if opening fails, which makes a later `unloadKordi` do nothing.
  std::memset(kordi, 0, sizeof *kordi);
  // RTLD_NOW binds the library's undefined functions at once, so an unresolved one fails here and
  // not in the middle of a later call.
  kordi->libHandle = dlopen(KORDI_LIBRARY_NAME, RTLD_NOW);
  if (!kordi->libHandle) return KIV_IPMI_LIBRARY_LOAD_FAILED;
  // Drops any older error text, which the check after the first `dlsym` would otherwise take for
  // its own.
  dlerror();
  for (const char* name : g_kordiResolutionOrder) {
    void* sym = dlsym(kordi->libHandle, name);
    // Read right after `dlsym`, since the error text and not a null address is what marks a failed
    // lookup.
    const char* err = dlerror();
    const KordiField* field = fieldOf(name);
    if (err || !field) {
      TRACE_ERROR("loadKordi: Failed to load symbol: %s\n", name);
      dlclose(kordi->libHandle);
      kordi->libHandle = nullptr;
      return KORDI_SYMBOL_MISSING;
    }
    // The slots have many different function pointer types, so the address is copied as bytes to
    // the field's offset.
    std::memcpy(reinterpret_cast<uint8_t*>(kordi) + field->offset, &sym, sizeof sym);
  }
  // Has to follow the loop: each wrapper saves the address just resolved, and a reload refreshes
  // it the same way.
  countWrites(kordi);
  return KIV_IPMI_SUCCESS;
}

// Safe to repeat, or to call after a failed load. The entry points keep their old values, so
// nothing may call through the record until `loadKordi` has filled it again.
void unloadKordi(KordiEntryTable* kordi) {
  if (!kordi || !kordi->libHandle) return;
  if (dlclose(kordi->libHandle) != 0) {
    TRACE_ERROR("unloadKordi: failed to unload: %s\n\n", KORDI_LIBRARY_NAME);
  }
  // Cleared even if `dlclose` failed, so the close is not tried twice.
  kordi->libHandle = nullptr;
}

// `kordiCallWithRetry` passes 3, 2, 1, 0, so a call that times out every time spends about 4
// seconds here, blocking its thread.
void kordiRetryPause(int retriesLeft) {
  TRACE_DEBUG("\nIPMI Timeout occured. Retry count: %d\n\n", retriesLeft);
  sleep(1);
}

// File and line come from the KIV_IPMI_CLOSE and KIV_EXT_CLOSE macros, so the trace names the
// place that failed and not this function. The code is not tested: a success value passed in would
// also be logged as an error.
void kivIpmiTraceReturn(const char* file, int line, const char* prefix, const char* op, KivIpmiStatus code) {
  TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \n%s%s Return Code: %u -- %s\n\n", file, line, prefix, op, code,
                  KivIpmiGetStatusStr(code));
}
