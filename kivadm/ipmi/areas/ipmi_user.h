// IPMI users: names, passwords, enable state, per-channel privileges and
// messaging, the serial-over-LAN payload, and the session counts.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

KivIpmiStatus setUserIpmiLanState(KivIpmi* table, uint8_t user, uint32_t state);
KivIpmiStatus getUserIpmiLanState(KivIpmi* table, uint8_t user, uint32_t* state);
KivIpmiStatus setUserIpmiLanPriv(KivIpmi* table, uint8_t user, uint32_t privilege);
KivIpmiStatus getUserIpmiLanPriv(KivIpmi* table, uint8_t user, uint32_t* privilege);
KivIpmiStatus setUserIpmiSerialPriv(KivIpmi* table, uint8_t user, uint32_t privilege);
KivIpmiStatus getUserIpmiSerialPriv(KivIpmi* table, uint8_t user, uint32_t* privilege);
KivIpmiStatus setUsername(KivIpmi* table, uint8_t user, const char* name);
KivIpmiStatus getUsername(KivIpmi* table, uint8_t user, char* name16);
KivIpmiStatus setPassword(KivIpmi* table, uint8_t user, const char* password);
KivIpmiStatus validateUser(KivIpmi* table, uint8_t user, const char* name, const char* password);
KivIpmiStatus setUserState(KivIpmi* table, uint8_t user, uint32_t operation);
KivIpmiStatus getUserState(KivIpmi* table, uint8_t user, uint32_t* enabled);
KivIpmiStatus setUserIpmiSolState(KivIpmi* table, uint8_t user, uint32_t flag);
KivIpmiStatus getUserIpmiSolState(KivIpmi* table, uint8_t user, uint32_t* state);
KivIpmiStatus getMaxActiveSessions(KivIpmi* table, uint32_t* count);
KivIpmiStatus getNumbActiveSessions(KivIpmi* table, uint32_t* count);

// The enable decision over one 4-byte user access block: true when enabled.
bool userAccessSaysEnabled(const uint8_t* access4);
