// Serial-over-LAN settings: each property is one value slot of the controller
// interface (the standard SOL configuration parameters), no settings record.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

extern const char szSolBaudRate[];            // "115200"
extern const char szSolChannelPrivLimit[];    // "4"
extern const char szSolAccumulateInterval[];  // "100"
extern const char szSolSendThreshold[];       // "100"

AccessorStatus SolEnabled(char* buffer, uint16_t length);
AccessorStatus SolEnable(const char* value);
// The slots refuse a bit rate outside their table, a privilege outside 2..4
// and an interval or threshold of 0: the setters report that as 11.
AccessorStatus SolGetBaudRate(char* buffer, uint16_t length);
AccessorStatus SolSetBaudRate(const char* value);
AccessorStatus SolGetChannelPrivilegeLimit(char* buffer, uint16_t length);
AccessorStatus SolSetChannelPrivilegeLimit(const char* value);
AccessorStatus SolGetAccumulateInterval(char* buffer, uint16_t length);
AccessorStatus SolSetAccumulateInterval(const char* value);
AccessorStatus SolGetSendThreshold(char* buffer, uint16_t length);
AccessorStatus SolSetSendThreshold(const char* value);
