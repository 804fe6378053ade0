// The secret objects of the configuration file commands.
#include "cli/secrets.h"

#include <strings.h>

#include <cctype>
#include <cstring>

const char *const kivadmWriteOnlyObjects[] = {
    "cfgIpmiEncryptionKey",          "cfgLdapBindPassword",     "cfgServerPowerConsumptionClear",
    "cfgServerCumulativePowerClear", "cfgServerPeakPowerClear", "cfgUserAdminPassword",
    nullptr,
};

namespace {

bool holdsNoCase(const char *text, const char *word)
{
    size_t n = strlen(word);
    for (const char *p = text; *p != '\0'; ++p) {
        if (strncasecmp(p, word, n) == 0) return true;
    }
    return false;
}

}  // namespace

bool KivadmConfigIsSecretObject(const char *name)
{
    if (name == nullptr) return false;
    for (const char *const *object = kivadmWriteOnlyObjects; *object != nullptr; ++object) {
        if (strcasecmp(*object, name) == 0) return true;
    }
    return holdsNoCase(name, "password");
}
