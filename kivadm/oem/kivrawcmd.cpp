#include "oem/kivrawcmd.h"

#include "common/byteorder.h"
#include "common/tracelog.h"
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
                uint32_t rspLen) {
  std::memset(&x.req, 0, sizeof x.req);
  std::memset(&x.rsp, 0, sizeof x.rsp);
  x.ret = 0;
  x.received = 0;
  if (count > KORDI_BUFFER_SIZE - 2) count = KORDI_BUFFER_SIZE - 2;
  x.req.ReqType = KORDI_REQ_TYPE;
  x.req.RsSA = KORDI_BMC_RSSA;
  x.req.ChannelNumber = 0;
  x.req.Reserved2 = 0;
  x.req.ReqDataLen = 2 + count;
  x.req.RspDataLen = rspLen;
  wire::Writer w(x.req.ReqRspBuffer, sizeof x.req.ReqRspBuffer);
  w.u8(kordiNetFnByte(netfn)).u8(cmd).bytes(data, count);
  x.ret = t->pPrivateData->kordi->QZHIPMCommand(&x.req, &x.rsp);
  x.received = x.rsp.RspDataLen < KORDI_BUFFER_SIZE ? x.rsp.RspDataLen : uint32_t(KORDI_BUFFER_SIZE);
}
