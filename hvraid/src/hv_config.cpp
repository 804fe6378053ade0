// Configuration file "hvcli.ini", the device filter and the file helpers.
//
// Every key operation holds the "HvApiConfigFile" lock, reads the whole file
// and finds its section again by name; a change is written back into the same
// open file (write, then truncate), so other objects keep a valid file.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace {

// Yields -1 for a null object and for one that has no stream, so one comparison with zero covers
// both cases. The descriptor is used with positional reads and writes, which go past the stdio
// buffer and leave the file offset alone.
int fdOf(HV_CONFIG_FILE* c) { return c && c->stream ? ::fileno(static_cast<FILE*>(c->stream)) : -1; }

// Collects the file in 4096-byte steps until a read returns zero. A read interrupted by a signal
// is repeated at the same offset. On false, out may hold just the first part of the file and must
// not be used.
bool readAll(int fd, std::string* out) {
  out->clear();
  char buf[4096];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buf, size_t(n));
    at += n;
  }
}

// Rewrites the file from offset zero and goes on after a short write until the text is out.
bool writeAll(int fd, const std::string& s) {
  for (size_t done = 0; done < s.size();) {
    ssize_t n = ::pwrite(fd, s.data() + done, s.size() - done, off_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  // The cut comes last: when the new text is shorter than the old one, the old tail would
  // otherwise remain behind it.
  return ::ftruncate(fd, off_t(s.size())) == 0;
}

struct Line {
  size_t start, end;  // end: the line feed or the end of the text
};

// The line feed itself is not part of the line, so callers go on at end + 1. For "a\nb" the lines
// are {0,1} and {2,3}; the next start, 4, lies past the end and stops the walk.
bool nextLine(const std::string& s, size_t at, Line* l) {
  if (at >= s.size()) return false;
  size_t e = s.find('\n', at);
  *l = Line{at, e == std::string::npos ? s.size() : e};
  return true;
}

// The bracket must be in the first column; an indented "[" is an ordinary line and does not end a
// section.
bool isHeader(const std::string& s, const Line& l) { return l.end > l.start && s[l.start] == '['; }

// "[Filter-]" gives "Filter-". Text after the closing bracket, such as a carriage return, is
// dropped; without a closing bracket the rest of the line is the name.
std::string headerName(const std::string& s, const Line& l) {
  std::string h = s.substr(l.start + 1, l.end - l.start - 1);
  size_t close = h.find(']');
  return close == std::string::npos ? h : h.substr(0, close);
}

// The header line of the section, or npos.
size_t findSection(const std::string& s, const std::string& name, size_t* afterHeader) {
  Line l;
  // With two sections of the same name the first one wins, for reads and for changes alike.
  for (size_t at = 0; nextLine(s, at, &l); at = l.end + 1) {
    if (isHeader(s, l) && headerName(s, l) == name) {
      *afterHeader = l.end < s.size() ? l.end + 1 : l.end;
      return l.start;
    }
  }
  return std::string::npos;
}

// A key line of the section (the search stops at the next header).
bool findKey(const std::string& s, size_t from, const std::string& name, Line* found, size_t* sectionEnd) {
  Line l;
  size_t at = from;
  *sectionEnd = s.size();
  for (; nextLine(s, at, &l); at = l.end + 1) {
    if (isHeader(s, l)) {
      *sectionEnd = l.start;
      return false;
    }
    // The whole text before the first "=" must equal the name, case and spaces included: "Type =1"
    // does not match "Type". When a key is found, sectionEnd is still the end of the text, so it
    // marks the section's end just for a missing key.
    std::string line = s.substr(l.start, l.end - l.start);
    size_t eq = line.find('=');
    if (eq != std::string::npos && line.compare(0, eq, name) == 0 && eq == name.size()) {
      *found = l;
      return true;
    }
  }
  return false;
}

// The line must come from findKey, which guarantees the "=". Blanks are removed inside the value
// as well as around it, which also strips the padding that keyLine writes.
std::string valueOf(const std::string& s, const Line& l, bool text) {
  std::string v;
  size_t eq = s.find('=', l.start);
  for (size_t i = eq + 1; i < l.end; ++i) {
    char c = s[i];
    if (c == ' ' || c == '\t' || c == '\r' || (text && c == '"')) continue;
    v += c;
  }
  return v;
}

// Ten columns hold the largest 32-bit value, 4294967295, so a key's line keeps its length when the
// number changes: "Type=" plus ten columns is 15 characters for 2 as for 4000000000.
std::string keyLine(const char* name, uint32_t value) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%s=%10u", name, value);
  return buf;
}

// Holds the lock for the enclosing scope, so early returns release it too. The destructor unlocks
// just what the constructor managed to lock.
struct Locked {
  explicit Locked(HV_CONFIG_FILE* c) : c_(c) { ok_ = c->lock->lock(c->lock) == 0; }
  ~Locked() {
    if (ok_) c_->lock->unlock(c_->lock);
  }
  HV_CONFIG_FILE* c_;
  bool ok_;
};

// Finds (appending when missing) the current section; answers the offset
// just after its header, or npos on a failed write.
size_t sectionStart(HV_CONFIG_FILE* c, std::string* s) {
  // The caller holds the lock, because a missing section is written to the file here. The new
  // header has no line feed after it, which is why cfgSetKeyInt puts one in front of the key it
  // inserts.
  size_t after = 0;
  if (findSection(*s, c->section, &after) != std::string::npos) return after;
  std::string add = (s->empty() ? "" : "\n\n") + std::string("[") + c->section + "]";
  *s += add;
  if (!writeAll(fdOf(c), *s)) return std::string::npos;
  return s->size();
}

}  // namespace

namespace hv {

// Works on text already in memory and so needs neither the file nor its lock. A missing section or
// key leaves value untouched.
bool configValue(const std::string& text, const std::string& section, const std::string& name, bool asText,
                 std::string* value) {
  size_t after = 0, end;
  Line l;
  if (findSection(text, section, &after) == std::string::npos || !findKey(text, after, name, &l, &end)) return false;
  *value = valueOf(text, l, asText);
  return true;
}

}  // namespace hv

extern "C" {

static int cfgGotoSection(HV_CONFIG_FILE* c, const char* key, const char* id) {
  if (!c || fdOf(c) < 0) return 1;
  // The stored name is what later key calls search for, so a section must be chosen before keys
  // are used. "Filter" with an empty id becomes "Filter-".
  std::snprintf(c->section, sizeof c->section, "%s-%s", key ? key : "", id ? id : "");
  Locked g(c);
  std::string s;
  if (!readAll(fdOf(c), &s)) return 1;
  size_t at = sectionStart(c, &s);
  if (at == std::string::npos) return 1;
  c->sectionPos = long(at);
  c->linePos = long(at);
  return 0;
}

// Under the lock: the value of a key of the current section.
static bool lookup(HV_CONFIG_FILE* c, const char* name, bool asText, std::string* v) {
  Locked g(c);
  std::string s;
  size_t after = 0, end;
  Line l;
  // The order matters: the key search starts at the offset that findSection sets. Unlike
  // sectionStart, a missing section is not created here.
  if (!readAll(fdOf(c), &s) || findSection(s, c->section, &after) == std::string::npos ||
      !findKey(s, after, name, &l, &end))
    return false;
  c->linePos = long(l.start);
  *v = valueOf(s, l, asText);
  return true;
}

// Answers 1 for a found key, whereas cfgGotoSection answers 0 for success. A missing key leaves
// value as it was, so the caller can preset a default.
static int cfgGetKeyInt(HV_CONFIG_FILE* c, const char* name, uint32_t* value) {
  if (!c || fdOf(c) < 0 || !name) return 0;
  std::string v;
  if (!lookup(c, name, false, &v)) return 0;
  if (value) *value = uint32_t(std::strtoul(v.c_str(), nullptr, 10));
  return 1;
}

static int cfgGetKeyStr(HV_CONFIG_FILE* c, const char* name, char* buffer, uint32_t size) {
  if (buffer && size) buffer[0] = 0;
  if (!c || fdOf(c) < 0 || !name || !buffer || !size) return 0;
  std::string v;
  if (!lookup(c, name, true, &v)) return 0;
  // One byte is kept for the terminator: a 10-character value in a buffer of 8 is cut to 7.
  size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(buffer, v.data(), n);
  buffer[n] = 0;  // always terminated
  return 1;
}

static int cfgSetKeyInt(HV_CONFIG_FILE* c, const char* name, uint32_t value) {
  if (!c || fdOf(c) < 0 || !name) return 0;
  Locked g(c);
  std::string s;
  if (!readAll(fdOf(c), &s)) return 1;
  size_t after = sectionStart(c, &s);
  if (after == std::string::npos) return 1;
  size_t end;
  Line l;
  std::string line = keyLine(name, value);
  if (findKey(s, after, name, &l, &end)) {
    // The complete old line is replaced, including anything after its value.
    s.replace(l.start, l.end - l.start, line);
  } else {
    // at the end of the section's last line, before the blank lines that
    // separate it from the next section
    size_t at = end;
    while (at > after && s[at - 1] == '\n') --at;
    if (at < after) at = after;
    // In "[A]\nX=1\n\n[B]" the section ends at 9 and the step back stops at 7, so the new line
    // follows X=1 and the blank line stays before [B].
    s.insert(at, "\n" + line);
  }
  return writeAll(fdOf(c), s) ? 0 : 1;
}

static void cfgDestroy(HV_CONFIG_FILE* c) {
  if (!c) return;
  // Closing the stream also closes the descriptor it took over from fdopen.
  if (c->stream) std::fclose(static_cast<FILE*>(c->stream));
  if (c->lock) c->lock->destructor(&c->lock);
  std::free(c);
}

HV_CONFIG_FILE* ConfigFileClass(void) {
  HV_CONFIG_FILE* c = static_cast<HV_CONFIG_FILE*>(std::calloc(1, sizeof(HV_CONFIG_FILE)));
  if (!c) return nullptr;
  std::snprintf(c->path, sizeof c->path, "%s%s", HV_CONFIG_DIR, HV_CONFIG_NAME);
  c->gotoSection = cfgGotoSection;
  c->getKeyInt = cfgGetKeyInt;
  c->setKeyInt = cfgSetKeyInt;
  c->getKeyStr = cfgGetKeyStr;
  c->destructor = cfgDestroy;
  c->lock = HV_LOCK_Class();
  if (!c->lock || c->lock->initLock(c->lock, "HvApiConfigFile") != 0) {
    // without its lock the object works as one without a stream
    if (c->lock) c->lock->destructor(&c->lock);
    c->lock = HV_D_LOCK_Class();
    return c;
  }
  // open to every process: one that is not root still reads the filter
  ::mkdir("/etc/havrest/", 0755);
  ::mkdir(HV_CONFIG_DIR, 0755);
  // Without O_TRUNC an existing file keeps its content. A failed open still yields an object, one
  // whose key calls fail at their descriptor test.
  int fd = ::open(c->path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    FILE* f = ::fdopen(fd, "r+");
    if (f)
      c->stream = f;
    else
      ::close(fd);
  }
  return c;
}

// ---------------- device filter ----------------

int isInList(uint32_t count, uint32_t value, const uint16_t* list) {
  for (uint32_t i = 0; list && i < count; ++i)
    if (list[i] == value) return 1;
  return 0;
}

static int filterPass(HV_GLOBAL_SETTING* g, uint16_t vendor, uint32_t device) {
  if (!g) return 1;
  // The lists hold 16-bit ids, so the upper half of device is dropped before the comparison:
  // 0x00015678 is looked up as 0x5678.
  uint16_t dev = uint16_t(device);
  // Type 1 admits what is listed: vendor and device must both pass, and an empty list puts no
  // limit on its half. Type 2 is the reverse, where a hit in either list refuses.
  if (g->type == 1) {
    if (g->vendorCount && !isInList(g->vendorCount, vendor, g->vendors)) return 0;
    if (g->deviceCount && !isInList(g->deviceCount, dev, g->devices)) return 0;
    return 1;
  }
  if (g->type == 2) {
    if (isInList(g->vendorCount, vendor, g->vendors)) return 0;
    if (isInList(g->deviceCount, dev, g->devices)) return 0;
    return 1;
  }
  return 1;
}

static void filterDestroy(HV_GLOBAL_SETTING** g) {
  if (!g || !*g) return;
  std::free(*g);
  *g = nullptr;
}

static uint8_t parseIds(const char* text, uint16_t* out) {
  uint8_t n = 0;
  std::string s(text, strnlen(text, 255));
  size_t at = 0;
  // Reads hexadecimal ids and stops after 16, the room in the caller's list. Empty or unreadable
  // pieces take no slot: "10,,zz,2f" gives 0x10 and 0x2f, count 2.
  while (at <= s.size() && n < 16) {
    size_t comma = s.find(',', at);
    std::string piece = s.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    unsigned v;
    if (!piece.empty() && std::sscanf(piece.c_str(), "%x", &v) == 1) out[n++] = uint16_t(v);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return n;
}

HV_GLOBAL_SETTING* GlobalSettingClass(void) {
  HV_GLOBAL_SETTING* g = static_cast<HV_GLOBAL_SETTING*>(std::calloc(1, sizeof(HV_GLOBAL_SETTING)));
  if (!g) return nullptr;
  g->pass = filterPass;
  g->destructor = filterDestroy;
  HV_CONFIG_FILE* c = ConfigFileClass();
  if (!c) return g;
  // Choosing the section appends "[Filter-]" when the file lacks it, so loading the filter can
  // write to the file.
  if (c->stream && c->gotoSection(c, "Filter", "") == 0) {
    uint32_t type = 0;
    // Other types are ignored and leave the zero from calloc, with which filterPass admits every
    // device.
    if (c->getKeyInt(c, "Type", &type) && (type == 1 || type == 2)) g->type = type;
    if (g->type) {
      char text[257];
      if (c->getKeyStr(c, "Vendor", text, sizeof text)) g->vendorCount = parseIds(text, g->vendors);
      if (c->getKeyStr(c, "Device", text, sizeof text)) g->deviceCount = parseIds(text, g->devices);
    }
  }
  c->destructor(c);
  return g;
}

// With flag set, a is taken while it is below b, otherwise c; b is just the limit. For a=3, b=5,
// c=9 the result is 3, and for a=5 it is 9.
void inter_MapRateWhenInit(uint8_t flag, uint8_t* out, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  if (!out) return;
  *out = flag ? (a < b ? a : c) : d;
}

// ---------------- file helpers ----------------

int64_t APIGetFileLen(int fd) {
  // The offset is left at the start of the file, whatever it was before. A descriptor that cannot
  // seek, such as a pipe, gives -1.
  off_t len = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  return int64_t(len);
}

int64_t APIFileSeek(int fd, int64_t offset, int whence) { return int64_t(::lseek(fd, off_t(offset), whence)); }

// The outcome is in count, not in the return value: -1 for a failed read or a null buffer, 0 at
// the end of the file, and possibly fewer bytes than asked for.
int APIReadFromFile(int fd, void* buffer, uint32_t length, int64_t* count) {
  ssize_t n = buffer ? ::read(fd, buffer, length) : -1;
  if (count) *count = n < 0 ? -1 : int64_t(n);
  return 0;
}

}  // extern "C"
