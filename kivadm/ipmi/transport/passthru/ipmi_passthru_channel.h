// The command pass-through channel: command texts and files carried to and
// from the controller's command middleware inside OEM request 30h/D2h.
// Slots 299 to 303 of the controller interface table.
#pragma once

#include "ipmi/table/ipmi_table.h"

#include <cstdint>

// KcsPtFileType: the file kinds of the file channel (bits 3 to 7 of the flags).
enum : uint8_t {
  KCS_PT_FILE_CERTIFICATE = 0,
  KCS_PT_FILE_KEYTAB = 1,
  KCS_PT_FILE_PRIVATE_KEY = 2,
  KCS_PT_FILE_SSH_PUBLIC_KEY = 5,
  KCS_PT_FILE_CSR = 6,
  KCS_PT_FILE_TYPE_MAX = 31,  // five bits
};

// Pass-through status bytes (response data byte 1).
enum : uint8_t {
  KCS_PT_STATUS_DONE = 0x00,
  KCS_PT_STATUS_IN_PROGRESS = 0x7E,
  KCS_PT_STATUS_BUSY = 0xC0,
  KCS_PT_STATUS_FAILED = 0xFF,
};

enum : uint32_t {
  KCS_PT_MAX_TEXT = 65535,  // command texts, replies and files: 16-bit sizes
  KCS_PT_COMMAND_CHUNK = 32,
  KCS_PT_REPLY_CHUNK = 30,
  KCS_PT_FILE_WRITE_CHUNK = 31,
  KCS_PT_FILE_READ_CHUNK = 29,
  KCS_PT_MAX_POLLS = 1200,
  KCS_PT_OPEN_TRIES = 3,  // counted busy answers, and other answers, to the opening request
};

// Slot 299: availability := 1, then 0 when the middleware reports itself
// available; 0 when the exchange took place, the readiness test's failure,
// 4 or 11.
KivIpmiStatus KcsPtKivCheckMw(KivIpmi* table, uint32_t* availability);
// Slot 300: sends the NUL-terminated command text (at most 65,535 bytes) and
// writes the reply into `reply`: at most replyCapacity - 1 bytes (a longer
// reply is cut there), then a NUL; an empty reply reads " ". 0, 4, 11, or the
// status byte of a controller that stayed busy (192, 255) or kept answering
// the opening request otherwise.
KivIpmiStatus KcsPtKivProcessCmd(KivIpmi* table, const char* command, char* reply, uint32_t replyCapacity);
// Slot 301: sends `length` bytes (at most 65,535) as a file of `type`
// (at most 31); results as slot 300, 4 for a refused argument (nothing sent).
KivIpmiStatus KcsPtKivTransferFile(KivIpmi* table, const uint8_t* file, uint8_t type, uint32_t length);
// Slot 302: reads the file of `type` into `file`, followed by a NUL; a file
// announced longer than capacity - 1 bytes is refused with 10 before any byte
// is written. Results otherwise as slot 300.
KivIpmiStatus KcsPtKivReceiveFile(KivIpmi* table, uint8_t* file, uint8_t type, uint32_t capacity);
// Slot 303: every later exchange is dumped (header fields only); 0.
KivIpmiStatus KcsPtSetDebug(void);

// The byte dump of one exchange: kind 1 request, 2 response.
void KivPrintDebugInfo(const uint8_t* bytes, uint32_t count, uint32_t kind);
