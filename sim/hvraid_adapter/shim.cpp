// Interposition shim: serves the directory, open, link-test, ioctl (SG_IO)
// and close calls for the genscsi directory from the simulated adapters and
// passes every other call through to the C library. Linked into the test
// program (which exports its symbols), never preloaded.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <scsi/sg.h>
#include <spawn.h>
#include <cstdio>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "simadapter.h"

namespace {

// Defines C library functions under their own names, so calls from the test program arrive here
// first. A path inside a served directory, or a descriptor the scenario owns, is answered by
// hvsim::scenario(); other calls go on to the next definition of the same name, which real finds
// through dlsym and each wrapper keeps in a static. The open, fopen, mkdir and posix_spawn
// wrappers let Path move certain paths before they forward. Listings are FakeDir objects posing as
// DIR*, kept in g_open under g_dirs so that later calls can tell them from real ones.
template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// The node name of a path inside one served directory, or "".
std::string nodeIn(const char* path, const char* dirPath) {
  if (!path) return std::string();
  size_t n = std::strlen(dirPath);
  // Only a direct child matches: "/dev/disks/a" gives "a", while "/dev/disks", "/dev/disks/",
  // "/dev/disksx" and "/dev/disks/a/b" give an empty name and are treated as not served.
  if (std::strncmp(path, dirPath, n) != 0 || path[n] != '/' || !path[n + 1]) return std::string();
  std::string rest(path + n + 1);
  return rest.find('/') == std::string::npos ? rest : std::string();
}

// Which served directory a path names a node of ("genscsi", "disks" or "").
std::string nodeName(const char* path, std::string* dir) {
  std::string name = nodeIn(path, hvsim::kGenscsiDir);
  if (!name.empty()) {
    *dir = "genscsi";
    return name;
  }
  name = nodeIn(path, hvsim::kDisksDir);
  if (!name.empty()) {
    *dir = "disks";
    return name;
  }
  return std::string();
}

// Trailing slashes are dropped before the comparison, so "/dev/disks/" lists the same directory as
// "/dev/disks".
std::string servedDir(const char* path) {
  if (!path) return std::string();
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p == hvsim::kGenscsiDir) return "genscsi";
  if (p == hvsim::kDisksDir) return "disks";
  return std::string();
}

// A listing of the simulated directory handed out as a DIR*.
struct FakeDir {
  uint32_t magic = 0x48564453;
  std::vector<std::string> names;
  size_t next = 0;
  struct dirent entry;
};
std::mutex g_dirs;
std::vector<FakeDir*> g_open;

// Compares addresses without looking inside d, because a real DIR* does not have the layout of a
// FakeDir. The lock is released on return, so a caller may take g_dirs afterwards.
FakeDir* fake(DIR* d) {
  std::lock_guard<std::mutex> g(g_dirs);
  for (FakeDir* f : g_open)
    if (reinterpret_cast<DIR*>(f) == d) return f;
  return nullptr;
}

// Both a failed open and a path that is not served return -1. handled tells them apart, so a
// failure on a simulated node is reported with its errno and is not retried in the C library.
int simOpen(const char* path, int* handled) {
  std::string dir;
  std::string name = nodeName(path, &dir);
  *handled = !name.empty();
  if (name.empty()) return -1;
  int err = 0;
  int fd = hvsim::scenario().open(dir, name, &err);
  if (fd < 0) errno = err;
  return fd;
}

// The path to use: a fixed platform path moved under the test's root.
struct Path {
  // moved is declared before use and so is built first, which lets use point into it. An empty
  // result from redirect means the path stays as the caller gave it, null included. The Path must
  // outlive the call that is given use.
  explicit Path(const char* p) : moved(hvsim::scenario().redirect(p)), use(moved.empty() ? p : moved.c_str()) {}
  std::string moved;
  const char* use;
};

mode_t modeArg(int flags, va_list ap) { return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0; }

}  // namespace

extern "C" {

DIR* opendir(const char* path) {
  std::string dir = servedDir(path);
  if (!dir.empty()) {
    FakeDir* f = new FakeDir;
    // The names are copied when the directory is opened, so nodes added or reset later do not
    // change a listing already being read.
    f->names = hvsim::scenario().listing(dir);
    std::lock_guard<std::mutex> g(g_dirs);
    g_open.push_back(f);
    return reinterpret_cast<DIR*>(f);
  }
  static auto fn = real<DIR* (*)(const char*)>("opendir");
  return fn(path);
}

struct dirent* readdir(DIR* d) {
  if (FakeDir* f = fake(d)) {
    if (f->next >= f->names.size()) return nullptr;
    // The entry lives in the FakeDir, so each call overwrites the one returned before it. The end
    // of the list returns null without touching errno, which is how readdir callers tell the end
    // from an error.
    std::memset(&f->entry, 0, sizeof f->entry);
    std::snprintf(f->entry.d_name, sizeof f->entry.d_name, "%s", f->names[f->next].c_str());
    f->entry.d_ino = f->next + 100;
    // DT_UNKNOWN tells the caller that the directory does not give the type, so it has to find out
    // by other means, such as readlink.
    f->entry.d_type = DT_UNKNOWN;
    ++f->next;
    return &f->entry;
  }
  static auto fn = real<struct dirent* (*)(DIR*)>("readdir");
  return fn(d);
}

struct dirent64* readdir64(DIR* d) {
  // The cast relies on dirent and dirent64 having the same layout, as they do on 64-bit Linux.
  if (fake(d)) return reinterpret_cast<struct dirent64*>(readdir(d));
  static auto fn = real<struct dirent64* (*)(DIR*)>("readdir64");
  return fn(d);
}

int closedir(DIR* d) {
  if (FakeDir* f = fake(d)) {
    // fake has already let go of g_dirs, which is not recursive, so it can be locked here. The
    // entry leaves the list before the object is freed, so that no later lookup can return a dead
    // FakeDir.
    std::lock_guard<std::mutex> g(g_dirs);
    for (size_t i = 0; i < g_open.size(); ++i)
      if (g_open[i] == f) g_open.erase(g_open.begin() + long(i));
    delete f;
    return 0;
  }
  static auto fn = real<int (*)(DIR*)>("closedir");
  return fn(d);
}

ssize_t readlink(const char* path, char* buf, size_t size) {
  std::string dir;
  std::string name = nodeName(path, &dir);
  if (!name.empty()) {
    int err = 0;
    long n = hvsim::scenario().readLink(dir, name, buf, size, &err);
    if (n < 0) errno = err;
    return ssize_t(n);
  }
  static auto fn = real<ssize_t (*)(const char*, char*, size_t)>("readlink");
  return fn(path, buf, size);
}

// A served path returns simOpen's result even when it is -1. Each expansion looks up its own name
// through #fname, so open and open64 forward to their own counterparts.
#define HVSIM_OPEN(fname)                                          \
  int fname(const char* path, int flags, ...) {                    \
    va_list ap;                                                    \
    va_start(ap, flags);                                           \
    mode_t mode = modeArg(flags, ap);                              \
    va_end(ap);                                                    \
    int handled = 0;                                               \
    int fd = simOpen(path, &handled);                              \
    if (handled) return fd;                                        \
    static auto fn = real<int (*)(const char*, int, ...)>(#fname); \
    Path p(path);                                                  \
    return fn(p.use, flags, mode);                                 \
  }
HVSIM_OPEN(open)
HVSIM_OPEN(open64)
#undef HVSIM_OPEN

#define HVSIM_OPENAT(fname)                                             \
  int fname(int dirfd, const char* path, int flags, ...) {              \
    va_list ap;                                                         \
    va_start(ap, flags);                                                \
    mode_t mode = modeArg(flags, ap);                                   \
    va_end(ap);                                                         \
    int handled = 0;                                                    \
    int fd = simOpen(path, &handled);                                   \
    if (handled) return fd;                                             \
    static auto fn = real<int (*)(int, const char*, int, ...)>(#fname); \
    Path p(path);                                                       \
    return fn(dirfd, p.use, flags, mode);                               \
  }
HVSIM_OPENAT(openat)
HVSIM_OPENAT(openat64)
#undef HVSIM_OPENAT

int __open_2(const char* path, int flags) {
  // glibc's fortified headers can turn an open without a mode into this call, which would
  // otherwise go round the open wrapper and miss the simulated nodes.
  int handled = 0;
  int fd = simOpen(path, &handled);
  if (handled) return fd;
  static auto fn = real<int (*)(const char*, int)>("__open_2");
  Path p(path);
  return fn(p.use, flags);
}

int __open64_2(const char* path, int flags) {
  int handled = 0;
  int fd = simOpen(path, &handled);
  if (handled) return fd;
  static auto fn = real<int (*)(const char*, int)>("__open64_2");
  Path p(path);
  return fn(p.use, flags);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  if (hvsim::scenario().owns(fd)) {
    // The descriptor is really a memfd, so requests other than SG_IO are refused here and do not
    // reach the kernel.
    if (request != SG_IO) {
      errno = ENOTTY;
      return -1;
    }
    int err = 0;
    int rc = hvsim::scenario().sgio(fd, static_cast<sg_io_hdr*>(arg), &err);
    if (rc < 0) errno = err;
    return rc;
  }
  static auto fn = real<int (*)(int, unsigned long, ...)>("ioctl");
  return fn(fd, request, arg);
}

FILE* fopen(const char* path, const char* mode) {
  static auto fn = real<FILE* (*)(const char*, const char*)>("fopen");
  Path p(path);
  return fn(p.use, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  static auto fn = real<FILE* (*)(const char*, const char*)>("fopen64");
  Path p(path);
  return fn(p.use, mode);
}

int mkdir(const char* path, mode_t mode) {
  static auto fn = real<int (*)(const char*, mode_t)>("mkdir");
  Path p(path);
  return fn(p.use, mode);
}

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, const posix_spawnattr_t* attr,
                char* const argv[], char* const envp[]) {
  static auto fn = real<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                                char* const*, char* const*)>("posix_spawn");
  Path p(path);
  // Only the program path is moved. argv is passed on as given, so the child still sees the
  // caller's argv[0].
  return fn(pid, p.use, actions, attr, argv, envp);
}

int close(int fd) {
  // The entry goes before the real close frees the number. In the other order, another thread
  // could be given the same number by a simulated open and then lose its entry. The real close
  // still runs, since an owned descriptor is a memfd.
  if (hvsim::scenario().owns(fd)) hvsim::scenario().closed(fd);
  static auto fn = real<int (*)(int)>("close");
  return fn(fd);
}

}  // extern "C"
