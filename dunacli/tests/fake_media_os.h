// In-memory floppy, USB and CD drives behind the media readers' OS
// interface, with error injection; every other path goes to the real system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "media/mediaos.h"

struct FakeTocEntry {
  uint8_t track, adr, ctrl;
  int32_t lba;
};

struct FakeDevice {
  std::vector<uint8_t> data;
  uint64_t size = 0;  // >0: the device's size (reads past data give zeros)
  uint64_t Size() const { return size ? size : data.size(); }
  // Floppy driver answers.
  std::string driveType = "H1440";
  int generation = 0;
  uint32_t sectors = 2880;  // FDGETPRM total sector count
  uint8_t rate = 0x04;      // bit 2 set: 512-byte blocks
  bool pollFails = false;
  bool paramsFail = false;
  // CD-ROM driver answers.
  int discStatus = -1;  // CDS_* value, -1 fails the request
  uint8_t firstTrack = 1, lastTrack = 1;
  std::vector<FakeTocEntry> toc;  // lead-out as track 0xAA
  bool tocFails = false;
  // Errors and limits.
  bool readOnly = false;  // opening for writing gives EROFS
  int openErrno = 0;      // every open fails with this
  int readErrno = 0;
  int writeErrno = 0;
  size_t writeLimit = 0;          // >0: a write call writes at most this many bytes...
  size_t writeBudget = SIZE_MAX;  // ...and nothing after this many bytes in all
  bool statFails = false;
};

class FakeMediaOs : public media::PosixMediaOs {
 public:
  FakeMediaOs();
  ~FakeMediaOs() override;

  FakeDevice& AddDevice(const std::string& path) { return devices_[path]; }
  FakeDevice& Device(const std::string& path) { return devices_.at(path); }
  // A real file whose opening fails: for writing only, or for any open.
  void FailOpen(const std::string& path, int err, bool writeOnly) { openFailures_[path] = {err, writeOnly}; }
  // Canned output of the pipeline whose command contains key; a key with
  // failPipeline set cannot be started.
  void SetPipeline(const std::string& key, const std::string& output) { pipelines_[key] = output; }
  void FailPipeline(const std::string& key) { failedPipelines_.push_back(key); }
  int openCount() const { return openCount_; }
  int OpenFakeFds() const { return int(fds_.size()); }

  int Open(const char* path, int flags, mode_t mode) override;
  int Close(int fd) override;
  off64_t Seek(int fd, off64_t offset, int whence) override;
  ssize_t Read(int fd, void* buf, size_t n) override;
  ssize_t Write(int fd, const void* buf, size_t n) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  int Stat(const char* path, struct stat* st) override;
  int RunPipeline(const char* command, std::string* output) override;

 private:
  struct OpenFile {
    FakeDevice* device;
    off64_t pos;
  };
  struct OpenFailure {
    int err;
    bool writeOnly;
  };
  std::map<std::string, FakeDevice> devices_;
  std::map<int, OpenFile> fds_;
  std::map<std::string, OpenFailure> openFailures_;
  std::map<std::string, std::string> pipelines_;
  std::vector<std::string> failedPipelines_;
  int nextFd_ = 1000000;
  int openCount_ = 0;
  media::MediaOs* previous_;
};
