// Option-combination tables of the local commands. A handler turns what it
// was given into a word of facts (an option present, a value out of range, a
// property of the controller) and lists the combinations it refuses, in the
// order it checks them; the first rule the facts meet refuses the command.
#ifndef KIVADM_CLI_OPTIONRULES_H
#define KIVADM_CLI_OPTIONRULES_H

#include <cstddef>
#include <cstdint>

// One refused combination: every fact of all holds, none of none does and, when
// any is not 0, at least one of any does.
struct KivadmOptionRule {
  uint32_t all;
  uint32_t none;
  uint32_t any;
  const char* message;  // the error line
  const char* more;     // a second error line, or null
};

// Prints the lines of the first rule that facts meet (KivadmError) and gives
// KIVADM_INVALID_SYNTAX; 0 when they meet none.
uint32_t KivadmCheckOptionRules(uint32_t facts, const KivadmOptionRule* rules, size_t count);

template <size_t N>
uint32_t KivadmCheckOptionRules(uint32_t facts, const KivadmOptionRule (&rules)[N]) {
  return KivadmCheckOptionRules(facts, rules, N);
}

#endif
