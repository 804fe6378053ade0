// Server watchdog accessors over the Get Watchdog Timer record: the recovery
// action and the two countdowns (100 ms units, shown in whole seconds).
#include "accessors/watchdog.h"

#include "accessors/field_engine.h"
#include "ipmi/areas/ipmi_system.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns one part of the watchdog record into text. The public getters differ only in the selector
// they pass to getWatchdog, which reads the whole record afresh on each call and keeps nothing
// between calls. Two countdowns fetched one after the other therefore come from separate reads.
enum WatchdogValue { RECOVERY_ACTION, INITIAL_COUNTDOWN, PRESENT_COUNTDOWN };

AccessorStatus getWatchdog(WatchdogValue which, char* buffer, uint16_t length, AccSite site) {
  // At least 65 bytes are required, whichever value is asked for and however short its text.
  if (!buffer || length <= 64) {
    AccTraceAssert(site);
    return ACCESSOR_BAD_ARGUMENT;
  }
  WatchdogTimerRecord record{};
  if (!g_pKivIpmi || g_pKivIpmi->getWatchdogTimer(g_pKivIpmi, &record) != KIV_IPMI_SUCCESS) {
    AccTraceAssert(site);
    return ACCESSOR_INTERFACE_FAILED;
  }
  char text[16];
  if (which == RECOVERY_ACTION) {
    static const char* const kActions[] = {"None", "Reboot", "Power Off", "Power Cycle"};
    if (record.timerActions > 3) {  // e.g. with a pre-timeout interrupt: nothing to show
      AccTraceAssert(site);
      // Success without touching the buffer: a caller that wants an empty text here must clear it
      // beforehand.
      return ACCESSOR_SUCCESS;
    }
    std::snprintf(text, sizeof text, "%s", kActions[record.timerActions]);
  } else {
    const uint8_t* c = which == INITIAL_COUNTDOWN ? record.initialCountdown : record.presentCountdown;
    // Low byte first: 0x84, 0x03 is 0x0384 = 900 units, shown as "90". The division drops the
    // remainder, so 9 units show as "0".
    unsigned tenths = unsigned(c[0]) | unsigned(c[1]) << 8;
    if (std::snprintf(text, sizeof text, "%u", tenths / 10) < 0) {
      AccTraceAssert(site);
      return ACCESSOR_FORMAT_FAILED;
    }
  }
  AccessorStatus rc = AccPutText(buffer, length, text, std::strlen(text), ACCESSOR_BAD_ARGUMENT);
  if (rc) AccTraceAssert(site);
  return rc;
}

}  // namespace

AccessorStatus WatchdogGetRecoveryAction(char* buffer, uint16_t length) {
  return getWatchdog(RECOVERY_ACTION, buffer, length, ACC_SITE);
}
AccessorStatus WatchdogGetInitialCountdown(char* buffer, uint16_t length) {
  return getWatchdog(INITIAL_COUNTDOWN, buffer, length, ACC_SITE);
}
AccessorStatus WatchdogGetPresentCountdown(char* buffer, uint16_t length) {
  return getWatchdog(PRESENT_COUNTDOWN, buffer, length, ACC_SITE);
}
