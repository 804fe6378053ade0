// The secret objects of the configuration file commands: the mapping rows
// marked KIVADM_KEY_SECRET.
#include "cli/secrets.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "cli/kivadmconfig.h"

namespace {

// Collects the names of the secret rows from the mapping table once, at program start, and answers
// whether a given name is secret. The closing null lets readers walk the list without a count.
std::vector<const char*> secretObjects() {
  std::vector<const char*> names;
  for (const KivadmConfigMappingEntry* row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
    if ((row->roles & KIVADM_KEY_SECRET) != 0) names.push_back(row->objectName);
  }
  names.push_back(nullptr);
  return names;
}

const std::vector<const char*> kSecretObjects = secretObjects();

}  // namespace

// Points into the vector above, which therefore has to be defined first and must not grow later.
const char* const* const kivadmWriteOnlyObjects = kSecretObjects.data();

bool KivadmConfigIsSecretObject(const char* name) {
  if (name == nullptr) return false;
  if ((KivadmConfigRolesOf(name, 0) & KIVADM_KEY_SECRET) != 0) return true;
  // Catches names without the role, such as "MyPassWord".
  return strcasestr(name, "password") != nullptr;
}
