// Option rules of the legacy shell's commands: the value options with a
// longest text, the forms a command accepts and the pairs it refuses, each
// command's rules a table of its own read by these lookups.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "legacy/shell/spadm.h"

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
inline bool spadmValueFits(const SpadmValueOption& row, const char* value) { return std::strlen(value) <= row.longest; }

// Reads an option of a command that keeps reading after an error (a later
// option's error replaces an earlier one's): true when `letter` is a value
// option of rows. A value that fits goes to values (in the rows' order) and
// marks the option given; a longer one is reported to say(message) and its
// status put in *result.
template <size_t N, typename Say>
bool spadmTakeValue(const SpadmValueOption (&rows)[N], int letter, const char* value, std::string (&values)[N],
                    unsigned* given, int* result, Say say) {
  const SpadmValueOption* row = spadmValueOption(rows, letter);
  if (!row) return false;
  if (!spadmValueFits(*row, value)) {
    say(row->error);
    *result = row->status;
  } else {
    values[row - rows] = value;
    *given |= row->bit;
  }
  return true;
}

// The -i option of those commands: the index 1-16, marking `bit` given, or
// status 7 after say(message).
template <typename Say>
void spadmTakeIndex(const char* value, int* index, unsigned bit, unsigned* given, int* result, Say say) {
  *index = spadmParseIndex(value);
  if (*index < 0) {
    say("ERROR: index must be between 1-16");
    *result = 7;
  } else {
    *given |= bit;
  }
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
