// Starts and stops the simulated controller web service for one test: its
// own work folder (test CA, certificates, journal, uploaded files) and its own
// loopback address and port.
#ifndef KIVADM_REMOTE_TESTS_WEBSIM_H
#define KIVADM_REMOTE_TESTS_WEBSIM_H

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class WebSim {
 public:
  WebSim() = default;
  ~WebSim() { stop(); }
  WebSim(const WebSim&) = delete;
  WebSim& operator=(const WebSim&) = delete;

  // script: JSON text of scripted replies and faults ("" for none); extra:
  // more options of the service (--alt, --cert-mode wronghost, --addr ::1).
  bool start(const std::string& script = "", const std::vector<std::string>& extra = {});
  void stop();
  // Waits up to `seconds` for the service to end by itself (its lifetime);
  // whether it did.
  bool endsWithin(int seconds);

  std::string remote() const;  // the -r text, address:port ([address]:port for IPv6)
  const std::string& addr() const { return addr_; }
  const std::string& alt() const { return alt_; }
  int port() const { return port_; }
  const std::string& dir() const { return dir_; }
  std::string caFile() const { return dir_ + "/ca.pem"; }

  // The journal, one JSON object per request.
  std::vector<std::string> journal() const;
  // Requests whose path is /cgi-bin/<kind>.
  std::vector<std::string> requests(const std::string& kind) const;
  // The file uploaded as name ("" when none).
  std::string upload(const std::string& name, bool* exists = nullptr) const;

 private:
  std::string dir_;
  std::string addr_;
  std::string alt_;
  int port_ = 0;
  pid_t pid_ = -1;
  int stdinFd_ = -1;
};

// Runs each start (typically a WebSim::start) on a thread of its own, all at
// the same time: a start waits mostly for the interpreter. Whether every
// start succeeded.
bool StartTogether(const std::vector<std::function<bool()>>& starts);

// The "groups" value of a script that gives the service a small store of three
// groups instead of its whole default one: cfgSerial, cfgLanNetworking and
// cfgUserAdmin with the indexes 2 (root) and 3, a read-only object in each and
// a write-only password.
std::string SmallStoreGroups();

// A JSON field of one journal line as text ("" when absent); strings only.
std::string JournalField(const std::string& line, const std::string& name);

#endif
