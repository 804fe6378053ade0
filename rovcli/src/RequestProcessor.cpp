/*
 * Answers the controller's packets for the drives lent to it. process picks a handler by packet
 * type; the handlers look the remote device up by id, go from there to the mapped local device,
 * and do the transfer through the provider of the device manager. Reads and writes are checked
 * against the lent range before the medium is touched, and their outcome goes back as a client
 * status, where 0 is success. A release also lowers the session's mapped count, and the last one
 * stops the session.
 */
#include "rovcli/src/RequestProcessor.h"

#include <exception>
#include <memory>
#include <string>

#include "rovcli/src/ATrace.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/RovError.h"
#include "rovcli/src/TOSKSession.h"

namespace rov {

namespace {

const char kTag[] = "RequestProcessor::process";

// A request for blocks [first, first + count) of a medium of `capacity` blocks.
bool inRange(uint64_t first, uint64_t count, uint64_t capacity) {
  // Written without first + count, which could wrap around. With capacity 100 and count 4, the
  // last valid first is 96, so 98 is refused; count <= capacity keeps the subtraction from going
  // below zero.
  return count <= capacity && first <= capacity - count;
}

}  // namespace

const char* RequestProcessor::deviceStatusText(int code) {
  switch (code) {
    case 0:
      return "";
    case 1:
      return "Command not supported";
    case 2:
      return "Read failed";
    case 3:
      return "Write failed";
    case 4:
      return "USB not connected";
    case 5:
      return "Drive already attached";
    case 6:
      return "Drive disabled";
    case 7:
      return "Unknown configuration option";
    case 8:
      return "Request failed";
    case 9:
      return "Unknown cause";
    default:
      return "Unspecified error.";
  }
}

void RequestProcessor::sendClientStatus(int diskId, int32_t status) {
  session_.sendRequest(std::make_unique<ClientStatusMessage>(diskId, status));
}

void RequestProcessor::process(TOSKPacket& packet) {
  trace(1, "%s  Received packet: type=%x, name=%s\n", kTag, unsigned(packet.getType()), packet.getName().c_str());
  // The casts below are unchecked, so a packet's type code has to match its real class.
  switch (packet.getType()) {
    case kLoginResponse:
      session_.notifyLoginStatus(static_cast<LoginResponse&>(packet).getStatus());
      break;
    case kVDiskInfo:
      handleVDiskInfo(static_cast<VDiskInfo&>(packet));
      break;
    case kDiskReleaseIn:
      handleRelease(packet.getDiskId());
      break;
    case kReadRequest:
      handleRead(static_cast<ReadRequest&>(packet));
      break;
    case kVDiskWrite:
      handleWrite(static_cast<VDiskWrite&>(packet));
      break;
    case kDeviceStatus:
      handleDeviceStatus(packet.getDiskId(), static_cast<DeviceStatus&>(packet).getStatus());
      break;
    default:
      trace(0, "%s *** Unknown packet type: %x ***\n", kTag, unsigned(packet.getType()));
      break;
  }
}

void RequestProcessor::handleVDiskInfo(VDiskInfo& info) {
  DeviceManager& dm = session_.getDeviceManager();
  int cds = 0, floppies = 0, blocks = 0;
  std::vector<std::unique_ptr<RemoteDevice>> list;
  const auto& entries = info.getEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    int type = 0;
    std::string name;
    switch (entries[i].type) {
      case 2:
        type = REMOTE_CD_DVD;
        name = "CD/DVD (" + std::to_string(cds++) + ")";
        break;
      case 4:
        type = REMOTE_FLOPPY;
        name = "Floppy (" + std::to_string(floppies++) + ")";
        break;
      case 1:
        type = REMOTE_BLOCK;
        name = "Generic Block Device (" + std::to_string(blocks++) + ")";
        break;
      default:
        // This continues the for loop, so an entry of another type is left out but still uses up
        // its index.
        continue;
    }
    // The id is the position in the controller's own list, not in the filtered one. Entry types 2,
    // 9, 4 give "CD/DVD (0)" with id 0 and "Floppy (0)" with id 2, and later requests name the
    // disks by those ids.
    list.push_back(std::make_unique<RemoteDevice>(&dm, int(i), type, entries[i].status, name));
  }
  dm.updateRemoteDeviceList(std::move(list));
}

void RequestProcessor::handleRead(ReadRequest& r) {
  int id = r.getDiskId();
  DeviceManager& dm = session_.getDeviceManager();
  // The controller names its disk by id, never by position in the list.
  RemoteDevice* remote = dm.getRemoteDeviceById(id);
  if (!remote || !remote->isMapped() || !remote->getLocalDevice()) {
    sendClientStatus(id, 7);
    return;
  }
  LocalDevice* local = remote->getLocalDevice();
  uint64_t size = local->getBlockSize();
  uint64_t count = r.getBlockCount();
  uint32_t most = r.getMaxBlocks();
  // A zero size would divide by zero below, and a zero block limit would give slices of no blocks,
  // so both are refused along with ranges outside the medium.
  if (size == 0 || count == 0 || most == 0 || !inRange(r.getFirstBlock(), count, local->getCapacity())) {
    trace(0, "%s refused read: first=%u count=%u max=%u\n", kTag, r.getFirstBlock(), r.getBlockCount(), most);
    sendClientStatus(id, 7);
    return;
  }
  // Added after the range check, because the request counts blocks from the start of the lent area
  // while the provider counts from the start of the medium.
  uint64_t block = uint64_t(r.getFirstBlock()) + local->getPartitionOffset();
  LinuxVMProvider* provider = dm.getProvider();
  // Thrown outside the try block below, so it leaves process instead of becoming a client status.
  if (!provider) throw RovError("No VMProvider has been set.");
  int32_t status = 0;
  try {
    // Each response is read in place, at most `most` blocks and never more
    // than one slice, so the first leaves while the next is being read.
    uint64_t chunk = std::min<uint64_t>(most, std::max<uint64_t>(1, kMaxSlice / size));
    uint64_t left = count;
    while (left > 0) {
      int fd = local->getDescriptor();
      if (fd <= 0) {
        trace(0, "%s FILE CLOSED REOPENING\n", kTag);
        fd = provider->openDrive(local->getName(), local->isWritable(), false);
        // A failed open is stored as 0, the value for a closed drive, so the next pass tries to
        // open it again.
        local->setDescriptor(fd > 0 ? fd : 0);
      }
      uint64_t k = std::min(left, chunk);
      auto response = std::make_unique<ReadResponse>(remote->getId(), uint32_t(block), uint32_t(k), size_t(k * size));
      int64_t n = provider->readDrive(*local, fd, block, k, response->data());
      if (n < 0) {
        trace(0, "%s ## READ FAILED: SENT STATUS <>0 ##\n", kTag);
        status = 2;
        break;
      }
      // Rounded down to whole blocks: 5000 bytes of 2048-byte blocks give 2. The response is then
      // shortened to 2 blocks, and the next pass starts again at the block that came back
      // incomplete.
      uint64_t whole = std::min(uint64_t(n) / size, k);
      if (whole == 0) {
        // Nothing (or less than one block) came back: the loop would not move.
        status = 2;
        break;
      }
      // A remainder shorter than one block is not sent.
      if (whole < k) response->shorten(uint32_t(whole), size_t(whole * size));
      session_.sendRequest(std::move(response));
      block += whole;
      left -= whole;
    }
  } catch (const RovError& e) {
    out("%s", e.what());
    status = 7;
  } catch (int i) {
    out("Exception %i\n", i);
    status = 7;
  } catch (unsigned int i) {
    out("Exception: %i\n", int(i));
    status = 7;
  } catch (const std::exception& e) {
    out("exception: %s\n", e.what());
    status = 7;
  } catch (...) {
    status = 7;
  }
  // One status closes the whole read, after the data responses. Blocks already sent are not taken
  // back when a later slice fails.
  sendClientStatus(id, status);
}

void RequestProcessor::handleWrite(VDiskWrite& w) {
  int id = w.getDiskId();
  DeviceManager& dm = session_.getDeviceManager();
  RemoteDevice* remote = dm.getRemoteDeviceById(id);
  LocalDevice* local = remote && remote->isMapped() ? remote->getLocalDevice() : nullptr;
  if (!local) {
    sendClientStatus(id, 7);
    return;
  }
  if (!local->isWritable()) {
    trace(0, "%s write request for read only drive\n", kTag);
    sendClientStatus(id, 7);
    return;
  }
  uint64_t size = local->getBlockSize();
  uint64_t count = w.getBlockCount();
  // The data must be exactly the blocks named, all inside the lent range:
  // a write never grows an image.
  if (size == 0 || count == 0 || w.getData().size() != count * size ||
      !inRange(w.getFirstBlock(), count, local->getCapacity())) {
    trace(0, "%s refused write: first=%u count=%u data=%zu\n", kTag, w.getFirstBlock(), w.getBlockCount(),
          w.getData().size());
    sendClientStatus(id, 7);
    return;
  }
  uint64_t block = uint64_t(w.getFirstBlock()) + local->getPartitionOffset();
  LinuxVMProvider* provider = dm.getProvider();
  if (!provider) throw RovError("No VMProvider has been set.");
  if (local->getDescriptor() <= 0) {
    int fd = provider->openDrive(local->getName(), local->isWritable(), false);
    local->setDescriptor(fd > 0 ? fd : 0);
  }
  int32_t status;
  // The seek takes a byte offset, unlike the write, which is given the block number.
  if (provider->seekDrive(local->getDescriptor(), block * size) < 0) {
    status = 3;
  } else {
    int64_t n = provider->writeDrive(*local, block, count, w.getData().data());
    // For 4 blocks of 512 bytes, 2048 written gives 0, a part such as 1024 gives -1, and nothing
    // or an error gives 3.
    status = n == int64_t(count * size) ? 0 : (n > 0 ? -1 : 3);
  }
  sendClientStatus(id, status);
}

void RequestProcessor::handleRelease(int id) {
  DeviceManager& dm = session_.getDeviceManager();
  RemoteDevice* remote = dm.getRemoteDeviceById(id);
  LocalDevice* local = remote && remote->isMapped() ? remote->getLocalDevice() : nullptr;
  if (!local || local->getDescriptor() == 0) {
    sendClientStatus(id, 7);
    return;
  }
  // The release is queued while the device is still mapped. The local device is kept in its own
  // pointer, so it can be closed and named after unmap has cut the link.
  session_.sendRequest(std::make_unique<VDiskRelease>(id));
  dm.unmap(local);
  local->setKeepMedia(false);
  local->closeDevice();
  out("\n%s Released.", local->getDisplayName().c_str());
  int left = session_.getMappedCount() - 1;
  session_.setMappedCount(left);
  if (left <= 0) {
    out("\nAll Virtual Media Released.\nTerminating.\n");
    // Set before the stop, so that whoever sees the stopped session finds the reason. With a
    // floppy and a CD lent, the first release leaves 1 and the session goes on.
    session_.setEndReason(TOSKSession::kAllReleased);
    session_.stopSession();
  }
}

void RequestProcessor::handleDeviceStatus(int id, int code) {
  if (code == 0) {
    trace(2, "%s VDisk status OK for id=%i\n", kTag, id);
    return;
  }
  trace(0, "%s Error Status: %i [%s]\n", kTag, code, deviceStatusText(code));
  // These codes give up the mapping; other errors are just traced and the drive stays lent.
  if (code == 6 || code == 8 || code == 9) {
    out("  Attempting to unmap device due to errors.\n");
    DeviceManager& dm = session_.getDeviceManager();
    RemoteDevice* remote = dm.getRemoteDeviceById(id);
    if (!remote)
      trace(0, "%s Cannot find a remote device with ID=%i\n", kTag, id);
    else if (remote->getLocalDevice())
      dm.unmap(remote->getLocalDevice());
  }
}

}  // namespace rov
