// Test harness of the flasher: a private installation (a copy of the program
// with the fake device finder and driver package beside it), a working folder,
// a simulated controller of its own, and runs of the program with the sleep
// recorder preloaded, the fake modprobe first on PATH and the stand-in
// libraries on the library path.
#pragma once

#include "sim/controller/state.h"
#include "sim/fwimage/fwimage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RunResult {
  int status = -1;      // exit status; -1 when killed or not started
  bool killed = false;  // still running when it was stopped, and ended by that
  std::string out, err;
};

struct EnvOptions {
  bool hostLibrary = true;                   // libqzhipm.so.9 on the library path
  std::string hostLibraryFolder = "qzhipm";  // which stand-in variant (a folder of build/lib/sim)
  bool driverPackage = false;                // kordi/felmarinstall.sh beside the program
};

class FlasherEnv {
 public:
  explicit FlasherEnv(EnvOptions options = EnvOptions());
  ~FlasherEnv();

  // Runs the flasher in the working folder; past the timeout it is killed.
  RunResult run(const std::vector<std::string>& args, const std::string& input = "", int timeoutSeconds = 60);
  // Runs the flasher without input and kills it as soon as `stop` holds
  // (asked every few milliseconds while it runs), or past the timeout.
  RunResult runUntil(const std::vector<std::string>& args, const std::function<bool()>& stop, int timeoutSeconds = 60);

  // The simulated controller.
  void set(const std::string& key, const std::string& value);
  std::string get(const std::string& key);
  void fault(const std::string& text);
  std::string journal();
  void clearJournal();
  // Journal lines that contain `what`.
  std::vector<std::string> lines(const std::string& what);
  size_t count(const std::string& what) { return lines(what).size(); }

  // An image file in the working folder (relative name).
  void image(const std::string& name, const kivsim::ImagePlan& plan);
  std::string readFile(const std::string& path);

  const std::string& dir() const { return dir_; }
  const std::string& work() const { return work_; }
  const std::string& bin() const { return bin_; }
  const std::string& libDir() const { return libDir_; }

 private:
  RunResult start(const std::vector<std::string>& args, const std::string& input, int timeoutSeconds,
                  const std::function<bool()>& stop);
  std::string dir_, bin_, work_, state_, fakeBin_, libDir_;
  EnvOptions options_;
};

// Runs the flasher with `args` in each environment, a few side by side (each
// environment has its folders and controller to itself); the results in the
// environments' order. A harness failure of a run is its result's err.
std::vector<RunResult> runSideBySide(const std::vector<std::unique_ptr<FlasherEnv>>& envs,
                                     const std::vector<std::string>& args);
