// Log, event and dump readers of the legacy shell: the controller log and
// its clearing, the system event log, the trace log, the crash dump and the
// combined debug dump. The firmware answers each request with one reply of
// at most 4096 bytes and says where the next piece starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "legacy/shell/spadm.h"
#include "legacy/shell/spadm_handlers.h"

namespace kivlegacy {

namespace {

constexpr int kPageRecords = 24;
constexpr int kPageRecordsExpanded = 12;
constexpr int kPageLines = 24;

// The controller log's trailer: "NEXTRECORD=", the next start as "0x%08x",
// four blanks, the number of records returned in 28 columns, CR LF.
constexpr size_t kTrailerLength = 55;
constexpr size_t kNextStartFrom = 44, kNextStartTo = 34;
constexpr size_t kCountFrom = 30, kCountTo = 2;

// The options the controller log and the system event log share, as read.
struct ListingOptions {
  std::string prefix;  // the request so far
  bool noHeaders = false, paging = false, countOnly = false, haveCount = false;
  int verbosity = 0, options = 0;
  long count = 0;
};

// The count and count-only options of the event and controller logs: true
// when they end the command, with its result (an error, or the reply to
// the count's request).
bool countOptions(const ListingOptions& o, int argc, int* result) {
  *result = SPADM_ERROR;
  if (o.haveCount && o.count < 1) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: Invalid record count [-c], must be >= 1\n", g_hdr);
    return true;
  }
  if (!o.countOnly) return false;
  // The count of records is asked for on its own only.
  if (o.options != 1 || argc != 2) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: INVALID ARGUMENT\n", g_hdr);
    return true;
  }
  *result = spadmSendAndReport(o.prefix.c_str());
  return true;
}

int readCardType(uint32_t* type) { return GetKivPFType(type) != 0 ? SPADM_ERROR : 0; }

// Sends one request of a listing: 0, or the reported status.
int listingRequest(const char* command, SpadmExchange* x) {
  spadmExchange(command, x);
  if (x->library != 0) return spadm_tp_err_msg(x->library);
  if (x->firmware != 0) return spadm_cmd_exit_msg(x->firmware, x->reply);
  return 0;
}

int notAdvancing(const char* what, unsigned long at) {
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: the %s did not advance past 0x%lx\n", g_hdr, what, at);
  return SPADM_ERROR;
}

int malformedReply() {
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: malformed reply from the KIV\n", g_hdr);
  return SPADM_ERROR;
}

// A count or record number given by the user.
bool userNumber(const char* text, long* out) { return spadmReadNumber(text, out); }

int invalidNumber(const char* text) {
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: invalid number \"%s\"\n", g_hdr, text);
  return SPADM_ERROR;
}

constexpr int kNotShared = -1;

// Takes one option of those the two listings share (-A -c -v -V -i -m):
// 0, an error status, or kNotShared when c is not one of them.
int listingOption(int c, const char* value, ListingOptions* o) {
  switch (c) {
    case 'A':
      o->prefix += " -A ";
      o->noHeaders = true;
      return 0;
    case 'c':
      if (!userNumber(value, &o->count)) return invalidNumber(value);
      o->haveCount = true;
      return 0;
    case 'v':
      o->verbosity = 1;
      return 0;
    case 'V':
      o->verbosity = 2;
      return 0;
    case 'i':
      o->prefix += " -i ";
      o->countOnly = true;
      return 0;
    case 'm':
      o->paging = true;
      return 0;
    default:
      return kNotShared;
  }
}

}  // namespace

// ---------------------------------------------------------------- controller log

int spadm_cmd_getkivlog(int argc, char* argv[]) {
  uint32_t type = 0;
  if (readCardType(&type) != 0) return SPADM_ERROR;
  ListingOptions o;
  o.prefix = type == 4 ? "getokivlog " : "getokivlog  -R ";
  long start = 0;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "Ac:s:Z:vVim")) != -1;) {
    ++o.options;
    const int shared = listingOption(c, optarg, &o);
    if (shared == 0) continue;
    if (shared != kNotShared) return shared;
    switch (c) {
      case 's':
        if (!userNumber(optarg, &start)) return invalidNumber(optarg);
        break;
      case 'Z':
        // The text is followed by a blank, so that it never runs into the
        // "-s" piece after it.
        o.prefix += " -Z ";
        o.prefix += optarg;
        o.prefix += ' ';
        break;
      default:
        return SPADM_ERROR;
    }
  }
  int st = 0;
  if (countOptions(o, argc, &st)) return st;
  if (o.verbosity == 2)
    spadm_msgf(SPADM_MSG_OUT, "nRecs=%d, startrec=%d, noHeaders=%d, bufSz=%d \r\n", 0, static_cast<int>(start),
               o.noHeaders ? 1 : 0, SPADM_REPLY_SIZE);
  long total = 0;
  unsigned long next = static_cast<unsigned long>(start);
  SpadmExchange x;
  for (;;) {
    const long size = o.paging && !(o.count >= 1 && o.count <= kPageRecords) ? kPageRecords : o.count;
    char request[SPADM_REPLY_SIZE];
    const unsigned long requested = next;
    std::snprintf(request, sizeof request, "%s-s 0x%lx -c %ld -v", o.prefix.c_str(), requested, size);
    st = listingRequest(request, &x);
    if (st != 0) return st;
    const size_t length = std::strlen(x.reply);
    if (length < kTrailerLength) return malformedReply();
    const std::string nextText(x.reply + length - kNextStartFrom, kNextStartFrom - kNextStartTo);
    const std::string countText(x.reply + length - kCountFrom, kCountFrom - kCountTo);
    long nextStart = 0, returned = 0;
    // A reply of at most 4096 bytes cannot carry more records than bytes:
    // a larger count is the peer's fault, and would overrun the total.
    if (!spadmReadNumberTrimmed(nextText, &nextStart) || !spadmReadNumberTrimmed(countText, &returned) ||
        nextStart < 0 || returned < 0 || returned > SPADM_REPLY_SIZE)
      return malformedReply();
    x.reply[length - kTrailerLength] = '\0';
    spadm_fw_msg(SPADM_MSG_OUT, x.reply);
    next = static_cast<unsigned long>(nextStart);
    if (returned == 0) break;
    total += returned;
    if (o.haveCount && o.count >= returned) {
      o.count -= returned;
      if (o.count == 0) break;
    }
    if (next == 0) break;
    // The firmware must move on, or the same piece would come for ever.
    if (next == requested) return notAdvancing("KIV log", requested);
    if (o.paging && !spadmPagePrompt()) break;
  }
  if (o.verbosity >= 1) {
    spadm_msgf(SPADM_MSG_OUT, "NEXTRECORD=0x%08lx\r\n", next);
    spadm_msgf(SPADM_MSG_OUT, "%ld records returned.\r\n", total);
  }
  return 0;
}

int spadm_cmd_clrkivlog(int argc, char* argv[]) {
  uint32_t type = 0;
  if (readCardType(&type) != 0) return SPADM_ERROR;
  std::string text = type == 4 ? "clearokivlog " : "clearokivlog  -R ";
  int budget = SPADM_CMDLINE_BUDGET - static_cast<int>(text.size());
  for (int i = 1; i < argc; ++i) {
    budget -= static_cast<int>(std::strlen(argv[i])) + 1;
    if (budget < 0) {
      text = "!?";
      break;
    }
    text += argv[i];
    text += ' ';
  }
  return spadmSendAndReport(text.c_str());
}

// ---------------------------------------------------------------- system event log

int spadm_cmd_getsel(int argc, char* argv[]) {
  ListingOptions o;
  o.prefix = "getsel ";
  bool expanded = false, obsolete = false;
  long skip = 0;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "Ac:d:s:vVimER")) != -1;) {
    ++o.options;
    const int shared = listingOption(c, optarg, &o);
    if (shared == 0) continue;
    if (shared != kNotShared) return shared;
    switch (c) {
      case 'E':
        o.prefix += " -E ";
        expanded = true;
        break;
      case 'R':
        o.prefix += " -R ";
        break;
      case 'd':
        obsolete = true;
        break;
      case 's':
        if (!userNumber(optarg, &skip) || skip < 0) return invalidNumber(optarg);
        break;
      default:
        return SPADM_ERROR;
    }
  }
  if (obsolete) spadm_msg(SPADM_MSG_OUT, "NOTE: -d option is no longer valid\n");
  int st = 0;
  if (countOptions(o, argc, &st)) return st;
  if (o.verbosity == 2)
    spadm_msgf(SPADM_MSG_OUT, "nRecs=%d, nSkip=%d, noHeaders=%d, bufSz=%d \r\n", static_cast<int>(o.count),
               static_cast<int>(skip), o.noHeaders ? 1 : 0, SPADM_REPLY_SIZE - 1);
  SpadmExchange x;
  st = listingRequest("getsel -i", &x);
  if (st != 0) return st;
  uint32_t entries = 0;
  if (spadm_util_find_num(x.reply, &entries) != 0) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: can't get number of log entry.\n", g_hdr);
    return SPADM_ERROR;
  }
  if (entries == 0) {
    spadm_msg(SPADM_MSG_OUT, "No SEL records to display\n");
    return 0;
  }
  if (skip >= static_cast<long>(entries)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: number of records specified to skip invalid\n", g_hdr);
    return SPADM_ERROR;
  }
  long remaining = static_cast<long>(entries) - skip;
  if (o.haveCount && remaining > o.count) remaining = o.count;
  long total = 0;
  for (;;) {
    long size = remaining;
    const long page = expanded ? kPageRecordsExpanded : kPageRecords;
    if (o.paging && size > page) size = page;
    char request[128];
    std::snprintf(request, sizeof request, "%s-s %ld -c %ld -v", o.prefix.c_str(), skip, size);
    st = listingRequest(request, &x);
    if (st != 0) return st;
    uint32_t returned = 0;
    if (spadm_util_find_num(x.reply, &returned) != 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: can't get number of log entry.\n", g_hdr);
      return SPADM_ERROR;
    }
    spadm_fw_msg(SPADM_MSG_OUT, x.reply);
    // No records while some remain: the log would be asked for ever.
    if (returned == 0) return notAdvancing("system event log", static_cast<unsigned long>(skip));
    total += returned;
    remaining = remaining > static_cast<long>(returned) ? remaining - static_cast<long>(returned) : 0;
    if (remaining == 0) break;
    if (o.paging && !spadmPagePrompt()) break;
    skip += returned;
  }
  if (o.verbosity >= 1) spadm_msgf(SPADM_MSG_OUT, "%ld records returned.\r\n", total);
  return 0;
}

// ---------------------------------------------------------------- trace log

int spadm_cmd_gettracelog(int argc, char* argv[]) {
  bool countOnly = false, paging = false;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "im")) != -1;) {
    if (c == 'i') {
      countOnly = true;
    } else if (c == 'm') {
      paging = true;
    } else {
      return SPADM_ERROR;
    }
  }
  if (countOnly && paging) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: INVALID ARGUMENT\n", g_hdr);
    return SPADM_ERROR;
  }
  uint32_t type = 0;
  if (readCardType(&type) != 0) return SPADM_ERROR;
  long lines = 0;
  unsigned long offset = 0;
  SpadmExchange x;
  for (;;) {
    char request[64];
    std::snprintf(request, sizeof request, type == 4 ? "readsyslog 0x%lx 4000" : "readsyslog -R 0x%lx 4000", offset);
    if (listingRequest(request, &x) != 0) break;  // reported; the listing ends
    char* mark = std::strstr(x.reply, "NEXTRECORD=");
    if (!mark) break;
    *mark = '\0';
    const unsigned long fwNext = std::strtoul(mark + 11, nullptr, 16);
    // Whole lines only: with paging at most one screen, and a last line
    // without its line feed is read again with the next piece.
    const size_t length = std::strlen(x.reply);
    size_t cut = length;
    long n = 0;
    for (size_t i = 0; i < length; ++i) {
      if (x.reply[i] != '\n') continue;
      ++n;
      if (paging && n == kPageLines) {
        cut = i + 1;
        break;
      }
    }
    if (cut == length && length > 0 && x.reply[length - 1] != '\n') {
      const char* lastFeed = std::strrchr(x.reply, '\n');
      cut = lastFeed ? static_cast<size_t>(lastFeed - x.reply) + 1 : 0;
    }
    unsigned long next = fwNext;
    if (cut < length) next = fwNext >= length - cut && fwNext != 0 ? fwNext - (length - cut) : offset + cut;
    x.reply[cut] = '\0';
    lines += n;
    if (!countOnly) spadm_fw_msg(SPADM_MSG_OUT, x.reply);
    if (next == 0 || next == offset) break;
    if (paging && !spadmPagePrompt()) break;
    offset = next;
  }
  if (countOnly) spadm_msgf(SPADM_MSG_OUT, "\r\nTotal Records: %ld\r\n", lines);
  return 0;
}

// ---------------------------------------------------------------- crash dump

int spadm_cmd_coredump(int, char*[]) {
  unsigned long offset = 0;
  SpadmExchange x;
  for (;;) {
    char request[64];
    std::snprintf(request, sizeof request, "coredump  0x%lx ", offset);
    int st = listingRequest(request, &x);
    if (st != 0) return st;
    char* mark = std::strstr(x.reply, "NEXTRECORD=");
    if (!mark) {
      spadm_cmd_exit_msg(0, x.reply);
      return 0;
    }
    *mark = '\0';
    spadm_fw_msg(SPADM_MSG_OUT, x.reply);
    const unsigned long next = std::strtoul(mark + 11, nullptr, 16);
    if (next == 0) return 0;
    if (next == offset) return notAdvancing("core dump", offset);
    offset = next;
  }
}

// ---------------------------------------------------------------- debug dump

namespace {

struct DumpSink {
  int fd = -1;  // -1: shown at class 1
  // True when the whole text went out.
  bool put(const char* text) {
    if (fd < 0) {
      spadm_fw_msg(SPADM_MSG_OUT, text);  // the firmware's replies, and banners of plain text
      return true;
    }
    const size_t n = std::strlen(text);
    return spadm_write(fd, text, n) == static_cast<int>(n);
  }
};

bool dumpBanner(DumpSink* sink, const char* title) {
  std::string banner = "\n/*******************************************************************\n*   ";
  banner += title;
  banner += "\n********************************************************************/\n";
  return sink->put(banner.c_str());
}

int dumpPart(DumpSink* sink, const char* command) {
  if (!dumpBanner(sink, command)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: could not write header for \"%s\" command\n", g_hdr, command);
    return SPADM_ERROR;
  }
  SpadmExchange x;
  spadmExchange(command, &x);
  int result = 0;
  if (x.library != 0) {
    char text[320] = {0};
    if (pLibkiv && pLibkiv->okivGetErrorMessage) pLibkiv->okivGetErrorMessage(x.library, text, sizeof text);
    spadm_msg(SPADM_MSG_ERR, text);
    spadm_msg(SPADM_MSG_ERR, "\n");
    result = x.library;
  }
  if (!sink->put(x.reply)) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: writing dump file.\n", g_hdr);
    return SPADM_ERROR;
  }
  return result;
}

}  // namespace

int spadm_cmd_qelcdump(int argc, char* argv[]) {
  const char* file = nullptr;
  o3getoptReset();
  for (int c; (c = o3getopt(argc, argv, "f:")) != -1;) {
    if (c != 'f') return SPADM_ERROR;
    file = optarg;
  }
  DumpSink sink;
  if (file) {
    sink.fd = spadm_open(file, "w");
    if (sink.fd < 0) {
      spadm_msgf(SPADM_MSG_ERR, "%s ERROR: cannot open file \"%s\"\n", g_hdr, file);
      return SPADM_ERROR;
    }
  }
  int result = 0;
  if (!dumpBanner(&sink, "\n*   kivdump command\n*")) {
    spadm_msgf(SPADM_MSG_ERR, "%s ERROR: could not write header for \"%s\" command\n", g_hdr, "kivdump");
    result = SPADM_ERROR;
  } else {
    const char* parts[] = {"getsysinfo", "coredump", "memmap", "netstat", "getssninfo", "geto3sensors"};
    const int count = card_type == CARD_OKIV3 ? 6 : 5;
    for (int i = 0; i < count; ++i) result = dumpPart(&sink, parts[i]);
  }
  if (sink.fd >= 0) spadm_close(sink.fd);
  return result;
}

}  // namespace kivlegacy
