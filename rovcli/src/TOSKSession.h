// One virtual-media session with the controller: the TUNR handshake, the
// session threads, login, the controller's disk list, map requests, read
// responses, and the ordered stop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rovcli/src/Devices.h"
#include "rovcli/src/SessionThreads.h"

namespace rov {

class RequestProcessor;

class VMSessionListener {
 public:
  virtual ~VMSessionListener() = default;
  virtual void loginStatus(int status) = 0;
  virtual void remoteDevicesReady() = 0;
};

class TOSKSession : public SessionLink {
 public:
  // Why the session ended.
  enum EndReason { kRunning = 0, kAllReleased = 1, kConnectionLost = 2, kStoppedByUser = 3 };

  TOSKSession();
  ~TOSKSession() override;

  void connect(const std::string& host, int port);
  void sendLogin(const std::string& user);
  void sendLoginUser(const std::string& user, const std::string& password);
  void requestVDiskInfo();
  void sendMapRequest(LocalDevice* local, RemoteDevice* remote, int unused = 0);
  void sendMapRequest2(LocalDevice* local, RemoteDevice* remote, int unused = 0);
  void sendRequest(TOSKPacket* packet);
  void sendRequest(std::unique_ptr<TOSKPacket> packet) { sendRequest(packet.release()); }
  void sendResponseData(RemoteDevice* remote, LocalDevice* local, uint64_t firstBlock, uint32_t maxBlocks,
                        const uint8_t* data, uint64_t byteCount);

  // SessionLink
  AOutputStream& getOutputStream() override;
  AInputStream& getInputStream() override;
  PacketProcessor& getRequestProcessor() override;
  void sendHeartbeat() override;
  void stopSession() override;
  void holdSending(bool on) override;

  void addListener(VMSessionListener* l) { listeners_.push_back(l); }
  void notifyLoginStatus(int status);
  int getMappedCount() const { return mappedCount_; }
  void setMappedCount(int n) { mappedCount_ = n; }
  bool isStopped() const { return stopped_; }
  // True on one of the session's own threads (the listeners run there).
  bool onSessionThread() const;
  DeviceManager& getDeviceManager() { return *deviceManager_; }
  RequestProcessor& getProcessor() { return *processor_; }

  void setStopOnCertError(bool s) { stopOnCertError_ = s; }
  void setEndReason(EndReason r);
  EndReason getEndReason() const { return EndReason(endReason_.load()); }
  // Test hook: the heartbeat thread's sleep.
  void setHeartbeatSleep(HeartBeatThread::SleepFn f) { heartBeatThread_->setSleep(std::move(f)); }

 private:
  // Stops and joins the three threads and closes the stream.
  void haltThreads(bool drainFirst);
  void closeLocalDevices();
  void queueLogin(const std::string& user, const uint8_t* data, size_t length);
  void mapAndSend(LocalDevice* local, RemoteDevice* remote, std::unique_ptr<TOSKPacket> request);

  std::atomic<bool> stopped_{false};
  std::atomic<bool> closing_{false};
  int sessionIdLength_ = 0;
  std::atomic<int> mappedCount_{0};
  std::vector<uint8_t> sessionId_;
  std::unique_ptr<DeviceManager> deviceManager_;
  std::unique_ptr<ASocket> stream_;
  std::unique_ptr<ASocket> handshakeStream_;  // kept open after a move to a new port
  std::unique_ptr<SendThread> sendThread_;
  std::unique_ptr<ReceiveThread> receiveThread_;
  std::unique_ptr<RequestProcessor> processor_;
  std::vector<VMSessionListener*> listeners_;
  std::unique_ptr<HeartBeatThread> heartBeatThread_;
  std::atomic<bool> stopping_{false};
  // The first stop's end, for a later stopper that waits for it.
  std::mutex stopMutex_;
  std::condition_variable stopCond_;
  bool stopDone_ = false;
  bool stopOnCertError_ = false;
  std::atomic<int> endReason_{kRunning};
};

}  // namespace rov
