// Self-describing objects (SDO) of the libqzsgen.so.8 stand-in: configurations
// behind 32-bit handles, their binary form, field reads and in-place edits of
// binaries, and arrays of binaries.
//
// A binary: u32 signature "SDOB", u32 size (header included), u16 count, u16
// flags (bit 0: array, bit 1: directory form). Inline form (what the simulated
// data manager hands out): each field is u16 field id, u8 type byte, u8 0, u32
// data size, the data, padded to 4 bytes; an inline array holds count nested
// binaries, each padded to 4 bytes. Directory form (what a configuration is
// converted to): count entries of u16 field id, u8 type byte, u8 flag, u32
// data size, u32 data offset (from the binary's start), then the data bytes.
// A value that grows is appended at the end (its old bytes stay unused); one
// that shrinks is written in place and the bytes behind it move down.
//
// An array made by SMSDOBinaryArrayInitHeader: u32 signature "SDOA", u16
// count, u16 0, then the binaries one after the other.
//
// Every read stays inside the size the block claims and the caller gives.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/platform/qzsgen.h"
#include "sim/qzsupt/qzsupt_sim.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const uint32_t kSignature = 0x424F4453;       // "SDOB"
const uint32_t kArraySignature = 0x414F4453;  // "SDOA"
const uint16_t kFlagArray = 1, kFlagDirectory = 2;
const uint32_t kEntrySize = 12;
const uint32_t kArrayHeaderSize = 8;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Pad4(uint32_t n) { return (n + 3u) & ~3u; }

int32_t Answer(const uint8_t* data, uint32_t n, void* buf, uint32_t* pSize) {
  if (pSize == nullptr) return 2;
  if (buf == nullptr || *pSize < n) {
    *pSize = n;
    return 16;
  }
  if (n != 0) memcpy(buf, data, n);
  *pSize = n;
  return 0;
}

// The fault switch acceptpastlast=1 of $QZSIM_ROOT/sim/sdo.ini: an array
// index past the last answers with the last binary.
bool AcceptPastLast() {
  const char* root = getenv("QZSIM_ROOT");
  return qzsim::Setting(root && *root ? root : "/opt/orvo/hostsvc", "sdo.ini", "acceptpastlast", 0) != 0;
}

struct Field {
  uint16_t fid;
  uint8_t type;
  uint8_t flag;
  uint32_t offset;  // of the data, from the binary's start
  uint32_t size;
  uint32_t entry;  // of the directory entry (directory form), else of the field header
};

// Field `index` of a plain (non-array) binary: 0, 256 past the last, 2 when malformed.
int32_t Locate(const uint8_t* b, uint32_t index, Field* f) {
  uint32_t size = SMSDOBinaryGetSize(b, 0);
  if (size == 0) return 2;
  uint16_t flags = Le16(b + 10);
  uint16_t count = Le16(b + 8);
  if (flags & kFlagArray) return 2;
  if (index >= count) return 256;
  if (flags & kFlagDirectory) {
    uint64_t dataStart = SMSDO_BINARY_MIN_SIZE + static_cast<uint64_t>(count) * kEntrySize;
    if (dataStart > size) return 2;
    const uint8_t* e = b + SMSDO_BINARY_MIN_SIZE + index * kEntrySize;
    f->fid = Le16(e);
    f->type = e[2];
    f->flag = e[3];
    f->size = Le32(e + 4);
    f->offset = Le32(e + 8);
    f->entry = SMSDO_BINARY_MIN_SIZE + index * kEntrySize;
    if (f->offset < dataStart || f->offset > size || f->size > size - f->offset) return 2;
    return 0;
  }
  uint32_t off = SMSDO_BINARY_MIN_SIZE;
  for (uint32_t i = 0;; i++) {
    if (size - off < 8) return 2;
    uint32_t n = Le32(b + off + 4);
    if (n > size - off - 8) return 2;
    if (i == index) {
      f->fid = Le16(b + off);
      f->type = b[off + 2];
      f->flag = b[off + 3];
      f->size = n;
      f->offset = off + 8;
      f->entry = off;
      return 0;
    }
    uint32_t step = 8 + Pad4(n);
    if (step > size - off) return 2;
    off += step;
  }
}

// The field of that id: 0, 256 when none has it, 2 when malformed.
int32_t LocateID(const uint8_t* b, uint16_t fid, Field* f) {
  if (SMSDOBinaryGetSize(b, 0) == 0) return 2;
  uint16_t count = Le16(b + 8);
  for (uint32_t i = 0; i < count; i++) {
    int32_t st = Locate(b, i, f);
    if (st != 0) return st;
    if (f->fid == fid) return 0;
  }
  return 256;
}

// ---- configurations ----

struct ConfigField {
  uint16_t fid;
  uint8_t type;
  uint8_t flag;
  std::vector<uint8_t> data;
};
struct Config {
  std::vector<ConfigField> fields;
  uint32_t owner = 0;  // the configuration holding this one, or 0
};

std::mutex g_lock;
std::map<uint32_t, Config> g_configs;
uint32_t g_next = 1;  // handles are never reused within a process

bool HoldsConfigs(uint8_t type) { return (type & 0x0F) == SMSDO_TYPE_SDOCONFIG; }

std::vector<uint32_t> Handles(const ConfigField& f) {
  std::vector<uint32_t> out;
  if (!HoldsConfigs(f.type)) return out;
  for (size_t i = 0; i + 4 <= f.data.size(); i += 4) out.push_back(Le32(f.data.data() + i));
  return out;
}

Config* Find(uint32_t handle) {
  auto it = g_configs.find(handle);
  return it == g_configs.end() ? nullptr : &it->second;
}

// Frees a configuration and every configuration it holds (lock held).
void FreeTree(uint32_t handle) {
  Config* c = Find(handle);
  if (c == nullptr) return;
  std::vector<uint32_t> held;
  for (const ConfigField& f : c->fields) {
    for (uint32_t h : Handles(f)) held.push_back(h);
  }
  g_configs.erase(handle);
  for (uint32_t h : held) FreeTree(h);
}

bool IsAncestorOrSelf(uint32_t candidate, uint32_t of) {
  for (uint32_t h = of; h != 0;) {
    if (h == candidate) return true;
    Config* c = Find(h);
    h = c ? c->owner : 0;
  }
  return false;
}

uint32_t BinarySize(const Config& c) {
  uint64_t n = SMSDO_BINARY_MIN_SIZE + kEntrySize * static_cast<uint64_t>(c.fields.size());
  for (const ConfigField& f : c.fields) n += f.data.size();
  return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

}  // namespace

EXPORT uint32_t SMSDOBinaryGetSize(const void* binary, int32_t) {
  if (binary == nullptr) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (Le32(b) != kSignature) return 0;
  uint32_t size = Le32(b + 4);
  return size >= SMSDO_BINARY_MIN_SIZE ? size : 0;
}

EXPORT uint32_t SMSDOBinaryGetCount(const void* binary, int16_t* pIsArray) {
  if (SMSDOBinaryGetSize(binary, 0) == 0) return 0;
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (pIsArray) *pIsArray = (Le16(b + 10) & kFlagArray) ? 1 : 0;
  return Le16(b + 8);
}

EXPORT int32_t SMSDOBinaryGetDataByIndex(const void* binary, uint32_t index, uint16_t* pFieldId, uint8_t* pType,
                                         void* buf, uint32_t* pSize) {
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  Field f;
  int32_t st = Locate(b, index, &f);
  if (st != 0) return st;
  if (pFieldId) *pFieldId = f.fid;
  if (pType) *pType = f.type;
  return Answer(b + f.offset, f.size, buf, pSize);
}

EXPORT int32_t SMSDOBinaryGetDataByID(const void* binary, uint16_t fid, uint8_t* pType, void* buf, uint32_t* pSize) {
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  Field f;
  int32_t st = LocateID(b, fid, &f);
  if (st != 0) return st;
  if (pType) *pType = f.type;
  return Answer(b + f.offset, f.size, buf, pSize);
}

EXPORT int32_t SMSDOBinarySetData(void* binary, uint32_t* pSize, uint16_t fid, uint8_t type, const void* value,
                                  uint32_t size) {
  if (pSize == nullptr || (value == nullptr && size != 0)) return 2;
  uint8_t* b = static_cast<uint8_t*>(binary);
  uint32_t total = SMSDOBinaryGetSize(b, 0);
  if (total == 0 || !(Le16(b + 10) & kFlagDirectory) || total > *pSize) return 2;
  Field f;
  int32_t st = LocateID(b, fid, &f);
  if (st != 0) return st;
  uint32_t newTotal = total;
  if (size > f.size) {
    // Appended; the old bytes stay where they are, unused.
    if (static_cast<uint64_t>(total) + size > *pSize) {
      *pSize = total + size;
      return 16;
    }
    memcpy(b + total, value, size);
    Put32(b + f.entry + 8, total);
    newTotal = total + size;
  } else {
    uint32_t shrink = f.size - size;
    if (size != 0) memcpy(b + f.offset, value, size);
    if (shrink != 0) {
      uint32_t tail = f.offset + f.size;
      memmove(b + tail - shrink, b + tail, total - tail);
      uint16_t count = Le16(b + 8);
      for (uint32_t i = 0; i < count; i++) {
        uint8_t* e = b + SMSDO_BINARY_MIN_SIZE + i * kEntrySize;
        uint32_t off = Le32(e + 8);
        if (off >= tail) Put32(e + 8, off - shrink);
      }
      newTotal = total - shrink;
    }
  }
  b[f.entry + 2] = type;
  Put32(b + f.entry + 4, size);
  Put32(b + 4, newTotal);
  *pSize = newTotal;
  return 0;
}

// ---- arrays of binaries ----

EXPORT int32_t SMSDOBinaryArrayInitHeader(void* array, uint32_t size) {
  if (array == nullptr || size < kArrayHeaderSize) return 2;
  uint8_t* a = static_cast<uint8_t*>(array);
  Put32(a, kArraySignature);
  Put16(a + 4, 0);
  Put16(a + 6, 0);
  return 0;
}

namespace {

// The binaries of an "SDOA" array within size bytes: their offsets, or false when malformed.
bool WalkArray(const uint8_t* a, uint32_t size, std::vector<uint32_t>* offsets, uint32_t* used) {
  if (size < kArrayHeaderSize || Le32(a) != kArraySignature) return false;
  uint32_t off = kArrayHeaderSize;
  uint16_t count = Le16(a + 4);
  for (uint32_t i = 0; i < count; i++) {
    if (size - off < SMSDO_BINARY_MIN_SIZE) return false;
    uint32_t n = SMSDOBinaryGetSize(a + off, 0);
    if (n == 0 || n > size - off) return false;
    offsets->push_back(off);
    off += n;
  }
  *used = off;
  return true;
}

}  // namespace

EXPORT int32_t SMSDOBinaryArrayAddData(void* array, uint32_t* pSize, const void* binary, uint32_t binarySize) {
  if (array == nullptr || pSize == nullptr) return 2;
  uint32_t n = SMSDOBinaryGetSize(binary, 0);
  if (n == 0 || n > binarySize) return 2;
  uint8_t* a = static_cast<uint8_t*>(array);
  std::vector<uint32_t> offsets;
  uint32_t used = 0;
  if (!WalkArray(a, *pSize, &offsets, &used) || Le16(a + 4) == UINT16_MAX) return 2;
  if (static_cast<uint64_t>(used) + n > *pSize) {
    *pSize = used + n;
    return 16;
  }
  memcpy(a + used, binary, n);
  Put16(a + 4, static_cast<uint16_t>(Le16(a + 4) + 1));
  *pSize = used + n;
  return 0;
}

EXPORT int32_t SMSDOBinaryArrayGetByIndex(const void* binary, uint32_t binarySize, uint32_t index, void* buf,
                                          uint32_t* pSize) {
  const uint8_t* b = static_cast<const uint8_t*>(binary);
  if (b == nullptr || binarySize < kArrayHeaderSize) return 2;
  if (Le32(b) == kArraySignature) {
    std::vector<uint32_t> offsets;
    uint32_t used = 0;
    if (!WalkArray(b, binarySize, &offsets, &used)) return 2;
    if (index >= offsets.size()) {
      if (offsets.empty() || !AcceptPastLast()) return 256;
      index = static_cast<uint32_t>(offsets.size() - 1);
    }
    return Answer(b + offsets[index], SMSDOBinaryGetSize(b + offsets[index], 0), buf, pSize);
  }
  if (binarySize < SMSDO_BINARY_MIN_SIZE) return 2;
  uint32_t size = SMSDOBinaryGetSize(binary, 0);
  if (size == 0 || size > binarySize) return 2;
  if (!(Le16(b + 10) & kFlagArray)) return 2;
  if (index >= Le16(b + 8)) return 256;
  uint32_t off = SMSDO_BINARY_MIN_SIZE;
  for (uint32_t i = 0;; i++) {
    if (size - off < SMSDO_BINARY_MIN_SIZE) return 2;
    uint32_t n = SMSDOBinaryGetSize(b + off, 0);
    if (n == 0 || n > size - off) return 2;
    if (i == index) return Answer(b + off, n, buf, pSize);
    uint32_t step = Pad4(n);
    if (step > size - off) return 2;
    off += step;
  }
}

// ---- configurations ----

EXPORT SMSDOConfig SMSDOConfigAlloc(void) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_next == 0) return 0;
  uint32_t h = g_next++;
  g_configs[h] = Config();
  return h;
}

EXPORT void SMSDOConfigFree(SMSDOConfig config) {
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  // A configuration held by another one goes with its holder.
  if (c == nullptr || c->owner != 0) return;
  FreeTree(config);
}

EXPORT int32_t SMSDOConfigAddData(SMSDOConfig config, uint16_t fid, uint8_t type, const void* value, uint32_t size,
                                  int32_t flag) {
  if (value == nullptr && size != 0) return 2;
  uint8_t code = type & 0x0F;
  if (code < 1 || code > SMSDO_TYPE_SDOCONFIG) return 2;
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  if (c == nullptr) return 2;
  ConfigField field{fid, type, static_cast<uint8_t>(flag != 0), std::vector<uint8_t>(size)};
  if (size != 0) memcpy(field.data.data(), value, size);
  ConfigField* existing = nullptr;
  for (ConfigField& f : c->fields) {
    if (f.fid == fid) existing = &f;
  }
  std::vector<uint32_t> oldHeld = existing ? Handles(*existing) : std::vector<uint32_t>();
  std::vector<uint32_t> newHeld = Handles(field);
  if (HoldsConfigs(type)) {
    if (size == 0 || size % 4 != 0 || (!(type & SMSDO_TYPE_ARRAY) && size != 4)) return 2;
    std::set<uint32_t> seen;
    for (uint32_t h : newHeld) {
      Config* held = Find(h);
      bool heldHere = std::find(oldHeld.begin(), oldHeld.end(), h) != oldHeld.end();
      if (held == nullptr || !seen.insert(h).second || IsAncestorOrSelf(h, config) || (held->owner != 0 && !heldHere)) {
        return 2;
      }
    }
  }
  for (uint32_t h : newHeld) Find(h)->owner = config;
  if (existing) {
    *existing = field;
  } else {
    c->fields.push_back(field);
  }
  // A configuration the replaced field held, and the new one does not, is freed.
  for (uint32_t h : oldHeld) {
    if (std::find(newHeld.begin(), newHeld.end(), h) != newHeld.end()) continue;
    Config* held = Find(h);
    if (held) held->owner = 0;
    FreeTree(h);
  }
  return 0;
}

EXPORT int32_t SMSDOConfigGetCount(SMSDOConfig config) {
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  return c ? static_cast<int32_t>(c->fields.size()) : -1;
}

EXPORT uint32_t SMSDOConfigGetBinarySize(SMSDOConfig config) {
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  return c ? BinarySize(*c) : 0;
}

EXPORT int32_t SMSDOConfigToBinary(SMSDOConfig config, void* buf, uint32_t* pSize) {
  if (pSize == nullptr) return 2;
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  if (c == nullptr || c->fields.size() > UINT16_MAX) return 2;
  uint32_t need = BinarySize(*c);
  if (need == 0) return 2;
  if (buf == nullptr || *pSize < need) {
    *pSize = need;
    return 16;
  }
  uint8_t* b = static_cast<uint8_t*>(buf);
  Put32(b, kSignature);
  Put32(b + 4, need);
  Put16(b + 8, static_cast<uint16_t>(c->fields.size()));
  Put16(b + 10, kFlagDirectory);
  uint32_t data = SMSDO_BINARY_MIN_SIZE + kEntrySize * static_cast<uint32_t>(c->fields.size());
  uint8_t* e = b + SMSDO_BINARY_MIN_SIZE;
  for (const ConfigField& f : c->fields) {
    Put16(e, f.fid);
    e[2] = f.type;
    e[3] = f.flag;
    Put32(e + 4, static_cast<uint32_t>(f.data.size()));
    Put32(e + 8, data);
    if (!f.data.empty()) memcpy(b + data, f.data.data(), f.data.size());
    data += static_cast<uint32_t>(f.data.size());
    e += kEntrySize;
  }
  *pSize = need;
  return 0;
}

EXPORT int32_t SMSDOConfigGetDataByIndex(SMSDOConfig config, uint32_t index, uint16_t* pFieldId, uint8_t* pType,
                                         void* buf, uint32_t* pSize) {
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  if (c == nullptr) return 2;
  if (index >= c->fields.size()) return 256;
  const ConfigField& f = c->fields[index];
  if (pFieldId) *pFieldId = f.fid;
  if (pType) *pType = f.type;
  return Answer(f.data.data(), static_cast<uint32_t>(f.data.size()), buf, pSize);
}

EXPORT int32_t SMSDOConfigGetDataByID(SMSDOConfig config, uint16_t fid, uint8_t* pType, void* buf, uint32_t* pSize) {
  std::lock_guard<std::mutex> hold(g_lock);
  Config* c = Find(config);
  if (c == nullptr) return 2;
  for (const ConfigField& f : c->fields) {
    if (f.fid != fid) continue;
    if (pType) *pType = f.type;
    return Answer(f.data.data(), static_cast<uint32_t>(f.data.size()), buf, pSize);
  }
  return 256;
}
