// INI engine of the support-library stand-in.
//
// Files are "[section]" headers and "key=value" lines; lines starting with ';'
// or '#' and blank lines are kept as they are. Sections and keys are found
// without regard to letter case; values are returned as written (blanks around
// them trimmed). Keys are listed in file order and new keys are appended after
// the last key of their section. Each call holds an flock on the file, so
// several processes may read and write the same file.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "common/platform/qzsupt.h"

// Reads and changes INI files by loading the whole text under a lock, splitting it into lines and
// working on that list. A read returns one value, or a list of names when the section or key is
// null; a write edits the list and puts the whole text back through the same open file, so one
// lock spans both steps. No file content is kept between calls. Results go to the caller's buffer,
// with *pSize as room on entry and, on success or when the room is too small, the size needed on
// return.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// raw is what goes back to the file; name and value are trimmed copies for lookups, so changing
// them alone does not change the output.
struct Line {
  enum Kind { kOther, kSection, kKey } kind;
  std::string raw;
  std::string name;   // section or key name
  std::string value;  // key value
};

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<Line> Parse(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  // Until a header has been seen, "key=value" lines stay kOther: no lookup finds them, yet a
  // rewrite keeps them.
  bool inSection = false;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    // The carriage return is dropped from raw as well, so a rewrite turns CRLF line ends into LF.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    Line l{Line::kOther, raw, "", ""};
    std::string t = Trim(raw);
    // Text after the first ']' does not count towards the name: "[a] x" is section a, and raw
    // still holds the rest.
    if (!t.empty() && t[0] == '[' && t.find(']') != std::string::npos) {
      l.kind = Line::kSection;
      l.name = Trim(t.substr(1, t.find(']') - 1));
      inSection = true;
    } else if (inSection && !t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos) {
      l.kind = Line::kKey;
      // The first '=' splits the line, so "a=b=c" is key a with value "b=c".
      l.name = Trim(t.substr(0, t.find('=')));
      l.value = Trim(t.substr(t.find('=') + 1));
    }
    lines.push_back(l);
  }
  return lines;
}

// Each line gets a newline, so a last line that lacked one gains it on the first rewrite.
std::string Render(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    out += l.raw;
    out += '\n';
  }
  return out;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Index of the section's header, or -1.
long FindSection(const std::vector<Line>& lines, const char* section) {
  // The first header that matches wins; keys in a later section of the same name are not reached.
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].kind == Line::kSection && SameName(lines[i].name, section)) return static_cast<long>(i);
  return -1;
}

// One past the section's last line.
size_t SectionEnd(const std::vector<Line>& lines, long header) {
  // header must be a real index: callers sort out the -1 of FindSection before they come here or
  // to FindKey.
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines.size() && lines[i].kind != Line::kSection) i++;
  return i;
}

long FindKey(const std::vector<Line>& lines, long header, const char* key) {
  size_t end = SectionEnd(lines, header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; i++)
    if (lines[i].kind == Line::kKey && SameName(lines[i].name, key)) return static_cast<long>(i);
  return -1;
}

// Stops at n or at a terminator, whichever comes first, so the text need not be terminated. A
// break inside a name or value would be parsed as an extra line on the next load.
bool HasBreak(const char* s, size_t n) {
  for (size_t i = 0; i < n && s[i]; i++)
    if (s[i] == '\r' || s[i] == '\n') return true;
  return false;
}

// Accepts names that Parse gives back unchanged once written. A key "a=b" would return as key a, a
// key starting with ';' would become a comment, and a section "a]b" would return as a.
bool ValidName(const char* s, bool isKey) {
  if (s == nullptr || *s == '\0' || HasBreak(s, strlen(s))) return false;
  if (isKey && (strchr(s, '=') || s[0] == ';' || s[0] == '#' || s[0] == '[')) return false;
  if (!isKey && strchr(s, ']')) return false;
  // Blanks at either end are refused, since Parse trims them and the comparison with the stored
  // name would then fail.
  std::string t = Trim(s);
  return t == s;
}

// An open, locked file.
class LockedFile {
 public:
  LockedFile(const char* path, bool write) {
    // A writer also needs read access because it loads the old text first. The file is not
    // truncated here: the lock is not held yet, and a reader might be in the middle of it.
    fd_ = open(path, write ? (O_RDWR | O_CREAT | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC), 0644);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    // Readers share the lock, while a writer waits for it alone. A wait cut short by a signal is
    // started again.
    while (flock(fd_, write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  bool ok() const { return fd_ >= 0; }
  int err() const { return err_; }
  // False on a read error and for a file larger than any INI file (a
  // device such as /dev/zero never ends).
  bool Read(std::string* out) {
    static constexpr size_t kMaxIniBytes = 16u << 20;
    out->clear();
    char buf[8192];
    off_t off = 0;
    for (;;) {
      // The offset is passed with each call, so reading does not depend on the descriptor's own
      // position.
      ssize_t n = pread(fd_, buf, sizeof buf, off);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return true;
      // Tested before appending, so out never grows beyond 16 MiB; a file of exactly that size is
      // still accepted.
      if (out->size() + static_cast<size_t>(n) > kMaxIniBytes) {
        out->clear();
        return false;
      }
      out->append(buf, static_cast<size_t>(n));
      off += n;
    }
  }
  // Rewrites the file in place. An flock belongs to the open file, so swapping in a new file by
  // rename would leave waiting processes with a lock on the old one. Truncating first keeps a
  // shorter text from being followed by the tail of the old one.
  bool Write(const std::string& text) {
    if (ftruncate(fd_, 0) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
      // pwrite may take only part of the data; done tracks how far it got and the loop carries on
      // from there.
      ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<size_t>(n);
    }
    // $QZSIM_NO_FSYNC: a run whose folder ends with it (a fuzzer's) skips
    // the wait for the disk.
    static const bool sync = [] {
      // Evaluated once per process, at the first write that gets this far; later changes to the
      // environment have no effect. An empty value counts as unset.
      const char* off = getenv("QZSIM_NO_FSYNC");
      return off == nullptr || *off == '\0';
    }();
    // fsync answers EINVAL for files that cannot be synchronised, such as some special files; the
    // data has been written by then, so this counts as success.
    return !sync || fsync(fd_) == 0 || errno == EINVAL;
  }

 private:
  int fd_ = -1;
  int err_ = 0;
};

int32_t OpenStatus(int err) {
  if (err == ENOENT || err == ENOTDIR) return SM_STATUS_FILE_NOT_FOUND;
  if (err == EACCES || err == EPERM) return SM_STATUS_ACCESS_DENIED;
  return -1;
}

// Copies as much of the default as fits and leaves *pSize alone. The caller still gets an error
// status, so a filled buffer does not mean the entry was found.
void CopyDefault(void* value, uint32_t* pSize, const void* def, uint32_t defSize) {
  if (value == nullptr || def == nullptr || pSize == nullptr) return;
  uint32_t n = defSize < *pSize ? defSize : *pSize;
  memcpy(value, def, n);
}

// Packs the names one after another, each with a terminator, and closes the list with one more:
// "a" and "bc" take 6 bytes. pSize must not be null here.
int32_t PutList(const std::vector<std::string>& names, void* value, uint32_t* pSize) {
  std::string list;
  for (const std::string& n : names) {
    list += n;
    list += '\0';
  }
  list += '\0';
  if (value == nullptr || *pSize < list.size()) {
    *pSize = static_cast<uint32_t>(list.size());
    return SM_STATUS_BUFFER_TOO_SMALL;
  }
  memcpy(value, list.data(), list.size());
  *pSize = static_cast<uint32_t>(list.size());
  return 0;
}

// Takes "true" and "false" in any letter case, or exactly "1" and "0". Other text, such as "yes"
// or "01", is refused and leaves *out untouched.
bool ParseBool16(const std::string& t, int16_t* out) {
  if (strcasecmp(t.c_str(), "true") == 0 || t == "1") {
    *out = 1;
    return true;
  }
  if (strcasecmp(t.c_str(), "false") == 0 || t == "0") {
    *out = 0;
    return true;
  }
  return false;
}

}  // namespace

// File preparation (qzsupt_prep.cpp): a read of QZECFG/prepfileaccess
// prepares the file; -1 when the entry is another.
extern "C" int32_t QZSimPrepareFileHook(const char* section, const char* key, const char* path);

EXPORT int32_t SMReadINIPathFileValue(const char* section, const char* key, int32_t type, void* value, uint32_t* pSize,
                                      const void* defValue, uint32_t defSize, const char* pathFile, int32_t flags) {
  (void)flags;
  if (pathFile == nullptr || pSize == nullptr) return SM_STATUS_INVALID_PARAMETER;
  // The hook is asked only when both names are given. An answer of 0 or more ends the read before
  // the file is opened, with value and *pSize as they were.
  if (section && key) {
    int32_t st = QZSimPrepareFileHook(section, key, pathFile);
    if (st >= 0) return st;
  }
  LockedFile f(pathFile, false);
  if (!f.ok()) {
    // A missing file still yields the default for a single value; requests for a list have none.
    if (key != nullptr && section != nullptr) CopyDefault(value, pSize, defValue, defSize);
    return OpenStatus(f.err());
  }
  std::string text;
  if (!f.Read(&text)) return -1;
  std::vector<Line> lines = Parse(text);

  if (section == nullptr) {
    std::vector<std::string> names;
    for (const Line& l : lines) {
      if (l.kind != Line::kSection) continue;
      bool dup = false;
      // A repeated section is listed once, in its first spelling, which matches FindSection
      // reaching only the first one. Keys are not filtered this way below.
      for (const std::string& n : names) dup = dup || SameName(n, l.name.c_str());
      if (!dup) names.push_back(l.name);
    }
    if (names.empty()) return SM_STATUS_SECTION_NOT_FOUND;
    return PutList(names, value, pSize);
  }
  long header = FindSection(lines, section);
  if (key == nullptr) {
    if (header < 0) return SM_STATUS_SECTION_NOT_FOUND;
    std::vector<std::string> names;
    size_t end = SectionEnd(lines, header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; i++)
      if (lines[i].kind == Line::kKey) names.push_back(lines[i].name);
    if (names.empty()) return SM_STATUS_SECTION_EMPTY;
    return PutList(names, value, pSize);
  }
  // A missing section is treated like a missing key here: the default is copied and the status is
  // SM_STATUS_DATA_NOT_FOUND, not SM_STATUS_SECTION_NOT_FOUND.
  long at = header < 0 ? -1 : FindKey(lines, header, key);
  if (at < 0) {
    CopyDefault(value, pSize, defValue, defSize);
    return SM_STATUS_DATA_NOT_FOUND;
  }
  const std::string& v = lines[static_cast<size_t>(at)].value;
  switch (type) {
    case SM_INI_TYPE_UTF8: {
      // The size includes the terminator: "abc" needs 4 bytes.
      uint32_t need = static_cast<uint32_t>(v.size() + 1);
      if (value == nullptr || *pSize < need) {
        *pSize = need;
        return SM_STATUS_BUFFER_TOO_SMALL;
      }
      memcpy(value, v.c_str(), need);
      *pSize = need;
      return 0;
    }
    case SM_INI_TYPE_BOOLEAN: {
      int16_t b = 0;
      if (value == nullptr || *pSize < sizeof b) {
        *pSize = sizeof b;
        return SM_STATUS_BUFFER_TOO_SMALL;
      }
      if (!ParseBool16(v, &b)) {
        CopyDefault(value, pSize, defValue, defSize);
        return SM_STATUS_INVALID_PARAMETER;
      }
      memcpy(value, &b, sizeof b);
      *pSize = sizeof b;
      return 0;
    }
    case SM_INI_TYPE_U32:
    case SM_INI_TYPE_S32: {
      if (value == nullptr || *pSize < 4) {
        *pSize = 4;
        return SM_STATUS_BUFFER_TOO_SMALL;
      }
      // "0x1F" is read as hexadecimal. "0x" alone has no digits and goes to the converter without
      // the flag.
      bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
      int32_t vt = (type == SM_INI_TYPE_U32 ? SM_VTYPE_U32 : SM_VTYPE_S32) | (hex ? SM_VTYPE_HEX_FLAG : 0);
      if (SMXLTUTF8ToTypeValue(v.c_str(), value, 4, vt) != 0) {
        CopyDefault(value, pSize, defValue, defSize);
        return SM_STATUS_INVALID_PARAMETER;
      }
      *pSize = 4;
      return 0;
    }
    default:
      return SM_STATUS_INVALID_PARAMETER;
  }
}

EXPORT int32_t SMWriteINIPathFileValue(const char* section, const char* key, int32_t type, const void* value,
                                       uint32_t size, const char* pathFile, int32_t flags) {
  (void)flags;
  if (pathFile == nullptr || section == nullptr) return SM_STATUS_INVALID_PARAMETER;
  if (!ValidName(section, false) || (key != nullptr && !ValidName(key, true))) return SM_STATUS_INVALID_PARAMETER;
  // A null key removes the whole section, a null value just the key; type and size are not looked
  // at in either case.
  const bool remove = key == nullptr || value == nullptr;
  std::string text;
  if (!remove) {
    char tmp[32];
    switch (type) {
      case SM_INI_TYPE_UTF8: {
        const char* s = static_cast<const char*>(value);
        // The text ends at its terminator or after size bytes, so an unterminated buffer is
        // accepted.
        size_t n = strnlen(s, size);
        if (HasBreak(s, n)) return SM_STATUS_INVALID_PARAMETER;
        text.assign(s, n);
        break;
      }
      case SM_INI_TYPE_BOOLEAN: {
        if (size < 2) return SM_STATUS_INVALID_PARAMETER;
        int16_t b;
        // memcpy is used because value may point to storage that is not aligned for the type.
        memcpy(&b, value, sizeof b);
        text = b ? "TRUE" : "FALSE";
        break;
      }
      case SM_INI_TYPE_U32: {
        if (size < 4) return SM_STATUS_INVALID_PARAMETER;
        uint32_t u;
        memcpy(&u, value, 4);
        snprintf(tmp, sizeof tmp, "%u", u);
        text = tmp;
        break;
      }
      case SM_INI_TYPE_S32: {
        if (size < 4) return SM_STATUS_INVALID_PARAMETER;
        int32_t s;
        memcpy(&s, value, 4);
        snprintf(tmp, sizeof tmp, "%d", s);
        text = tmp;
        break;
      }
      default:
        return SM_STATUS_INVALID_PARAMETER;
    }
  }
  // This test has to come before the open, which creates a missing file: a removal would otherwise
  // leave an empty one behind.
  if (remove && access(pathFile, F_OK) != 0) return SM_STATUS_NOTHING_TO_REMOVE;
  LockedFile f(pathFile, true);
  if (!f.ok()) return OpenStatus(f.err());
  std::string content;
  if (!f.Read(&content)) return -1;
  std::vector<Line> lines = Parse(content);
  long header = FindSection(lines, section);
  if (remove) {
    if (header < 0) return SM_STATUS_NOTHING_TO_REMOVE;
    if (key == nullptr) {
      size_t end = SectionEnd(lines, header);
      // Everything up to the next header goes, including the section's comments and blank lines.
      lines.erase(lines.begin() + header, lines.begin() + static_cast<long>(end));
    } else {
      long at = FindKey(lines, header, key);
      if (at < 0) return SM_STATUS_NOTHING_TO_REMOVE;
      lines.erase(lines.begin() + at);
    }
  } else {
    // The line is built afresh, so replacing "Key = 1" through key "key" gives "key=2": the old
    // spacing and spelling are not kept.
    Line entry{Line::kKey, std::string(key) + "=" + text, key, text};
    if (header < 0) {
      // Sets a new section off with a blank line, unless the file is empty or already ends in one.
      if (!lines.empty() && !Trim(lines.back().raw).empty()) lines.push_back({Line::kOther, "", "", ""});
      lines.push_back({Line::kSection, std::string("[") + section + "]", section, ""});
      lines.push_back(entry);
    } else {
      long at = FindKey(lines, header, key);
      if (at >= 0) {
        lines[static_cast<size_t>(at)] = entry;
      } else {
        // After the last key of the section (or its header).
        size_t end = SectionEnd(lines, header);
        size_t after = static_cast<size_t>(header) + 1;
        // Comments and blank lines after the last key stay below the new one: with "[a]", "x=1", a
        // blank line and "[b]", the entry goes in at index 2, before the blank line.
        for (size_t i = after; i < end; i++)
          if (lines[i].kind == Line::kKey) after = i + 1;
        lines.insert(lines.begin() + static_cast<long>(after), entry);
      }
    }
  }
  return f.Write(Render(lines)) ? 0 : -1;
}
