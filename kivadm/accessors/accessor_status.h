// AccessorStatus: the result of every configuration property accessor.
#pragma once

#include <cstdint>

typedef uint32_t AccessorStatus;
enum : AccessorStatus {
  ACCESSOR_SUCCESS = 0,
  ACCESSOR_NOT_SUPPORTED = 1,  // also a failure without a more precise code
  ACCESSOR_BAD_ARGUMENT = 2,   // also a controller text command the controller rejected
  ACCESSOR_PEF_NAME_FAILED = 4,
  ACCESSOR_TEXT_TOO_LONG = 9,
  ACCESSOR_BUFFER_TOO_SMALL = 10,  // the value read does not fit the caller's buffer
  ACCESSOR_INTERFACE_FAILED = 11,  // a slot returned non-zero
  ACCESSOR_NO_MEMORY = 12,
  ACCESSOR_FORMAT_FAILED = 14,
  ACCESSOR_UNKNOWN_VALUE = 15,
  ACCESSOR_NOT_REGULAR_FILE = 16,  // or a file too large
  ACCESSOR_FILE_OPEN_FAILED = 17,
  ACCESSOR_FILE_EMPTY = 18,
  ACCESSOR_FILE_WRITE_FAILED = 19,
  ACCESSOR_LIBRARY_MISSING = 23,  // FwcoreInit only: the host IPMI library cannot be loaded
  ACCESSOR_NO_SD_CARD = 26,
  ACCESSOR_NO_CERTIFICATE = 27,
};
