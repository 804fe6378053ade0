// SNMP switches, queries and tuning of the host management service.
#include <cstring>

#include "hostsvc/qzecfg32/qzecfg32.h"
#include "common/platform/qzecfl.h"
#include "hostsvc/registry/cmdargs.h"

// Switches SNMP and SNMP Sets on or off, queries their state, and tunes the SMUX password and the
// trap delays. The switches and queries call the ECFL library functions and turn the returned
// status into text through Report. The password and trap commands check their argument and go
// through WriteMibManager, which changes one key in the "MIB Manager" section of the INI file.
// Each handler returns the status as well as printing it, with 271 standing for a bad argument.
QZ_TEXT gOSSNMPNotInstalledMsg[] = "OS SNMP support not installed\n";
QZ_TEXT gUVSNMPNotInstalledMsg[] = "Ulvane SNMP not installed\n";
QZ_TEXT gUVSNMPEnabledMsg[] = "Ulvane SNMP enabled\n";
QZ_TEXT gUVSNMPDisabledMsg[] = "Ulvane SNMP disabled\n";
QZ_TEXT gUVSNMPEnableFailedMsg[] = "Failed to enable Ulvane SNMP\n";
QZ_TEXT gUVSNMPDisableFailedMsg[] = "Failed to disable Ulvane SNMP\n";
QZ_TEXT gUVSNMPGetStatusFailedMsg[] = "Failed to get Ulvane SNMP status\n";
QZ_TEXT gUVSNMPSetsEnabledMsg[] = "Ulvane SNMP Sets enabled\n";
QZ_TEXT gUVSNMPSetsDisabledMsg[] = "Ulvane SNMP Sets disabled\n";
QZ_TEXT gUVSNMPSetsEnableFailedMsg[] = "Failed to enable Ulvane SNMP Sets\n";
QZ_TEXT gUVSNMPSetsDisableFailedMsg[] = "Failed to disable Ulvane SNMP Sets\n";
QZ_TEXT gUVSNMPSetsGetStatusFailedMsg[] = "Failed to get Ulvane SNMP Sets status\n";
QZ_TEXT gUVSNMPCommandSuccessMsg[] = "Command completed successfully\n";
QZ_TEXT gUVSNMPCommandFailureMsg[] = "Command failed\n";
QZ_TEXT gUVSNMPDefaultStr[] = "default";

namespace {

const char kSnmpIni[] = "qzsndy32.ini";
const char kMibManager[] = "MIB Manager";

const UVCmdParamDesc kForceCreate[] = {
    {"force", SMNATIVE_BOOLN, 0, "create INI file when needed if TRUE, default is FALSE"}};
const UVCmdParamDesc kForceNoIni[] = {{"force", SMNATIVE_BOOLN, 0, "INI file not needed if TRUE, default is FALSE"}};
const UVCmdParamDesc kPassword[] = {
    {"password", SMNATIVE_STRING, 0, "(required) SMUX password for Ulvane SNMP to use"}};
// SetTrapValue fetches this argument as text, not as a number, because the word "default" is
// accepted too.
const UVCmdParamDesc kValue[] = {{"value", SMNATIVE_u32, 0, "(required) number of milliseconds to delay or 'default'"}};

// The final number must equal the length of the parameter array before it; commands without
// parameters pass null and 0.
const UVCmdHelpDesc kEnableHelp = {"Enables Ulvane SNMP", nullptr, nullptr, 0};
const UVCmdHelpDesc kDisableHelp = {"Disables Ulvane SNMP", nullptr, nullptr, 0};
const UVCmdHelpDesc kStatusHelp = {"Gets Ulvane SNMP status", nullptr, nullptr, 0};
const UVCmdHelpDesc kEnableSetsHelp = {"Enables SNMP Sets in Ulvane SNMP",
                                       "Ulvane SNMP will allow SNMP Set requests to MIB Implementers.\n"
                                       "Ulvane SNMP must be restarted to activate new setting.",
                                       kForceCreate, 1};
const UVCmdHelpDesc kDisableSetsHelp = {"Disables SNMP Sets in Ulvane SNMP",
                                        "Ulvane SNMP will not allow SNMP Set requests to MIB Implementers and\n"
                                        "will return an error for all SNMP Set requests that it receives.\n"
                                        "Ulvane SNMP must be restarted to activate new setting.",
                                        kForceCreate, 1};
const UVCmdHelpDesc kSetsStatusHelp = {"Gets status of SNMP Sets in Ulvane SNMP", nullptr, kForceNoIni, 1};
const UVCmdHelpDesc kSmuxHelp = {"Sets SMUX password used by Ulvane SNMP",
                                 "Ulvane SNMP will send this password to the SNMP master agent\n"
                                 "when it connects to the SNMP master agent using the SMUX protocol.\n"
                                 "The default SMUX password used by Ulvane SNMP is no password.\n"
                                 "Setting password to empty string clears the password.",
                                 kPassword, 1};
const UVCmdHelpDesc kThrottleHelp = {"Sets trap throttle value used by Ulvane SNMP",
                                     "Ulvane SNMP will not send another trap to the SNMP master agent\n"
                                     "for this amount of time after Ulvane SNMP sends a trap.\n"
                                     "Specify 'value=default' to reset to default value.",
                                     kValue, 1};
const UVCmdHelpDesc kStartDelayHelp = {"Sets trap start delay value used by Ulvane SNMP",
                                       "Ulvane SNMP will not send traps to the SNMP master agent\n"
                                       "for this amount of time after Ulvane SNMP starts.\n"
                                       "Specify 'value=default' to reset to default value.",
                                       kValue, 1};

void Say(UVCmdControl* pCtl, const char* text) { UVCmdOutf(pCtl, "%s", text); }

// Prints the message of a library status; success and failure texts are the
// command's.
void Report(UVCmdControl* pCtl, int32_t st, const char* success, const char* failure) {
  if (st == ECFL_STATUS_OS_SNMP_NOT_INSTALLED)
    Say(pCtl, gOSSNMPNotInstalledMsg);
  else if (st == ECFL_STATUS_SNMP_NOT_INSTALLED)
    Say(pCtl, gUVSNMPNotInstalledMsg);
  else
    Say(pCtl, st == 0 ? success : failure);
}

// Shared body of the enable and disable commands. The library function decides through its int16_t
// output whether a message is due: text is printed only when it sets 1. The status is returned
// either way, so a silent call can still have failed.
int32_t Switch(UVCmdControl* pCtl, int32_t (*fn)(int16_t*), const char* success, const char* failure) {
  int16_t report = 0;
  int32_t st = fn(&report);
  if (report == 1) Report(pCtl, st, success, failure);
  return st;
}

// Writes one key of the SNMP component's INI file once the component is found
// installed; value null removes the key.
int32_t WriteMibManager(UVCmdControl* pCtl, const char* key, int32_t type, const void* value, uint32_t size) {
  SMText path(SMMakePathFileNameByPIDAndType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_INI, "ini", kSnmpIni));
  // Without a path there is no status to translate, so the general failure text is printed here
  // and Report is skipped.
  if (path.p == nullptr) {
    Say(pCtl, gUVSNMPCommandFailureMsg);
    return -1;
  }
  // This read only probes for the component; the value it delivers is not used, just the status.
  int16_t enabled = 0, def = 1;
  uint32_t sz = sizeof enabled;
  int32_t st = SMReadINIPathFileValue(kMibManager, "snmpsets.enabled", SM_INI_TYPE_BOOLEAN, &enabled, &sz, &def,
                                      sizeof def, path.p, 1);
  // A missing file or a missing "snmpsets.enabled" key counts as SNMP not being installed, and
  // then nothing is written. Without this test the write below could be attempted for a component
  // that is absent. Other read errors do not stop the write, whose own status replaces them.
  if (st == SM_STATUS_DATA_NOT_FOUND || st == SM_STATUS_FILE_NOT_FOUND) {
    st = ECFL_STATUS_SNMP_NOT_INSTALLED;
  } else {
    st = SMWriteINIPathFileValue(kMibManager, key, type, value, size, path.p, 1);
  }
  Report(pCtl, st, gUVSNMPCommandSuccessMsg, gUVSNMPCommandFailureMsg);
  return st;
}

// Shared by both trap commands, which differ in key and upper limit. Problems with the argument go
// out through UVCmdErrf and return 271 before the INI file is touched.
int32_t SetTrapValue(UVCmdControl* pCtl, int32_t argc, char** argv, const char* key, uint32_t max) {
  const char* v = ArgText(argc, argv, "value");
  if (v == nullptr) {
    UVCmdErrf(pCtl, "Error! Value not specified\n");
    return 271;
  }
  uint32_t ms = 0;
  // The comparison is case-sensitive: "Default" is not taken as a reset and goes on to the number
  // parser.
  bool reset = strcmp(v, gUVSNMPDefaultStr) == 0;
  if (!reset) {
    if (SMXLTUTF8ToTypeValue(v, &ms, sizeof ms, SM_VTYPE_U32) != 0) {
      UVCmdErrf(pCtl, "Error! Invalid value\n");
      return 271;
    }
    // Both limits are inclusive. With a max of 60000, 100 and 60000 are accepted while 99 and
    // 60001 are refused.
    if (ms < 100 || ms > max) {
      UVCmdErrf(pCtl, "Error! Invalid value; minimum value is %u; maximum value is %u\n", 100u, max);
      return 271;
    }
  }
  // A reset passes null, which removes the key instead of storing a number, so the component falls
  // back to its own default.
  return WriteMibManager(pCtl, key, SM_INI_TYPE_U32, reset ? nullptr : &ms, sizeof ms);
}

}  // namespace

int32_t CMDEnableSNMP(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kEnableHelp);
  return Switch(pCtl, ECFLEnableSNMP, gUVSNMPEnabledMsg, gUVSNMPEnableFailedMsg);
}

int32_t CMDDisableSNMP(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kDisableHelp);
  return Switch(pCtl, ECFLDisableSNMP, gUVSNMPDisabledMsg, gUVSNMPDisableFailedMsg);
}

int32_t CMDGetSNMPStatus(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kStatusHelp);
  int16_t report = 0, enabled = 0;
  int32_t st = ECFLGetSNMPStatus(&report, &enabled);
  // The enabled flag selects the success text only; with a nonzero status Report ignores that
  // text, so a flag left at 0 by a failed query is not shown as "disabled".
  if (report == 1) Report(pCtl, st, enabled == 1 ? gUVSNMPEnabledMsg : gUVSNMPDisabledMsg, gUVSNMPGetStatusFailedMsg);
  return st;
}

int32_t CMDEnableSNMPSets(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kEnableSetsHelp);
  // A missing "force" argument counts as false, so by default no INI file is created.
  int32_t st = ECFLEnableSNMPSets(ArgBool(argc, argv, "force", false) ? 1 : 0);
  Report(pCtl, st, gUVSNMPSetsEnabledMsg, gUVSNMPSetsEnableFailedMsg);
  return st;
}

int32_t CMDDisableSNMPSets(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kDisableSetsHelp);
  int32_t st = ECFLDisableSNMPSets(ArgBool(argc, argv, "force", false) ? 1 : 0);
  Report(pCtl, st, gUVSNMPSetsDisabledMsg, gUVSNMPSetsDisableFailedMsg);
  return st;
}

int32_t CMDGetSNMPSetsStatus(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kSetsStatusHelp);
  int16_t enabled = 0;
  // With "force" set, the query is told that the INI file is not needed. The flag starts at 0, so
  // it reads as disabled unless the library sets it to 1.
  int32_t st = ECFLGetSNMPSetsStatus(ArgBool(argc, argv, "force", false) ? 1 : 0, &enabled);
  Report(pCtl, st, enabled == 1 ? gUVSNMPSetsEnabledMsg : gUVSNMPSetsDisabledMsg, gUVSNMPSetsGetStatusFailedMsg);
  return st;
}

// Spells out the help and validation steps so that validation can be told which parameter is
// secret. A help request ends with 0 and a refused parameter with 271. The password itself is not
// put into any message printed here.
int32_t CMDSetSMUXPassword(UVCmdControl* pCtl, int32_t argc, char** argv) {
  if (UVCmdPrintHelpCmdParamList(pCtl, &kSmuxHelp)) return 0;
  static const char* const kSecrets[] = {"password"};
  if (!UVCmdValidateInputParameterSecret(pCtl, argc, argv, &kSmuxHelp, kSecrets, 1)) return 271;
  const char* pw = ArgText(argc, argv, "password");
  if (pw == nullptr) return 271;
  size_t len = strlen(pw);
  // The limit is on bytes as counted by strlen: 255 plus the NUL makes 256. Characters that take
  // several UTF-8 bytes therefore use up more of it.
  if (len >= 256) {
    UVCmdErrf(pCtl, "Error! Password too long; maximum length is %u\n", 255u);
    return 271;
  }
  // An empty password is passed as null, which removes the key and clears the password. Otherwise
  // the stored size includes the NUL.
  return WriteMibManager(pCtl, "smux.password", SM_INI_TYPE_UTF8, len ? pw : nullptr, static_cast<uint32_t>(len + 1));
}

int32_t CMDSetTrapThrottle(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kThrottleHelp);
  // The longest throttle is 60000 milliseconds, which is one minute.
  return SetTrapValue(pCtl, argc, argv, "trapthrottle.msecs", 60000);
}

int32_t CMDSetTrapStartDelay(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kStartDelayHelp);
  // The start delay may be longer than the throttle, up to 300000 milliseconds or five minutes.
  return SetTrapValue(pCtl, argc, argv, "trapstartdelay.msecs", 300000);
}
