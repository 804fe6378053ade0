// Stand-in of the service configuration library libqzecfl.so.8. The SNMP
// component counts as installed when its INI file qzsndy32.ini exists; its
// switches live in that file ("MIB Manager": agent.enabled, snmpsets.enabled).
// $QZSIM_ROOT/sim/qzecfl.conf may set status=N (every call answers N),
// report=0 (the report flag stays 0) and ossnmp=0 (OS SNMP missing: 300).
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/platform/qzsupt.h"
#include "common/platform/qzecfl.h"
#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char kSection[] = "MIB Manager";

std::string Root() {
  const char* r = getenv("QZSIM_ROOT");
  return (r && *r) ? r : "/opt/orvo/hostsvc";
}

std::string IniPath() { return Root() + "/ulvane/ini/qzsndy32.ini"; }

long Conf(const char* name, long def) { return qzsim::Setting(Root(), "qzecfl.conf", name, def); }

// The status every call starts from: injected, 300 or 301, else 0.
int32_t Precheck(bool needIni) {
  long forced = Conf("status", -1);
  if (forced >= 0) return static_cast<int32_t>(forced);
  if (Conf("ossnmp", 1) == 0) return ECFL_STATUS_OS_SNMP_NOT_INSTALLED;
  if (needIni && access(IniPath().c_str(), F_OK) != 0) return ECFL_STATUS_SNMP_NOT_INSTALLED;
  return 0;
}

int32_t WriteFlag(const char* key, bool on) {
  int16_t v = on ? 1 : 0;
  return SMWriteINIPathFileValue(kSection, key, SM_INI_TYPE_BOOLEAN, &v, sizeof v, IniPath().c_str(), 1);
}

int16_t ReadFlag(const char* key) {
  int16_t v = 0, def = 0;
  uint32_t size = sizeof v;
  SMReadINIPathFileValue(kSection, key, SM_INI_TYPE_BOOLEAN, &v, &size, &def, sizeof def, IniPath().c_str(), 1);
  return v;
}

int32_t SwitchAgent(int16_t* pReport, bool on) {
  if (pReport) *pReport = static_cast<int16_t>(Conf("report", 1));
  int32_t st = Precheck(true);
  return st != 0 ? st : WriteFlag("agent.enabled", on);
}

int32_t SwitchSets(int16_t force, bool on) {
  int32_t st = Precheck(force == 0);
  return st != 0 ? st : WriteFlag("snmpsets.enabled", on);
}

}  // namespace

EXPORT int32_t ECFLEnableSNMP(int16_t* pReport) { return SwitchAgent(pReport, true); }
EXPORT int32_t ECFLDisableSNMP(int16_t* pReport) { return SwitchAgent(pReport, false); }

EXPORT int32_t ECFLGetSNMPStatus(int16_t* pReport, int16_t* pEnabled) {
  if (pReport) *pReport = static_cast<int16_t>(Conf("report", 1));
  int32_t st = Precheck(true);
  if (st == 0 && pEnabled) *pEnabled = ReadFlag("agent.enabled");
  return st;
}

EXPORT int32_t ECFLEnableSNMPSets(int16_t force) { return SwitchSets(force, true); }
EXPORT int32_t ECFLDisableSNMPSets(int16_t force) { return SwitchSets(force, false); }

// With force the INI file is not needed: a missing file reads as disabled.
EXPORT int32_t ECFLGetSNMPSetsStatus(int16_t force, int16_t* pEnabled) {
  int32_t st = Precheck(force == 0);
  if (st == 0 && pEnabled) *pEnabled = ReadFlag("snmpsets.enabled");
  return st;
}
