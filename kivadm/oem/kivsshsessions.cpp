// Public SSH keys and controller sessions. The key and close slots hand out
// the controller's completion code of the request (pkSshAuthErrorCode).
#include "oem/kivsshsessions.h"

#include "common/byteorder.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"
#include "oem/kivextcfg.h"
#include "oem/kivextgroups.h"
#include "oem/kivoemframe.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Key slots in the record have a fixed 1,027 bytes, two for the length and 1,025 for the text, so
// the lengths lie at 1, 1028, 2055 and 3082. The fourth slot ends at 4,109, exactly
// KIV_PKSSH_RECORD_SIZE, so these constants must change together.
size_t keyAt(size_t key) { return 1 + key * (2 + KIV_PKSSH_KEY_TEXT); }  // key 0..3: its length

}  // namespace

// Keys arrive packed, each text right behind its length, and are spread out to the fixed slots.
// The payload may end after any whole key, and the remaining slots keep the caller's zeros: 01 03
// 00 'a' 'b' 'c' fills key 0 alone. On a failure the record may already hold earlier keys, so
// getKivPKSSH clears it again.
KivIpmiStatus kivPkSshUnpack(const uint8_t* payload, size_t n, uint8_t* record) {
  if (n == 0) return KIV_IPMI_SUCCESS;
  record[0] = payload[0];
  size_t at = 1;
  for (size_t k = 0; k < KIV_PKSSH_KEYS && at < n; ++k) {
    if (at + 2 > n) return KIV_IPMI_INVALID_FORMAT;
    uint16_t length = wire::getLe16(payload + at);
    at += 2;
    // The first test keeps the copy inside its slot, the second keeps the read inside the payload.
    if (length > KIV_PKSSH_KEY_TEXT || at + length > n) return KIV_IPMI_INVALID_FORMAT;
    wire::putLe16(record + keyAt(k), length);
    std::memcpy(record + keyAt(k) + 2, payload + at, length);
    at += length;
  }
  return KIV_IPMI_SUCCESS;
}

// Bit 0 selects the first byte, bits 1 to 4 the four keys. An unselected key still sends a zero
// length, so later keys keep their place: mask 4 with "abc" in the second slot gives the 12 bytes
// 00, 00 00, 03 00 61 62 63, 00 00, 00 00. Four full keys need 4,109 bytes, and image must have
// room for them.
KivIpmiStatus kivPkSshPack(const uint8_t* record, uint16_t mask, uint8_t* image, uint16_t* length) {
  size_t at = 0;
  image[at++] = (mask & 1) ? record[0] : 0;
  for (size_t k = 0; k < KIV_PKSSH_KEYS; ++k) {
    bool selected = (mask & (2u << k)) != 0;
    uint16_t n = selected ? wire::getLe16(record + keyAt(k)) : 0;
    if (n > KIV_PKSSH_KEY_TEXT) return KIV_IPMI_INVALID_LENGTH;
    wire::putLe16(image + at, n);
    at += 2;
    std::memcpy(image + at, record + keyAt(k) + 2, n);
    at += n;
  }
  *length = uint16_t(at);
  return KIV_IPMI_SUCCESS;
}

uint16_t kivSessionParse(const uint8_t* data, size_t n, uint8_t* list) {
  uint16_t count = 0;
  size_t at = 0;
  // An entry takes 14 bytes plus its two texts: eleven bytes ending in the first length, that
  // text, the second length, that text and two closing bytes. Each length byte is known to be
  // inside the data before it is read.
  while (count < KIV_SESSION_ENTRIES && at + 11 <= n) {
    size_t l1 = data[at + 10];
    if (at + 11 + l1 + 1 > n) break;
    size_t l2 = data[at + 11 + l1];
    if (at + 14 + l1 + l2 > n) break;  // the entry runs past the bytes received
    uint8_t* e = list + size_t(count) * KIV_SESSION_ENTRY_SIZE;
    wire::putLe32(e, data[at]);
    std::memcpy(e + 4, data + at + 1, 4);  // login time, little-endian as received
    std::memcpy(e + 8, data + at + 5, 4);
    e[12] = data[at + 9];
    e[13] = uint8_t(l1);
    std::memcpy(e + 14, data + at + 11, l1);  // 255 at most: the 257-byte area keeps its zero
    size_t shown = l2 < 39 ? l2 : 39;         // the 40-byte area holds 39 characters and the zero
    e[271] = uint8_t(shown);
    std::memcpy(e + 272, data + at + 12 + l1, shown);
    wire::putLe16(e + 312, wire::getLe16(data + at + 12 + l1 + l2));
    ++count;
    // Steps over the whole second text even when only 39 characters of it were kept, so the next
    // entry starts at its true place.
    at += 14 + l1 + l2;
    if (n - at <= 11) break;
  }
  return count;
}

namespace {

// Goes through t and its private block untested, so the slots must return on a null handle before
// they call it.
void handOut(KivIpmi* t, uint32_t* code) {
  if (code) *code = t->pPrivateData->ext.pkSshAuthErrorCode;
}

// Users 2 to 16 are served from a cache in the private block, and only a miss asks the controller.
// The caller's code stays untouched when the user is out of range or the handle or record is null.
KivIpmiStatus getKivPKSSH(KivIpmi* t, uint8_t user, PKSSHRecord* out, uint32_t* code) {
  const char* op = "getKivPKSSH";
  if (user < 2 || user > 16) return kivOemClose(op, kivOemEntry(op, nullptr, nullptr, false));
  KivIpmiStatus rc = kivOemEntry(op, t, out, true);
  if (rc == KIV_IPMI_INVALID_INPUT && (!t || !t->pPrivateData || !out)) return kivOemClose(op, rc);
  if (rc) {
    handOut(t, code);
    return kivOemClose(op, rc);
  }
  KivExtGroupCache<4109>* cache = kivExtPkSshCache(t->pPrivateData, user);
  if (!cache->valid) {
    // Unpacking writes only the keys that the payload holds, so keys left from before a write
    // invalidated the cache must go first.
    std::memset(cache->record, 0, sizeof cache->record);
    uint8_t* work = static_cast<uint8_t*>(std::calloc(1, KIV_PKSSH_RECORD_SIZE));
    if (!work) rc = KIV_IPMI_NO_MEMORY;
    bool kindOne = getSpecificKivType() == 1;
    uint16_t got = 0;
    // Except on kind 1, a first byte of 0 means reading again: five reads at most with a second
    // between them, then KIV_IPMI_COMMAND_FAILED. An answer without bytes counts as 0 too, since
    // work is cleared before each read.
    for (int read = 0; !rc; ++read) {
      std::memset(work, 0, KIV_PKSSH_RECORD_SIZE);
      rc = getKivExtCfgParam(t->pPrivateData, KIV_TOKEN_PK_SSH, user, KIV_PKSSH_RECORD_SIZE, &got, work);
      // A refusal (81h-85h) answers nothing: an empty record with the code.
      if (rc || kindOne || work[0] != 0 || t->pPrivateData->ext.pkSshAuthErrorCode) break;
      if (read + 1 >= KIV_PKSSH_READS) {
        TRACE_ERROR("\nPublic key answer for user %u kept selector 0\n\n", user);
        rc = KIV_IPMI_COMMAND_FAILED;
        break;
      }
      sleep(1);
    }
    if (!rc) rc = kivPkSshUnpack(work, got, cache->record);
    if (rc)
      std::memset(cache->record, 0, sizeof cache->record);
    else
      cache->valid = 1;
    std::free(work);
  }
  if (!rc) std::memcpy(out, cache->record, KIV_PKSSH_RECORD_SIZE);
  handOut(t, code);
  return kivOemClose(op, rc);
}

KivIpmiStatus setKivPKSSH(KivIpmi* t, uint8_t user, uint16_t mask, PKSSHRecord* in, uint32_t* code) {
  const char* op = "setKivPKSSH";
  if (user < 2 || user > 16) return kivOemClose(op, kivOemEntry(op, nullptr, nullptr, false));
  KivIpmiStatus rc = kivOemEntry(op, t, in, true);
  if (rc == KIV_IPMI_INVALID_INPUT && (!t || !t->pPrivateData || !in)) return kivOemClose(op, rc);
  uint8_t* image = nullptr;
  uint16_t length = 0;
  if (!rc) {
    image = static_cast<uint8_t*>(std::calloc(1, KIV_PKSSH_RECORD_SIZE));
    rc = image ? kivPkSshPack(reinterpret_cast<const uint8_t*>(in), mask, image, &length) : KIV_IPMI_NO_MEMORY;
  }
  if (!rc) rc = setKivExtCfgParam(t->pPrivateData, KIV_TOKEN_PK_SSH, user, 1, mask, length, image);
  // The next getKivPKSSH reads the controller again. The caller's record could not serve as the
  // cached one, because its unselected fields were not sent.
  if (!rc) kivExtPkSshCache(t->pPrivateData, user)->valid = 0;
  std::free(image);
  handOut(t, code);
  return kivOemClose(op, rc);
}

KivIpmiStatus getKivSessionInfo(KivIpmi* t, uint16_t* count, SessionInfoRecord* list) {
  const char* op = "getKivSessionInfo";
  // A null count is passed on as a null record, so one entry check refuses either.
  KivIpmiStatus rc = kivOemEntry(op, t, count && list ? list : nullptr, true);
  if (rc) return kivOemClose(op, rc);
  uint8_t* work = static_cast<uint8_t*>(std::calloc(1, KIV_SESSION_LIST_SIZE));
  if (!work) return kivOemClose(op, KIV_IPMI_NO_MEMORY);
  uint16_t got = 0;
  rc = getKivExtCfgParam(t->pPrivateData, KIV_TOKEN_SESSIONS, 0, KIV_SESSION_LIST_SIZE, &got, work);
  if (!rc) {
    uint8_t* out = reinterpret_cast<uint8_t*>(list);
    // Cleared only after a good read, so a failure leaves the caller's list and count as they
    // were. kivSessionParse relies on these zeros to end its texts.
    std::memset(out, 0, KIV_SESSION_LIST_SIZE);
    if (got) TraceHexDump(TRACE_LEVEL_DEBUG, "*************************Returned data:", work, got);
    *count = kivSessionParse(work, got, out);
  }
  std::free(work);
  return kivOemClose(op, rc);
}

KivIpmiStatus setKivSessionClose(KivIpmi* t, uint8_t mask, SessionCloseRecord* selector, uint32_t* code) {
  const char* op = "setKivSessionClose";
  KivIpmiStatus rc = kivOemEntry(op, t, selector, true);
  if (rc == KIV_IPMI_INVALID_INPUT && (!t || !t->pPrivateData || !selector)) return kivOemClose(op, rc);
  if (rc) {
    handOut(t, code);
    return kivOemClose(op, rc);
  }
  const uint8_t* sel = reinterpret_cast<const uint8_t*>(selector);
  uint8_t nameLength = sel[2] < 255 ? sel[2] : 255;
  uint8_t* data = static_cast<uint8_t*>(std::calloc(1, 3 + 255));
  if (!data) {
    handOut(t, code);
    return kivOemClose(op, KIV_IPMI_NO_MEMORY);
  }
  uint16_t length = 3, sent = mask;
  if (mask & 1) std::memcpy(data, sel, 2);
  // The name form goes out under mask 1, whatever other bits the caller set: "alice" with mask 2
  // becomes 00 00 05 and the five letters, eight bytes. Without this bit three bytes are sent and
  // the third stays 0.
  if (mask & 2) {
    data[2] = nameLength;
    std::memcpy(data + 3, sel + 3, nameLength);
    length = uint16_t(3 + nameLength);
    sent = 1;
  }
  // The outcome of the close is the controller's code; the write's result is not.
  KivIpmiStatus written = setKivExtCfgParam(t->pPrivateData, KIV_TOKEN_SESSION_CLOSE, 0, 1, sent, length, data);
  std::free(data);
  handOut(t, code);
  // A write that could not even be built (no memory) is a failure of ours.
  if (written == KIV_IPMI_NO_MEMORY) return kivOemClose(op, written);
  return KIV_IPMI_SUCCESS;
}

}  // namespace

void fillSshSessionOperations(KivIpmi* t) {
  t->getKivSessionInfo = getKivSessionInfo;
  t->setKivPKSSH = setKivPKSSH;
  t->getKivPKSSH = getKivPKSSH;
  t->setKivSessionClose = setKivSessionClose;
}
