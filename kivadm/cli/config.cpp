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
#include "common/kivadmprint.h"
#include "common/strlib.h"
#include "common/tracelog.h"
#include "objects/provider/tapvol_providers.h"

namespace {

const char *const kSyntaxText = "The syntax of the command specified is not correct.";
const char *const kInvalidGroupText = "Invalid group name specified.";
const char *const kPrivilegeText = "Insufficient user privileges to perform operation.";
const char *const kDuplicateUserText = "The specified user already exists. Duplicate user names are not allowed.";

constexpr uint32_t OPT_F = 1;
constexpr uint32_t OPT_I = 2;
constexpr uint32_t OPT_G = 4;
constexpr uint32_t OPT_O = 8;
constexpr uint32_t OPT_P = 16;
constexpr uint32_t OPT_C = 32;

// The config command's -f option was given in this run (status 26 reads it).
bool g_fileOptionGiven = false;

bool fileMode(const KivadmExecutionContext *context) { return context->outputFile != nullptr; }

// Error text unless file mode leaves it out.
void reportUnlessFileMode(const KivadmExecutionContext *context, const char *text)
{
    if (!fileMode(context)) KivadmError("%s", text);
}

// Reads a rule's property: 0 and the boolean in *on, else 1 (reported).
int readRule(KivadmExecutionContext *context, const char *path, const char *property, uint16_t size, int *on)
{
    std::string value(size, '\0');
    CIM_STATUS status = context->clientInterface->GetProperty(context->session, path, property, size, &value[0]);
    if (status != 0) {
        KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
        return 1;
    }
    *on = StrToBoolean(value.c_str()) != 0;
    return 0;
}

bool is(const char *a, const char *b) { return StrEqualNoCase(a, b) != 0; }

// Object writes sent to the object manager in this process.
unsigned long g_writesSent = 0;

}  // namespace

unsigned long KivadmConfigWritesSent(void) { return g_writesSent; }

void KivadmConfigNoteFileOption(bool given) { g_fileOptionGiven = given; }

uint32_t KivadmConfigSetObjectValue(KivadmExecutionContext *context, const char *group, const char *object,
                                    uint16_t index, const char *value, int validateOnly)
{
    return KivadmConfigSetObjectValueEx(context, group, object, index, value, validateOnly, nullptr);
}

uint32_t KivadmConfigSetObjectValueEx(KivadmExecutionContext *context, const char *group, const char *object,
                                      uint16_t index, const char *value, int validateOnly, uint32_t *turnedToZero)
{
    if (turnedToZero != nullptr) *turnedToZero = 0;
    if (context == nullptr || value == nullptr) return KIVADM_INVALID_SYNTAX;
    const KivadmConfigGroupEntry *entry = KivadmConfigFindGroup(group);
    if (entry == nullptr) {
        KivadmError("%s", kInvalidGroupText);
        return KIVADM_INVALID_GROUP;
    }
    bool local = context->interfaceWord == KIVADM_INTERFACE_LOCAL;
    if (local && !KivadmConfigGroupKindTest(context, entry->supportMask)) return KIVADM_NOT_SUPPORTED;
    if (!KivadmConfigGroupMiddlewareTest(entry->supportMask)) {
        KivadmError("%s", kInvalidGroupText);
        return KIVADM_INVALID_GROUP;
    }
    const KivadmConfigMappingEntry *row = KivadmConfigFindObject(group, object);
    if (row == nullptr) {
        KivadmError("Invalid object name specified.");
        return KIVADM_INVALID_OBJECT;
    }
    uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
    if (local && !KivadmConfigObjectAccessible(mask, entry->supportMask, 1, KivadmConfigIsModular(), 1)) {
        return KIVADM_NOT_SUPPORTED;
    }
    bool indexed = entry->keyProperty != nullptr;
    if (!indexed && index >= 1 && index <= 0xFFFE) {
        KivadmError("The specified group is not indexed and does not support -i.");
        return KIVADM_INVALID_SYNTAX;
    }
    if (indexed && index == KIVADM_INDEX_NONE) {
        KivadmError("The indexed group specified requires -i <index>.");
        return KIVADM_INVALID_SYNTAX;
    }
    if (indexed) {
        uint16_t end = KivadmConfigIndexRangeEnd(entry);
        if (index == 0 || index > end) {
            KivadmError("Invalid index value. Only index values %d - %d are permitted.", 1, end);
            return KIVADM_INVALID_SYNTAX;
        }
    }
    const char *g = entry->groupName;
    const char *o = row->objectName;
    int on = 0;
    if (is(g, "cfgEmailAlert") && is(o, "cfgEmailAlertAddress") && value[0] == '@') {
        KivadmError("The Destination Email Address is invalid.");
        return KIVADM_INVALID_SYNTAX;
    }
    if (is(g, "cfgUserAdmin") && index == 1) {
        reportUnlessFileMode(context, "Modifying the user configuration at index 1 is not allowed.");
        return KIVADM_NOT_ALLOWED;
    }
    if (is(g, "cfgIpmiPef") && is(o, "cfgIpmiPefAction") && index >= 20 && index <= 22 && !fileMode(context)) {
        KivadmError("The specified object is READ ONLY for this index and cannot be modified");
        return KIVADM_ALREADY_REPORTED;
    }
    if (is(g, "cfgIPv6LanNetworking") &&
        (is(o, "cfgIPv6Address1") || is(o, "cfgIPv6Gateway") || is(o, "cfgIPv6PrefixLength"))) {
        if (readRule(context, "OEM_ORVO_IPv6LanNetworking", "AutoConfig", 40, &on) != 0) return KIVADM_FAILED;
        if (on) {
            reportUnlessFileMode(context,
                                 "The requested object is not allowed to be configured if Auto Config \nis enabled.");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgLanNetworking") && (is(o, "cfgNicIpAddress") || is(o, "cfgNicNetmask") || is(o, "cfgNicGateway"))) {
        if (readRule(context, "OEM_ORVO_NIC", "DhcpEnabled", KIVADM_VALUE_SIZE, &on) != 0) return KIVADM_FAILED;
        if (on) {
            reportUnlessFileMode(context, "The requested object is not allowed to be configured if DHCP \nis enabled.");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgLanNetworking") && (is(o, "cfgDNSServersFromDHCP") || is(o, "cfgDNSDomainNameFromDHCP")) &&
        StrEqual(value, "1")) {
        if (readRule(context, "OEM_ORVO_NIC", "DhcpEnabled", KIVADM_VALUE_SIZE, &on) != 0) return KIVADM_FAILED;
        if (!on) {
            reportUnlessFileMode(context,
                                 "DHCP is required to be enabled on the NIC before DHCP can be \nenabled for DNS "
                                 "server or domain name objects.");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgLanNetworking") && (is(o, "cfgDNSServer1") || is(o, "cfgDNSServer2"))) {
        if (readRule(context, "OEM_ORVO_DNS", "DhcpEnabled", KIVADM_VALUE_SIZE, &on) != 0) return KIVADM_FAILED;
        if (on) {
            reportUnlessFileMode(context,
                                 "The DNS server IP address is not allowed to be configured \nif DNS server DHCP "
                                 "(cfgDNSServersFromDHCP) is enabled.");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgLanNetworking") && is(o, "cfgDNSDomainName")) {
        if (readRule(context, "OEM_ORVO_DNS", "DomainNameDhcp", KIVADM_VALUE_SIZE, &on) != 0) return KIVADM_FAILED;
        if (on) {
            reportUnlessFileMode(context,
                                 "The DNS domain name is not allowed to be configured if \ndomain name DHCP "
                                 "(cfgDNSDomainNameFromDHCP) is enabled.");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgIpmiPef") && is(o, "cfgIpmiPefAction")) {
        char path[64];
        KivadmConfigObjectPath(path, sizeof path, "OEM_ORVO_PEF", "FilterIndex", index);
        if (readRule(context, path, "FilterKeyValue", KIVADM_VALUE_SIZE, &on) != 0) return KIVADM_FAILED;
    }
    if (is(g, "cfgIPv6LanNetworking") && (is(o, "cfgIPv6DNSServer1") || is(o, "cfgIPv6DNSServer2"))) {
        if (readRule(context, "OEM_ORVO_IPv6LanNetworking", "AutoDns", KIVADM_VALUE_SIZE, &on) != 0) {
            return KIVADM_FAILED;
        }
        if (on) {
            reportUnlessFileMode(context,
                                 "The IPv6 DNS Server IP address is not allowed to be configured if\n IPv6 DNS Server "
                                 "DHCP (cfgIPv6DNSServersFromDHCP6) is enabled");
            return KIVADM_NOT_ALLOWED;
        }
    }
    if (is(g, "cfgSensorRedundancy") && is(o, "cfgSensorRedundancyPolicy")) {
        // Never written: a file passes it over, the command line is told so.
        return fileMode(context) ? 0u : static_cast<uint32_t>(KIVADM_NOT_SUPPORTED);
    }
    char path[256];
    KivadmConfigObjectPath(path, sizeof path, row->className, indexed ? entry->indexProperty : nullptr, index);
    if (context->clientInterface->GetPropertyQualifier(row->className, row->propertyName, "Read") != nullptr) {
        if (file_flag == 1) return 0;
        KivadmError("The specified object is READ ONLY and cannot be modified.");
        return KIVADM_INVALID_SYNTAX;
    }
    if (validateOnly) {
        CIM_STATUS status = context->clientInterface->ValidateProperty(row->className, row->propertyName, value);
        switch (status) {
        case 0:
            return 0;
        case 2:
            reportUnlessFileMode(context, kPrivilegeText);
            return KIVADM_NO_PRIVILEGE;
        case 4:
            return KIVADM_INVALID_OBJECT;
        default:
            if (status == 11 && is(o, "cfgUserAdminUserName")) {
                reportUnlessFileMode(context, kDuplicateUserText);
                return KIVADM_DUPLICATE;
            }
            TraceLogMessage(16, "validation of %s.%s refused, status %u\n", g, o, status);
            return KIVADM_INVALID_SYNTAX;
        }
    }
    // While a file is applied the SD card and partition writes answer 0 even
    // when the card refuses them; the refusal they keep marks the key as not applied.
    MeTapvolTakeFileModeRefusal();
    ++g_writesSent;
    CIM_STATUS status = context->clientInterface->SetProperty(context->session, path, row->propertyName, value);
    const uint32_t refusedWord = MeTapvolTakeFileModeRefusal();
    if (status == 0 && refusedWord != 0) {
        TraceLogMessage(16, "write of %s.%s refused by the SD card, status word 0x%08x\n", g, o, refusedWord);
        if (turnedToZero != nullptr) *turnedToZero = KIVADM_FAILED;
        return 0;
    }
    if (status == 1000) return KIVADM_ALREADY_REPORTED;
    if (status == 2) {
        KivadmError("%s", kPrivilegeText);
        return KIVADM_NO_PRIVILEGE;
    }
    if (status == 7 && StrEqual(row->className, "OEM_ORVO_User") && !StrEqual(row->propertyName, "UserName") &&
        !fileMode(context)) {
        KivadmError("The specified value is not allowed to be configured if the user name \nor password is blank.");
        return KIVADM_NOT_ALLOWED;
    }
    if (status == 1 && is(o, "cfgServerFirstBootDevice")) {
        KivadmError("Failed to set the object value.");
        return KIVADM_ALREADY_REPORTED;
    }
    if (status == 0) return 0;
    if (status == 1 && (is(o, "cfgSerialSshEnable") || is(o, "cfgSerialTelnetEnable") ||
                        is(o, "cfgSerialConsoleEnable") || is(o, "cfgIpmiLanEnable"))) {
        KivadmPrint("The specified object value cannot be configured if local configuration is disabled or smart "
                    "card logon is enabled. If smart card logon is enabled, serial, SSH, telnet and IPMIoverLAN is "
                    "disabled by force and cannot be enabled.");
        return KIVADM_FAILED;
    }
    if (status == 4) {
        KivadmError("The specified object value is not valid.");
        return KIVADM_INVALID_SYNTAX;
    }
    if (status == 6) {
        if (static_cast<uint16_t>(index - 1u) <= 253) {
            KivadmError("The specified object at index %u does not exist.", index);
        } else {
            KivadmError("The specified object is not recognized by Nokiv.");
        }
        return KIVADM_NOT_FOUND;
    }
    if (status == 11) {
        if (is(o, "cfgUserAdminUserName")) {
            reportUnlessFileMode(context, kDuplicateUserText);
        } else {
            KivadmError("Another object exists with the specified value. Duplicate values are\nnot allowed for the "
                        "requested object.");
        }
        return KIVADM_DUPLICATE;
    }
    if (status == 26) {
        if (g_fileOptionGiven) {
            if (turnedToZero != nullptr) *turnedToZero = status;
            return 0;
        }
        KivadmError("Unable to perform the requested operation. Make sure SD card is inserted.");
        return KIVADM_NOT_FOUND;
    }
    if (status == 507) {
        KivadmError("Resource currently in use by another process. Please retry again later.");
        return KIVADM_IN_USE;
    }
    if (is(g, "cfgUserAdmin") && fileMode(context)) {
        if (turnedToZero != nullptr) *turnedToZero = status;
        return 0;
    }
    TRACE_ERROR("write of %s.%s failed, status %u\n", g, o, status);
    return KIVADM_FAILED;
}

void **KivadmConfigInit(void)
{
    void **table = new void *[8];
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

void KivadmConfigUninit(void **table)
{
    if (table == nullptr) return;
    arg_freetable(table, 8);
    delete[] table;
}

KIVADM_HANDLER(KivadmConfig)
{
    if (context == nullptr || argv == nullptr) {
        TRACE_ASSERT();
        return KIVADM_INVALID_SYNTAX;
    }
    void **table = KivadmConfigInit();
    if (arg_nullcheck(table) != 0) {
        TRACE_ASSERT();
        KivadmConfigUninit(table);
        return KIVADM_INVALID_SYNTAX;
    }
    if ((context->privilegeMask & 2u) == 0) {
        KivadmError("%s", kPrivilegeText);
        KivadmConfigUninit(table);
        return KIVADM_NO_PRIVILEGE;
    }
    // A negative value would read as an option: take its sign off for the parser.
    bool minusRemoved = false;
    for (int n = 1; n < argc; ++n) {
        char *a = argv[n];
        if (a != nullptr && a[0] == '-' && StrIsNumeric(a) && a[1] != '\0' &&
            !(argv[n - 1] != nullptr && strncmp(argv[n - 1], "-i", 2) == 0)) {
            memmove(a, a + 1, strlen(a));
            minusRemoved = true;
            break;
        }
    }
    auto *f = static_cast<arg_str *>(table[0]);
    auto *g = static_cast<arg_str *>(table[1]);
    auto *o = static_cast<arg_str *>(table[2]);
    auto *i = static_cast<arg_int *>(table[3]);
    auto *p = static_cast<arg_lit *>(table[4]);
    auto *c = static_cast<arg_lit *>(table[5]);
    auto *v = static_cast<arg_str *>(table[6]);
    if (arg_parse(argc, argv, table) > 0) {
        KivadmError("%s", kSyntaxText);
        KivadmConfigUninit(table);
        return KIVADM_INVALID_SYNTAX;
    }
    uint32_t word = (f->count ? OPT_F : 0) | (i->count ? OPT_I : 0) | (g->count ? OPT_G : 0) |
                    (o->count ? OPT_O : 0) | (p->count ? OPT_P : 0) | (c->count ? OPT_C : 0);
    uint16_t index = KIVADM_INDEX_NONE;
    if (i->count) index = i->ival[0] >= 1 && i->ival[0] <= 65535 ? static_cast<uint16_t>(i->ival[0])
                                                                  : KIVADM_INDEX_INVALID;
    std::string value;
    bool haveValue = v->count > 0;
    if (haveValue) {
        value = v->sval[0];
        if (minusRemoved && value[0] != '-') {
            if (value.size() > 254) {
                KivadmConfigUninit(table);
                return KIVADM_INVALID_SYNTAX;
            }
            value = "-" + value;
        }
    }
    KivadmConfigNoteFileOption((word & OPT_F) != 0);
    uint32_t status;
    if (word == 0) {
        KivadmError("No options were specified. The subcommand requires options to be used.");
        status = KIVADM_INVALID_SYNTAX;
    } else if (word & OPT_G) {
        if (word & (OPT_F | OPT_P)) {
            KivadmError("Invalid syntax. The -g option is only valid with -o, -i, and -c.");
            status = KIVADM_INVALID_SYNTAX;
        } else if (!(word & OPT_O)) {
            KivadmError("Invalid syntax. The -g option requires -o to also be specified.");
            status = KIVADM_INVALID_SYNTAX;
        } else if (!haveValue) {
            KivadmError("Invalid syntax. An object value must be specified.");
            status = KIVADM_INVALID_SYNTAX;
        } else {
            bool validate = (word & OPT_C) != 0;
            status = KivadmConfigSetObjectValue(context, g->sval[0], o->sval[0], index, value.c_str(), validate);
            if (status == 0) {
                if (validate) {
                    KivadmPrint("Object value is valid");
                } else if (StrEqualNoCase(o->sval[0], "cfgKivTuneLocalServerVideo") && value == "0") {
                    KivadmPrint("If the local server video is turned ON it will take 15 seconds to turn OFF");
                } else {
                    KivadmPrint("Object value modified successfully");
                }
            } else if (status == KIVADM_FAILED) {
                KivadmError("Failed to set the object value. \nPossible reason may be that Local Configuration "
                            "using KIVADM is disabled.");
            } else if (status == KIVADM_NOT_SUPPORTED) {
                KivadmError("This option is not supported on this type of OKIV.");
            }
        }
    } else if (word & OPT_F) {
        if (word & (OPT_I | OPT_O)) {
            KivadmError("Invalid syntax. The -f option is only valid with -p and -c.");
            status = KIVADM_INVALID_SYNTAX;
        } else if (context->interfaceWord & (8u | 16u | 32u)) {
            KivadmPrint("The specified option is not supported with the interface being used.");
            status = KIVADM_NOT_SUPPORTED;
        } else {
            status = KivadmConfigFromFile(context, f->sval[0], word);
        }
    } else if (word & OPT_C) {
        KivadmError("Invalid syntax. The -c option is only valid with -f or -g.");
        status = KIVADM_INVALID_SYNTAX;
    } else if (word & OPT_P) {
        KivadmError("Invalid syntax. The -p option is only valid with -f.");
        status = KIVADM_INVALID_SYNTAX;
    } else if (word & OPT_I) {
        KivadmError("Invalid syntax. The -i option is only valid with -g and -o.");
        status = KIVADM_INVALID_SYNTAX;
    } else {
        status = KIVADM_INVALID_SYNTAX;
    }
    KivadmConfigNoteFileOption(false);
    KivadmConfigUninit(table);
    return status;
}

KIVADM_HELP(KivadmConfigHelp)
{
    (void)context;
    static const char *const kHyphens =
        "-------------------------------------------------------------------------------";
    static const char *const lines[] = {
        "",
        nullptr,  // the command line
        "\nUsage:\n",
        " kivadm config -g <group> -o <object> <value>",
        " kivadm config -g <group> -o <object> -i <index> <value>",
        " kivadm config -f <filename> [-c] [-p]",
        "", kHyphens, "",
        "Valid Options:\n",
        " -g    : specifies the configuration group the object belongs to",
        " -o    : specifies the configuration object to configure",
        " -i    : index of indexed group (used with -g and -o)",
        " value : indicates value to set to configuration object",
        " -c    : perform validation but do not configure",
        " -p    : remove passwords from configuration file",
        " -f    : filename to use as configuration source",
        "", kHyphens, "",
        "Usage Examples:\n",
        "- Configure a single property of a group:",
        "  kivadm config -g cfgSerial -o cfgSerialBaudRate\n",
        "- Modify a user password:",
        "  kivadm config -g cfgUserAdmin -o cfgUserAdminPassword -i 3 updatedcode",
        "- Configure a KIV from a configuration file: \n",
        "  kivadm config -f config.txt",
        "", kHyphens, "",
    };
    for (const char *line : lines) {
        if (line == nullptr) {
            KivadmPrint("config -- %s", "modify KIV configuration properties");
        } else {
            KivadmPrint("%s", line);
        }
    }
    return 0;
}
