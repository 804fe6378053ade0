// The interface by which the legacy controller shell offers its probe of the
// named controller and its whole command-line run to the remote entry.
#ifndef KIVADM_LEGACY_SHELL_KIVADMXT_H
#define KIVADM_LEGACY_SHELL_KIVADMXT_H

#include <cstdint>

enum : uint32_t { KIVADMXT_SIGNATURE = 0x32176584u };

// Kinds the probe reports: 0 message-protocol generation, 1 XML generation,
// 2 not a legacy controller (or no usable -r, or the probe failed).
enum : uint32_t { KIVADMXT_KIND_NOT_LEGACY = 2 };

struct KIVADMXT_INTERFACE {
  uint32_t version;   // 4
  uint32_t reserved;  // 0
  uint32_t size;      // 20
  int (*kivadmxtGetTransportType)(int argc, char* argv[], uint32_t* kind);
  int (*kivadmxtExecute)(int argc, char* argv[]);
};

// The shell's table when signature is KIVADMXT_SIGNATURE, else null.
KIVADMXT_INTERFACE* kivadmxtGetInterface(uint32_t signature);

#endif
