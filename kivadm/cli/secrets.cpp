// The secret objects of the configuration file commands.
#include "cli/secrets.h"

#include <strings.h>

#include <cstring>

const char *const kivadmWriteOnlyObjects[] = {
    "cfgIpmiEncryptionKey",          "cfgLdapBindPassword",     "cfgServerPowerConsumptionClear",
    "cfgServerCumulativePowerClear", "cfgServerPeakPowerClear", "cfgUserAdminPassword",
    nullptr,
};

bool KivadmConfigIsSecretObject(const char *name)
{
    if (name == nullptr) return false;
    for (const char *const *object = kivadmWriteOnlyObjects; *object != nullptr; ++object) {
        if (strcasecmp(*object, name) == 0) return true;
    }
    return strcasestr(name, "password") != nullptr;
}
