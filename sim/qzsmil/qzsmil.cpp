// Stand-in of the data-manager library libqzsmil.so.8 over the simulated
// object tree (dmtree.h). Events are lines appended to $QZSIM_ROOT/dm/events;
// a listener thread delivers each new line as an event record to every
// registered listener, after replaying $QZSIM_ROOT/dm/events.script once at
// its start. A line is "TYPE [WORD ...] [flags=F] [time=T] [hex=BYTES]
// [size=N]": the words are u32 body values, hex appends raw body bytes, time
// is the 64-bit event time (default: now), size overrides the record's size
// field (the record is padded to it when larger).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <string>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common/platform/qzsmil.h"
#include "sim/qzsmil/dmtree.h"

// Answers tree queries by loading the simulated tree afresh on each call and handing out malloc'ed
// copies, which the caller gives back through SMILFreeGeneric. Events take a separate path: the
// first registration starts one thread, which tails the events file, turns lines into binary
// records and calls the registered listeners in order. The listener list and the thread handle are
// guarded by gListenLock. The stop flag is atomic instead, so that the thread can poll it without
// taking the lock.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void* Copy(const std::vector<uint8_t>& b) {
  void* p = malloc(b.size());
  if (p) memcpy(p, b.data(), b.size());
  return p;
}

// Reads the little-endian size byte by byte, so obj needs no alignment. The top byte is widened to
// unsigned first, because 0x80 or more shifted into bit 31 would not fit an int.
uint32_t ObjSize(const void* obj) {
  const uint8_t* b = static_cast<const uint8_t*>(obj);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

std::mutex gListenLock;
std::vector<SMILEventListener> gListeners;
std::thread gListenThread;
std::atomic<bool> gListenStop{false};

// One event record from a script or events line; false for a line without type.
bool EventRecord(const std::string& line, std::vector<uint8_t>* out) {
  std::istringstream in(line);
  unsigned type = 0;
  if (!(in >> type)) return false;
  // The first 16 bytes are the header, filled in after the tokens are read: size at 0, type at 4,
  // flags at 6, time at 8. Body bytes are appended behind it, so the first word lands at offset
  // 16.
  std::vector<uint8_t> r(16, 0);
  uint64_t when = static_cast<uint64_t>(time(nullptr));
  long sizeField = -1;
  std::string tok;
  while (in >> tok) {
    if (tok.compare(0, 6, "flags=") == 0) {
      r[6] = static_cast<uint8_t>(strtoul(tok.c_str() + 6, nullptr, 0));
    } else if (tok.compare(0, 5, "time=") == 0) {
      when = strtoull(tok.c_str() + 5, nullptr, 0);
    } else if (tok.compare(0, 5, "size=") == 0) {
      sizeField = strtol(tok.c_str() + 5, nullptr, 0);
    } else if (tok.compare(0, 4, "hex=") == 0) {
      // Digits are taken in pairs and an odd last one is left out: hex=0A1 appends just 0x0A.
      for (size_t i = 4; i + 1 < tok.size(); i += 2)
        r.push_back(static_cast<uint8_t>(strtoul(tok.substr(i, 2).c_str(), nullptr, 16)));
    } else {
      uint32_t v = static_cast<uint32_t>(strtoul(tok.c_str(), nullptr, 0));
      for (unsigned i = 0; i < 4; i++) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
  }
  // Without size= the field is the real length: "2 42" gives 16 + 4 = 20. A larger size= pads the
  // record with zeros, so a listener that reads by the field stays inside the buffer; a smaller
  // one changes the field and keeps the bytes.
  uint32_t size = sizeField >= 0 ? static_cast<uint32_t>(sizeField) : static_cast<uint32_t>(r.size());
  if (size > r.size()) r.resize(size, 0);
  for (unsigned i = 0; i < 4; i++) r[i] = static_cast<uint8_t>(size >> (8 * i));
  r[4] = static_cast<uint8_t>(type);
  r[5] = static_cast<uint8_t>(type >> 8);
  for (unsigned i = 0; i < 8; i++) r[8 + i] = static_cast<uint8_t>(when >> (8 * i));
  *out = r;
  return true;
}

void Deliver(const std::string& line) {
  std::vector<uint8_t> rec;
  if (!EventRecord(line, &rec)) return;
  std::vector<SMILEventListener> now;
  {
    // Just the copy is made under the lock, so a slow listener does not hold up registration. A
    // listener removed after the copy, while others remain, can still get this event.
    std::lock_guard<std::mutex> lock(gListenLock);
    now = gListeners;
  }
  // The record lives until the callbacks return; a listener that needs it later must copy it.
  // Return values are ignored.
  for (SMILEventListener cb : now) cb(rec.data());
}

void ListenMain(off_t start) {
  std::string path = dmtree::Folder() + "/events";
  off_t off = start;
  std::string pending;
  {
    std::ifstream script(dmtree::Folder() + "/events.script");
    std::string line;
    while (!gListenStop.load() && std::getline(script, line))
      if (!line.empty() && line[0] != '#') Deliver(line);
  }
  while (!gListenStop.load()) {
    // Opened anew in each round, so the events file may appear after the thread has started. The
    // thread keeps its own offset, which just grows, so lines must be appended.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = pread(fd, buf, sizeof buf, off)) > 0) {
        pending.append(buf, static_cast<size_t>(n));
        off += n;
      }
      close(fd);
    }
    size_t nl;
    // A line counts once its newline is there. A half-written one stays in pending until a later
    // round brings the rest.
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      Deliver(line);
    }
    usleep(20000);
  }
}

}  // namespace

EXPORT int16_t SMILIsDataManagerReady(void) { return dmtree::QueryReady() ? 1 : 0; }

static void LogOID(const char* what, const uint32_t* pOID) {
  char buf[64];
  snprintf(buf, sizeof buf, "%s 0x%08X", what, pOID ? *pOID : 0u);
  dmtree::LogCall(buf);
}

// Logged before the checks, so refused requests show in the call log too, a null pointer as OID 0.
EXPORT void* SMILGetObjByOID(const uint32_t* pOID) {
  LogOID("get", pOID);
  if (pOID == nullptr || !dmtree::Ready()) return nullptr;
  std::vector<dmtree::Object> tree = dmtree::Load();
  const dmtree::Object* o = dmtree::Find(tree, *pOID);
  return o ? Copy(dmtree::Encode(*o)) : nullptr;
}

static void* List(const uint32_t* pOID, bool children, bool direct, uint16_t type) {
  LogOID(children ? "children" : "parents", pOID);
  if (pOID == nullptr || !dmtree::Ready()) return nullptr;
  std::vector<dmtree::Object> tree = dmtree::Load();
  // An unknown OID gives null, while a known object without matches still goes on to MakeList with
  // no OIDs.
  if (dmtree::Find(tree, *pOID) == nullptr) return nullptr;
  return dmtree::MakeList(children ? dmtree::Children(tree, *pOID, direct, type)
                                   : dmtree::Parents(tree, *pOID, direct, type));
}

EXPORT void* SMILListChildOID(const uint32_t* pOID) { return List(pOID, true, true, 0); }
EXPORT void* SMILListParentOID(const uint32_t* pOID) { return List(pOID, false, true, 0); }
EXPORT void* SMILListChildOIDByType(const uint32_t* pOID, uint16_t t) { return List(pOID, true, false, t); }
EXPORT void* SMILListParentOIDByType(const uint32_t* pOID, uint16_t t) { return List(pOID, false, false, t); }
// The last two arguments are ignored, so this answers just as SMILListChildOIDByType does.
EXPORT void* SMILListChildOIDByStatus(const uint32_t* pOID, uint16_t t, int32_t, int32_t) {
  return List(pOID, true, false, t);
}

EXPORT char* SMILDOGetCreatorAliasNameByOID(const uint32_t* pOID) {
  if (pOID == nullptr || !dmtree::Ready()) return nullptr;
  std::vector<dmtree::Object> tree = dmtree::Load();
  const dmtree::Object* o = dmtree::Find(tree, *pOID);
  if (o == nullptr || o->pop == "-") return nullptr;
  return strdup(o->pop.empty() ? "simpop" : o->pop.c_str());
}

// Points into pObj rather than to a copy: it must not be freed and dies with the object.
EXPORT void* SMILDOGetObjBody(void* pObj, int32_t) {
  return pObj ? static_cast<uint8_t*>(pObj) + SMIL_OBJ_HEADER_SIZE : nullptr;
}

EXPORT char* SMILDOGetByOffsetUTF8Str(const void* pObj, uint32_t offset) {
  if (pObj == nullptr) return nullptr;
  uint32_t size = ObjSize(pObj);
  if (offset < SMIL_OBJ_HEADER_SIZE || offset >= size) return nullptr;
  const char* s = static_cast<const char*>(pObj) + offset;
  // The search is bounded by the object's end. With size 90 and offset 84 at most 6 bytes are
  // looked at, and a result of 6 means that no terminator was found.
  size_t n = strnlen(s, size - offset);
  if (n == size - offset) return nullptr;  // not terminated inside the object
  return strndup(s, n);
}

EXPORT char* SMILDOGetObjTimeUTF8Str(uint32_t low, uint32_t high) {
  time_t t = static_cast<time_t>((static_cast<uint64_t>(high) << 32) | low);
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr) return nullptr;
  char buf[64];
  strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return strdup(buf);
}

// The same callback added twice is called twice per event and needs two removals.
EXPORT int32_t SMILAddEventListener(SMILEventListener cb) {
  if (cb == nullptr) return 2;
  std::lock_guard<std::mutex> lock(gListenLock);
  gListeners.push_back(cb);
  if (!gListenThread.joinable()) {
    // The end of the file is taken here, not in the thread, so lines appended after this call
    // returns are delivered even if the thread starts late.
    off_t start = 0;
    int fd = open((dmtree::Folder() + "/events").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      start = lseek(fd, 0, SEEK_END);
      close(fd);
    }
    // Must be cleared before the thread starts; left set by an earlier removal, it would end the
    // new thread at once.
    gListenStop = false;
    gListenThread = std::thread(ListenMain, start);
  }
  return 0;
}

EXPORT int32_t SMILRemoveEventListener(SMILEventListener cb) {
  std::thread stopping;
  {
    std::lock_guard<std::mutex> lock(gListenLock);
    for (size_t i = 0; i < gListeners.size(); i++)
      if (gListeners[i] == cb) {
        gListeners.erase(gListeners.begin() + static_cast<long>(i));
        break;
      }
    if (gListeners.empty() && gListenThread.joinable()) {
      gListenStop = true;
      // Moving the handle out under the lock lets a later registration start a fresh thread. The
      // join waits until the lock is released, because Deliver takes it and the two would block
      // each other.
      stopping = std::move(gListenThread);
    }
  }
  if (stopping.joinable()) stopping.join();
  return 0;
}

// Requests are not served: the 8-byte pass-through and set requests are refused.
EXPORT int32_t SMILPassThruObjByReq(const void*, uint32_t, void*, uint32_t, uint32_t* pOutSize) {
  if (pOutSize) *pOutSize = 0;
  return 2;
}

EXPORT int32_t SMILSetObjByReq(const void*, uint32_t) { return 2; }

EXPORT void SMILFreeGeneric(void* p) { free(p); }
