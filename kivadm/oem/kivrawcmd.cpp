/*
 * Checks that a raw request may go out, then sends it. A caller runs kivRawStart first and calls
 * kivRawSend only on 0, because the send uses the binding without checking it again; the outcome
 * is left in the exchange for the caller to judge.
 */
#include "oem/kivrawcmd.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/kordi.h"

#include <cstring>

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

void kivRawSend(KivIpmi* t, KivRawExchange& x, uint8_t netfn, uint8_t cmd, const uint8_t* data, uint32_t count,
                uint32_t rspLen, bool write) {
  if (count > KORDI_BUFFER_SIZE - 2) count = KORDI_BUFFER_SIZE - 2;
  kordiPrepare(x.req, x.rsp, netfn, cmd, count, rspLen);
  x.ret = 0;
  x.received = 0;
  // The first two buffer bytes belong to the frame header, hence the clamp to two less than the
  // buffer.
  wire::Writer w(x.req.ReqRspBuffer + 2, KORDI_BUFFER_SIZE - 2);
  w.bytes(data, count);
  if (write) kordiNoteWriteRequest();
  x.ret = t->pPrivateData->kordi->QZHIPMCommand(&x.req, &x.rsp);
  x.received = kordiReceived(x.rsp);
}
