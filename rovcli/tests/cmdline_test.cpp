// The option table and the host/port split of -r.
#include <gtest/gtest.h>

#include "rovcli/src/LumoCommandLine.h"

using rov::LumoCommandLine;

namespace {

// Puts a program name in slot 0, as argv has it, so the tables list just what a user would type.
// The vector comes by value, which leaves the caller's own list unchanged.
LumoCommandLine parsed(std::vector<const char*> args, int* count = nullptr) {
  args.insert(args.begin(), "rovcli");
  LumoCommandLine c;
  int n = c.parse(int(args.size()), args.data());
  if (count) *count = n;
  return c;
}

}  // namespace

TEST(CommandLine, OptionTable) {
  struct Case {
    std::vector<const char*> args;
    int count;
    std::map<std::string, std::vector<std::string>> want;
  };
  // The first use of an option wins: -u a -u b counts as 1 and keeps a. Words before the first
  // option are dropped, -5 and - count as values, and an empty argument adds no value.
  const Case cases[] = {
      {{"-f", "a", "b", "-c", "d"}, 2, {{"-f", {"a", "b"}}, {"-c", {"d"}}}},
      {{"-S", "-f", "x"}, 2, {{"-S", {}}, {"-f", {"x"}}}},
      {{"-u", "a", "-u", "b"}, 1, {{"-u", {"a"}}}},
      {{"-p", "-f", "x"}, 2, {{"-p", {}}, {"-f", {"x"}}}},
      {{"foo", "bar"}, 0, {}},
      {{"lead", "-r", "h", "-5", "-"}, 1, {{"-r", {"h", "-5", "-"}}}},
      {{"-p", ""}, 1, {{"-p", {}}}},
      {{"-x"}, 1, {{"-x", {}}}},
  };
  for (const Case& c : cases) {
    int n = -1;
    LumoCommandLine cl = parsed(c.args, &n);
    EXPECT_EQ(n, c.count);
    // The sizes must match first, since the loop below walks the wanted options and would miss an
    // extra one.
    ASSERT_EQ(cl.size(), c.want.size());
    for (auto& [opt, values] : c.want) {
      ASSERT_TRUE(cl.hasOption(opt)) << opt;
      EXPECT_EQ(cl.at(opt), values) << opt;
    }
  }
  LumoCommandLine cl = parsed({"-f", "a", "b"});
  // Values count from 0, so index 2 is past the two values of -f and yields the fallback, as does
  // an absent option.
  EXPECT_EQ(cl.getValue("-f", 1), "b");
  EXPECT_EQ(cl.getValue("-f", 2, "dflt"), "dflt");
  EXPECT_EQ(cl.getValue("-c", 0), "");
  EXPECT_EQ(cl.getValue("-c", 0, "x"), "x");
}

TEST(CommandLine, IsOption) {
  EXPECT_TRUE(LumoCommandLine::isOption("-r"));
  EXPECT_TRUE(LumoCommandLine::isOption("--"));
  EXPECT_FALSE(LumoCommandLine::isOption("-5"));
  EXPECT_FALSE(LumoCommandLine::isOption("-"));
  EXPECT_FALSE(LumoCommandLine::isOption("r"));
  EXPECT_FALSE(LumoCommandLine::isOption(nullptr));
}

TEST(CommandLine, HostPortSplit) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  };
  // Port 443 stands in when no colon follows the host; "host:" has one, so its empty port reads as
  // 0. Without brackets the first colon splits, which turns fe80::1 into host fe80 and port 0.
  const Case cases[] = {
      {"host:5443", "host", 5443},
      {"host", "host", 443},
      {"[fe80::1]:5443", "fe80::1", 5443},
      {"[fe80::1]", "fe80::1", 443},
      {"fe80::1", "fe80", 0},
      {"host:", "host", 0},
      {"host:12ab", "host", 12},
      {"[fe80::1", "[fe80::1", 443},
      {"[]:7", "", 7},
      {"", "", 443},
      {"h:99999999999", "h", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LumoCommandLine::hostPart(c.text), c.host) << c.text;
    EXPECT_EQ(LumoCommandLine::portPart(c.text), c.port) << c.text;
  }
}
