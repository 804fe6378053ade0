// Simulated RAID adapters: INQUIRY forms, the diagnostic-page exchange and
// 10-byte CDBs, with fault injection and a request log.
#include "simadapter.h"

#include <cerrno>
#include <cstring>
#include <scsi/sg.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "common/byteorder.h"

namespace hvsim {

// Holds one process-wide Scenario whose nodes stand for device files, and answers the SCSI
// commands sent to them. open ties a memfd number to a node in fds_; sgio finds the node by that
// number, waits if told to and calls handle, which applies faults and then routes the CDB.
// Diagnostic requests come in pairs: diagSend checks the page and stores a reply in the node, and
// diagReceive hands it out, so a SEND must come first. Requests that break the expected form are
// noted in protocolErrors. mu_ is held while handle works on a node.
const char* const kGenscsiDir = "/vmfs/devices/genscsi";
const char* const kDisksDir = "/dev/disks";
const char* const kEsxiProgramDir = HVRAID_ESXI_PROGRAM_DIR;

Scenario& scenario() {
  // Never destroyed: close() may still be called while the process exits.
  static Scenario* s = new Scenario;
  return *s;
}

namespace {

// memcpy that takes an empty source (whose data() may be null) as nothing.
void copyBytes(void* to, const void* from, size_t n) {
  if (n != 0) std::memcpy(to, from, n);
}

// INQUIRY strings have a fixed width: a short one is padded with spaces and a long one is cut,
// with no terminating null.
void text(std::vector<uint8_t>& v, size_t at, const char* s, size_t width) {
  size_t n = std::strlen(s);
  for (size_t i = 0; i < width; ++i) v[at + i] = uint8_t(i < n ? s[i] : ' ');
}

// Adds the 60-byte page header and rounds up to whole 4096-byte pages: 0 and 4036 data bytes give
// 4096, and 4037 give 8192.
uint64_t roundPage(uint64_t len) { return (len + 60 + 4095) / 4096 * 4096; }

// Builds fixed-format sense data (0x70). Byte 7 counts the 6 bytes after the first 8, hence the
// length of 14. With a smaller buffer only the status is set. The callers use key 0x05, illegal
// request, with 0x20 for an unknown opcode, 0x24 for a bad CDB field and 0x26 for a bad parameter
// field.
void checkCondition(sg_io_hdr* h, uint8_t key, uint8_t asc) {
  h->status = 0x02;
  h->masked_status = 0x01;
  if (h->sbp && h->mx_sb_len >= 14) {
    uint8_t* s = static_cast<uint8_t*>(h->sbp);
    std::memset(s, 0, h->mx_sb_len);
    s[0] = 0x70;
    s[2] = key;
    s[7] = 6;
    s[12] = asc;
    h->sb_len_wr = 14;
  }
}

}  // namespace

std::vector<uint8_t> inquiryFor(Form form) {
  std::vector<uint8_t> q(96, 0);
  q[0] = form == Form::Foreign ? 0x00 : 0x03;
  q[2] = 0x05;
  q[3] = 0x02;
  // The additional length counts the bytes after byte 4: 96 - 5 = 91.
  q[4] = 91;
  switch (form) {
    case Form::Havrest48xx:
      text(q, 8, "Havrest", 8);
      text(q, 16, "48xx Config", 16);
      break;
    case Form::Havrest47xx:
      text(q, 8, "Havrest", 8);
      text(q, 16, "47xx Config", 16);
      break;
    case Form::HavrestF3b6:
      text(q, 8, "Havrest", 8);
      text(q, 16, "f3b6-e7d3", 16);
      break;
    case Form::QB30xx:
      text(q, 8, "Havrest", 8);
      text(q, 16, "QB30xx Config V2", 16);
      break;
    case Form::Console:
    case Form::ConsoleByte36:
      text(q, 8, "OEMCORP", 8);
      text(q, 16, "Console", 16);
      // Byte 36 is the only difference between the two console forms.
      q[36] = form == Form::Console ? 0 : 1;
      q[37] = 0x80;
      std::memcpy(&q[40], "HVST", 4);
      break;
    case Form::Foreign:
      text(q, 8, "DISKCO", 8);
      text(q, 16, "Spinner 9000", 16);
      break;
  }
  text(q, 32, "1.00", 4);
  return q;
}

std::vector<uint8_t> infoRecord(const InfoSpec& s) {
  std::vector<uint8_t> r(304, 0);
  wire::Writer w(r.data(), r.size());
  w.le32(s.major).le32(0).le32(13).le32(1079);
  // Each pass writes four 16-bit values, so the three components fill bytes 16 to 39. Bytes that
  // are skipped by a seek stay zero.
  for (int i = 0; i < 3; ++i) w.le16(s.componentMajor[i]).le16(1).le16(2).le16(3);
  w.seek(68);
  w.le16(s.firmwareLevel);
  w.seek(75);
  w.u8(s.alarm);
  w.seek(77);
  w.u8(s.maxPdPerVd);
  w.seek(80);
  w.le32(s.features);
  w.seek(86);
  // These eight bytes fill 86 to 93, so raid lands at 94 without a seek. Adding or dropping one
  // here would shift it.
  w.u8(s.byte86).u8(s.maxDg).u8(s.maxBlock8).u8(0).u8(s.maxPd8).u8(s.maxExp).u8(s.maxPm).u8(s.maxVd);
  w.le16(s.raid);
  w.seek(104);
  w.le16(s.maxPd16).le16(s.maxTransferKB).le16(s.maxBlock16);
  w.seek(112);
  w.u8(s.byte112).u8(s.byte113);
  w.seek(116);
  w.le32(s.features2);
  w.seek(120);
  w.u8(s.tag);
  return r;
}

void Scenario::reset(const std::string& root) {
  std::lock_guard<std::mutex> g(mu_);
  root_ = root;
  nodes_.clear();
  linkTests_ = 0;
  // descriptors still open stay mapped to their (now unlisted) nodes
}

std::shared_ptr<Node> Scenario::addAdapter(const std::string& name, Form form, const InfoSpec& facts) {
  auto n = std::make_shared<Node>();
  n->name = name;
  n->form = form;
  n->info = infoRecord(facts);
  std::lock_guard<std::mutex> g(mu_);
  nodes_.push_back(n);
  return n;
}

std::shared_ptr<Node> Scenario::addForeign(const std::string& name) {
  auto n = std::make_shared<Node>();
  n->name = name;
  n->form = Form::Foreign;
  std::lock_guard<std::mutex> g(mu_);
  nodes_.push_back(n);
  return n;
}

std::shared_ptr<Node> Scenario::addLink(const std::string& name, const std::string& target) {
  auto n = std::make_shared<Node>();
  n->name = name;
  n->isLink = true;
  n->linkTarget = target;
  std::lock_guard<std::mutex> g(mu_);
  nodes_.push_back(n);
  return n;
}

std::shared_ptr<Node> Scenario::addOsDisk(const std::string& name, const std::string& serial) {
  auto n = std::make_shared<Node>();
  n->name = name;
  n->dir = "disks";
  n->form = Form::Foreign;
  // A unit serial number page: a 4-byte header with the page code in byte 1 and the length in byte
  // 3, then the serial. The length is a single byte, so it can describe at most 255 characters.
  n->serialPage.assign(4 + serial.size(), 0);
  n->serialPage[1] = 0x80;
  n->serialPage[3] = uint8_t(serial.size());
  copyBytes(&n->serialPage[4], serial.data(), serial.size());
  std::lock_guard<std::mutex> g(mu_);
  nodes_.push_back(n);
  return n;
}

std::string Scenario::redirect(const char* path) {
  std::lock_guard<std::mutex> g(mu_);
  if (root_.empty() || !path) return std::string();
  static const char* const fixed[] = {"/etc/havrest", "/etc/sysconfig/clock", "/proc/devices"};
  std::string p(path);
  for (const char* f : fixed) {
    size_t n = std::strlen(f);
    // The character after the prefix must end the path or be a slash, so "/etc/havrest" and
    // "/etc/havrest/a" move under the root but "/etc/havrest2" does not.
    if (p.compare(0, n, f) == 0 && (p.size() == n || p[n] == '/')) return root_ + p;
  }
  std::string esxi = std::string(kEsxiProgramDir) + "/esxcfg-";
  if (p.compare(0, esxi.size(), esxi) == 0) {
    // Programs whose names start with esxcfg- are also recorded in runs_, once for each time such
    // a path is looked up.
    runs_.push_back(p);
    return root_ + p;
  }
  return std::string();
}

std::shared_ptr<Node> Scenario::find(const std::string& name) {
  std::lock_guard<std::mutex> g(mu_);
  for (auto& n : nodes_)
    if (n->name == name) return n;
  return nullptr;
}

std::vector<std::shared_ptr<Node>> Scenario::nodes() {
  std::lock_guard<std::mutex> g(mu_);
  return nodes_;
}

std::vector<std::string> Scenario::listing(const std::string& dir) {
  std::lock_guard<std::mutex> g(mu_);
  std::vector<std::string> names;
  for (auto& n : nodes_)
    if (n->dir == dir) names.push_back(n->name);
  return names;
}

long Scenario::readLink(const std::string& dir, const std::string& name, char* buf, size_t size, int* err) {
  std::lock_guard<std::mutex> g(mu_);
  ++linkTests_;
  for (auto& n : nodes_) {
    if (n->name != name || n->dir != dir) continue;
    // Answers as the system call does: EINVAL for a node that is not a link, ENOENT for an unknown
    // name, and no terminating null after the target. linkTests_ counts all of these calls.
    if (!n->isLink) {
      *err = EINVAL;
      return -1;
    }
    size_t k = std::min(size, n->linkTarget.size());
    copyBytes(buf, n->linkTarget.data(), k);
    return long(k);
  }
  *err = ENOENT;
  return -1;
}

int Scenario::open(const std::string& dir, const std::string& name, int* err) {
  std::lock_guard<std::mutex> g(mu_);
  std::shared_ptr<Node> node;
  for (auto& n : nodes_)
    if (n->name == name && n->dir == dir) node = n;
  if (!node) {
    *err = ENOENT;
    return -1;
  }
  // Counted on the node that was named, so opening a link raises the link's count and not its
  // target's, and failed opens count too.
  ++node->opens;
  if (node->isLink) {  // opening a link reaches its target
    std::shared_ptr<Node> target;
    // The target is found by name alone, in either directory, and only one link is followed.
    for (auto& n : nodes_)
      if (n->name == node->linkTarget) target = n;
    if (!target) {
      *err = ENOENT;
      return -1;
    }
    node = target;
  }
  if (node->openErrno) {
    *err = node->openErrno;
    return -1;
  }
  // A memfd gives a number the kernel really has in use, so no other file can get it while it is
  // open, and the ordinary close works on it.
  int fd = ::memfd_create(("hvsim-" + name).c_str(), MFD_CLOEXEC);
  if (fd < 0) {
    *err = errno;
    return -1;
  }
  fds_[fd] = node;
  return fd;
}

bool Scenario::owns(int fd) {
  std::lock_guard<std::mutex> g(mu_);
  return fds_.count(fd) != 0;
}

void Scenario::closed(int fd) {
  std::lock_guard<std::mutex> g(mu_);
  fds_.erase(fd);
}

int Scenario::openFds() {
  std::lock_guard<std::mutex> g(mu_);
  return int(fds_.size());
}

int Scenario::sgio(int fd, sg_io_hdr* h, int* err) {
  std::shared_ptr<Node> node;
  unsigned latency = 0;
  {
    std::lock_guard<std::mutex> g(mu_);
    auto it = fds_.find(fd);
    if (it == fds_.end()) {
      *err = EBADF;
      return -1;
    }
    // The shared pointer keeps the node alive through the wait below, when mu_ is free and a reset
    // could drop it from the list.
    node = it->second;
    latency = node->latencyUs;
  }
  // Only SEND DIAGNOSTIC (0x1D) is delayed. The wait happens without mu_, because sleeping under
  // it would stall calls to other nodes too. held shows how many calls are waiting, and clearing
  // hold lets them go.
  if ((latency || node->hold.load()) && h && h->cmdp && h->cmdp[0] == 0x1D) {
    ++node->held;
    std::this_thread::sleep_for(std::chrono::microseconds(latency));
    while (node->hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    --node->held;
  }
  std::lock_guard<std::mutex> g(mu_);
  return handle(*node, h, err);
}

int Scenario::handle(Node& n, sg_io_hdr* h, int* err) {
  ++n.sgCalls;
  if (!h || h->interface_id != 'S' || !h->cmdp || h->cmd_len == 0) {
    *err = EINVAL;
    return -1;
  }
  h->status = h->masked_status = h->host_status = h->driver_status = 0;
  h->sb_len_wr = 0;
  h->resid = 0;
  uint8_t op = h->cmdp[0];
  for (Fault& f : n.faults) {
    // The first fault with uses left that matches is applied; opcode 0 matches any command. With
    // opcode 0x1C and remaining 2, the next two RECEIVEs fail and the third goes through. A
    // faulted RECEIVE does not reach diagReceive, so the stored reply is still there for a retry.
    if (f.remaining <= 0 || (f.opcode && f.opcode != op)) continue;
    --f.remaining;
    // A nonzero err makes the ioctl itself fail. Otherwise the ioctl succeeds and the failure
    // shows only in the host and SCSI status.
    if (f.err) {
      *err = f.err;
      return -1;
    }
    h->host_status = f.hostStatus;
    h->status = f.scsiStatus;
    return 0;
  }
  // Noted but not refused: the command still runs, and the mistake is found later in
  // protocolErrors. INQUIRY may also use a 4-byte sense buffer.
  if (h->mx_sb_len != 32 && !(op == 0x12 && h->mx_sb_len == 4)) n.protocolErrors.push_back("sense buffer length");
  if (h->cmd_len == 10) {
    std::vector<uint8_t> cdb(h->cmdp, h->cmdp + 10);
    n.cdb10Log.push_back(cdb);
    if (h->timeout != 60000) n.protocolErrors.push_back("10-byte CDB timeout");
    // With a flash model these two opcodes do not reach the cdb10 table, so replies set there for
    // them have no effect.
    if (n.flash && (op == 0x3B || op == 0x3C)) {
      if (!flashBuffer(n, h->cmdp, static_cast<uint8_t*>(h->dxferp), h->dxfer_len,
                       h->dxfer_direction == SG_DXFER_FROM_DEV))
        checkCondition(h, 0x05, 0x24);
      return 0;
    }
    auto it = n.cdb10.find(op);
    if (it == n.cdb10.end()) {
      checkCondition(h, 0x05, 0x20);
      return 0;
    }
    const Cdb10Reply& r = it->second;
    if (h->dxfer_direction == SG_DXFER_FROM_DEV && h->dxferp) {
      size_t k = std::min<size_t>(h->dxfer_len, r.data.size());
      copyBytes(h->dxferp, r.data.data(), k);
      // resid is the part of the buffer left unfilled: a 36-byte reply to a 512-byte request
      // leaves 476.
      h->resid = int(h->dxfer_len - k);
    }
    if (!r.sense.empty() && h->sbp) {
      size_t k = std::min<size_t>(h->mx_sb_len, r.sense.size());
      copyBytes(h->sbp, r.sense.data(), k);
      h->sb_len_wr = uint8_t(k);
    }
    h->status = r.scsiStatus;
    return 0;
  }
  if (h->cmd_len != 6) {
    checkCondition(h, 0x05, 0x20);
    return 0;
  }
  switch (op) {
    case 0x12: {
      if (h->cmdp[1] == 0x01) {  // vital product data: the unit serial page
        static const uint8_t vpd[6] = {0x12, 0x01, 0x80, 0x00, 0xFC, 0x00};
        if (std::memcmp(h->cmdp, vpd, 6) != 0 || h->dxfer_len != 252 || h->timeout != 60000)
          n.protocolErrors.push_back("serial page request");
        if (n.serialPage.empty()) {
          checkCondition(h, 0x05, 0x24);
          return 0;
        }
        size_t k = std::min<size_t>(h->dxfer_len, n.serialPage.size());
        if (h->dxferp) copyBytes(h->dxferp, n.serialPage.data(), k);
        h->resid = int(h->dxfer_len - k);
        return 0;
      }
      static const uint8_t want[6] = {0x12, 0, 0, 0, 0xFF, 0};
      if (std::memcmp(h->cmdp, want, 6) != 0 || h->dxfer_direction != SG_DXFER_FROM_DEV || h->dxfer_len < 96 ||
          !h->dxferp)
        n.protocolErrors.push_back("INQUIRY request");
      // Bytes set in the node's inquiry replace the ones built from its form.
      std::vector<uint8_t> q = n.inquiry.empty() ? inquiryFor(n.form) : n.inquiry;
      size_t k = std::min<size_t>(h->dxfer_len, q.size());
      if (h->dxferp) copyBytes(h->dxferp, q.data(), k);
      h->resid = int(h->dxfer_len - k);
      return 0;
    }
    case 0x1D:
      return diagSend(n, h);
    case 0x1C:
      return diagReceive(n, h);
    default:
      checkCondition(h, 0x05, 0x20);
      return 0;
  }
}

int Scenario::diagSend(Node& n, sg_io_hdr* h) {
  std::vector<std::string> bad;
  const uint8_t* c = h->cmdp;
  uint32_t size = h->dxfer_len;
  // All mistakes are collected before refusing, so one bad request shows everything wrong with it.
  if (c[1] != 0 || c[2] != 0 || c[5] != 0) bad.push_back("SEND CDB flags");
  if (wire::getBe16(c + 3) != size) bad.push_back("SEND CDB length");
  if (h->dxfer_direction != SG_DXFER_TO_DEV) bad.push_back("SEND direction");
  if (h->timeout != 60000) bad.push_back("SEND timeout");
  if (size < 4096 || size % 4096 || size > 61440 || !h->dxferp) bad.push_back("SEND page size");
  if (!bad.empty()) {
    n.protocolErrors.insert(n.protocolErrors.end(), bad.begin(), bad.end());
    // A refused SEND also drops the reply to an earlier one, so the next RECEIVE fails and cannot
    // return a stale answer.
    n.havePending = false;
    checkCondition(h, 0x05, 0x24);
    return 0;
  }
  wire::Reader r(static_cast<const uint8_t*>(h->dxferp), size);
  uint8_t code = r.u8(), b1 = r.u8();
  uint16_t len = r.be16();
  uint8_t b4 = r.u8(), b5 = r.u8(), b6 = r.u8(), b7 = r.u8();
  Request q;
  r.bytes(q.cdb, 16);
  bool zeros = true;
  // &= does not short-circuit, so all 32 bytes are read and the reader stands at byte 56 for the
  // length that follows.
  for (int i = 0; i < 32; ++i) zeros &= r.u8() == 0;
  uint32_t len32 = r.le32();
  if (code != 0xE0) bad.push_back("page code");
  if (b1 != 0 || b5 != 0 || b7 != 0) bad.push_back("page reserved bytes");
  if (b4 != 4) bad.push_back("page byte 4");
  if (b6 != (len ? 0x38 : 0)) bad.push_back("page byte 6");
  if (!zeros) bad.push_back("page bytes 24-55");
  if (len32 != len) bad.push_back("page bytes 56-59");
  // The page must be the smallest that fits: 16392 data bytes need 16452 with the header, so 20480
  // is the one size accepted.
  if (roundPage(len) != size) bad.push_back("page size for the data length");
  if (r.remaining() >= len) {
    q.data.resize(len);
    r.bytes(q.data.data(), len);
    // The padding after the data must be zero. One report is enough, so the loop stops at the
    // first byte that is not.
    while (r.remaining())
      if (r.u8() != 0) {
        bad.push_back("bytes after the data");
        break;
      }
  } else {
    bad.push_back("data beyond the page");
  }
  if (!bad.empty()) {
    n.protocolErrors.insert(n.protocolErrors.end(), bad.begin(), bad.end());
    n.havePending = false;
    checkCondition(h, 0x05, 0x26);
    return 0;
  }
  q.pageSize = size;
  Reply reply;
  uint16_t key = uint16_t(q.cdb[0] << 8 | q.cdb[1]);
  // The first source that applies wins: the test's handler, then a scripted reply for the first
  // two CDB bytes, the info record (0xF0 0x01), flash, and the disk model. With none of them the
  // status is 19.
  if (n.handler) {
    reply = n.handler(q);
  } else if (auto it = n.scripted.find(key); it != n.scripted.end()) {
    reply = it->second;
  } else if (key == 0xF001) {
    reply.status = n.infoStatus;
    reply.data = n.info;
  } else if (n.flash && q.cdb[0] == 0xF6) {
    reply = flashHandler(n, q);
  } else if (n.model) {
    reply = diskHandler(n, q);
  } else {
    reply.status = 19;
  }
  n.log.push_back(q);
  n.pending = q;
  n.pendingReply = reply;
  n.havePending = true;
  return 0;
}

int Scenario::diagReceive(Node& n, sg_io_hdr* h) {
  const uint8_t* c = h->cmdp;
  uint32_t size = h->dxfer_len;
  std::vector<std::string> bad;
  if (!n.havePending) bad.push_back("RECEIVE without SEND");
  if (c[1] > 1 || c[5] != 0) bad.push_back("RECEIVE CDB flags");
  if (c[2] != 0xE1) bad.push_back("RECEIVE page code");
  if (wire::getBe16(c + 3) != size || (n.havePending && size != n.pending.pageSize)) bad.push_back("RECEIVE length");
  if (h->dxfer_direction != SG_DXFER_FROM_DEV || !h->dxferp) bad.push_back("RECEIVE direction");
  if (h->timeout != 60000) bad.push_back("RECEIVE timeout");
  if (!bad.empty()) {
    n.protocolErrors.insert(n.protocolErrors.end(), bad.begin(), bad.end());
    // havePending is left alone here, so after a malformed RECEIVE a correct one can still fetch
    // the reply.
    checkCondition(h, 0x05, 0x24);
    return 0;
  }
  // The last log entry is the pending request: havePending is set only after the push, and a
  // refused SEND clears it.
  Request& logged = n.log.back();
  if (logged.receiveTries++ == 0) logged.pcvFirst = c[1] == 1;
  uint16_t len = uint16_t(n.pending.data.size());
  std::vector<uint8_t> page(size, 0);
  page[0] = 0xE1;
  wire::putBe16(&page[2], len);
  page[5] = 20;
  page[24] = n.pendingReply.status;
  // The request's data length sets how much comes back: a longer reply is cut to it and a shorter
  // one leaves zeros behind it.
  copyBytes(&page[60], n.pendingReply.data.data(), std::min<size_t>(len, n.pendingReply.data.size()));
  // rawReplyPage replaces the whole page, header and status included, which lets a test return a
  // malformed one.
  if (!n.rawReplyPage.empty()) {
    page.assign(size, 0);
    copyBytes(page.data(), n.rawReplyPage.data(), std::min<size_t>(size, n.rawReplyPage.size()));
  }
  size_t write = size;
  // A shortReply of 10 on a 4096-byte page writes 10 bytes and reports a resid of 4086; a negative
  // value sends the full page.
  if (n.shortReply >= 0) write = std::min<size_t>(size, size_t(n.shortReply));
  copyBytes(h->dxferp, page.data(), write);
  h->resid = int(size - write);
  n.havePending = false;
  return 0;
}

// Starts from an empty scenario and adds two adapters that differ in form and info record, one
// foreign device, and a link, sg2, whose opens reach the node of sg0.
void standardScenario() {
  Scenario& s = scenario();
  s.reset();
  InfoSpec paged;
  paged.tag = 1;
  paged.maxTransferKB = 4;
  paged.maxPd16 = 300;
  s.addAdapter("sg0", Form::Havrest48xx, paged);
  s.addForeign("sg1");
  s.addLink("sg2", "sg0");
  InfoSpec fixed;
  fixed.tag = 2;
  fixed.maxTransferKB = 0;
  fixed.raid = 0;
  fixed.features = 0x400000;
  s.addAdapter("sg3", Form::Console, fixed);
}

}  // namespace hvsim
