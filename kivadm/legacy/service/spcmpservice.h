// The message transport over the local controller service (transport
// LIBKIV_TRANSPORT_SERVICE): SPCMP frames, one service connection each.
#pragma once

#include <cstdint>

#include "legacy/message/spcmp.h"

namespace kivlegacy {

int spcmpSerialInit();
int spcmpSerialUninit();
int spcmpSerialSendMessage(int family, uint8_t type, const uint8_t* payload, int payloadLength, char* answer,
                           int answerSize, int* fwStatus);
int spcmpSerialObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
int spcmpSerialObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus);
int spcmpSerialObjectName(int family, const char* command, char* out, int outSize, int* fwStatus);
// The reply wait of the service transport (5000 ms, 60000 after a "getevents").
uint32_t spcmpSerialTimeout();
#if KIV_LEGACY_WAIT_DIVISOR > 1
// Test builds only: the reply wait of the requests that follow (0: the
// built-in one), for a test that waits out a silent service.
void spcmpSetSerialTimeout(uint32_t ms);
#endif
uint8_t spcmpSerialMessageId();

}  // namespace kivlegacy
