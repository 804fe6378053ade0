/*
 * Replaces the operating system calls that the media readers make, so that tests can serve devices
 * from memory and make single calls fail. Open gives a registered device path its own descriptor
 * and records it in fds_ with a position; the file calls look there first and pass other
 * descriptors to PosixMediaOs. An object is the current media OS while it lives and puts the
 * previous one back when destroyed, so nested objects must end in reverse order.
 */
#include "tests/fake_media_os.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <linux/fd.h>

#include <cerrno>
#include <cstring>

FakeMediaOs::FakeMediaOs() { previous_ = media::SetOs(this); }
FakeMediaOs::~FakeMediaOs() { media::SetOs(previous_); }

int FakeMediaOs::Open(const char* path, int flags, mode_t mode) {
  ++openCount_;
  bool writing = (flags & O_ACCMODE) != O_RDONLY;
  // Checked before the device list, so a planned failure also works for a real file. A writeOnly
  // failure leaves read-only opens alone.
  auto fail = openFailures_.find(path);
  if (fail != openFailures_.end() && (writing || !fail->second.writeOnly)) {
    errno = fail->second.err;
    return -1;
  }
  auto it = devices_.find(path);
  if (it == devices_.end()) return PosixMediaOs::Open(path, flags, mode);
  FakeDevice& d = it->second;
  if (d.openErrno) {
    errno = d.openErrno;
    return -1;
  }
  if (writing && d.readOnly) {
    errno = EROFS;
    return -1;
  }
  int fd = nextFd_++;
  // Each open has its own position, but the opens of one device share its data and switches.
  fds_[fd] = {&d, 0};
  return fd;
}

int FakeMediaOs::Close(int fd) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return PosixMediaOs::Close(fd);
  fds_.erase(it);
  return 0;
}

off64_t FakeMediaOs::Seek(int fd, off64_t offset, int whence) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return PosixMediaOs::Seek(fd, offset, whence);
  // Any whence other than SEEK_SET and SEEK_CUR counts from the device's end. Positions past the
  // end are allowed; only negative ones fail.
  off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? it->second.pos : off64_t(it->second.device->Size());
  if (base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  it->second.pos = base + offset;
  return it->second.pos;
}

ssize_t FakeMediaOs::Read(int fd, void* buf, size_t n) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return PosixMediaOs::Read(fd, buf, n);
  FakeDevice& d = *it->second.device;
  if (d.readErrno) {
    errno = d.readErrno;
    return -1;
  }
  off64_t pos = it->second.pos;
  if (uint64_t(pos) >= d.Size()) return 0;
  size_t k = size_t(std::min<uint64_t>(n, d.Size() - uint64_t(pos)));
  // Size() may exceed the bytes held in data, and the difference reads as zeros. With 64 blocks of
  // 2048 held, reading 4096 bytes at block 63 copies 2048 and clears 2048.
  size_t have = uint64_t(pos) < d.data.size() ? std::min(k, d.data.size() - size_t(pos)) : 0;
  if (have) std::memcpy(buf, d.data.data() + pos, have);
  std::memset(static_cast<char*>(buf) + have, 0, k - have);
  it->second.pos += off64_t(k);
  return ssize_t(k);
}

ssize_t FakeMediaOs::Write(int fd, const void* buf, size_t n) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return PosixMediaOs::Write(fd, buf, n);
  FakeDevice& d = *it->second.device;
  if (d.writeErrno) {
    errno = d.writeErrno;
    return -1;
  }
  off64_t pos = it->second.pos;
  // A device does not grow: past its end nothing more is written.
  if (pos >= off64_t(d.data.size())) {
    errno = ENOSPC;
    return -1;
  }
  size_t k = std::min(n, d.data.size() - size_t(pos));
  // A nonzero writeLimit forces short writes, so callers must loop; 0 means no such limit.
  if (d.writeLimit) k = std::min(k, d.writeLimit);
  if (d.writeBudget == 0) {
    errno = EIO;
    return -1;
  }
  // The budget counts down over all writes: with 1000 left, two writes of 512 store 512 and 488
  // bytes, and the next fails with EIO.
  k = std::min(k, d.writeBudget);
  d.writeBudget -= k;
  std::memcpy(d.data.data() + pos, buf, k);
  it->second.pos += off64_t(k);
  return ssize_t(k);
}

int FakeMediaOs::Ioctl(int fd, unsigned long request, void* arg) {
  auto it = fds_.find(fd);
  // Real descriptors are not passed on here; they answer as files that know no device requests.
  if (it == fds_.end()) {
    errno = ENOTTY;
    return -1;
  }
  FakeDevice& d = *it->second.device;
  switch (request) {
    case FDGETDRVTYP: {
      char* name = static_cast<char*>(arg);
      // 16 bytes are cleared and at most 15 copied, so the name is always terminated.
      std::memset(name, 0, 16);
      std::strncpy(name, d.driveType.c_str(), 15);
      return 0;
    }
    case FDPOLLDRVSTAT: {
      if (d.pollFails) {
        errno = EIO;
        return -1;
      }
      auto* s = static_cast<struct floppy_drive_struct*>(arg);
      s->generation = d.generation;
      return 0;
    }
    case FDGETPRM: {
      if (d.paramsFail) {
        errno = ENXIO;
        return -1;
      }
      auto* p = static_cast<struct floppy_struct*>(arg);
      p->size = d.sectors;
      p->rate = d.rate;
      return 0;
    }
    case CDROM_DISC_STATUS:
      // The disc status is the return value of the call itself, so a negative one stands for a
      // failed request.
      if (d.discStatus < 0) {
        errno = EIO;
        return -1;
      }
      return d.discStatus;
    case CDROMREADTOCHDR: {
      if (d.tocFails) {
        errno = EIO;
        return -1;
      }
      auto* h = static_cast<struct cdrom_tochdr*>(arg);
      h->cdth_trk0 = d.firstTrack;
      h->cdth_trk1 = d.lastTrack;
      return 0;
    }
    case CDROMREADTOCENTRY: {
      auto* e = static_cast<struct cdrom_tocentry*>(arg);
      for (const FakeTocEntry& t : d.toc) {
        if (t.track != e->cdte_track) continue;
        e->cdte_adr = t.adr;
        e->cdte_ctrl = t.ctrl;
        if (e->cdte_format == CDROM_MSF) {
          // Disc time starts 150 frames before block 0 and has 75 frames a second, 4500 a minute.
          // Block 4350 becomes frame 4500, which is 01:00:00.
          int32_t n = t.lba + 150;
          e->cdte_addr.msf.minute = uint8_t(n / 4500);
          e->cdte_addr.msf.second = uint8_t((n / 75) % 60);
          e->cdte_addr.msf.frame = uint8_t(n % 75);
        } else {
          e->cdte_addr.lba = t.lba;
        }
        return 0;
      }
      errno = EIO;
      return -1;
    }
    default:
      errno = ENOTTY;
      return -1;
  }
}

int FakeMediaOs::Stat(const char* path, struct stat* st) {
  auto it = devices_.find(path);
  if (it == devices_.end()) return PosixMediaOs::Stat(path, st);
  if (it->second.statFails) {
    errno = ENOENT;
    return -1;
  }
  std::memset(st, 0, sizeof *st);
  // Reports a block device; the other fields stay zero, so the size has to be found by other
  // means.
  st->st_mode = S_IFBLK | 0660;
  return 0;
}

int FakeMediaOs::RunPipeline(const char* command, std::string* output) {
  output->clear();
  // Keys match anywhere in the command text, and failures are tested first, so a key in both sets
  // fails.
  for (const std::string& key : failedPipelines_)
    if (std::strstr(command, key.c_str())) return -1;
  for (const auto& [key, text] : pipelines_) {
    if (std::strstr(command, key.c_str())) {
      *output = text;
      return 0;
    }
  }
  return 0;  // the pipeline ran and printed nothing
}
