// Controller text commands: the one builder of the command line and the one
// reader of its reply.
#include "accessors/textcmd.h"

#include "accessors/syscore.h"
#include "kivcommon/textcommand.h"
#include "kivcommon/tracelog.h"

#include <cstdio>
#include <cstring>

int TextCommandValueAllowed(const TextCommandTarget& target, const char* value) {
  if (!value) return 0;
  // The bytes are compared as unsigned: with a signed char, bytes from 80h up would be negative
  // and be refused as control characters. An empty value passes, and a tab is refused even in a
  // quoted value.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
    if (*p < 0x20 || *p == '"' || *p == '\\') return 0;
    if (*p == ' ' && !target.quoted) return 0;
  }
  return 1;
}

// With group G, index 3, object O and the quoted value on, the result is: config -g G -i 3 -o O
// "on". Without a value it is: getconfig -g G -i 3 -o O.
AccessorStatus TextCommandBuild(const TextCommandTarget& target, const char* value, char* command) {
  if (!command || !target.group || !target.object) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  // Cleared before the value and index checks, so a refusal there leaves an empty command and no
  // remains of an earlier one.
  std::memset(command, 0, TEXT_COMMAND_BUFFER_SIZE);
  // The index is checked only for an indexed target; otherwise it is ignored and may hold
  // anything.
  if ((value && !TextCommandValueAllowed(target, value)) || (target.indexed && target.index > 0xFF)) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  char index[16] = "";
  if (target.indexed) std::snprintf(index, sizeof index, " -i %u", target.index);
  const char* quote = target.quoted ? "\"" : "";
  int fits;
  // Only null selects the read form. An empty value is still a write, sent as two double quotes
  // when the target is quoted.
  if (value) {
    fits =
        KivadmTextCommandFormat(command, TEXT_COMMAND_BUFFER_SIZE, TEXT_COMMAND_MAX_LENGTH,
                                "config -g %s%s -o %s %s%s%s", target.group, index, target.object, quote, value, quote);
  } else {
    fits = KivadmTextCommandFormat(command, TEXT_COMMAND_BUFFER_SIZE, TEXT_COMMAND_MAX_LENGTH,
                                   "getconfig -g %s%s -o %s", target.group, index, target.object);
  }
  if (!fits) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus TextCommandExchange(const char* command, char* reply) {
  if (!command || !reply) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  std::memset(reply, 0, TEXT_COMMAND_BUFFER_SIZE);
  // A missing interface and a failing slot end the same way. The last byte is set to NUL on both
  // paths, so the reply can be searched as a string whatever the slot left in it.
  if (!g_pKivIpmi || g_pKivIpmi->KcsPtKivProcessCmd(g_pKivIpmi, command, reply, TEXT_COMMAND_BUFFER_SIZE) != 0) {
    reply[TEXT_COMMAND_MAX_LENGTH] = '\0';
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  reply[TEXT_COMMAND_MAX_LENGTH] = '\0';
  return ACCESSOR_SUCCESS;
}

int TextCommandReplyContains(const char* reply, const char* text) {
  return reply && text && std::strstr(reply, text) != nullptr;
}

// A null reply counts as not rejected, since the search then returns 0.
int TextCommandRejected(const char* reply) { return TextCommandReplyContains(reply, "ERROR: "); }

void TextCommandReplyValue(const char* reply, char* out, uint16_t outLen) {
  if (!out || outLen == 0) return;
  // The scan is bounded, so a reply without a NUL is not read past its 511 bytes.
  size_t n = reply ? strnlen(reply, TEXT_COMMAND_MAX_LENGTH) : 0;
  // The test for 2 keeps the unsigned subtraction from wrapping. A 5-character reply yields its
  // first 3 characters, a 1-character reply yields none; with outLen 3 the 5-character reply is
  // cut to 2 characters and the NUL.
  n = n >= 2 ? n - 2 : 0;
  if (n > size_t(outLen) - 1) n = size_t(outLen) - 1;
  if (n) std::memcpy(out, reply, n);
  out[n] = '\0';
}

AccessorStatus TextCommandReadReply(const TextCommandTarget& target, const char* reply, char* out, uint16_t outLen) {
  if (!out || outLen == 0) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  // The rejection is looked for before the value is extracted, otherwise the error text would be
  // handed out as the setting's value.
  if (TextCommandRejected(reply)) {
    out[0] = '\0';
    TRACE_ERROR("%s.%s: the controller refused the read\n", target.group ? target.group : "",
                target.object ? target.object : "");
    return ACCESSOR_INTERFACE_FAILED;
  }
  TextCommandReplyValue(reply, out, outLen);
  return ACCESSOR_SUCCESS;
}

AccessorStatus TextCommandWrite(const TextCommandTarget& target, const char* value) {
  // Null has to stop here: TextCommandBuild would take it as a request for a read and the write
  // would silently become a getconfig.
  if (!value) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  char command[TEXT_COMMAND_BUFFER_SIZE];
  char reply[TEXT_COMMAND_BUFFER_SIZE];
  AccessorStatus rc = TextCommandBuild(target, value, command);
  if (rc != ACCESSOR_SUCCESS) return rc;
  rc = TextCommandExchange(command, reply);
  if (rc != ACCESSOR_SUCCESS) return rc;
  // A successful exchange only means that a reply came back; whether the controller took the value
  // is told by the reply's text alone.
  if (TextCommandRejected(reply)) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus TextCommandRead(const TextCommandTarget& target, char* out, uint16_t outLen) {
  if (!out || outLen == 0) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  char command[TEXT_COMMAND_BUFFER_SIZE];
  char reply[TEXT_COMMAND_BUFFER_SIZE];
  AccessorStatus rc = TextCommandBuild(target, nullptr, command);
  // The exchange runs only on a completely built command, and out is not touched until both steps
  // have succeeded.
  if (rc == ACCESSOR_SUCCESS) rc = TextCommandExchange(command, reply);
  if (rc != ACCESSOR_SUCCESS) return rc;
  return TextCommandReadReply(target, reply, out, outLen);
}

AccessorStatus TextCommandIndexValue(uint32_t index, char* out, uint16_t outLen) {
  if (!out || outLen == 0) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  std::snprintf(out, outLen, "%u", index);
  return ACCESSOR_SUCCESS;
}
