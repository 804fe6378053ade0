// Platform event filtering and traps: event filter and alert policy entries,
// PET alerting of the LAN channel, trap destinations, community, test alert.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// The record CPDCGetPEFName reads: byte 0 unused, bytes 1-20 the 20 bytes
// of an event filter entry (numbered 1 to 20).
struct PefFilterRecord {
  uint8_t bytes[21];
};

KivIpmiStatus setPetState(KivIpmi* table, uint32_t state);
KivIpmiStatus getPetState(KivIpmi* table, uint32_t* state);
KivIpmiStatus getPefTblEntry(KivIpmi* table, uint8_t filter, uint8_t* entry20);
KivIpmiStatus setPefTblEntryAction(KivIpmi* table, uint8_t filter, uint8_t action);
KivIpmiStatus getPefTblEntryAction(KivIpmi* table, uint8_t filter, uint32_t* action);
KivIpmiStatus setPefTblEntryState(KivIpmi* table, uint8_t filter, uint32_t state);
KivIpmiStatus getPefTblEntryState(KivIpmi* table, uint8_t filter, uint32_t* state);
KivIpmiStatus setPefAlertPolicyTblEntryState(KivIpmi* table, uint8_t entry, uint32_t state);
KivIpmiStatus getPefAlertPolicyTblEntryState(KivIpmi* table, uint8_t entry, uint32_t* state);
KivIpmiStatus initiatePetAlertImmed(KivIpmi* table, uint8_t destination, uint8_t alertString);
KivIpmiStatus setLanPetCommunityName(KivIpmi* table, const char* community);
KivIpmiStatus getLanPetCommunityName(KivIpmi* table, char* community19);
KivIpmiStatus setPetAlertDest(KivIpmi* table, uint8_t destination, const uint8_t* address4);
KivIpmiStatus getPetAlertDest(KivIpmi* table, uint8_t destination, uint8_t* address4);

// The display name of an event filter (a buffer of this function's own,
// valid until its next call).
const char* CPDCGetPEFName(const PefFilterRecord* record);
