// What the lent drive does for the controller: login results, the disk list,
// block reads and writes, device status reports and releases.
#pragma once

#include <cstdint>
#include <vector>

#include "rovcli/src/SessionThreads.h"

namespace rov {

class TOSKSession;

class RequestProcessor : public PacketProcessor {
 public:
  // The most bytes one Read Response carries (at least one block), whatever
  // the controller allows.
  static constexpr uint64_t kMaxSlice = 16u << 20;

  explicit RequestProcessor(TOSKSession& session) : session_(session) {}
  void process(TOSKPacket& packet) override;
  void sendClientStatus(int diskId, int32_t status);
  static const char* deviceStatusText(int code);

 private:
  void handleVDiskInfo(class VDiskInfo& info);
  void handleRead(class ReadRequest& r);
  void handleWrite(class VDiskWrite& w);
  void handleRelease(int diskId);
  void handleDeviceStatus(int diskId, int code);

  TOSKSession& session_;
};

}  // namespace rov
