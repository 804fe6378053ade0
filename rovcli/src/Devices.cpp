/*
 * Opens, closes and describes the user's local media, and keeps the list of remote slots they can
 * be mapped to. A local device reaches the media provider through its manager pointer, so a
 * manager must be set before openDevice. The manager owns the provider and the remote devices,
 * while local devices stay with the caller. updateRemoteDeviceList merges each new list by id, and
 * map and unmap then tie or untie both sides of a pair. The lists of remote devices are read and
 * changed under monitor_.
 */
#include "rovcli/src/Devices.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "rovcli/src/ATrace.h"
#include "rovcli/src/Console.h"
#include "rovcli/src/LinuxVMProvider.h"
#include "rovcli/src/RovError.h"

namespace rov {

// ---- LocalDevice ----

LocalDevice::LocalDevice(DeviceManager* manager, int id, int type, std::string name)
    : AbstractIODevice(manager, id, type, std::move(name)), writable_(type != TYPE_CD_DVD && type != TYPE_ISO_IMAGE) {}

// Descriptor 0 stands for "not open" here, so an open counts as successful only when it gives a
// number above 0. The mode argument is not used.
int LocalDevice::openDevice(int) {
  LinuxVMProvider* p = manager_ ? manager_->getProvider() : nullptr;
  if (!p) throw RovError("No VMProvider has been set.");
  // Sizing a CD/DVD leaves a descriptor in the device, so it is closed here before a new one
  // replaces it.
  if (descriptor_ > 0) {
    p->closeDrive(descriptor_);
    descriptor_ = 0;
  }
  // addLocalDevice replaces the shared provider, whose type may thus belong to another device;
  // openDrive decides by that type, so it is set before each open.
  p->setType(type_);
  int fd = 0;
  switch (type_) {
    case TYPE_CD_DVD:
      p->lockDoor(name_);
      writable_ = false;
      fd = p->openDrive(name_, false, false);
      break;
    case TYPE_BLOCK:
    case TYPE_FLOPPY:
    case TYPE_FLOPPY_IMAGE:
    case TYPE_BLOCK_IMAGE:
      // A device already marked read-only skips the write attempt. When the attempt fails,
      // writable_ stays false, so closeDevice does no sync and later opens go straight to
      // read-only.
      fd = writable_ ? p->openDrive(name_, true, true) : -1;
      if (fd <= 0) {
        writable_ = false;
        fd = p->openDrive(name_, false, false);
      }
      break;
    case TYPE_ISO_IMAGE:
      writable_ = false;
      fd = p->openDrive(name_, false, false);
      break;
    default:
      break;
  }
  descriptor_ = fd;
  if (descriptor_ > 0) return 0;
  descriptor_ = 0;
  err("Error: Drive can not be accessed.\n");
  throw RovError("Drive can not be accessed");
}

void LocalDevice::closeDevice() {
  LinuxVMProvider* p = manager_ ? manager_->getProvider() : nullptr;
  if (descriptor_ > 0) {
    // Everything written reaches the medium before it is let go.
    if (writable_) fsync(descriptor_);
    if (p)
      p->closeDrive(descriptor_);
    else
      ::close(descriptor_);
  }
  descriptor_ = 0;
  // The door requests open the drive by name, so they work after the descriptor is closed.
  // Unlocking comes first because a locked drive refuses to eject.
  if (type_ == TYPE_CD_DVD && p) {
    p->unlockDoor(name_);
    if (!keepMedia_) p->eject(name_);
  }
}

uint32_t LocalDevice::getBlockSize() {
  initialized_ = true;
  return blockSize_;
}

// Sizes the device on first use if nothing has marked it initialized. Without a manager or
// provider the stored counts are returned as they are.
uint64_t LocalDevice::getCapacity() {
  if (!initialized_) {
    LinuxVMProvider* p = manager_ ? manager_->getProvider() : nullptr;
    if (p) p->initialize(*this);
    initialized_ = true;
  }
  return usePartition_ ? partitionBlockCount_ : blockCount_;
}

// A CD/DVD returns the table stored by setToc, an image file of type TYPE_ISO_IMAGE a fixed one,
// and other types an empty vector.
std::vector<uint8_t> LocalDevice::getTOC() {
  if (type_ == TYPE_CD_DVD) return std::vector<uint8_t>(toc_, toc_ + tocLength_);
  if (type_ == TYPE_ISO_IMAGE) {
    static const uint8_t fixed[20] = {0x00, 0x12, 0x01, 0x01, 0x00, 0x14, 0x01, 0x00, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x14, 0xAA, 0x00, 0x00, 0x11, 0x76, 0xE0};
    std::memcpy(toc_, fixed, sizeof fixed);
    tocLength_ = sizeof fixed;
    return std::vector<uint8_t>(fixed, fixed + sizeof fixed);
  }
  return {};
}

// Longer input is cut to the 804 bytes that toc_ holds.
void LocalDevice::setToc(const uint8_t* toc, size_t length) {
  tocLength_ = std::min(length, kTocSize);
  std::memcpy(toc_, toc, tocLength_);
}

// ---- DeviceManager ----

DeviceManager::DeviceManager(TOSKSession* session) : session_(session), provider_(new LinuxVMProvider()) {}

// Defined here, where LinuxVMProvider is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
DeviceManager::~DeviceManager() = default;

void DeviceManager::setProvider(std::unique_ptr<LinuxVMProvider> p) { provider_ = std::move(p); }

// The device joins the list only after sizing succeeds. On a RovError the new provider is still
// kept; a PathError passes through without being caught here, leaving the previous provider in
// place.
void DeviceManager::addLocalDevice(LocalDevice* device) {
  auto fresh = std::make_unique<LinuxVMProvider>();
  try {
    fresh->initialize(*device);
  } catch (const RovError& e) {
    trace(0, "DeviceManager::addLocalDevice %s exception caught and thrown: %s\n", "DeviceManager", e.what());
    provider_ = std::move(fresh);
    throw;
  }
  provider_ = std::move(fresh);
  device->setManager(this);
  locals_.push_back(device);
}

LocalDevice* DeviceManager::getLocalDeviceAt(size_t index) const {
  if (index >= locals_.size()) throw RovError("Invalid index.");
  return locals_[index];
}

// Walks the list, so the cost grows with the index. An index past the end gives null, whereas
// getLocalDeviceAt throws.
RemoteDevice* DeviceManager::getRemoteDeviceAt(size_t index) {
  MonitorLock lock(monitor_);
  if (index >= remotes_.size()) return nullptr;
  auto it = remotes_.begin();
  std::advance(it, long(index));
  return it->get();
}

RemoteDevice* DeviceManager::getRemoteDeviceById(int id) {
  MonitorLock lock(monitor_);
  auto it = remoteById_.find(id);
  return it == remoteById_.end() ? nullptr : it->second;
}

size_t DeviceManager::getRemoteDeviceCount() {
  MonitorLock lock(monitor_);
  return remotes_.size();
}

void DeviceManager::updateRemoteDeviceList(std::vector<std::unique_ptr<RemoteDevice>> list) {
  std::vector<RemoteDevice*> old;
  {
    MonitorLock lock(monitor_);
    for (auto& r : remotes_) old.push_back(r.get());
  }
  std::vector<std::unique_ptr<RemoteDevice>> added;
  for (auto& d : list) {
    // A match is struck from old, so after this loop old holds just the devices that the new list
    // lacks.
    auto same = std::find_if(old.begin(), old.end(), [&](RemoteDevice* o) { return o->getId() == d->getId(); });
    if (same != old.end())
      old.erase(same);  // the current object stays, with its mapping
    else
      added.push_back(std::move(d));
  }
  for (RemoteDevice* gone : old) {
    // Unmapping comes before the move to retired_, so the local device does not keep pointing at a
    // slot that is gone.
    if (gone->getLocalDevice()) unmap(gone->getLocalDevice());
    MonitorLock lock(monitor_);
    remoteById_.erase(gone->getId());
    for (auto it = remotes_.begin(); it != remotes_.end(); ++it) {
      if (it->get() == gone) {
        retired_.push_back(std::move(*it));
        remotes_.erase(it);
        break;
      }
    }
  }
  std::vector<RemoteDevice*> addedPtrs;
  for (auto& d : added) {
    MonitorLock lock(monitor_);
    d->setManager(this);
    remoteById_[d->getId()] = d.get();
    // The raw pointer is taken before the move on the next line empties d.
    addedPtrs.push_back(d.get());
    remotes_.push_back(std::move(d));
  }
  remoteListReceived_ = true;
  // Listeners run after both lists are final and with the lock released, so they see the new
  // state.
  for (DeviceManagerListener* l : listeners_) l->remoteDeviceListChanged(addedPtrs, old);
}

// A block device or block image also fits a floppy slot: TYPE_BLOCK_IMAGE accepts types 202 and
// 203, while TYPE_FLOPPY accepts 203 alone.
std::vector<RemoteDevice*> DeviceManager::getMatchingRemoteDevices(int localType) {
  int want = REMOTE_BLOCK;
  if (localType == TYPE_CD_DVD || localType == TYPE_ISO_IMAGE)
    want = REMOTE_CD_DVD;
  else if (localType == TYPE_FLOPPY || localType == TYPE_FLOPPY_IMAGE)
    want = REMOTE_FLOPPY;
  std::vector<RemoteDevice*> r;
  MonitorLock lock(monitor_);
  for (auto& d : remotes_) {
    if (d->getType() == want || (want == REMOTE_BLOCK && d->getType() == REMOTE_FLOPPY)) r.push_back(d.get());
  }
  return r;
}

void DeviceManager::map(LocalDevice* local, RemoteDevice* remote) {
  remote->setLocalDevice(local);
  local->setMappedRemote(remote);
  {
    MonitorLock lock(monitor_);
    remoteById_[remote->getId()] = remote;
  }
  // Set last, after both pointers, since isMapped needs the local device as well as the value 1.
  remote->setMapped(1);
}

void DeviceManager::unmap(LocalDevice* local) {
  RemoteDevice* r = local->getMappedRemote();
  if (r) {
    r->setMapped(0);
    r->setLocalDevice(nullptr);
  }
  local->setMappedRemote(nullptr);
}

}  // namespace rov
