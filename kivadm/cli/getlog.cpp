// getsel, getkivlog and gettracelog (one display engine), clrsel, clrkivlog,
// coredump, coredumpdelete and the kivdump help text.
#include <argtable2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/localcmd.h"
#include "cli/optionrules.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/tracelog.h"
#include "objects/instance.h"

namespace {

// Only a single digit from 0 to 5 selects a word: "3" gives "Non-Critical". The second character
// must be the terminator, so "12" and an empty text both give "Unknown". The value must not be
// null, because it is read at once.
const char* severityWord(const char* value) {
  static const char* const words[] = {"Unknown", "Informational", "Ok", "Non-Critical", "Critical", "Non-Recoverable"};
  if (value[0] >= '0' && value[0] <= '5' && value[1] == '\0') return words[value[0] - '0'];
  return "Unknown";
}

// Decides whether a record has a severity to print. A missing property and the value "255" both
// drop the severity from the output, instead of showing it as "Unknown". Callers test this first,
// since severityWord cannot take null.
bool showsSeverity(const char* value) { return value != nullptr && !StrEqual(value, "255"); }

// start + the number in decimal, cut to size - 1 characters.
void recordPath(char* out, size_t size, const char* start, unsigned number) {
  // A 32-bit number has at most ten decimal digits (4294967295), so twelve characters are enough.
  char digits[12];
  size_t count = 0;
  // The body runs before the test, so the number 0 still yields the one digit "0".
  do {
    // Digits come out lowest first: 407 is stored as 7, 0, 4. The copy loop below reads them from
    // the end, which restores the order.
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  size_t n = 0;
  // Comparing n + 1 with the size keeps one place free for the terminator. The terminator is
  // written without a test, so the size must be at least 1.
  for (; start[n] != '\0' && n + 1 < size; ++n) out[n] = start[n];
  while (count != 0 && n + 1 < size) out[n++] = digits[--count];
  out[n] = '\0';
}

// The layout choices of one command line, filled once in KivadmGetlog and then passed unchanged to
// printRecord for each record.
struct LogFlags {
  // From -o: the fields share one line, without labels.
  bool oneLine;
  // From -A: values are printed without their labels, and the record number is dropped.
  bool bare;
  // From -E: the raw data is added to the other fields.
  bool withRaw;
  // From -R: the raw data replaces the layout, as long as the record has some.
  bool rawOnly;
};

// Prints one record in its layout; returns the lines it counts for --more.
int printRecord(Instance* instance, const ObjMgrClientInterface* om, const LogFlags& flags) {
  // Any of these values may be null when the record lacks the property, so each one is tested
  // before it is used.
  const char* number = om->InstanceGetPropertyValue(instance, "RecordNum");
  const char* timestamp = om->InstanceGetPropertyValue(instance, "Timestamp");
  const char* source = om->InstanceGetPropertyValue(instance, "Source");
  const char* severity = om->InstanceGetPropertyValue(instance, "Severity");
  const char* description = om->InstanceGetPropertyValue(instance, "Description");
  const char* raw = om->InstanceGetPropertyValue(instance, "LogData");
  // A record without raw data falls through to the normal layouts, so it still appears in the
  // listing.
  if (flags.rawOnly && raw != nullptr) {
    KivadmPrint("%s", raw);
    return 0;
  }
  int lines = 0;
  if (flags.oneLine) {
    std::string line;
    if (timestamp != nullptr) line += std::string(timestamp) + " ";
    if (source != nullptr) line += std::string(source) + " ";
    if (showsSeverity(severity)) line += std::string(severityWord(severity)) + " ";
    if (description != nullptr) line += description;
    // The joined line is cut to 1023 characters. The raw data below is printed separately and is
    // not part of this limit.
    if (line.size() > 1023) line.resize(1023);
    if (!line.empty()) KivadmPrint("%s", line.c_str());
    lines = 1;
    if (flags.withRaw && raw != nullptr) {
      KivadmPrint("%s", raw);
      if (strlen(raw) >= 80) ++lines;
    }
    return lines;
  }
  // Prints one field, with its label unless -A was given, and nothing for a null value. It does
  // not count lines; the callers add to the count themselves.
  auto item = [&](const char* label, const char* value) {
    if (value == nullptr) return;
    if (flags.bare) {
      KivadmPrint("%s", value);
    } else {
      KivadmPrint("%s%s", label, value);
    }
  };
  // With -A the record number disappears completely, while the other fields lose only their
  // labels.
  if (!flags.bare && number != nullptr) {
    KivadmPrint("Record:      %s", number);
    ++lines;
  }
  if (timestamp != nullptr) ++lines;
  item("Date/Time:   ", timestamp);
  if (source != nullptr) ++lines;
  item("Source:      ", source);
  // The test has to stand here and not rely on the null check in item: severityWord runs first, to
  // produce the argument, and would already have read the null value.
  if (showsSeverity(severity)) item("Severity:    ", severityWord(severity));
  if (flags.withRaw && raw != nullptr) {
    item("Log Data:    ", raw);
    ++lines;
  }
  if (description != nullptr) {
    item("Description: ", description);
    ++lines;
    // A long description takes a second row on an 80-column screen. The label "Description: " is
    // 13 characters wide, so with it 67 characters of text fill the row (13 + 67 = 80). Without
    // labels the full 80 are available.
    if (strlen(description) >= (flags.bare ? 80u : 67u)) ++lines;
  }
  KivadmPrint("%s", kKivadmDashLine);
  // The extra line is the dash line that closes each record in this layout.
  return lines + 1;
}

// What a getsel, getkivlog or gettracelog command line holds, for its option
// rules.
constexpr uint32_t LOG_NOT_SEL = 1;  // the log is not the SEL
// Each fact has a bit of its own, so one word can describe the whole command line and a rule can
// name several options at once. A new fact needs an unused power of two. -A has no bit, so no rule
// mentions it.
constexpr uint32_t LOG_I = 2;
// Set when -c is given, whatever its value; the value is judged by LOG_BAD_COUNT.
constexpr uint32_t LOG_C = 4;
constexpr uint32_t LOG_S = 8;
constexpr uint32_t LOG_MORE = 16;
constexpr uint32_t LOG_O = 32;
constexpr uint32_t LOG_E = 64;
constexpr uint32_t LOG_R = 128;
constexpr uint32_t LOG_BAD_COUNT = 256;  // -c not above zero
constexpr uint32_t LOG_BAD_START = 512;  // -s not above zero

// The refused combinations, in the order the log commands check them.
const KivadmOptionRule kGetlogRules[] = {
    {LOG_E | LOG_NOT_SEL, 0, 0, "The -E option is not valid for the specified log.", nullptr},
    {LOG_R | LOG_NOT_SEL, 0, 0, "The -R option is not valid for the specified log.", nullptr},
    {LOG_BAD_COUNT, 0, 0, "The number of records to display must be greater than zero.", nullptr},
    {LOG_BAD_START, 0, 0, "The starting record must be greater than zero.", nullptr},
    {LOG_I, 0, LOG_C | LOG_S | LOG_MORE | LOG_O | LOG_E | LOG_R, KIVADM_SYNTAX_TEXT, nullptr},
};

}  // namespace

// Runs in a fixed order: parse the options, apply the rules, ask the log for its record count,
// then fetch and print the wanted records one at a time. The log name selects the rules for -E and
// -R and also becomes part of each object path.
uint32_t KivadmGetlog(KivadmExecutionContext* context, int argc, char* argv[], const char* logName) {
  // The size must match the slots set below, and the positions are used again when the options are
  // read. The arg_end entry must come last, as argtable2 finds the end of the table by it.
  KivadmOptionTable table(9);
  table.set(0, arg_lit0("i", nullptr, nullptr));
  table.set(1, arg_int0("c", "count", nullptr, nullptr));
  table.set(2, arg_int0("s", "start", nullptr, nullptr));
  table.set(3, arg_lit0(nullptr, "more", nullptr));
  table.set(4, arg_lit0("o", nullptr, nullptr));
  table.set(5, arg_lit0("A", nullptr, nullptr));
  table.set(6, arg_lit0("E", nullptr, nullptr));
  table.set(7, arg_lit0("R", nullptr, nullptr));
  table.set(8, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  if (context == nullptr || argv == nullptr || logName == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (table.parse(argc, argv) > 0) return KivadmSyntaxError();
  const bool sel = StrEqual(logName, "SEL") != 0;
  const bool info = table.at<arg_lit>(0)->count > 0;
  auto* c = table.at<arg_int>(1);
  auto* s = table.at<arg_int>(2);
  const bool more = table.at<arg_lit>(3)->count > 0;
  LogFlags flags;
  flags.oneLine = table.at<arg_lit>(4)->count > 0;
  flags.bare = table.at<arg_lit>(5)->count > 0;
  flags.withRaw = table.at<arg_lit>(6)->count > 0;
  flags.rawOnly = table.at<arg_lit>(7)->count > 0;
  // Example: "-c 0" sets LOG_C and LOG_BAD_COUNT, 4 + 256 = 260. The values are looked at only
  // when the option was given.
  const uint32_t facts =
      (sel ? 0 : LOG_NOT_SEL) | (info ? LOG_I : 0) | (c->count > 0 ? LOG_C : 0) | (s->count > 0 ? LOG_S : 0) |
      (more ? LOG_MORE : 0) | (flags.oneLine ? LOG_O : 0) | (flags.withRaw ? LOG_E : 0) | (flags.rawOnly ? LOG_R : 0) |
      (c->count > 0 && c->ival[0] <= 0 ? LOG_BAD_COUNT : 0) | (s->count > 0 && s->ival[0] <= 0 ? LOG_BAD_START : 0);
  // Must come before the numbers are used: past this point a given start or count is above zero,
  // so the casts to unsigned types below keep their value.
  if (uint32_t refused = KivadmCheckOptionRules(facts, kGetlogRules)) return refused;

  char path[256];
  snprintf(path, sizeof path, "%s.%s=%s", "OEM_ORVO_MessageLog", "Name", logName);
  char value[1024];
  memset(value, 0, sizeof value);
  CIM_STATUS status = KivadmGetProperty(context, path, "NumRecords", sizeof value, value);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("GetProperty FAILED - %s->NumRecords, CIM_STATUS = %u\n", path, status);
    return KIVADM_FAILED;
  }
  const uint64_t count = StrToUINT32(value);
  // A start equal to the count is allowed and shows the last record; with 10 records, 11 is
  // refused. On an empty log any given start ends here, before the message about no records.
  if (s->count > 0 && count < static_cast<uint64_t>(s->ival[0])) {
    KivadmError("Starting record specified exceeds number of records available.");
    return KIVADM_FAILED;
  }
  // Answered before the test for an empty log, so -i reports a total of 0 as a number.
  if (info) {
    if (flags.bare) {
      KivadmPrint("%u", static_cast<unsigned>(count));
    } else {
      KivadmPrint("Total Records: %d", static_cast<int>(count));
    }
    return 0;
  }
  if (count == 0) {
    KivadmPrint("There are no records available to display.");
    return 0;
  }
  // 64-bit range: a start and count near the 32-bit limits must not wrap.
  const uint64_t start = s->count > 0 ? static_cast<uint64_t>(s->ival[0]) : 1;
  const uint64_t number = c->count > 0 ? static_cast<uint64_t>(c->ival[0]) : count;
  // Example: with 100 records, -s 95 -c 10 gives 95 + 10 - 1 = 104, which is cut to 100, so six
  // records are covered. Without -c the sum reaches or passes the end and the count decides.
  const uint64_t last = std::min(count, start + number - 1);
  const ObjMgrClientInterface* om = context->clientInterface;
  // Every record's path is this beginning and the record's number.
  char pathStart[sizeof path];
  // For the SEL this gives "OEM_ORVO_LogRecord.LogName=SEL,RecordNum=", and recordPath adds the
  // number, so the fixed part is formatted once and not for each record.
  snprintf(pathStart, sizeof pathStart, "%s.%s=%s,%s=", "OEM_ORVO_LogRecord", "LogName", logName, "RecordNum");
  // One buffer serves all records in turn. It is aligned because an Instance is set up inside the
  // raw bytes, and static, so two calls must not run at the same time.
  alignas(Instance) static uint8_t buffer[1024];
  int lines = 0;
  // Without pauses the listing goes out a buffer at a time (a terminal
  // still gets every line at once).
  struct Buffered {
    // Tied to the scope so that buffering is switched off on every way out of the loop, including
    // the error returns and the q key. With --more it stays off from the start.
    explicit Buffered(bool on) { KivadmBufferOutput(on ? 1 : 0); }
    ~Buffered() { KivadmBufferOutput(0); }
  } buffered(!more);
  for (uint64_t record = start; record <= last; ++record) {
    // Each round starts from a cleared buffer and a newly initialised instance, so nothing of the
    // previous record remains.
    memset(buffer, 0, sizeof buffer);
    Instance* instance = om->InitInstance(buffer, sizeof buffer);
    if (instance == nullptr) {
      KivadmError("Insufficient resources to perform operation.");
      return KIVADM_NO_RESOURCE;
    }
    // The narrowing loses nothing: the record number never exceeds the count, which was read as a
    // 32-bit value.
    recordPath(path, sizeof path, pathStart, static_cast<unsigned>(record));
    status = om->GetInstance(context->session, path, nullptr, instance);
    // A skipped number still uses up its place in the range, so -c 10 can show fewer than ten
    // records.
    if (status == CIM_STATUS_NOT_FOUND) continue;  // a line the log reader skips: nothing to show
    if (status != 0) {
      TRACE_ERROR("GetInstance FAILED - %s, CIM_STATUS = %u\n", path, status);
      KivadmError("Unable to read available log records.");
      return KIVADM_FAILED;
    }
    lines += printRecord(instance, om, flags);
    // The pause comes only between records, so none is split. Records of five lines (number, date,
    // source, description, dashes) pause after the fourth, at 20.
    if (more && lines >= 20) {
      KivadmPrintNoNewline("[more]");
      int key = getch();
      // The prompt is wiped before the key is judged, so it is gone both when the listing stops
      // and when it goes on.
      KivadmPrintNoNewline("%s", kKivadmClearLine);
      if (key == 'q' || key == 'Q') return 0;
      lines = 0;
    }
  }
  return 0;
}

// This name is the one that admits -E and -R; the other two logs are refused them by the rules.
uint32_t KivadmGetsel(KivadmExecutionContext* context, int argc, char* argv[]) {
  return KivadmGetlog(context, argc, argv, "SEL");
}

uint32_t KivadmGetkivlog(KivadmExecutionContext* context, int argc, char* argv[]) {
  return KivadmGetlog(context, argc, argv, "KIVLOG");
}

uint32_t KivadmGettracelog(KivadmExecutionContext* context, int argc, char* argv[]) {
  return KivadmGetlog(context, argc, argv, "TRACELOG");
}

// Serves the three log commands. The name is printed into the usage lines and also decides, by
// comparison with "getsel", whether -E and -R are listed.
uint32_t KivadmGetlogHelp(const char* name, const char* description) {
  const bool sel = StrEqual(name, "getsel") != 0;
  KivadmPrint("%s", "");
  KivadmPrint("%s -- %s", name, description);
  KivadmPrint("\nUsage:\n");
  if (sel) {
    KivadmPrint(" kivadm %s [-s <start>] [-c <count>] [-A] [-o] [-E] [-R] [--more]", name);
  } else {
    KivadmPrint(" kivadm %s [-s <start>] [-c <count>] [--more] [-A] [-o]", name);
  }
  KivadmPrint(" kivadm %s -i [-A]", name);
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  KivadmPrint("Valid Options:\n");
  KivadmPrint(" -s : starting record number");
  KivadmPrint(" -c : number of records to display");
  KivadmPrint(" -i : display number of total records available");
  KivadmPrint(" --more : display a screen at a time");
  KivadmPrint(" -A : do not display headers or labels");
  KivadmPrint(" -o : display each record on a single line");
  // Matches the first two entries of kGetlogRules, which refuse these options for other logs. A
  // change to one needs the same change here.
  if (sel) {
    KivadmPrint(" -E : display RAW SEL data along with other record data");
    KivadmPrint(" -R : display only RAW SEL data for each record");
  }
  KivadmPrint("%s", "");
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  KivadmPrint("Usage Examples:\n");
  KivadmPrint("- Display entire log:\n");
  KivadmPrint("  kivadm %s\n", name);
  KivadmPrint("- Display number of records in log:\n");
  KivadmPrint("  kivadm %s -i\n", name);
  KivadmPrint("%s", kKivadmDashLine);
  KivadmPrint("%s", "");
  return 0;
}

uint32_t KivadmGetselHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmGetlogHelp("getsel", "display records from the System Event Log (SEL)");
}

uint32_t KivadmGetkivlogHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmGetlogHelp("getkivlog", "display the KIV log");
}

uint32_t KivadmGettracelogHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmGetlogHelp("gettracelog", "display the KIV diagnostic trace log");
}

namespace {

// Shared by both clear commands; the flag selects the object path and the messages. Options are
// refused before anything is sent, so a mistyped command line does not clear a log.
uint32_t clearLog(KivadmExecutionContext* context, int argc, char* argv[], bool sel) {
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  char path[64];
  snprintf(path, sizeof path, "%s.%s=%s", "OEM_ORVO_MessageLog", "Name", sel ? "SEL" : "KIVLOG");
  // Two results must both be zero for success: the status of the call itself and the status that
  // the Clear method reports. It starts at 0 so the trace has a defined value if the call fails
  // early.
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvoke(context, path, "Clear", nullptr, 0, nullptr, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status == 0 && methodStatus == 0) {
    KivadmPrint(sel ? "The SEL was cleared successfully" : "The KIV log was cleared successfully");
    return 0;
  }
  TRACE_ERROR("Clear of %s failed, status = %u, method status = %u\n", path, status, methodStatus);
  if (sel) {
    KivadmError(
        "Unable to clear the SEL. \nPossible reason may be that Local Configuration using KIVADM is "
        "disabled.");
  } else {
    KivadmPrint(
        "Unable to clear the KIV log. \nPossible reason may be that Local Configuration using KIVADM is "
        "disabled.");
  }
  return KIVADM_INVALID_SYNTAX;
}

}  // namespace

uint32_t KivadmClrsel(KivadmExecutionContext* context, int argc, char* argv[]) {
  return clearLog(context, argc, argv, true);
}

uint32_t KivadmClrkivlog(KivadmExecutionContext* context, int argc, char* argv[]) {
  return clearLog(context, argc, argv, false);
}

uint32_t KivadmClrselHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("clrsel", "clear the System Event Log (SEL)", {"kivadm clrsel\n"});
}

uint32_t KivadmClrkivlogHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("clrkivlog", "clear the KIV log", {"kivadm clrkivlog\n"});
}

uint32_t KivadmCoredump(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  constexpr uint32_t kSize = 65536;
  // The trailing parentheses fill the buffer with zeros, so a call that writes nothing leaves an
  // empty text, handled below as no coredump. The nothrow form gives null on shortage, which the
  // next test needs.
  std::unique_ptr<char[]> dump(new (std::nothrow) char[kSize]());
  if (!dump) {
    KivadmError("%s", KIVADM_ALLOC_TEXT);
    return CIM_STATUS_NO_MEMORY;
  }
  // The dump buffer travels beside the arguments; its length is named so
  // the provider can check it against the buffer it is given.
  char arguments[32];
  snprintf(arguments, sizeof arguments, "Length=%u", kSize);
  uint32_t methodStatus = 0;
  CIM_STATUS status = KivadmInvokeBuffers(context, "OEM_ORVO_KIV", "GetCoredump", arguments, nullptr, 0, dump.get(),
                                          kSize, &methodStatus);
  if (status == CIM_STATUS_ACCESS_DENIED) return KivadmNoPrivilege();
  if (status != 0) {
    TRACE_ERROR("InvokeMethod failed for coredump operation, cimstatus = %d, status = %u\n", static_cast<int>(status),
                methodStatus);
    KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
    return KIVADM_INVALID_SYNTAX;
  }
  // Method status 5 is handled as an absent coredump and not as an error: it leads to the message
  // below and a return of 0.
  if (methodStatus == 0 || methodStatus == 5) {
    // A dump that fills the buffer may have no terminator, so the last byte is given up for one
    // before the text is printed.
    dump[kSize - 1] = '\0';
    if (methodStatus == 0 && dump[0] != '\0') {
      KivadmPrint("%s", dump.get());
    } else {
      KivadmPrint("There is no coredump currently available.");
    }
    return 0;
  }
  // The call went through but the method reported some other status. The return code differs from
  // the one for a failed call above.
  KivadmError("%s", KIVADM_UNABLE_TO_PERFORM_TEXT);
  return KIVADM_FAILED;
}

uint32_t KivadmCoredumpHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("coredump", "display the last KIV coredump", {"kivadm coredump\n"});
}

// Unlike coredump it needs no data buffer, so the shared action helper does the call and is given
// the success message.
uint32_t KivadmCoredumpdelete(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (uint32_t refused = KivadmRefuseOptions(context, argc, argv)) return refused;
  return KivadmRunKivAction(context, "DeleteCoredump", "Coredump request completed successfully", "coredumpdelete");
}

uint32_t KivadmCoredumpdeleteHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("coredumpdelete", "delete the last KIV coredump", {"kivadm coredumpdelete\n"});
}

uint32_t KivadmKivdumpHelp(KivadmExecutionContext* context) {
  (void)context;
  return KivadmShortHelp("kivdump", "display KIV diagnostic information", {"kivadm kivdump\n"});
}
