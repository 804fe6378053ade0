// The three calls of the ESXi user-space management library (libvmkmgmt.so)
// that the library uses, and the layout of the signature record it passes.
#pragma once

#include <cstdint>

extern "C" {
// Opens a management handle for the driver instance the signature names; 0 = success.
int vmk_MgmtUserInit(const void* signature, uint64_t cookie, uint32_t flags, uint32_t* handle);
// Invokes one callback of the handle's signature with two parameters; 0 = success.
int vmk_MgmtUserCallbackInvokeInt(uint32_t handle, uint64_t instanceId, uint64_t callbackId, uint32_t numParams,
                                  void* param1, void* param2);
int vmk_MgmtUserDestroy(uint32_t handle);
}

namespace vmkmgmt {

// Signature record, little-endian:
//   0  u32 version (01000000h)
//   4  name, 32 bytes
//  36  vendor, 32 bytes
//  68  u32 number of callbacks
//  72  callback descriptions, 52 bytes each: 11 u32 words, then the u64 callback id
constexpr uint32_t kVersion = 0x01000000;
constexpr size_t kNameSize = 32;
constexpr size_t kHeaderSize = 72;
constexpr size_t kCallbackSize = 52;
constexpr size_t kMaxCallbacks = 2;
constexpr size_t kSignatureSize = kHeaderSize + kMaxCallbacks * kCallbackSize;

constexpr uint64_t kCallbackAdapterList = 16;
constexpr uint64_t kCallbackRequest = 17;

}  // namespace vmkmgmt
