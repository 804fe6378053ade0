/*
 * Sends single raw requests through the library's QZHIPMCommand and keeps the process-wide count
 * of write requests. The table and its binding must be checked beforehand, by kivRawStart or the
 * caller, because kivRawSend follows those pointers without testing them. The outcome is left in
 * the caller's KivRawExchange: KIV_IPMI_SUCCESS from kivRawSend means only that the call was made,
 * so delivered() and cc() still have to be looked at.
 */
#include "ipmi/raw/ipmi_raw.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

#include <cstring>

namespace {

// Write requests sent to the controller in this process.
unsigned long g_writeRequests = 0;

}  // namespace

unsigned long kordiWriteRequestsSent() { return g_writeRequests; }

void kordiNoteWriteRequest() { ++g_writeRequests; }

KivIpmiStatus kivRawStart(KivIpmi* t, bool argsOk) {
  if (!t || !argsOk || !t->getKivStatus || !t->pPrivateData || !t->pPrivateData->kordi ||
      !t->pPrivateData->kordi->QZHIPMCommand)
    return KIV_IPMI_INVALID_INPUT;
  uint32_t flags = 0;
  KivIpmiStatus rc = t->getKivStatus(t, &flags);
  if (rc != KIV_IPMI_SUCCESS) return rc;
  if (!(flags & KIV_READY_EXTENDED)) {
    TRACE_ERROR("\nKIV is in NOT READY State\n\n");
    return KIV_IPMI_NOT_READY;
  }
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus kivRawSend(KivIpmi* t, KivRawExchange& x, uint8_t netfn, uint8_t cmd, const uint8_t* data, uint32_t count,
                         uint32_t rspLen, uint32_t flags) {
  kordiPrepare(x.req, x.rsp, netfn, cmd, count, rspLen);
  // Cleared before the length check, so that a refused request, or an exchange used a second time,
  // cannot show the result of an earlier call.
  x.ret = 0;
  x.received = 0;
  if (count > KORDI_BUFFER_SIZE - 2) {
    TRACE_ERROR("\nRaw request 0x%02X/0x%02X refused: %u data bytes, at most %u fit\n\n", netfn, cmd, count,
                unsigned(KORDI_BUFFER_SIZE - 2));
    return KIV_IPMI_INVALID_LENGTH;
  }
  wire::Writer w(x.req.ReqRspBuffer + 2, KORDI_BUFFER_SIZE - 2);
  w.bytes(data, count);
  if (flags & KIV_RAW_DUMP) TraceHexDump(TRACE_LEVEL_DEBUG, "Request data:\n", x.req.ReqRspBuffer, x.req.ReqDataLen);
  // Counted before the call, so a write that then fails is counted too.
  if (flags & KIV_RAW_WRITE) kordiNoteWriteRequest();
  x.ret = t->pPrivateData->kordi->QZHIPMCommand(&x.req, &x.rsp);
  x.received = kordiReceived(x.rsp);
  if ((flags & KIV_RAW_DUMP) && x.ret == 1)
    TraceHexDump(TRACE_LEVEL_DEBUG, "Response data:\n", x.rsp.ReqRspBuffer, x.received);
  return KIV_IPMI_SUCCESS;
}
