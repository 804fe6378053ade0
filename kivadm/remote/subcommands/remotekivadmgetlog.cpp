// Paged display of the controller's logs (getsel, getkivlog, gettracelog):
// a count query, then pages of ten records, optionally paused per screen.
#include <argtable2.h>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/dispatch.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/os_calls.h"
#include "kivcommon/termtext.h"
#include "kivcommon/tracelog.h"
#include "remote/remotecommands.h"
#include "remote/subcommands/remotehandlers.h"
#include "remote/subcommands/remotekivadmgetlog.h"

// Shows one controller log, whose name comes from argv[0] and goes into the commands that are
// sent. RemoteKivadmGetlog parses the words, passes the options to getlog and frees the option
// table afterwards. getlog refuses bad options before it contacts the controller, then uses a
// single reply area for the count and for each page in turn, so the count is read out before the
// first page is requested. RemotePageLines does the printing when --more is given and can end the
// display early.
struct GetkivlogOptions {
  struct arg_lit* count;
  struct arg_int* number;
  struct arg_int* start;
  struct arg_lit* more;
  struct arg_str* server;
  struct arg_lit* all;
  struct arg_int* delay;
  struct arg_lit* extended;
  struct arg_lit* raw;
  struct arg_lit* other;
  struct arg_end* end;
  void* table[11];
};

// Member names and letters cross here: count is the -i flag, while -c and --count fill number. The
// result is nonzero when an entry could not be allocated.
int KivadmGetkivlogInit_zuq(GetkivlogOptions* o) {
  o->count = arg_lit0("i", nullptr, "number of records");
  o->number = arg_int0("c", "count", "<n>", "records to show");
  o->start = arg_int0("s", "start", "<n>", "first record");
  o->more = arg_lit0(nullptr, "more", "pause after every screen");
  o->server = arg_str0("m", nullptr, "<WORD>", "server-<number>");
  o->all = arg_lit0("A", nullptr, "passed on");
  o->delay = arg_int0("d", "delay", "<n>", "passed on");
  o->extended = arg_lit0("E", nullptr, "passed on");
  o->raw = arg_lit0("R", nullptr, "passed on");
  o->other = arg_lit0("o", nullptr, "passed on");
  o->end = arg_end(REMOTE_ARG_END);
  // The end entry must stay last, because argtable2 walks the table until it meets it. The size 11
  // also stands in the struct and in the free call, so a new option changes all three places.
  void* items[11] = {o->count, o->number,   o->start, o->more,  o->server, o->all,
                     o->delay, o->extended, o->raw,   o->other, o->end};
  memcpy(o->table, items, sizeof items);
  return arg_nullcheck(o->table);
}

// argtable2 skips null entries, so this also works on a table whose init failed part of the way.
void KivadmGetkivlogUninit(GetkivlogOptions* o) { arg_freetable(o->table, 11); }

int RemoteParseServer(const char* word, uint32_t* server) {
  if (strncmp(word, "server-", 7) != 0) return 1;
  const char* end = nullptr;
  // A digit must follow the dash directly, so "server-" alone, a sign or a space is refused before
  // the number is parsed.
  if (word[7] < '0' || word[7] > '9') return 1;
  // The number must reach the end of the word and fit a signed int: server-2147483648 is
  // malformed. *server may already have been written when 1 is returned, so the result has to be
  // tested first.
  if (RemoteParseDecimal(word + 7, server, &end) != 0 || *end != '\0' || *server > 0x7FFFFFFFu) return 1;
  return 0;
}

int RemoteParseRecordCount(const char* output, uint32_t* total) {
  *total = 0;
  const char* colon = strchr(output, ':');
  const char* at = colon != nullptr ? colon + 1 : output;
  uint32_t value = 0;
  int rc = RemoteParseDecimal(at, &value, nullptr);
  // Code 2 and values above 2147483647 are errors. Another nonzero code leaves the total at 0, so
  // a reply without a number reads as an empty log.
  if (rc == 2 || (rc == 0 && value > 0x7FFFFFFFu)) return 1;
  if (rc == 0) *total = value;
  return 0;
}

int RemotePageLines(const char* text, uint32_t* lineCount, int (*readKey)(void)) {
  const char* p = text;
  for (;;) {
    const char* nl = strchr(p, '\n');
    if (nl == nullptr) return 0;  // text after the last line end is not shown
    // A line of 80 or more characters counts as two screen lines, however long it is. The length
    // leaves out the line feed but includes a carriage return in front of it.
    size_t length = static_cast<size_t>(nl - p);
    *lineCount += length >= 80 ? 2 : 1;
    // The pause comes before the line that passes the limit. After 23 short lines the 24th makes
    // the count 24, a key is read and the prompt is cleared, and that line is then printed unless
    // the key was q or Q.
    if (*lineCount > 23) {
      KivadmPrintNoNewline("[more]");
      int key = readKey();
      RemoteClearLine();
      *lineCount = 0;
      if (key == 'q' || key == 'Q') return 1;
    }
    // With its line end, so that a CR LF stays one.
    std::string line(p, length + 1);
    KivadmPrintNoNewline("%s", KivadmControllerTextForStdout(line.c_str()).c_str());
    p = nl + 1;
  }
}

namespace {

uint32_t getlog(XmlHttpConnection** connection, const char* name, const GetkivlogOptions& o) {
  if (o.number->count > 0 && o.number->ival[0] < 1) {
    KivadmError("The number of records to display must be greater than zero.");
    return KIVADM_INVALID_SYNTAX;
  }
  if (o.start->count > 0 && o.start->ival[0] < 1) {
    KivadmError("The starting record must be greater than zero.");
    return KIVADM_INVALID_SYNTAX;
  }
  // Beside -i the count form accepts -A, but a further option is refused unless -m is there too.
  // So -i -c 5 is a syntax error, while -i -c 5 -m server-1 goes on.
  bool countForm = o.count->count > 0;
  bool withServer = o.server->count > 0;
  if (countForm) {
    int others = o.number->count + o.start->count + o.more->count + o.server->count + o.delay->count +
                 o.extended->count + o.raw->count + o.other->count;
    bool onlyAll = others == 0;  // nothing else, or -A alone
    if (!onlyAll && !withServer) {
      KivadmError("%s", kRemoteSyntaxText);
      return KIVADM_INVALID_SYNTAX;
    }
  }
  uint32_t server = 0;
  if (withServer && RemoteParseServer(o.server->sval[0], &server) != 0) {
    KivadmError("Invalid -m option. Try --more or refer help for proper usage");
    return KIVADM_INVALID_SYNTAX;
  }
  // Large enough for the whole decoded reply, so a page is never cut.
  RemoteArea area(REMOTE_AREA_64K);
  if (area.data == nullptr) {
    KivadmError("%s", kRemoteNoMemory);
    return KIVADM_FAILED;
  }
  char command[256];
  if (withServer) {
    snprintf(command, sizeof command, "kivadm %s -i -m server-%u", name, server);
  } else {
    snprintf(command, sizeof command, "kivadm %s -i", name);
  }
  // Starts as a failure, so a 0 seen below has to have been written by RemoteSend.
  uint32_t status = 1;
  if (RemoteSend(connection, command, area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
  if (status != 0) {
    RemotePrintOutput(area.data);
    return KIVADM_FAILED;
  }
  uint32_t total = 0;
  if (RemoteParseRecordCount(area.data, &total) != 0) {
    KivadmError("The number of records reported by the KIV is not valid.");
    return KIVADM_FAILED;
  }
  // Comes before the test for an empty log: -s 1 on a log with no records ends with this error,
  // not with the message that there are none.
  if (o.start->count > 0 && total < static_cast<uint32_t>(o.start->ival[0])) {
    KivadmError("Number of records specified exceeds number of records available.");
    return KIVADM_FAILED;
  }
  // The count is not printed here; once the query has succeeded, the caller gets the declined
  // code.
  if (countForm) return KIVADM_REMOTE_DECLINED;
  if (total == 0) {
    KivadmPrint("There are no records available to display.");
    return KIVADM_SUCCESS;
  }
  // The 64-bit values keep the sum clear of int overflow. With -s 5 -c 10 and 8 records, last is
  // 14 and is cut to 8; with neither option the range is 1 to total.
  uint64_t number = o.number->count > 0 ? static_cast<uint64_t>(o.number->ival[0]) : total;
  uint64_t first = o.start->count > 0 ? static_cast<uint64_t>(o.start->ival[0]) : 1;
  uint64_t last = first + number - 1;
  if (last > total) last = total;
  if (last < first) return KIVADM_SUCCESS;
  // Lives outside the loop, so that a screen can run on from one page into the next.
  uint32_t lineCount = 0;
  for (uint64_t page = first; page <= last; page += 10) {
    // For records 1 to 23 the pages start at 1, 11 and 21. At 21, last is below 30, so the size is
    // 23 - 21 + 1 = 3.
    uint64_t size = last >= page + 9 ? 10 : last - page + 1;
    std::string text = "kivadm " + std::string(name) + " -c " + std::to_string(size) + " -s " + std::to_string(page);
    if (o.all->count > 0) text += " -A";
    if (o.delay->count > 0) text += " -d " + std::to_string(static_cast<unsigned>(o.delay->ival[0]));
    if (o.extended->count > 0) text += " -E";
    if (o.raw->count > 0) text += " -R";
    if (o.other->count > 0) text += " -o";
    if (withServer) text += " -m server-" + std::to_string(server);
    // A failure on a later page fails the whole command, although earlier pages have already been
    // printed.
    if (RemoteSend(connection, text.c_str(), area, &status) != XML_HTTP_OK) return KIVADM_FAILED;
    if (status != 0) {
      RemotePrintOutput(area.data);
      return KIVADM_FAILED;
    }
    if (o.more->count == 0) {
      KivadmPrintNoNewline("%s", KivadmControllerTextForStdout(area.data).c_str());
    } else if (RemotePageLines(area.data, &lineCount, getch) != 0) {
      // Quitting at the prompt counts as success, and the remaining pages are not requested.
      return KIVADM_SUCCESS;
    }
  }
  return KIVADM_SUCCESS;
}

}  // namespace

uint32_t RemoteKivadmGetlog(XmlHttpConnection** connection, int argc, char* argv[]) {
  if (connection == nullptr || *connection == nullptr || argc < 1) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  GetkivlogOptions o;
  uint32_t result;
  if (KivadmGetkivlogInit_zuq(&o) != 0) {
    result = KIVADM_INVALID_SYNTAX;
  } else if (arg_parse(argc, argv, o.table) != 0) {
    KivadmError("%s", kRemoteSyntaxText);
    result = KIVADM_INVALID_SYNTAX;
  } else {
    result = getlog(connection, argv[0], o);
  }
  KivadmGetkivlogUninit(&o);
  return result;
}
