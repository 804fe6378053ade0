// Fuzz target: the accessors that decode token payloads and controller
// records (virtual flash and its partitions, certificates and the CSR data,
// key management profiles, event filters, alerts, power and supplies, the SEL,
// sensor redundancy, boot devices, the command line protocol, the system and
// controller records, the watchdog, the IPMI serial channel and the text
// commands; certificate views and downloads, uploads of a user's file, the log
// caches as parsed records, the IPMI users, the controller's properties,
// settings, sessions and actions, chassis control), through the interface table started over the fuzzing stand-in
// of the host IPMI library, which answers every call with the input. A getter
// never writes past the length it was given.
//
// Input: [operation][index][length][8 bytes of a value text][the stand-in's answers...]
// (the index byte's top bit picks the second page of operations; its other
// bits, modulo 20, are the index)
#include "accessors/alerting.h"
#include "accessors/bmc.h"
#include "accessors/certs.h"
#include "accessors/csrdata.h"
#include "accessors/ipmi_lan.h"
#include "accessors/ipmi_serial.h"
#include "accessors/kiv.h"
#include "accessors/kmsprofile.h"
#include "accessors/logs.h"
#include "accessors/pef.h"
#include "accessors/pet.h"
#include "accessors/power.h"
#include "accessors/sel.h"
#include "accessors/serverinfo.h"
#include "accessors/smclp.h"
#include "accessors/system.h"
#include "accessors/tapvol.h"
#include "accessors/textcmd.h"
#include "accessors/user_accessors.h"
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

// A user's file holding the value text, in the fuzz run's own folder.
const std::string& uploadFile(const Args& a) {
  static const std::string path = fuzzkit::privateFolder() + "/upload";
  fuzzkit::writeFile(path, std::vector<uint8_t>(a.value.begin(), a.value.end()));
  return path;
}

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

// The second page of operations (the index byte's top bit set).
const Op kMoreOps[] = {
    // certificate views into a buffer of exactly the largest view, the
    // download into a file of the fuzz run's own folder, CSR download
    [](Args& a) {
      static std::vector<char> view(CERT_TRANSFER_DATA_MAX);
      (void)CertView(view.data(), uint32_t(view.size()), uint8_t(1 + (a.index & 1)));
    },
    [](Args& a) {
      static std::vector<char> view(CERT_TRANSFER_DATA_MAX);
      (void)UserCertView(view.data(), uint32_t(view.size()), uint8_t(1 + (a.index & 1)), 1 + a.index % 16);
    },
    [](Args& a) {
      static const std::string path = fuzzkit::privateFolder() + "/certificate.pem";
      (void)CertDownload(uint8_t(1 + (a.index & 1)), path.c_str());
    },
    [](Args&) {
      static std::vector<char> csr(CERT_TRANSFER_DATA_MAX);
      uint32_t n = uint32_t(csr.size());
      (void)CsrDownload(csr.data(), &n);
    },
    // uploads of a user's file (the value text), the CSR subject's other texts
    [](Args& a) { (void)CertUpload(uint8_t(1 + (a.index & 1)), uploadFile(a).c_str()); },
    [](Args& a) { (void)KeyUpload(1, uploadFile(a).c_str()); },
    [](Args& a) { (void)KrbKeytabUpload(uploadFile(a).c_str()); },
    [](Args& a) { (void)UserCertUpload(uint8_t(1 + (a.index & 1)), uploadFile(a).c_str(), 1 + a.index % 16); },
    [](Args& a) {
      uint32_t st = 0;
      (void)PKSSHKeyFileUpload(uint8_t(2 + a.index % 15), uint8_t(1 + (a.index & 3)), uploadFile(a).c_str(), &st);
    },
    [](Args& a) {
      uint32_t st = 0;
      (void)PKSSHKeyDelete(uint8_t(2 + a.index % 15), uint8_t(a.index & 7), &st);
    },
    IS(CsrDataSetOrgName),
    IS(CsrDataSetOrgUnit),
    IS(CsrDataSetLocality),
    IS(CsrDataSetStateName),
    IS(CsrDataSetCountryCode),
    // the log caches as parsed records, their counts and the clear
    [](Args&) {
      uint16_t n = 0;
      (void)KivlogGetNumRecords(&n);
    },
    [](Args&) {
      uint16_t n = 0;
      (void)TracelogGetNumRecords(&n);
    },
    [](Args& a) {
      static std::vector<LogLineRecord> records(KIV_LOG_RECORDS);
      uint16_t n = uint16_t(a.length < records.size() ? a.length : records.size());
      (void)LogGetRecords(uint8_t(1 + (a.index & 1)), uint16_t(a.index), &n, records.data());
    },
    [](Args& a) { (void)LogClear(uint8_t(1 + (a.index & 1))); },
    // the IPMI users
    IG(UserGetUserID),
    IG(UserGetName),
    IS(UserSetName),
    IS(UserSetPassword),
    IG(UserEnabled),
    IS(UserEnable),
    IG(UserSolEnabled),
    IS(UserSolEnable),
    IG(UserGetLanPrivilege),
    IS(UserSetLanPrivilege),
    IG(UserGetSerialPrivilege),
    IS(UserSetSerialPrivilege),
    IG(UserGetKivPrivilege),
    IS(UserSetKivPrivilege),
    [](Args& a) { (void)UserValidate(a.index, a.value.c_str(), a.value.c_str()); },
    // the controller: properties, settings, sessions, actions, core dump
    G(KivGetName),
    G(KivGetDescription),
    G(KivGetProductInfo),
    G(KivGetHardwareVersion),
    G(KivGetType),
    G(KivGetFirmwareVersion),
    G(KivGetFirmwareBuildVersion),
    G(KivGetFirmwareLastUpdate),
    G(KivGetFwUpdateTftpIpAddress),
    G(KivGetFwUpdateTftpPath),
    G(KivFwUpdateTftpEnabled),
    G(KivAsrEnabled),
    G(KivGetTimezoneOffset),
    G(KivGetDaylightSavingsOffset),
    G(KivGetTime),
    S(KivFwUpdateTftpEnable),
    S(KivSetFwUpdateTftpPath),
    S(KivSetFwUpdateTftpIpAddress),
    S(KivSetTimezoneOffset),
    S(KivSetDaylightSavingsOffset),
    S(KivAsrEnable),
    [](Args& a) { (void)KivUpdateFirmwareFromTftp("192.0.2.69", a.value.c_str()); },
    [](Args&) { (void)KivReset(); },
    [](Args&) { (void)KivResetConfiguration(); },
    [](Args&) { (void)KivDeleteCoredump(); },
    [](Args&) { (void)KivClearAsrScreen(); },
    [](Args& a) { (void)KivTestTrap(a.index); },
    [](Args& a) { (void)KivTestEmail(a.index); },
    [](Args&) {
      uint32_t st = 0, percent = 0;
      (void)KivGetFirmwareUpdateStatus(&st, &percent);
    },
    [](Args&) {
      uint32_t st = 0, percent = 0;
      (void)KivGetFirmwareUpdateRollback(&st, &percent);
    },
    [](Args& a) {
      static std::vector<SessionRow> rows(SESSION_MAX);
      uint16_t n = SESSION_MAX;
      (void)KivGetSessionInfo((a.index & 1) ? a.value.c_str() : nullptr, rows.data(), &n);
    },
    [](Args& a) {
      uint32_t code = 0;
      (void)KivCloseSession(uint8_t(1 + a.index % 3), a.value.c_str(), &code);
    },
    [](Args&) {
      static std::vector<char> dump(KIV_COREDUMP_MAX);
      (void)KivGetCoredump(dump.data(), uint32_t(dump.size()));
    },
    // the PCIe power allocation, the IPMI LAN encryption key
    G(PowerGetPCIeAllocation),
    S(PowerSetPCIeAllocation),
    [](Args& a) {
      (void)IpmiLanSetEncryptionKey(reinterpret_cast<const uint8_t*>(a.value.data()), uint32_t(a.value.size()));
    },
    // chassis control
    [](Args& a) { (void)SystemReboot(a.index & 1); },
    [](Args&) { (void)SystemStart(); },
    [](Args&) { (void)SystemShutdown(); },
};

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
  a.index = (data[1] & 0x7F) % 20;
  a.length = uint16_t(data[2] == 0xFF ? 4096 + 3072 : data[2] * 8);  // 0 .. 2032, or room for the longest table
  a.value = std::string(reinterpret_cast<const char*>(data + 3), 8).c_str();
  a.buffer = buffer.data();
  std::memset(buffer.data(), 'Q', buffer.size());
  {
    FuzzTable table(data + 11, size - 11);
    if (!table.started()) return 0;
    if (data[1] & 0x80)
      kMoreOps[data[0] % (sizeof kMoreOps / sizeof kMoreOps[0])](a);
    else
      kOps[data[0] % (sizeof kOps / sizeof kOps[0])](a);
  }
  // Nothing written past the getter's length (the widest tables excepted:
  // their length is their fixed size).
  if (a.length < 4096)
    for (size_t i = a.length; i < buffer.size(); ++i)
      if (buffer[i] != 'Q') __builtin_trap();
  return 0;
}
