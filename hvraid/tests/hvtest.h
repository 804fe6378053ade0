// Helpers shared by the hvraid unit tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/byteorder.h"
#include "hvraid.h"
#include "simadapter.h"

namespace hvtest {

// Every test starts from an empty scenario and leaves the library finalised.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override { hvsim::scenario().reset(); }
  void TearDown() override { HV_API_Finalize(); }
  hvsim::Scenario& sim() { return hvsim::scenario(); }
};

inline std::vector<uint8_t> bytesOf(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

// A handle on a simulated node, opened the way the scanner opens it.
inline HV_FILE_HANDLE* openNode(const char* name) {
  std::string path = std::string(HV_GENSCSI_DIR) + "/" + name;
  int fd = ::open(path.c_str(), O_RDWR);
  return fd < 0 ? nullptr : VmwareATAPIDeviceFileHandle(fd);
}

}  // namespace hvtest
