// config: sets one object from the command line or applies a configuration
// file; KivadmConfigSetObjectValue checks a group, object, index and value
// against the tables and the cross-object rules, then validates or writes it.
#include <argtable2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/configinternal.h"
#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/provider/tapvol_providers.h"

namespace {

const char* const kSyntaxText = "The syntax of the command specified is not correct.";
const char* const kInvalidGroupText = "Invalid group name specified.";
const char* const kPrivilegeText = "Insufficient user privileges to perform operation.";
const char* const kDuplicateUserText = "The specified user already exists. Duplicate user names are not allowed.";

// One bit per option, combined into a single word by KivadmConfig and matched against
// kOptionForms. -p and -c take their bits from shared constants because the word is also handed to
// KivadmConfigFromFile; the bits must stay distinct from the four defined here.
constexpr uint32_t OPT_F = 1;
constexpr uint32_t OPT_I = 2;
constexpr uint32_t OPT_G = 4;
constexpr uint32_t OPT_O = 8;
constexpr uint32_t OPT_P = KIVADM_CONFIG_OPTION_PASSWORDS;
constexpr uint32_t OPT_C = KIVADM_CONFIG_OPTION_CHECK;

// Error text unless a configuration file is applied (file_flag), which leaves it out.
void reportUnlessFileMode(const char* text) {
  if (file_flag == 0) KivadmError("%s", text);
}

// Reads a rule's property: 0 and the boolean in *on, else 1 (reported).
int readRule(KivadmExecutionContext* context, const char* path, const char* property, uint16_t size, int* on) {
  // The string is sized to the property's limit and zero-filled, so the value read back ends at
  // its first zero byte when c_str() is taken.
  std::string value(size, '\0');
  CIM_STATUS status = context->clientInterface->GetProperty(context->session, path, property, size, &value[0]);
  // *on is left alone on failure, so the caller must test the result and not the boolean.
  if (status != 0) {
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return 1;
  }
  *on = StrToBoolean(value.c_str()) != 0;
  return 0;
}

// Group and object names compare without regard to case. Values and class names in the tables
// below go through StrEqual instead.
bool is(const char* a, const char* b) { return StrEqualNoCase(a, b) != 0; }

// Object writes sent to the object manager in this process.
unsigned long g_writesSent = 0;

}  // namespace

// Counts attempts and not successes: the counter goes up just before SetProperty, whatever the
// answer. Values stopped by a rule, read-only objects in the tables and validate-only calls are
// not counted. It is a plain process-wide number without locking.
unsigned long KivadmConfigWritesSent(void) { return g_writesSent; }

uint32_t KivadmConfigSetObjectValue(KivadmExecutionContext* context, const char* group, const char* object,
                                    uint16_t index, const char* value, int validateOnly) {
  // Passing no turnedToZero means the caller cannot tell a refusal that file mode turned into 0
  // from a real success; a caller that needs the difference uses the Ex form.
  return KivadmConfigSetObjectValueEx(context, group, object, index, value, validateOnly, nullptr);
}

namespace {

// The group, object and index checks of a single object: 0 and the table
// rows, else the status (reported).
uint32_t checkAddress(KivadmExecutionContext* context, const char* group, const char* object, uint16_t index,
                      const KivadmConfigGroupEntry** entryOut, const KivadmConfigMappingEntry** rowOut) {
  const KivadmConfigGroupEntry* entry = KivadmConfigFindGroup(group);
  if (entry == nullptr) {
    KivadmError("%s", kInvalidGroupText);
    return KIVADM_INVALID_GROUP;
  }
  bool local = context->interfaceWord == KIVADM_INTERFACE_LOCAL;
  // Returns without a message, as does the object check further down. KivadmConfig prints the text
  // for KIVADM_NOT_SUPPORTED; another caller has to do so itself. Both checks apply only to the
  // local interface.
  if (local && !KivadmConfigGroupKindTest(context, entry->supportMask)) return KIVADM_NOT_SUPPORTED;
  if (!KivadmConfigGroupMiddlewareTest(entry->supportMask)) {
    KivadmError("%s", kInvalidGroupText);
    return KIVADM_INVALID_GROUP;
  }
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  if (row == nullptr) {
    KivadmError("Invalid object name specified.");
    return KIVADM_INVALID_OBJECT;
  }
  // Only the low 16 bits of the row's mask take part in the access test.
  uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
  if (local && !KivadmConfigObjectAccessible(mask, entry->supportMask, 1, KivadmConfigIsModular(), 1)) {
    return KIVADM_NOT_SUPPORTED;
  }
  bool indexed = entry->keyProperty != nullptr;
  // A group without a key takes no index: 1 to 0xFFFE are refused, while 0 and 0xFFFF pass and are
  // treated as no index.
  if (!indexed && index >= 1 && index <= 0xFFFE) {
    KivadmError("The specified group is not indexed and does not support -i.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Tested before the range so that a forgotten -i is reported as missing and not as out of range.
  if (indexed && index == KIVADM_INDEX_NONE) {
    KivadmError("The indexed group specified requires -i <index>.");
    return KIVADM_INVALID_SYNTAX;
  }
  if (indexed) {
    // The upper end belongs to the group, not to the program. If it is 16, then 1 and 16 pass
    // while 0 and 17 are refused, and the message names the range 1 - 16.
    uint16_t end = KivadmConfigIndexRangeEnd(entry);
    if (index == 0 || index > end) {
      KivadmError("Invalid index value. Only index values %d - %d are permitted.", 1, end);
      return KIVADM_INVALID_SYNTAX;
    }
  }
  *entryOut = entry;
  *rowOut = row;
  // The two outputs are set only on this path, so a caller must see 0 before it uses the rows.
  return 0;
}

// The validate-only result of a value the class checks.
uint32_t validationResult(KivadmExecutionContext* context, const char* group, const KivadmConfigMappingEntry* row,
                          const char* value) {
  // Asks the class about the value without writing it. Neither session nor index is passed, so the
  // answer concerns the property in general and not one instance.
  CIM_STATUS status = context->clientInterface->ValidateProperty(row->className, row->propertyName, value);
  switch (status) {
    case CIM_STATUS_SUCCESS:
      return 0;
    case CIM_STATUS_ACCESS_DENIED:
      reportUnlessFileMode(kPrivilegeText);
      return KIVADM_NO_PRIVILEGE;
    case CIM_STATUS_INVALID_PARAMETER:
      return KIVADM_INVALID_OBJECT;
    default:
      // A duplicate has its own result only for the object that holds a user name. For other
      // objects the same status falls through to the trace and comes back as
      // KIVADM_INVALID_SYNTAX, as does any status not listed above.
      if (status == CIM_STATUS_ALREADY_EXISTS && (row->roles & KIVADM_KEY_USER_NAME) != 0) {
        reportUnlessFileMode(kDuplicateUserText);
        return KIVADM_DUPLICATE;
      }
      TraceLogMessage(16, "validation of %s.%s refused, status %u\n", group, row->objectName, status);
      return KIVADM_INVALID_SYNTAX;
  }
}

}  // namespace

namespace {

// Used in two places: as a fileStatus it switches a rule off in file mode, as the status of a
// write outcome it means any status. It must therefore not equal a real status value.
constexpr uint32_t kNoRule = 0xFFFFFFFFu;  // a row that does not apply in this mode

// When a cross-object rule refuses: the value's first character, the index,
// a switch read from the controller (on, or off), or always; a switch that is
// only read must be readable.
enum class RuleTest { ValueStartsWith, IndexIn, SwitchOn, SwitchOff, Readable, Always };
// Who is told: always, only outside file mode, or nobody.
enum class Told { Always, CommandLine, Nobody };

// One row is one reason to refuse a value before it is written. The rule* fields matter only for
// the tests that read a switch, low and high only for the tests on the index or the first
// character; unused ones are null or 0. A row can name at most three objects.
struct CrossObjectRule {
  const char* group;
  const char* objects[3];  // none: every object of the group
  RuleTest test;
  const char* ruleClass;          // the switch's class
  const char* ruleIndexProperty;  // the switch is read at the key's index
  const char* ruleProperty;
  uint16_t ruleSize;
  const char* onlyForValue;  // the rule holds only for this value
  unsigned low, high;        // index range, or the first character in low
  const char* message;
  Told told;
  uint32_t status;      // the result on the command line
  uint32_t fileStatus;  // the result in file mode (kNoRule: the rule is not applied)
};

const char* const kAutoConfigText = "The requested object is not allowed to be configured if Auto Config \nis enabled.";
const char* const kDhcpText = "The requested object is not allowed to be configured if DHCP \nis enabled.";
const char* const kDnsDhcpText =
    "DHCP is required to be enabled on the NIC before DHCP can be \nenabled for DNS server or domain name objects.";
const char* const kDnsServerText =
    "The DNS server IP address is not allowed to be configured \nif DNS server DHCP (cfgDNSServersFromDHCP) is enabled.";
const char* const kDomainText =
    "The DNS domain name is not allowed to be configured if \ndomain name DHCP "
    "(cfgDNSDomainNameFromDHCP) is enabled.";
const char* const kIpv6DnsText =
    "The IPv6 DNS Server IP address is not allowed to be configured if\n IPv6 DNS Server "
    "DHCP (cfgIPv6DNSServersFromDHCP6) is enabled";
// Despite its name this is the refusing status; the tables use it as the result for a value that
// may not be set.
constexpr uint32_t kAllowed = KIVADM_NOT_ALLOWED;

// Rows are tried from the top and the first refusal ends the search, so order matters where an
// object has several. cfgIpmiPefAction has two: on the command line indexes 20 to 22 are refused
// without asking the controller, and other indexes go on to the second row, which needs the filter
// key to be readable. A file skips the first row and uses the second.
const CrossObjectRule kCrossObjectRules[] = {
    {"cfgEmailAlert",
     {"cfgEmailAlertAddress"},
     RuleTest::ValueStartsWith,
     nullptr,
     nullptr,
     nullptr,
     0,
     nullptr,
     '@',
     0,
     "The Destination Email Address is invalid.",
     Told::Always,
     KIVADM_INVALID_SYNTAX,
     KIVADM_INVALID_SYNTAX},
    {"cfgUserAdmin",
     {},
     RuleTest::IndexIn,
     nullptr,
     nullptr,
     nullptr,
     0,
     nullptr,
     1,
     1,
     "Modifying the user configuration at index 1 is not allowed.",
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgIpmiPef",
     {"cfgIpmiPefAction"},
     RuleTest::IndexIn,
     nullptr,
     nullptr,
     nullptr,
     0,
     nullptr,
     20,
     22,
     "The specified object is READ ONLY for this index and cannot be modified",
     Told::Always,
     KIVADM_ALREADY_REPORTED,
     kNoRule},
    {"cfgIPv6LanNetworking",
     {"cfgIPv6Address1", "cfgIPv6Gateway", "cfgIPv6PrefixLength"},
     RuleTest::SwitchOn,
     "OEM_ORVO_IPv6LanNetworking",
     nullptr,
     "AutoConfig",
     40,
     nullptr,
     0,
     0,
     kAutoConfigText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgLanNetworking",
     {"cfgNicIpAddress", "cfgNicNetmask", "cfgNicGateway"},
     RuleTest::SwitchOn,
     "OEM_ORVO_NIC",
     nullptr,
     "DhcpEnabled",
     KIVADM_VALUE_SIZE,
     nullptr,
     0,
     0,
     kDhcpText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgLanNetworking",
     {"cfgDNSServersFromDHCP", "cfgDNSDomainNameFromDHCP"},
     RuleTest::SwitchOff,
     "OEM_ORVO_NIC",
     nullptr,
     "DhcpEnabled",
     KIVADM_VALUE_SIZE,
     "1",
     0,
     0,
     kDnsDhcpText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgLanNetworking",
     {"cfgDNSServer1", "cfgDNSServer2"},
     RuleTest::SwitchOn,
     "OEM_ORVO_DNS",
     nullptr,
     "DhcpEnabled",
     KIVADM_VALUE_SIZE,
     nullptr,
     0,
     0,
     kDnsServerText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgLanNetworking",
     {"cfgDNSDomainName"},
     RuleTest::SwitchOn,
     "OEM_ORVO_DNS",
     nullptr,
     "DomainNameDhcp",
     KIVADM_VALUE_SIZE,
     nullptr,
     0,
     0,
     kDomainText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    {"cfgIpmiPef",
     {"cfgIpmiPefAction"},
     RuleTest::Readable,
     "OEM_ORVO_PEF",
     "FilterIndex",
     "FilterKeyValue",
     KIVADM_VALUE_SIZE,
     nullptr,
     0,
     0,
     nullptr,
     Told::Nobody,
     0,
     0},
    {"cfgIPv6LanNetworking",
     {"cfgIPv6DNSServer1", "cfgIPv6DNSServer2"},
     RuleTest::SwitchOn,
     "OEM_ORVO_IPv6LanNetworking",
     nullptr,
     "AutoDns",
     KIVADM_VALUE_SIZE,
     nullptr,
     0,
     0,
     kIpv6DnsText,
     Told::CommandLine,
     kAllowed,
     kAllowed},
    // Never written: a file passes it over, the command line is told so.
    {"cfgSensorRedundancy",
     {"cfgSensorRedundancyPolicy"},
     RuleTest::Always,
     nullptr,
     nullptr,
     nullptr,
     0,
     nullptr,
     0,
     0,
     nullptr,
     Told::Nobody,
     KIVADM_NOT_SUPPORTED,
     0},
};

// A row's object list (none: every object) names the object.
template <size_t N>
bool namesObject(const char* const (&objects)[N], const char* object) {
  // An empty first place means the whole group, so names must be filled in from the front: a row
  // with a null first and a name second would match every object.
  if (objects[0] == nullptr) return true;
  for (const char* name : objects) {
    if (name != nullptr && is(name, object)) return true;
  }
  return false;
}

// Whether the rule refuses the value: 1 refused, 0 not, -1 its switch was unreadable (reported).
int ruleRefuses(KivadmExecutionContext* context, const CrossObjectRule& rule, uint16_t index, const char* value) {
  // Spares the controller read when the rule cannot apply. Setting cfgDNSServersFromDHCP to "0"
  // returns here, while "1" goes on and is refused if DHCP is off on the NIC.
  if (rule.onlyForValue != nullptr && !StrEqual(value, rule.onlyForValue)) return 0;
  switch (rule.test) {
    case RuleTest::ValueStartsWith:
      // An address such as "@host" is refused and "user@host" passes; an empty value passes too,
      // as its first character is the terminator. The cast keeps characters above 127 from turning
      // negative in the comparison.
      return static_cast<unsigned char>(value[0]) == rule.low ? 1 : 0;
    case RuleTest::IndexIn:
      return index >= rule.low && index <= rule.high ? 1 : 0;
    case RuleTest::Always:
      return 1;
    default:
      break;
  }
  char path[64];
  KivadmConfigObjectPath(path, sizeof path, rule.ruleClass, rule.ruleIndexProperty, index);
  int on = 0;
  // An unreadable switch is a result of its own, neither refused nor allowed; the caller stops
  // with KIVADM_FAILED instead of writing on a guess.
  if (readRule(context, path, rule.ruleProperty, rule.ruleSize, &on) != 0) return -1;
  // Getting this far is the whole test: the read succeeded, and the value read plays no part.
  if (rule.test == RuleTest::Readable) return 0;
  // Refuses when the switch is in the state the rule names. SwitchOn with the switch on compares
  // true with true and gives 1; SwitchOff with it off compares false with false and also gives 1;
  // the mixed cases give 0.
  return (rule.test == RuleTest::SwitchOn) == (on != 0) ? 1 : 0;
}

// How a write's object-manager status is reported, in row order; the first
// row that matches decides. A zeroed row takes the status back to 0 and
// marks the key as not applied. Rows are zeroed only while a file is applied
// (file_flag): a FileOption row is reported otherwise, a FileMode row counts
// only then.
enum class Zeroed { Never, FileOption, FileMode };
// Error and Print differ in the function that prints the text, CommandLine is an error left out in
// file mode, and IndexText builds its text from the index, so such a row has no message.
enum class Say { Error, Print, CommandLine, IndexText, Nothing };

struct WriteOutcome {
  CIM_STATUS status;  // kNoRule: any status
  const char* group;
  uint32_t roles;         // the objects holding one of these roles (0: every object)
  const char* className;  // with the property that does not count
  const char* exceptProperty;
  bool commandLineOnly;
  Zeroed zeroed;
  Say say;
  const char* message;
  uint32_t result;
};

// Narrow rows have to stand before wide ones with the same status: the duplicate user name before
// the general duplicate. The last row takes any status for cfgUserAdmin while a file is applied,
// so it must stay last, and the success row must stay above it, or a write that worked would be
// marked as not applied.
const WriteOutcome kWriteOutcomes[] = {
    {ME_TAPVOL_REPORTED, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Nothing, nullptr,
     KIVADM_ALREADY_REPORTED},
    {CIM_STATUS_ACCESS_DENIED, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Error, kPrivilegeText,
     KIVADM_NO_PRIVILEGE},
    {CIM_STATUS_NOT_SUPPORTED, nullptr, 0, "OEM_ORVO_User", "UserName", true, Zeroed::Never, Say::Error,
     "The specified value is not allowed to be configured if the user name \nor password is blank.", kAllowed},
    {CIM_STATUS_FAILED, nullptr, KIVADM_KEY_BOOT_DEVICE, nullptr, nullptr, false, Zeroed::Never, Say::Error,
     "Failed to set the object value.", KIVADM_ALREADY_REPORTED},
    {CIM_STATUS_SUCCESS, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Nothing, nullptr, 0},
    {CIM_STATUS_FAILED, nullptr, KIVADM_KEY_LOCAL_LOCK, nullptr, nullptr, false, Zeroed::Never, Say::Print,
     "The specified object value cannot be configured if local configuration is disabled or smart card logon is "
     "enabled. If smart card logon is enabled, serial, SSH, telnet and IPMIoverLAN is disabled by force and cannot "
     "be enabled.",
     KIVADM_FAILED},
    {CIM_STATUS_INVALID_PARAMETER, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Error,
     "The specified object value is not valid.", KIVADM_INVALID_SYNTAX},
    {CIM_STATUS_NOT_FOUND, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::IndexText, nullptr,
     KIVADM_NOT_FOUND},
    {CIM_STATUS_ALREADY_EXISTS, nullptr, KIVADM_KEY_USER_NAME, nullptr, nullptr, false, Zeroed::Never, Say::CommandLine,
     kDuplicateUserText, KIVADM_DUPLICATE},
    {CIM_STATUS_ALREADY_EXISTS, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Error,
     "Another object exists with the specified value. Duplicate values are\nnot allowed for the requested object.",
     KIVADM_DUPLICATE},
    {CIM_STATUS_KEY_ENABLE_REFUSED, nullptr, 0, nullptr, nullptr, false, Zeroed::FileOption, Say::Error,
     "Unable to perform the requested operation. Make sure SD card is inserted.", KIVADM_NOT_FOUND},
    {ME_VIRTMED_LOCK_FAILED, nullptr, 0, nullptr, nullptr, false, Zeroed::Never, Say::Error,
     "Resource currently in use by another process. Please retry again later.", KIVADM_IN_USE},
    {kNoRule, "cfgUserAdmin", 0, nullptr, nullptr, false, Zeroed::FileMode, Say::Nothing, nullptr, KIVADM_FAILED},
};

// The conditions of a row add up, and an unset one matches anything. For example, a blank-password
// refusal of a cfgUserAdmin object matches the OEM_ORVO_User row on the command line; in file mode
// commandLineOnly rules that row out, and the last row of the table takes the status instead.
bool outcomeMatches(const WriteOutcome& w, CIM_STATUS status, const char* group, const KivadmConfigMappingEntry* row) {
  if (w.status != kNoRule && w.status != status) return false;
  if (w.group != nullptr && !is(w.group, group)) return false;
  if (w.roles != 0 && (row->roles & w.roles) == 0) return false;
  if (w.className != nullptr &&
      (!StrEqual(row->className, w.className) || StrEqual(row->propertyName, w.exceptProperty))) {
    return false;
  }
  if (w.commandLineOnly && file_flag == 1) return false;
  // Rows marked FileMode exist only while a file is applied; Never and FileOption rows match in
  // both modes.
  return w.zeroed != Zeroed::FileMode || file_flag == 1;
}

void sayOutcome(const WriteOutcome& w, uint16_t index) {
  if (w.say == Say::Error) KivadmError("%s", w.message);
  if (w.say == Say::Print) KivadmPrint("%s", w.message);
  if (w.say == Say::CommandLine) reportUnlessFileMode(w.message);
  // The subtraction folds two limits into one test: indexes 1 to 254 become 0 to 253 and are named
  // in the message. Index 0 wraps to 65535 and 255 becomes 254, so both get the text without a
  // number.
  if (w.say == Say::IndexText && static_cast<uint16_t>(index - 1u) <= 253) {
    KivadmError("The specified object at index %u does not exist.", index);
  } else if (w.say == Say::IndexText) {
    KivadmError("The specified object is not recognized by Nokiv.");
  }
}

}  // namespace

// Collects the group, object, class and property names used in the two tables, so that they can be
// checked against the model. Names are not made unique: cfgLanNetworking appears once for each of
// its rows. The Readable row of cfgIpmiPef yields four entries: group, object, switch property and
// index property.
std::vector<KivadmConfigNamedKey> KivadmConfigRuleNames(void) {
  std::vector<KivadmConfigNamedKey> names;
  for (const CrossObjectRule& rule : kCrossObjectRules) {
    names.push_back({"cross-object rules", rule.group, nullptr, nullptr, nullptr, false});
    for (const char* object : rule.objects) {
      if (object != nullptr) names.push_back({"cross-object rules", rule.group, object, nullptr, nullptr, false});
    }
    if (rule.ruleClass != nullptr) {
      // The switch that is only read to be readable is no object of the model.
      const bool mapped = rule.test != RuleTest::Readable;
      names.push_back({"cross-object rules", nullptr, nullptr, rule.ruleClass, rule.ruleProperty, mapped});
    }
    if (rule.ruleIndexProperty != nullptr) {
      names.push_back({"cross-object rules", nullptr, nullptr, rule.ruleClass, rule.ruleIndexProperty, true});
    }
  }
  for (const WriteOutcome& w : kWriteOutcomes) {
    if (w.group != nullptr) names.push_back({"write outcomes", w.group, nullptr, nullptr, nullptr, false});
    if (w.className != nullptr) {
      names.push_back({"write outcomes", nullptr, nullptr, w.className, w.exceptProperty, true});
    }
  }
  return names;
}

// Runs the checks in a fixed order: address, cross-object rules, read-only mark, then either
// validation or the write. A result of 0 does not prove that a value was stored. While a file is
// applied, read-only objects are passed over with 0, and some refusals become 0 with *turnedToZero
// set to a nonzero value; a caller that reports keys has to look at both.
uint32_t KivadmConfigSetObjectValueEx(KivadmExecutionContext* context, const char* group, const char* object,
                                      uint16_t index, const char* value, int validateOnly, uint32_t* turnedToZero) {
  if (turnedToZero != nullptr) *turnedToZero = 0;
  if (context == nullptr || value == nullptr) return KIVADM_INVALID_SYNTAX;
  const KivadmConfigGroupEntry* entry = nullptr;
  const KivadmConfigMappingEntry* row = nullptr;
  uint32_t checked = checkAddress(context, group, object, index, &entry, &row);
  if (checked != 0) return checked;
  // From here on the table's own spelling of the group is used for rules, outcomes and traces, not
  // the one the caller typed.
  const char* g = entry->groupName;
  for (const CrossObjectRule& rule : kCrossObjectRules) {
    if (!is(rule.group, g) || !namesObject(rule.objects, row->objectName)) continue;
    const uint32_t result = file_flag == 1 ? rule.fileStatus : rule.status;
    // Skipped before ruleRefuses is called, so a rule that is off in this mode does not cost a
    // read or fail because of one.
    if (result == kNoRule) continue;
    const int refused = ruleRefuses(context, rule, index, value);
    if (refused < 0) return KIVADM_FAILED;
    if (refused == 0) continue;
    // Rows told to nobody carry no message, and the two tests keep that null pointer away from the
    // "%s". The result is returned even when nothing is said; for cfgSensorRedundancyPolicy in a
    // file that result is 0, which ends the call without a write.
    if (rule.told == Told::Always) KivadmError("%s", rule.message);
    if (rule.told == Told::CommandLine) reportUnlessFileMode(rule.message);
    return result;
  }
  char path[256];
  KivadmConfigObjectPath(path, sizeof path, row->className,
                         entry->keyProperty != nullptr ? entry->indexProperty : nullptr, index);
  // Comes after the rules, so an object that breaks a rule is reported with the rule's text. In
  // file mode such an object is skipped silently, so that the file can go on.
  if (KivadmConfigRowMarked(context, row, KivadmAccessMark::ReadOnly)) {
    if (file_flag == 1) return 0;
    KivadmError("The specified object is READ ONLY and cannot be modified.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Placed after the rules and the read-only test, so checking with -c refuses for the same
  // reasons as a real write, and before the counter and SetProperty, so that nothing is changed.
  if (validateOnly) return validationResult(context, g, row, value);
  // While a file is applied the SD card and partition writes answer 0 even
  // when the card refuses them; the refusal they keep marks the key as not applied.
  MeTapvolTakeFileModeRefusal();
  ++g_writesSent;
  CIM_STATUS status = context->clientInterface->SetProperty(context->session, path, row->propertyName, value);
  // The same call before the write discarded any older word, so a nonzero one here belongs to this
  // write. The two calls must keep enclosing SetProperty.
  const uint32_t refusedWord = MeTapvolTakeFileModeRefusal();
  if (status == 0 && refusedWord != 0) {
    TraceLogMessage(16, "write of %s.%s refused by the SD card, status word 0x%08x\n", g, row->objectName, refusedWord);
    if (turnedToZero != nullptr) *turnedToZero = KIVADM_FAILED;
    return 0;
  }
  for (const WriteOutcome& w : kWriteOutcomes) {
    if (!outcomeMatches(w, status, g, row)) continue;
    // A row marked for zeroing acts as a normal failure on the command line. With
    // CIM_STATUS_KEY_ENABLE_REFUSED the user sees the SD card text and gets KIVADM_NOT_FOUND; in a
    // file nothing is printed, the result is 0 and *turnedToZero holds the CIM status. The SD card
    // branch above stores KIVADM_FAILED instead, so only zero or nonzero can be compared across
    // both.
    const bool zeroed = w.zeroed != Zeroed::Never && file_flag == 1;
    if (zeroed && turnedToZero != nullptr) *turnedToZero = status;
    if (zeroed) return 0;
    sayOutcome(w, index);
    return w.result;
  }
  // Statuses without a row end here with a trace; KivadmConfig adds a text for the user when it
  // sees KIVADM_FAILED.
  TRACE_ERROR("write of %s.%s failed, status %u\n", g, row->objectName, status);
  return KIVADM_FAILED;
}

namespace {

// The forms of the config command line, decided in row order: the first row
// whose options match says its message, or runs its form.
enum class When { NoOptions, Options, NoValue, FileInterface };
enum class Said { Error, Print, Nothing };
enum class Run { Nothing, SetObject, FromFile };

// One accepted or refused shape of the command line. The three masks are tested together, and run
// decides whether status counts: with SetObject or FromFile it is overwritten by the result of
// that call.
struct OptionForm {
  When when;
  uint32_t given;    // every one of these options
  uint32_t with;     // and one of these (0: no test)
  uint32_t without;  // and none of these
  Said say;
  const char* message;
  Run run;
  uint32_t status;  // the result when nothing runs
};

// Each row may rely on the ones above it. All combinations with -g are settled by the fifth row
// and those with -f by the eighth, so the rows for -c, -p and -i see neither. "-g grp -i 3" passes
// the second row, lacks -o and stops at the third. The last row has empty masks and matches
// whatever is left.
const OptionForm kOptionForms[] = {
    {When::NoOptions, 0, 0, 0, Said::Error, "No options were specified. The subcommand requires options to be used.",
     Run::Nothing, KIVADM_INVALID_SYNTAX},
    {When::Options, OPT_G, OPT_F | OPT_P, 0, Said::Error,
     "Invalid syntax. The -g option is only valid with -o, -i, and -c.", Run::Nothing, KIVADM_INVALID_SYNTAX},
    {When::Options, OPT_G, 0, OPT_O, Said::Error, "Invalid syntax. The -g option requires -o to also be specified.",
     Run::Nothing, KIVADM_INVALID_SYNTAX},
    {When::NoValue, OPT_G, 0, 0, Said::Error, "Invalid syntax. An object value must be specified.", Run::Nothing,
     KIVADM_INVALID_SYNTAX},
    {When::Options, OPT_G, 0, 0, Said::Nothing, nullptr, Run::SetObject, 0},
    {When::Options, OPT_F, OPT_I | OPT_O, 0, Said::Error, "Invalid syntax. The -f option is only valid with -p and -c.",
     Run::Nothing, KIVADM_INVALID_SYNTAX},
    {When::FileInterface, OPT_F, 0, 0, Said::Print,
     "The specified option is not supported with the interface being used.", Run::Nothing, KIVADM_NOT_SUPPORTED},
    {When::Options, OPT_F, 0, 0, Said::Nothing, nullptr, Run::FromFile, 0},
    {When::Options, OPT_C, 0, 0, Said::Error, "Invalid syntax. The -c option is only valid with -f or -g.",
     Run::Nothing, KIVADM_INVALID_SYNTAX},
    {When::Options, OPT_P, 0, 0, Said::Error, "Invalid syntax. The -p option is only valid with -f.", Run::Nothing,
     KIVADM_INVALID_SYNTAX},
    {When::Options, OPT_I, 0, 0, Said::Error, "Invalid syntax. The -i option is only valid with -g and -o.",
     Run::Nothing, KIVADM_INVALID_SYNTAX},
    // -o alone.
    {When::Options, 0, 0, 0, Said::Nothing, nullptr, Run::Nothing, KIVADM_INVALID_SYNTAX},
};

bool formMatches(const OptionForm& form, uint32_t word, bool haveValue, uint32_t interfaceWord) {
  // A value without any option also lands here, because the value has no bit in the word.
  if (form.when == When::NoOptions) return word == 0;
  if ((word & form.given) != form.given) return false;
  if (form.with != 0 && (word & form.with) == 0) return false;
  if ((word & form.without) != 0) return false;
  // Reached only after the masks matched, so a missing value is complained about only when -g and
  // -o are in order.
  if (form.when == When::NoValue) return !haveValue;
  if (form.when == When::FileInterface) return (interfaceWord & KIVADM_INTERFACES_WITHOUT_FILES) != 0;
  return true;
}

}  // namespace

// KivadmConfig casts the entries by position, so order and types here are tied to the casts there.
// The entry without a short or long name takes the bare word on the command line, the value.
void** KivadmConfigInit(void) {
  void** table = new void*[8];
  table[0] = arg_str0("f", nullptr, "file", nullptr);
  table[1] = arg_str0("g", nullptr, "group", nullptr);
  table[2] = arg_str0("o", nullptr, "object", nullptr);
  table[3] = arg_int0("i", nullptr, "index", nullptr);
  table[4] = arg_lit0("p", nullptr, nullptr);
  table[5] = arg_lit0("c", nullptr, nullptr);
  table[6] = arg_str0(nullptr, nullptr, "value", nullptr);
  table[7] = arg_end(20);
  return table;
}

void KivadmConfigUninit(void** table) {
  if (table == nullptr) return;
  // Two releases are needed: arg_freetable gives back the eight entries, end marker included, and
  // delete[] the array that held them. The count 8 has to follow the array size in
  // KivadmConfigInit.
  arg_freetable(table, 8);
  delete[] table;
}

uint32_t KivadmConfig(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  void** table = KivadmConfigInit();
  // A failed allocation of one entry leaves a null in the table; it is caught here, before
  // arg_parse uses the entries.
  if (arg_nullcheck(table) != 0) {
    TRACE_ASSERT();
    KivadmConfigUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  // Checked before parsing, so a user without this right gets the privilege text even when the
  // command line is wrong as well.
  if ((context->privilegeMask & 2u) == 0) {
    KivadmError("%s", kPrivilegeText);
    KivadmConfigUninit(table);
    return KIVADM_NO_PRIVILEGE;
  }
  // A negative value would read as an option: take its sign off for the parser.
  bool minusRemoved = false;
  // Starts at 1 because it looks at the word before. A number straight after -i is left alone,
  // since the parser takes it as that option's argument. Only the first match loses its sign, and
  // argv is changed in place.
  for (int n = 1; n < argc; ++n) {
    char* a = argv[n];
    if (a != nullptr && a[0] == '-' && StrIsNumeric(a) && a[1] != '\0' &&
        !(argv[n - 1] != nullptr && strncmp(argv[n - 1], "-i", 2) == 0)) {
      // The length before the move equals the number of characters after the sign plus the
      // terminator: for "-5" two bytes move, "5" and the zero.
      memmove(a, a + 1, strlen(a));
      minusRemoved = true;
      break;
    }
  }
  auto* f = static_cast<arg_str*>(table[0]);
  auto* g = static_cast<arg_str*>(table[1]);
  auto* o = static_cast<arg_str*>(table[2]);
  auto* i = static_cast<arg_int*>(table[3]);
  auto* p = static_cast<arg_lit*>(table[4]);
  auto* c = static_cast<arg_lit*>(table[5]);
  auto* v = static_cast<arg_str*>(table[6]);
  if (arg_parse(argc, argv, table) > 0) {
    KivadmError("%s", kSyntaxText);
    KivadmConfigUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  uint32_t word = (f->count ? OPT_F : 0) | (i->count ? OPT_I : 0) | (g->count ? OPT_G : 0) | (o->count ? OPT_O : 0) |
                  (p->count ? OPT_P : 0) | (c->count ? OPT_C : 0);
  uint16_t index = KIVADM_INDEX_NONE;
  // Out-of-range numbers are mapped to a marker before the cast, because the cast alone would
  // wrap: 65537 would become index 1 and change the wrong entry. KIVADM_INDEX_NONE stays only when
  // -i is absent.
  if (i->count)
    index = i->ival[0] >= 1 && i->ival[0] <= 65535 ? static_cast<uint16_t>(i->ival[0]) : KIVADM_INDEX_INVALID;
  std::string value;
  bool haveValue = v->count > 0;
  if (haveValue) {
    value = v->sval[0];
    // Puts back the sign taken off above, so "-5" is stored as "-5". Up to 254 characters may
    // receive it, giving 255 at most; longer ones end the command.
    if (minusRemoved && value[0] != '-') {
      if (value.size() > 254) {
        KivadmConfigUninit(table);
        return KIVADM_INVALID_SYNTAX;
      }
      value = "-" + value;
    }
  }
  // The last table row matches anything, so the loop finds a row each time; the starting value
  // only keeps the pointer valid.
  const OptionForm* form = &kOptionForms[0];
  for (const OptionForm& row : kOptionForms) {
    if (formMatches(row, word, haveValue, context->interfaceWord)) {
      form = &row;
      break;
    }
  }
  if (form->say == Said::Error) KivadmError("%s", form->message);
  if (form->say == Said::Print) KivadmPrint("%s", form->message);
  uint32_t status = form->status;
  if (form->run == Run::FromFile) status = KivadmConfigFromFile(context, f->sval[0], word);
  if (form->run == Run::SetObject) {
    bool validate = (word & OPT_C) != 0;
    status = KivadmConfigSetObjectValue(context, g->sval[0], o->sval[0], index, value.c_str(), validate);
    if (status == 0) {
      if (validate) {
        KivadmPrint("Object value is valid");
      } else if ((KivadmConfigRolesOf(o->sval[0], 0) & KIVADM_KEY_VIDEO_NOTE) != 0 && value == "0") {
        KivadmPrint("If the local server video is turned ON it will take 15 seconds to turn OFF");
      } else {
        KivadmPrint("Object value modified successfully");
      }
    } else if (status == KIVADM_FAILED) {
      KivadmError(
          "Failed to set the object value. \nPossible reason may be that Local Configuration "
          "using KIVADM is disabled.");
    } else if (status == KIVADM_NOT_SUPPORTED) {
      KivadmError("This option is not supported on this type of OKIV.");
    }
  }
  // Comes last because the group, object and file texts used above are reached through the table's
  // entries.
  KivadmConfigUninit(table);
  return status;
}

uint32_t KivadmConfigHelp(KivadmExecutionContext* context) {
  (void)context;
  static const char* const kHyphens = "-------------------------------------------------------------------------------";
  // The null entry marks where the title line goes; the loop prints that line itself, and the null
  // must not reach the "%s" of the other branch.
  static const char* const lines[] = {
      "",
      nullptr,  // the command line
      "\nUsage:\n",
      " kivadm config -g <group> -o <object> <value>",
      " kivadm config -g <group> -o <object> -i <index> <value>",
      " kivadm config -f <filename> [-c] [-p]",
      "",
      kHyphens,
      "",
      "Valid Options:\n",
      " -g    : specifies the configuration group the object belongs to",
      " -o    : specifies the configuration object to configure",
      " -i    : index of indexed group (used with -g and -o)",
      " value : indicates value to set to configuration object",
      " -c    : perform validation but do not configure",
      " -p    : remove passwords from configuration file",
      " -f    : filename to use as configuration source",
      "",
      kHyphens,
      "",
      "Usage Examples:\n",
      "- Configure a single property of a group:",
      "  kivadm config -g cfgSerial -o cfgSerialBaudRate\n",
      "- Modify a user password:",
      "  kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 3 updatedcode",
      "- Configure a KIV from a configuration file: \n",
      "  kivadm config -f config.txt",
      "",
      kHyphens,
      "",
  };
  for (const char* line : lines) {
    if (line == nullptr) {
      KivadmPrint("config -- %s", "modify KIV configuration properties");
    } else {
      KivadmPrint("%s", line);
    }
  }
  return 0;
}
