// Control calls of the stand-in ESXi management library: tests reach them
// with dlsym on the already loaded libvmkmgmt.so to shape the simulated NVMe
// driver and to read what it saw.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Back to a driver without adapters; clears the journal and every fault.
void vmksim_Reset(void);
// Adds an adapter with a drive behind it; returns its index. The drive starts
// with 2 namespaces, 3 firmware slots (slot 1 active), NVMe version 1.3.
int vmksim_AddDrive(const char* adapterName, const char* mgmtName, uint32_t status);
void vmksim_SetControllerBytes(int drive, uint32_t offset, const void* data, uint32_t length);
void vmksim_SetNamespaceCount(int drive, uint32_t count);
void vmksim_SetNamespaceBytes(int drive, uint32_t nsid, uint32_t offset, const void* data, uint32_t length);
void vmksim_SetLogBytes(int drive, uint32_t logPageId, uint32_t offset, const void* data, uint32_t length);
void vmksim_SetRegisterBytes(int drive, uint32_t offset, const void* data, uint32_t length);

// Faults. An opcode fault completes the next `times` commands with SCT/SC; a
// request fault makes the management call fail without writing a completion.
void vmksim_FailOpcode(int drive, uint32_t opcode, uint32_t sct, uint32_t sc, int times);
void vmksim_FailRequest(int drive, uint32_t requestCode, int times);
void vmksim_FailOpen(int drive, int on);
void vmksim_FailAdapterList(int on);
// Count the driver reports in its adapter list (-1: the real number).
void vmksim_SetReportedCount(int32_t count);
void vmksim_SetNamespaceDriverStatus(int drive, uint32_t status);
// Firmware commits answer "conventional reset required".
void vmksim_SetNeedsReset(int drive, int on);

// What the driver holds and saw.
uint32_t vmksim_GetSlotImage(int drive, uint32_t slot, void* buffer, uint32_t capacity);
int vmksim_IsOnline(int drive);
// One line per request; returns the full length (copies at most capacity-1 bytes and a NUL).
uint32_t vmksim_Journal(char* buffer, uint32_t capacity);
int vmksim_OpenHandles(void);
// Signatures or requests that did not follow the interface (wrong sizes, ids, time-outs ...).
int vmksim_ProtocolErrors(void);

#ifdef __cplusplus
}
#endif
