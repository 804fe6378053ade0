// Option-combination tables of the local commands.
#include "cli/optionrules.h"

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"

// Walks the rules in table order and stops at the first whose three masks all fit, printing its
// lines. A mask of 0 places no condition, and an empty table refuses nothing.
uint32_t KivadmCheckOptionRules(uint32_t facts, const KivadmOptionRule* rules, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    const KivadmOptionRule& rule = rules[k];
    if ((facts & rule.all) != rule.all || (facts & rule.none) != 0) continue;
    if (rule.any != 0 && (facts & rule.any) == 0) continue;
    KivadmError("%s", rule.message);
    if (rule.more != nullptr) KivadmError("%s", rule.more);
    return KIVADM_INVALID_SYNTAX;
  }
  return 0;
}
