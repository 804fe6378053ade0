/* hvraid: OS boot-disk guard and OS device lists.
 *
 * This part of the library is built as C++ classes with virtual operations;
 * the class members are exported as C++ symbols, the free functions and
 * sysList under their plain names (declared in hvraid.h).
 */
#ifndef HVRAID_OSCHECK_H
#define HVRAID_OSCHECK_H

#include <cstdint>
#include <vector>

#include "hvraid.h"

#define HV_EXPORT_CXX __attribute__((visibility("default")))

/* One OS disk device: path, serial number and the raw serial as reported. */
class HV_EXPORT_CXX SystemDisk {
 public:
  SystemDisk(const char* path, const char* serial, const char* original);
  const char* getMagic() const { return path_; }
  const char* getSerialNumber() const { return serial_; }
  const char* getOriginalNumber() const { return original_; }

 private:
  char path_[129];
  char serial_[33];
  char original_[81];
};

/* Opens a device (read-write, non-blocking), reads its unit serial page and
 * closes the device when it ends. */
class HV_EXPORT_CXX VmwareSystemDiskCreator {
 public:
  explicit VmwareSystemDiskCreator(const char* path);
  ~VmwareSystemDiskCreator();
  int getRet() const { return ret_; }
  const char* getSerialNumber() const { return serial_; }
  const char* getOriginalNumber() const { return original_; }
  uint8_t QuerySerialNumber();

 private:
  int fd_;
  int ret_ = 0;
  char serial_[33] = {0};
  char original_[81] = {0};
};

/* A SystemDisk for a device path, or null when its serial cannot be read. */
HV_EXPORT_CXX SystemDisk* SystemDiskCreator(const char* path);

class HV_EXPORT_CXX SystemDiskScanner {
 public:
  virtual ~SystemDiskScanner();
  virtual void scan() = 0;
  virtual void scanAll() = 0;
  std::vector<SystemDisk*>& getList() { return list_; }
  void clearList();

 protected:
  std::vector<SystemDisk*> list_;
};

class HV_EXPORT_CXX VmwareSystemDiskScanner : public SystemDiskScanner {
 public:
  void scan() override;
  void scanAll() override {}
  void scanEsxiOsDisk();
  void addSystemDisk(const char* path);
};

HV_EXPORT_CXX SystemDiskScanner* getSystemDiskScannerInstance();

class HV_EXPORT_CXX DriveIdentification {
 public:
  virtual ~DriveIdentification();
  virtual bool equal(const SystemDisk* disk) const;
  const char* serial() const { return serial_; }

 protected:
  char serial_[21] = {0};
  bool cut_ = false;  // the serial may be the start of a longer one
};

class HV_EXPORT_CXX HDIdentification : public DriveIdentification {
 public:
  explicit HDIdentification(const uint8_t* hdInfo);
};

class HV_EXPORT_CXX VDIdentification : public DriveIdentification {
 public:
  explicit VDIdentification(const uint8_t* ldInfo);
  void GUIDtoSerial(const uint8_t* ldInfo);
  void GetSerialNumOfSafeModeVD(const uint8_t* ldInfo);
};

class HV_EXPORT_CXX SystemDiskList {
 public:
  ~SystemDiskList();
  void scan();
  void release();
  std::vector<SystemDisk*>& getList() { return list_; }

 private:
  std::vector<SystemDisk*> list_;
};

#define HV_DEVICE_LIST_ENTRIES 32
#define HV_DEVICE_LIST_ENTRY 132

class HV_EXPORT_CXX DeviceList {
 public:
  explicit DeviceList(uint8_t adapter) : adapter_(adapter) {}
  virtual void Search(SystemDiskList& disks) = 0;
  virtual ~DeviceList();
  uint8_t adapter() const { return adapter_; }
  uint16_t count() const { return count_; }
  const uint8_t* entries() const { return entries_; }

 protected:
  bool add(uint16_t id, const char* path);
  uint8_t adapter_;
  uint16_t count_ = 0;
  uint8_t entries_[HV_DEVICE_LIST_ENTRIES * HV_DEVICE_LIST_ENTRY] = {0};
};

class HV_EXPORT_CXX PDList : public DeviceList {
 public:
  using DeviceList::DeviceList;
  void Search(SystemDiskList& disks) override;
};

class HV_EXPORT_CXX VDList : public DeviceList {
 public:
  using DeviceList::DeviceList;
  void Search(SystemDiskList& disks) override;
};

extern "C" HV_EXPORT_CXX SystemDiskList sysList;

#endif
