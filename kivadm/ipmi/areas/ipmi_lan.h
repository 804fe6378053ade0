// The IPMI LAN channel: channel access, privilege limit, LAN configuration
// parameters and the write-only channel security key.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// LAN configuration parameter read and write on the LAN channel (also used by
// the alert destinations and community of the platform event area).
KivIpmiStatus getLanCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t set, uint8_t block, uint8_t length,
                             uint8_t* out);
KivIpmiStatus setLanCfgParam(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, const uint8_t* data);

// Channel access of any channel: the non-volatile setting read (40h) into
// out[0] (access) and out[1] (limits); one write of the access and limits bytes.
KivIpmiStatus getChanAccess(KivIpmiPrivateData* priv, uint8_t channel, uint8_t* out2);
KivIpmiStatus setChanAccess(KivIpmiPrivateData* priv, uint8_t channel, uint8_t access, uint8_t limits);
// Reads the non-volatile access, then writes the privilege limit non-volatile
// (limits | 40h) and, when that succeeded, volatile (| 80h); the access
// settings are not changed (access byte bits 7-6 clear).
KivIpmiStatus setChanPrivLimitBoth(KivIpmiPrivateData* priv, uint8_t channel, uint8_t privilege);

KivIpmiStatus setLanChanState(KivIpmi* table, uint32_t state);
KivIpmiStatus getLanChanState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setLanChanPrivLimit(KivIpmi* table, uint32_t privilege);
KivIpmiStatus getLanChanPrivLimit(KivIpmi* table, uint32_t* privilege);
KivIpmiStatus setNicGateway(KivIpmi* table, const uint8_t* address4);
KivIpmiStatus getNicGateway(KivIpmi* table, uint8_t* address4);
KivIpmiStatus setNicIpAddr(KivIpmi* table, const uint8_t* address4);
KivIpmiStatus getNicIpAddr(KivIpmi* table, uint8_t* address4);
KivIpmiStatus getNicMacAddr(KivIpmi* table, uint8_t* mac6);
KivIpmiStatus setNicSubnetMask(KivIpmi* table, const uint8_t* mask4);
KivIpmiStatus getNicSubnetMask(KivIpmi* table, uint8_t* mask4);
KivIpmiStatus setNicUseDhcpState(KivIpmi* table, uint32_t state);
KivIpmiStatus getNicUseDhcpState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setNicVlanState(KivIpmi* table, uint32_t state);
KivIpmiStatus getNicVlanState(KivIpmi* table, uint32_t* state);
KivIpmiStatus setNicVlanID(KivIpmi* table, uint16_t id);
KivIpmiStatus getNicVlanID(KivIpmi* table, uint16_t* id);
KivIpmiStatus setNicVlanPriority(KivIpmi* table, uint32_t priority);
KivIpmiStatus getNicVlanPriority(KivIpmi* table, uint8_t* priority);
KivIpmiStatus setChanSecurityKey(KivIpmi* table, uint8_t keyId, const uint8_t* key20);
