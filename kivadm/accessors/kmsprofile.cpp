// KMS profile accessors: group "cfgKMSProfile", indexed, quoted values.
#include "accessors/kmsprofile.h"

#include "accessors/textcmd.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_kind.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

// Turns each profile property into a controller text command: a target naming group, object and
// instance is built here, then handed to the shared text command routines, which return the
// status. Two accessors do more than pass it on. The address setter checks the value's form before
// writing, and the device group getter runs build, exchange and reply reading itself so that it
// can look at the reply in between.
TextCommandTarget kms(const char* object, uint32_t index) { return {"cfgKMSProfile", object, true, index, true}; }

const char kDevGroupObject[] = "cfgKMSProfileDeviceGroup";

bool isIpv4FourGroups(const char* text) {
  int groups = 0;
  const char* p = text;
  for (;;) {
    int digits = 0, value = 0;
    while (*p >= '0' && *p <= '9') {
      // Stopping at the fourth digit keeps value at 999 or less, so it cannot overflow; leading
      // zeros count as digits too.
      if (++digits > 3) return false;
      value = value * 10 + (*p - '0');
      ++p;
    }
    // No digits means an empty group, as in "1..2.3" or an empty text.
    if (digits == 0 || value > 255) return false;
    ++groups;
    if (*p == '\0') return groups == 4;
    if (*p != '.' || groups == 4) return false;
    ++p;
  }
}

}  // namespace

int KMSProfileIsAddress(const char* text) {
  if (!text) return 0;
  in6_addr v6;
  // The condition groups as (IPv4 or inet_pton == 1), then picks 1 or 0; the parsed IPv6 bytes are
  // not used.
  return isIpv4FourGroups(text) || inet_pton(AF_INET6, text, &v6) == 1 ? 1 : 0;
}

AccessorStatus KMSProfileGetIndex(uint32_t index, char* out, uint16_t outLen) {
  return TextCommandIndexValue(index, out, outLen);
}

AccessorStatus KMSProfileGetIPAddress(uint32_t index, char* out, uint16_t outLen) {
  return TextCommandRead(kms("cfgKMSProfileIPAddress", index), out, outLen);
}

AccessorStatus KMSProfileSetIPAddress(uint32_t index, const char* value) {
  TextCommandTarget target = kms("cfgKMSProfileIPAddress", index);
  // Both checks come before the write, so a refused address never reaches the controller.
  if (!TextCommandValueAllowed(target, value) || !KMSProfileIsAddress(value)) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  return TextCommandWrite(target, value);
}

AccessorStatus KMSProfileGetPortNumber(uint32_t index, char* out, uint16_t outLen) {
  return TextCommandRead(kms("cfgKMSProfilePortNumber", index), out, outLen);
}

AccessorStatus KMSProfileSetPortNumber(uint32_t index, const char* value) {
  return TextCommandWrite(kms("cfgKMSProfilePortNumber", index), value);
}

AccessorStatus KMSProfileGetTimeout(uint32_t index, char* out, uint16_t outLen) {
  return TextCommandRead(kms("cfgKMSProfileTimeout", index), out, outLen);
}

AccessorStatus KMSProfileSetTimeout(uint32_t index, const char* value) {
  return TextCommandWrite(kms("cfgKMSProfileTimeout", index), value);
}

// A controller that does not know the device group object by its written
// name is asked once more by the name of its kind.
AccessorStatus KMSProfileGetDevGroup(uint32_t index, char* out, uint16_t outLen) {
  // The buffer is first used after the exchanges, so it is checked here before any command is
  // sent.
  if (!out || outLen == 0) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  char command[TEXT_COMMAND_BUFFER_SIZE];
  char reply[TEXT_COMMAND_BUFFER_SIZE];
  TextCommandTarget target = kms(kDevGroupObject, index);
  AccessorStatus rc = TextCommandBuild(target, nullptr, command);
  if (rc == ACCESSOR_SUCCESS) rc = TextCommandExchange(command, reply);
  // The refusal arrives as reply text of an exchange that succeeded, so the status alone would not
  // show it.
  if (rc == ACCESSOR_SUCCESS && TextCommandReplyContains(reply, "Invalid object name")) {
    // The target itself is replaced, not just the command, because the reply is read against it
    // below. The second reply overwrites the first, and there is no third try.
    target = kms(getKivType() == 1 ? "cfgDevGroup" : "cfgKMSProfileDevGroup", index);
    rc = TextCommandBuild(target, nullptr, command);
    if (rc == ACCESSOR_SUCCESS) rc = TextCommandExchange(command, reply);
  }
  if (rc != ACCESSOR_SUCCESS) return rc;
  return TextCommandReadReply(target, reply, out, outLen);
}

AccessorStatus KMSProfileSetDevGroup(uint32_t index, const char* value) {
  return TextCommandWrite(kms(kDevGroupObject, index), value);
}
