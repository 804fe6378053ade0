// The controller log and trace log caches (token 15h, index = log kind).
#include "oem/kivlogcache.h"

#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivextcfg.h"
#include "oem/kivoemframe.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Any other kind, or a null private block, gives null, which loadLogCache and clearLogCache turn
// into the invalid-input result.
KivLogCache* cacheOf(KivIpmiPrivateData* priv, int kind) {
  if (!priv) return nullptr;
  if (kind == KIV_LOG_CONTROLLER) return &priv->ext.kivLog;
  if (kind == KIV_LOG_TRACE) return &priv->ext.traceLog;
  return nullptr;
}

// Two bytes ahead of the text, the longest reply of 0xFFFF bytes and one for the closing zero, so
// text[got] stays inside the block even for a full reply.
enum : size_t { WORK_SIZE = 2 + 0xFFFF + 1, RECORD_TEXT = 255 };

}  // namespace

// For "ab\ncd" with n = 5 the records become "ab\n" and "cd", and the count 2. In "ab\n\ncd" the
// empty line ends the log after one record.
void kivLogSplit(const char* text, size_t n, KivLogCache* cache) {
  // Count: a line of length 0 (an empty line, or nothing left) ends the log.
  size_t count = 0;
  for (size_t at = 0; at < n && count < KIV_LOG_RECORDS;) {
    const char* nl = static_cast<const char*>(std::memchr(text + at, '\n', n - at));
    size_t length = nl ? size_t(nl - (text + at)) : n - at;
    if (length == 0) break;
    // The record: the line with its new-line (or the zero after the text) as far as it fits.
    size_t take = length + 1 < RECORD_TEXT ? length + 1 : RECORD_TEXT;
    char* record = cache->records[count];
    std::memcpy(record, text + at, take);
    record[take] = 0;
    ++count;
    // Moves on by the whole line, not by what was copied: of a 300-byte line the first 255 bytes
    // are kept and the rest is dropped.
    at += length + 1;
  }
  cache->count = uint16_t(count);
}

KivIpmiStatus loadLogCache(KivIpmiPrivateData* priv, int kind) {
  TRACE_DEBUG("\n****************************************\nloadLogCache:\n\n");
  KivLogCache* cache = cacheOf(priv, kind);
  if (!cache) {
    KIV_IPMI_CLOSE("loadLogCache", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  if (cache->valid) return KIV_IPMI_SUCCESS;
  char* work = static_cast<char*>(std::calloc(1, WORK_SIZE));
  if (!work) {
    KIV_IPMI_CLOSE("loadLogCache", KIV_IPMI_NO_MEMORY);
    return KIV_IPMI_NO_MEMORY;
  }
  uint8_t* text = reinterpret_cast<uint8_t*>(work + 2);
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  uint16_t got = 0;
  int failures = 0;
  // Each failed read is followed by a pause of one second. A timed-out read ends the loop at once,
  // otherwise the 60th failure does, and rc keeps the code of the last read.
  for (int read = 0; read < KIV_LOG_READS; ++read) {
    bool timedOut = false;
    rc = getKivExtCfgParamTimed(priv, KIV_TOKEN_LOG, uint8_t(kind), 0xFFFF, &got, text, &timedOut);
    if (rc == KIV_IPMI_SUCCESS) break;
    sleep(1);
    // A read whose every attempt timed out has waited long enough; quick
    // failures are not repeated without end either.
    if (timedOut || ++failures >= KIV_LOG_QUICK_FAILURES) break;
  }
  // The cache is marked valid only after the split, so a failed load leaves it invalid and the
  // next call reads again.
  if (rc == KIV_IPMI_SUCCESS) {
    text[got] = 0;
    kivLogSplit(reinterpret_cast<const char*>(text), got, cache);
    cache->valid = 1;
  }
  std::free(work);
  if (rc) KIV_IPMI_CLOSE("loadLogCache", rc);
  return rc;
}

KivIpmiStatus clearLogCache(KivIpmiPrivateData* priv, int kind) {
  TRACE_DEBUG("\n****************************************\nclearLogCache:\n\n");
  KivLogCache* cache = cacheOf(priv, kind);
  if (!cache) {
    KIV_IPMI_CLOSE("clearLogCache", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  // Only the flag is dropped; count and records stay until the next successful load overwrites
  // them.
  cache->valid = 0;
  return KIV_IPMI_SUCCESS;
}

namespace {

// The slot frame, then the load.
KivIpmiStatus frame(const char* op, KivIpmi* t, const void* out, int kind, KivLogCache** cache) {
  // The cache pointer is set even when the load fails and stays null when the entry test fails, so
  // callers may use it only after a result of 0.
  KivIpmiStatus rc = kivOemEntry(op, t, out, true);
  if (rc) return rc;
  rc = loadLogCache(t->pPrivateData, kind);
  *cache = cacheOf(t->pPrivateData, kind);
  return rc;
}

KivIpmiStatus done(const char* op, KivIpmiStatus rc) { return kivOemClose(op, rc); }

// The kind is a template argument so that each log gets a plain function whose signature fits its
// table slot.
template <int Kind>
KivIpmiStatus recordCount(KivIpmi* t, uint16_t* count) {
  const char* op = Kind == KIV_LOG_CONTROLLER ? "getKivlogRecordCount" : "getKivTracelogRecordCount";
  KivLogCache* c = nullptr;
  KivIpmiStatus rc = frame(op, t, count, Kind, &c);
  if (!rc) *count = c->count;
  return done(op, rc);
}

template <int Kind>
KivIpmiStatus record(KivIpmi* t, uint16_t number, char* destination) {
  const char* op = Kind == KIV_LOG_CONTROLLER ? "getKivlogRecord" : "getKivTracelogRecord";
  KivLogCache* c = nullptr;
  KivIpmiStatus rc = frame(op, t, destination, Kind, &c);
  // Records are numbered from 1, so 0 has to be refused before number - 1 is used as an index.
  if (!rc && (number == 0 || number > c->count)) rc = KIV_IPMI_INVALID_INPUT;
  if (!rc) std::memcpy(destination, c->records[number - 1], KIV_LOG_RECORD_SIZE);
  return done(op, rc);
}

template <int Kind>
KivIpmiStatus wholeLog(KivIpmi* t, void* destination) {
  const char* op = Kind == KIV_LOG_CONTROLLER ? "getKivlog" : "getKivTracelog";
  KivLogCache* c = nullptr;
  KivIpmiStatus rc = frame(op, t, destination, Kind, &c);
  if (!rc) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, &c->count, sizeof c->count);
    // Copies the entire record array whatever the count, so the destination must hold the count
    // plus all records.
    std::memcpy(out + sizeof c->count, c->records, sizeof c->records);
  }
  return done(op, rc);
}

}  // namespace

void fillLogCacheOperations(KivIpmi* t) {
  t->getKivlogRecordCount = recordCount<KIV_LOG_CONTROLLER>;
  t->getKivlogRecord = record<KIV_LOG_CONTROLLER>;
  t->getKivlog = wholeLog<KIV_LOG_CONTROLLER>;
  t->getKivTracelogRecordCount = recordCount<KIV_LOG_TRACE>;
  t->getKivTracelogRecord = record<KIV_LOG_TRACE>;
  t->getKivTracelog = wholeLog<KIV_LOG_TRACE>;
}
