/*
 * Turns the argument list into a map from each option to its values, and splits a server text into
 * host and port. parse fills the map and getValue reads it by position with a default. hostPart
 * and portPart each look for the split on their own, so a change to the rule in one must be made
 * in the other.
 */
#include "rovcli/src/LumoCommandLine.h"

#include <cctype>
#include <cstring>

namespace rov {

namespace {

// Decimal conversion that stops at the first non-digit; no digits give 0.
int leadingNumber(const std::string& s) {
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
    // Tested at each digit, so a long run of digits ends here with 0.
    if (v > 0x7FFFFFFF) return 0;
  }
  return int(v);
}

}  // namespace

bool LumoCommandLine::isOption(const char* text) {
  // A lone "-" and a text such as "-5" are values, not options; null is no option.
  return text && std::strlen(text) > 1 && text[0] == '-' && !(text[1] >= '0' && text[1] <= '9');
}

int LumoCommandLine::parse(int argc, const char* const* argv) {
  std::string last;
  bool haveLast = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    if (isOption(a)) {
      last = a;
      haveLast = true;
      LumoCmdParam values;
      if (i + 1 < argc && argv[i + 1] && !isOption(argv[i + 1])) {
        std::string v = argv[++i];
        if (!v.empty()) values.push_back(v);
      }
      emplace(last, values);  // an option seen before keeps its first entry
    } else if (haveLast) {
      auto it = find(last);
      if (it != end()) it->second.push_back(a);
    }
  }
  return int(size());
}

std::string LumoCommandLine::getValue(const std::string& option, size_t index, const char* defaultText) const {
  auto it = find(option);
  if (it == end() || index >= it->second.size()) return defaultText ? defaultText : "";
  return it->second[index];
}

int LumoCommandLine::portPart(const std::string& text) {
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    // "[::1]:8443" has its bracket at 4, so the number is read from 6 and gives 8443; "[::1]"
    // gives 443. An IPv6 address needs the brackets, as the first colon would otherwise end the
    // host.
    if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':')
      return leadingNumber(text.substr(close + 2));
    return 443;
  }
  size_t colon = text.find(':');
  if (colon != std::string::npos) return leadingNumber(text.substr(colon + 1));
  return 443;
}

std::string LumoCommandLine::hostPart(const std::string& text) {
  if (!text.empty() && text[0] == '[') {
    size_t close = text.find(']');
    if (close == std::string::npos) return text;
    return text.substr(1, close - 1);
  }
  size_t colon = text.find(':');
  if (colon != std::string::npos) return text.substr(0, colon);
  return text;
}

}  // namespace rov
