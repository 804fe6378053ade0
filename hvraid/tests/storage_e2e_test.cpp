// End to end: the storage host stand-in dlopens the built library and runs
// a quick create, the lists, spares and SMART reads on simulated adapters.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Standard error is merged into the output, and a nonzero close is added as a last line, so a
// failed load or crash shows up in the message of the first check. The number is the wait status
// from pclose, not the plain exit code: exit code 1 appears as 256.
std::string runHost() {
  std::string cmd = std::string(KIV_TEST_DIR) + "/hvraid_storagehost " + KIV_LIB_DIR + "/libhvraid.so 2>&1";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t k;
  while ((k = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
  int status = ::pclose(p);
  if (status != 0) out += "\nexit " + std::to_string(status);
  return out;
}

// Returns the first line that begins with the given text, or an empty string, which then fails the
// comparison. The callers' trailing blank matters: "smart 1 1 " cannot match a line for disk 10.
std::string lineWith(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(start, 0) == 0) return line;
  return std::string();
}

TEST(StorageEndToEnd, QuickCreateListsSparesAndSmart) {
  std::string out = runHost();
  // This check alone prints the host's whole output, since a failure of the first step usually
  // explains the later ones.
  EXPECT_EQ(lineWith(out, "quick"), "quick 0") << out;
  EXPECT_EQ(lineWith(out, "groups"), "groups 0 1 New_ARRAY 60 8");
  EXPECT_EQ(lineWith(out, "vds"), "vds 0 1 New_VD");
  EXPECT_EQ(lineWith(out, "status"), "status 0 1");
  EXPECT_EQ(lineWith(out, "free"), "free 0 2 9");
  EXPECT_EQ(lineWith(out, "spare"), "spare 0 04 0 00");
  const std::string hdd =
      "|Read Error Rate    |10|Power-On Hours Count|10|HDA temperature     |10|UDMA CRC error rate |10";
  const std::string ssd = "|Read Error Rate    |10|Power-On Hours Count|10|SSD Temperature     |10|CRC Error Count|10";
  EXPECT_EQ(lineWith(out, "smart 0 9 "), "smart 0 9 0 4f 4" + hdd);
  EXPECT_EQ(lineWith(out, "smart 0 10 "), "smart 0 10 0 4f 4" + ssd);
  EXPECT_EQ(lineWith(out, "smart 1 1 "), "smart 1 1 0 4f 4" + hdd);
  EXPECT_EQ(lineWith(out, "smart 1 2 "), "smart 1 2 0 4f 4" + ssd);
  EXPECT_EQ(lineWith(out, "protocol-errors"), "protocol-errors 0");
}

}  // namespace
