// The rovcli application: command-line checks, interactive mode, the worker
// thread (credentials, session, login, mapping, waiting), the listeners the
// session and the device manager call, signals and exit statuses.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "rovcli/src/Credentials.h"
#include "rovcli/src/Devices.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/LumoCommandLine.h"
#include "rovcli/src/TOSKSession.h"

namespace rov {

class RovcliAPP;

// What tests may replace: the wait loop's one-second sleep, the heartbeat's
// sleep, and the mount table read by the mount warning.
struct AppOptions {
  std::function<void(unsigned ms)> sleep;
  HeartBeatThread::SleepFn heartbeatSleep;
  std::string mountTable = "/etc/mtab";
};

class RovcliAPPVMListener : public VMSessionListener {
 public:
  explicit RovcliAPPVMListener(RovcliAPP* app) : app_(app) {}
  void loginStatus(int status) override;
  void remoteDevicesReady() override;

 private:
  RovcliAPP* app_;
};

class VMAPPDeviceManagerListener : public DeviceManagerListener {
 public:
  explicit VMAPPDeviceManagerListener(RovcliAPP* app) : app_(app) {}
  void localDeviceListChanged() override;
  void localDeviceAdded() override;
  void remoteDeviceListChanged(const std::vector<RemoteDevice*>& added,
                               const std::vector<RemoteDevice*>& removed) override;
  void deviceMapped() override;
  void deviceUnmapped() override;

 private:
  RovcliAPP* app_;
};

class RovcliAPP : public AThread {
 public:
  static constexpr const char* kVersion = "3.0.0.3";

  RovcliAPP(int argc, const char* const* argv, AppOptions options = AppOptions());
  ~RovcliAPP() override;

  void run() override;
  [[noreturn]] void ExitClean(int status);
  // Ends the run with the status: at once, or, on a session thread, by
  // stopping the session for the application thread to end the run.
  void endRun(int status);
  void terminate();
  void endThreads();

  int Connect();
  int GetCredentials();
  void MapDrive();
  void CreateLocalDevices();
  void ValidateCommandLine();
  void runInteractive();

  static int classifyMediaPath(const std::string& path);
  void warnIfMounted(bool isCd, const std::string& path);
  static void printUsage(bool full);
  static void printVersion();
  // Reads one line with echo off (termios) when input is a terminal.
  static std::string readPassword(size_t size);
  // The process status for a status value: low 8 bits, but never 0 for a non-zero value.
  static int processStatus(int status);

  TOSKSession& getSession() { return session_; }

 private:
  friend class RovcliAPPVMListener;
  friend class VMAPPDeviceManagerListener;
  void checkOptions(int argc, const char* const* argv);
  void wipeSecrets();
  // Keeps the first status a session thread ends the run with.
  void recordEnd(int status);

  LumoCommandLine commandLine_;
  TOSKSession session_;
  std::string serverArgument_;
  std::string userName_;
  std::string password_;
  CredentialsResult temp_;
  std::string serverName_;
  int vmPort_ = 443;
  int credentialsPort_ = 443;
  std::string floppyPath_;
  std::string cdPath_;
  int floppyType_ = 0;
  int cdType_ = 0;
  std::atomic<bool> floppyRequested_{false}, cdRequested_{false};
  std::atomic<bool> floppyMapped_{false}, cdMapped_{false};
  bool stopOnCertError_ = false;
  std::atomic<bool> terminating_{false};
  std::atomic<bool> gaveUp_{false};
  static constexpr int kNoEnd = -1000;
  std::atomic<int> endStatus_{kNoEnd};  // the status a session thread ended the run with
  RovcliAPPVMListener vmListener_{this};
  VMAPPDeviceManagerListener deviceListener_{this};
  std::unique_ptr<LocalDevice> floppyDevice_, cdDevice_;
  std::unique_ptr<LinuxVMProvider> mediaProvider_;
  AppOptions options_;
};

// The process entry: signals, the application, its worker thread.
int rovcliMain(int argc, const char* const* argv, AppOptions options = AppOptions());

}  // namespace rov
