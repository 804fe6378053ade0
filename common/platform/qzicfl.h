// Interface of the instrumentation service's configuration library
// libqzicfl.so.8 (thresholds, master password). Statuses: 0 success.
#ifndef KIV_PLATFORM_QZICFL_H
#define KIV_PLATFORM_QZICFL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t ICFLClearFaultThresholds(const char* iniFile);
int32_t ICFLSetMasterPswd(const char* newPassword, const char* oldPassword);

#ifdef __cplusplus
}
#endif

#endif
