// File access preparation, the device event file and the placeholders.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "hostsvc/qzecfg32/qzecfg32.h"
#include "hostsvc/registry/cmdargs.h"

namespace {

// Prepares the files of a directory for access and appends device events to a log file.
// CMDPrepFileAccess takes the named file first and then scans the directory, sending each chosen
// path through Prepare; Stops decides from the status whether the run ends or the file is counted.
// CMDDeviceEvt is independent of that: it adds one line to an existing event file while holding a
// lock on it.
const UVCmdParamDesc kPrepParams[] = {
    {"dirpath", SMNATIVE_STRING, 0, "(required) absolute path of directory that contains files"},
    {"fileext", SMNATIVE_STRING, 0, "(optional) extension of files to prepare"},
    {"filename", SMNATIVE_STRING, 0, "(optional) name of specific file to prepare"}};
const UVCmdHelpDesc kPrepHelp = {"Prepare files in specified directory for access",
                                 "The files in the specified directory are prepared for proper access by\n"
                                 "Ulvane components.  If a file extension is specified, files with\n"
                                 "with that extension are prepared.  If a file name is specified, that specific\n"
                                 "file is prepared.  Both file extension and file name can be specified.  If\n"
                                 "both are specifed, the union of the files is prepared.  If no file extension\n"
                                 "or file name is specified, all files in the directory are prepared.",
                                 kPrepParams, 3};
const UVCmdParamDesc kEvtParams[] = {{"evtdata", SMNATIVE_STRING, 0, "Event data"}};
const UVCmdHelpDesc kEvtHelp = {"Handles device event", "None.", kEvtParams, 1};

const size_t kPathArea = 256;

// Prepares one file: the support library prepares it when it reads the entry.
int32_t Prepare(const std::string& path) {
  // The value read is thrown away; the status alone tells the caller how the preparation went.
  uint32_t value = 0, def = 0, size = sizeof value;
  return SMReadINIPathFileValue("QZECFG", "prepfileaccess", SM_INI_TYPE_U32, &value, &size, &def, sizeof def,
                                path.c_str(), 1);
}

// These two statuses end the whole run. With another status the run goes on and the file counts as
// processed.
bool Stops(int32_t st) { return st == SM_STATUS_ACCESS_DENIED || st == SM_STATUS_PREP_FAILED; }

}  // namespace

int32_t CMDPrepFileAccess(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kPrepHelp);
  const char* dir = ArgText(argc, argv, "dirpath");
  const char* ext = ArgText(argc, argv, "fileext");
  const char* name = ArgText(argc, argv, "filename");
  if (dir == nullptr || dir[0] == '\0') {
    UVCmdErrf(pCtl, "Error! dirpath value not specified\n");
    return 271;
  }
  if (ext != nullptr && ext[0] == '\0') {
    UVCmdErrf(pCtl, "Error! fileext value not specified\n");
    return 271;
  }
  if (name != nullptr && name[0] == '\0') {
    UVCmdErrf(pCtl, "Error! filename value not specified\n");
    return 271;
  }
  std::string sep = dir[strlen(dir) - 1] == '/' ? "" : "/";
  DIR* d = opendir(dir);
  if (d == nullptr) {
    // errno is saved at once, since later library calls may change it.
    int e = errno;
    if (e == ENOENT || e == ENOTDIR) {
      UVCmdErrf(pCtl, "Error! Directory not found\n");
      return SM_STATUS_DATA_NOT_FOUND;
    }
    if (e == EACCES || e == EPERM) {
      UVCmdErrf(pCtl, "Error! Directory access denied\n");
      return SM_STATUS_ACCESS_DENIED;
    }
    UVCmdErrf(pCtl, "Error! Failed to open directory\n");
    return -1;
  }
  uint32_t count = 0;
  int32_t st = 0;
  // A path that the 256-byte path area cannot hold is reported and skipped.
  auto fits = [&](const std::string& path) {
    if (path.size() < kPathArea) return true;
    UVCmdErrf(pCtl, "Error! Path of file %s is longer than %u characters, skipped\n", path.c_str(),
              static_cast<unsigned>(kPathArea - 1));
    return false;
  };
  // The named file is handled before the scan, which then passes over it. With filename a.ini and
  // fileext ini, a.ini is prepared and counted once, followed by the other .ini files.
  if (name != nullptr) {
    std::string path = dir + sep + name;
    if (fits(path)) {
      st = Prepare(path);
      if (!Stops(st)) count++;
    }
  }
  for (struct dirent* e; !Stops(st) && (e = readdir(d)) != nullptr;) {
    std::string path = dir + sep + e->d_name;
    struct stat sb;
    // lstat does not follow links, so symbolic links are dropped here along with directories, the
    // entries . and .. among them.
    if (lstat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) continue;
    if (name != nullptr && strcmp(e->d_name, name) == 0) continue;
    if (ext != nullptr) {
      // The extension is what follows the last dot of the path, given without the dot and compared
      // with case: a.tar.gz matches gz, not tar.gz. For /etc/x.d/readme the tail is d/readme,
      // which does not match d.
      size_t dot = path.rfind('.');
      if (dot == std::string::npos || path.compare(dot + 1, std::string::npos, ext) != 0) continue;
    } else if (name != nullptr) {
      continue;
    }
    if (!fits(path)) continue;
    st = Prepare(path);
    if (!Stops(st)) count++;
  }
  closedir(d);
  if (st == SM_STATUS_ACCESS_DENIED) {
    UVCmdErrf(pCtl, "Error! User has insufficient rights\n");
    return st;
  }
  if (st == SM_STATUS_PREP_FAILED) {
    UVCmdErrf(pCtl, "Error! Failed to complete command\n");
    return st;
  }
  UVCmdOutf(pCtl, "%u file%s processed\n", count, count == 1 ? "" : "s");
  return 0;
}

// With length 0 the lock starts at the current file offset, so the caller seeks first. F_LOCK
// waits until other processes let go; it does not hold back threads of the same process.
int OSSuptLockFileByFD(int fd) { return lockf(fd, F_LOCK, 0); }
int OSSuptUnLockFileByFD(int fd) { return lockf(fd, F_ULOCK, 0); }

int32_t CMDDeviceEvt(UVCmdControl* pCtl, int32_t argc, char** argv) {
  OPENING(kEvtHelp);
  const char* evt = ArgText(argc, argv, "evtdata");
  if (evt == nullptr || evt[0] == '\0' || strlen(evt) > 254) return 271;
  char folder[256];
  uint32_t size = sizeof folder;
  int32_t st = SMGetPathByProductIDandType(SM_PRODUCT_ID_ULVANE, SM_PATH_TYPE_VDAT, folder, &size);
  if (st != 0) return st;
  // A folder of at most 255 characters, /log/ with 5, deviceadd.evt with 13 and the terminator
  // need 274 bytes.
  char path[275];
  if (sprintf_s(path, sizeof path, "%s/log/%s", folder, "deviceadd.evt") < 0) return SM_STATUS_NO_MEMORY;
  if (access(path, F_OK) != 0) return SM_STATUS_DATA_NOT_FOUND;
  // O_APPEND sends the write to the end of the file whatever the offset, so the seeks needed for
  // locking do not move the data. Without O_CREAT the file is not created here.
  int fd = open(path, O_RDWR | O_APPEND | O_CLOEXEC);
  if (fd < 0) return 9;
  // The lock covers the whole file: from offset 0 to its end and beyond.
  lseek(fd, 0, SEEK_SET);
  if (OSSuptLockFileByFD(fd) != 0) {
    close(fd);
    return 8;
  }
  std::string line = std::string(evt) + "\n";
  ssize_t n;
  // A call interrupted with -1 has written nothing, so repeating it cannot double the line. A
  // short write is not repeated and gives 9.
  do {
    n = write(fd, line.data(), line.size());  // one write: the line stays whole
  } while (n < 0 && errno == EINTR);
  st = n == static_cast<ssize_t>(line.size()) ? 0 : 9;
  // The write moved the offset to the end; unlocking from there would leave the earlier bytes
  // locked until the close.
  lseek(fd, 0, SEEK_SET);
  OSSuptUnLockFileByFD(fd);
  close(fd);
  return st;
}

int32_t CMDPropGetData(UVCmdControl*, int32_t, char**) { return 1; }
int32_t CMDPropSetData(UVCmdControl*, int32_t, char**) { return 1; }
