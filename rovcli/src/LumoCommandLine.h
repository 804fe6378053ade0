// The program's arguments as a table from option ("-r") to the values that
// follow it, and the host/port split of the -r text.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace rov {

using LumoCmdParam = std::vector<std::string>;

class LumoCommandLine : public std::map<std::string, LumoCmdParam> {
 public:
  virtual ~LumoCommandLine() = default;
  // Number of distinct options found.
  int parse(int argc, const char* const* argv);
  static bool isOption(const char* text);
  bool hasOption(const std::string& option) const { return count(option) != 0; }
  std::string getValue(const std::string& option, size_t index, const char* defaultText = nullptr) const;
  static std::string hostPart(const std::string& text);
  static int portPart(const std::string& text);
};

}  // namespace rov
