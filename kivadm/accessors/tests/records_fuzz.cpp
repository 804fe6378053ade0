// Fuzz target: the accessors that decode token payloads and controller
// records (virtual flash and its partitions, certificates and the CSR data,
// key management profiles, event filters, alerts, power and supplies, the SEL,
// sensor redundancy, boot devices, the command line protocol, the system and
// controller records, the watchdog, the IPMI serial channel and the text
// commands), through the interface table started over the fuzzing stand-in
// of the host IPMI library, which answers every call with the input. A getter
// never writes past the length it was given.
//
// Input: [operation][index][length][8 bytes of a value text][the stand-in's answers...]
#include "accessors/alerting.h"
#include "accessors/bmc.h"
#include "accessors/certs.h"
#include "accessors/csrdata.h"
#include "accessors/ipmi_serial.h"
#include "accessors/kmsprofile.h"
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "accessors/power.h"
#include "accessors/sel.h"
#include "accessors/serverinfo.h"
#include "accessors/smclp.h"
#include "accessors/system.h"
#include "accessors/tapvol.h"
#include "accessors/textcmd.h"
#include "accessors/watchdog.h"
#include "ipmi/areas/ipmi_sdr_sel.h"
#include "ipmi/tests/fuzz_table.h"
#include "common/testing/fuzzkit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Args {
  uint32_t index;
  uint16_t length;  // of a getter's buffer
  std::string value;
  char* buffer;  // kBuffer bytes, the getter's `length` of them in use
};

constexpr size_t kBuffer = 8192;
using Op = void (*)(Args&);

#define G(fn) [](Args& a) { (void)fn(a.buffer, a.length); }
#define GS(fn)                         \
  [](Args& a) {                        \
    uint32_t st = 0;                   \
    (void)fn(a.buffer, a.length, &st); \
  }
#define IG(fn) [](Args& a) { (void)fn(a.index, a.buffer, a.length); }
#define IGS(fn)                                 \
  [](Args& a) {                                 \
    uint32_t st = 0;                            \
    (void)fn(a.index, a.buffer, a.length, &st); \
  }
#define S(fn) [](Args& a) { (void)fn(a.value.c_str()); }
#define SS(fn)                      \
  [](Args& a) {                     \
    uint32_t st = 0;                \
    (void)fn(a.value.c_str(), &st); \
  }
#define IS(fn) [](Args& a) { (void)fn(a.index, a.value.c_str()); }
#define ISS(fn)                              \
  [](Args& a) {                              \
    uint32_t st = 0;                         \
    (void)fn(a.index, a.value.c_str(), &st); \
  }
#define SERIAL_OPS(get, set) G(get), S(set),

const Op kOps[] = {
    // virtual flash and partitions
    GS(TapvolSDSize), GS(TapvolSDGetAvailableSize), GS(TapvolSDGetHealth), GS(TapvolSDGetWriteProtect),
    GS(TapvolSDEnabled), SS(TapvolSDEnable),
    [](Args&) {
      uint32_t st = 0;
      (void)TapvolSDInitialized(&st);
    },
    [](Args&) {
      uint32_t st = 0;
      (void)TapvolSDInitialize(&st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolSDCheckCard(a.buffer, a.length, &st);
    },
    [](Args& a) {
      a.length = 192;
      (void)TapvolSDStatus(a.buffer);
    },
    IGS(TapvolPartitionGetIndex), IGS(TapvolPartitionGetSize), IGS(TapvolPartitionGetEmulationType),
    ISS(TapvolPartitionSetEmulationType), IGS(TapvolPartitionGetOSVolLabel), IGS(TapvolPartitionGetFormatType),
    IGS(TapvolPartitionGetAccessType), ISS(TapvolPartitionSetAccessType), IGS(TapvolPartitionGetAttachState),
    ISS(TapvolPartitionSetAttachState),
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolPartitionCheckCard(a.buffer, a.length, &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolPartitionCheckStatus(a.buffer, a.length, &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolPartition_Create(a.index, a.value.c_str(), uint8_t(a.index), uint8_t(a.length), 1, a.length, &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolPartition_Delete(uint16_t(a.index), &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)TapvolPartition_Format(uint8_t(a.index), &st);
    },
    [](Args& a) {
      a.length = 7168;
      uint16_t n = 0;
      uint32_t st = 0;
      (void)TapvolPartition_List(a.buffer, &n, &st);
    },
    [](Args& a) {
      a.length = 4096;
      uint16_t n = 0;
      (void)TapvolPartition_Status(a.buffer, &n);
    },
    [](Args& a) {
      a.length = 256;
      uint32_t found = 0;
      (void)TapvolPartition_Status_Index(a.buffer, &found);
    },
    // certificates, CSR, keys
    [](Args& a) { (void)CertView(a.buffer, a.length, uint8_t(a.index)); },
    [](Args& a) { (void)UserCertView(a.buffer, a.length, uint8_t(a.index), a.index >> 8); },
    [](Args&) { (void)CsrGenerate(); },
    [](Args&) {
      uint32_t st = 0;
      (void)CsrGetGenStatus(&st);
    },
    [](Args& a) { (void)CsrGetGenStatusMessage(a.buffer, a.length); },
    [](Args& a) {
      uint32_t n = a.length;
      (void)CsrDownload(a.buffer, &n);
    },
    G(CsrGetKeySize), S(CsrSetKeySize), G(CsrGetCommonName), S(CsrSetCommonName), G(CsrGetOrgName), S(CsrSetOrgName),
    G(CsrGetOrgUnit), S(CsrSetOrgUnit), G(CsrGetLocality), S(CsrSetLocality), G(CsrGetStateName), S(CsrSetStateName),
    G(CsrGetCountryCode), S(CsrSetCountryCode), G(CsrGetEmailAddress), S(CsrSetEmailAddress),
    [](Args& a) {
      uint32_t st = 0;
      (void)PKSSHKeyView(a.buffer, a.length, uint8_t(a.index), uint8_t(a.index >> 8), &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)PKSSHKeyTextUpload(uint8_t(a.index), 1, a.value.c_str(), &st);
    },
    IG(CsrDataGetIndex), IG(CsrDataGetKeySize), IS(CsrDataSetKeySize), IG(CsrDataGetCommonName),
    IS(CsrDataSetCommonName), IG(CsrDataGetOrgName), IG(CsrDataGetOrgUnit), IG(CsrDataGetLocality),
    IG(CsrDataGetStateName), IG(CsrDataGetCountryCode), IG(CsrDataGetEmailAddress), IS(CsrDataSetEmailAddress),
    // key management profiles
    IG(KMSProfileGetIndex), IG(KMSProfileGetIPAddress), IS(KMSProfileSetIPAddress), IG(KMSProfileGetPortNumber),
    IS(KMSProfileSetPortNumber), IG(KMSProfileGetTimeout), IS(KMSProfileSetTimeout), IG(KMSProfileGetDevGroup),
    IS(KMSProfileSetDevGroup),
    // event filters and alerts
    IG(PefGetEventFilterAction), IS(PefSetEventFilterAction), IG(PefGetFilterEnabled), IS(PefSetFilterEnable),
    IG(PefGetFilterName), IG(PefGetFilterKeyValue), IG(PefGetFilterDisplayable), IG(PetGetEventIndex),
    IG(PetGetDestinationAddress), IS(PetSetDestinationAddress), IG(PetGetAlertEnable), IS(PetSetAlertEnable),
    IG(PetIpv6GetEventIndex), IG(PetIpv6GetDestinationAddress), IS(PetIpv6SetDestinationAddress),
    IG(PetIpv6GetAlertEnable), IS(PetIpv6SetAlertEnable),
    [](Args& a) { (void)PetGetPolicyState(uint8_t(a.index), a.index & 0x100, a.index >> 9, a.buffer, a.length); },
    [](Args& a) { (void)PetSetPolicyState(uint8_t(a.index), a.value.c_str()); }, G(LoggingSELOEFEnabled),
    S(LoggingSELOEFEnable), G(LoggingSELSLEnabled), S(LoggingSELSLEnable),
    // power and supplies
    G(PowerStatus), G(PowerAvailable), G(PowerConsumption), G(PowerRemaining), G(PowerDrawMax), G(PowerConsumptionPeak),
    G(PowerConsumptionPeakTimestamp), S(PowerConsumptionClear), G(PowerGetCapWatts), S(PowerSetCapWatts),
    G(PowerGetCapBtu), S(PowerSetCapBtu), G(PowerGetCapPercent), S(PowerSetCapPercent), G(PowerGetCapEnabled),
    S(PowerSetCapEnable), G(PowerGetLastMinAvg), G(PowerGetLastHourAvg), G(PowerGetLastDayAvg), G(PowerGetLastWeekAvg),
    G(PowerGetLastHourMinPower), G(PowerGetLastHourMinTime), G(PowerGetLastHourMaxPower), G(PowerGetLastHourMaxTime),
    G(PowerGetLastDayMinPower), G(PowerGetLastDayMinTime), G(PowerGetLastDayMaxPower), G(PowerGetLastDayMaxTime),
    IG(PowerSupplyGetIndex), IG(PowerSupplyGetMaxInPow), IG(PowerSupplyGetMaxOpPow), IG(PowerSupplyGetPowStatus),
    IG(PowerSupplyGetFwVer), IG(PowerSupplyGetCurrentDraw), IG(PowerSupplyGetType),
    // the SEL
    [](Args&) {
      uint16_t n = 0;
      (void)SelGetNumberOfEntries(&n);
    },
    [](Args& a) {
      uint16_t next = 0;
      char date[64];
      uint8_t severity = 0;
      SELEntry e;
      (void)SelGet(a.index, &next, a.buffer, a.length, date, sizeof date, &severity, &e);
    },
    [](Args& a) {
      char date[64];
      uint8_t severity = 0;
      SELEntry e;
      (void)SelGetTextByIndex(a.index, a.buffer, a.length, date, sizeof date, &severity, &e);
    },
    [](Args&) { (void)SelClear(); },
    // sensor redundancy and boot devices
    G(SensorRedundancyGetIndex), G(SensorRedundancyGetPolicy), S(SensorRedundancySetPolicy),
    G(SensorRedundancyGetCapabilities), G(SensorRedundancyGetStatus), G(ServerInfoGetBootDevice),
    S(ServerInfoSetBootDevice), G(ServerInfoGetBootOnce), S(ServerInfoSetBootOnce),
    // command line protocol
    G(SmclpEnabled), S(SmclpEnable), G(SmclpGetMaxConnections), S(SmclpSetMaxConnections), G(SmclpGetActiveConnections),
    G(SmclpGetIdleTimeout), S(SmclpSetIdleTimeout),
    // system, sensors, controller, watchdog
    G(SystemGetDescription), G(SystemGetResellerName), G(SystemGetBiosVersion), G(SystemGetPowerStatus),
    G(SystemGetSystemTag), G(SystemGetNumTagCode), G(SystemGetHostName), G(SystemGetOsName), G(SystemGetNumNics),
    G(SystemGetOemStatus), G(SystemGetSysRevision), G(SystemGetEth1Mac), G(SystemGetEth2Mac), G(SystemGetEth3Mac),
    G(SystemGetEth4Mac), G(SystemGetiSCSI1), G(SystemGetiSCSI2), G(SystemGetiSCSI3), G(SystemGetiSCSI4),
    [](Args&) {
      uint16_t n = 0;
      (void)SensorGetNumSensors(&n);
    },
    [](Args& a) {
      SensorInfoRecord r;
      (void)SensorGetInfo(uint16_t(a.index), &r);
    },
    G(BmcGetName), G(BmcGetIpmiVersion), G(BmcGetMaxActiveSessions), G(BmcGetNumActiveSessions),
    G(BmcGetFirmwareVersion), G(BmcIsLanEnabled), S(BmcEnableLan), G(WatchdogGetRecoveryAction),
    G(WatchdogGetInitialCountdown), G(WatchdogGetPresentCountdown),
    // the IPMI serial channel
    KIV_IPMI_SERIAL_ACCESSORS(SERIAL_OPS)
        // text commands
        [](Args& a){static std::vector<char> reply(65536);
(void)TextCommandExchange(a.value.c_str(), reply.data());
}  // namespace
,
    [](Args& a) {
      TextCommandTarget target{"cfgLogging", "cfgLoggingSELCircularLogging", (a.index & 1) != 0, a.index >> 1,
                               (a.index & 2) != 0};
      (void)TextCommandRead(target, a.buffer, a.length);
    },
    IG(TextCommandIndexValue),
}
;

#undef G
#undef GS
#undef IG
#undef IGS
#undef S
#undef SS
#undef IS
#undef ISS
#undef SERIAL_OPS

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages of the layers go to the standard output: away with them; the
  // standard error stays the fuzzer's.
  fuzzkit::quietStdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  static std::vector<char> buffer(kBuffer + 64);
  Args a;
  a.index = data[1] % 20;
  a.length = uint16_t(data[2] == 0xFF ? 4096 + 3072 : data[2] * 8);  // 0 .. 2032, or room for the longest table
  a.value = std::string(reinterpret_cast<const char*>(data + 3), 8).c_str();
  a.buffer = buffer.data();
  std::memset(buffer.data(), 'Q', buffer.size());
  {
    FuzzTable table(data + 11, size - 11);
    if (!table.started()) return 0;
    kOps[data[0] % (sizeof kOps / sizeof kOps[0])](a);
  }
  // Nothing written past the getter's length (the widest tables excepted:
  // their length is their fixed size).
  if (a.length < 4096)
    for (size_t i = a.length; i < buffer.size(); ++i)
      if (buffer[i] != 'Q') __builtin_trap();
  return 0;
}
