// Controller queries through the host IPMI library libqzhipm.so.9, loaded for
// every request; the host driver package is installed from the folder
// "kordi" beside this program when the library cannot be loaded, and removed
// again at the end of the program.
#include "nokivfl.h"

#include "common/byteorder.h"
#include "common/kordi_cmd_buffer.h"

#include <dlfcn.h>
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

// Sends single raw requests to the controller and stores the wanted response bytes in the
// process-wide version, model and generation values. A request loads the library, looks up its
// entry points, makes one call and unloads it again; when the load fails, the install script is
// run from the package folder and the load is tried once more. Two flags carry state from one
// request to the next: whether the working directory was moved, and whether this run did the
// install. KordiCleanup reads both, so it has to run after the last request.
extern char** environ;

namespace {

char currentpath[PATH_MAX];
uint8_t u8ChangePath = 0;
uint8_t u8KORDIInstall = 0;

const char kLibraryName[] = "libqzhipm.so.9";
const char kPackageFolder[] = "kordi";
// The script path is relative, so both commands work only while the package folder is the working
// directory.
const char* const kInstallArgs[] = {"./felmarinstall.sh", "install", nullptr};
const char* const kUninstallArgs[] = {"./felmarinstall.sh", "uninstall", nullptr};

using CommandFn = int16_t (*)(KordiCmdBuffer*, KordiCmdBuffer*);

void returnToSavedPath() {
  if (chdir(currentpath) != 0) {
    // Nothing better to do: the next request starts from here.
  }
  u8ChangePath = 0;
}

void* loadLibrary() {
  void* lib = dlopen(kLibraryName, RTLD_NOW);
  if (lib) return lib;
  if (ChangeDrive() != 0) return nullptr;
  if (InstallFiles(kInstallArgs) != 0) {
    returnToSavedPath();
    return nullptr;
  }
  u8KORDIInstall = 1;
  lib = dlopen(kLibraryName, RTLD_NOW);
  if (!lib) {
    // The install reported success but the library still does not load, so it is undone; with the
    // flag cleared, KordiCleanup does not uninstall a second time.
    InstallFiles(kUninstallArgs);
    u8KORDIInstall = 0;
    returnToSavedPath();
  }
  return lib;
}

// One raw request without data bytes; on success `rsp` holds the response.
int sendRequest(uint8_t netfn, uint8_t cmd, uint32_t rspLen, KordiCmdBuffer& rsp) {
  void* lib = loadLibrary();
  if (!lib) return 1;
  int result = 1;
  // Clears an older error text, so that the checks below see only what dlsym reports.
  dlerror();
  void* slave = dlsym(lib, "QZHIPMGetBMCSlaveAddress");
  bool bound = dlerror() == nullptr && slave != nullptr;
  void* command = bound ? dlsym(lib, "QZHIPMCommand") : nullptr;
  bound = bound && dlerror() == nullptr && command != nullptr;
  if (bound) {
    CommandFn fn;
    // The pointer is copied as bytes because C++ does not guarantee a cast from an object pointer
    // to a function pointer.
    std::memcpy(&fn, &command, sizeof fn);
    KordiCmdBuffer req;
    std::memset(&req, 0, sizeof req);
    std::memset(&rsp, 0, sizeof rsp);
    req.ReqType = KORDI_REQ_TYPE;
    req.RsSA = KORDI_BMC_RSSA;
    req.ChannelNumber = 0;
    req.Reserved2 = 0;
    req.ReqDataLen = 2;
    req.RspDataLen = rspLen;
    wire::put8(req.ReqRspBuffer, kordiNetFnByte(netfn));
    wire::put8(req.ReqRspBuffer + 1, cmd);
    // The library call signals success with a nonzero value; byte 2 of the response is the IPMI
    // completion code, and it must be 0 as well.
    if (fn(&req, &rsp) != 0 && rsp.Status == 0 && rsp.ReqRspBuffer[2] == 0) result = 0;
  }
  dlclose(lib);
  // After an install the working directory is still the package folder, so the caller's folder is
  // restored here.
  if (u8ChangePath == 1) returnToSavedPath();
  return result;
}

}  // namespace

const char* ProgramFolder() {
  static std::string folder;
  if (folder.empty()) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      std::string f(buf, size_t(n));
      // "/opt/tool/flasher" gives "/opt/tool"; a program directly under the root gives an empty
      // text, which becomes "/" below.
      folder = f.substr(0, f.rfind('/'));
    }
    if (folder.empty()) folder = "/";
  }
  return folder.c_str();
}

int RunProgram(const char* const* argv) {
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child ended by a signal has no exit status and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ChangeDrive() {
  if (!getcwd(currentpath, sizeof currentpath)) return 1;
  std::string package = std::string(ProgramFolder()) + "/" + kPackageFolder;
  if (chdir(package.c_str()) != 0) {
    returnToSavedPath();
    return 1;
  }
  u8ChangePath = 1;
  return 0;
}

int InstallFiles(const char* const* argv) { return RunProgram(argv) == 0 ? 0 : 1; }

int AttachVirtualMedia_KORDI() {
  KordiCmdBuffer rsp;
  return sendRequest(0x2E, 0x19, 3, rsp);
}

int OrvoOEMCmdGetNOKIVFeature_KORDI() {
  KordiCmdBuffer rsp;
  if (sendRequest(0x30, 0xBD, 9, rsp) != 0) return 1;
  gFlashModelNumber = rsp.ReqRspBuffer[7];
  gFlashGeneration = rsp.ReqRspBuffer[8];
  return 0;
}

int GetDeviceID_KORDI() {
  KordiCmdBuffer rsp;
  if (sendRequest(0x06, 0x01, 18, rsp) != 0) return 1;
  // The top bit is a device state bit in the Get Device ID answer, not part of the revision: 0x81
  // gives major revision 1.
  gFlashMajorFirmwareRevision = uint8_t(rsp.ReqRspBuffer[5] & 0x7F);
  gFlashMinorFirmwareRevision = rsp.ReqRspBuffer[6];
  gFlashBuildNum = rsp.ReqRspBuffer[15];
  return 0;
}

void KordiCleanup() {
  if (u8KORDIInstall == 1) {
    if (u8ChangePath == 1 || ChangeDrive() == 0) InstallFiles(kUninstallArgs);
    u8KORDIInstall = 0;
  }
  if (u8ChangePath == 1) returnToSavedPath();
}
