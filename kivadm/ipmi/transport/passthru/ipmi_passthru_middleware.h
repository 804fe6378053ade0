// The controller's command middleware as the front end and the accessors
// reach it: the pass-through channel's entry points over g_pKivIpmi.
#ifndef KIVADM_IPMI_KIVMW_H
#define KIVADM_IPMI_KIVMW_H

#include <cstdint>

// 0 when the controller's command middleware is present, 1 when it is absent
// or the request fails.
uint32_t KivMwCheckAvail(void);
// Switches on the pass-through layer's byte dumps for the rest of the process; 0.
uint32_t KivMwSetDebug(void);

// The answer buffer KivMwProcessCmd needs (a reply is at most 65,535 bytes).
enum : uint32_t { KIV_MW_REPLY_BUFFER_SIZE = 65536 };

// Sends a command text (NUL-terminated, at most 65,535 bytes) to the
// middleware and writes its reply, NUL-terminated, into `reply`, which holds
// KIV_MW_REPLY_BUFFER_SIZE bytes; an empty reply reads " ".
// KcsPtCommandStatus: 0, 11, 192 (busy), 255 (failed), other controller codes;
// 4 for a missing argument.
uint32_t KivMwProcessCmd(const char* command, char* reply);
// Sends `length` bytes (at most 65,535; a longer file is refused with 4 and
// nothing is sent) as a file of `fileType` (its low byte). `unused` is not
// written. 0, 11, or the controller's status.
uint32_t KcsPtSendFile(const uint8_t* buffer, uint32_t fileType, uint32_t length, uint32_t* unused);
// Fetches the file of `fileType` that the preceding command prepared into
// `buffer` of `capacity` bytes, followed by a NUL; a file announced longer
// than capacity - 1 bytes is refused with 10 before any byte is written.
// `unused` is not written. 0, 10, 11, or the controller's status.
uint32_t KcsPtReceiveFile(uint8_t* buffer, uint32_t fileType, uint32_t capacity, uint32_t* unused);

#endif
