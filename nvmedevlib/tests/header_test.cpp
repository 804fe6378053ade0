// The records of the host header sit at the offsets hosts rely on, in C and C++.
#include <gtest/gtest.h>

#include <cstddef>

#include "nvmedevlib.h"

// C linkage is needed because the definition is compiled as C; a C++ declaration would ask the
// linker for a mangled name that nothing provides.
extern "C" size_t nvme_header_c_sizes(size_t* out, size_t n);

TEST(HostHeader, RecordLayout) {
  const struct {
    size_t actual, expected;
    const char* field;
  } offsets[] = {
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, subsystemVendorId), 0, "subsystemVendorId"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, subsystemDeviceId), 2, "subsystemDeviceId"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, vendorId), 4, "vendorId"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, deviceId), 6, "deviceId"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, bus), 8, "bus"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, one), 12, "one"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, nvmeVersionMinor), 16, "nvmeVersionMinor"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, nvmeVersionMajor), 18, "nvmeVersionMajor"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, pcieDeviceCapabilities), 20, "pcieDeviceCapabilities"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, modelNumber), 24, "modelNumber"},
      {offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, serialNumber), 64, "serialNumber"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, capacity), 8, "capacity"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, supportedLinkSpeed), 16, "supportedLinkSpeed"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, maxLinkWidth), 20, "maxLinkWidth"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, currentLinkSpeed), 24, "currentLinkSpeed"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, negotiatedLinkWidth), 28, "negotiatedLinkWidth"},
      {offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, formFactor), 32, "formFactor"},
      {offsetof(_NVME_ORVO_DRIVERINFO, driverVersion), 256, "driverVersion"},
  };
  for (const auto& o : offsets) EXPECT_EQ(o.actual, o.expected) << o.field;

  // The count is asserted before the values, so a C table that lost an entry stops the test here
  // instead of comparing leftover zeros.
  size_t c[7] = {};
  ASSERT_EQ(nvme_header_c_sizes(c, 7), 7u);
  // Five record sizes, then two offsets, in the order of the C table. The sizes leave no room for
  // padding at the end: 84 is the serial number's offset 64 plus its 20 bytes, 36 is offset 32
  // plus a 4-byte form factor, 288 is offset 256 plus 32 bytes of version. 36 is no multiple of 8,
  // so the record must not take the 8-byte alignment of its capacity.
  const size_t expected[7] = {3, 84, 36, 288, 24, 24, 32};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c[i], expected[i]) << i;
}
