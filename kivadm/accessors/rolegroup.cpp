/*
 * Reads and writes one role group's index and privilege word for indexes 1 to 5. The caller
 * supplies the field, so the same code serves several groups. A privilege passes through the field
 * engine as decimal text: the getter turns that decimal into fixed-width hexadecimal, and the
 * setter parses the caller's text to a word and prints it as decimal before AccSet.
 */
#include "accessors/rolegroup.h"

#include "accessors/output.h"
#include "accessors/user_accessors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kFirst = 1, kLast = 5;
const uint16_t kPrivilegeBuffer = 11;  // "0x%08x" and its NUL
// A text must be shorter than this, so ten characters are the most: "0x000001ff" and "4294967295"
// both just fit.
const size_t kPrivilegeTextLimit = 11;

// Looks at the low 8 bits, the same part that is handed to the field engine.
bool validIndex(uint32_t index) { return uint8_t(index) >= kFirst && uint8_t(index) <= kLast; }

}  // namespace

AccessorStatus RoleGroupGetIndex(uint32_t index, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < 4 || !validIndex(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  char text[8];
  std::snprintf(text, sizeof text, "%d", int(uint8_t(index)));
  return AccDeliver(buffer, length, text, site);
}

AccessorStatus RoleGroupGetPrivilege(const AccField& f, uint32_t index, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < kPrivilegeBuffer || !validIndex(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  // Comes after the argument check, so a refused call leaves the buffer as it was, while a failed
  // read leaves no old text in it.
  std::memset(buffer, 0, length);
  char decimal[24];
  AccessorStatus rc = AccGet(f, uint8_t(index), decimal, sizeof decimal, site);
  if (rc) return rc;
  char text[16];
  // The field has to deliver decimal text: "511" becomes "0x000001ff", ten characters and the NUL.
  std::snprintf(text, sizeof text, "0x%08x", unsigned(std::strtoul(decimal, nullptr, 10)));
  return AccDeliver(buffer, length, text, site);
}

AccessorStatus RoleGroupSetPrivilege(const AccField& f, uint32_t index, const char* value, AccSite site) {
  if (!value || std::strlen(value) >= kPrivilegeTextLimit || !validIndex(index))
    return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t word = 0;
  AccessorStatus rc = UserParsePrivilege(value, &word);
  if (rc) return AccFail(rc, site);
  char decimal[16];
  std::snprintf(decimal, sizeof decimal, "%u", unsigned(word));
  return AccSet(f, uint8_t(index), decimal, site);
}
