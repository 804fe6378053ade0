// Simulated RAID adapters behind the SCSI generic transport.
//
// A scenario is a set of nodes of the genscsi directory: adapter
// configuration devices (in one of the identifying INQUIRY forms), foreign
// disks and symbolic links. Each node opened by the code under test is backed
// by a real descriptor (memfd); its SG_IO requests are answered here:
// standard INQUIRY, SEND DIAGNOSTIC / RECEIVE DIAGNOSTIC RESULTS with pages
// 0xE0 / 0xE1 (checked byte by byte and decoded by this simulator's own
// code), and 10-byte CDBs with scripted data and sense. Faults are injected
// per node (errno, SG_IO host status, short reply pages, open failures) and
// every request is logged.
//
// The interposition shim (shim.cpp) routes the platform calls for the genscsi
// directory here; it is linked into the test program, which must export its
// symbols (ENABLE_EXPORTS) so the library's calls reach it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sg_io_hdr;

namespace hvsim {

enum class Form {
  Havrest48xx,    // vendor "Havrest", product "48xx Config"
  Havrest47xx,    // vendor "Havrest", product "47xx Config"
  HavrestF3b6,    // vendor "Havrest", product "f3b6-e7d3"
  Console,        // product "Console", byte 37 bit 7, "HVST" at 40, byte 36 = 0
  ConsoleByte36,  // as Console but byte 36 = 1 (not an adapter)
  QB30xx,         // vendor "Havrest", product "QB30xx Config" and more characters
  Foreign         // an ordinary disk
};

// Builds the standard INQUIRY answer (96 bytes) of a form.
std::vector<uint8_t> inquiryFor(Form form);

// Fields of a 304-byte adapter information record, written by the simulator.
struct InfoSpec {
  uint32_t major = 5;
  uint16_t componentMajor[3] = {5, 5, 5};
  uint16_t firmwareLevel = 0x6400;  // u16 at 68
  uint32_t features = 0;            // u32 at 80
  uint32_t features2 = 0;           // u32 at 116
  uint16_t raid = 0x0013;           // u16 at 94
  uint16_t maxPd16 = 0;             // u16 at 104
  uint8_t maxPd8 = 32;              // byte 90
  uint16_t maxTransferKB = 4;       // u16 at 106
  uint16_t maxBlock16 = 0;          // u16 at 108
  uint8_t maxBlock8 = 16;           // byte 88
  uint8_t maxVd = 64, maxDg = 32, maxExp = 4, maxPm = 2, maxPdPerVd = 0;
  uint8_t byte86 = 0, byte112 = 0, byte113 = 0;
  uint8_t alarm = 0;  // byte 75
  uint8_t tag = 0;    // byte 120: tells adapters apart in tests
};
std::vector<uint8_t> infoRecord(const InfoSpec& facts);

struct Reply {
  uint8_t status = 0;
  std::vector<uint8_t> data;  // reply data (padded with zeros to the asked length)
};

struct Request {
  uint8_t cdb[16];
  std::vector<uint8_t> data;  // data sent with the request
  uint32_t pageSize = 0;
  int receiveTries = 0;
  bool pcvFirst = false;
};

struct Cdb10Reply {
  std::vector<uint8_t> data;   // from the device
  std::vector<uint8_t> sense;  // written to the sense buffer when not empty
  uint8_t scsiStatus = 0;
};

// One fault for the next matching SG_IO calls.
struct Fault {
  uint8_t opcode = 0;  // 0: any command
  int remaining = 1;
  int err = 0;  // errno of the call (the call fails)
  uint8_t hostStatus = 0;
  uint8_t scsiStatus = 0;
};

// Disk model of one adapter, answered by diskHandler(). Records are the
// adapter's own byte layouts, built by the simulator.
struct SimDisk {
  uint16_t id = 0;
  uint8_t port = 0;
  bool present = true;
  bool hiddenState = false;        // byte 71 = 13
  bool hiddenFlag = false;         // bit 5 of byte 66
  bool unusable = false;           // bit 3 of byte 66 (stays listed)
  bool ssd = false;                // byte 184
  uint8_t kind = 0;                // byte 70
  uint64_t blocks = 2048;          // u64 at 144
  uint32_t blockSize = 512;        // u32 at 164
  std::string serial;              // bytes 116-135
  uint8_t raidFlags = 0;           // _HD_RAID_Status byte 4
  bool inRaidList = true;          // reported by the RAID status request
  uint8_t configFlags = 0;         // _HD_Config byte 4
  std::vector<uint16_t> blockIds;  // _HD_Block_Info
};
struct SimBlock {
  uint16_t id = 0;
  uint16_t disk = 0;      // u16 at 2
  uint16_t vd = 0xFFFF;   // u16 at 6
  uint16_t sector = 512;  // u16 at 10
  uint32_t amount = 0;    // u32 at 12
  uint64_t position = 0, size = 0;
  bool empty = false;  // u16 at 4 = 0
};
struct SimVD {
  uint16_t id = 0;
  uint8_t state = 1, subState = 0, level = 5, members = 0;
  uint16_t stripe = 128;
  uint64_t size = 0;
  uint32_t blockSize = 512;
  uint8_t guid[8] = {0};
  std::vector<uint16_t> blocks;
};
// Flash regions of one adapter: the self path (class 0xF6 blocks) and the
// SPC-4 path (READ/WRITE BUFFER); region 0-9, image bytes as written.
struct FlashModel {
  std::map<uint8_t, std::vector<uint8_t>> regions;
  uint32_t regionLength = 0;     // SPC-4 description bytes 4-6
  uint8_t firstBufferId = 0x10;  // description byte 7
  uint8_t highByteFlag = 0;      // description byte 11
  uint8_t badDescription = 0;    // written to description byte 9
  std::vector<int> replyLength;  // self download: lengths answered in turn (-1: the length sent)
  size_t replyNext = 0;
  std::vector<uint8_t> failStatus;  // self: adapter statuses answered in turn (0: answer normally)
  size_t failNext = 0;
  size_t uploadCursor = 0;
  int writeBuffers = 0, readBuffers = 0, blocks = 0;
  std::vector<std::vector<uint8_t>> writeCdbs;
};

struct DiskModel {
  std::vector<SimDisk> disks;
  std::vector<SimBlock> blocks;
  std::vector<SimVD> vds;
  std::map<uint8_t, uint8_t> portState;  // encryption state per port
  uint8_t config[64] = {0};
  std::vector<uint8_t> bbu = std::vector<uint8_t>(64, 0);
  std::vector<uint8_t> sensor = std::vector<uint8_t>(128, 0);
  std::vector<uint8_t> oem = std::vector<uint8_t>(32, 0);
  // SSD diagnostic log state: states the status log answers in turn (0 done, 1 busy, 2 failed)
  std::vector<uint32_t> ssdStates;
  size_t ssdNext = 0;
  std::vector<uint32_t> ssdCommands;  // command words received
  std::vector<uint8_t> smart = std::vector<uint8_t>(512, 0x5B);
  std::vector<std::vector<uint8_t>> timeStamps;  // common pass-through records received
  std::vector<std::vector<uint8_t>> events;      // queued event records (32 or 64 bytes each)
  bool endlessEvents = false;                    // every event reply is full (6 events)
  int eventRequests = 0;
  int repeatNext = -1;        // a list reply whose next index never moves
  int oversizeReturned = -1;  // a list reply claiming this returned count
};

struct Node {
  std::string name;
  std::string dir = "genscsi";      // "genscsi" or "disks" (/dev/disks)
  std::vector<uint8_t> serialPage;  // VPD page 0x80 answer (OS disks)
  Form form = Form::Foreign;
  bool isLink = false;
  std::string linkTarget;
  int openErrno = 0;                             // open fails with this errno
  std::vector<uint8_t> info;                     // answer to F0 01 (304 bytes)
  uint8_t infoStatus = 0;                        // status of F0 01
  std::map<uint16_t, Reply> scripted;            // (class << 8 | sub) -> reply
  std::function<Reply(const Request&)> handler;  // takes precedence when set
  std::map<uint8_t, Cdb10Reply> cdb10;           // opcode -> reply
  std::vector<Fault> faults;
  int shortReply = -1;                // bytes of the next 0xE1 pages written (-1: whole)
  std::vector<uint8_t> inquiry;       // raw INQUIRY answer in place of the form's
  std::vector<uint8_t> rawReplyPage;  // raw 0xE1 page in place of the built one
  unsigned latencyUs = 0;             // time each exchange takes
  std::atomic<bool> hold{false};      // hold every SEND until cleared
  std::atomic<int> held{0};           // exchanges being held now
  std::shared_ptr<DiskModel> model;   // answered when set (after scripted replies)
  std::shared_ptr<FlashModel> flash;  // flash regions (class 0xF6 and READ/WRITE BUFFER)

  // observed
  std::vector<Request> log;
  std::vector<std::vector<uint8_t>> cdb10Log;
  std::vector<std::string> protocolErrors;
  int sgCalls = 0;
  int opens = 0;

  // exchange in progress
  bool havePending = false;
  Request pending;
  Reply pendingReply;
};

class Scenario {
 public:
  // Starts a new, empty scenario. The nodes are listed in the order they
  // were added; root is a real per-test folder that fixed system paths and
  // the host tools' programs are redirected into (empty: no redirection).
  void reset(const std::string& root = std::string());
  const std::string& root() const { return root_; }
  std::shared_ptr<Node> addAdapter(const std::string& name, Form form, const InfoSpec& facts = InfoSpec());
  std::shared_ptr<Node> addForeign(const std::string& name);
  std::shared_ptr<Node> addLink(const std::string& name, const std::string& target);
  // An OS disk device under /dev/disks whose unit serial page reports serial
  // (the page length is the serial's length; blank padding is the caller's).
  std::shared_ptr<Node> addOsDisk(const std::string& name, const std::string& serial);
  std::shared_ptr<Node> find(const std::string& name);
  std::vector<std::shared_ptr<Node>> nodes();

  // shim side
  int open(const std::string& dir, const std::string& name, int* err);  // fd or -1
  bool owns(int fd);
  int sgio(int fd, sg_io_hdr* h, int* err);  // ioctl result
  void closed(int fd);
  // readlink on a node: the link's target length, or -1 (not a link).
  long readLink(const std::string& dir, const std::string& name, char* buf, size_t size, int* err);
  // Names listed by the directory ("genscsi" or "disks"), in order.
  std::vector<std::string> listing(const std::string& dir = "genscsi");
  // A fixed platform path under the per-test root, or "" when not redirected.
  std::string redirect(const char* path);
  // Programs started by the library: fixed ESXi paths run fixtures under the root.
  std::vector<std::string>& programRuns() { return runs_; }
  int linkTests() const { return linkTests_; }
  int openFds();

  std::mutex& mutex() { return mu_; }

 private:
  int handle(Node& n, sg_io_hdr* h, int* err);
  int diagSend(Node& n, sg_io_hdr* h);
  int diagReceive(Node& n, sg_io_hdr* h);
  std::mutex mu_;
  std::string root_;
  std::vector<std::shared_ptr<Node>> nodes_;
  std::map<int, std::shared_ptr<Node>> fds_;
  int linkTests_ = 0;
  std::vector<std::string> runs_;
};

Scenario& scenario();

// Answers the requests of the adapter services from a disk model; used for
// nodes whose model is set.
Reply diskHandler(Node& n, const Request& q);
// A list reply (paged with the request's header when byte 15 of the request
// block is 1, else fixed) from records keyed by id.
Reply listReply(const Request& q, DiskModel& m, uint32_t entrySize,
                const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& records);
Reply flashHandler(Node& n, const Request& q);
// A list request answered from records keyed by id (the header's type,
// start and count on the paged form; the whole buffer on the fixed one).
Reply listReply(const Request& q, DiskModel& m, uint32_t entrySize,
                const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& records);
// READ/WRITE BUFFER on the 10-byte path; false when the command is not one.
bool flashBuffer(Node& n, const uint8_t* cdb, uint8_t* data, uint32_t length, bool fromDevice);

// The genscsi directory that the shim serves, and /dev/disks.
extern const char* const kGenscsiDir;
extern const char* const kDisksDir;
// Folder of the ESXi programs (the library's build-time setting).
extern const char* const kEsxiProgramDir;

// A scenario of several nodes used by the end-to-end tests, in this order:
// "sg0" an adapter of form 48xx with paged requests (tag 1), "sg1" a foreign
// disk, "sg2" a symbolic link to sg0, "sg3" an adapter of the Console form
// with fixed requests (tag 2).
void standardScenario();

}  // namespace hvsim
