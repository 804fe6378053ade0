// The object dump file: a 13-byte producer tag, then records of
// {u32 length, u16 object type, u16 0, u32 body offset, NUL-ended name, body},
// all numbers little-endian. The reader trusts nothing in the file: a record
// longer than what is left of the file, a body offset outside the record, or a
// name without its NUL before the body ends the reading with a reason.
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "common/byteorder.h"
#include "hostsvc/qzetst32/qzetst32.h"

// Writes and reads dump files of named binary objects through one handle type that serves either
// direction. A writer opens with a tag and appends records; a reader opens with the expected tag
// and takes records in file order until it gets null. Each record read is a separate block in the
// file's own layout, and the two BinObjDumpGet functions pick the name and body out of it. Both
// directions end with BinObjDumpIOReadWriteClose.
BinObjDumpIO* BinObjDumpIOWriteOpen(const char* path, const char* tag) {
  // A tag of at most 12 characters leaves room for a NUL in the 13 bytes. The handle is zeroed, so
  // a 4-character tag is followed by nine zero bytes.
  if (path == nullptr || path[0] == '\0' || tag == nullptr || strlen(tag) > 12) return nullptr;
  BinObjDumpIO* h = static_cast<BinObjDumpIO*>(SMAllocMem(sizeof(BinObjDumpIO)));
  if (h == nullptr) return nullptr;
  memset(h, 0, sizeof *h);
  h->fp = fopen(path, "wb");
  if (h->fp == nullptr) {
    SMFreeMem(h);
    return nullptr;
  }
  memcpy(h->tag, tag, strlen(tag));
  if (fwrite(h->tag, 1, BINOBJDUMP_TAG, h->fp) != BINOBJDUMP_TAG) {
    fclose(h->fp);
    SMFreeMem(h);
    return nullptr;
  }
  return h;
}

// Builds the whole record in memory and writes it with one call. Returns 271 for bad arguments,
// 272 when memory runs out and -1 for a short write. Null data is refused even when length is 0.
int32_t BinObjDumpIOWrite(BinObjDumpIO* h, const char* name, uint16_t objType, const void* data, uint32_t length) {
  if (h == nullptr || h->fp == nullptr || data == nullptr || name == nullptr) return 271;
  size_t nameLen = strlen(name);
  if (nameLen >= 65535) return 271;
  // The sum is made in 64 bits so that a length near the 32-bit limit is refused instead of
  // wrapping. Name "abc" with 5 body bytes gives 12 + 3 + 1 + 5 = 21.
  uint64_t total = BINOBJDUMP_FIXED + nameLen + 1 + static_cast<uint64_t>(length);
  if (total > UINT32_MAX) return 271;
  uint8_t* rec = static_cast<uint8_t*>(SMAllocMem(static_cast<uint32_t>(total)));
  if (rec == nullptr) return 272;
  memset(rec, 0, static_cast<size_t>(total));
  // The 12 fixed bytes, the name and its NUL come before the body: "abc" puts it at offset 16. The
  // NUL and the zero field at offset 6 come from the memset.
  uint32_t bodyOff = static_cast<uint32_t>(nameLen + 13);
  wire::putLe32(rec, static_cast<uint32_t>(total));
  wire::putLe16(rec + 4, objType);
  wire::putLe32(rec + 8, bodyOff);
  memcpy(rec + BINOBJDUMP_FIXED, name, nameLen);
  memcpy(rec + bodyOff, data, length);
  size_t n = fwrite(rec, 1, static_cast<size_t>(total), h->fp);
  SMFreeMem(rec);
  return n == total ? 0 : -1;
}

BinObjDumpIO* BinObjDumpIOReadOpen(const char* path, const char* tag) {
  if (path == nullptr || path[0] == '\0' || tag == nullptr) return nullptr;
  BinObjDumpIO* h = static_cast<BinObjDumpIO*>(SMAllocMem(sizeof(BinObjDumpIO)));
  if (h == nullptr) return nullptr;
  memset(h, 0, sizeof *h);
  h->fp = fopen(path, "rb");
  if (h->fp == nullptr) {
    SMFreeMem(h);
    return nullptr;
  }
  // The tag is the NUL-ended text within the 13 bytes, compared without case.
  bool ok = fread(h->tag, 1, BINOBJDUMP_TAG, h->fp) == BINOBJDUMP_TAG;
  size_t len = strnlen(h->tag, BINOBJDUMP_TAG);
  // Comparing lengths first keeps a tag that is only a prefix of the other from matching.
  if (!ok || len != strlen(tag) || strncasecmp(h->tag, tag, len) != 0) {
    fclose(h->fp);
    SMFreeMem(h);
    return nullptr;
  }
  return h;
}

// Records the reason in the handle and returns null, so callers can fail in one statement. The
// handle stays open and is still the caller's to close.
static void* ReadFail(BinObjDumpIO* h, const char* why, uint8_t* rec) {
  h->lastError = -1;
  snprintf(h->errText, sizeof h->errText, "%s", why);
  SMFreeMem(rec);
  return nullptr;
}

// Returns the next record, which the caller owns, or null. Null means either the end of the file
// or a failure: lastError is 0 for the first and -1 for the second, with the reason in errText.
void* BinObjDumpIORead(BinObjDumpIO* h) {
  if (h == nullptr || h->fp == nullptr) return nullptr;
  uint8_t fixed[BINOBJDUMP_FIXED];
  size_t got = fread(fixed, 1, sizeof fixed, h->fp);
  // Only zero bytes at end of file count as the normal end; 1 to 11 bytes are a truncated header.
  if (got == 0 && feof(h->fp)) {
    h->lastError = 0;
    return nullptr;
  }
  if (got != sizeof fixed) return ReadFail(h, "truncated record header", nullptr);
  uint32_t length = wire::getLe32(fixed);
  uint32_t bodyOff = wire::getLe32(fixed + 8);
  if (length < 13) return ReadFail(h, "record length below 13", nullptr);
  // A body offset equal to the length is allowed and means an empty body.
  if (bodyOff < 13 || bodyOff > length) return ReadFail(h, "body offset outside the record", nullptr);
  // What is left of the file bounds the record before anything is allocated.
  struct stat st;
  long pos = ftell(h->fp);
  if (fstat(fileno(h->fp), &st) != 0 || pos < 0) return ReadFail(h, "file size unknown", nullptr);
  // Subtracting only when the size is larger avoids an unsigned wrap, for example if the file
  // shrank while being read.
  uint64_t left = static_cast<uint64_t>(st.st_size) > static_cast<uint64_t>(pos)
                      ? static_cast<uint64_t>(st.st_size) - static_cast<uint64_t>(pos)
                      : 0;
  // The length is at least 13 here, so this subtraction cannot wrap either.
  if (length - BINOBJDUMP_FIXED > left) return ReadFail(h, "record longer than the rest of the file", nullptr);
  uint8_t* rec = static_cast<uint8_t*>(SMAllocMem(length));
  if (rec == nullptr) return ReadFail(h, "out of memory", nullptr);
  memcpy(rec, fixed, sizeof fixed);
  // The field is set to 0 whatever the file held, so callers see the same value in every record.
  wire::putLe16(rec + 6, 0);
  if (fread(rec + BINOBJDUMP_FIXED, 1, length - BINOBJDUMP_FIXED, h->fp) != length - BINOBJDUMP_FIXED)
    return ReadFail(h, "truncated record", rec);
  // Looks for the NUL only between the fixed part and the body, at least one byte. This is what
  // lets BinObjDumpGetObjectName hand out the name as a C string.
  if (memchr(rec + BINOBJDUMP_FIXED, 0, bodyOff - BINOBJDUMP_FIXED) == nullptr)
    return ReadFail(h, "object name without its NUL", rec);
  return rec;
}

void BinObjDumpIOReadWriteClose(BinObjDumpIO* h) {
  if (h == nullptr) return;
  if (h->fp) {
    fflush(h->fp);
    fclose(h->fp);
  }
  SMFreeMem(h);
}

// The pointer lies inside the record and lasts only as long as it does.
const char* BinObjDumpGetObjectName(const void* record) {
  return record ? static_cast<const char*>(record) + BINOBJDUMP_FIXED : nullptr;
}

// Expects a record from BinObjDumpIORead, whose checks guarantee that the offset does not exceed
// the length; the subtraction relies on that. With length 21 and offset 16 the size is 5.
const void* BinObjDumpGetBinary(const void* record, uint32_t* pSize) {
  if (record == nullptr) return nullptr;
  const uint8_t* r = static_cast<const uint8_t*>(record);
  uint32_t length = wire::getLe32(r);
  uint32_t bodyOff = wire::getLe32(r + 8);
  if (pSize) *pSize = length - bodyOff;
  return r + bodyOff;
}
