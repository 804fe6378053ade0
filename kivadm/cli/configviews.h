// Checks of a configuration file section as a whole: the power cap views and
// the boot device (shared between the configuration command sources only).
#ifndef KIVADM_CLI_CONFIGVIEWS_H
#define KIVADM_CLI_CONFIGVIEWS_H

#include <string>
#include <vector>

#include "cli/configinternal.h"

// The one cap a section's power cap views describe.
struct KivadmConfigCap {
  std::vector<IniKey*> viewKeys;  // the writable views of the section: applied as the one cap
  IniKey* key = nullptr;          // the view the cap was taken from
  long watts = 0;
  bool write = false;  // the cap differs from the controller's
};

// Chooses the cap of a cfgServerPower section (other sections: nothing):
// 0, or 5 with the reason reported (views that give different caps; in the
// validation pass also a cap outside the range the controller reports).
uint32_t KivadmConfigChooseCap(KivadmExecutionContext* context, IniSection* section, int validateOnly,
                               KivadmConfigCap* cap);
// The cap's watts object, which the chosen cap is written to.
const char* KivadmConfigCapWattsObject(void);

// A boot device key the controller could not take (not a number up to 16,
// "SD", a device name or the label of a partition the card carries) is
// refused with 5, reported; other keys and a value the controller holds: 0.
uint32_t KivadmConfigCheckBootDevice(KivadmExecutionContext* context, const char* group, IniKey* key);

// The value the controller reports for one object: 1 read, 0 not readable.
int KivadmConfigReadValue(KivadmExecutionContext* context, const char* group, const char* object, uint16_t index,
                          std::string* value);
// The "Invalid value in config file" lines of a key (a write-only value masked).
void KivadmConfigReportInvalid(KivadmExecutionContext* context, const char* group, IniKey* key);

#endif
