// SEL and SDR access (slots 6-12, 14) and the SDR walk of the SEL text library.
#include "ipmi/areas/ipmi_sdr_sel.h"

#include "common/byteorder.h"
#include "ipmi/transport/kordi/ipmi_kordi_call.h"
#include "ipmi/texts/ipmi_selstring.h"

#include <cstring>

namespace {

// The record the walk handed out last: released on the next step, at the
// end of the walk and when the SDR cache is detached.
void* g_walkRecord = nullptr;

// The pointer is cleared even when there is no function table to free with, so a record is handed
// back at most once and later walk steps start from null.
void releaseWalkRecord(KordiEntryTable* k) {
  if (g_walkRecord && k) k->QZHIPMIFreeGeneric(g_walkRecord);
  g_walkRecord = nullptr;
}

// One routine serves both caches in both directions: `flag` selects the cache's field in the
// private block and `entry` the library call. The call is made only when the flag has to change,
// so a second attach or a detach without an attach does nothing and still returns success.
KivIpmiStatus switchCache(const char* op, KivIpmiPrivateData* priv, uint32_t KivIpmiPrivateData::*flag, bool attach,
                          uint32_t (*KordiEntryTable::*entry)(void)) {
  // Checked first because both member pointers below are applied through `priv` and its function
  // table.
  if (!priv || !priv->kordi) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  if (attach && !(priv->*flag)) {
    (priv->kordi->*entry)();
    priv->*flag = 1;
  } else if (!attach && priv->*flag) {
    (priv->kordi->*entry)();
    priv->*flag = 0;
  }
  return KIV_IPMI_SUCCESS;
}

// A count slot: attach the cache, ask the count.
KivIpmiStatus countOf(KivIpmi* t, const char* op, uint16_t* out, KivIpmiStatus (*attach)(KivIpmiPrivateData*),
                      uint32_t (*KordiEntryTable::*count)(void)) {
  // A non-null table from kordiOf is what lets the lines below use `t->pPrivateData` without
  // another test.
  KordiEntryTable* k = kordiOf(t);
  if (!k || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  // The attach must come before the count call. It costs nothing when the cache is already
  // attached, so callers need not attach anything themselves.
  attach(t->pPrivateData);
  *out = uint16_t((k->*count)());
  TRACE_DEBUG("KivIpmi::%s: %u\n", op, *out);
  return KIV_IPMI_SUCCESS;
}

// Indexes start at 0 for both SEL and SDR, so the first one is known without a library call or an
// attached cache. It is returned for an empty repository too, so success here does not mean that
// an entry exists.
KivIpmiStatus firstIndex(KivIpmi* t, const char* op, uint16_t* out) {
  if (!t || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  *out = 0;
  return KIV_IPMI_SUCCESS;
}

}  // namespace

KivIpmiStatus attachSelCache(KivIpmiPrivateData* priv) {
  return switchCache("attachSelCache", priv, &KivIpmiPrivateData::selCacheAttached, true,
                     &KordiEntryTable::QZHIPMSELCacheAttach);
}
KivIpmiStatus detachSelCache(KivIpmiPrivateData* priv) {
  return switchCache("detachSelCache", priv, &KivIpmiPrivateData::selCacheAttached, false,
                     &KordiEntryTable::QZHIPMSELCacheDetach);
}
KivIpmiStatus attachSdrCache(KivIpmiPrivateData* priv) {
  return switchCache("attachSdrCache", priv, &KivIpmiPrivateData::sdrCacheAttached, true,
                     &KordiEntryTable::QZHIPMSDRCacheAttach);
}
// The walk's last record belongs to the cache: it goes with it.
KivIpmiStatus detachSdrCache(KivIpmiPrivateData* priv) {
  // The record is freed before the detach call, while its cache is still attached, and this
  // happens even if the flag says that no cache is attached.
  if (priv) releaseWalkRecord(priv->kordi);
  return switchCache("detachSdrCache", priv, &KivIpmiPrivateData::sdrCacheAttached, false,
                     &KordiEntryTable::QZHIPMSDRCacheDetach);
}

// ---------------------------------------------------------------- counts and first indexes

KivIpmiStatus getNumbOfSelEntries(KivIpmi* t, uint16_t* count) {
  return countOf(t, "getNumbOfSelEntries", count, attachSelCache, &KordiEntryTable::QZHIPMGetNumSELEntries);
}
KivIpmiStatus getNumbOfSdrEntries(KivIpmi* t, uint16_t* count) {
  return countOf(t, "getNumbOfSdrEntries", count, attachSdrCache, &KordiEntryTable::QZHIPMGetNumSDREntries);
}
KivIpmiStatus getFirstSelRecordID(KivIpmi* t, uint16_t* index) { return firstIndex(t, "getFirstSelRecordID", index); }
KivIpmiStatus getFirstSdrRecordNum(KivIpmi* t, uint16_t* index) { return firstIndex(t, "getFirstSdrRecordNum", index); }

// ---------------------------------------------------------------- one entry, one record

namespace {

// One item by index: attach the cache, check the index against the count
// (it may equal it), copy `size` bytes of the library's block.
KivIpmiStatus itemByIndex(KivIpmi* t, const char* op, uint16_t index, uint8_t* out, size_t size,
                          KivIpmiStatus (*attach)(KivIpmiPrivateData*), uint32_t (*KordiEntryTable::*count)(void),
                          void* (*KordiEntryTable::*byIndex)(uint32_t), uint32_t* countOut) {
  // The callers have already checked the table and the output pointers. This helper uses them
  // without a test, so a new caller must make the same checks first.
  KordiEntryTable* k = kordiOf(t);
  attach(t->pPrivateData);
  *countOut = (k->*count)();
  // With a count of 5, indexes 0 to 5 pass and 6 is refused. An index that passes but has no item
  // behind it is caught by the null test on the block below.
  if (*countOut < index) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  KordiBlock block(k);
  block.reset(static_cast<uint8_t*>((k->*byIndex)(index)));
  if (!block.get()) return kivIpmiDone(op, KIV_IPMI_COMMAND_FAILED, KORDI_SITE);
  // The caller gets a copy, never a pointer into the library's block. `size` is the size of the
  // caller's structure, 16 bytes for SEL and 64 for SDR, and nothing is written to `out` on the
  // failure paths above.
  std::memcpy(out, block.get(), size);
  TraceHexDump(TRACE_LEVEL_DEBUG, "Returned data:\n", out, uint32_t(size));
  return KIV_IPMI_SUCCESS;
}

}  // namespace

KivIpmiStatus getSel(KivIpmi* t, uint16_t index, SELEntry* entry, uint16_t* next) {
  if (!kordiOf(t) || !entry || !next) return KIV_IPMI_DONE("getSel", KIV_IPMI_INVALID_INPUT);
  uint32_t count = 0;
  KivIpmiStatus rc =
      itemByIndex(t, "getSel", index, entry->bytes, sizeof entry->bytes, attachSelCache,
                  &KordiEntryTable::QZHIPMGetNumSELEntries, &KordiEntryTable::QZHIPMGetSELEntryByIndex, &count);
  // 0xFFFF marks the end of the log. With a count of 3, index 2 gives 3 and index 3 gives 0xFFFF.
  // After a failure `next` keeps its old value, so a loop must test the status first.
  if (rc == KIV_IPMI_SUCCESS) *next = index == count ? 0xFFFF : uint16_t(index + 1);
  return rc;
}

KivIpmiStatus getSdr(KivIpmi* t, uint16_t index, SDRRecord* record, uint16_t* next) {
  if (!kordiOf(t) || !record || !next) return KIV_IPMI_DONE("getSdr", KIV_IPMI_INVALID_INPUT);
  uint32_t count = 0;
  KivIpmiStatus rc =
      itemByIndex(t, "getSdr", index, record->bytes, sizeof record->bytes, attachSdrCache,
                  &KordiEntryTable::QZHIPMGetNumSDREntries, &KordiEntryTable::QZHIPMGetSDRByIndex, &count);
  // Unlike getSel there is no end mark: with a count of 3, index 3 gives 4, and the call with 4 is
  // then refused. A loop ends on the count or on that refusal.
  if (rc == KIV_IPMI_SUCCESS) *next = uint16_t(index + 1);
  return rc;
}

// ---------------------------------------------------------------- time and clear

KivIpmiStatus getSelTime(KivIpmi* t, uint32_t* seconds) {
  KordiEntryTable* k = kordiOf(t);
  if (!k || !seconds) return KIV_IPMI_DONE("getSelTime", KIV_IPMI_INVALID_INPUT);
  attachSelCache(t->pPrivateData);
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetSELTime", data, 4,
      [&](uint32_t* st) { return k->QZHIPMGetSELTime(0, st, KORDI_TYPED_FLAG); },
      [] { TRACE_DEBUG("QZHIPMGetSELTime(0)\n"); });
  // The four bytes are taken lowest first: 10 20 00 00 (hex) gives 0x2010, which is 8208 seconds.
  // The output is untouched when the read fails.
  if (rc == KIV_IPMI_SUCCESS) *seconds = wire::getLe32(data.get());
  return KIV_IPMI_DONE("getSelTime", rc);
}

// Cleared only when the status and the completion byte are both 0; then the
// cache is detached so the next read attaches a fresh one.
KivIpmiStatus clearSel(KivIpmi* t) {
  KordiEntryTable* k = kordiOf(t);
  if (!k) return KIV_IPMI_DONE("clearSel", KIV_IPMI_INVALID_INPUT);
  // Starts as a failure value, so a call that returns 0 without writing the completion byte is not
  // taken for a cleared log.
  uint8_t completion = 0xFF;
  uint32_t status = k->QZHIPMClearSEL(0xAA, &completion);
  if (status != 0 || completion != 0) {
    TRACE_ERROR("\nQZHIPMClearSEL Return Status: 0x%02X\n\n", status);
    return KIV_IPMI_DONE("clearSel", KIV_IPMI_COMMAND_FAILED);
  }
  // Reached only after a successful clear. When the clear fails, the cache stays attached and its
  // entries can still be read.
  detachSelCache(t->pPrivateData);
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus convertSelToString(KivIpmi*, SELEntry* entry, char* description, uint16_t descriptionLength, char* date,
                                 uint16_t dateLength, uint8_t* severity) {
  if (!entry || !description || !date || !severity) return KIV_IPMI_DONE("convertSelToString", KIV_IPMI_INVALID_INPUT);
  // Both lengths are passed by the address of this function's own parameters, so a value written
  // back to them does not reach the caller. Any nonzero result becomes the one status for failed
  // text.
  if (CSLFSELEntryToStr(entry, nullptr, date, &dateLength, description, &descriptionLength, severity, nullptr) != 0) {
    TRACE_ERROR("CSLFSELEntryToStr failed\n");
    return KIV_IPMI_DONE("convertSelToString", KIV_IPMI_SEL_TEXT_FAILED);
  }
  return KIV_IPMI_SUCCESS;
}

// ---------------------------------------------------------------- SDR walk

namespace {

// The handle list's header holds its handle count (16 bits, little-endian):
// a position is read only when it lies within both that count and the
// repository's record count.
void* walkTo(KordiEntryTable* k, bool advance, const char* failure) {
  // The handle list is fetched again on each step and only the position is kept between steps.
  KordiBlock list(k);
  list.reset(static_cast<uint8_t*>(k->QZHIPMGetSDRHandleList()));
  if (!list.get()) {
    TraceLogMessage(TRACE_LEVEL_ERROR, "ERROR: %s [%d]: \nKivIpmi::%s failed to get SDR list\n\n", KIV_FILE, __LINE__,
                    failure);
    return nullptr;
  }
  // The position moves only once the list is there, so a step that failed to get the list does not
  // skip a record.
  if (advance) g_sdrIndexSel = uint16_t(g_sdrIndexSel + 1);
  uint32_t position = g_sdrIndexSel;
  uint32_t records = k->QZHIPMGetNumSDREntries();
  uint32_t handles = wire::getLe16(list.get());
  // With 10 records but 8 handles the end is 8, so position 7 is the last one read and position 8
  // ends the walk.
  uint32_t end = records < handles ? records : handles;
  if (position >= end) return nullptr;
  // Handles are 2 bytes each after a 4-byte header: position 3 is read at offset 4 + 6 = 10.
  uint16_t handle = wire::getLe16(list.get() + 4 + 2 * position);
  // Kept so that the next step can free it. A null record is returned as it is, and the caller
  // sees the same null as at the end of the walk.
  g_walkRecord = k->QZHIPMGetSDR(handle);
  return g_walkRecord;
}

}  // namespace

// The context argument is ignored and the global private block is used instead. Position and last
// record are globals as well, so only one walk can run at a time, and starting a new one frees the
// record of the old one.
void* getFirstSDR(void*) {
  g_sdrIndexSel = 0;
  KordiEntryTable* k = kordiOf(g_pPrivateData);
  if (!k) return nullptr;
  releaseWalkRecord(k);
  attachSdrCache(g_pPrivateData);
  return walkTo(k, false, "getFirstSDR");
}

// The previous record is not used to find the place, which comes from the shared position. It is
// freed before the next one is fetched, so the caller must have finished with it. getFirstSDR has
// to run first, because it resets the position and attaches the cache.
void* getNextSDR(void*, void*) {
  KordiEntryTable* k = kordiOf(g_pPrivateData);
  if (!k) return nullptr;
  releaseWalkRecord(k);
  return walkTo(k, true, "getNextSDR");
}
