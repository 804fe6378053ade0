// getconfig -f: saves the controller's configuration group by group into a
// local configuration file. The file is written beside the target and
// replaces it only when every group was read.
#include <argtable2.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/kivadm.h"
#include "common/kivadmprint.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmconfig.h"
#include "common/termtext.h"

enum : uint32_t { GROUP_LIST_AREA = 2048, GROUP_NAME_AREA = 255 };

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

namespace {

struct TempFile {
    std::string path;
    FILE *file = nullptr;
    ~TempFile()
    {
        if (file != nullptr) fclose(file);
        if (!path.empty()) unlink(path.c_str());
    }
};

uint32_t getconfig(XmlHttpConnection **connection, const char *target)
{
    RemoteArea area(REMOTE_AREA_64K);
    RemoteArea list(GROUP_LIST_AREA);
    if (area.data == nullptr || list.data == nullptr) {
        KivadmError("%s", kRemoteNoMemory);
        return KIVADM_FAILED;
    }
    // A private file in the target's folder; the target is replaced only
    // after the last group.
    TempFile temp;
    temp.path = std::string(target) + ".XXXXXX";
    int fd = mkstemp(&temp.path[0]);
    if (fd >= 0) temp.file = fdopen(fd, "wb");
    if (temp.file == nullptr) {
        if (fd >= 0) close(fd);
        if (fd < 0) temp.path.clear();
        KivadmError("Unable to open file %s for writing", target);
        return KIVADM_FAILED;
    }
    uint32_t status = 1;
    if (RemoteSend(connection, "kivadm getconfig -h", list, &status) != XML_HTTP_OK) return KIVADM_FAILED;
    if (status != 0) {
        RemoteOutputOrFirmwareError(list.data, status);
        return KIVADM_FAILED;
    }
    std::vector<std::string> groups;
    if (RemoteParseGroupList(list.data, &groups) != 0) {
        KivadmError("The list of configuration groups of the KIV is not valid.");
        return KIVADM_FAILED;
    }
    for (const std::string &group : groups) {
        KivadmPrintNoNewline("[%s]", KivadmControllerTextForStdout(group.c_str()).c_str());
        std::string command = "kivadm getconfig -f config -g " + group;
        uint32_t rc = RemoteSend(connection, command.c_str(), area, &status);
        RemoteClearLine();
        if (rc != XML_HTTP_OK) return KIVADM_FAILED;
        if (status != 0) {
            RemoteOutputOrFirmwareError(area.data, status);
            return KIVADM_FAILED;
        }
        if (strstr(area.data, "ERROR:") != nullptr) {
            KivadmError("Warning: the group %s could not be read and is not in the file.", group.c_str());
            continue;
        }
        size_t length = strlen(area.data);
        if (fwrite(area.data, 1, length, temp.file) != length || fwrite("\r\n", 1, 2, temp.file) != 2) {
            KivadmError("Unable to write to specified file");
            return KIVADM_FAILED;
        }
    }
    bool ok = fflush(temp.file) == 0;
    ok = fsync(fileno(temp.file)) == 0 && ok;
    ok = fclose(temp.file) == 0 && ok;
    temp.file = nullptr;
    if (!ok || rename(temp.path.c_str(), target) != 0) {
        KivadmError("Unable to open file %s for writing", target);
        return KIVADM_FAILED;
    }
    temp.path.clear();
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
