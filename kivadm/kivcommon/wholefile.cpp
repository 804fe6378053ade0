// Whole-file replacement: an O_TMPFILE file in the target's folder, given a
// name (linkat) and renamed over the target at the end; a named 0600 file
// only on file systems that refuse unnamed ones.
#include "kivcommon/wholefile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Links followed before a path counts as a loop (the kernel's own bound).
constexpr int kLinkHops = 40;

std::string folderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The name the new content has between its naming and the rename: a run
// killed there leaves it, under a name the user recognises.
std::string newContentName(const std::string &target) { return target + WHOLE_FILE_NEW_SUFFIX; }

// Removes what a killed save of the target left (a file or a link, never
// followed); false when something else stands there or it cannot go.
bool removeLeftover(const std::string &name)
{
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return unlink(name.c_str()) == 0 || errno == ENOENT;
}

// The descriptor a path names when it names one this process holds
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), else -1.
int namedDescriptor(const char *path)
{
    static const struct {
        const char *name;
        int fd;
    } kStandard[] = {{"/dev/stdout", 1}, {"/dev/stderr", 2}};
    for (const auto &s : kStandard) {
        if (strcmp(path, s.name) == 0) return fcntl(s.fd, F_GETFD) != -1 ? s.fd : -1;
    }
    const char *number = nullptr;
    if (strncmp(path, "/dev/fd/", 8) == 0) number = path + 8;
    if (strncmp(path, "/proc/self/fd/", 14) == 0) number = path + 14;
    if (number == nullptr || *number < '0' || *number > '9') return -1;
    char *end = nullptr;
    long fd = strtol(number, &end, 10);
    if (*end != '\0' || fd > INT_MAX) return -1;
    return fcntl(static_cast<int>(fd), F_GETFD) != -1 ? static_cast<int>(fd) : -1;
}

bool isStreamType(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode); }

}  // namespace

bool WholeFileResolve(const char *path, std::string *target)
{
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return false;
    }
    std::string current = path;
    for (int hop = 0; hop <= kLinkHops; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT) return false;
            *target = current;  // a new file (also the end of a dangling link)
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = '\0';
        if (link[0] == '/') {
            current = link;
        } else {
            current = folderOf(current) + "/" + link;
        }
    }
    errno = ELOOP;
    return false;
}

WholeFileWriter::~WholeFileWriter() { abandon(); }

bool WholeFileWriter::openDirect(int fd)
{
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr && fd >= 0) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    direct_ = file_ != nullptr;
    return direct_;
}

bool WholeFileWriter::open(const char *path)
{
    abandon();
    if (path == nullptr) {
        errno = ENOENT;
        return false;
    }
    // A descriptor this process holds (standard output, a shell's process
    // substitution) is written through, whatever it leads to: its link text
    // ("pipe:[N]") is no file name.
    int held = namedDescriptor(path);
    if (held >= 0) {
        target_ = path;
        return openDirect(fcntl(held, F_DUPFD_CLOEXEC, 3));
    }
    if (!WholeFileResolve(path, &target_)) return false;
    struct stat st;
    existed_ = stat(target_.c_str(), &st) == 0;
    if (existed_ && isStreamType(st.st_mode)) {
        // A pipe, socket or device is no file to replace: the content goes
        // straight to it, as a reader of standard output expects.
        return openDirect(::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    }
    if (existed_) {
        if (!S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        // Replacing is no way around a file the user may not write.
        if (access(target_.c_str(), W_OK) != 0) return false;
        owner_ = st.st_uid;
        group_ = st.st_gid;
        mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    } else {
        mode_ = 0600;
    }
    // What an earlier save killed before its rename left goes first.
    if (!removeLeftover(newContentName(target_))) return false;
    int fd = ::open(folderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed_ = fd >= 0;
    if (fd < 0) {
        // Kernels and file systems without unnamed files answer one of these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        tempName_ = newContentName(target_);
        fd = ::open(tempName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            tempName_.clear();
            return false;
        }
    }
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
        int saved = errno;
        close(fd);
        if (!tempName_.empty()) unlink(tempName_.c_str());
        tempName_.clear();
        errno = saved;
        return false;
    }
    return true;
}

bool WholeFileWriter::placeUnnamed()
{
    int fd = fileno(file_);
    char procPath[64];
    snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    std::string name = newContentName(target_);
    // A second try after removing what a run killed in the meantime left.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (linkat(AT_FDCWD, procPath, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            tempName_ = name;
            return true;
        }
        if (errno != EEXIST || !removeLeftover(name)) return false;
    }
    return false;
}

bool WholeFileWriter::commit()
{
    if (file_ == nullptr) return false;
    if (direct_) {
        bool written = fflush(file_) == 0 && ferror(file_) == 0;
        written = fclose(file_) == 0 && written;
        file_ = nullptr;
        direct_ = false;
        return written;
    }
    int fd = fileno(file_);
    bool ok = fflush(file_) == 0 && ferror(file_) == 0 && fsync(fd) == 0;
    if (ok && existed_) {
        struct stat st;
        // The owner first: a change of owner clears the set-id bits.
        if (fstat(fd, &st) == 0 && (st.st_uid != owner_ || st.st_gid != group_) &&
            fchown(fd, owner_, group_) != 0 && geteuid() == 0) {
            ok = false;
        }
        if (ok && fchmod(fd, mode_) != 0) ok = false;
    }
    if (ok && unnamed_) ok = placeUnnamed();
    ok = fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok && rename(tempName_.c_str(), target_.c_str()) != 0) ok = false;
    if (!ok) {
        int saved = errno;
        abandon();
        errno = saved;
        return false;
    }
    tempName_.clear();
    int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void WholeFileWriter::abandon()
{
    if (file_ != nullptr) fclose(file_);
    file_ = nullptr;
    if (!tempName_.empty()) unlink(tempName_.c_str());
    tempName_.clear();
    unnamed_ = false;
    direct_ = false;
}
