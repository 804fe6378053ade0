#include "objects/provider/provider_calls.h"

#include "accessors/csrdata.h"
#include "accessors/kiv.h"
#include "accessors/logs.h"
#include "accessors/nic.h"
#include "accessors/sel.h"
#include "accessors/system.h"
#include "accessors/vm.h"
#include "common/tracelog.h"

namespace {

// Stand-in of an accessor that is not built yet: traces and fails with 1, so
// the provider reports a failure and nothing pretends success.
template <typename... Args>
AccessorStatus pending(Args...)
{
    TRACE_ERROR("accessor not available in this build\n");
    return ACCESSOR_NOT_SUPPORTED;
}

// The CSR data rows: the accessors take the data set index first.
const IndexedPropertyRow kCsrDataRows[] = {
    {"cfgKivSecCsrIndex", CsrDataGetIndex, nullptr},
    {"cfgKivSecCsrKeySize", CsrDataGetKeySize, CsrDataSetKeySize},
    {"cfgKivSecCsrCommonName", CsrDataGetCommonName, CsrDataSetCommonName},
    {"cfgKivSecCsrOrgName", CsrDataGetOrgName, CsrDataSetOrgName},
    {"cfgKivSecCsrOrgUnit", CsrDataGetOrgUnit, CsrDataSetOrgUnit},
    {"cfgKivSecCsrLocality", CsrDataGetLocality, CsrDataSetLocality},
    {"cfgKivSecCsrStateName", CsrDataGetStateName, CsrDataSetStateName},
    {"cfgKivSecCsrCountryCode", CsrDataGetCountryCode, CsrDataSetCountryCode},
    {"cfgKivSecCsrEmail", CsrDataGetEmailAddress, CsrDataSetEmailAddress},
    {nullptr, nullptr, nullptr},
};

// The SD card rows (value text and the card's status word).
const MeTapvolCardRow kTapvolCardRows[] = {
    {"TapvolSDSize", pending, nullptr},              // TapvolSDSize
    {"TapvolSDAvailableSize", pending, nullptr},     // TapvolSDGetAvailableSize
    {"TapvolSDHealth", pending, nullptr},            // TapvolSDGetHealth
    {"TapvolSDWriteLatch", pending, nullptr},        // TapvolSDGetWriteProtect
    {"TapvolSDEnable", pending, pending},            // TapvolSDEnabled, TapvolSDEnable
    {nullptr, nullptr, nullptr},
};

// The partition rows (partition index first).
const MeTapvolPartitionRow kTapvolPartitionRows[] = {
    {"TapvolPartitionIndex", pending, nullptr},            // TapvolPartitionGetIndex
    {"TapvolPartitionSize", pending, nullptr},             // TapvolPartitionGetSize
    {"TapvolEmulationType", pending, pending},             // TapvolPartitionGet/SetEmulationType
    {"TapvolPartitionFlashOSVolLabel", pending, nullptr},  // TapvolPartitionGetOSVolLabel
    {"TapvolPartitionFormatType", pending, nullptr},       // TapvolPartitionGetFormatType
    {"TapvolPartitionAccessType", pending, pending},       // TapvolPartitionGet/SetAccessType
    {"TapvolPartitionAttachState", pending, pending},      // TapvolPartitionGet/SetAttachState
    {nullptr, nullptr, nullptr},
};

MeProviderCalls bound()
{
    MeProviderCalls calls{};
    // One line per accessor; an accessor still to come is bound to pending.
    calls.keyUpload = pending;        // KeyUpload
    calls.certUpload = pending;       // CertUpload
    calls.userCertUpload = pending;   // UserCertUpload
    calls.certDownload = pending;     // CertDownload
    calls.certView = pending;         // CertView
    calls.userCertView = pending;     // UserCertView
    calls.krbKeytabUpload = pending;  // KrbKeytabUpload
    calls.csrGenerate = pending;             // CsrGenerate
    calls.csrGetGenStatus = pending;         // CsrGetGenStatus
    calls.csrGetGenStatusMessage = pending;  // CsrGetGenStatusMessage
    calls.csrDownload = pending;             // CsrDownload
    calls.pkSshKeyFileUpload = pending;  // PKSSHKeyFileUpload
    calls.pkSshKeyTextUpload = pending;  // PKSSHKeyTextUpload
    calls.pkSshKeyView = pending;        // PKSSHKeyView
    calls.pkSshKeyDelete = pending;      // PKSSHKeyDelete
    calls.csrDataRows = kCsrDataRows;

    calls.kivReset = pending;               // KivReset
    calls.kivResetConfiguration = pending;  // KivResetConfiguration
    calls.kivGetSessionInfo = KivGetSessionInfo;
    calls.kivCloseSession = KivCloseSession;
    calls.kivGetCoredump = pending;     // KivGetCoredump
    calls.kivDeleteCoredump = pending;  // KivDeleteCoredump
    calls.kivClearAsrScreen = pending;  // KivClearAsrScreen
    calls.kivGetProcessInfo = pending;  // KivGetProcessInfo
    calls.kivGetBuildLog = pending;     // KivGetBuildLog
    calls.kivTestEmail = pending;       // KivTestEmail
    calls.kivTestTrap = pending;        // KivTestTrap
    // The firmware update steps of this controller interface take no arguments.
    calls.kivInitFirmwareUpdate = [](uint32_t, uint32_t) { return KivInitFirmwareUpdate(); };
    calls.kivUpdateFirmware = [](const char *) { return KivUpdateFirmware(); };
    calls.kivCancelFirmwareUpdate = [](uint32_t) { return KivCancelFirmwareUpdate(); };
    calls.kivUpdateFirmwareFromTftp = pending;  // KivUpdateFirmwareFromTftp
    calls.kivGetFwUpdateTftpIpAddress = KivGetFwUpdateTftpIpAddress;
    calls.kivGetFwUpdateTftpPath = KivGetFwUpdateTftpPath;
    calls.kivGetFirmwareUpdateStatus = KivGetFirmwareUpdateStatus;
    calls.kivGetFirmwareUpdateRollback = KivGetFirmwareUpdateRollback;
    calls.kivUninitFirmwareUpdate = KivUninitFirmwareUpdate;
    calls.kivUpdateEdid = KivUpdateEdid;
    calls.kivGetTime = KivGetTime;

    calls.systemReboot = SystemReboot;
    calls.systemStart = SystemStart;
    calls.systemShutdown = SystemShutdown;

    // Not offered by this controller interface: the accessors answer 2.
    calls.nicSendPing = [](const char *, char *, uint32_t) { return NicSendPing(); };
    calls.nicGetInterfaceInfo = [](char *, uint32_t) { return NicGetInterfaceInfo(); };
    calls.nicGetArpInfo = [](char *, uint32_t) { return NicGetArpInfo(); };
    calls.nicGetNetStat = [](char *, uint32_t) { return NicGetNetStat(); };
    calls.nicGetTeamInfo = [](char *, uint32_t) { return NicGetTeamInfo(); };

    calls.selClear = SelClear;
    calls.selGetNumberOfEntries = SelGetNumberOfEntries;
    calls.selGetTextByIndex = SelGetTextByIndex;
    calls.kivlogClear = KivlogClear;
    calls.tracelogClear = TracelogClear;
    calls.kivlogGetNumRecords = KivlogGetNumRecords;
    calls.tracelogGetNumRecords = TracelogGetNumRecords;
    calls.kivlogGetRecords = KivlogGetRecords;
    calls.tracelogGetRecords = TracelogGetRecords;
    calls.sensorGetNumSensors = SensorGetNumSensors;

    calls.tapvolCardRows = kTapvolCardRows;
    calls.tapvolPartitionRows = kTapvolPartitionRows;
    calls.tapvolSDCheckCard = pending;           // TapvolSDCheckCard
    calls.tapvolSDEnabled = pending;             // TapvolSDEnabled
    calls.tapvolSDInitialize = pending;          // TapvolSDInitialize
    calls.tapvolSDStatus = pending;              // TapvolSDStatus
    calls.tapvolPartitionCheckCard = pending;    // TapvolPartitionCheckCard
    calls.tapvolPartitionCheckStatus = pending;  // TapvolPartitionCheckStatus
    calls.tapvolPartitionCreate = pending;       // TapvolPartition_Create
    calls.tapvolPartitionDelete = pending;       // TapvolPartition_Delete
    calls.tapvolPartitionStatus = pending;       // TapvolPartition_Status
    calls.tapvolPartitionStatusIndex = pending;  // TapvolPartition_Status_Index
    calls.tapvolPartitionList = pending;         // TapvolPartition_List
    calls.tapvolPartitionFormat = pending;       // TapvolPartition_Format
    // The lock takes no wait argument on this controller interface.
    calls.virtMedAcquireLock = [](uint32_t) { return VirtMedAcquireLock(); };
    calls.virtMedReleaseLock = VirtMedReleaseLock;
    calls.virtMedImageServerConnect = VirtMedImageServerConnect;
    calls.virtMedImageServerDisconnect = VirtMedImageServerDisconnect;
    calls.virtMedDisconnectDevices = VirtMedDisconnectDevices;
    calls.virtMedResetKey = VirtMedResetKey;
    return calls;
}

}  // namespace

MeProviderCalls g_meCalls = bound();

void MeProviderCallsReset(void) { g_meCalls = bound(); }
