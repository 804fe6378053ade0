// getconfig -f: saves the controller's configuration group by group into a
// local configuration file, which is replaced whole only when every group was
// read.
#include <argtable2.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/kivadm.h"
#include "common/kivadmprint.h"
#include "common/progressline.h"
#include "common/termtext.h"
#include "common/wholefile.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"

enum : uint32_t { GROUP_NAME_AREA = 255 };

struct GetconfigOptions {
    struct arg_file *file;
    struct arg_end *end;
    void *table[2];
};

int RemoteKivadmGetconfigInit(GetconfigOptions *o)
{
    o->file = arg_file0("f", nullptr, "<file>", "configuration file");
    o->end = arg_end(REMOTE_ARG_END);
    o->table[0] = o->file;
    o->table[1] = o->end;
    return arg_nullcheck(o->table);
}

void RemoteKivadmGetconfigUninit(GetconfigOptions *o) { arg_freetable(o->table, 2); }

int RemoteParseGroupList(const char *list, std::vector<std::string> *groups)
{
    groups->clear();
    std::string name;
    for (const char *p = list; *p != '\0'; ++p) {
        if (*p != '\r' && *p != '\n') {
            name += *p;
            if (name.size() >= GROUP_NAME_AREA) return 1;
            continue;
        }
        // A line ends at CR LF, a lone CR or a lone LF.
        if (p[0] == '\r' && p[1] == '\n') ++p;
        if (!name.empty() && name != "Available Configuration Groups:") groups->push_back(name);
        name.clear();
    }
    return 0;
}

int RemoteGroupReplyIsError(const char *output)
{
    for (const char *line = output; line != nullptr && *line != '\0';) {
        line += strspn(line, " \t\r");
        if (strncmp(line, "ERROR:", 6) == 0) return 1;
        line = strchr(line, '\n');
        if (line != nullptr) ++line;
    }
    return 0;
}

namespace {

uint32_t getconfig(XmlHttpConnection **connection, const char *target)
{
    RemoteArea area(REMOTE_AREA_64K);
    // The group list may be as long as any reply of the protocol.
    RemoteArea list(REMOTE_AREA_64K);
    if (area.data == nullptr || list.data == nullptr) {
        KivadmError("%s", kRemoteNoMemory);
        return KIVADM_FAILED;
    }
    // The target is replaced only after the last group.
    WholeFileWriter saved;
    if (!saved.open(target)) {
        KivadmError("Unable to open file %s for writing", target);
        return KIVADM_FAILED;
    }
    uint32_t status = 1;
    // A reply beyond the protocol's limit fails in the transport: never a short backup.
    if (RemoteSend(connection, "kivadm getconfig -h", list, &status) != XML_HTTP_OK) {
        KivadmError("The list of configuration groups of the KIV could not be read; nothing was saved.");
        return KIVADM_FAILED;
    }
    if (status != 0) {
        RemoteOutputOrFirmwareError(list.data, status);
        return KIVADM_FAILED;
    }
    if (RemoteOutputFilled(list)) {
        KivadmError("The list of configuration groups of the KIV is longer than a reply may be; nothing was saved.");
        return KIVADM_FAILED;
    }
    std::vector<std::string> groups;
    if (RemoteParseGroupList(list.data, &groups) != 0) {
        KivadmError("The list of configuration groups of the KIV is not valid.");
        return KIVADM_FAILED;
    }
    for (const std::string &group : groups) {
        KivadmProgressShow("[%s]", KivadmControllerTextForStdout(group.c_str()).c_str());
        std::string command = "kivadm getconfig -f config -g " + group;
        uint32_t rc = RemoteSend(connection, command.c_str(), area, &status);
        RemoteClearLine();
        if (rc != XML_HTTP_OK) {
            KivadmError("The group %s could not be read; nothing was saved.", group.c_str());
            return KIVADM_FAILED;
        }
        if (status != 0) {
            RemoteOutputOrFirmwareError(area.data, status);
            return KIVADM_FAILED;
        }
        if (RemoteOutputFilled(area)) {
            KivadmError("The group %s is longer than a reply may be; nothing was saved.", group.c_str());
            return KIVADM_FAILED;
        }
        if (RemoteGroupReplyIsError(area.data)) {
            KivadmError("Warning: the group %s could not be read and is not in the file.", group.c_str());
            continue;
        }
        size_t length = strlen(area.data);
        if (fwrite(area.data, 1, length, saved.stream()) != length || fwrite("\r\n", 1, 2, saved.stream()) != 2) {
            KivadmError("Unable to write to specified file");
            return KIVADM_FAILED;
        }
    }
    if (!saved.commit()) {
        KivadmError("Unable to open file %s for writing", target);
        return KIVADM_FAILED;
    }
    KivadmPrint("KIV configuration saved to file successfully");
    return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmGetconfig(XmlHttpConnection **connection, int argc, char *argv[])
{
    if (argc < 1) return KIVADM_INVALID_SYNTAX;
    if (strcmp(argv[0], "getconfig") != 0) return KIVADM_REMOTE_DECLINED;
    GetconfigOptions o;
    uint32_t result = KIVADM_REMOTE_DECLINED;
    if (RemoteKivadmGetconfigInit(&o) == 0 && arg_parse(argc, argv, o.table) == 0 && o.file->count > 0) {
        result = getconfig(connection, o.file->filename[0]);
    }
    RemoteKivadmGetconfigUninit(&o);
    return result;
}
