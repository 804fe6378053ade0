// The raw IPMI request record of the host IPMI library (libqzhipm.so.9).
//
// One record carries a request, a second one the response; both are handed to
// QZHIPMCommand. The record lives in memory only (it never crosses a wire as a
// byte image): the integer fields are plain host-order members as the library
// expects them, while the bytes of ReqRspBuffer are the IPMI message and are
// written and read with the wire helpers of common/byteorder.h.
//
// Shared by kivadm, nokivfl32l and the stand-in library under sim/.
#pragma once

#include <cstddef>
#include <cstdint>

struct KordiCmdBuffer {
  uint8_t Reserved[8];       // not used; zeroed
  uint32_t IoctlDataStatus;  // response: driver data status, 0 = delivered
  uint32_t Status;           // response: IPMI response status, 0 = answered
  uint32_t ReqType;          // request: always KORDI_REQ_TYPE
  uint8_t RsSA;              // request: responder address (20h)
  uint8_t ChannelNumber;     // request: 0
  uint16_t Reserved2;        // request: 0
  uint32_t ReqDataLen;       // request: bytes in ReqRspBuffer from the netfn byte on
  uint32_t RspDataLen;       // request: bytes expected; response: bytes received
  uint8_t ReqRspBuffer[40];  // request: netfn<<2|LUN, command, data
                             // response: netfn byte, command, completion code, data
};

// Request constants every client writes and the stand-in checks.
enum : uint32_t { KORDI_REQ_TYPE = 11 };
enum : uint8_t { KORDI_BMC_RSSA = 0x20 };
enum : size_t { KORDI_BUFFER_SIZE = 40 };

static_assert(sizeof(KordiCmdBuffer) == 72, "KordiCmdBuffer is 72 bytes");
static_assert(offsetof(KordiCmdBuffer, Reserved) == 0, "layout");
static_assert(offsetof(KordiCmdBuffer, IoctlDataStatus) == 8, "layout");
static_assert(offsetof(KordiCmdBuffer, Status) == 12, "layout");
static_assert(offsetof(KordiCmdBuffer, ReqType) == 16, "layout");
static_assert(offsetof(KordiCmdBuffer, RsSA) == 20, "layout");
static_assert(offsetof(KordiCmdBuffer, ChannelNumber) == 21, "layout");
static_assert(offsetof(KordiCmdBuffer, Reserved2) == 22, "layout");
static_assert(offsetof(KordiCmdBuffer, ReqDataLen) == 24, "layout");
static_assert(offsetof(KordiCmdBuffer, RspDataLen) == 28, "layout");
static_assert(offsetof(KordiCmdBuffer, ReqRspBuffer) == 32, "layout");
static_assert(sizeof(KordiCmdBuffer::ReqRspBuffer) == KORDI_BUFFER_SIZE, "layout");

// The network-function byte of a request: netfn shifted left by 2, LUN in bits 1-0.
constexpr uint8_t kordiNetFnByte(uint8_t netfn, uint8_t lun = 0) { return uint8_t((netfn << 2) | (lun & 3)); }

// Readies one exchange: zeroes both records and fills the request's fixed
// fields (request type, responder address, channel 0), the netfn and command
// bytes and both lengths. The caller writes `dataLen` data bytes from
// ReqRspBuffer[2] on.
inline void kordiPrepare(KordiCmdBuffer& req, KordiCmdBuffer& rsp, uint8_t netfn, uint8_t cmd, uint32_t dataLen,
                         uint32_t rspLen) {
  req = KordiCmdBuffer{};
  rsp = KordiCmdBuffer{};
  req.ReqType = KORDI_REQ_TYPE;
  req.RsSA = KORDI_BMC_RSSA;
  req.ReqDataLen = 2 + dataLen;
  req.RspDataLen = rspLen;
  req.ReqRspBuffer[0] = kordiNetFnByte(netfn);
  req.ReqRspBuffer[1] = cmd;
}

// The response's length field bounded by the buffer, so nothing reads or dumps
// past the 40 bytes whatever the library wrote there.
inline uint32_t kordiReceived(const KordiCmdBuffer& rsp) {
  return rsp.RspDataLen < KORDI_BUFFER_SIZE ? rsp.RspDataLen : uint32_t(KORDI_BUFFER_SIZE);
}
