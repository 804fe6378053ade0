// The frame the raw power and SD card requests share: argument and readiness
// checks, the request record and the call of QZHIPMCommand.
#pragma once

#include "common/kordi_cmd_buffer.h"
#include "ipmi/kivipmi.h"

#include <cstdint>

// Null table, missing library binding or `argsOk` false: 4. Then the
// readiness test of slot 150: its own code, or 8 (traced) without the ready
// bit. Nothing may be sent unless this gives 0.
KivIpmiStatus kivRawStart(KivIpmi* t, bool argsOk);

// One request and its response on the caller's stack, zeroed and filled anew
// for every attempt. `received` is the response's length bounded by the
// 40-byte buffer, so nothing is read past it whatever the library wrote.
struct KivRawExchange {
  KordiCmdBuffer req;
  KordiCmdBuffer rsp;
  int16_t ret = 0;
  uint32_t received = 0;

  // The call returned 1 and both status words are 0.
  bool delivered() const { return uint16_t(ret) == 1 && rsp.Status == 0 && rsp.IoctlDataStatus == 0; }
  uint8_t cc() const { return received >= 3 ? rsp.ReqRspBuffer[2] : 0; }
  // Response data (byte 0 follows the completion code).
  const uint8_t* data() const { return rsp.ReqRspBuffer + 3; }
};

// Fills the request (netfn, command, `count` data bytes, the expected
// response length), calls QZHIPMCommand and bounds the received length. A
// request that changes the controller is a `write` (counted by the binding).
void kivRawSend(KivIpmi* t, KivRawExchange& x, uint8_t netfn, uint8_t cmd, const uint8_t* data, uint32_t count,
                uint32_t rspLen, bool write);
