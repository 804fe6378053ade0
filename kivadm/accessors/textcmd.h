// Controller text commands: one administration command line sent through the
// pass-through channel (slot 300) and the controller's text reply. Every
// accessor that reaches a setting this way builds its command and reads its
// reply here.
//
//   kivadm config -g <group> [-i <index>] -o <object> <value>     (write)
//   kivadm getconfig -g <group> [-i <index>] -o <object>          (read)
//
// Quoted families put the value between double quotes, the others put it
// bare. Values are checked, never escaped: a value that could change the
// command's structure is refused and nothing is sent.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

enum : uint32_t {
  TEXT_COMMAND_BUFFER_SIZE = 512,  // command and reply buffers
  TEXT_COMMAND_MAX_LENGTH = 511,   // longest command line
};

// The object one command names.
struct TextCommandTarget {
  const char* group;   // such as "cfgKMSProfile"
  const char* object;  // such as "cfgKMSProfilePortNumber"
  bool indexed;        // "-i <index>" follows the group
  uint32_t index;      // an 8-bit number, written in decimal
  bool quoted;         // the value goes between double quotes
};

// 1 when `value` may be sent for `target`: no double quote, no backslash, no
// character below 20h, and no blank in a bare value.
int TextCommandValueAllowed(const TextCommandTarget& target, const char* value);

// Builds the command line into `command` (TEXT_COMMAND_BUFFER_SIZE bytes,
// zeroed first): a write when `value` is not null, else a read. 0, or 2 for a
// value that is not allowed, an index above 255 or a line longer than
// TEXT_COMMAND_MAX_LENGTH.
AccessorStatus TextCommandBuild(const TextCommandTarget& target, const char* value, char* command);

// Sends a built command through slot 300; `reply` (TEXT_COMMAND_BUFFER_SIZE
// bytes, zeroed first) receives at most 511 bytes of the reply and a NUL.
// 0, or 11 when the slot fails.
AccessorStatus TextCommandExchange(const char* command, char* reply);

// 1 when the reply reports a rejection (it contains "ERROR: ").
int TextCommandRejected(const char* reply);
// 1 when the reply contains `text`.
int TextCommandReplyContains(const char* reply, const char* text);

// The value of a read's reply: the reply less its last two characters (empty
// when shorter), at most outLen - 1 characters, then a NUL.
void TextCommandReplyValue(const char* reply, char* out, uint16_t outLen);
// The value of a read's reply: 0 and the value, or 11 (out emptied) when the
// controller answered with an error text, which is never a value.
AccessorStatus TextCommandReadReply(const TextCommandTarget& target, const char* reply, char* out, uint16_t outLen);

// A write: 0; 2 for a missing or refused value (nothing sent) or a reply that
// contains "ERROR: "; 11 when the slot fails.
AccessorStatus TextCommandWrite(const TextCommandTarget& target, const char* value);

// The index getter of an indexed family: the index in decimal, bounded by
// outLen; 0, or 2 for a missing buffer. No command is sent.
AccessorStatus TextCommandIndexValue(uint32_t index, char* out, uint16_t outLen);

// A read: 0 with the reply's value in `out`; 11 (out emptied) for a reply
// that holds "ERROR: "; 2 for a missing buffer or a zero length (nothing
// sent); 11 when the slot fails (`out` is then left as it was).
AccessorStatus TextCommandRead(const TextCommandTarget& target, char* out, uint16_t outLen);
