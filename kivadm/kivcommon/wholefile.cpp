// Whole-file replacement: an O_TMPFILE file in the target's folder, given a
// name (linkat) and renamed over the target at the end; a named 0600 file
// only on file systems that refuse unnamed ones.
#include "kivcommon/wholefile.h"

#include "common/readopen.h"
#include "kivcommon/kivadmprint.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

// Links followed before a path counts as a loop (the kernel's own bound).
constexpr int kLinkHops = 40;

// The hidden name the new content of target has between its naming and the
// rename in this run: ".kivadm-<tag>-<pid>-<n>", where the tag is a hash of
// the target's file name. Short whatever the target's length, and one of each
// run and save, so that two saves of one target at once never meet.
std::string tagOf(const std::string& target) {
  size_t slash = target.rfind('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  char tag[16];
  snprintf(tag, sizeof tag, "%08x", hash);
  return tag;
}

std::string inFolder(const std::string& target, const std::string& name) {
  std::string folder = kivfile::FolderOf(target);
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string newContentName(const std::string& target) {
  static unsigned counter = 0;
  char tail[48];
  snprintf(tail, sizeof tail, "-%d-%u", static_cast<int>(getpid()), ++counter);
  return inFolder(target, WHOLE_FILE_NEW_PREFIX + tagOf(target) + tail);
}

// Removes what a killed save of the target left (a file or a link, never
// followed); false when something else stands there or it cannot go.
bool removeLeftover(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0) return errno == ENOENT || errno == ENAMETOOLONG;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    errno = EEXIST;
    return false;
  }
  return unlink(name.c_str()) == 0 || errno == ENOENT;
}

// Removes the hidden leftovers of the target's saves whose run has ended,
// and the longer name earlier versions used; false when one cannot go.
bool removeLeftovers(const std::string& target) {
  if (!removeLeftover(target + WHOLE_FILE_NEW_SUFFIX)) return false;
  DIR* folder = opendir(kivfile::FolderOf(target).c_str());
  if (folder == nullptr) return true;  // the open of the new content tells what is wrong
  const std::string prefix = WHOLE_FILE_NEW_PREFIX + tagOf(target) + "-";
  bool ok = true;
  while (struct dirent* entry = readdir(folder)) {
    if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    char* end = nullptr;
    long pid = strtol(entry->d_name + prefix.size(), &end, 10);
    if (end == entry->d_name + prefix.size() || *end != '-' || pid <= 0 || pid > INT_MAX) continue;
    // A save still running keeps its name.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    if (!removeLeftover(inFolder(target, entry->d_name))) ok = false;
  }
  closedir(folder);
  return ok;
}

bool isStreamType(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode); }

}  // namespace

bool WholeFileResolve(const char* path, std::string* target) {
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
      current = kivfile::FolderOf(current) + "/" + link;
    }
  }
  errno = ELOOP;
  return false;
}

WholeFileWriter::~WholeFileWriter() { abandon(); }

void WholeFileWriter::noteStandardOutput(bool shares) {
  sharesStdout_ = shares;
  // The file holds the content only: the status lines go elsewhere.
  if (shares) KivadmStatusToStandardError(1);
}

bool WholeFileWriter::openDirect(int fd) {
  file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file_ == nullptr && fd >= 0) {
    int saved = errno;
    close(fd);
    errno = saved;
  }
  direct_ = file_ != nullptr;
  return direct_;
}

bool WholeFileWriter::open(const char* path, mode_t newMode) {
  abandon();
  if (path == nullptr) {
    errno = ENOENT;
    return false;
  }
  sharesStdout_ = false;
  // A descriptor the caller handed over (standard output, a shell's
  // process substitution) is written through, whatever it leads to: its
  // link text ("pipe:[N]") is no file name. One the program opened itself
  // (its lock file, a connection) is no target.
  int held = kivfile::HeldDescriptor(path);
  if (held < 0 && errno == EBADF) return false;
  if (held >= 0) {
    target_ = path;
    if (!openDirect(fcntl(held, F_DUPFD_CLOEXEC, 3))) return false;
    noteStandardOutput(kivfile::SameFileAsStandardOutput(held));
    return true;
  }
  if (!WholeFileResolve(path, &target_)) return false;
  struct stat st;
  existed_ = stat(target_.c_str(), &st) == 0;
  if (existed_ && isStreamType(st.st_mode)) {
    // A pipe, socket or device is no file to replace: the content goes
    // straight to it, as a reader of standard output expects.
    if (!openDirect(kivfile::OpenStreamForWriting(target_.c_str()))) return false;
    noteStandardOutput(kivfile::SameFileAsStandardOutput(fileno(file_)));
    return true;
  }
  const bool shares = existed_ && kivfile::PathIsStandardOutput(target_.c_str());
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
    mode_ = newMode & 07777;
  }
  // What an earlier save killed before its rename left goes first.
  if (!removeLeftovers(target_)) return false;
  int fd = ::open(kivfile::FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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
  noteStandardOutput(shares);
  return true;
}

bool WholeFileWriter::placeUnnamed() {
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

bool WholeFileWriter::commit() {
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
    if (fstat(fd, &st) == 0 && (st.st_uid != owner_ || st.st_gid != group_) && fchown(fd, owner_, group_) != 0 &&
        geteuid() == 0) {
      ok = false;
    }
  }
  if (ok && (existed_ || mode_ != 0600) && fchmod(fd, mode_) != 0) ok = false;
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
  int folder = ::open(kivfile::FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

void WholeFileWriter::abandon() {
  if (file_ != nullptr) fclose(file_);
  file_ = nullptr;
  if (!tempName_.empty()) unlink(tempName_.c_str());
  tempName_.clear();
  unnamed_ = false;
  direct_ = false;
}
