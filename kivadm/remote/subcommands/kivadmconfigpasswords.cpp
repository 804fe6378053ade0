// Removal of the password lines from a configuration file (config -f -p), in
// the local and the remote mode. The file is replaced safely: a private
// temporary file in the same folder with the original mode, flushed to disk,
// then renamed over the original.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/kivadm.h"
#include "common/kivadmprint.h"
#include "common/tracelog.h"
#include "remote/subcommands/remotekivadmconfig.h"

namespace {

// A line is removed when it holds "password" or "Password", does not begin
// with '#', and no ';' stands before the first of either word in it.
bool removesLine(const char *line)
{
    if (line[0] == '#') return false;
    const char *lower = strstr(line, "password");
    const char *upper = strstr(line, "Password");
    if (lower == nullptr && upper == nullptr) return false;
    const char *semicolon = strchr(line, ';');
    if (semicolon == nullptr) return true;
    if (lower != nullptr && semicolon < lower) return false;
    if (upper != nullptr && semicolon < upper) return false;
    return true;
}

}  // namespace

int KivadmConfigLineHoldsPassword(const char *line) { return removesLine(line) ? 1 : 0; }

uint32_t KivadmConfigRemovePasswordsFromFile(const char *path)
{
    if (path == nullptr) {
        TRACE_ASSERT();
        return KIVADM_INVALID_SYNTAX;
    }
    FILE *in = fopen(path, "r");
    if (in == nullptr) return KIVADM_FILE_ERROR;
    struct stat st;
    if (fstat(fileno(in), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(in);
        return KIVADM_FILE_ERROR;
    }
    std::string tmpl = std::string(path) + "_kivadm.XXXXXX";
    if (tmpl.size() >= 1024) {
        fclose(in);
        KivadmError("Unable to open config file for writing.");
        return KIVADM_FILE_ERROR;
    }
    int fd = mkstemp(&tmpl[0]);
    FILE *out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (out == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(tmpl.c_str());
        }
        fclose(in);
        KivadmError("Unable to open config file for writing.");
        return KIVADM_FILE_ERROR;
    }
    bool removed = false;
    bool ok = fchmod(fd, st.st_mode & 07777) == 0;
    char piece[1024];
    while (ok && fgets(piece, sizeof piece, in) != nullptr) {
        if (removesLine(piece)) {
            removed = true;
            continue;
        }
        ok = fputs(piece, out) >= 0;
    }
    ok = ok && !ferror(in);
    fclose(in);
    ok = fflush(out) == 0 && ok;
    ok = fsync(fd) == 0 && ok;
    ok = fclose(out) == 0 && ok;
    if (!removed || !ok) {
        unlink(tmpl.c_str());
        if (!ok) {
            KivadmError("Unable to open config file for writing.");
            return KIVADM_FILE_ERROR;
        }
        return KIVADM_SUCCESS;
    }
    if (rename(tmpl.c_str(), path) != 0) {
        unlink(tmpl.c_str());
        KivadmError("Unable to open config file for writing.");
        return KIVADM_FILE_ERROR;
    }
    return KIVADM_SUCCESS;
}
