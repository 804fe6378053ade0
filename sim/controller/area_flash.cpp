// Firmware update: the virtual USB medium attach (2Eh/19h), the controller
// feature request with model and generation (30h/BDh), and the flash service
// that the stand-in libipmi.so.1 reaches over the medium's IPMI session
// (flash_service.h). The uploaded image is kept block by block in the state,
// reassembled and checked at Exit Flash; once the update completes the
// controller reports the image's version and its USB medium is gone.
#include "area_defaults.h"
#include "areas.h"
#include "flash_image.h"
#include "flash_service.h"

#include "common/byteorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

namespace kivsim {

namespace {

using namespace flashsvc;

const size_t kParams = 48, kUploadData = 32768, kUploadRecord = 4 + kUploadData + 4 + 1;

void dropBlocks(State& s) {
  s.memoryBlocks.clear();
  if (!s.blockFile.empty()) unlink(s.blockFile.c_str());
}

// False when the block could not be kept (the side file cannot be written).
bool keepBlock(State& s, uint32_t offset, const uint8_t* data, size_t n) {
  if (s.blockFile.empty()) {
    s.memoryBlocks[offset] = Bytes(data, data + n);
    return true;
  }
  Bytes rec(8 + n);
  wire::putLe32(rec.data(), offset);
  wire::putLe32(rec.data() + 4, uint32_t(n));
  std::memcpy(rec.data() + 8, data, n);
  int fd = open(s.blockFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, rec.data(), rec.size()) == ssize_t(rec.size());
  close(fd);
  return ok;
}

// The kept blocks from offset 0 on, as long as they follow each other, read
// one at a time (the last one kept at an offset wins; a truncated last record
// of the side file is left out).
class KeptBlocks {
 public:
  KeptBlocks(const State& s, uint32_t half) : s_(s) {
    if (half == 0) return;
    if (s.blockFile.empty()) {
      for (uint32_t off = 0;; off += half) {
        auto it = s.memoryBlocks.find(off);
        if (it == s.memoryBlocks.end()) break;
        run_.push_back({off, uint32_t(it->second.size())});
      }
      return;
    }
    fd_ = open(s.blockFile.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return;
    std::map<uint32_t, std::pair<uint64_t, uint32_t>> at;
    uint8_t head[8];
    for (uint64_t pos = 0; pos + 8 <= uint64_t(st.st_size);) {
      if (pread(fd_, head, 8, off_t(pos)) != 8) break;
      uint32_t offset = wire::getLe32(head), n = wire::getLe32(head + 4);
      if (uint64_t(st.st_size) - pos - 8 < n) break;
      at[offset] = {pos + 8, n};
      pos += 8 + uint64_t(n);
    }
    for (uint32_t off = 0;; off += half) {
      auto it = at.find(off);
      if (it == at.end()) break;
      run_.push_back({it->second.first, it->second.second});
    }
  }
  ~KeptBlocks() {
    if (fd_ >= 0) close(fd_);
  }
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;

  size_t count() const { return run_.size(); }
  size_t size() const {
    size_t n = 0;
    for (const auto& r : run_) n += r.second;
    return n;
  }
  // The i-th block's bytes; false when the side file cannot be read.
  bool read(size_t i, Bytes& out) const {
    if (fd_ < 0) {
      out = s_.memoryBlocks.at(uint32_t(run_[i].first));
      return true;
    }
    out.resize(run_[i].second);
    return pread(fd_, out.data(), out.size(), off_t(run_[i].first)) == ssize_t(out.size());
  }

 private:
  const State& s_;
  int fd_ = -1;
  std::vector<std::pair<uint64_t, uint32_t>> run_;  // memory: offset, size; file: position, size
};

uint32_t eraseBlock(const State& s) { return s.getU("flash.erase_block", 0x10000); }

// The request's session must be the open one; `payload` must follow it.
bool inSession(State& s, const Request& req, size_t payload, Response& rsp) {
  if (req.data.size() != 4 + payload) {
    rsp.cc = 0xC7;
    return false;
  }
  uint32_t id = wire::getLe32(req.data.data());
  if (id == 0 || id != s.getU("ipmi.session")) {
    rsp.cc = kCcNoSession;
    return false;
  }
  return true;
}

void attachVirtualMedia(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  s.setU("usb.attached", 1);
}

void getFeature(State& s, const Request& req, Response& rsp) {
  if (!req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  if (s.getU("feat.down") == 1) {
    rsp.cc = 0xC3;
    return;
  }  // the controller does not answer yet
  rsp.data = {0x01, 0x00, 0x00, 0x00, uint8_t(s.getU("feat.model", 3)), uint8_t(s.getU("feat.generation", 14))};
}

void openSession(State& s, const Request& req, Response& rsp) {
  std::string device(req.data.begin(), req.data.end());
  if (s.getU("usb.attached") != 1 || s.getU("usb.sg_loaded") != 1 || device != s.get("usb.device", "sg2")) {
    rsp.cc = kCcNoDevice;
    return;
  }
  uint32_t id = s.getU("ipmi.next_session", 1);
  s.setU("ipmi.next_session", id + 1);
  s.setU("ipmi.session", id);
  rsp.data.resize(4);
  wire::putLe32(rsp.data.data(), id);
}

void closeSession(State& s, const Request& req, Response& rsp) {
  if (req.data.size() != 4) {
    rsp.cc = 0xC7;
    return;
  }
  if (wire::getLe32(req.data.data()) == s.getU("ipmi.session")) s.setU("ipmi.session", 0);
}

void initFlash(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kParams, rsp)) return;
  const uint8_t* in = req.data.data() + 4;
  s.setU("flash.retain_config", in[46]);
  s.setU("flash.update_uboot", in[47]);
  s.setU("flash.mode", 1);
  s.setU("flash.exit_ok", 0);
  s.setU("flash.started", 0);
  dropBlocks(s);
  rsp.data.assign(kParams, 0);
  uint8_t* p = rsp.data.data();
  const uint32_t usedStart = 0x20040000;
  wire::putLe32(p + 0, 0x20000000);
  wire::putLe32(p + 4, 0x02000000);
  wire::putLe32(p + 8, usedStart);
  wire::putLe32(p + 12, 0x01F00000);
  wire::putLe32(p + 16, usedStart + 0x01F00000);
  wire::putLe32(p + 20, 0x00040000);
  wire::putLe32(p + 24, eraseBlock(s));
  p[28] = uint8_t(s.getU("id.fw_major"));
  p[29] = uint8_t(s.getU("id.fw_minor"));
  Bytes name = s.has("flash.image_name") ? s.getBytes("flash.image_name") : Bytes{'n', 'o', 'k', 'i', 'v', '6'};
  name.resize(16, 0);
  std::memcpy(p + 30, name.data(), 16);
  p[46] = in[46];
  p[47] = in[47];
}

void upgradeBlock(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kUploadRecord, rsp)) return;
  if (s.getU("flash.mode") != 1) {
    rsp.cc = kCcNoSession;
    return;
  }
  const uint8_t* b = req.data.data() + 4;
  uint32_t erase = eraseBlock(s);
  uint32_t half = erase / 2;
  uint32_t offset = wire::getLe32(b);
  if (half == 0 || half > kUploadData || offset % half != 0 || offset >= 0x02000000) {
    rsp.cc = 0xCC;
    return;
  }
  for (size_t i = half; i < kUploadData; ++i) {
    if (b[4 + i] != 0) {
      rsp.cc = 0xCC;
      return;
    }  // the rest of the data field stays zero
  }
  uint32_t reg = crcRun(0xFFFFFFFFu, b + 4, half);
  if (~reg != wire::getLe32(b + 4 + kUploadData)) {
    rsp.cc = kCcCorruptBlock;
    return;
  }
  uint8_t lastOfSector = (offset + half) % erase == 0 ? 1 : 0;
  if (b[4 + kUploadData + 4] != lastOfSector) {
    rsp.cc = 0xCC;
    return;
  }
  if (!keepBlock(s, offset, b + 4, half)) rsp.cc = 0xFF;
}

void exitFlash(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kParams, rsp)) return;
  if (s.getU("flash.mode") != 1) {
    rsp.cc = kCcNoSession;
    return;
  }
  uint32_t half = eraseBlock(s) / 2;
  // The image is checked as it is read back block by block: a running CRC
  // over everything before the last 64 KiB, which alone is kept.
  size_t size = 0;
  uint32_t reg = 0xFFFFFFFFu;
  Bytes tail(kImageBlock), block;
  bool readable = true;
  {
    KeptBlocks blocks(s, half);
    const size_t total = blocks.size();
    const size_t headEnd = total >= kImageBlock ? total - kImageBlock : 0;
    for (size_t i = 0; i < blocks.count() && readable; ++i) {
      readable = blocks.read(i, block);
      if (!readable) break;
      // The block's bytes before the last 64 KiB go into the running CRC,
      // the rest into the kept tail.
      size_t k = 0, n = block.size();
      if (size < headEnd) {
        k = std::min(n, headEnd - size);
        reg = crcRun(reg, block.data(), k);
      }
      if (k < n && size + k - headEnd < kImageBlock) {
        size_t at = size + k - headEnd;
        std::memcpy(tail.data() + at, block.data() + k, std::min(n - k, kImageBlock - at));
      }
      size += n;
    }
  }
  dropBlocks(s);
  ImageFacts f = readable ? readImageEnd(size, reg, tail.data()) : ImageFacts{};
  if (!readable) f.why = "blocks unreadable";
  s.set("flash.last_check", f.ok ? "ok" : f.why);
  if (!f.ok) {
    rsp.cc = kCcImageRejected;
    return;
  }
  s.setU("flash.image_size", uint32_t(size));
  s.setBytes("flash.pending", {uint8_t(f.major), uint8_t(f.minor), uint8_t(f.build)});
  s.setU("flash.exit_ok", 1);
}

// The controller restarts on the new image: the version it reports changes
// and the USB medium is gone.
void applyUpdate(State& s) {
  Bytes v = s.getBytes("flash.pending");
  if (v.size() != 3) return;
  // flash.keep_version=1: the controller comes back on its old firmware;
  // flash.gone_after_update=1: it does not come back in time.
  if (s.getU("flash.keep_version") != 1) {
    s.setU("id.fw_major", v[0] & 0x7F);
    s.setU("id.fw_minor", uint32_t((v[1] / 10) * 16 + v[1] % 10));
    s.setU("id.fw_build", v[2]);
  }
  if (s.getU("flash.gone_after_update") == 1) s.setU("feat.down", 1);
  s.kv.erase("flash.pending");
  // The time of the update, by the controller's clock (its SEL time), is what
  // the firmware update settings report as the last update.
  noteFirmwareUpdated(s);
  s.setU("flash.updates", s.getU("flash.updates") + 1);
  s.setU("flash.mode", 0);
  s.setU("usb.attached", 0);
}

void startUpdate(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kParams, rsp)) return;
  if (s.getU("flash.exit_ok") != 1) {
    rsp.cc = kCcNoSession;
    return;
  }
  s.setU("flash.started", 1);
  s.setU("flash.polls", 0);
  // A controller whose update status never reports completion, although the
  // update itself runs through.
  if (s.getU("flash.apply_at_start") == 1) applyUpdate(s);
}

void getStatus(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kParams, rsp)) return;
  if (s.getU("flash.started") != 1) {
    rsp.cc = kCcNoSession;
    return;
  }
  uint32_t polls = s.getU("flash.polls") + 1;
  s.setU("flash.polls", polls);
  uint32_t needed = s.getU("flash.complete_after", 2);
  bool done = polls >= needed;
  rsp.data.assign(60 + 30 + 4, 0);
  Bytes text =
      s.has("flash.status_text") ? s.getBytes("flash.status_text") : Bytes{'F', 'l', 'a', 's', 'h', 'i', 'n', 'g'};
  text.resize(60, 0);
  std::memcpy(rsp.data.data(), text.data(), 60);
  Bytes progress;
  if (s.has("flash.progress_text")) {
    progress = s.getBytes("flash.progress_text");
  } else {
    std::string t = std::to_string(needed ? polls * 100 / needed : 100) + "% done";
    progress.assign(t.begin(), t.end());
  }
  progress.resize(30, 0);
  std::memcpy(rsp.data.data() + 60, progress.data(), 30);
  wire::putLe32(rsp.data.data() + 90, done ? 2 : 1);
  if (done) {
    applyUpdate(s);
    s.setU("flash.started", 0);
  }
}

void resetCard(State& s, const Request& req, Response& rsp) {
  if (!inSession(s, req, kParams, rsp)) return;
  dropBlocks(s);
  s.setU("flash.mode", 0);
  s.setU("flash.exit_ok", 0);
  s.setU("flash.started", 0);
  s.setU("usb.attached", 0);
  s.setU("flash.resets", s.getU("flash.resets") + 1);
}

const HandlerRow rows[] = {
    {0x2E, 0x19, "Attach Virtual Media", attachVirtualMedia},
    {0x30, 0xBD, "Get Controller Feature", getFeature},
    {kNetFn, kOpenSession, "Open USB Session", openSession},
    {kNetFn, kInitFlash, "Init Flash", initFlash},
    {kNetFn, kUpgradeBlock, "Upgrade Block", upgradeBlock},
    {kNetFn, kExitFlash, "Exit Flash", exitFlash},
    {kNetFn, kStartUpdate, "Start Firmware Update", startUpdate},
    {kNetFn, kGetStatus, "Get Firmware Update Status", getStatus},
    {kNetFn, kResetCard, "Reset Card", resetCard},
    {kNetFn, kCloseSession, "Close USB Session", closeSession},
};

}  // namespace

const Area kAreaFlash = {"flash", rows, sizeof rows / sizeof rows[0]};

}  // namespace kivsim
