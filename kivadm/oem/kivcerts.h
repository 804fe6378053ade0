// Certificates, keys, the CSR and the core dump as whole byte strings through
// tokens 16h (controller certificates and keys), 1Ch (user certificates) and
// 15h index 2 (core dump), between a transfer buffer and the controller.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstddef>
#include <cstdint>

enum : uint8_t { KIV_TOKEN_USER_CERTIFICATES = 0x1C };

// The transfer buffer: u16 count, 65,535 data bytes, one more byte (the zero
// after a full answer; on the way in, the user number of the user slots).
enum : size_t {
  KIV_TRANSFER_DATA = 2,
  KIV_TRANSFER_CAPACITY = 0xFFFF,
  KIV_TRANSFER_LAST = KIV_TRANSFER_DATA + KIV_TRANSFER_CAPACITY,
  KIV_TRANSFER_SIZE = KIV_TRANSFER_LAST + 1,
};

// Fills slots 167, 175-188.
void fillCertificateOperations(KivIpmi* t);
