// IPMI serial channel accessors: connection mode, bit rate, flow control,
// channel privilege limit and the terminal-mode settings.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Publishes ten fixed reference texts and declares a getter and setter for each serial property
// from one macro list. The getters measure their buffer against the length of these texts, so
// changing a text changes what callers must supply.
extern const char szIpmiSerialConnectionMode[64];
extern const char szIpmiSerialBaudRate[64];
extern const char szIpmiSerialFlowControl[64];
extern const char szIpmiSerialChannelPrivLimit[64];
extern const char szIpmiSerialLineEdit[64];
extern const char szIpmiSerialDeleteControl[64];
extern const char szIpmiSerialEchoControl[64];
extern const char szIpmiSerialHandshakeControl[64];
extern const char szIpmiSerialNewLineSequence[64];
extern const char szIpmiSerialInputNLSequence[64];

// Stays defined after this header, so another file can expand the same pairs with a macro of its
// own; X receives the getter first, then the setter.
#define KIV_IPMI_SERIAL_ACCESSORS(X)                                        \
  X(IpmiSerialGetConnectionMode, IpmiSerialSetConnectionMode)               \
  X(IpmiSerialGetBaudRate, IpmiSerialSetBaudRate)                           \
  X(IpmiSerialGetFlowControl, IpmiSerialSetFlowControl)                     \
  X(IpmiSerialGetChannelPrivilegeLimit, IpmiSerialSetChannelPrivilegeLimit) \
  X(IpmiSerialGetLineEditing, IpmiSerialSetLineEditing)                     \
  X(IpmiSerialGetDeleteControl, IpmiSerialSetDeleteControl)                 \
  X(IpmiSerialGetEchoControl, IpmiSerialSetEchoControl)                     \
  X(IpmiSerialGetHandshakeControl, IpmiSerialSetHandshakeControl)           \
  X(IpmiSerialGetNewlineSequence, IpmiSerialSetNewlineSequence)             \
  X(IpmiSerialGetInputNLSequence, IpmiSerialSetInputNLSequence)

#define KIV_IPMI_SERIAL_DECLARE(get, set)            \
  AccessorStatus get(char* buffer, uint16_t length); \
  AccessorStatus set(const char* value);
// The trailing semicolon is part of the declaring macro, so none follows here.
KIV_IPMI_SERIAL_ACCESSORS(KIV_IPMI_SERIAL_DECLARE)
#undef KIV_IPMI_SERIAL_DECLARE
