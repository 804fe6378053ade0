/*
 * Fills the table of function pointers through which providers reach the configuration accessors.
 * One builder function assigns every entry and returns the finished table by value; the global
 * table is initialised from it and the reset function assigns a fresh copy over it. Accessors with
 * a matching signature are stored directly, while the others are wrapped in small lambdas that
 * drop the arguments the accessor does not take. Two constant row tables pair the SD card and
 * partition property names with getters and setters, and the table carries pointers to them.
 */
#include "objects/provider/provider_calls.h"

#include "accessors/certs.h"
#include "accessors/csrdata.h"
#include "accessors/kiv.h"
#include "accessors/logs.h"
#include "accessors/nic.h"
#include "accessors/sel.h"
#include "accessors/system.h"
#include "accessors/tapvol.h"
#include "accessors/vm.h"
#include "objects/classes/provider_tables.h"

namespace {

// The SD card rows (value text and the card's status word).
const MeTapvolCardRow kTapvolCardRows[] = {
    {"TapvolSDSize", TapvolSDSize, nullptr},
    {"TapvolSDAvailableSize", TapvolSDGetAvailableSize, nullptr},
    {"TapvolSDHealth", TapvolSDGetHealth, nullptr},
    {"TapvolSDWriteLatch", TapvolSDGetWriteProtect, nullptr},
    {"TapvolSDEnable", TapvolSDEnabled, TapvolSDEnable},
    {nullptr, nullptr, nullptr},
};

// The partition rows (partition index first).
const MeTapvolPartitionRow kTapvolPartitionRows[] = {
    {"TapvolPartitionIndex", TapvolPartitionGetIndex, nullptr},
    {"TapvolPartitionSize", TapvolPartitionGetSize, nullptr},
    {"TapvolEmulationType", TapvolPartitionGetEmulationType, TapvolPartitionSetEmulationType},
    {"TapvolPartitionFlashOSVolLabel", TapvolPartitionGetOSVolLabel, nullptr},
    {"TapvolPartitionFormatType", TapvolPartitionGetFormatType, nullptr},
    {"TapvolPartitionAccessType", TapvolPartitionGetAccessType, TapvolPartitionSetAccessType},
    {"TapvolPartitionAttachState", TapvolPartitionGetAttachState, TapvolPartitionSetAttachState},
    {nullptr, nullptr, nullptr},
};

// The table starts out zeroed, so a field added to MeProviderCalls without a line here stays null
// and a call through it would crash.
MeProviderCalls bound() {
  MeProviderCalls calls{};
  // One line per accessor; a lambda adapts an accessor whose arguments differ.
  calls.keyUpload = KeyUpload;
  calls.certUpload = CertUpload;
  calls.userCertUpload = UserCertUpload;
  calls.certDownload = CertDownload;
  calls.certView = CertView;
  calls.userCertView = UserCertView;
  calls.krbKeytabUpload = KrbKeytabUpload;
  calls.csrGenerate = CsrGenerate;
  calls.csrGetGenStatus = CsrGetGenStatus;
  calls.csrGetGenStatusMessage = CsrGetGenStatusMessage;
  calls.csrDownload = CsrDownload;
  calls.pkSshKeyFileUpload = PKSSHKeyFileUpload;
  calls.pkSshKeyTextUpload = PKSSHKeyTextUpload;
  calls.pkSshKeyView = PKSSHKeyView;
  calls.pkSshKeyDelete = PKSSHKeyDelete;
  // This entry points to a table of rows and not to a function; the table is shared, not copied.
  calls.csrDataRows = oemCsrDataPropertyTable;

  calls.kivReset = KivReset;
  calls.kivResetConfiguration = KivResetConfiguration;
  calls.kivGetSessionInfo = KivGetSessionInfo;
  calls.kivCloseSession = KivCloseSession;
  calls.kivGetCoredump = KivGetCoredump;
  calls.kivDeleteCoredump = KivDeleteCoredump;
  calls.kivClearAsrScreen = KivClearAsrScreen;
  calls.kivGetProcessInfo = KivGetProcessInfo;
  calls.kivGetBuildLog = KivGetBuildLog;
  // A lambda without captures converts to a plain function pointer, which is what lets these
  // wrappers sit in the table. Adding a capture would stop it compiling.
  calls.kivTestEmail = [](uint8_t index) { return KivTestEmail(index); };
  calls.kivTestTrap = [](uint8_t index) { return KivTestTrap(index); };
  // The firmware update steps of this controller interface take no arguments.
  calls.kivInitFirmwareUpdate = [](uint32_t, uint32_t) { return KivInitFirmwareUpdate(); };
  // The path is dropped here, so whatever a caller passes has no influence on the update; the same
  // holds for the reason given to the cancel entry.
  calls.kivUpdateFirmware = [](const char*) { return KivUpdateFirmware(); };
  calls.kivCancelFirmwareUpdate = [](uint32_t) { return KivCancelFirmwareUpdate(); };
  calls.kivUpdateFirmwareFromTftp = KivUpdateFirmwareFromTftp;
  calls.kivGetFwUpdateTftpIpAddress = KivGetFwUpdateTftpIpAddress;
  calls.kivGetFwUpdateTftpPath = KivGetFwUpdateTftpPath;
  calls.kivGetFirmwareUpdateStatus = KivGetFirmwareUpdateStatus;
  calls.kivGetFirmwareUpdateRollback = KivGetFirmwareUpdateRollback;
  calls.kivUninitFirmwareUpdate = KivUninitFirmwareUpdate;
  calls.kivUpdateEdid = KivUpdateEdid;
  calls.kivGetTime = KivGetTime;

  // MeSystemInvokeMethod passes 0 for a plain reboot and 1 for a power cycle.
  calls.systemReboot = SystemReboot;
  calls.systemStart = SystemStart;
  calls.systemShutdown = SystemShutdown;

  // Not offered by this controller interface: the accessors answer 2.
  calls.nicSendPing = [](const char*, char*, uint32_t) { return NicSendPing(); };
  // The buffer and size are not handed on, so a caller's output stays as it was and only the
  // status comes back.
  calls.nicGetInterfaceInfo = [](char*, uint32_t) { return NicGetInterfaceInfo(); };
  calls.nicGetArpInfo = [](char*, uint32_t) { return NicGetArpInfo(); };
  calls.nicGetNetStat = [](char*, uint32_t) { return NicGetNetStat(); };
  calls.nicGetTeamInfo = [](char*, uint32_t) { return NicGetTeamInfo(); };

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

  // Both row tables have static storage, so the pointers stay valid for the whole run.
  calls.tapvolCardRows = kTapvolCardRows;
  calls.tapvolPartitionRows = kTapvolPartitionRows;
  calls.tapvolSDCheckCard = TapvolSDCheckCard;
  // The TapvolSDEnable row holds its own pointer to the same accessor. Replacing this entry
  // changes the card's check method but not reads of that property, which go through the row.
  calls.tapvolSDEnabled = TapvolSDEnabled;
  calls.tapvolSDInitialize = TapvolSDInitialize;
  calls.tapvolSDStatus = TapvolSDStatus;
  calls.tapvolPartitionCheckCard = TapvolPartitionCheckCard;
  calls.tapvolPartitionCheckStatus = TapvolPartitionCheckStatus;
  calls.tapvolPartitionCreate = TapvolPartition_Create;
  calls.tapvolPartitionDelete = TapvolPartition_Delete;
  calls.tapvolPartitionStatus = TapvolPartition_Status;
  calls.tapvolPartitionStatusIndex = TapvolPartition_Status_Index;
  calls.tapvolPartitionList = TapvolPartition_List;
  calls.tapvolPartitionFormat = TapvolPartition_Format;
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

// Filled during static initialisation, so initialisers in other source files must not rely on its
// entries being set yet.
MeProviderCalls g_meCalls = bound();

// Overwrites the whole table by plain assignment without a lock, so no other thread may be calling
// through it meanwhile. Pointers copied out of the table earlier are not updated.
void MeProviderCallsReset(void) { g_meCalls = bound(); }
