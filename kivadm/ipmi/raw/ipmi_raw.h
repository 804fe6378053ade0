// Raw requests through QZHIPMCommand, for this layer and the OEM extensions:
// argument and readiness checks, the request record, the call, and the one
// count of write requests sent to the controller.
#pragma once

#include "common/kordi_cmd_buffer.h"
#include "ipmi/table/ipmi_table.h"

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

  // The call returned 1, both status words are 0 and at least the completion
  // code came back.
  bool delivered() const { return uint16_t(ret) == 1 && rsp.Status == 0 && rsp.IoctlDataStatus == 0 && received >= 3; }
  // The completion code, 0 when none came back.
  uint8_t cc() const { return received >= 3 ? rsp.ReqRspBuffer[2] : 0; }
  // Response data (byte 0 follows the completion code).
  const uint8_t* data() const { return rsp.ReqRspBuffer + 3; }
  // Data byte n counted from 1 (byte 1 follows the completion code), and
  // whether it was received.
  bool has(uint32_t n) const { return 2 + n < received; }
  uint8_t byte(uint32_t n) const { return rsp.ReqRspBuffer[2 + n]; }
};

// How a raw request is sent.
enum KivRawFlags : uint32_t {
  KIV_RAW_READ = 0,
  KIV_RAW_WRITE = 1,  // the request changes the controller: counted as a write request
  KIV_RAW_DUMP = 2,   // the request and response bytes are dumped to the debug trace
};

// Fills the request (netfn, command, `count` data bytes, the expected
// response length), calls QZHIPMCommand and bounds the received length; 0.
// A request of more data bytes than the record holds (38) is refused whole:
// nothing is sent, the exchange stays undelivered and the answer is 10
// (KIV_IPMI_INVALID_LENGTH), traced.
KivIpmiStatus kivRawSend(KivIpmi* t, KivRawExchange& x, uint8_t netfn, uint8_t cmd, const uint8_t* data, uint32_t count,
                         uint32_t rspLen, uint32_t flags);

// Write requests sent to the controller in this process: each call of a
// typed write entry point of a loaded library record, each raw request sent
// as a write, each middleware text command. The configuration file's pause
// after a key follows this count.
unsigned long kordiWriteRequestsSent();
void kordiNoteWriteRequest();
