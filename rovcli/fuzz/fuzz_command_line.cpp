// The program's arguments: every input is a command line, its words split at
// zero bytes. Each option found keeps the values that follow it, in order;
// the host and port of every value split as the -r text is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "rovcli/src/LumoCommandLine.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<std::string> words{"rovcli"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  rov::LumoCommandLine line;
  const int found = line.parse(int(argv.size()), argv.data());
  check(found == int(line.size()));
  for (const auto& option : line) {
    check(rov::LumoCommandLine::isOption(option.first.c_str()));
    check(line.hasOption(option.first));
    for (size_t k = 0; k <= option.second.size(); ++k) {
      const std::string value = line.getValue(option.first, k, "none");
      check(k < option.second.size() ? value == option.second[k] : value == "none");
      const std::string host = rov::LumoCommandLine::hostPart(value);
      check(value.find(host) != std::string::npos);
      check(rov::LumoCommandLine::portPart(value) >= 0);
    }
  }
  return 0;
}
