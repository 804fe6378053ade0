/* The host header compiles as C and gives the same record sizes there. */
#include <stddef.h>

#include "nvmedevlib.h"

/* Copies at most n values into out and returns how many it wrote, so a shorter array gets a
   prefix. The caller compares by index, so the order of the table must stay as its expected list
   has it. */
size_t nvme_header_c_sizes(size_t* out, size_t n) {
  const size_t sizes[] = {sizeof(_NVME_ORVO_BDF),
                          sizeof(_NVME_ORVO_DEVICE_DISCOVERY_DATA),
                          sizeof(_NVME_ORVO_DEVICE_INVENTORY_DATA),
                          sizeof(_NVME_ORVO_DRIVERINFO),
                          sizeof(_NVME_ORVO_DEVICE_NAME),
                          offsetof(_NVME_ORVO_DEVICE_DISCOVERY_DATA, modelNumber),
                          offsetof(_NVME_ORVO_DEVICE_INVENTORY_DATA, formFactor)};
  size_t i;
  for (i = 0; i < n && i < sizeof sizes / sizeof sizes[0]; ++i) out[i] = sizes[i];
  return i;
}
