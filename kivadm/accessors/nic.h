// Controller NIC settings: the link and TCP/IP tuning settings groups, the
// IPMI LAN parameters (address, mask, gateway, address source, MAC, VLAN)
// and the OEM NIC selection and LOM status requests.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Default texts of the address getters' buffer checks (15, 13, 13 and 17 characters).
extern const char szNicIpAddress[32];
extern const char szNicSubnetMask[32];
extern const char szNicGatewayAddress[32];
extern const char szNicMacAddress[32];

AccessorStatus NicIsEnabled(char* buffer, uint16_t length);
AccessorStatus NicEnable(const char* value);
AccessorStatus IPv4IsEnabled(char* buffer, uint16_t length);
AccessorStatus IPv4Enable(const char* value);
AccessorStatus NicGetIpAddress(char* buffer, uint16_t length);
AccessorStatus NicSetIpAddress(const char* value);
AccessorStatus NicGetSubnetMask(char* buffer, uint16_t length);
AccessorStatus NicSetSubnetMask(const char* value);
AccessorStatus NicGetGatewayAddress(char* buffer, uint16_t length);
AccessorStatus NicSetGatewayAddress(const char* value);
// Lower case; a modular controller reports the chassis-assigned address
// unless it is all zero.
AccessorStatus NicGetMacAddress(char* buffer, uint16_t length);
AccessorStatus NicIsDhcpEnabled(char* buffer, uint16_t length);
AccessorStatus NicEnableDhcp(const char* value);
AccessorStatus NicGetSpeed(char* buffer, uint16_t length);
AccessorStatus NicSetSpeed(const char* value);
AccessorStatus NicGetDuplex(char* buffer, uint16_t length);
AccessorStatus NicSetDuplex(const char* value);
AccessorStatus NicGetMtu(char* buffer, uint16_t length);
// A number beyond 32 bits is stored as 4294967295.
AccessorStatus NicSetMtu(const char* value);
AccessorStatus NicGetOperatingMode(char* buffer, uint16_t length);
AccessorStatus NicSetOperatingMode(const char* value);
AccessorStatus NicGetAutoNeg(char* buffer, uint16_t length);
AccessorStatus NicSetAutoNeg(const char* value);
AccessorStatus NicGetTcpRetransmitMin(char* buffer, uint16_t length);
AccessorStatus NicSetTcpRetransmitMin(const char* value);
AccessorStatus NicGetTcpRetransmitMax(char* buffer, uint16_t length);
AccessorStatus NicSetTcpRetransmitMax(const char* value);
AccessorStatus NicGetTcpMsl(char* buffer, uint16_t length);
AccessorStatus NicSetTcpMsl(const char* value);
AccessorStatus NicGetIpTtl(char* buffer, uint16_t length);
AccessorStatus NicSetIpTtl(const char* value);
AccessorStatus NicGetIpReassTtl(char* buffer, uint16_t length);
AccessorStatus NicSetIpReassTtl(const char* value);
AccessorStatus NicGetTcpSrttBase(char* buffer, uint16_t length);
AccessorStatus NicSetTcpSrttBase(const char* value);
AccessorStatus NicGetTcpSrttDefault(char* buffer, uint16_t length);
AccessorStatus NicSetTcpSrttDefault(const char* value);
AccessorStatus NicGetIpLocalSubnets(char* buffer, uint16_t length);
AccessorStatus NicSetIpLocalSubnets(const char* value);
AccessorStatus NicVLanEnabled(char* buffer, uint16_t length);
AccessorStatus NicVLanEnable(const char* value);
AccessorStatus NicGetVLanId(char* buffer, uint16_t length);
AccessorStatus NicSetVLanId(const char* value);
AccessorStatus NicGetVLanPriority(char* buffer, uint16_t length);
AccessorStatus NicSetVLanPriority(const char* value);
// OEM requests: on a failed request "Unknown" (when it fits) and 11.
AccessorStatus NicGetNicSelection(char* buffer, uint16_t length);
AccessorStatus NicGetActiveLOM(char* buffer, uint16_t length);
AccessorStatus NicGetLOMLinkStatus(char* buffer, uint16_t length);
AccessorStatus NicGetLOMLinkSpeed(char* buffer, uint16_t length);
AccessorStatus NicGetLOMLinkMode(char* buffer, uint16_t length);
// Methods the controller interface does not offer: always 2.
AccessorStatus NicGetTeamInfo(void);
AccessorStatus NicGetNetStat(void);
AccessorStatus NicGetArpInfo(void);
AccessorStatus NicSendPing(void);
AccessorStatus NicGetInterfaceInfo(void);
// The NIC off, then on again when that worked.
AccessorStatus NicReset(void);
