// getconfig: shows the controller's configuration in groups and objects, one
// object, the group of a named user, the group list, or writes every group to
// a configuration file that config -f applies again.
#include <argtable2.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/kivadmcommands.h"
#include "cli/kivadmconfig.h"
#include "common/kivadmprint.h"
#include "common/progressline.h"
#include "common/strlib.h"
#include "common/tracelog.h"
#include "common/wholefile.h"
#include "ipmi/kivmw.h"
#include "objects/nvpair.h"
#include "objects/omprovider.h"

namespace {

const char *const kSyntaxText = "The syntax of the command specified is not correct.";
const char *const kInvalidGroupText = "Invalid group name specified.";
const char *const kInvalidObjectText = "Invalid object name specified.";
const char *const kNeedsIndexText = "The indexed group specified requires -i <index>.";
const char *const kNotIndexedText = "The specified group is not indexed and does not support -i.";
const char *const kRangeFormat = "Invalid index value. Only index values %d - %d are permitted.";
const char *const kNotSupportedText = "The specified option is not supported with the interface being used.";
const char *const kPrivilegeText = "Insufficient user privileges to perform operation.";
const char *const kGetFailedText = "Failed to get object value.";

constexpr uint32_t OPT_G = 1;
constexpr uint32_t OPT_I = 2;
constexpr uint32_t OPT_F = 4;
constexpr uint32_t OPT_U = 8;
constexpr uint32_t OPT_H = 16;
constexpr uint32_t OPT_O = 32;
constexpr uint32_t OPT_V = 64;

// Values the file writer left out because the reader would not give them back.
int g_unsavedValues = 0;

CIM_STATUS readProperty(KivadmExecutionContext *context, const char *path, const char *property, char *buffer,
                        uint16_t size)
{
    memset(buffer, 0, size);
    return context->clientInterface->GetProperty(context->session, path, property, size, buffer);
}

int hasQualifier(KivadmExecutionContext *context, const char *className, const char *property, const char *name)
{
    return context->clientInterface->GetPropertyQualifier(className, property, name) != nullptr;
}

bool isPairedAddress(const char *property)
{
    if (StrEqual(property, "LinkLocalAddress")) return true;
    if (strncmp(property, "ExtendedAddress", 15) != 0) return false;
    const char *n = property + 15;
    if (!StrIsNumeric(n) || *n == '-' || *n == '0') return false;
    long v = strtol(n, nullptr, 10);
    return v >= 2 && v <= 15;
}

// Whether a saved value of the row can be written back: the PCIe allocation
// is written through the controller's command middleware; without it the
// display shows a placeholder that no write takes, so a save leaves it out.
bool savedValueApplies(const KivadmConfigMappingEntry *row)
{
    if (!StrEqual(row->objectName, "cfgServerPowerPCIeAllocation") || KivMwCheckAvail() == 0) return true;
    TRACE_DEBUG("%s.%s needs the command middleware; left out of the file\n", row->groupName, row->objectName);
    return false;
}

// One line of a group: to the file in file mode, else printed.
void emitLine(KivadmExecutionContext *context, const std::string &line)
{
    if (context->outputFile != nullptr) {
        fputs(line.c_str(), context->outputFile);
        fputc('\n', context->outputFile);
    } else {
        KivadmPrint("%s", line.c_str());
    }
}

// Path of one object addressed by name (index checked against the table's
// maximum): 0, or the status after its message.
uint32_t singleObjectPath(const KivadmConfigGroupEntry *entry, const KivadmConfigMappingEntry *row, uint16_t index,
                          char *path, size_t size)
{
    if (entry->keyProperty == nullptr) {
        if (index != 0) {
            KivadmError("%s", kNotIndexedText);
            return KIVADM_NOT_INDEXED;
        }
        KivadmConfigObjectPath(path, size, row->className, nullptr, 0);
        return 0;
    }
    if (index == 0) {
        KivadmError("%s", kNeedsIndexText);
        return KIVADM_INVALID_SYNTAX;
    }
    if (index > entry->maxIndex) {
        KivadmError(kRangeFormat, 1, entry->maxIndex);
        return KIVADM_INVALID_SYNTAX;
    }
    KivadmConfigObjectPath(path, size, row->className, entry->indexProperty, index);
    return 0;
}

}  // namespace

uint32_t KivadmGetConfigGetPropertyDescriptor(KivadmExecutionContext *context, const char *className,
                                              const char *property, const char *value, char *buffer,
                                              uint32_t size)
{
    if (context == nullptr || className == nullptr || property == nullptr || value == nullptr ||
        buffer == nullptr || size < KIVADM_DESCRIPTION_SIZE) {
        return 2;
    }
    memset(buffer, 0, size);
    PropertyDescriptor *descriptor = context->clientInterface->GetPropertyDescriptor(className, property);
    if (descriptor == nullptr) return 1;
    if (descriptor->type == 10) {
        snprintf(buffer, size, "%s", StrToBoolean(value) != 0 ? "TRUE" : "FALSE");
        return 0;
    }
    PropertyQualifier *map = context->clientInterface->GetPropertyQualifier(className, property, "ValueMap");
    if (map == nullptr || map->value == nullptr) return 1;
    char item[64];
    uint16_t position = 0;
    for (;; ++position) {
        if (NvPairListGetName(map->value, position, sizeof item, item) != 0 || item[0] == '\0') return 1;
        if (StrEqualNoCase(item, value)) break;
        if (position == 0xFFFF) return 1;
    }
    PropertyQualifier *values = context->clientInterface->GetPropertyQualifier(className, property, "Values");
    if (values == nullptr || values->value == nullptr) return 1;
    if (NvPairListGetName(values->value, position, sizeof item, item) != 0 || item[0] == '\0') return 1;
    snprintf(buffer, size, "%s", item);
    return 0;
}

uint32_t KivadmGetConfigDisplayGroup(KivadmExecutionContext *context, const char *group, uint16_t index, int verbose)
{
    const KivadmConfigGroupEntry *entry = KivadmConfigFindGroup(group);
    if (entry == nullptr) {
        KivadmError("%s", kInvalidGroupText);
        return KIVADM_INVALID_GROUP;
    }
    if (!KivadmConfigGroupKindTest(context, entry->supportMask)) return KIVADM_NOT_SUPPORTED;
    if (!KivadmConfigGroupMiddlewareTest(entry->supportMask)) {
        KivadmError("%s", kInvalidGroupText);
        return KIVADM_INVALID_GROUP;
    }
    const KivadmConfigMappingEntry *row = KivadmConfigFirstRow(entry->groupName, 1);
    if (row == nullptr) {
        KivadmError("%s", kInvalidObjectText);
        return KIVADM_INVALID_OBJECT;
    }
    bool indexed = entry->keyProperty != nullptr;
    if (indexed && index == 0) {
        KivadmError("%s", kNeedsIndexText);
        return KIVADM_INVALID_SYNTAX;
    }
    if (!indexed && index != 0) {
        KivadmError("%s", kNotIndexedText);
        return KIVADM_INVALID_SYNTAX;
    }
    char indexedPath[256] = "";
    if (indexed) {
        uint16_t end = KivadmConfigIndexRangeEnd(entry);
        if (index > end) {
            KivadmError(kRangeFormat, 1, end);
            return KIVADM_INVALID_SYNTAX;
        }
        if (StrEqual(entry->groupName, "cfgTapvolPartition")) {
            char path[256];
            char probe[KIVADM_PROBE_SIZE];
            KivadmConfigObjectPath(path, sizeof path, "OEM_ORVO_TapvolPartition", "TapvolPartitionIndex", index);
            // The refusal ("Partition does not exist.", "SD card not initialized.") is printed: no such object.
            if (readProperty(context, path, "TapvolPartitionSize", probe, sizeof probe) == 1000) {
                return KIVADM_NOT_FOUND;
            }
        }
        KivadmConfigObjectPath(indexedPath, sizeof indexedPath, row->className, entry->indexProperty, index);
    }
    int modular = KivadmConfigIsModular();
    std::string value(KIVADM_VALUE_SIZE, '\0');
    for (; row->groupName != nullptr && StrEqual(row->groupName, entry->groupName); ++row) {
        uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
        if (mask == KIVADM_CFG_MASK_HIDDEN) continue;
        if (StrEqual(entry->groupName, "cfgTapvolSD")) {
            char probe[KIVADM_PROBE_SIZE];
            if (readProperty(context, "OEM_ORVO_TapvolSD", "TapvolSDAvailableSize", probe, sizeof probe) == 1000) {
                return KIVADM_NOT_FOUND;
            }
        }
        if (hasQualifier(context, row->className, row->propertyName, "Write")) {
            emitLine(context, std::string("# ") + row->objectName + "=******** (Write-Only)");
            continue;
        }
        if (!KivadmConfigObjectListed(mask, modular, context->interfaceWord)) continue;
        if (context->outputFile != nullptr && !savedValueApplies(row)) continue;
        const char *path = indexed ? indexedPath : row->className;
        CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
        if (status == 1000) return KIVADM_ALREADY_REPORTED;
        if (status == 2 || status == 7) continue;
        if (status == 6) {
            if (indexed && context->outputFile != nullptr) {
                // The file writer leaves an entry the controller does not have out of the save.
                TRACE_DEBUG("%s index %u does not exist; left out of the file\n", entry->groupName, index);
                return KIVADM_NOT_FOUND;
            }
            if (indexed) {
                KivadmError("The specified object at index %u does not exist.", index);
            } else {
                KivadmError("The specified object is not recognized by Nokiv.");
            }
            return KIVADM_NOT_FOUND;
        }
        if (status != 0) {
            TRACE_ERROR("read of %s.%s failed, status %u\n", entry->groupName, row->objectName, status);
            KivadmError("%s", kGetFailedText);
            return KIVADM_FAILED;
        }
        std::string text(value.c_str());
        const KivadmConfigMappingEntry *shown = row;
        if (isPairedAddress(row->propertyName) && row[1].groupName != nullptr &&
            StrEqual(row[1].groupName, entry->groupName)) {
            std::string prefix(KIVADM_VALUE_SIZE, '\0');
            readProperty(context, path, row[1].propertyName, &prefix[0], KIVADM_VALUE_SIZE);
            if (KivadmConfigAddressShowsPrefix(text.c_str())) text += "/" + std::string(prefix.c_str());
            ++row;  // the prefix row is consumed
        }
        bool readOnly = hasQualifier(context, shown->className, shown->propertyName, "Read");
        std::string line = std::string(readOnly ? "# " : "") + shown->objectName + "=" + text;
        if (context->outputFile != nullptr) {
            if (text.find_first_of(";\r\n") != std::string::npos) {
                // The reader would cut this value; never save it silently.
                KivadmError("The value of object %s in group %s holds ';' or a line end and was not saved.",
                            shown->objectName, entry->groupName);
                ++g_unsavedValues;
                continue;
            }
            emitLine(context, line);
            continue;
        }
        if (verbose) {
            char description[KIVADM_DESCRIPTION_SIZE];
            if (KivadmGetConfigGetPropertyDescriptor(context, shown->className, shown->propertyName, text.c_str(),
                                                     description, sizeof description) == 0 &&
                description[0] != '\0') {
                line += std::string(" (") + description + ")";
            }
        }
        emitLine(context, line);
    }
    return 0;
}

uint32_t KivadmGetConfigDisplayObject(KivadmExecutionContext *context, const char *group, const char *object,
                                      uint16_t index, int labelled)
{
    const KivadmConfigGroupEntry *entry = KivadmConfigFindGroup(group);
    if (entry == nullptr || !KivadmConfigGroupMiddlewareTest(entry->supportMask)) {
        KivadmError("%s", kInvalidGroupText);
        return KIVADM_INVALID_GROUP;
    }
    const KivadmConfigMappingEntry *row = KivadmConfigFindObject(group, object);
    if (row == nullptr) {
        KivadmPrint("%s", kInvalidObjectText);
        return KIVADM_INVALID_OBJECT;
    }
    char path[256];
    uint32_t pathStatus = singleObjectPath(entry, row, index, path, sizeof path);
    if (pathStatus != 0) return pathStatus;
    uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
    if (!KivadmConfigObjectAccessible(mask, entry->supportMask, 0, KivadmConfigIsModular(), context->interfaceWord)) {
        KivadmError("%s", kNotSupportedText);
        return KIVADM_NOT_SUPPORTED;
    }
    std::string value(KIVADM_VALUE_SIZE, '\0');
    CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
    if (status == 2) {
        KivadmError("%s", kPrivilegeText);
        return KIVADM_NO_PRIVILEGE;
    }
    if (status == 7) {
        KivadmError("%s", kNotSupportedText);
        return 0;
    }
    if (status == 1000) return KIVADM_ALREADY_REPORTED;
    if (status != 0) {
        KivadmError("%s", kGetFailedText);
        return KIVADM_FAILED;
    }
    if (!labelled) {
        KivadmPrint("%s", value.c_str());
        return 0;
    }
    const char *name = row->objectName;
    const char *label = nullptr;
    const char *prefixObject = nullptr;
    char labelBuffer[32];
    char prefixBuffer[40];
    if (StrEqual(name, "cfgIPv6Enable")) {
        KivadmPrint("%s", "");
        KivadmPrint("IPv6 settings:");
        label = "IPv6 Enabled";
    } else if (StrEqual(name, "cfgIPv6AutoConfig")) {
        label = "DHCP6 Enabled";
    } else if (StrEqual(name, "cfgIPv6Address1")) {
        label = "IP Address 1";
    } else if (StrEqual(name, "cfgIPv6PrefixLength")) {
        label = "Prefix Length";
    } else if (StrEqual(name, "cfgIPv6LinkLocalAddress")) {
        label = "Link Local Address";
        prefixObject = "cfgIPv6LinkLocationPrefixLength";
    } else if (StrEqual(name, "cfgIPv6Gateway")) {
        label = "Gateway";
    } else if (strncmp(name, "cfgIPv6Address", 14) == 0 && StrIsNumeric(name + 14) && name[14] != '-') {
        long n = strtol(name + 14, nullptr, 10);
        if (n >= 2 && n <= 15) {
            snprintf(labelBuffer, sizeof labelBuffer, "IP Address %ld", n);
            snprintf(prefixBuffer, sizeof prefixBuffer, "cfgIPv6PrefixLength%ld", n);
            label = labelBuffer;
            prefixObject = prefixBuffer;
        }
    }
    if (label == nullptr) return 0;
    if (prefixObject == nullptr) {
        KivadmPrint("%-18s = %s", label, value.c_str());
        return 0;
    }
    std::string prefix(KIVADM_VALUE_SIZE, '\0');
    const char *prefixProperty = KivadmGetConfigGetPropertyName(entry->groupName, prefixObject);
    if (prefixProperty != nullptr) readProperty(context, path, prefixProperty, &prefix[0], KIVADM_VALUE_SIZE);
    if (!KivadmConfigAddressShowsPrefix(value.c_str())) {
        KivadmPrint("%-18s = %s", label, value.c_str());
    } else {
        KivadmPrint("%-18s = %s/%s", label, value.c_str(), prefix.c_str());
    }
    return 0;
}

uint32_t KivadmGetConfigDisplayUserInfo(KivadmExecutionContext *context, const char *user, int verbose)
{
    if (user == nullptr || *user == '\0') return KIVADM_INVALID_SYNTAX;
    std::string value(KIVADM_VALUE_SIZE, '\0');
    for (unsigned i = 1; i <= 16; ++i) {
        char path[64];
        KivadmConfigObjectPath(path, sizeof path, "OEM_ORVO_User", "UserID", i);
        CIM_STATUS status = readProperty(context, path, "UserName", &value[0], KIVADM_VALUE_SIZE);
        if (status == 2) {
            KivadmError("%s", kPrivilegeText);
            return KIVADM_NO_PRIVILEGE;
        }
        if (status != 0) {
            KivadmError("%s", kGetFailedText);
            return KIVADM_FAILED;
        }
        if (StrEqual(value.c_str(), user)) {
            return KivadmGetConfigDisplayGroup(context, "cfgUserAdmin", static_cast<uint16_t>(i), verbose);
        }
    }
    KivadmError("The specified user does not exist.");
    return KIVADM_NOT_FOUND;
}

uint32_t KivadmGetConfigDisplayGroupList(KivadmExecutionContext *context)
{
    uint32_t result = 0;
    const char *last = nullptr;
    for (const KivadmConfigMappingEntry *row = kivadmConfigMappingTable; row->groupName != nullptr; ++row) {
        if (last != nullptr && StrEqual(last, row->groupName)) continue;
        last = row->groupName;
        if (strlen(row->groupName) >= KIVADM_GROUP_NAME_LIMIT) {
            result = 1;
            continue;
        }
        uint16_t mask = KivadmGetGroupSupportMask(row->groupName);
        if (!KivadmConfigGroupMiddlewareTest(mask) || !KivadmConfigGroupKindTest(context, mask)) continue;
        KivadmPrint("%s", row->groupName);
    }
    return result;
}

namespace {

// The key probe of an indexed entry: 0 read (value in buffer), else the status.
CIM_STATUS probeKey(KivadmExecutionContext *context, const char *group, uint16_t index, char *buffer, uint16_t size,
                    const char **emptyValue)
{
    const char *className = KivadmObjTableGetClassNameFromGroupName(group);
    const char *key = KivadmGetConfigGetKeyName(group);
    const char *indexProperty = KivadmGetConfigGetIndexName(group);
    *emptyValue = KivadmGetConfigGetEmptyValue(group);
    if (className == nullptr || key == nullptr || indexProperty == nullptr || *emptyValue == nullptr) {
        TRACE_ASSERT();
        return CIM_STATUS_FAILED;
    }
    char path[256];
    KivadmConfigObjectPath(path, sizeof path, className, indexProperty, index);
    return readProperty(context, path, key, buffer, size);
}

bool leavesOutUnusedEntries(const char *group)
{
    return StrEqual(group, "cfgUserAdmin") || StrEqual(group, "cfgIpmiPet") || StrEqual(group, "cfgEmailAlert");
}

}  // namespace

uint32_t KivadmGetConfigIsEmptyGroup(KivadmExecutionContext *context, const char *group, uint16_t index)
{
    if (index == 0 || context == nullptr) return 0;
    char value[KIVADM_PROBE_SIZE];
    const char *emptyValue = nullptr;
    if (probeKey(context, group, index, value, sizeof value, &emptyValue) != 0) return 0;
    return StrEqual(value, emptyValue) && leavesOutUnusedEntries(group) ? 1 : 0;
}

uint32_t KivadmGetconfigToFile(KivadmExecutionContext *context, const char *path, const char *groupFilter)
{
    char name[255] = "";
    char version[255] = "";
    // The controller's name and firmware version, through the controller class.
    if (readProperty(context, "OEM_ORVO_KIV", "Name", name, sizeof name) != 0) name[0] = '\0';
    if (readProperty(context, "OEM_ORVO_KIV", "FirmwareVersion", version, sizeof version) != 0) version[0] = '\0';
    bool oldFirmware = StrEqual(name, "Nokiv") && StrEqual(version, "02.10");

    // The old file stays as it is until every group was saved.
    WholeFileWriter saved;
    if (path == nullptr || !saved.open(path)) {
        KivadmError("Unable to open file %s for writing", path != nullptr ? path : "");
        return KIVADM_FAILED;
    }
    FILE *file = saved.stream();
    context->outputFile = file;
    g_unsavedValues = 0;
    uint32_t result = 0;
    uint32_t lastStatus = 0;
    bool stop = false;
    const char *last = nullptr;
    for (const KivadmConfigMappingEntry *row = kivadmConfigMappingTable; row->groupName != nullptr && !stop; ++row) {
        if (last != nullptr && StrEqual(last, row->groupName)) continue;
        last = row->groupName;
        const char *group = row->groupName;
        const KivadmConfigGroupEntry *entry = KivadmConfigFindGroup(group);
        if (entry == nullptr || strlen(group) >= KIVADM_GROUP_NAME_LIMIT) continue;
        if (!KivadmConfigGroupMiddlewareTest(entry->supportMask)) continue;
        if (oldFirmware && (StrEqual(group, "cfgLDAP") || StrEqual(group, "cfgLdapRoleGroup") ||
                            StrEqual(group, "cfgSensorRedundancy"))) {
            continue;
        }
        unsigned first = 0;
        unsigned end = 0;
        if (entry->keyProperty != nullptr) {
            first = 1;
            end = StrEqual(group, "cfgIpmiPef") && StrEqual(name, "Nokiv") ? 9 : entry->maxIndex;
            // Indexes above the range this controller kind admits are left out like unused ones.
            unsigned kindEnd = KivadmConfigIndexRangeEnd(entry);
            if (end > kindEnd) {
                TRACE_DEBUG("%s indexes %u-%u lie above this controller's range; left out of the file\n", group,
                            kindEnd + 1, end);
                end = kindEnd;
            }
        }
        for (unsigned i = first; i <= end && !stop; ++i) {
            if (groupFilter != nullptr && !StrEqualNoCase(groupFilter, group)) continue;
            if (context->interfaceWord == KIVADM_INTERFACE_LOCAL &&
                !KivadmConfigGroupKindTest(context, entry->supportMask)) {
                continue;
            }
            KivadmConfigClearProgress();
            KivadmProgressShow("[%s]", group);
            file_flag_getconfig = 1;
            char probe[KIVADM_PROBE_SIZE];
            CIM_STATUS status = 0;
            bool skip = false;
            if (StrEqual(group, "cfgTapvolPartition")) {
                char probePath[64];
                KivadmConfigObjectPath(probePath, sizeof probePath, "OEM_ORVO_TapvolPartition", "TapvolPartitionIndex",
                                       i);
                skip = readProperty(context, probePath, "TapvolPartitionSize", probe, sizeof probe) == 1000;
            } else if (StrEqual(group, "cfgTapvolSD")) {
                skip = readProperty(context, "OEM_ORVO_TapvolSD", "TapvolSDSize", probe, sizeof probe) == 1000;
            } else if (i != 0) {
                const char *emptyValue = nullptr;
                const char *keyProperty = StrEqual(group, "cfgUserAdmin") ? "UserName" : entry->keyProperty;
                if (StrEqual(group, "cfgUserAdmin")) {
                    char userPath[64];
                    KivadmConfigObjectPath(userPath, sizeof userPath, "OEM_ORVO_User", "UserID", i);
                    status = readProperty(context, userPath, keyProperty, probe, sizeof probe);
                    skip = status == 0 && probe[0] == '\0';
                } else {
                    status = probeKey(context, group, static_cast<uint16_t>(i), probe, sizeof probe, &emptyValue);
                    skip = status == 0 && StrEqual(probe, emptyValue) && leavesOutUnusedEntries(group);
                }
                if (status != 0 && leavesOutUnusedEntries(group)) {
                    // A failed probe is no proof of an unused entry.
                    KivadmConfigClearProgress();
                    KivadmError("Unable to read the entry at index %u of group %s.", i, group);
                    lastStatus = KIVADM_FAILED;
                    if (result == 0) result = KIVADM_FAILED;
                    stop = true;
                    break;
                }
            }
            if (skip) continue;
            // The section is gathered first: an entry the controller turns out
            // not to have leaves no partial section behind.
            char *sectionText = nullptr;
            size_t sectionSize = 0;
            FILE *section = open_memstream(&sectionText, &sectionSize);
            if (section == nullptr) {
                KivadmConfigClearProgress();
                KivadmError("Unable to write file %s", path);
                lastStatus = KIVADM_FAILED;
                if (result == 0) result = KIVADM_FAILED;
                stop = true;
                break;
            }
            context->outputFile = section;
            lastStatus = KivadmGetConfigDisplayGroup(context, group, static_cast<uint16_t>(i), 0);
            context->outputFile = file;
            bool gathered = fclose(section) == 0;
            if (i != 0 && lastStatus == KIVADM_NOT_FOUND) {
                lastStatus = 0;
            } else if (!gathered) {
                KivadmConfigClearProgress();
                KivadmError("Unable to write file %s", path);
                lastStatus = KIVADM_FAILED;
            } else {
                fprintf(file, "[%s]\n", group);
                fwrite(sectionText, 1, sectionSize, file);
                fputc('\n', file);
            }
            free(sectionText);
            if (lastStatus != 0 && result == 0) result = lastStatus;
        }
        if (lastStatus != 0 && lastStatus != KIVADM_NOT_SUPPORTED) stop = true;
    }
    context->outputFile = nullptr;
    if (g_unsavedValues != 0 && result == 0) result = KIVADM_FAILED;
    if (result == 0 && !saved.commit()) {
        KivadmError("Unable to write file %s", path);
        result = KIVADM_FAILED;
    }
    saved.abandon();
    if (result == 0) {
        KivadmConfigClearProgress();
        KivadmPrint("KIV configuration saved to file successfully");
    }
    file_flag_getconfig = 0;
    return result;
}

uint32_t KivadmGetConfigIPAddress(KivadmExecutionContext *context, const char *group, const char *object,
                                  uint16_t index)
{
    const KivadmConfigGroupEntry *entry = KivadmConfigFindGroup(group);
    if (entry == nullptr) {
        KivadmError("%s", kInvalidGroupText);
        return 0;
    }
    const KivadmConfigMappingEntry *row = KivadmConfigFindObject(group, object);
    if (row == nullptr) {
        KivadmPrint("%s", kInvalidObjectText);
        return 0;
    }
    char path[256];
    if (singleObjectPath(entry, row, index, path, sizeof path) != 0) return 0;
    uint16_t mask = static_cast<uint16_t>(row->supportMask & 0xFFFFu);
    if (context->interfaceWord == KIVADM_INTERFACE_LOCAL &&
        !(KivadmConfigIsModular() ? (mask & KIVADM_CFG_MASK_MODULAR) != 0 : mask != KIVADM_CFG_MASK_MODULAR)) {
        KivadmError("%s", kNotSupportedText);
        return 0;
    }
    std::string value(KIVADM_VALUE_SIZE, '\0');
    CIM_STATUS status = readProperty(context, path, row->propertyName, &value[0], KIVADM_VALUE_SIZE);
    if (status == 2) {
        KivadmError("%s", kPrivilegeText);
        return 0;
    }
    if (status == 7) {
        KivadmError("%s", kNotSupportedText);
        return 0;
    }
    if (status != 0) {
        KivadmError("%s", kGetFailedText);
        return 0;
    }
    // An empty address is as unset as "::".
    return KivadmConfigAddressShowsPrefix(value.c_str()) ? 0 : 1;
}

// Option table of getconfig, in its fixed order.
void **KivadmGetconfigInit(void)
{
    void **table = new void *[8];
    table[0] = arg_str0("f", nullptr, "file", nullptr);
    table[1] = arg_str0("g", nullptr, "group", nullptr);
    table[2] = arg_str0("o", nullptr, "object", nullptr);
    table[3] = arg_int0("i", nullptr, "index", nullptr);
    table[4] = arg_str0("u", nullptr, "user", nullptr);
    table[5] = arg_lit0("h", nullptr, nullptr);
    table[6] = arg_lit0("v", nullptr, nullptr);
    table[7] = arg_end(20);
    return table;
}

void KivadmGetconfigUninit(void **table)
{
    if (table == nullptr) return;
    arg_freetable(table, 8);
    delete[] table;
}

KIVADM_HANDLER(KivadmGetconfig)
{
    if (argc <= 1) {
        KivadmError("%s", kSyntaxText);
        return KIVADM_INVALID_SYNTAX;
    }
    void **table = KivadmGetconfigInit();
    if (arg_nullcheck(table) != 0) {
        KivadmGetconfigUninit(table);
        return KIVADM_INVALID_SYNTAX;
    }
    auto *f = static_cast<arg_str *>(table[0]);
    auto *g = static_cast<arg_str *>(table[1]);
    auto *o = static_cast<arg_str *>(table[2]);
    auto *i = static_cast<arg_int *>(table[3]);
    auto *u = static_cast<arg_str *>(table[4]);
    auto *h = static_cast<arg_lit *>(table[5]);
    auto *v = static_cast<arg_lit *>(table[6]);
    if (arg_parse(argc, argv, table) > 0) {
        KivadmError("%s", kSyntaxText);
        KivadmGetconfigUninit(table);
        return KIVADM_INVALID_SYNTAX;
    }
    uint32_t word = (g->count ? OPT_G : 0) | (i->count ? OPT_I : 0) | (f->count ? OPT_F : 0) |
                    (u->count ? OPT_U : 0) | (h->count ? OPT_H : 0) | (o->count ? OPT_O : 0) |
                    (v->count ? OPT_V : 0);
    uint16_t index = 0;
    if (i->count) index = i->ival[0] >= 1 && i->ival[0] <= 65535 ? static_cast<uint16_t>(i->ival[0])
                                                                  : KIVADM_INDEX_INVALID;
    uint32_t status;
    if (word & OPT_U) {
        if (word != OPT_U) {
            KivadmError("Invalid syntax. The -u option is not valid with any other options.");
            status = KIVADM_INVALID_SYNTAX;
        } else {
            status = KivadmGetConfigDisplayUserInfo(context, u->sval[0], 0);
        }
    } else if (word & OPT_H) {
        if (word != OPT_H) {
            KivadmError("Invalid syntax. The -h option is not valid with any other options.");
            status = KIVADM_INVALID_SYNTAX;
        } else {
            status = KivadmGetConfigDisplayGroupList(context);
        }
    } else if (word & OPT_F) {
        if (word & (OPT_I | OPT_U)) {
            KivadmError("Invalid syntax. The -f is not valid with the option specified.");
            status = KIVADM_INVALID_SYNTAX;
        } else if (context->interfaceWord & (8u | 16u | 32u)) {
            KivadmPrint("%s", kNotSupportedText);
            status = KIVADM_NOT_SUPPORTED;
        } else {
            status = KivadmGetconfigToFile(context, f->sval[0], g->count ? g->sval[0] : nullptr);
        }
    } else if ((word & OPT_G) && !(word & OPT_O)) {
        status = KivadmGetConfigDisplayGroup(context, g->sval[0], index, (word & OPT_V) != 0);
    } else if (word & OPT_O) {
        if (word & OPT_G) {
            status = KivadmGetConfigDisplayObject(context, g->sval[0], o->sval[0], index, 0);
        } else {
            KivadmError("The -o option requires that -g also be specified.");
            status = KIVADM_INVALID_SYNTAX;
        }
    } else {
        status = 0;
    }
    KivadmGetconfigUninit(table);
    return status;
}

KIVADM_HELP(KivadmGetconfigHelp)
{
    (void)context;
    static const char *const kHyphens =
        "-------------------------------------------------------------------------------";
    KivadmPrint("%s", "");
    KivadmPrint("getconfig -- %s", "display KIV configuration properties");
    KivadmPrint("\nUsage:\n");
    static const char *const usage[] = {
        "kivadm getconfig -g <group>", "kivadm getconfig -g <group> -v", "kivadm getconfig -g <group> -o <object>",
        "kivadm getconfig -g <group> -i <index>", "kivadm getconfig -u <username>", "kivadm getconfig -h",
        "kivadm getconfig -f <filename>"};
    for (const char *line : usage) KivadmPrint("%s", line);
    KivadmPrint("%s", "");
    KivadmPrint("%s", kHyphens);
    KivadmPrint("%s", "");
    KivadmPrint("Valid Options:\n");
    static const char *const options[] = {
        "-g : specifies the configuration group to display",
        "-o : specifies the configuration object to display (used with -g)",
        "-i : index of indexed group (used with -g)",
        "-u : display group associated with a specific user",
        "-h : display all available configuration groups",
        "-v : show detailed object value information",
        "-f : save KIV configuration to a file"};
    for (const char *line : options) KivadmPrint("%s", line);
    KivadmPrint("%s", "");
    KivadmPrint("%s", kHyphens);
    KivadmPrint("%s", "");
    KivadmPrint("Usage Examples:\n");
    static const char *const examples[] = {
        "- Display an entire group, in this case the serial configuration:",
        "  kivadm getconfig -g cfgSerial\n",
        "- Display a single object from a particular group:",
        "  kivadm getconfig -g cfgSerial -o cfgSerialBaudRate\n",
        "- Display an indexed group:",
        "  kivadm getconfig -g cfgUserAdmin -o cfgUserAdminUserName -i 2\n",
        "- Display information about a particular user configuration:",
        "  kivadm getconfig -u user55\n",
        "- Display detailed object value information for a group:",
        "  kivadm getconfig -g cfgUserAdmin -i 2 -v",
        "- Save KIV configuration to a file:\n",
        "  kivadm getconfig -f config.txt"};
    for (const char *line : examples) KivadmPrint("%s", line);
    KivadmPrint("%s", "");
    KivadmPrint("%s", kHyphens);
    KivadmPrint("%s", "");
    return 0;
}
