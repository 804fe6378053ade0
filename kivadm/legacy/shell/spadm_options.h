// Option rules of the legacy shell's commands: the value options with a
// longest text, the forms a command accepts and the pairs it refuses, each
// command's rules a table of its own read by these lookups.
#pragma once

#include <cstddef>
#include <cstring>

namespace kivlegacy {

// A value option: its letter, its bit among the command's given options,
// the longest value it takes, and the message and status of a longer one.
struct SpadmValueOption {
  int letter;
  unsigned bit;
  size_t longest;
  const char* error;
  int status;
};

// The row of a letter, null when the letter is no value option of the table.
template <size_t N>
const SpadmValueOption* spadmValueOption(const SpadmValueOption (&rows)[N], int letter) {
  for (const SpadmValueOption& row : rows)
    if (row.letter == letter) return &row;
  return nullptr;
}

// True when the value fits the row.
inline bool spadmValueFits(const SpadmValueOption& row, const char* value) {
  return std::strlen(value) <= row.longest;
}

// A form of a command line: every option of `required` given, none of
// `refused`.
struct SpadmForm {
  unsigned required;
  unsigned refused;
};

// The first form the given options fit, null when none does.
template <size_t N>
const SpadmForm* spadmMatchForm(const SpadmForm (&forms)[N], unsigned given) {
  for (const SpadmForm& form : forms)
    if ((given & form.required) == form.required && (given & form.refused) == 0) return &form;
  return nullptr;
}

// Options a command refuses together, and the message that says so.
struct SpadmRefusal {
  unsigned together;
  const char* message;
};

// The first refusal whose options are all given, null when none is.
template <size_t N>
const SpadmRefusal* spadmFirstRefusal(const SpadmRefusal (&refusals)[N], unsigned given) {
  for (const SpadmRefusal& refusal : refusals)
    if ((given & refusal.together) == refusal.together) return &refusal;
  return nullptr;
}

}  // namespace kivlegacy
