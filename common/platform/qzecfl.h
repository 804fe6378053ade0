// Interface of the host service's configuration library libqzecfl.so.8 (the
// service's SNMP switches). Statuses: 0 success, 300 the operating system's
// SNMP support is not installed, 301 the service's SNMP component is not
// installed, any other a failure.
#ifndef KIV_PLATFORM_QZECFL_H
#define KIV_PLATFORM_QZECFL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { ECFL_STATUS_OS_SNMP_NOT_INSTALLED = 300, ECFL_STATUS_SNMP_NOT_INSTALLED = 301 };

int32_t ECFLEnableSNMP(int16_t* pReport);
int32_t ECFLDisableSNMP(int16_t* pReport);
int32_t ECFLGetSNMPStatus(int16_t* pReport, int16_t* pEnabled);
int32_t ECFLEnableSNMPSets(int16_t force);
int32_t ECFLDisableSNMPSets(int16_t force);
int32_t ECFLGetSNMPSetsStatus(int16_t force, int16_t* pEnabled);

#ifdef __cplusplus
}
#endif

#endif
