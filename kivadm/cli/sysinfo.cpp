// getsysinfo, getsystag, getkivtime, getssninfo and closessn, and the help
// texts of the network diagnostics the local interface does not run.
#include <argtable2.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cli/kivadmconfig.h"
#include "cli/localcmd.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "ipmi/table/ipmi_kind.h"
#include "objects/nvpair.h"

namespace {

// Answers the information commands, from system details to sessions, by reading properties or
// calling methods of the controller through the shared helpers. The system report is driven by
// tables: a section lists rows of label, class and property, and KivadmShowSysinfo walks the
// sections whose bit is selected, reading one value per row into a text of limited size. The
// session commands send name=value lists, so user names are checked before they are put in one.
// Failures of the call and of the method are judged apart, and a lack of rights has its own exit
// code.
struct SysinfoItem {
  const char* label;
  const char* className;
  const char* property;
};

// A section is printed when its bit is in the mask given to KivadmShowSysinfo, and its items run
// up to the row with a null label.
struct SysinfoSection {
  const char* title;
  const SysinfoItem* items;
  uint32_t bit;
};

// The order of the rows is the order of the printed lines. The closing row of nulls ends the walk,
// so new rows go before it.
const SysinfoItem sysinfoKivTable[] = {
    {"KIV Date/Time", "OEM_ORVO_KIV", "KivTime"},
    {"Firmware Version", "OEM_ORVO_KIV", "FirmwareVersion"},
    {"Firmware Build", "OEM_ORVO_KIV", "BuildVersion"},
    {"Last Firmware Update", "OEM_ORVO_KIV", "FirmwareUpdated"},
    {"Hardware Version", "OEM_ORVO_KIV", "HardwareVersion"},
    {"MAC Address", "OEM_ORVO_NIC", "MacAddress"},
    {nullptr, nullptr, nullptr},
};

const SysinfoItem sysinfoIPv46Table[] = {
    {"Register DNS KIV Name", "OEM_ORVO_DNS", "Enabled"},
    {"DNS KIV Name", "OEM_ORVO_DNS", "KivName"},
    {"Current DNS Domain", "OEM_ORVO_DNS", "DomainName"},
    {"Domain Name from DHCP", "OEM_ORVO_DNS", "DomainNameDhcp"},
    {nullptr, nullptr, nullptr},
};

// DhcpEnabled appears twice on purpose: on the NIC class it concerns the address, on the DNS class
// the servers.
const SysinfoItem sysinfoIPv4Table[] = {
    {"Enabled", "OEM_ORVO_NIC", "IPv4Enabled"},
    {"Current IP Address", "OEM_ORVO_NIC", "IpAddress"},
    {"Current IP Gateway", "OEM_ORVO_NIC", "Gateway"},
    {"Current IP Netmask", "OEM_ORVO_NIC", "SubnetMask"},
    {"DHCP Enabled", "OEM_ORVO_NIC", "DhcpEnabled"},
    {"Current DNS Server 1", "OEM_ORVO_DNS", "Server1"},
    {"Current DNS Server 2", "OEM_ORVO_DNS", "Server2"},
    {"DNS Servers from DHCP", "OEM_ORVO_DNS", "DhcpEnabled"},
    {nullptr, nullptr, nullptr},
};

#define KIV_IPV6 "OEM_ORVO_IPv6LanNetworking"
// Expands to two rows, an address and its prefix length, with the braces between them inside the
// macro. For 2 they read ExtendedAddress2 and ExtAddr2PrefixLength. The prefix row has to come
// second, because the report takes it from the row after the address.
#define KIV_IPV6_EXTENDED(n)                                      \
  {"Current IP Address " #n, KIV_IPV6, "ExtendedAddress" #n}, {   \
    "Prefix Length IP " #n, KIV_IPV6, "ExtAddr" #n "PrefixLength" \
  }

// The rows after Gateway, LinkLocalAddress and the extended addresses are folded into the line
// before them and get no line of their own. Moving or inserting a row there would attach the wrong
// value.
const SysinfoItem sysinfoIPv6Table[] = {
    {"Enabled", KIV_IPV6, "Enabled"},
    {"Current IP Address 1", KIV_IPV6, "Address"},
    {"Current IP Gateway", KIV_IPV6, "Gateway"},
    {"Prefix Length", KIV_IPV6, "PrefixLen"},
    {"Autoconfig", KIV_IPV6, "AutoConfig"},
    {"Link Local IP Address", KIV_IPV6, "LinkLocalAddress"},
    {"Link Location Prefix Length", KIV_IPV6, "LinkLocalPrefixLength"},
    KIV_IPV6_EXTENDED(2),
    KIV_IPV6_EXTENDED(3),
    KIV_IPV6_EXTENDED(4),
    KIV_IPV6_EXTENDED(5),
    KIV_IPV6_EXTENDED(6),
    KIV_IPV6_EXTENDED(7),
    KIV_IPV6_EXTENDED(8),
    KIV_IPV6_EXTENDED(9),
    KIV_IPV6_EXTENDED(10),
    KIV_IPV6_EXTENDED(11),
    KIV_IPV6_EXTENDED(12),
    KIV_IPV6_EXTENDED(13),
    KIV_IPV6_EXTENDED(14),
    KIV_IPV6_EXTENDED(15),
    {"DNS Servers from DHCPv6", KIV_IPV6, "AutoDns"},
    {"Current DNS Server 1", KIV_IPV6, "DnsServer1"},
    {"Current DNS Server 2", KIV_IPV6, "DnsServer2"},
    {nullptr, nullptr, nullptr},
};

// The BMC row is found by its label and left out for some controller kinds, so renaming the label
// means changing the test in KivadmShowSysinfo as well.
const SysinfoItem sysinfoSystemTable[] = {
    {"System Model", "OEM_ORVO_System", "Description"},
    {"System Revision", "OEM_ORVO_System", "SystemRevision"},
    {"System BIOS Version", "OEM_ORVO_System", "BiosVersion"},
    {"BMC Firmware Version", "OEM_ORVO_BMC", "FirmwareVersion"},
    {"System Tag", "OEM_ORVO_System", "SystemTag"},
    {"Numeric Tag Code", "OEM_ORVO_System", "NumericTagCode"},
    {"Host Name", "OEM_ORVO_System", "HostName"},
    {"OS Name", "OEM_ORVO_System", "OSName"},
    {"Power Status", "OEM_ORVO_System", "PowerStatus"},
    {nullptr, nullptr, nullptr},
};

// The two countdown properties get " seconds" added by name when the report is built.
const SysinfoItem sysinfoWatchdogTable[] = {
    {"Recovery Action", "OEM_ORVO_Watchdog", "RecoveryAction"},
    {"Present countdown value", "OEM_ORVO_Watchdog", "PresentCountdown"},
    {"Initial countdown value", "OEM_ORVO_Watchdog", "InitialCountdown"},
    {nullptr, nullptr, nullptr},
};

// The blanks before iSCSI indent it under the Ethernet line of the same NIC. Repeated labels do no
// harm, as the label serves for display here.
const SysinfoItem sysinfoMacTable[] = {
    {"NIC1 Ethernet", "OEM_ORVO_System", "Eth1Mac"},
    {"        iSCSI", "OEM_ORVO_System", "iSCSI1"},
    {"NIC2 Ethernet", "OEM_ORVO_System", "Eth2Mac"},
    {"        iSCSI", "OEM_ORVO_System", "iSCSI2"},
    {"NIC3 Ethernet", "OEM_ORVO_System", "Eth3Mac"},
    {"        iSCSI", "OEM_ORVO_System", "iSCSI3"},
    {"NIC4 Ethernet", "OEM_ORVO_System", "Eth4Mac"},
    {"        iSCSI", "OEM_ORVO_System", "iSCSI4"},
    {nullptr, nullptr, nullptr},
};

// The array order sets the order of the report; the bits do not follow it. Together they make
// 0x7F, the default selection, so a new section also needs its bit added there.
const SysinfoSection sysinfoTable[] = {
    {"KIV Information", sysinfoKivTable, 0x01},
    {"Common settings", sysinfoIPv46Table, 0x20},
    {"IPv4 settings", sysinfoIPv4Table, 0x08},
    {"IPv6 settings", sysinfoIPv6Table, 0x10},
    {"System Information", sysinfoSystemTable, 0x02},
    {"Watchdog Information", sysinfoWatchdogTable, 0x04},
    {"Embedded NIC MAC Addresses", sysinfoMacTable, 0x40},
};

// Limits the report in both places: while the text grows and when it is copied for printing.
constexpr size_t kReportSize = 4096;

// Whether the row's value is shown with the next row's value as its prefix
// length.
bool takesPrefix(const SysinfoItem& item) {
  // The class is tested too, because the IPv4 table has a Gateway of its own. Without the test the
  // subnet mask after it would be swallowed as a prefix length.
  if (StrEqual(item.className, KIV_IPV6) && StrEqual(item.property, "Gateway")) return true;
  if (StrEqual(item.property, "LinkLocalAddress")) return true;
  const char* p = item.property;
  // The fixed part is 15 characters long, and what follows has to be a whole number from 2 to 15.
  // ExtendedAddress12 passes; a name with no number or with letters after it does not.
  if (strncmp(p, "ExtendedAddress", 15) != 0) return false;
  char* end = nullptr;
  long n = strtol(p + 15, &end, 10);
  return end != p + 15 && *end == '\0' && n >= 2 && n <= 15;
}

// A failed read still gives a line in the report, while a denied one ends the section, so the two
// are kept apart.
enum ReadResult { READ_OK, READ_FAILED, READ_DENIED };

ReadResult readItem(KivadmExecutionContext* context, const SysinfoItem& item, std::string* value) {
  char buffer[1024];
  memset(buffer, 0, sizeof buffer);
  CIM_STATUS status = KivadmGetProperty(context, item.className, item.property, sizeof buffer, buffer);
  // Leaves the value alone and prints nothing; the caller gives the message.
  if (status == CIM_STATUS_ACCESS_DENIED) return READ_DENIED;
  if (status != 0) {
    TRACE_ERROR("GetProperty FAILED - %s->%s, CIM_STATUS = %u\n", item.className, item.property, status);
    *value = "<UNKNOWN>";
    return READ_FAILED;
  }
  // Forces an end in case the text filled the whole buffer.
  buffer[sizeof buffer - 1] = '\0';
  *value = buffer;
  return READ_OK;
}

}  // namespace

uint32_t KivadmShowSysinfo(KivadmExecutionContext* context, uint32_t sections, int unlabelled) {
  // Taken before the first property is read, so a lack of memory is reported without any calls
  // made. The nothrow form is what makes the null test below work.
  std::unique_ptr<char[]> report(new (std::nothrow) char[kReportSize]());
  if (!report) {
    KivadmError("%s", KIVADM_ALLOC_TEXT);
    return KIVADM_NO_MEMORY;
  }
  std::string text;
  uint32_t kind = getSpecificKivType();
  // On these three kinds the BMC firmware row is skipped.
  const bool hideBmc = kind == 1 || kind == 2 || kind == 4;
  uint32_t status = 0;
  for (const SysinfoSection& section : sysinfoTable) {
    if ((section.bit & sections) == 0) continue;
    // The heading adds 3 characters in the labelled form and 4 in the other, so 6 covers both. A
    // title that does not fit ends the whole report.
    if (text.size() + strlen(section.title) + 6 > kReportSize) break;
    if (unlabelled) {
      text += "\"" + std::string(section.title) + ":\" ";
    } else {
      text += "\n" + std::string(section.title) + ":\n";
    }
    for (const SysinfoItem* item = section.items; item->label != nullptr; ++item) {
      // Keeps the address row, because item may move on to the prefix row below while the label
      // has to stay that of the address.
      const SysinfoItem* shown = item;
      if (hideBmc && StrEqual(item->label, "BMC Firmware Version")) continue;
      std::string value;
      ReadResult read = readItem(context, *item, &value);
      // A failed row is noted in the status and the loop goes on, so one unreadable property does
      // not cost the rest of the report.
      if (read == READ_FAILED) status = KIVADM_FAILED;
      // Taken even when the address could not be read, so that its prefix row is still used up and
      // not printed alone. The label test keeps the walk from stepping onto the closing row.
      if (read != READ_DENIED && takesPrefix(*item) && item[1].label != nullptr) {
        ++item;
        std::string prefix;
        ReadResult second = readItem(context, *item, &prefix);
        if (second == READ_FAILED) status = KIVADM_FAILED;
        if (second == READ_DENIED) read = READ_DENIED;
        // The prefix is joined only for an address that the configuration helper accepts, giving
        // the address, a slash and then 64, for example. Otherwise it is dropped.
        if (read != READ_DENIED && KivadmConfigAddressShowsPrefix(value.c_str())) value += "/" + prefix;
      }
      // The break leaves this section only; the outer loop continues with the next one.
      if (read == READ_DENIED) {
        KivadmError("%s", KIVADM_PRIVILEGE_TEXT);
        status = KIVADM_NO_PRIVILEGE;
        break;
      }
      // The labelled line adds 27 characters around the value: 23 for the label, 3 for the equals
      // sign with its blanks, and the line break. A value that does not fit ends its section, and
      // a later section may still find room.
      if (text.size() + value.size() + 30 > kReportSize) break;
      if (StrEqual(item->property, "InitialCountdown") || StrEqual(item->property, "PresentCountdown")) {
        value += " seconds";
      }
      // A single value has at most 1023 characters, which leaves room for the label; snprintf cuts
      // anything longer.
      char line[1200];
      if (unlabelled) {
        snprintf(line, sizeof line, "\"%s\" ", value.c_str());
      } else {
        snprintf(line, sizeof line, "%-23s = %s\n", shown->label, value.c_str());
      }
      text += line;
    }
  }
  // Copies at most 4095 characters and the terminator, whatever was added after the size checks.
  snprintf(report.get(), kReportSize, "%s", text.c_str());
  if (report[0] != '\0') KivadmPrint("%s", report.get());
  TRACE_DEBUG("getsysinfo status %u\n", status);
  return status;
}

uint32_t KivadmGetsysinfo(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(9);
  // The first seven entries stand in the order of the bits array below, which is read with the
  // same index. -A at 7 and the end entry at 8 select no section.
  table.set(0, arg_lit0("d", nullptr, nullptr));
  table.set(1, arg_lit0("c", nullptr, nullptr));
  table.set(2, arg_lit0("4", nullptr, nullptr));
  table.set(3, arg_lit0("6", nullptr, nullptr));
  table.set(4, arg_lit0("r", nullptr, nullptr));
  table.set(5, arg_lit0("w", nullptr, nullptr));
  table.set(6, arg_lit0("s", nullptr, nullptr));
  table.set(7, arg_lit0("A", nullptr, nullptr));
  table.set(8, arg_end(20));
  // Tested before parsing, since arg_parse needs a complete table.
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (table.parse(argc, argv) > 0) return KivadmSyntaxError();
  // One selection mask per option, by table index: -d and -r both choose the KIV section, and -s
  // chooses system information together with the MAC addresses. With -4 and -w the mask becomes
  // 0x08 | 0x04 = 0x0C.
  static const uint32_t bits[] = {0x01, 0x20, 0x08, 0x10, 0x01, 0x04, 0x02 | 0x40};
  uint32_t sections = 0;
  for (size_t k = 0; k < sizeof bits / sizeof bits[0]; ++k) {
    if (table.at<arg_lit>(k)->count > 0) sections |= bits[k];
  }
  // Without a section option the whole report is shown; -A alone changes just its form.
  if (sections == 0) sections = 0x7F;
  return KivadmShowSysinfo(context, sections, table.at<arg_lit>(7)->count > 0 ? 1 : 0);
}

uint32_t KivadmGetsysinfoHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("getsysinfo", "display general KIV and system information",
                         {
                             "kivadm getsysinfo [-d] [-c] [-4] [-6] [-s] [-w] [-A]\n",
                             "-d : show KIV information",
                             "-c : show Common settings",
                             "-4 : show IPv4 settings",
                             "-6 : show IPv6 settings",
                             "-s : show system information",
                             "-w : show watchdog information",
                             "-A : do not show headers or labels\n",
                         });
}

uint32_t KivadmGetsystag(KivadmExecutionContext* context, int argc, char* argv[]) {
  // A refusal has already printed or traced its reason, so its code is simply passed on.
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  char tag[64];
  memset(tag, 0, sizeof tag);
  CIM_STATUS status = KivadmGetProperty(context, "OEM_ORVO_System", "SystemTag", sizeof tag, tag);
  if (status != 0) {
    TRACE_ERROR("GetProperty FAILED - %s->%s, CIM_STATUS = %d\n", "OEM_ORVO_System", "SystemTag",
                static_cast<int>(status));
    return KIVADM_FAILED;
  }
  tag[sizeof tag - 1] = '\0';
  // An empty tag is a valid answer and gets its own sentence with exit code 0.
  if (tag[0] != '\0') {
    KivadmPrint("%s", tag);
  } else {
    KivadmPrint("The system tag is not currently populated.");
  }
  return 0;
}

uint32_t KivadmGetsystagHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("getsystag", "display system tag information", {"kivadm getsystag\n"});
}

uint32_t KivadmGetkivtime(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(3);
  // Accepted by the parser so that it can be refused below with its own message and not as a
  // general syntax error.
  table.set(0, arg_lit0("u", nullptr, nullptr));
  table.set(1, arg_lit0("d", nullptr, nullptr));
  table.set(2, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (table.parse(argc, argv) > 0) return KivadmSyntaxError();
  if (table.at<arg_lit>(0)->count > 0) {
    KivadmError("The -u option is not supported on the current KIV configuration.");
    return KIVADM_INVALID_SYNTAX;
  }
  char buffer[255];
  memset(buffer, 0, sizeof buffer);
  uint32_t methodStatus = 0;
  // With -d the format is named in the argument list; without it null is passed, meaning no list,
  // and the provider's default format applies.
  const char* arguments = table.at<arg_lit>(1)->count > 0 ? "Format=YYYYMMDDHHMMSS" : nullptr;
  CIM_STATUS status =
      KivadmInvoke(context, "OEM_ORVO_KIV", "GetKivTime", arguments, sizeof buffer, buffer, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // The time is used only when the call and the method both report 0. A denied call was handled
  // before this point, so that it keeps its own exit code.
  if (status != 0 || methodStatus != 0) {
    TRACE_ERROR("InvokeMethod failed for GetKivTime operation, status = %u, kivstatus = %u\n", status, methodStatus);
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  // The method's text is not relied on to end inside the buffer.
  buffer[sizeof buffer - 1] = '\0';
  KivadmPrint("%s", buffer);
  return 0;
}

uint32_t KivadmGetkivtimeHelp(KivadmExecutionContext* context) {
  (void)context;
  // Written out line by line because the rulers and examples do not fit the shape KivadmShortHelp
  // prints.
  KivadmPrint("%s", "");
  KivadmPrint("getkivtime -- %s", "display the current KIV time");
  KivadmPrint("\nUsage:\n");
  KivadmPrint(" kivadm getkivtime");
  KivadmPrint(" kivadm getkivtime -d");
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  KivadmPrint("Valid Options:");
  KivadmPrint("%s", "");
  KivadmPrint(" -d : display time in YYYYMMDDHHMMSS format");
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  KivadmPrint("Usage Examples:");
  KivadmPrint("%s", "");
  KivadmPrint("- Display KIV time in default format:\n");
  KivadmPrint("  kivadm getkivtime\n");
  KivadmPrint("- Display KIV time in YYYYMMDDHHMMSS format:\n");
  KivadmPrint("  kivadm getkivtime -d\n");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  return 0;
}

namespace {

// The session row: six 41-byte texts.
constexpr size_t kRowSize = 246;
// Field n starts at n * 41, so the session ID, field 5, starts at byte 205, and six fields fill
// the 246 bytes of a row.
constexpr size_t kFieldSize = 41;
// Sets the size of the row buffer, 32 * 246 = 7872 bytes, and is also the capacity named to the
// provider; the two have to stay equal.
constexpr uint32_t kMaxSessions = 32;
enum { FIELD_USER = 0, FIELD_TYPE = 1, FIELD_ADDRESS = 2, FIELD_LOGIN = 3, FIELD_ID = 5 };

std::string rowField(const char* row, int field) {
  const char* start = row + field * kFieldSize;
  // Reads at most 40 characters, so a field that fills its 41 bytes does not run on into the next
  // one.
  return std::string(start, strnlen(start, kFieldSize - 1));
}

}  // namespace

uint32_t KivadmGetssninfo(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(3);
  table.set(0, arg_str0("u", nullptr, nullptr, "display session info associated with a user"));
  table.set(1, arg_lit0("A", nullptr, "do not display headers/labels"));
  table.set(2, arg_end(20));
  if (context == nullptr || argv == nullptr || !table.built()) {
    TRACE_ASSERT();
    return KIVADM_FAILED;
  }
  if (table.parse(argc, argv) > 0) {
    KivadmError("%s", KIVADM_SYNTAX_TEXT);
    return KIVADM_FAILED;
  }
  auto* u = table.at<arg_str>(0);
  // sval[0] is used only when the option was given; null stands for all users from here on.
  const char* user = u->count > 0 ? u->sval[0] : nullptr;
  const bool bare = table.at<arg_lit>(1)->count > 0;
  // This bound keeps the argument text whole: the fixed part takes 24 characters, and 24 + 255 + 1
  // = 280 fits into 300.
  if (user != nullptr && strlen(user) > 255) {
    KivadmError("Specified user name is too long.");
    return KIVADM_FAILED;
  }
  // A comma or equals sign in the name would be read as a further pair of the argument list.
  if (user != nullptr && !KivadmIsListValue(user)) {
    KivadmError("%s", KIVADM_SYNTAX_TEXT);
    return KIVADM_FAILED;
  }
  // Zeroed, so a row the provider did not write reads as empty fields.
  std::unique_ptr<char[]> rows(new (std::nothrow) char[kMaxSessions * kRowSize]());
  if (!rows) {
    KivadmError("%s", KIVADM_ALLOC_TEXT);
    return KIVADM_FAILED;
  }
  // The rows travel beside the arguments; the capacity is named so the
  // provider can check it against the buffer it is given.
  char arguments[300];
  if (user != nullptr) {
    snprintf(arguments, sizeof arguments, "NumSessions=%u,UserName=%s", kMaxSessions, user);
  } else {
    snprintf(arguments, sizeof arguments, "NumSessions=%u", kMaxSessions);
  }
  char reply[512];
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvokeBuffers(context, "OEM_ORVO_KIV", "GetSessionInfo", arguments, reply, sizeof reply,
                                          rows.get(), kMaxSessions * kRowSize, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // -1 stands for no usable answer. A failed call, a missing pair and a count that is too large
  // all keep or set it, and one message below serves them all.
  long count = -1;
  if (status == 0 && methodStatus == 0) {
    char value[32];
    if (NvPairListGetValue(reply, "NumSessions", sizeof value, value) == 0) {
      // The cast folds a negative answer into a large one: "-1" becomes 65535, which the next test
      // turns away.
      count = static_cast<uint16_t>(strtol(value, nullptr, 10));
    }
    // The loop below trusts count, so a number above 32 would make it read past the end of the
    // rows.
    if (count > static_cast<long>(kMaxSessions)) {
      TRACE_ERROR("GetSessionInfo answered %ld sessions for %u rows\n", count, kMaxSessions);
      count = -1;
    }
  } else {
    TRACE_ERROR("GetSessionInfo failed, status = %u, method status = %u\n", status, methodStatus);
  }
  if (count < 0) {
    KivadmError("Unable to get session info from the KIV.");
    return KIVADM_FAILED;
  }
  // No sessions is an ordinary result with exit code 0; the text depends on whether a user was
  // named.
  if (count == 0) {
    KivadmPrint(user != nullptr ? "No active sessions currently exist for the specified user."
                                : "No active sessions currently exist.");
    return 0;
  }
  if (!bare) {
    // The column widths have to match those of the row format in the loop.
    KivadmPrint("%-5s %-17s %-16s %-16s %-19s", "SSNID", "Type", "User", "IP Address", "Login Date/Time");
    KivadmPrint("%s", std::string(75, '-').c_str());
  }
  for (long k = 0; k < count; ++k) {
    const char* row = rows.get() + k * kRowSize;
    // The columns are not in the order of the row: the ID is printed first but stored last.
    std::string id = rowField(row, FIELD_ID);
    std::string type = rowField(row, FIELD_TYPE);
    std::string name = rowField(row, FIELD_USER);
    std::string address = rowField(row, FIELD_ADDRESS);
    std::string login = rowField(row, FIELD_LOGIN);
    // Each text is quoted, so that values with blanks in them, or empty ones, can still be told
    // apart.
    if (bare) {
      KivadmPrint("\"%s\" \"%s\" \"%s\" \"%s\" \"%s\"", id.c_str(), type.c_str(), name.c_str(), address.c_str(),
                  login.c_str());
    } else {
      KivadmPrint("%-5s %-17s %-16s %-16s %-19s", id.c_str(), type.c_str(), name.c_str(), address.c_str(),
                  login.c_str());
    }
  }
  return 0;
}

uint32_t KivadmGetssninfoHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("getssninfo", "display session information",
                         {
                             "kivadm getssninfo [-u] [-A]\n",
                             "-u : show only sessions associated with a specific user",
                             "-A : do not show headers or labels\n",
                         });
}

uint32_t KivadmClosessn(KivadmExecutionContext* context, int argc, char* argv[]) {
  KivadmOptionTable table(4);
  // Taken as text and not as a number, so that the check below sees each character the user typed.
  table.set(0, arg_str0("i", nullptr, "value", nullptr));
  table.set(1, arg_str0("u", nullptr, "WORD", nullptr));
  table.set(2, arg_lit0("a", nullptr, nullptr));
  table.set(3, arg_end(20));
  if (context == nullptr || argv == nullptr || !table.built()) {
    TRACE_ASSERT();
    return KIVADM_FAILED;
  }
  if (table.parse(argc, argv) > 0) {
    KivadmError("%s", KIVADM_SYNTAX_TEXT);
    return KIVADM_FAILED;
  }
  auto* i = table.at<arg_str>(0);
  auto* u = table.at<arg_str>(1);
  const bool all = table.at<arg_lit>(2)->count > 0;
  // The comparisons count as 0 or 1, so the sum is the number of different options given: -i with
  // -u makes 2 and is refused.
  if ((i->count > 0) + (u->count > 0) + (all ? 1 : 0) > 1) {
    KivadmError("More than one option is not allowed with this command.");
    return KIVADM_FAILED;
  }
  // The arguments fit the method's 32-byte text.
  char arguments[32] = "";
  long id = 0;
  if (i->count > 0) {
    // A whole decimal number of a real session: 0 and 65535 and up would
    // name no session or every session.
    const char* text = i->sval[0];
    char* end = nullptr;
    errno = 0;
    // strtol would accept leading blanks and a sign, so the first character has to be a digit. If
    // it is not, end stays null and the test below refuses the text.
    id = (text[0] >= '0' && text[0] <= '9') ? strtol(text, &end, 10) : 0;
    // "12x" fails because end stops at the x, and a number too large for long sets errno, which is
    // why errno is cleared beforehand.
    if (end == nullptr || *end != '\0' || errno != 0 || id < 1 || id > 65534) {
      KivadmError("Invalid Session ID.");
      return KIVADM_FAILED;
    }
    snprintf(arguments, sizeof arguments, "SessionID=%ld", id);
  } else if (u->count > 0) {
    const char* user = u->sval[0];
    if (!KivadmIsListValue(user)) {
      KivadmError("%s", KIVADM_SYNTAX_TEXT);
      return KIVADM_FAILED;
    }
    // "User=" takes 5 of the 32 bytes and the terminator one, so names of up to 26 characters fit.
    // A longer one is refused and not cut, since the shortened name could belong to another user.
    int n = snprintf(arguments, sizeof arguments, "User=%s", user);
    if (n < 0 || static_cast<size_t>(n) >= sizeof arguments) {
      KivadmError("%s", KIVADM_SYNTAX_TEXT);
      return KIVADM_FAILED;
    }
  } else if (all) {
    snprintf(arguments, sizeof arguments, "All=%d", 1);
  }
  char output[32];
  memset(output, 0, sizeof output);
  uint32_t methodStatus = 0;
  CIM_STATUS status =
      KivadmInvoke(context, "OEM_ORVO_KIV", "CloseSsn", arguments, sizeof output, output, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  // A failed call is told apart from a method that ran and refused, which has its own message
  // below.
  if (status != 0) {
    TRACE_ERROR("Error Code = %d\n", static_cast<int>(status));
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_FAILED;
  }
  if (methodStatus != 0) {
    KivadmPrint("ERROR: Session %d close failed", static_cast<int>(id));
    return KIVADM_FAILED;
  }
  // Follows the same order of tests as the building of the arguments, so the message matches what
  // was sent.
  if (i->count > 0) {
    KivadmPrint("Session %d closed successfully", static_cast<int>(id));
  } else if (u->count > 0) {
    KivadmPrint("Session(s) of user \"%s\" closed successfully", u->sval[0]);
  } else {
    KivadmPrint("All sessions closed successfully");
  }
  return 0;
}

uint32_t KivadmClosessnHelp(KivadmExecutionContext* context) {
  (void)context;
  // An item holding a single blank prints as an empty-looking line between the examples.
  return KivadmShortHelp("closessn", "close a session",
                         {
                             "kivadm closessn -i <session ID>",
                             "kivadm closessn -a",
                             "kivadm closessn -u <username>",
                             "NOTE: Session executing this command can not be closed.\n",
                             "Usage Examples: ",
                             "=================================",
                             " ",
                             "- Close session 1234.",
                             "    kivadm closessn -i 1234",
                             " ",
                             "- Close all sessions for user root.",
                             "    kivadm closessn -u root",
                             " ",
                             "- Close all sessions.",
                             "    kivadm closessn -a",
                         });
}

// This and the three functions after it just print usage texts. They do not touch the context, so
// it may be null.
uint32_t KivadmIfconfigHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("ifconfig", "display network interface information", {"kivadm ifconfig\n"});
}

uint32_t KivadmNetstatHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("netstat", "display routing table and network statistics", {"kivadm netstat\n"});
}

uint32_t KivadmArpHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("arp", "display the networking ARP table", {"kivadm arp\n"});
}

uint32_t KivadmPingHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("ping", "send ICMP echo packets on the network",
                         {
                             "kivadm ping <ipaddress>\n",
                             "ipaddress : the IP address of the remote endpoint to ping\n",
                         });
}
