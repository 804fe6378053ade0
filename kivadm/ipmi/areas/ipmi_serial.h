// The IPMI serial channel: its privilege limit and its serial/modem
// configuration parameters (connection mode, flow control and bit rate,
// terminal mode settings).
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// `out` must have room for `length` bytes.
KivIpmiStatus getSerialCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                                uint8_t* out);
KivIpmiStatus setSerialCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data);

// A privilege of 0 is refused as invalid input.
KivIpmiStatus setSerialChanPrivLimit(KivIpmi* table, uint8_t privilege);
KivIpmiStatus getSerialChanPrivLimit(KivIpmi* table, uint32_t* privilege);
// For the on/off setters in this header only a state of exactly 1 means on. The matching getters
// return 0 or 1.
KivIpmiStatus setSerialEchoCtrlState(KivIpmi* table, uint32_t state);
KivIpmiStatus getSerialEchoCtrlState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setSerialHandshakeState(KivIpmi* table, uint32_t state);
KivIpmiStatus getSerialHandshakeState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setSerialLineEditState(KivIpmi* table, uint32_t state);
KivIpmiStatus getSerialLineEditState(KivIpmi* table, uint32_t* state);
// The rate is the plain number, one of 9600, 19200, 38400, 57600 and 115200; others are refused.
KivIpmiStatus setSerialBaudRate(KivIpmi* table, uint32_t rate);
KivIpmiStatus getSerialBaudRate(KivIpmi* table, uint32_t* rate);
KivIpmiStatus setSerialConnectMode(KivIpmi* table, uint32_t mode);
// Succeeds only for modes 1 and 4.
KivIpmiStatus getSerialConnectMode(KivIpmi* table, uint32_t* mode);
KivIpmiStatus setSerialDelBkspState(KivIpmi* table, uint32_t state);
KivIpmiStatus getSerialDelBkspState(KivIpmi* table, uint32_t* state);
// `flow` is the field's bits in place (mask 0xC0), not a small code, for both setter and getter.
KivIpmiStatus setSerialFlowCtrl(KivIpmi* table, uint32_t flow);
KivIpmiStatus getSerialFlowCtrl(KivIpmi* table, uint32_t* flow);
// The new-line codes are plain values from 0 to 15, since each field is four bits wide.
KivIpmiStatus setSerialInputNewLineSeq(KivIpmi* table, uint32_t code);
KivIpmiStatus getSerialInputNewLineSeq(KivIpmi* table, uint32_t* code);
KivIpmiStatus setSerialNewLineSeq(KivIpmi* table, uint32_t code);
KivIpmiStatus getSerialNewLineSeq(KivIpmi* table, uint32_t* code);
