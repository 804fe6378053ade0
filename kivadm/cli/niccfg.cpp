// getniccfg and setniccfg: the controller's own network interface in a
// compact form.
#include <argtable2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "cli/optionrules.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/instance.h"

namespace {

// Shows and changes the controller's network settings. The getter fetches the IPv4 and LOM
// properties with one filtered instance read, then prints the IPv6 objects one at a time through
// the configuration helpers. The setter parses its options into a word of facts, lets the rule
// table refuse bad combinations, and hands the same word to setniccfgRun, which reads flags before
// changing them. Modular controllers get neither the LOM block nor the IPv6 options of the setter.
const char* const kSyntaxText = "The syntax of the command specified is not correct.";
const char* const kPrivilegeText = "Insufficient user privileges to perform operation.";

// The setniccfg option word, and two facts beside it for the option rules.
constexpr uint32_t NIC_D = 1;
// These bits are combined in one word, so a new fact needs a bit of its own.
constexpr uint32_t NIC_O = 2;
constexpr uint32_t NIC_S = 4;
constexpr uint32_t NIC_POS = 8;  // any positional text
constexpr uint32_t NIC_6 = 16;
// Not an option but a property of the controller, put in the same word so that a rule can test it
// together with -6.
constexpr uint32_t NIC_MODULAR = 32;      // a controller of the modular kind
constexpr uint32_t NIC_THREE_TEXTS = 64;  // exactly three positional texts

// The refused combinations, in the order setniccfg checks them.
const KivadmOptionRule kSetniccfgRules[] = {
    {NIC_6 | NIC_MODULAR, 0, 0, kSyntaxText, nullptr},
    {NIC_6, NIC_D | NIC_S, 0, "The -6 option can only be used in combination with the -d or -s option.", nullptr},
    {NIC_O, 0, NIC_D | NIC_S | NIC_POS | NIC_6, "The -o option cannot be used with any other options.", nullptr},
    {NIC_S, 0, NIC_D | NIC_O, "The -s option cannot be used with any other options.", nullptr},
    {NIC_S, NIC_THREE_TEXTS, 0, "The -s option requires IP address, subnet mask, and gateway.", nullptr},
    {NIC_POS, NIC_S, 0, kSyntaxText, nullptr},
};

// Used by both commands: the getter reads its objects from this group and the setter writes the
// static IPv6 values to it.
const char* const kIpv6Group = "cfgIPv6LanNetworking";

}  // namespace

uint32_t KivadmGetniccfg(KivadmExecutionContext* context, int argc, char* argv[]) {
  (void)argv;
  if (argc > 1) {
    KivadmError("Invalid syntax. The specified subcommand does not require any options.");
    return KIVADM_INVALID_SYNTAX;
  }
  // The instance is built inside this byte array, hence the alignment. Being static, it is shared
  // between calls and has to be cleared before use.
  alignas(Instance) static uint8_t buffer[1024];
  memset(buffer, 0, sizeof buffer);
  Instance* instance = context->clientInterface->InitInstance(buffer, sizeof buffer);
  if (instance == nullptr) {
    TRACE_ASSERT();
    return KIVADM_FAILED;
  }
  const bool modular = KivadmConfigIsModular() != 0;
  // The order of these names is the order of v4, of labels and of the filter text. A new property
  // needs a change in the format strings, the loop bounds and the labels too.
  static const char* const ipv4[] = {"Enabled", "IPv4Enabled", "DhcpEnabled", "IpAddress", "SubnetMask", "Gateway"};
  static const char* const lom[] = {"NicSelection", "ActiveLOM", "LOMLinkStatus", "LOMLinkSpeed", "LOMLinkMode"};
  char filter[256];
  if (modular) {
    snprintf(filter, sizeof filter, "%s,%s,%s,%s,%s,%s", ipv4[0], ipv4[1], ipv4[2], ipv4[3], ipv4[4], ipv4[5]);
  } else {
    // The longer list comes to 122 characters with its commas, so it fits the 256-byte filter.
    snprintf(filter, sizeof filter, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", ipv4[0], ipv4[1], ipv4[2], ipv4[3], ipv4[4],
             ipv4[5], lom[0], lom[1], lom[2], lom[3], lom[4]);
  }
  CIM_STATUS status = context->clientInterface->GetInstance(context->session, "OEM_ORVO_NIC", filter, instance);
  // Status 2 is reported as a lack of privileges and kept apart from the other failures, which are
  // traced.
  if (status == 2) {
    KivadmError("%s", kPrivilegeText);
    return KIVADM_NO_PRIVILEGE;
  }
  if (status != 0) {
    TraceLogMessage(8, "ERROR: %s [%d]: GetProperty FAILED - %s->%s, CIM_STATUS = %d\n", KIV_FILE, __LINE__,
                    "OEM_ORVO_NIC", filter, static_cast<int>(status));
    return KIVADM_FAILED;
  }
  const char* v4[6];
  // Stays null on a modular controller, where the LOM properties are not asked for. The function
  // returns before the LOM block in that case, so the nulls are not printed.
  const char* lv[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  for (int k = 0; k < 6; ++k) {
    // All values are collected before the first line is printed, so a missing property gives the
    // error alone and not half a listing.
    v4[k] = context->clientInterface->InstanceGetPropertyValue(instance, ipv4[k]);
    if (v4[k] == nullptr) {
      KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
      return KIVADM_FAILED;
    }
  }
  if (!modular) {
    for (int k = 0; k < 5; ++k) {
      lv[k] = context->clientInterface->InstanceGetPropertyValue(instance, lom[k]);
      if (lv[k] == nullptr) {
        KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
        return KIVADM_FAILED;
      }
    }
  }
  static const char* const labels[] = {"NIC Enabled", "IPv4 Enabled", "DHCP Enabled",
                                       "IP Address",  "Subnet Mask",  "Gateway"};
  KivadmPrint("%s", "");
  KivadmPrint("IPv4 settings:");
  // The label is padded to 15 columns so that the equals signs line up.
  for (int k = 0; k < 6; ++k) KivadmPrint("%-15s = %s", labels[k], v4[k]);

  // Prints one object of the IPv6 group; a result other than 0 means it could not be shown.
  auto show = [&](const char* object) { return KivadmGetConfigDisplayObject(context, kIpv6Group, object, 0, 1); };
  auto fail = [&]() {
    TRACE_ASSERT();
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return static_cast<uint32_t>(KIVADM_FAILED);
  };
  // The || stops at the first failure, and its left-to-right order is also the order of the
  // printed lines.
  if (show("cfgIPv6Enable") != 0 || show("cfgIPv6AutoConfig") != 0) return fail();
  // Reads the first address as a test: the prefix length line is printed only when this gives 0,
  // while the address line is printed either way.
  if (KivadmGetConfigIPAddress(context, kIpv6Group, "cfgIPv6Address1", 0) == 0) {
    show("cfgIPv6Address1");
    show("cfgIPv6PrefixLength");
  } else {
    show("cfgIPv6Address1");
  }
  if (show("cfgIPv6Gateway") != 0 || show("cfgIPv6LinkLocalAddress") != 0) return fail();
  // Starts at 2 because address 1 was shown above with its prefix length; the names run from
  // cfgIPv6Address2 to cfgIPv6Address15.
  for (int n = 2; n <= 15; ++n) {
    char object[32];
    snprintf(object, sizeof object, "cfgIPv6Address%d", n);
    if (show(object) != 0) return fail();
  }
  // Has to stay ahead of the LOM lines, since lv holds nulls on a modular controller.
  if (modular) return 0;
  KivadmPrint("%s", "");
  KivadmPrint("LOM Status:");
  KivadmPrint("%-15s = %s", "NIC Selection", lv[0]);
  // The printed order differs from the order in lom: index 1, the active LOM, is left for last
  // because it depends on the selection.
  KivadmPrint("%-15s = %s", "Link Detected", lv[2]);
  KivadmPrint("%-15s = %s", "Speed", lv[3]);
  KivadmPrint("%-15s = %s", "Duplex Mode", lv[4]);
  // With a dedicated NIC no LOM is shared, so the line is left out; letter case in the answer does
  // not matter.
  if (!StrEqualNoCase(lv[0], "Dedicated")) KivadmPrint("%-15s = %s", "Active LOM in Shared Mode", lv[1]);
  return 0;
}

uint32_t KivadmGetniccfgHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("getniccfg -- %s", "display current network settings");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm getniccfg\n");
  return 0;
}

// The caller owns the result and gives it back to KivadmSetniccfgUninit. The positions are fixed:
// KivadmSetniccfg casts the entries by index, and the free function counts on six of them.
void** KivadmSetniccfgInit(void) {
  void** table = new void*[6];
  table[0] = arg_lit0("d", nullptr, "enable DHCP");
  table[1] = arg_lit0("6", nullptr, "Configure IPv6 parameters");
  table[2] = arg_lit0("o", nullptr, "enable or disable NIC");
  // Takes no value of its own: the addresses that follow arrive as the positional texts of entry
  // 4. Short flags can be joined, so -s6 sets both this entry and the one for -6.
  table[3] = arg_lit0("s", "static address", "set static IP address");
  // Up to three texts are accepted and a fourth is a parse error. Whether the number suits the
  // options is left to the rules.
  table[4] = arg_strn(nullptr, nullptr, nullptr, 0, 3, "test");
  table[5] = arg_end(20);
  return table;
}

void KivadmSetniccfgUninit(void** table) {
  if (table == nullptr) return;
  // Null entries are skipped, so a table whose allocation failed halfway can be passed here as
  // well.
  arg_freetable(table, 6);
  delete[] table;
}

namespace {

// Reads a NIC flag (256 bytes): 0 and *on, else the status to return (reported).
uint32_t readFlag(KivadmExecutionContext* context, const char* path, const char* property, int* on,
                  const char* otherFailure) {
  char value[KIVADM_PROBE_SIZE];
  memset(value, 0, sizeof value);
  CIM_STATUS status = context->clientInterface->GetProperty(context->session, path, property, sizeof value, value);
  if (status == 2) {
    KivadmError("%s", kPrivilegeText);
    return KIVADM_NO_PRIVILEGE;
  }
  if (status != 0) {
    // The caller chooses this text, because -o words its failure differently from -d.
    KivadmError("%s", otherFailure);
    return KIVADM_FAILED;
  }
  *on = StrToBoolean(value) != 0;
  // *on is written on this path only; after a failure it keeps the value the caller gave it.
  return 0;
}

// The writing partner of readFlag: prints the error itself and returns the status, so callers just
// pass a result other than 0 on.
uint32_t writeFlag(KivadmExecutionContext* context, const char* path, const char* property, const char* value) {
  CIM_STATUS status = context->clientInterface->SetProperty(context->session, path, property, value);
  if (status == 2) {
    KivadmError("%s", kPrivilegeText);
    return KIVADM_NO_PRIVILEGE;
  }
  if (status != 0) {
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  return 0;
}

// Runs an option word that the option rules let through.
uint32_t setniccfgRun(KivadmExecutionContext* context, uint32_t word, arg_str* texts) {
  int on = 0;
  uint32_t status;
  // A toggle: the present state is read and its opposite written. A NIC that reads as on gets "0"
  // and the message says DISABLED.
  if (word & NIC_O) {
    status = readFlag(context, "OEM_ORVO_NIC", "Enabled", &on, "Unable to determine current NIC state.");
    if (status != 0) return status;
    status = writeFlag(context, "OEM_ORVO_NIC", "Enabled", on ? "0" : "1");
    if (status != 0) return status;
    KivadmPrint(on ? "NIC is now DISABLED" : "NIC is now ENABLED");
    return 0;
  }
  const bool v6 = (word & NIC_6) != 0;
  if (word & NIC_D) {
    // DHCP and IPv6 autoconfiguration share one path and differ only in the object, the property
    // and the wording.
    const char* path = v6 ? "OEM_ORVO_IPv6LanNetworking" : "OEM_ORVO_NIC";
    const char* property = v6 ? "AutoConfig" : "DhcpEnabled";
    status = readFlag(context, path, property, &on, KIVADM_UNABLE_TO_PERFORM_TEXT);
    if (status != 0) return status;
    // Nothing is written when the flag is already on, and the command still counts as a success.
    if (on) {
      KivadmPrint(v6 ? "DHCP6 is already ENABLED" : "DHCP is already ENABLED");
      return 0;
    }
    status = writeFlag(context, path, property, "1");
    if (status != 0) return status;
    KivadmPrint(v6 ? "DHCP6 is now ENABLED" : "DHCP is now ENABLED");
    return 0;
  }
  // The rules let -s through only with exactly three texts, so all three are filled. The second is
  // a subnet mask for IPv4 and a prefix length for IPv6.
  const char* address = texts->sval[0];
  const char* second = texts->sval[1];
  const char* gateway = texts->sval[2];
  if (!v6) {
    struct {
      const char* property;
      const char* value;
      const char* message;
    } checks[] = {{"IpAddress", address, "Invalid IP address specified."},
                  {"SubnetMask", second, "Invalid subnet mask specified."},
                  {"Gateway", gateway, "Invalid gateway address specified."}};
    for (const auto& c : checks) {
      // Status 4 is the answer taken as an invalid value. All three are checked before the first
      // write, so a mistyped gateway leaves DHCP and the old address as they were.
      if (context->clientInterface->ValidateProperty("OEM_ORVO_NIC", c.property, c.value) == 4) {
        KivadmError("%s", c.message);
        return KIVADM_INVALID_SYNTAX;
      }
    }
    // DHCP is switched off first, then the static values follow in a single call as one name=value
    // list.
    status = writeFlag(context, "OEM_ORVO_NIC", "DhcpEnabled", "0");
    if (status != 0) return status;
    char pairs[256];
    int n = snprintf(pairs, sizeof pairs, "%s=%s,%s=%s,%s=%s", "IpAddress", address, "SubnetMask", second, "Gateway",
                     gateway);
    // snprintf returns the length it wanted to write, so 256 or more means the list was cut. It is
    // then not sent, as the gateway at its end would be incomplete.
    if (n < 0 || static_cast<size_t>(n) >= sizeof pairs) {
      KivadmError("Invalid NIC IP address parameter specified.");
      return KIVADM_FAILED;
    }
    status = KivadmCIMStatus(context->clientInterface->ModifyInstance(context->session, "OEM_ORVO_NIC", pairs));
    if (status != 0) return status;
    KivadmPrint("Static IP configuration enabled and modified successfully");
    return 0;
  }
  status = writeFlag(context, "OEM_ORVO_IPv6LanNetworking", "AutoConfig", "0");
  if (status != 0) return status;
  const char* objects[] = {"cfgIPv6Address1", "cfgIPv6PrefixLength", "cfgIPv6Gateway"};
  // Runs parallel to objects: the k-th value goes to the k-th object.
  const char* values[] = {address, second, gateway};
  for (int k = 0; k < 3; ++k) {
    status = KivadmConfigSetObjectValue(context, kIpv6Group, objects[k], 0, values[k], 0);
    // Two results get a message here; any other failure just returns its status. The loop stops at
    // the first failure, with the objects before it already set.
    if (status == KIVADM_FAILED) {
      KivadmError(
          "Failed to set the object value. \nPossible reason may be that Local Configuration using "
          "KIVADM is disabled.");
    } else if (status == KIVADM_NOT_SUPPORTED) {
      KivadmError("This option is not supported on this type of OKIV.");
    }
    if (status != 0) return status;
  }
  KivadmPrint("Static IP configuration enabled and modified successfully");
  return 0;
}

}  // namespace

uint32_t KivadmSetniccfg(KivadmExecutionContext* context, int argc, char* argv[]) {
  // argc includes the command name, and setniccfg needs at least one option.
  if (argc <= 1) {
    KivadmError("%s", kSyntaxText);
    return KIVADM_INVALID_SYNTAX;
  }
  void** table = KivadmSetniccfgInit();
  // The table is given back on this and each later return, including after a parse error.
  if (arg_nullcheck(table) != 0) {
    KivadmSetniccfgUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  if (arg_parse(argc, argv, table) > 0) {
    KivadmError("%s", kSyntaxText);
    KivadmSetniccfgUninit(table);
    return KIVADM_INVALID_SYNTAX;
  }
  auto* d = static_cast<arg_lit*>(table[0]);
  auto* six = static_cast<arg_lit*>(table[1]);
  auto* o = static_cast<arg_lit*>(table[2]);
  auto* s = static_cast<arg_lit*>(table[3]);
  auto* texts = static_cast<arg_str*>(table[4]);
  // For -s6 with three texts this gives 4 + 16 + 8 + 64 = 92. On a modular controller 32 is added,
  // and the first rule then refuses the command.
  const uint32_t facts = (d->count ? NIC_D : 0) | (o->count ? NIC_O : 0) | (s->count ? NIC_S : 0) |
                         (texts->count ? NIC_POS : 0) | (six->count ? NIC_6 : 0) |
                         (KivadmConfigIsModular() != 0 ? NIC_MODULAR : 0) | (texts->count == 3 ? NIC_THREE_TEXTS : 0);
  // The first matching rule decides the message, so their order matters: -o with -s reports the -o
  // text, since that rule stands before the ones for -s. An address without -s gets as far as the
  // last rule.
  uint32_t status = KivadmCheckOptionRules(facts, kSetniccfgRules);
  if (status == 0) status = setniccfgRun(context, facts, texts);
  KivadmSetniccfgUninit(table);
  return status;
}

uint32_t KivadmSetniccfgHelp(KivadmExecutionContext* context) {
  (void)context;
  // The -d6 and -s6 forms are hidden on modular controllers, in step with the rule that refuses -6
  // there.
  const bool modular = KivadmConfigIsModular() != 0;
  KivadmPrint("setniccfg -- %s", "modify network configuration properties");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm setniccfg -d");
  if (!modular) KivadmPrint("kivadm setniccfg -d6");
  KivadmPrint("kivadm setniccfg -o");
  if (modular) {
    // The line break that sets off the option list sits on the last usage line, which is a
    // different line for each kind of controller.
    KivadmPrint("kivadm setniccfg -s <ipv4_address> <subnetmask> <ipv4_gateway>\n");
  } else {
    KivadmPrint("kivadm setniccfg -s <ipv4_address> <subnetmask> <ipv4_gateway>");
    KivadmPrint("kivadm setniccfg -s6 <ipv6_address> <prefix_length> <ipv6_gateway>\n");
  }
  KivadmPrint("-d  : enable DHCP");
  if (!modular) KivadmPrint("-d6 : enable DHCP6");
  KivadmPrint("-o  : enable/disable NIC");
  if (modular) {
    KivadmPrint("-s  : enable static IPv4 address and set parameters\n");
  } else {
    KivadmPrint("-s  : enable static IPv4 address and set parameters");
    KivadmPrint("-s6 : enable static IPv6 address and set parameters\n");
  }
  return 0;
}
