// The controller's command middleware behind OEM request 30h/D2h.
//
// Byte protocol, from the controller's side (data bytes after the command):
//   operation 0, send command: length (2), offset (2), command id, text chunk.
//     Id 0 opens a command: the answer assigns an id. Chunks must come in
//     order; the last byte makes the middleware run the command.
//   operation 1, read reply: length (2), offset (2), command id. Length 0 at
//     offset 0 polls (7Eh until the reply is ready, then status 0 with the
//     reply size); otherwise exactly the bytes asked are served, and a
//     request past the end is refused (completion code C9h).
//   operation 2, file: transfer id, flags (type in bits 3-7; bit 0 read, bit 1
//     end, bit 2 continuation), length (2), offset (2), file chunk.
//   operation 3, service check: answers data byte 2 = 1 while the middleware
//     is switched on.
// Answers: status, then the request's fields with the id filled in, then the
// chunk of a read. Malformed requests get a completion code and no data.
#include "areas.h"
#include "middleware.h"
#include "mw_certs.h"

#include "common/byteorder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <utility>

namespace kivsim {

namespace {

constexpr uint8_t kInProgress = 0x7E;
constexpr size_t kLogCut = 1024;

std::string bytesToText(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes textToBytes(const std::string& t) { return Bytes(t.begin(), t.end()); }

uint32_t fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// ---------------------------------------------------------------- faults

uint32_t faultValue(const State& s, const char* name) { return s.getU(std::string("mw.fault.") + name, 0); }
void setFault(State& s, const char* name, uint32_t v) {
  std::string key = std::string("mw.fault.") + name;
  if (v == 0)
    s.kv.erase(key);
  else
    s.setU(key, v);
}

// The opening request answers a status without an id while the fault lasts.
bool openFault(State& s, uint8_t& status) {
  uint32_t count = faultValue(s, "open_count");
  if (count == 0) return false;
  status = uint8_t(faultValue(s, "open_status"));
  if (count != 0xFFFFFFFFu) setFault(s, "open_count", count - 1);
  return true;
}

// True when this text or file chunk is to be answered 7Eh.
bool chunkFault(State& s) {
  uint32_t n = faultValue(s, "chunk_7e");
  if (n == 0) return false;
  setFault(s, "chunk_7e", n - 1);
  return n == 1;
}

// ---------------------------------------------------------------- interpreter

enum class Check { Any, Port, Timeout, Flag, Digits, Emulation };

struct ObjectRow {
  const char* group;
  const char* object;
  int maxIndex;  // 0: the group has no index
  const char* initial;
  Check check;
};

const ObjectRow kObjects[] = {
    {"cfgKMSProfile", "cfgKMSProfileIPAddress", 2, "0.0.0.0", Check::Any},
    {"cfgKMSProfile", "cfgKMSProfilePortNumber", 2, "5696", Check::Port},
    {"cfgKMSProfile", "cfgKMSProfileTimeout", 2, "120", Check::Timeout},
    {"cfgKMSProfile", "cfgKMSProfileDeviceGroup", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrKeySize", 2, "2048", Check::Digits},
    {"cfgKivSecurityData", "cfgKivSecCsrCommonName", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrOrganizationName", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrOrganizationUnit", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrLocalityName", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrStateName", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrCountryCode", 2, "", Check::Any},
    {"cfgKivSecurityData", "cfgKivSecCsrEmailAddr", 2, "", Check::Any},
    {"cfgLogging", "cfgLoggingSELOEMEventFilterEnable", 0, "0", Check::Flag},
    {"cfgLogging", "cfgLoggingSELCircularLogging", 0, "1", Check::Flag},
    {"cfgServerPower", "cfgServerPowerPCIeAllocation", 0, "0", Check::Digits},
    {"cfgTapvolPartition", "cfgTapvolPartitionEmulationType", 16, "", Check::Emulation},
};

// The device group's read names; the controller knows one of them
// ("mw.devgroup_read", by default the written name).
const char* const kDevGroupNames[] = {"cfgKMSProfileDeviceGroup", "cfgDevGroup", "cfgKMSProfileDevGroup"};

const char kEnd[] = "\r\n";

std::string replyError(const std::string& what) { return "ERROR: " + what + kEnd; }

bool digitsOnly(const std::string& v) {
  return !v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool inRange(const std::string& v, unsigned long lo, unsigned long hi) {
  if (!digitsOnly(v) || v.size() > 6) return false;
  unsigned long n = std::stoul(v);
  return n >= lo && n <= hi;
}

std::string lower(std::string v) {
  for (char& c : v) c = char(std::tolower(static_cast<unsigned char>(c)));
  return v;
}

// Emulation type texts and the code the SD partition area reads
// ("id.sd_emulation": 0 CD-DVD, 1 HDD, 2 floppy).
int emulationCode(const std::string& v) {
  std::string l = lower(v);
  if (l == "cd-dvd" || l == "cddvd") return 0;
  if (l == "hdd") return 1;
  if (l == "floppy") return 2;
  return -1;
}

bool valueOk(Check check, const std::string& v) {
  switch (check) {
    case Check::Port:
      return inRange(v, 1, 65535);
    case Check::Timeout:
      return inRange(v, 15, 600);
    case Check::Flag:
      return v == "0" || v == "1";
    case Check::Digits:
      return digitsOnly(v);
    case Check::Emulation:
      return emulationCode(v) >= 0;
    default:
      return true;
  }
}

// Blank-separated words; a word in double quotes keeps its blanks (the
// quotes are dropped). False for an unterminated quote.
bool splitWords(const std::string& text, std::vector<std::string>& words) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      size_t close = text.find('"', i + 1);
      if (close == std::string::npos) return false;
      if (close + 1 < text.size() && text[close + 1] != ' ') return false;
      words.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      std::string w = text.substr(i, end - i);
      if (w.find('"') != std::string::npos) return false;
      words.push_back(w);
      i = end;
    }
  }
  return true;
}

std::string valueKey(const ObjectRow& row, int index) {
  return std::string("mw.cfg.") + row.group + "." + (row.maxIndex ? std::to_string(index) : "-") + "." + row.object;
}

std::string readValue(const State& s, const ObjectRow& row, int index) {
  if (row.check == Check::Emulation) {
    switch (s.getU("id.sd_emulation", 1)) {
      case 0:
        return "CD-DVD";
      case 1:
        return "HDD";
      case 2:
        return "Floppy";
      default:
        return "";
    }
  }
  std::string key = valueKey(row, index);
  return s.has(key) ? bytesToText(s.getBytes(key)) : row.initial;
}

void writeValue(State& s, const ObjectRow& row, int index, const std::string& v) {
  if (row.check == Check::Emulation)
    s.setU("id.sd_emulation", uint32_t(emulationCode(v)));
  else
    s.setBytes(valueKey(row, index), textToBytes(v));
}

const ObjectRow* findRow(const std::string& group, const std::string& object) {
  for (const auto& r : kObjects)
    if (group == r.group && object == r.object) return &r;
  return nullptr;
}

bool groupKnown(const std::string& group) {
  for (const auto& r : kObjects)
    if (group == r.group) return true;
  return false;
}

std::string interpret(State& s, const std::string& command) {
  std::vector<std::string> words;
  if (!splitWords(command, words)) return replyError("Invalid syntax");
  std::string certReply;
  if (middlewareCertCommand(s, words, certReply)) return certReply;
  if (words.size() < 2 || words[0] != "kivadm" || (words[1] != "config" && words[1] != "getconfig"))
    return replyError("Invalid subcommand specified.");
  bool write = words[1] == "config";
  std::string group, object, index, value;
  bool haveValue = false;
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    if ((w == "-g" || w == "-o" || w == "-i") && i + 1 < words.size()) {
      (w == "-g" ? group : w == "-o" ? object : index) = words[++i];
    } else if (write && !haveValue && !object.empty() && i + 1 == words.size()) {
      value = w;
      haveValue = true;
    } else {
      return replyError("Invalid syntax");
    }
  }
  if (group.empty() || object.empty() || (write && !haveValue)) return replyError("Invalid syntax");
  if (!groupKnown(group)) return replyError("Invalid group name");

  // The device group is read by the name this controller knows.
  bool devGroupName =
      std::find(std::begin(kDevGroupNames), std::end(kDevGroupNames), object) != std::end(kDevGroupNames);
  if (group == "cfgKMSProfile" && devGroupName) {
    if (write ? object != kDevGroupNames[0] : object != s.get("mw.devgroup_read", kDevGroupNames[0]))
      return replyError("Invalid object name " + object);
    object = kDevGroupNames[0];
  }
  const ObjectRow* row = findRow(group, object);
  if (!row) return replyError("Invalid object name " + object);
  int idx = 0;
  if (row->maxIndex) {
    if (!digitsOnly(index) || index.size() > 3) return replyError("Invalid index");
    idx = std::stoi(index);
    if (idx < 1 || idx > row->maxIndex) return replyError("Invalid index");
  } else if (!index.empty()) {
    return replyError("Invalid syntax");
  }
  if (!write) return readValue(s, *row, idx) + kEnd;
  if (!valueOk(row->check, value)) return replyError("Invalid object value");
  writeValue(s, *row, idx, value);
  return std::string("Object value modified successfully") + kEnd;
}

// ---------------------------------------------------------------- protocol

Bytes field16(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

void answerCommand(Response& rsp, uint8_t status, uint32_t length, uint32_t offset, uint8_t id) {
  rsp.data = {status};
  Bytes l = field16(length), o = field16(offset);
  rsp.data.insert(rsp.data.end(), l.begin(), l.end());
  rsp.data.insert(rsp.data.end(), o.begin(), o.end());
  rsp.data.push_back(id);
}

void answerFile(Response& rsp, uint8_t status, uint8_t tid, uint8_t flags, uint32_t length, uint32_t offset) {
  rsp.data = {status, tid, flags};
  Bytes l = field16(length), o = field16(offset);
  rsp.data.insert(rsp.data.end(), l.begin(), l.end());
  rsp.data.insert(rsp.data.end(), o.begin(), o.end());
}

uint8_t nextId(State& s) {
  uint32_t id = s.getU("mw.next_id", 1);
  if (id == 0 || id > 0xFF) id = 1;
  s.setU("mw.next_id", id == 0xFF ? 1 : id + 1);
  return uint8_t(id);
}

void logCommand(State& s, const std::string& text) {
  uint32_t n = s.getU("mw.log.count", 0);
  std::string k = "mw.log." + std::to_string(n);
  s.setBytes(k + ".text", textToBytes(text.substr(0, kLogCut)));
  s.setU(k + ".len", uint32_t(text.size()));
  s.setU(k + ".sum", fnv1a(text));
  s.setU("mw.log.count", n + 1);
}

// A command or file sent in chunks stays hex in the state while it arrives:
// each chunk appends its digits (decoding and encoding all that came before at
// every chunk would cost the square of its length). The bytes received so far
// under `key` (a malformed value counts as none).
size_t receivedBytes(const State& s, const std::string& key) {
  auto it = s.kv.find(key);
  if (it == s.kv.end() || it->second.size() % 2) return 0;
  return it->second.size() / 2;
}

// The hex text under `key` with the request's data from byte `from` on added.
std::string appendChunk(const State& s, const std::string& key, const Request& req, size_t from) {
  auto it = s.kv.find(key);
  std::string hex = it == s.kv.end() ? std::string() : it->second;
  hex += toHex(req.data.data() + from, req.data.size() - from);
  return hex;
}

// The bytes under `key`, decoded once while the state stays as it is (a
// reply or a file is read back in many small requests).
const Bytes& storedBytes(const State& s, const std::string& key) {
  return s.memo("middleware bytes:" + key, [&] { return s.getBytes(key); });
}

void sendCommand(State& s, const Request& req, Response& rsp) {
  uint32_t length = wire::getLe16(&req.data[1]);
  uint32_t offset = wire::getLe16(&req.data[3]);
  uint8_t id = req.data[5];
  if (id == 0) {
    uint8_t status = 0;
    if (openFault(s, status)) return answerCommand(rsp, status, length, offset, 0);
    id = nextId(s);
    s.setU("mw.cmd.id", id);
    s.setU("mw.cmd.len", length);
    s.setU("mw.cmd.ready", 0);
    s.set("mw.cmd.text", "");
    s.kv.erase("mw.reply");
    return answerCommand(rsp, 0, length, 0, id);
  }
  size_t chunk = req.data.size() - 6;
  if (id != s.getU("mw.cmd.id") || s.getU("mw.cmd.ready") || chunk != length ||
      offset != receivedBytes(s, "mw.cmd.text") || offset + chunk > s.getU("mw.cmd.len")) {
    rsp.cc = 0xCC;
    return;
  }
  std::string hex = appendChunk(s, "mw.cmd.text", req, 6);
  uint8_t status = chunkFault(s) ? kInProgress : 0;
  if (hex.size() / 2 == s.getU("mw.cmd.len")) {
    Bytes text;
    fromHex(hex, text);
    std::string command = bytesToText(text);
    logCommand(s, command);
    s.setBytes("mw.reply", textToBytes(middlewareRun(s, command)));
    s.setU("mw.cmd.ready", 1);
    s.setU("mw.cmd.polls_left", faultValue(s, "poll_busy"));
    s.kv.erase("mw.cmd.text");
  } else {
    s.kv.set("mw.cmd.text", std::move(hex));
  }
  answerCommand(rsp, status, length, offset, id);
}

void readReply(State& s, const Request& req, Response& rsp) {
  uint32_t length = wire::getLe16(&req.data[1]);
  uint32_t offset = wire::getLe16(&req.data[3]);
  uint8_t id = req.data[5];
  if (req.data.size() != 6 || id == 0 || id != s.getU("mw.cmd.id")) {
    rsp.cc = 0xCC;
    return;
  }
  if (length == 0 && offset == 0) {  // poll
    uint32_t left = s.getU("mw.cmd.polls_left", 0);
    if (!s.getU("mw.cmd.ready") || left) {
      if (left) s.setU("mw.cmd.polls_left", left - 1);
      return answerCommand(rsp, kInProgress, 0, 0, id);
    }
    uint32_t size = uint32_t(storedBytes(s, "mw.reply").size()) + faultValue(s, "oversize");
    return answerCommand(rsp, 0, size & 0xFFFF, 0, id);
  }
  const Bytes& reply = storedBytes(s, "mw.reply");
  if (!s.getU("mw.cmd.ready") || length > 30 || offset + length > reply.size()) {
    rsp.cc = 0xC9;
    return;
  }
  answerCommand(rsp, 0, length, offset, id);
  rsp.data.insert(rsp.data.end(), reply.begin() + offset, reply.begin() + offset + length);
}

std::string fileKey(unsigned type) { return "mw.file." + std::to_string(type); }

void fileTransfer(State& s, const Request& req, Response& rsp) {
  if (req.data.size() < 7) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t tid = req.data[1];
  uint8_t flags = req.data[2];
  uint32_t length = wire::getLe16(&req.data[3]);
  uint32_t offset = wire::getLe16(&req.data[5]);
  unsigned type = flags >> 3;
  bool read = flags & 1, end = flags & 2, continuation = flags & 4;
  size_t chunk = req.data.size() - 7;

  if (!continuation && !end && tid == 0) {  // opening request
    uint8_t status = 0;
    if (openFault(s, status)) return answerFile(rsp, status, 0, flags, length, offset);
    if (read) {
      Bytes file;
      if (chunk != 0 || !middlewareFile(s, type, file)) return answerFile(rsp, 0x80, 0, flags, 0, 0);
      tid = nextId(s);
      s.setU("mw.down.tid", tid);
      s.setU("mw.down.type", type);
      uint32_t announced = uint32_t(file.size()) + faultValue(s, "oversize");
      return answerFile(rsp, 0, tid, flags, announced & 0xFFFF, 0);
    }
    if (offset != 0 || chunk != length) {
      rsp.cc = 0xCC;
      return;
    }
    tid = nextId(s);
    s.setU("mw.up.tid", tid);
    s.setU("mw.up.type", type);
    s.setBytes("mw.up.data", Bytes(req.data.begin() + 7, req.data.end()));
    return answerFile(rsp, 0, tid, flags, length, 0);
  }
  if (!continuation) {
    rsp.cc = 0xCC;
    return;
  }
  if (read) {
    const Bytes& file = storedBytes(s, fileKey(type));
    if (!s.has("mw.down.tid") || tid != s.getU("mw.down.tid") || type != s.getU("mw.down.type") ||
        !s.has(fileKey(type)) || chunk != 0) {
      rsp.cc = 0xCC;
      return;
    }
    if (end) {
      s.kv.erase("mw.down.tid");
      return answerFile(rsp, 0, tid, flags, length, offset);
    }
    if (length > 29 || offset + length > file.size()) {
      rsp.cc = 0xC9;
      return;
    }
    answerFile(rsp, 0, tid, flags, length, offset);
    rsp.data.insert(rsp.data.end(), file.begin() + offset, file.begin() + offset + length);
    return;
  }
  if (!s.has("mw.up.tid") || tid != s.getU("mw.up.tid") || type != s.getU("mw.up.type") ||
      offset != receivedBytes(s, "mw.up.data")) {
    rsp.cc = 0xCC;
    return;
  }
  if (end) {
    if (chunk != 0) {
      rsp.cc = 0xCC;
      return;
    }
    middlewareSetFile(s, type, s.getBytes("mw.up.data"));
    s.kv.erase("mw.up.tid");
    s.kv.erase("mw.up.type");
    s.kv.erase("mw.up.data");
    return answerFile(rsp, 0, tid, flags, length, offset);
  }
  if (chunk != length || offset + chunk > 0xFFFF) {
    rsp.cc = 0xCC;
    return;
  }
  s.kv.set("mw.up.data", appendChunk(s, "mw.up.data", req, 7));
  answerFile(rsp, chunkFault(s) ? kInProgress : 0, tid, flags, length, offset);
}

void passThrough(State& s, const Request& req, Response& rsp) {
  if (req.data.empty()) {
    rsp.cc = 0xC7;
    return;
  }
  uint8_t op = req.data[0];
  if (op == 3) {
    if (req.data.size() != 2) {
      rsp.cc = 0xC7;
      return;
    }
    rsp.data = {0x00, uint8_t(s.getU("id.middleware") ? 1 : 0)};
    return;
  }
  if (!s.getU("id.middleware")) {
    rsp.cc = 0xC1;
    return;
  }
  if (s.has("mw.fault.fail_after")) {
    uint32_t n = faultValue(s, "fail_after");
    if (n == 0) {
      s.kv.erase("mw.fault.fail_after");
      rsp.cc = 0xFF;
      return;
    }
    s.setU("mw.fault.fail_after", n - 1);
  }
  if ((op == 0 || op == 1) && req.data.size() < 6) {
    rsp.cc = 0xC7;
    return;
  }
  switch (op) {
    case 0:
      return sendCommand(s, req, rsp);
    case 1:
      return readReply(s, req, rsp);
    case 2:
      return fileTransfer(s, req, rsp);
    default:
      rsp.cc = 0xCC;
  }
}

const HandlerRow rows[] = {
    {0x30, 0xD2, "Command Pass-Through", passThrough},
};

bool readWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// "\n", "\r", "\t" and "\\" in a reply given on the command line.
std::string unescape(const std::string& v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) {
      char c = v[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else {
      out += v[i];
    }
  }
  return out;
}

}  // namespace

const Area kAreaMiddleware = {"middleware", rows, sizeof rows / sizeof rows[0]};

std::string middlewareRun(State& s, const std::string& command) {
  // Canned replies: the longest matching prefix.
  uint32_t n = s.getU("mw.canned.count", 0);
  size_t best = 0;
  bool found = false;
  std::string reply;
  for (uint32_t i = 0; i < n; ++i) {
    std::string k = "mw.canned." + std::to_string(i);
    std::string prefix = bytesToText(s.getBytes(k + ".prefix"));
    if (command.compare(0, prefix.size(), prefix) == 0 && (!found || prefix.size() >= best)) {
      best = prefix.size();
      found = true;
      reply = bytesToText(s.getBytes(k + ".reply"));
    }
  }
  return found ? reply : interpret(s, command);
}

std::vector<LoggedCommand> middlewareLog(const State& s) {
  std::vector<LoggedCommand> out;
  uint32_t n = s.getU("mw.log.count", 0);
  for (uint32_t i = 0; i < n; ++i) {
    std::string k = "mw.log." + std::to_string(i);
    out.push_back({bytesToText(s.getBytes(k + ".text")), s.getU(k + ".len"), s.getU(k + ".sum")});
  }
  return out;
}

bool middlewareFile(const State& s, unsigned type, Bytes& out) {
  if (!s.has(fileKey(type))) return false;
  out = s.getBytes(fileKey(type));
  return true;
}

void middlewareSetFile(State& s, unsigned type, const Bytes& data) { s.setBytes(fileKey(type), data); }

void middlewareAddCanned(State& s, const std::string& prefix, const std::string& reply) {
  uint32_t n = s.getU("mw.canned.count", 0);
  uint32_t at = n;
  for (uint32_t i = 0; i < n; ++i)
    if (bytesToText(s.getBytes("mw.canned." + std::to_string(i) + ".prefix")) == prefix) at = i;
  std::string k = "mw.canned." + std::to_string(at);
  s.setBytes(k + ".prefix", textToBytes(prefix));
  s.setBytes(k + ".reply", textToBytes(reply));
  if (at == n) s.setU("mw.canned.count", n + 1);
}

// kivsimctl:
//   mw-reply PREFIX TEXT        canned reply (\n \r \t \\ escapes in TEXT)
//   mw-reply-file PREFIX FILE   canned reply read from a file
//   mw-file-put TYPE FILE       store a file of a type for the controller to hand out
//   mw-file-get TYPE            print a stored file
//   mw-log                      the command texts run, one per line ("<length> <text>")
//   mw-fault NAME VALUE         a middleware fault (hexadecimal; 0 clears)
//   mw-devgroup NAME            the device group object name this controller reads
bool middlewareControl(State& s, const std::vector<std::string>& args, int& status) {
  if (args.empty() || args[0].compare(0, 3, "mw-") != 0) return false;
  const std::string& cmd = args[0];
  status = 0;
  std::string text;
  if (cmd == "mw-reply" && args.size() == 3) {
    middlewareAddCanned(s, args[1], unescape(args[2]));
  } else if (cmd == "mw-reply-file" && args.size() == 3 && readWholeFile(args[2], text)) {
    middlewareAddCanned(s, args[1], text);
  } else if (cmd == "mw-file-put" && args.size() == 3 && digitsOnly(args[1]) && readWholeFile(args[2], text)) {
    middlewareSetFile(s, unsigned(std::stoul(args[1])), textToBytes(text));
  } else if (cmd == "mw-file-get" && args.size() == 2 && digitsOnly(args[1])) {
    Bytes file;
    if (!middlewareFile(s, unsigned(std::stoul(args[1])), file)) {
      std::fprintf(stderr, "kivsimctl: no file of type %s\n", args[1].c_str());
      status = 1;
    } else {
      std::fwrite(file.data(), 1, file.size(), stdout);
    }
  } else if (cmd == "mw-log" && args.size() == 1) {
    for (const auto& c : middlewareLog(s)) std::printf("%zu %s\n", c.length, c.text.c_str());
  } else if (cmd == "mw-fault" && args.size() == 3 &&
             std::find(std::begin(mw::kFaults), std::end(mw::kFaults), args[1]) != std::end(mw::kFaults)) {
    Bytes v;
    uint32_t value = 0;
    if (args[2].size() > 8 || !fromHex(std::string(args[2].size() % 2, '0') + args[2], v)) {
      status = 2;
      return true;
    }
    for (uint8_t b : v) value = value << 8 | b;
    setFault(s, args[1].c_str(), value);
  } else if (cmd == "mw-devgroup" && args.size() == 2) {
    s.set("mw.devgroup_read", args[1]);
  } else {
    std::fprintf(stderr,
                 "usage: kivsimctl mw-reply PREFIX TEXT | mw-reply-file PREFIX FILE | mw-file-put TYPE FILE |\n"
                 "       mw-file-get TYPE | mw-log | mw-fault NAME HEX | mw-devgroup NAME\n");
    status = 2;
  }
  return true;
}

}  // namespace kivsim
