// User accessors. The numeric properties (enable state, SOL grant, LAN and
// serial privilege codes, controller privilege word) share one shape and are
// described by a table row each; the name, password and validation have
// their own small functions. No value text ever reaches the trace.
#include "accessors/user_accessors.h"

#include "accessors/field_engine.h"
#include "accessors/output.h"
#include "accessors/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const uint32_t kMaxUser = 16;
const size_t kNameMax = 16;
const size_t kPasswordMax = 20;
const size_t kPrivilegeTextMax = 31;
// Privilege codes the controller documents for LAN and serial: 0, 2, 3, 4, 15.
const uint32_t kAcceptedCodes = 0x801D;

// The slots are function pointers stored in the interface object, and each takes that object as
// its first argument.
typedef KivIpmiStatus (*UserRead)(KivIpmi*, uint8_t, uint32_t*);
typedef KivIpmiStatus (*UserWrite)(KivIpmi*, uint8_t, uint32_t);

enum UserValueKind : uint8_t {
  USER_FLAG,  // "1" / "0"
  USER_CODE,  // an IPMI privilege code, "%u"
  USER_WORD,  // the controller privilege word, "0x%08x"
};

// One numeric property. The two member pointers name slots in KivIpmi, not functions, so the rows
// can be constants while the interface object itself is looked up at each call.
struct UserValue {
  UserRead KivIpmi::*read;
  UserWrite KivIpmi::*write;
  UserValueKind kind;
  // The smallest length accepted before the controller is asked, NUL included. It does not promise
  // that every text fits: code 15 needs 3 bytes although the row says 2, so getValue also passes
  // the real length to AccPutText.
  uint16_t minBuffer;
};

const UserValue kEnabled = {&KivIpmi::getUserState, &KivIpmi::setUserState, USER_FLAG, 2};
const UserValue kSolEnabled = {&KivIpmi::getUserIpmiSolState, &KivIpmi::setUserIpmiSolState, USER_FLAG, 2};
const UserValue kLanPrivilege = {&KivIpmi::getUserIpmiLanPriv, &KivIpmi::setUserIpmiLanPriv, USER_CODE, 2};
const UserValue kSerialPrivilege = {&KivIpmi::getUserIpmiSerialPriv, &KivIpmi::setUserIpmiSerialPriv, USER_CODE, 2};
// 11 bytes hold "0x", eight hexadecimal digits and the NUL.
const UserValue kKivPrivilege = {&KivIpmi::getKivUserPriv, &KivIpmi::setKivUserPriv, USER_WORD, 11};

// Judges the index after narrowing it to a byte, the same byte that the slots receive. Thus 0 and
// 17 are refused, and 257 counts as user 1.
bool validUser(uint32_t index) {
  uint8_t user = uint8_t(index);
  return user >= 1 && user <= kMaxUser;
}

// Arguments are checked first, then the slot is read, and the text is made in a local array before
// it goes to the caller's buffer. The site comes from the calling accessor, so a failure is
// reported there and not in this shared function.
AccessorStatus getValue(const UserValue& v, uint32_t index, char* buffer, uint16_t length, AccSite site) {
  if (!buffer || length < v.minBuffer) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  if (!validUser(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  // Only the privilege word clears the buffer ahead of the read, so after a failed slot it holds
  // an empty string. For flags and codes a failed slot leaves the buffer as it was.
  if (v.kind == USER_WORD) std::memset(buffer, 0, length);
  uint32_t value = 0;
  if (!g_pKivIpmi || (g_pKivIpmi->*v.read)(g_pKivIpmi, uint8_t(index), &value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  char text[16];
  int n;
  switch (v.kind) {
    case USER_FLAG:
      // Only exactly 1 reads as on; 2 or any other number from the slot gives "0".
      n = std::snprintf(text, sizeof text, "%s", value == 1 ? "1" : "0");
      break;
    case USER_CODE:
      n = std::snprintf(text, sizeof text, "%u", value);
      break;
    // Serves USER_WORD, and as the default it makes sure that n is set on every path. The value
    // 0x1FF becomes "0x000001ff".
    default:
      n = std::snprintf(text, sizeof text, "0x%08x", value);
      break;
  }
  if (n < 0) return AccFail(ACCESSOR_FORMAT_FAILED, site);
  AccessorStatus rc = AccPutText(buffer, length, text, size_t(n), ACCESSOR_BAD_ARGUMENT);
  if (rc) return AccFail(rc, site);
  return ACCESSOR_SUCCESS;
}

// Turns the text into a number according to the row's kind and writes it through the row's slot.
// Nothing is sent when a check or the parser refuses the text.
AccessorStatus setValue(const UserValue& v, uint32_t index, const char* text, AccSite site) {
  if (!text) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  // The limit counts the raw text, so surrounding blanks use it up too.
  if (v.kind == USER_WORD && std::strlen(text) > kPrivilegeTextMax) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  if (!validUser(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  uint32_t value = 0;
  if (v.kind == USER_FLAG) {
    // Flags allow no blanks, unlike codes and words. After this check the first character alone
    // decides the value.
    if (!ValidateBooleanValue(text)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
    value = text[0] == '1' ? 1 : 0;
  } else {
    // The parser's own status is passed on: 14 for blank text, 2 for a malformed one. In the test
    // that follows, code 4 finds bit 4 of kAcceptedCodes set, while 1 finds its bit clear and is
    // traced but still sent. The comparison with 15 must stay first, since shifting by 32 or more
    // is undefined. Privilege words take this path too, so a word above 15 leaves a trace.
    AccessorStatus rc = UserParsePrivilege(text, &value);
    if (rc) return AccFail(rc, site);
    // Outside the documented codes: noted, and the controller decides.
    if (value > 15 || !(kAcceptedCodes & (1u << value))) AccTraceAssert(site);
  }
  if (!g_pKivIpmi || (g_pKivIpmi->*v.write)(g_pKivIpmi, uint8_t(index), value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, site);
  return ACCESSOR_SUCCESS;
}

// A fixed set of characters, independent of the locale and usable with a negative char.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns -1 for anything that is no digit in the given base: 'a' is 10 in base 16 but refused in
// base 10.
int digitValue(char c, unsigned base) {
  int d = -1;
  if (c >= '0' && c <= '9')
    d = c - '0';
  else if (c >= 'a' && c <= 'f')
    d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    d = c - 'A' + 10;
  return d >= 0 && unsigned(d) < base ? d : -1;
}

}  // namespace

// The blanks are trimmed from both ends, then the base is chosen, then the digits are added up. "
// 0x1F " becomes 1, then 1 * 16 + 15 = 31. *value is written only on success.
AccessorStatus UserParsePrivilege(const char* text, uint32_t* value) {
  if (!text || !value) return ACCESSOR_BAD_ARGUMENT;
  const char* p = text;
  while (blank(*p)) ++p;
  const char* end = p + std::strlen(p);
  while (end > p && blank(end[-1])) --end;
  if (p == end) return ACCESSOR_FORMAT_FAILED;
  unsigned base = 10;
  // More than two characters are required, so a bare "0x" stays decimal and is refused at the 'x'.
  // A leading zero alone does not change the base: "010" is ten.
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  uint64_t v = 0;
  for (; p < end; ++p) {
    // Signs and inner blanks are no digits, so "-1" and "1 2" are refused here.
    int d = digitValue(*p, base);
    if (d < 0) return ACCESSOR_BAD_ARGUMENT;
    // The sum is kept in 64 bits and checked after every digit. Before each step it is at most
    // FFFFFFFFh, so multiplying by 16 and adding 15 cannot overflow; 4294967296 is refused at its
    // last digit.
    v = v * base + unsigned(d);
    if (v > 0xFFFFFFFFull) return ACCESSOR_BAD_ARGUMENT;
  }
  *value = uint32_t(v);
  return ACCESSOR_SUCCESS;
}

// Answers from the index alone, without asking the controller. Four bytes are demanded whatever
// the index, room for any 8-bit number and its NUL.
AccessorStatus UserGetUserID(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < 4 || !validUser(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char text[8];
  int n = std::snprintf(text, sizeof text, "%d", int(uint8_t(index)));
  if (n < 0) return AccFail(ACCESSOR_FORMAT_FAILED, ACC_SITE);
  AccessorStatus rc = AccPutText(buffer, length, text, size_t(n), ACCESSOR_BAD_ARGUMENT);
  return rc ? AccFail(rc, ACC_SITE) : ACCESSOR_SUCCESS;
}

AccessorStatus UserEnabled(uint32_t index, char* buffer, uint16_t length) {
  return getValue(kEnabled, index, buffer, length, ACC_SITE);
}
// Accepts exactly "0" or "1".
AccessorStatus UserEnable(uint32_t index, const char* value) { return setValue(kEnabled, index, value, ACC_SITE); }
AccessorStatus UserSolEnabled(uint32_t index, char* buffer, uint16_t length) {
  return getValue(kSolEnabled, index, buffer, length, ACC_SITE);
}
AccessorStatus UserSolEnable(uint32_t index, const char* value) {
  return setValue(kSolEnabled, index, value, ACC_SITE);
}
AccessorStatus UserGetLanPrivilege(uint32_t index, char* buffer, uint16_t length) {
  return getValue(kLanPrivilege, index, buffer, length, ACC_SITE);
}
AccessorStatus UserSetLanPrivilege(uint32_t index, const char* value) {
  return setValue(kLanPrivilege, index, value, ACC_SITE);
}
AccessorStatus UserGetSerialPrivilege(uint32_t index, char* buffer, uint16_t length) {
  return getValue(kSerialPrivilege, index, buffer, length, ACC_SITE);
}
AccessorStatus UserSetSerialPrivilege(uint32_t index, const char* value) {
  return setValue(kSerialPrivilege, index, value, ACC_SITE);
}
AccessorStatus UserGetKivPrivilege(uint32_t index, char* buffer, uint16_t length) {
  return getValue(kKivPrivilege, index, buffer, length, ACC_SITE);
}
// The text may be decimal or hexadecimal, although the getter always answers in hexadecimal.
AccessorStatus UserSetKivPrivilege(uint32_t index, const char* value) {
  return setValue(kKivPrivilege, index, value, ACC_SITE);
}

// The slot writes into a private block and not into the caller's buffer, which therefore stays
// unchanged when the read fails. On success only the name and its NUL are copied.
AccessorStatus UserGetName(uint32_t index, char* buffer, uint16_t length) {
  if (!buffer || length < kNameMax + 1 || !validUser(index)) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  char* block = static_cast<char*>(std::calloc(kNameMax + 1, 1));
  if (!block) return AccFail(ACCESSOR_NO_MEMORY, ACC_SITE);
  // A missing interface is turned into a status rather than an early return, so the block is
  // released at one place for every outcome.
  KivIpmiStatus rc =
      g_pKivIpmi ? g_pKivIpmi->getUsername(g_pKivIpmi, uint8_t(index), block) : KIV_IPMI_INTERFACE_NOT_READY;
  AccessorStatus status = ACCESSOR_SUCCESS;
  if (rc != KIV_IPMI_SUCCESS) {
    status = AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  } else {
    // A name of the full 16 bytes may come without a NUL; the block's 17th byte is kept for it.
    block[kNameMax] = '\0';
    std::memcpy(buffer, block, std::strlen(block) + 1);
  }
  std::free(block);
  return status;
}

// The limit is 16 bytes, not characters, and an empty name is passed on to the controller.
AccessorStatus UserSetName(uint32_t index, const char* value) {
  if (!value || !validUser(index) || std::strlen(value) > kNameMax) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->setUsername(g_pKivIpmi, uint8_t(index), value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

// An empty password is passed on as well; only null, a bad index or more than 20 bytes is refused
// before the slot is called.
AccessorStatus UserSetPassword(uint32_t index, const char* value) {
  if (!value || !validUser(index) || std::strlen(value) > kPasswordMax) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->setPassword(g_pKivIpmi, uint8_t(index), value) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}

// Name and password have the same limits as in the setters. Any slot failure gives 11, so that
// status alone does not tell a mismatch from a controller that could not be reached.
AccessorStatus UserValidate(uint32_t index, const char* name, const char* password) {
  if (!name || !validUser(index) || std::strlen(name) > kNameMax) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!password || std::strlen(password) > kPasswordMax) return AccFail(ACCESSOR_BAD_ARGUMENT, ACC_SITE);
  if (!g_pKivIpmi || g_pKivIpmi->validateUser(g_pKivIpmi, uint8_t(index), name, password) != KIV_IPMI_SUCCESS)
    return AccFail(ACCESSOR_INTERFACE_FAILED, ACC_SITE);
  return ACCESSOR_SUCCESS;
}
