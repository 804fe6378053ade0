/*
 * Picks lines and fields out of captured program text, and walks the capability list of a PCI
 * configuration space rebuilt from a hex dump. A caller first selects a line with one of the
 * FirstLine functions and then gives it to the Parse function for the fact it wants.
 * ParseConfigDump differs in taking the whole text, and the bytes it fills are what CopyCapability
 * works on. Nothing is kept between calls.
 */
#include "EsxTextParsers.h"

#include <cstring>

#include "nvmedevlib.h"

namespace esxtext {

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '[' || c == ']' ||
         c == '(' || c == ')' || c == ',' || c == ';' || c == ':';
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Shared loop of the line selectors below. Leaves `line` untouched when no line satisfies the
// predicate.
template <typename Pred>
bool FirstLineWhere(const std::string& text, Pred pred, std::string& line) {
  for (const std::string& l : SplitLines(text)) {
    if (pred(l)) {
      line = l;
      return true;
    }
  }
  return false;
}

}  // namespace

uint32_t hex2int(const std::string& text) {
  uint32_t v = 0;
  // "1f" gives 1 * 16 + 15 = 31. Beyond eight digits the leading ones are shifted out, and an
  // empty text gives 0.
  for (char c : text) v = v * 16 + uint32_t(HexDigit(c));
  return v;
}

// Empty lines are kept, but a final line end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

size_t FindField(const std::string& line, const std::string& name) {
  if (name.empty()) return std::string::npos;
  // A hit inside a longer word does not end the search: in "vmhba20 vmhba2" the match at 0 is
  // followed by '0' and rejected, and the one at 8 is returned.
  for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
    const bool startOk = at == 0 || IsSeparator(line[at - 1]);
    const size_t end = at + name.size();
    const bool endOk = end == line.size() || IsSeparator(line[end]);
    if (startOk && endOk) return at;
  }
  return std::string::npos;
}

bool FirstLineWithField(const std::string& text, const std::string& name, std::string& line) {
  return FirstLineWhere(
      text, [&](const std::string& l) { return FindField(l, name) != std::string::npos; }, line);
}

bool FirstLineEndingWithField(const std::string& text, const std::string& name, std::string& line) {
  return FirstLineWhere(
      text,
      [&](const std::string& l) {
        if (name.empty() || l.size() < name.size()) return false;
        const size_t at = l.size() - name.size();
        return l.compare(at, name.size(), name) == 0 && (at == 0 || IsSeparator(l[at - 1]));
      },
      line);
}

bool FirstLineStartingWithField(const std::string& text, const std::string& name, std::string& line) {
  return FirstLineWhere(
      text,
      [&](const std::string& l) {
        size_t b = 0;
        while (b < l.size() && IsBlank(l[b])) ++b;
        // compare cuts its range at the end of the line, so a line shorter than the name just
        // fails to match.
        return !name.empty() && l.compare(b, name.size(), name) == 0 &&
               (b + name.size() == l.size() || IsSeparator(l[b + name.size()]));
      },
      line);
}

bool FirstLine(const std::string& text, std::string& line) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return false;
  line = lines.front();
  return true;
}

// In "0000:03:00.0" the colons are at 4 and 7 and the point at 10, giving bus 3, device 0 and
// function 0. The outputs are written only after all the length checks.
bool ParseBdf(const std::string& line, uint8_t& bus, uint8_t& device, uint8_t& function) {
  const size_t c1 = line.find(':');
  if (c1 == std::string::npos || c1 + 3 > line.size()) return false;
  const size_t c2 = line.find(':', c1 + 1);
  if (c2 == std::string::npos || c2 + 3 > line.size()) return false;
  const size_t pt = line.find('.', c2 + 1);
  if (pt == std::string::npos || pt + 2 > line.size()) return false;
  bus = uint8_t(hex2int(line.substr(c1 + 1, 2)));
  device = uint8_t(hex2int(line.substr(c2 + 1, 2)));
  function = uint8_t(hex2int(line.substr(pt + 1, 1)));
  return true;
}

// In "0000:03:00.0 1234:5678 9abc:def0" the third and fourth colons stand inside the id pairs, so
// the results are "5678" and "def0".
bool ParseDeviceIds(const std::string& line, std::string& deviceId, std::string& subsystemDeviceId) {
  deviceId.clear();
  subsystemDeviceId.clear();
  size_t colon[4];
  size_t from = 0;
  for (size_t i = 0; i < 4; ++i) {
    colon[i] = line.find(':', from);
    if (colon[i] == std::string::npos) return false;
    from = colon[i] + 1;
  }
  if (colon[2] + 5 > line.size() || colon[3] + 5 > line.size()) return false;
  deviceId = line.substr(colon[2] + 1, 4);
  subsystemDeviceId = line.substr(colon[3] + 1, 4);
  return true;
}

// Walks backwards from the adapter name: over the blanks, then over the word before them. "V nvme
// vmhba2" with adapter vmhba2 gives "nvme".
bool ParseDriverName(const std::string& line, const std::string& adapter, std::string& driver) {
  const size_t at = FindField(line, adapter);
  if (at == std::string::npos) return false;
  size_t end = at;
  while (end > 0 && IsBlank(line[end - 1])) --end;
  if (end == at) return false;  // the name must follow a blank
  size_t begin = end;
  while (begin > 0 && !IsBlank(line[begin - 1])) --begin;
  if (begin == end || end - begin > kMaxDriverName) return false;
  driver = line.substr(begin, end - begin);
  return true;
}

bool ParseDriverVersion(const std::string& line, std::string& version) {
  size_t b = 0;
  while (b < line.size() && IsBlank(line[b])) ++b;
  const size_t blank = line.find_first_of(" \t", b);
  if (blank == std::string::npos) return false;
  size_t v = blank;
  while (v < line.size() && IsBlank(line[v])) ++v;
  if (v == line.size()) return false;
  // substr stops at the end of the line, so a shorter rest is taken as it is.
  version = line.substr(v, kDriverVersionChars);
  return true;
}

bool ParseConfigDump(const std::string& text, const std::string& adapter, uint8_t* out, size_t outSize) {
  if (!out) return false;
  std::memset(out, 0, outSize);
  const std::vector<std::string> lines = SplitLines(text);
  // Finds the adapter's heading line; its dump lines are counted from there.
  size_t header = 0;
  while (header < lines.size() && FindField(lines[header], adapter) == std::string::npos) ++header;
  if (header == lines.size()) return false;
  size_t filled = 0;
  bool lastLineHasBytes = false;
  for (size_t k = 1; k <= kDumpLines && header + k < lines.size(); ++k) {
    const std::string& l = lines[header + k];
    size_t got = 0;
    // Byte texts start at column 4, after a prefix such as "00: ", and repeat every 3 columns. At
    // most 16 are taken per line, so 16 full lines give the 256 bytes.
    for (size_t pos = 4; pos + 2 <= l.size() && got < 16 && filled < outSize; pos += 3, ++got)
      out[filled++] = uint8_t(hex2int(l.substr(pos, 2)));
    if (k == kDumpLines) lastLineHasBytes = got > 0;
  }
  return lastLineHasBytes;
}

uint32_t CopyCapability(const uint8_t* config, uint8_t capId, uint8_t* out, size_t length) {
  if (!config || !out || length == 0) return NVME_ORVO_NOT_SUPPORTED;
  // Byte 34h holds the offset of the first capability. In each capability the first byte is its id
  // and the second the offset of the next, with 0 ending the list.
  size_t at = config[0x34];
  // The limit of five also ends a list that points back to itself.
  for (int examined = 0; examined < 5 && at != 0; ++examined) {
    if (at + 1 >= kConfigSpaceSize) return NVME_ORVO_NOT_SUPPORTED;
    if (config[at] == capId) {
      if (at + length > kConfigSpaceSize) return NVME_ORVO_NOT_SUPPORTED;
      std::memcpy(out, config + at, length);
      return NVME_ORVO_SUCCESS;
    }
    at = config[at + 1];
  }
  return NVME_ORVO_NOT_SUPPORTED;
}

}  // namespace esxtext
