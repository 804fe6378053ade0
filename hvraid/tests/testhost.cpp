// A stand-in for the outside storage management host: it dlopens the
// library, binds the exported names with dlsym and drives them against the
// simulated adapters (the shim is linked into this program).
//
//   hvraid_testhost LIB bind EXPORTS      bind every listed name
//   hvraid_testhost LIB info              standard scenario: version, count, records
//   hvraid_testhost LIB lock NAME MS      hold a named lock for MS milliseconds
//   hvraid_testhost LIB shm NAME SIZE     find (or create) a shared allocation; waits for a line on stdin
//   hvraid_testhost LIB packages          drive both package kinds against the simulator
//   hvraid_testhost LIB services ROOT     the adapter services, platform paths served from ROOT
//   hvraid_testhost LIB events-flash ROOT events, flash image and lifecycle
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

#include "common/byteorder.h"
#include "hvraid.h"
#include "simadapter.h"
#include "hostlib.h"

namespace {

// Runs one command per process: main opens the library, stores its handle in
// hvtest::loadedLibrary() and calls a cmd function, which looks up the exports it needs and prints
// its results as short text lines. Commands that need adapters build the simulator scenario before
// they initialise the library, because the scan can only find what is already there. Afterwards
// they read the simulator's logs and counters to show what reached the devices. Times are printed
// from the system clock, so the output of two processes can be compared.
long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Writes two digits for each byte, so n bytes give 2 * n characters; the three-byte buffer holds
// the two digits and the terminator.
std::string hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

int cmdBind(const char* exportsFile) {
  std::ifstream in(exportsFile);
  std::string line;
  int bound = 0, missing = 0;
  while (std::getline(in, line)) {
    // Only lines that start with a letter or underscore count as names, so blank lines and lines
    // such as "# text" are passed over. The cast is needed because isalpha is undefined for
    // negative char values.
    if (line.empty() || !(std::isalpha((unsigned char)line[0]) || line[0] == '_')) continue;
    if (::dlsym(hvtest::loadedLibrary(), line.c_str()))
      ++bound;
    else {
      std::printf("missing %s\n", line.c_str());
      ++missing;
    }
  }
  std::printf("bound %d\nmissing %d\n", bound, missing);
  return missing ? 1 : 0;
}

int cmdInfo() {
  hvsim::standardScenario();
  BIND(HV_API_Version);
  BIND(HV_API_Initialize);
  BIND(HV_API_Finalize);
  BIND(HV_Adapter_GetCount);
  BIND(HV_Adapter_GetInfo);
  std::printf("version %s\n", HV_API_Version_());
  HV_API_Initialize_();
  unsigned count = HV_Adapter_GetCount_();
  std::printf("count %u\n", count);
  _Adapter_Info all[HV_MAX_ADAPTERS];
  uint8_t n = 0;
  // 255 asks for all adapters at once; n receives the number of records filled in.
  HV_STATUS st = HV_Adapter_GetInfo_(255, &n, all);
  std::printf("getinfo %u %u\n", st, n);
  for (unsigned i = 0; i < n; ++i) {
    // Reads the record by byte offset and not by field name, so the output shows the binary layout
    // an outside host would see.
    const uint8_t* r = reinterpret_cast<const uint8_t*>(&all[i]);
    std::printf("adapter %u tag %u pd90 %u pd104 %u transfer %u features %08x b113 %u\n", i, r[120], r[90],
                wire::getLe16(r + 104), wire::getLe16(r + 106), wire::getLe32(r + 80), r[113]);
    std::printf("record %u %s\n", i, hex(r, HV_ADAPTER_INFO_SIZE).c_str());
  }
  // Open counts of the nodes a scan should treat differently from adapters; -1 is printed when the
  // scenario has no such node.
  auto link = hvsim::scenario().find("sg2");
  auto foreign = hvsim::scenario().find("sg1");
  std::printf("link-opens %d\nforeign-opens %d\n", link ? link->opens : -1, foreign ? foreign->opens : -1);
  // Printed here and again after finalising, so a descriptor the library fails to close shows up
  // in the second number.
  std::printf("open-fds %d\n", hvsim::scenario().openFds());
  HV_API_Finalize_();
  std::printf("open-fds-after %d\n", hvsim::scenario().openFds());
  return 0;
}

int cmdLock(const char* name, int ms) {
  BIND(HV_LOCK_Class);
  HV_LOCK* l = HV_LOCK_Class_();
  if (!l || l->initLock(l, name) != 0) {
    std::printf("no-lock\n");
    return 1;
  }
  l->lock(l);
  std::printf("locked %lld\n", nowMs());
  // Flushed while the lock is held, so a process reading this output through a pipe learns of it
  // before the sleep ends.
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // The time is taken before the unlock. A second process that waits for the same lock therefore
  // can't print a "locked" time earlier than this one, as long as the system clock isn't set back.
  std::printf("released %lld\n", nowMs());
  std::fflush(stdout);
  l->unlock(l);
  l->destructor(&l);
  return 0;
}

int cmdShm(const char* name, uint32_t size) {
  BIND(ShareMemoryManagement_init);
  BIND(ShareMemoryManagement_finally);
  HV_SHARE_MEMORY_MANAGEMENT* m = ShareMemoryManagement_init_();
  // Must be asked before initMemory, which creates the allocation if it is missing; afterwards the
  // answer would no longer tell who created it.
  int isNew = m->isNewMemory(m, name, size);
  HV_ALLOC_RECORD* rec = m->initMemory(m, name, size);
  char* mem = static_cast<char*>(m->getMemory(m, rec));
  std::printf("new %d page %u first %u blocks %u uses %u\n", isNew, rec->page, rec->first, rec->blocks, rec->uses);
  if (mem) {
    // Only the creator writes. A later process prints the text it finds, so seeing the first
    // process's id there proves that both share the memory.
    if (isNew) std::snprintf(mem, size, "written by %d", int(::getpid()));
    std::printf("text %s\n", mem);
  } else {
    std::printf("text (none)\n");
  }
  // Output to a pipe is buffered, so without this flush the reader would wait for text while this
  // process waits for its line.
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);  // keep the segment attached until told
  ShareMemoryManagement_finally_();
  return 0;
}

// Sends one paged request through adapter 0 and one predefined request through adapter 1, then
// prints the caller's buffer next to what the simulator logged.
int cmdPackages() {
  hvsim::standardScenario();
  auto a0 = hvsim::scenario().find("sg0");
  // Node sg3 is adapter 1 to the library, since the scan gives no index to the foreign node sg1 or
  // the link sg2.
  auto a1 = hvsim::scenario().find("sg3");
  hvsim::Reply list;
  list.status = 0;
  list.data.assign(16 + 16 * 248, 0x5A);
  std::fill(list.data.begin(), list.data.begin() + 16, 0);  // the adapter answers the header too
  list.data[1] = 1;
  wire::putLe16(list.data.data() + 4, 16);
  wire::putLe16(list.data.data() + 6, 16);
  // The key is made of the first two CDB bytes: 0xF3 and 0x01 below select 0xF301.
  a0->scripted[0xF301] = list;
  hvsim::Reply fixed;
  // Unlike the paged reply, this one has no 16-byte header: it is just four records, 4 * 248 = 992
  // bytes.
  fixed.data.assign(4 * 248, 0x6B);
  a1->scripted[0xF301] = fixed;

  BIND(HV_API_Initialize);
  BIND(HV_API_Finalize);
  BIND(PageDataPackage);
  BIND(PredefineDataPackage);
  HV_API_Initialize_();

  // Room for the header and 50 records, 16 + 50 * 248 = 12416 bytes, although the scripted reply
  // holds only 16. Offset 4 carries the number of entries and offset 6 the number returned.
  std::vector<uint8_t> buf(16 + 50 * 248, 0);
  buf[1] = 1;
  wire::putLe16(&buf[4], 50);
  uint8_t cdb[16] = {0xF3, 0x01};
  HV_DATA_PACKAGE* p = PageDataPackage_(0);
  p->addData(p, buf.data(), buf.size(), cdb);
  HV_STATUS check = p->checkMemorySize(p, 248);
  HV_STATUS st = p->process(p, 2);
  // The last entry of the log belongs to the request just processed. It is a reference into the
  // simulator's log, so it is used before anything else is sent to this adapter.
  const hvsim::Request& q = a0->log.back();
  std::printf("paged check %u status %u count %u total %llu returned %u sent %zu cdb15 %u entry0 %02x\n", check, st,
              wire::getLe16(&buf[4]), (unsigned long long)p->getRequestLength(p), wire::getLe16(&buf[6]), q.data.size(),
              q.cdb[15], buf[16]);
  p->destructor(p);

  std::vector<uint8_t> fbuf(16 + 4 * 248, 0);
  fbuf[1] = 1;
  wire::putLe16(&fbuf[4], 4);
  uint8_t fcdb[16] = {0xF3, 0x01};
  HV_DATA_PACKAGE* f = PredefineDataPackage_(1);
  f->addData(f, fbuf.data(), fbuf.size(), fcdb);
  HV_STATUS fcheck = f->checkMemorySize(f, 248);
  HV_STATUS fst = f->process(f, 2);
  const hvsim::Request& fq = a1->log.back();
  std::printf("fixed check %u status %u cdb2 %02x returned %u next %04x sent %zu entry0 %02x\n", fcheck, fst, fq.cdb[2],
              wire::getLe16(&fbuf[6]), wire::getLe16(&fbuf[8]), fq.data.size(), fbuf[16]);
  f->destructor(f);
  HV_API_Finalize_();
  size_t errors = a0->protocolErrors.size() + a1->protocolErrors.size();
  std::printf("protocol-errors %zu\n", errors);
  return 0;
}

// The adapter services against a disk model: six disks with encryption, the
// boot disk (disk 3) found through the ESXi program fixtures under root.
int cmdServices(const char* root) {
  hvsim::scenario().reset(root);
  hvsim::InfoSpec full;
  // The bits add up to 0x60003008.
  full.features = (1u << 3) | (1u << 12) | (1u << 13) | (1u << 29) | (1u << 30);
  full.maxBlock16 = 8;
  auto a = hvsim::scenario().addAdapter("sg0", hvsim::Form::Havrest48xx, full);
  a->model = std::make_shared<hvsim::DiskModel>();
  auto& m = *a->model;
  for (uint16_t id = 1; id <= 6; ++id) {
    hvsim::SimDisk d;
    d.id = id;
    d.port = uint8_t(id);
    d.serial = "SER" + std::to_string(id);
    m.disks.push_back(d);
  }
  // The index is the disk id minus one: this hides disk 2, the next line takes disk 4 off the RAID
  // list, and the one after sets a flag on disk 1.
  m.disks[1].hiddenState = true;
  m.disks[3].inRaidList = false;
  m.disks[0].configFlags = 1;
  // Pairs of port and state; port 2 has no entry at all.
  m.portState = {{1, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}};
  hvsim::SimBlock blk;
  blk.id = 0;
  blk.size = 4096;
  m.blocks = {blk};
  m.ssdStates = {1, 0};
  wire::putLe16(m.bbu.data(), 0x4242);
  hvsim::InfoSpec plain;
  auto b = hvsim::scenario().addAdapter("sg1", hvsim::Form::Console, plain);
  b->model = std::make_shared<hvsim::DiskModel>();
  // The serial stands between three leading and 24 trailing blanks, 31 characters in all, so it
  // equals disk 3's "SER3" only once the padding is ignored.
  hvsim::scenario().addOsDisk("naa.boot", "   SER3" + std::string(24, ' '));
  hvsim::scenario().addOsDisk("naa.other", "OTHER");

  BIND(HV_API_Initialize);
  BIND(HV_API_Finalize);
  BIND(HV_BBU_GetInfo);
  BIND(HV_Adapter_GetConfig);
  BIND(HV_Adapter_Read_Register);
  BIND(HV_Adapter_Get_SensorData);
  BIND(HV_BLK_GetInfo);
  BIND(HV_PD_GetHDInfo);
  BIND(HV_PD_GetHDRaidStatus);
  BIND(HV_DiskHasOS);
  BIND(HV_SSD_Diagnostic);
  BIND(GlobalSettingClass);
  HV_API_Initialize_();

  uint8_t buf[128] = {0};
  HV_STATUS st = HV_BBU_GetInfo_(0, buf);
  std::printf("bbu %u %04x\n", st, wire::getLe16(buf));
  uint8_t count = 0;
  st = HV_Adapter_GetConfig_(255, &count, buf);
  std::printf("config %u %u\n", st, count);
  st = HV_Adapter_Read_Register_(0, 1, 0x10, buf);
  std::printf("register %u %08x\n", st, wire::getLe32(buf + 8));
  std::printf("sensor %u\n", HV_Adapter_Get_SensorData_(0, buf));
  // The list requests here share one layout: a 16-byte header with 1 in byte 1, the capacity at
  // offset 4 and the returned count at offset 6, then the entries. Here there are four of 32
  // bytes, in the next two requests six of 248 and six of 8.
  std::vector<uint8_t> blocks(16 + 4 * 32, 0);
  blocks[1] = 1;
  wire::putLe16(&blocks[4], 4);
  st = HV_BLK_GetInfo_(0, blocks.data());
  std::printf("blocks %u %u %llu\n", st, wire::getLe16(&blocks[6]),
              (unsigned long long)wire::getLe64(&blocks[16 + 24]));
  std::vector<uint8_t> pd(16 + 6 * 248, 0);
  pd[1] = 1;
  wire::putLe16(&pd[4], 6);
  st = HV_PD_GetHDInfo_(0, pd.data());
  std::printf("pd %u %u\n", st, wire::getLe16(&pd[6]));
  std::vector<uint8_t> rs(16 + 6 * 8, 0);
  rs[1] = 1;
  wire::putLe16(&rs[4], 6);
  st = HV_PD_GetHDRaidStatus_(0, rs.data());
  std::printf("raid %u", st);
  // The loop runs to the count the library returned, not to the capacity of six. Each 8-byte entry
  // has the disk id at offset 0 and the printed state byte at offset 4.
  for (unsigned i = 0; i < wire::getLe16(&rs[6]); ++i)
    std::printf(" %u:%02x", wire::getLe16(&rs[16 + 8 * i]), rs[16 + 8 * i + 4]);
  std::printf("\n");
  uint16_t boot = 3, other = 1;
  // The first result is stored because the order in which printf's arguments are evaluated is
  // unspecified; two calls inside it could run either way round. The filter check below does the
  // same with passA.
  HV_STATUS bootSt = HV_DiskHasOS_(0, 1, 1, &boot);
  std::printf("boot %u %u\n", bootSt, HV_DiskHasOS_(0, 1, 1, &other));
  std::printf("timestamps %zu %zu\n", a->model->timeStamps.size(), b->model->timeStamps.size());
  std::vector<uint8_t> data(512 + 20, 0);
  uint8_t done = 0;
  st = HV_SSD_Diagnostic_(0, 5, 0x11, 3, 0, 1, data.data(), &done);
  std::printf("ssd %u %u %zu\n", st, done, m.ssdCommands.size());
  HV_GLOBAL_SETTING* g = GlobalSettingClass_();
  int passA = g->pass(g, 0xE7D3, 0x1234);
  std::printf("filter %u %d %d\n", g->type, passA, g->pass(g, 0x8086, 0x1234));
  g->destructor(&g);
  HV_API_Finalize_();
  std::printf("protocol-errors %zu\n", a->protocolErrors.size() + b->protocolErrors.size());
  return 0;
}

// Events and flash through the bound names: ten queued events (two of them
// filtered), an image file with its trailer moved through the self module on
// one adapter and the SPC-4 module on the other, a failing self flash,
// hot-plug and a second initialise.
int cmdEventsFlash(const char* root) {
  hvsim::scenario().reset(root);
  hvsim::InfoSpec self;
  auto a = hvsim::scenario().addAdapter("sg0", hvsim::Form::Havrest48xx, self);
  a->model = std::make_shared<hvsim::DiskModel>();
  a->flash = std::make_shared<hvsim::FlashModel>();
  for (uint32_t i = 0; i < 10; ++i) {
    std::vector<uint8_t> e(32, 0);
    // Good time stamps run from 1000 to 1009. With events 3 and 7 dropped, eight of the ten remain
    // to be reported.
    wire::putLe32(&e[0], i == 3 ? 5 : 1000 + i);  // event 3: time stamp too small
    wire::putLe32(&e[4], i);
    wire::putLe32(&e[8], i == 7 ? 0x2003B : (2u << 16) | 1);  // event 7: filtered id
    wire::putLe16(&e[14], uint16_t(i));
    a->model->events.push_back(e);
  }
  hvsim::InfoSpec spc;
  // This feature bit sends adapter 1's flash calls down the SPC-4 route, while adapter 0 keeps the
  // default information and uses the self module.
  spc.features = 0x80;
  auto b = hvsim::scenario().addAdapter("sg1", hvsim::Form::Console, spc);
  b->flash = std::make_shared<hvsim::FlashModel>();

  BIND(HV_API_Initialize);
  BIND(HV_API_Finalize);
  BIND(HV_API_RescanAdapter);
  BIND(HV_Adapter_GetCount);
  BIND(HV_EVT_GetEvent);
  BIND(HV_EVT_GetEventMessage);
  BIND(HV_Flash_GetHeaderInfo2);
  BIND(HV_Flash_Bin);
  HV_API_Initialize_();

  uint8_t rows[64 * 3], got = 0;
  HV_EVT_GetEvent_(0, 3, &got, rows);
  // Saved because the message call below writes its own count into got.
  unsigned viaRows = got;
  // Each message row takes 208 bytes, with its text at offset 80; only the first row's text is
  // printed.
  std::vector<uint8_t> msgs(208 * 10);
  HV_EVT_GetEventMessage_(0, 10, &got, msgs.data());
  std::printf("events %u %u %s\n", viaRows, got, reinterpret_cast<char*>(&msgs[80]));

  std::vector<uint8_t> img(70000);
  // i * 7 alone repeats every 256 bytes, so all pieces would look alike. The i >> 9 term makes
  // each byte of one 32768-byte piece differ by 64 from the same byte of the next, so swapped
  // pieces are noticed.
  for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 7 + (i >> 9));
  const char tr[] = "HV_FLASH";
  // The trailer fills the last 72 bytes and so starts at 69928. Eight bytes are copied to leave
  // out the string's terminator. The values set at trailer offsets 8 and 18 are the ones printed
  // from info[8] and info + 10.
  std::memcpy(&img[img.size() - 72], tr, 8);
  img[img.size() - 72 + 8] = 2;
  wire::putLe16(&img[img.size() - 72 + 18], 0x00AB);
  std::string path = std::string(root) + "/image.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(img.data(), 1, img.size(), f);
  std::fclose(f);
  uint8_t info[16] = {0};
  HV_STATUS st = HV_Flash_GetHeaderInfo2_(path.c_str(), info);
  std::printf("trailer %u %u %04x\n", st, info[8], wire::getLe16(info + 10));

  b->flash->regionLength = uint32_t(img.size());
  for (uint8_t adapter = 0; adapter < 2; ++adapter) {
    // A piece is a 12-byte header and up to 32768 data bytes: length at offset 0, piece number at
    // 4, last-piece flag at 6, data from 12.
    std::vector<uint8_t> piece(12 + 32768);
    HV_STATUS down = 0;
    // 70000 bytes make pieces of 32768, 32768 and 4464. Only the third sets the last flag, since
    // 65536 + 4464 = 70000. The first non-zero status ends the loop and is the one printed.
    for (size_t at = 0, no = 0; at < img.size() && down == 0; at += 32768, ++no) {
      size_t n = std::min<size_t>(32768, img.size() - at);
      std::fill(piece.begin(), piece.end(), 0);
      wire::putLe32(&piece[0], uint32_t(n));
      wire::putLe16(&piece[4], uint16_t(no));
      piece[6] = at + n == img.size();
      std::memcpy(&piece[12], &img[at], n);
      down = HV_Flash_Bin_(adapter, 0x0F, 0, piece.data());
    }
    std::vector<uint8_t> back;
    // Reads the image back until the last flag or an error. Three pieces are enough; the limit of
    // eight stops a library that never sets the flag. The lengths come from the library, so a
    // wrong one makes back differ from img.
    for (uint16_t no = 0; no < 8; ++no) {
      std::fill(piece.begin(), piece.end(), 0);
      wire::putLe16(&piece[4], no);
      if (HV_Flash_Bin_(adapter, 0xF0, 0, piece.data()) != 0) break;
      back.insert(back.end(), piece.begin() + 12, piece.begin() + 12 + wire::getLe32(&piece[0]));
      if (piece[6]) break;
    }
    std::printf("%s %u %d\n", adapter == 0 ? "self" : "spc4", down, back == img ? 1 : 0);
  }
  // Queues twenty failing statuses, so a few retries can't get past them to a success. The piece
  // sent is 100 bytes long and marked as the last, which makes it a complete download in one call.
  a->flash->failStatus.assign(20, 1);
  std::vector<uint8_t> piece(12 + 32768, 0);
  wire::putLe32(&piece[0], 100);
  piece[6] = 1;
  std::printf("selffail %u\n", HV_Flash_Bin_(0, 0x0F, 0, piece.data()));

  unsigned before = HV_Adapter_GetCount_();
  // Added after initialising, so the adapter can enter the count only through the rescan. The
  // count before it and the rescan status are stored first, since printf's arguments have no fixed
  // order.
  hvsim::scenario().addAdapter("sg2", hvsim::Form::QB30xx);
  HV_STATUS re = HV_API_RescanAdapter_();
  std::printf("hotplug %u %u %u\n", before, re, HV_Adapter_GetCount_());
  HV_API_Finalize_();
  // Starts the library a second time in the same process, where it has to find the adapters again
  // after everything was released.
  HV_API_Initialize_();
  std::printf("reinit %u\n", HV_Adapter_GetCount_());
  HV_API_Finalize_();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LIB COMMAND ...\n", argv[0]);
    return 2;
  }
  // RTLD_NOW resolves all function references here, so a missing one fails at once with a message
  // instead of in the middle of a command. RTLD_LOCAL keeps the library's names out of the global
  // scope, so they are reached through this handle.
  hvtest::loadedLibrary() = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!hvtest::loadedLibrary()) {
    std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
    return 2;
  }
  std::string cmd = argv[2];
  // Stays 2 when the command is unknown or has too few arguments.
  int rc = 2;
  if (cmd == "bind" && argc >= 4)
    rc = cmdBind(argv[3]);
  else if (cmd == "info")
    rc = cmdInfo();
  else if (cmd == "lock" && argc >= 5)
    rc = cmdLock(argv[3], std::atoi(argv[4]));
  else if (cmd == "shm" && argc >= 5)
    rc = cmdShm(argv[3], uint32_t(std::strtoul(argv[4], nullptr, 10)));
  else if (cmd == "packages")
    rc = cmdPackages();
  else if (cmd == "services" && argc >= 4)
    rc = cmdServices(argv[3]);
  else if (cmd == "events-flash" && argc >= 4)
    rc = cmdEventsFlash(argv[3]);
  std::fflush(stdout);
  return rc;
}
