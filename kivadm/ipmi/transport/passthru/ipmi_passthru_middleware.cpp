// Entry points of the command middleware: each reaches its pass-through slot
// through the program's controller interface table.
#include "ipmi/transport/passthru/ipmi_passthru_middleware.h"

#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_table.h"

namespace {

// Forwards plain function calls to the pass-through slots of g_pKivIpmi. Each entry point first
// checks that the table and its private block exist, and otherwise returns its own fallback
// without reaching a slot.
bool haveTable() { return g_pKivIpmi != nullptr && g_pKivIpmi->pPrivateData != nullptr; }

}  // namespace

uint32_t KivMwCheckAvail(void) {
  TRACE_DEBUG("Checking the Kiv Middleware Availablility\n\n");
  if (!haveTable()) return 1;
  uint32_t availability = 1;
  // A failed request counts as absent, whatever the slot stored in `availability`.
  if (g_pKivIpmi->KcsPtKivCheckMw(g_pKivIpmi, &availability) != 0) return 1;
  return availability;
}

uint32_t KivMwSetDebug(void) {
  if (!haveTable()) return 0;
  return g_pKivIpmi->KcsPtSetDebug();
}

uint32_t KivMwProcessCmd(const char* command, char* reply) {
  if (!haveTable()) return KIV_IPMI_INVALID_INPUT;
  // The signature takes no size, so `reply` must hold the full 65,536 bytes: 65,535 of text and
  // the NUL.
  return g_pKivIpmi->KcsPtKivProcessCmd(g_pKivIpmi, command, reply, KIV_MW_REPLY_BUFFER_SIZE);
}

uint32_t KcsPtSendFile(const uint8_t* buffer, uint32_t fileType, uint32_t length, uint32_t* unused) {
  (void)unused;
  if (!haveTable()) return KIV_IPMI_INVALID_INPUT;
  // Only the low byte of the type travels on: 0x105 arrives as 5.
  return g_pKivIpmi->KcsPtKivTransferFile(g_pKivIpmi, buffer, uint8_t(fileType & 0xFF), length);
}

uint32_t KcsPtReceiveFile(uint8_t* buffer, uint32_t fileType, uint32_t capacity, uint32_t* unused) {
  (void)unused;
  if (!haveTable()) return KIV_IPMI_INVALID_INPUT;
  return g_pKivIpmi->KcsPtKivReceiveFile(g_pKivIpmi, buffer, uint8_t(fileType & 0xFF), capacity);
}
