// The simulated data manager's object tree.
#include "sim/qzsmil/dmtree.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace dmtree {

namespace {

// Tree used when no tree file can be opened, and the starting point for Update on an empty file. A
// line reads oid, parents, type, status, then optional tokens: "7 4 225 2 u32@76=3" is object 7
// below object 4, with the value 3 at byte 76.
const char kBuiltIn[] =
    "1 0 1 2\n"
    "2 1 17 2\n"
    "3 2 224 2\n"
    "4 3 197 2 str@28=DIMM_A\n"
    "5 3 197 2 str@28=DIMM_B\n"
    "6 3 197 2 str@28=DIMM_C\n"
    "7 4 225 2 u32@76=3\n"
    "8 5 225 2 u32@76=0\n";

std::string TreePath() { return Folder() + "/tree.txt"; }

// Fails only if one of the four leading columns is missing or unreadable. Columns and tokens are
// split at white space, so a field value cannot contain a blank.
bool ParseLine(const std::string& line, Object* o) {
  std::istringstream in(line);
  std::string oid, parents;
  unsigned type = 0, status = 0;
  if (!(in >> oid >> parents >> type >> status)) return false;
  o->oid = static_cast<uint32_t>(strtoul(oid.c_str(), nullptr, 0));
  o->type = static_cast<uint16_t>(type);
  o->status = static_cast<uint8_t>(status);
  std::stringstream ps(parents);
  std::string p;
  // Parent 0 stands for "none" and is dropped: "3,0,5" gives 3 and 5, and "0" gives an empty list.
  while (std::getline(ps, p, ','))
    if (!p.empty() && strtoul(p.c_str(), nullptr, 0) != 0)
      o->parents.push_back(static_cast<uint32_t>(strtoul(p.c_str(), nullptr, 0)));
  std::string tok;
  while (in >> tok) {
    size_t eq = tok.find('=');
    if (eq == std::string::npos) continue;
    if (tok.compare(0, 4, "pop=") == 0) {
      o->pop = tok.substr(4);
      continue;
    }
    if (tok.compare(0, 6, "kids+=") == 0) {
      std::stringstream ks(tok.substr(6));
      std::string k;
      while (std::getline(ks, k, ','))
        if (!k.empty()) o->extraKids.push_back(static_cast<uint32_t>(strtoul(k.c_str(), nullptr, 0)));
      continue;
    }
    if (tok.compare(0, 5, "size=") == 0) {
      o->size = strtol(tok.c_str() + 5, nullptr, 0);
      continue;
    }
    // The kind ends at '@' and the offset at the first '='. An '@' found later belongs to the
    // value and does not make the token a field.
    size_t at = tok.find('@');
    if (at == std::string::npos || at > eq) continue;
    Field f{tok.substr(0, at), static_cast<uint32_t>(strtoul(tok.substr(at + 1, eq - at - 1).c_str(), nullptr, 0)),
            tok.substr(eq + 1)};
    o->fields.push_back(f);
  }
  return true;
}

// Blank lines, '#' lines and lines that do not parse are skipped silently. They have no place in
// the result, so the next Update that writes the file drops them from it.
std::vector<Object> ParseText(const std::string& text) {
  std::vector<Object> tree;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Object o;
    if (ParseLine(line, &o)) tree.push_back(o);
  }
  return tree;
}

// Writes the form ParseLine reads, so a new token must be added in both places or it is lost on
// the first Update. An object without parents gets a 0 to keep the columns in place.
std::string Render(const std::vector<Object>& tree) {
  std::ostringstream out;
  for (const Object& o : tree) {
    out << o.oid << ' ';
    if (o.parents.empty()) out << 0;
    for (size_t i = 0; i < o.parents.size(); i++) out << (i ? "," : "") << o.parents[i];
    out << ' ' << o.type << ' ' << unsigned(o.status);
    for (const Field& f : o.fields) out << ' ' << f.kind << '@' << f.offset << '=' << f.value;
    if (o.size >= 0) out << " size=" << o.size;
    for (size_t i = 0; i < o.extraKids.size(); i++) out << (i ? "," : " kids+=") << o.extraKids[i];
    if (!o.pop.empty()) out << " pop=" << o.pop;
    out << '\n';
  }
  return out.str();
}

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  off_t off = 0;
  ssize_t n;
  while ((n = pread(fd, buf, sizeof buf, off)) > 0) {
    s.append(buf, static_cast<size_t>(n));
    off += n;
  }
  return s;
}

bool WriteAll(int fd, const std::string& s) {
  // Emptying the file first keeps a shorter text from leaving old lines at the end. Callers hold
  // the exclusive lock, so a Load that waits for its shared lock does not see the gap.
  if (ftruncate(fd, 0) != 0) return false;
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = pwrite(fd, s.data() + done, s.size() - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Stores the low width bytes of v, lowest first, and grows the buffer with zeros if the place lies
// past its end. 0x0102 with width 2 becomes 02 01.
void Put(std::vector<uint8_t>& b, uint32_t off, uint64_t v, unsigned width) {
  if (b.size() < off + width) b.resize(off + width, 0);
  for (unsigned i = 0; i < width; i++) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::string Folder() {
  const char* r = getenv("QZSIM_ROOT");
  return std::string((r && *r) ? r : "/opt/orvo/hostsvc") + "/dm";
}

bool Ready() { return access((Folder() + "/down").c_str(), F_OK) != 0; }

void LogCall(const std::string& what) {
  std::string path = Folder() + "/calls.log";
  // Without O_CREAT, calls are recorded only if calls.log already exists. The line goes out in one
  // appending write so that lines from several processes stay whole.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  long long ms = static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  std::string line = std::to_string(ms) + " " + what + "\n";
  ssize_t n = write(fd, line.data(), line.size());
  (void)n;
  close(fd);
}

// Counts its calls per process, also while the "down" file exists. With 2 in upafter and 5 in
// downafter, calls 1 and 2 answer no, 3 to 5 yes, and later ones no. A missing or unreadable
// number sets no limit.
bool QueryReady() {
  static std::atomic<long> queries{0};
  long n = ++queries;
  bool up = Ready();
  if (up) {
    std::ifstream in(Folder() + "/upafter");
    long after = 0;
    if (in >> after) up = n > after;
    std::ifstream down(Folder() + "/downafter");
    long last = 0;
    if (down >> last) up = up && n <= last;
  }
  LogCall(std::string("ready ") + (up ? "1" : "0"));
  return up;
}

std::vector<Object> Load() {
  int fd = open(TreePath().c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ParseText(kBuiltIn);
  flock(fd, LOCK_SH);
  std::string text = ReadAll(fd);
  close(fd);
  return ParseText(text);
}

bool Store(const std::vector<Object>& tree) {
  // No O_TRUNC here: it would empty the file before the lock is held, under a reader's hands.
  int fd = open(TreePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  flock(fd, LOCK_EX);
  bool ok = WriteAll(fd, Render(tree));
  close(fd);
  return ok;
}

// Keeps one exclusive lock from reading to writing, so changes made by two processes at once are
// both kept. A false from change leaves the file's text as it was. The callback must not call
// Load, Store or Update: they open the file anew and would wait for the lock held here.
bool Update(uint32_t oid, bool (*change)(Object&, void*), void* ctx) {
  int fd = open(TreePath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  flock(fd, LOCK_EX);
  std::string text = ReadAll(fd);
  std::vector<Object> tree = ParseText(text.empty() ? std::string(kBuiltIn) : text);
  bool found = false, ok = false;
  for (Object& o : tree)
    if (o.oid == oid) {
      found = true;
      ok = change(o, ctx);
      break;
    }
  if (found && ok) ok = WriteAll(fd, Render(tree));
  close(fd);
  return found && ok;
}

// The pointer leads into the caller's vector and is valid only while that vector lives and is not
// resized.
const Object* Find(const std::vector<Object>& tree, uint32_t oid) {
  for (const Object& o : tree)
    if (o.oid == oid) return &o;
  return nullptr;
}

// Places numbers and hex bytes first, then appends the texts, then writes the header over whatever
// fields put there. For object 4 of the built-in tree, "DIMM_A" lands at byte 80, the word at 28
// holds 80, and padding takes the total from 87 to 88.
std::vector<uint8_t> Encode(const Object& o) {
  std::vector<uint8_t> b(80, 0);
  for (const Field& f : o.fields)
    if (f.kind == "hex") {
      for (size_t i = 0; i + 1 < f.value.size(); i += 2)
        Put(b, f.offset + static_cast<uint32_t>(i / 2), strtoul(f.value.substr(i, 2).c_str(), nullptr, 16), 1);
    } else if (f.kind != "str") {
      unsigned w = f.kind == "u8" ? 1 : f.kind == "u16" ? 2 : 4;
      Put(b, f.offset, strtoull(f.value.c_str(), nullptr, 0), w);
    } else if (b.size() < f.offset + 4) {
      // Reserves the offset word before any text is appended. Otherwise, for str@80, the text
      // would start at 80 and its own offset would overwrite it.
      b.resize(f.offset + 4, 0);
    }
  for (const Field& f : o.fields)
    if (f.kind == "str") {
      uint32_t at = static_cast<uint32_t>(b.size());
      b.insert(b.end(), f.value.begin(), f.value.end());
      b.push_back(0);
      Put(b, f.offset, at, 4);
    }
  while (b.size() % 4) b.push_back(0);
  Put(b, 4, o.oid, 4);
  Put(b, 8, o.type, 2);
  Put(b, 10, o.status, 1);
  if (o.size >= 0) b.resize(static_cast<size_t>(o.size), 0);
  if (b.size() >= 4) {
    Put(b, 0, b.size(), 4);
  } else {
    // With a forced size below 4 the buffer still gets room for the size word, but the word keeps
    // the forced number: size=2 gives four bytes that say 2.
    uint32_t n = static_cast<uint32_t>(b.size());
    b.resize(4, 0);
    Put(b, 0, n, 4);
  }
  return b;
}

// Walks breadth first; seen holds the start too, so rings end and no object is listed twice. A
// direct query ignores type, stops after one level and adds the extra kids present in the tree. A
// deep one passes through every type but lists just the one asked for: from 3 with type 225 the
// built-in tree gives 7 and 8.
std::vector<uint32_t> Children(const std::vector<Object>& tree, uint32_t oid, bool direct, uint16_t type) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen{oid};
  std::deque<uint32_t> todo{oid};
  while (!todo.empty()) {
    uint32_t cur = todo.front();
    todo.pop_front();
    for (const Object& o : tree)
      for (uint32_t p : o.parents)
        if (p == cur && seen.insert(o.oid).second) {
          if (direct || o.type == type) out.push_back(o.oid);
          if (!direct) todo.push_back(o.oid);
        }
    if (direct) {
      const Object* self = Find(tree, cur);
      if (self)
        for (uint32_t k : self->extraKids)
          if (Find(tree, k) && seen.insert(k).second) out.push_back(k);
    }
  }
  return out;
}

// The same walk upwards, without regard to extra kids. Parent ids that name no object in the tree
// are skipped, and an unknown start gives an empty list.
std::vector<uint32_t> Parents(const std::vector<Object>& tree, uint32_t oid, bool direct, uint16_t type) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen{oid};
  std::deque<uint32_t> todo{oid};
  while (!todo.empty()) {
    const Object* o = Find(tree, todo.front());
    todo.pop_front();
    if (o == nullptr) continue;
    for (uint32_t p : o->parents) {
      const Object* po = Find(tree, p);
      if (po == nullptr || !seen.insert(p).second) continue;
      if (direct || po->type == type) out.push_back(p);
      if (!direct) todo.push_back(p);
    }
  }
  return out;
}

// Returns a malloc block that passes to the caller: a 4-byte count, then 4 bytes per id, lowest
// byte first. No ids still give a block with count 0; null means the allocation failed.
void* MakeList(const std::vector<uint32_t>& oids) {
  size_t n = oids.size();
  uint8_t* p = static_cast<uint8_t*>(malloc(4 + 4 * n));
  if (p == nullptr) return nullptr;
  uint32_t count = static_cast<uint32_t>(n);
  for (unsigned i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(count >> (8 * i));
  for (size_t k = 0; k < n; k++)
    for (unsigned i = 0; i < 4; i++) p[4 + 4 * k + i] = static_cast<uint8_t>(oids[k] >> (8 * i));
  return p;
}

}  // namespace dmtree
