// Serial over LAN: the SOL configuration parameters of the LAN channel.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// Reads `length` data bytes of SOL parameter `parameter` (after the revision byte).
KivIpmiStatus getSolCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                             uint8_t* out);
// Writes `length` data bytes of SOL parameter `parameter`.
KivIpmiStatus setSolCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data);

// The bit rate codes of SOL parameters 5 and 6: true when `rate` has a code / `code` a rate.
bool solRateToCode(uint32_t rate, uint8_t* code);
bool solCodeToRate(uint8_t code, uint32_t* rate);

KivIpmiStatus setSolState(KivIpmi* table, uint32_t state);
KivIpmiStatus getSolState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setSolAccumInterval(KivIpmi* table, uint32_t interval);
KivIpmiStatus getSolAccumInterval(KivIpmi* table, uint8_t* interval);
KivIpmiStatus setSolBaudRate(KivIpmi* table, uint32_t rate);
KivIpmiStatus getSolBaudRate(KivIpmi* table, uint32_t* rate);
KivIpmiStatus setSolMinReqPriv(KivIpmi* table, uint32_t privilege);
KivIpmiStatus getSolMinReqPriv(KivIpmi* table, uint32_t* privilege);
KivIpmiStatus setSolSendThld(KivIpmi* table, uint32_t threshold);
KivIpmiStatus getSolSendThld(KivIpmi* table, uint8_t* threshold);
