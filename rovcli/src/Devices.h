// Local devices (the drive or image the user lends), remote devices (the
// controller's virtual disk slots) and the device manager that pairs them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rovcli/src/Monitor.h"

namespace rov {

// Local types are in the 100s and remote slot types in the 200s; getMatchingRemoteDevices
// translates between the two ranges.
enum DeviceType {
  TYPE_CD_DVD = 101,
  TYPE_BLOCK = 102,
  TYPE_FLOPPY = 103,
  TYPE_FLOPPY_IMAGE = 104,
  TYPE_ISO_IMAGE = 105,
  TYPE_BLOCK_IMAGE = 106,
  REMOTE_CD_DVD = 201,
  REMOTE_BLOCK = 202,
  REMOTE_FLOPPY = 203,
};

class DeviceManager;
class LinuxVMProvider;
class TOSKSession;
class LocalDevice;

// The read-only view shared by both kinds of device: an id, a type and a name.
class IODevice {
 public:
  virtual ~IODevice() = default;
  virtual int getId() const = 0;
  virtual int getType() const = 0;
  virtual std::string getName() const = 0;
};

// Holds the common fields. For a local device the name doubles as the path that the provider
// opens.
class AbstractIODevice : public IODevice {
 public:
  AbstractIODevice(DeviceManager* manager, int id, int type, std::string name)
      : id_(id), type_(type), name_(std::move(name)), manager_(manager) {}
  int getId() const override { return id_; }
  int getType() const override { return type_; }
  std::string getName() const override { return name_; }
  virtual void setName(const std::string& name) { name_ = name; }
  DeviceManager* getManager() const { return manager_; }
  void setManager(DeviceManager* m) { manager_ = m; }

 protected:
  int id_;
  int type_;
  std::string name_;
  // Not owned. It may be null until addLocalDevice or updateRemoteDeviceList sets it.
  DeviceManager* manager_;
};

// One slot of the controller. The manager owns it, and it points back to the local device mapped
// to it, if there is one.
class RemoteDevice : public AbstractIODevice {
 public:
  RemoteDevice(DeviceManager* manager, int id, int type, int mapped, std::string name)
      : AbstractIODevice(manager, id, type, std::move(name)), mapped_(mapped) {}
  LocalDevice* getLocalDevice() const { return local_; }
  void setLocalDevice(LocalDevice* d) { local_ = d; }
  void setMapped(int v) { mapped_ = v; }
  int getMappedValue() const { return mapped_; }
  // Needs both halves: a slot that the controller reports with value 1 but that has no local
  // device here does not count as mapped.
  bool isMapped() const { return local_ != nullptr && mapped_ == 1; }

 private:
  LocalDevice* local_ = nullptr;
  int mapped_;
};

// Carries the medium's path, sizes, geometry and open descriptor. The provider fills in the sizes
// through the setters, and openDevice and closeDevice manage the descriptor.
class LocalDevice : public AbstractIODevice {
 public:
  // Room for the largest table getCdToc builds: 4 header bytes plus 8 for each of 99 tracks and
  // the lead-out, 4 + 8 * 100 = 804.
  static constexpr size_t kTocSize = 804;
  LocalDevice(DeviceManager* manager, int id, int type, std::string name);
  virtual void setDisplayName(const std::string& n) { displayName_ = n; }
  virtual std::string getDisplayName() const { return displayName_; }

  // Opens the medium for serving; throws "Drive can not be accessed".
  int openDevice(int mode);
  // Flushes (a drive is synced), closes; a CD/DVD door is unlocked and, when
  // keepMedia is 0, the medium ejected.
  void closeDevice();
  // Also marks the device initialized, so a later getCapacity returns the stored counts without
  // asking the provider.
  uint32_t getBlockSize();
  // Blocks of the lent range: the first partition's when usePartition is set.
  uint64_t getCapacity();
  // In blocks, and 0 when the whole medium is lent, so it can be added to a block number in either
  // case.
  uint64_t getPartitionOffset() const { return usePartition_ ? partitionOffset_ : 0; }
  std::vector<uint8_t> getTOC();

  int getDescriptor() const { return descriptor_; }
  void setDescriptor(int d) { descriptor_ = d; }
  bool isWritable() const { return writable_; }
  void setWritable(bool w) { writable_ = w; }
  void setKeepMedia(bool k) { keepMedia_ = k; }
  void setUsePartition(bool u) { usePartition_ = u; }
  bool getUsePartition() const { return usePartition_; }
  int getCylinders() const { return cylinders_; }
  int getHeads() const { return heads_; }
  int getSectors() const { return sectors_; }
  RemoteDevice* getMappedRemote() const { return mappedRemote_; }
  void setMappedRemote(RemoteDevice* r) { mappedRemote_ = r; }
  bool isInitialized() const { return initialized_; }

  // Setters the provider uses.
  void setBlockSize(uint32_t v) {
    // Setting the size this way counts as initialization; setBlockSizeOnly leaves that flag alone.
    blockSize_ = v;
    initialized_ = true;
  }
  void setBlockSizeOnly(uint32_t v) { blockSize_ = v; }
  void setBlockCount(uint64_t v) { blockCount_ = v; }
  // Blocks of the whole medium, whatever usePartition_ says; getCapacity gives the lent range.
  uint64_t getBlockCount() const { return blockCount_; }
  void setPartitionOffset(uint64_t v) { partitionOffset_ = v; }
  void setPartitionBlockCount(uint64_t v) { partitionBlockCount_ = v; }
  uint64_t getPartitionBlockCount() const { return partitionBlockCount_; }
  void setGeometry(int c, int h, int s) {
    cylinders_ = c;
    heads_ = h;
    sectors_ = s;
  }
  void setToc(const uint8_t* toc, size_t length);
  void markInitialized() { initialized_ = true; }

 private:
  uint32_t blockSize_ = 0;
  uint64_t blockCount_ = 0;
  uint64_t partitionOffset_ = 0;
  // Set by readGeometry, which keeps offset plus count within blockCount_.
  uint64_t partitionBlockCount_ = 0;
  bool usePartition_ = false;
  // The other end of the link in RemoteDevice; map and unmap change both together.
  RemoteDevice* mappedRemote_ = nullptr;
  std::string displayName_;
  // While false, getCapacity asks the provider to size the device first.
  bool initialized_ = false;
  uint8_t toc_[kTocSize] = {0};
  size_t tocLength_ = 0;
  int cylinders_ = 0, heads_ = 0, sectors_ = 0;
  // 0 or less means that no medium is open.
  int descriptor_ = 0;
  // Starts true except for CD/DVD and TYPE_ISO_IMAGE devices, and turns false when a write open
  // fails.
  bool writable_;
  bool keepMedia_ = true;
};

// Told about changes in the device lists. The pointers passed to remoteDeviceListChanged belong to
// the manager and must not be deleted.
class DeviceManagerListener {
 public:
  virtual ~DeviceManagerListener() = default;
  virtual void localDeviceListChanged() = 0;
  virtual void localDeviceAdded() = 0;
  virtual void remoteDeviceListChanged(const std::vector<RemoteDevice*>& added,
                                       const std::vector<RemoteDevice*>& removed) = 0;
  virtual void deviceMapped() = 0;
  virtual void deviceUnmapped() = 0;
};

// Owns the remote devices and the provider, and refers to local devices and listeners that must
// outlive their use here.
class DeviceManager {
 public:
  explicit DeviceManager(TOSKSession* session);
  ~DeviceManager();
  void addListener(DeviceManagerListener* l) { listeners_.push_back(l); }
  // Sizes the device with a new provider and appends it (the caller keeps
  // ownership of the device). Throws the provider's texts.
  void addLocalDevice(LocalDevice* device);
  size_t getLocalDeviceCount() const { return locals_.size(); }
  LocalDevice* getLocalDeviceAt(size_t index) const;
  RemoteDevice* getRemoteDeviceAt(size_t index);
  RemoteDevice* getRemoteDeviceById(int id);
  // Merges the controller's new list (takes ownership of its devices).
  void updateRemoteDeviceList(std::vector<std::unique_ptr<RemoteDevice>> list);
  std::vector<RemoteDevice*> getMatchingRemoteDevices(int localType);
  void map(LocalDevice* local, RemoteDevice* remote);
  void unmap(LocalDevice* local);
  // The pointer is good until the next addLocalDevice or setProvider, which replace the provider,
  // so fetch it anew for each operation.
  LinuxVMProvider* getProvider() const { return provider_.get(); }
  void setProvider(std::unique_ptr<LinuxVMProvider> p);
  // True from the first updateRemoteDeviceList on, even if that list was empty, which tells "no
  // slots" from "not yet known".
  bool remoteListReceived() const { return remoteListReceived_; }
  size_t getRemoteDeviceCount();

 private:
  TOSKSession* session_;
  // Lookup by id into the objects that remotes_ owns; an entry is erased before its device leaves
  // that list.
  std::map<int, RemoteDevice*> remoteById_;
  std::list<std::unique_ptr<RemoteDevice>> remotes_;
  std::vector<LocalDevice*> locals_;
  std::vector<DeviceManagerListener*> listeners_;
  bool remoteListReceived_ = false;
  // Guards remotes_ and remoteById_.
  Monitor monitor_;
  std::unique_ptr<LinuxVMProvider> provider_;
  std::vector<std::unique_ptr<RemoteDevice>> retired_;  // removed devices stay valid until the manager goes
};

}  // namespace rov
