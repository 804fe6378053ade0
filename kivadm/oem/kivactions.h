// Controller actions (one byte written to token 14h), the firmware rollback
// and update status (token F1h) and the POST result (token F0h).
#pragma once

#include "ipmi/table/ipmi_table.h"

enum : uint8_t {
  KIV_TOKEN_POST_RESULT = 0xF0,
  KIV_TOKEN_FW_UPDATE_STATUS = 0xF1,
};

enum : uint16_t {
  KIV_FW_UPDATE_STATUS_SIZE = 16,
  KIV_POST_RESULT_SIZE = 251,
};

// Fills slots 153, 156, 157, 174, 191-203.
void fillActionOperations(KivIpmi* t);
