// IPMI users (slots 32-47). Passwords are write-only: no trace line carries a
// byte of one, and the password buffers are wiped after use.
#include "ipmi/areas/ipmi_user.h"

#include "ipmi/transport/kordi/ipmi_kordi_call.h"

#include <cstring>

namespace {

// PW_SET and PW_TEST are operation codes, whereas PW_FORM20 is a flag combined with the user
// number to announce a 20-byte password.
enum : uint8_t { PW_SET = 2, PW_TEST = 3, PW_FORM20 = 0x80 };

// Lets callers test the table and its private data in one step, since a null table gives null too.
KivIpmiPrivateData* privOf(KivIpmi* t) { return t ? t->pPrivateData : nullptr; }

// Copies at most n characters of a text into a zeroed field (no terminator
// when the text fills it).
void copyAtMost(uint8_t* field, const char* text, size_t n) {
  // Nothing is padded here, so the caller must pass a zeroed field. Text beyond n characters is
  // dropped without an error.
  for (size_t i = 0; i < n && text[i]; ++i) field[i] = uint8_t(text[i]);
}

// The user access block of a user on a channel (4 bytes).
KivIpmiStatus readAccess(KivIpmiPrivateData* priv, uint8_t channel, uint8_t user, uint8_t* out4) {
  // `out4` is written only on success. Callers use byte 1 for the enable status and byte 3 for the
  // privilege limit in its low four bits, with the access flags above them.
  KordiEntryTable* k = kordiOf(priv);
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetUserAccessInfo", data, 4,
      [&](uint32_t* st) { return k->QZHIPMGetUserAccessInfo(0, channel, user, st, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMGetUserAccessInfo(0, channel %u, user %u)\n", channel, user); });
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(out4, data.get(), 4);
  return rc;
}

// `request1` combines the channel number with flag bits above it, and `limits` replaces the stored
// privilege limit. A caller that wants to keep the old limit must read it first.
KivIpmiStatus writeAccess(KivIpmiPrivateData* priv, uint8_t request1, uint8_t user, uint8_t limits) {
  KordiEntryTable* k = kordiOf(priv);
  return kordiWrite(
      KORDI_SITE, "QZHIPMSetUserAccessInfo",
      [&] { return k->QZHIPMSetUserAccessInfo(0, request1, user, limits, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMSetUserAccessInfo(0, 0x%02X, user %u, limits 0x%02X)\n", request1, user, limits); });
}

// One password operation; only the lengths are traced.
KivIpmiStatus passwordOp(KivIpmiPrivateData* priv, uint8_t userByte, uint8_t operation, uint8_t length,
                         const uint8_t* buffer) {
  // The buffer must hold `length` bytes; setUserState passes none, with length 0. The trace
  // callback must go on leaving the buffer out.
  KordiEntryTable* k = kordiOf(priv);
  return kordiWrite(
      KORDI_SITE, "QZHIPMSetUserPassword",
      [&] { return k->QZHIPMSetUserPassword(0, userByte, operation, length, buffer, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMSetUserPassword(0, user 0x%02X, operation %u, length %u)\n", userByte, operation, length);
      });
}

// The channel's number by lookup (`serial` picks the serial channel).
KivIpmiStatus channelOf(KivIpmiPrivateData* priv, bool serial, uint8_t* channel) {
  // The access block belongs to a user and channel pair, so this lookup has to come before any
  // access read or write.
  return serial ? getSerialChanNumb(priv, channel) : getLanChanNumb(priv, channel);
}

// Reads the user's access on a channel and hands `take` the block.
template <typename Take>
KivIpmiStatus accessGetter(KivIpmi* t, const char* op, bool serial, uint8_t user, uint32_t* out, Take take) {
  // Each step runs only if the previous one succeeded, and `out` is assigned last, so a failed
  // lookup or read leaves the caller's value alone.
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t) || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t channel = 0, a[4] = {};
  KivIpmiStatus rc = channelOf(t->pPrivateData, serial, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = readAccess(t->pPrivateData, channel, user, a);
  if (rc == KIV_IPMI_SUCCESS) *out = take(a);
  return kivIpmiDone(op, rc, KORDI_SITE);
}

KivIpmiStatus privSetter(KivIpmi* t, const char* op, bool serial, uint8_t user, uint32_t privilege) {
  // Writes the limit without reading the old access block, because everything the request carries
  // is decided here.
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!privOf(t)) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  uint8_t channel = 0;
  KivIpmiStatus rc = channelOf(t->pPrivateData, serial, &channel);
  // LAN: change bit and IPMI messaging on with the limit; serial: the limit alone.
  uint8_t request1 = serial ? channel : uint8_t(channel | 0x90);
  // For channel 1 the first request byte is 91h on LAN and 01h on serial, where the clear change
  // bit leaves the access flags alone.
  if (rc == KIV_IPMI_SUCCESS) rc = writeAccess(t->pPrivateData, request1, user, uint8_t(privilege));
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// The session information block of session index 0 (3 bytes).
KivIpmiStatus sessionInfo(KivIpmi* t, const char* op, int byte, uint32_t* out) {
  // `byte` picks which of the three returned bytes is wanted, so it must be 0 to 2.
  TRACE_DEBUG("KivIpmi::%s\n", op);
  KordiEntryTable* k = kordiOf(t);
  if (!k || !out) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetSessionInfo", data, 3,
      [&](uint32_t* st) { return k->QZHIPMGetSessionInfo(0, 0, nullptr, 0, st, 3, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMGetSessionInfo(0, index 0, no data, 0, length 3)\n"); });
  // The count sits in the low six bits and the upper two are masked off: 45h gives 5.
  if (rc == KIV_IPMI_SUCCESS) *out = data.get()[byte] & 0x3F;
  return kivIpmiDone(op, rc, KORDI_SITE);
}

}  // namespace

// Bit 6 of byte 1 means enabled and wins over bit 7, which means disabled. With neither set, the
// access flags in byte 3 decide: 05h with a byte 3 of 14h counts as enabled, with 04h as disabled.
bool userAccessSaysEnabled(const uint8_t* a) {
  if (a[1] & 0x40) return true;
  if (a[1] & 0x80) return false;
  return (a[3] & 0x30) != 0;
}

// ---------------------------------------------------------------- per channel

KivIpmiStatus setUserIpmiLanState(KivIpmi* t, uint8_t user, uint32_t state) {
  // Reads the access block before writing because the same request also carries the privilege
  // limit, which would otherwise be lost.
  TRACE_DEBUG("KivIpmi::setUserIpmiLanState\n");
  if (!privOf(t)) return KIV_IPMI_DONE("setUserIpmiLanState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, a[4] = {};
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = readAccess(t->pPrivateData, channel, user, a);
  if (rc == KIV_IPMI_SUCCESS) {
    // Bit 7 makes the flags take effect and bit 4 is the messaging flag. On channel 1 a state of 1
    // sends 91h, and any other value sends 81h, which turns messaging off.
    uint8_t request1 = uint8_t(channel | 0x80 | (state == 1 ? 0x10 : 0));
    // The limit just read is sent back unchanged in the low four bits.
    rc = writeAccess(t->pPrivateData, request1, user, a[3] & 0x0F);
  }
  return KIV_IPMI_DONE("setUserIpmiLanState", rc);
}

KivIpmiStatus getUserIpmiLanState(KivIpmi* t, uint8_t user, uint32_t* state) {
  // Bit 4 of byte 3 is the messaging flag that setUserIpmiLanState writes: 14h gives 1, 04h gives
  // 0.
  return accessGetter(t, "getUserIpmiLanState", false, user, state, [](const uint8_t* a) { return (a[3] >> 4) & 1u; });
}
// Setting the LAN limit also turns messaging on for the user. To leave a user with a new limit but
// no LAN access, call setUserIpmiLanState after this, not before.
KivIpmiStatus setUserIpmiLanPriv(KivIpmi* t, uint8_t user, uint32_t privilege) {
  return privSetter(t, "setUserIpmiLanPriv", false, user, privilege);
}
KivIpmiStatus getUserIpmiLanPriv(KivIpmi* t, uint8_t user, uint32_t* privilege) {
  return accessGetter(t, "getUserIpmiLanPriv", false, user, privilege, [](const uint8_t* a) { return a[3] & 0x0Fu; });
}
// Unlike the LAN setter, this changes the limit alone and leaves the user's serial access flags as
// they are.
KivIpmiStatus setUserIpmiSerialPriv(KivIpmi* t, uint8_t user, uint32_t privilege) {
  return privSetter(t, "setUserIpmiSerialPriv", true, user, privilege);
}
KivIpmiStatus getUserIpmiSerialPriv(KivIpmi* t, uint8_t user, uint32_t* privilege) {
  return accessGetter(t, "getUserIpmiSerialPriv", true, user, privilege, [](const uint8_t* a) { return a[3] & 0x0Fu; });
}

// ---------------------------------------------------------------- name

KivIpmiStatus setUsername(KivIpmi* t, uint8_t user, const char* name) {
  TRACE_DEBUG("KivIpmi::setUsername\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k || !name) return KIV_IPMI_DONE("setUsername", KIV_IPMI_INVALID_INPUT);
  // The command takes a fixed 16 bytes. Shorter names are padded with zeros, longer ones are cut,
  // and a name of exactly 16 characters is sent without a terminator.
  uint8_t field[16] = {};
  copyAtMost(field, name, sizeof field);
  KivIpmiStatus rc = kordiWrite(
      KORDI_SITE, "QZHIPMSetUserName", [&] { return k->QZHIPMSetUserName(0, user, field, KORDI_TYPED_FLAG); },
      [&] {
        TRACE_DEBUG("QZHIPMSetUserName(0, user %u)\n", user);
        TraceHexDump(TRACE_LEVEL_DEBUG, "User name:\n", field, sizeof field);
      });
  return KIV_IPMI_DONE("setUsername", rc);
}

namespace {

// Gives the raw 16-byte field, shared by getUsername and validateUser. The output is left alone on
// failure.
KivIpmiStatus readName(KordiEntryTable* k, uint8_t user, uint8_t* out16) {
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetUserName", data, 16,
      [&](uint32_t* st) { return k->QZHIPMGetUserName(0, user, st, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMGetUserName(0, user %u)\n", user); });
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(out16, data.get(), 16);
  return rc;
}

}  // namespace

// All 16 bytes are copied and no terminator is added, so a caller must limit its reading to 16
// characters when the name fills the field.
KivIpmiStatus getUsername(KivIpmi* t, uint8_t user, char* name16) {
  TRACE_DEBUG("KivIpmi::getUsername\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k || !name16) return KIV_IPMI_DONE("getUsername", KIV_IPMI_INVALID_INPUT);
  return KIV_IPMI_DONE("getUsername", readName(k, user, reinterpret_cast<uint8_t*>(name16)));
}

// ---------------------------------------------------------------- password

KivIpmiStatus setPassword(KivIpmi* t, uint8_t user, const char* password) {
  TRACE_DEBUG("KivIpmi::setPassword\n");
  if (!kordiOf(t) || !password) return KIV_IPMI_DONE("setPassword", KIV_IPMI_INVALID_INPUT);
  uint8_t buffer[20] = {};
  // Characters after the twentieth are dropped, and the zeroed rest of the buffer pads a shorter
  // password.
  copyAtMost(buffer, password, sizeof buffer);
  // The length decides the form: 16 characters still go out as 16 bytes, while 17 need the 20-byte
  // form. For user 3 the user byte is then 83h instead of 03h.
  bool long20 = std::strlen(password) > 16;
  KivIpmiStatus rc =
      passwordOp(t->pPrivateData, long20 ? uint8_t(user | PW_FORM20) : user, PW_SET, long20 ? 20 : 16, buffer);
  std::memset(buffer, 0, sizeof buffer);
  return KIV_IPMI_DONE("setPassword", rc);
}

// Checks the name stored for this user number first and tests the password only if it matches, so
// a wrong name causes no password command.
KivIpmiStatus validateUser(KivIpmi* t, uint8_t user, const char* name, const char* password) {
  TRACE_DEBUG("KivIpmi::validateUser\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k || !name || !password) return KIV_IPMI_DONE("validateUser", KIV_IPMI_INVALID_INPUT);
  uint8_t stored[16] = {};
  // An unreadable name is reported as KIV_IPMI_COMMAND_FAILED, which lets the caller tell it from
  // a wrong name or password, both KIV_IPMI_FUNCTION_FAILED.
  if (readName(k, user, stored) != KIV_IPMI_SUCCESS) return KIV_IPMI_DONE("validateUser", KIV_IPMI_COMMAND_FAILED);
  // The comparison stops after 16 characters because a full stored field has no terminator. A
  // longer name therefore matches on its first 16, in line with the cut made by setUsername.
  if (std::strncmp(reinterpret_cast<const char*>(stored), name, sizeof stored) != 0)
    return KIV_IPMI_DONE("validateUser", KIV_IPMI_FUNCTION_FAILED);
  uint8_t buffer[20] = {};
  copyAtMost(buffer, password, sizeof buffer);
  // The caller does not say in which form the password was stored, so the 16-byte test comes first
  // and the 20-byte test follows if it fails. Success of either one is enough.
  KivIpmiStatus rc = passwordOp(t->pPrivateData, user, PW_TEST, 16, buffer);
  if (rc != KIV_IPMI_SUCCESS) rc = passwordOp(t->pPrivateData, uint8_t(user | PW_FORM20), PW_TEST, 20, buffer);
  std::memset(buffer, 0, sizeof buffer);
  // Whatever made the last test fail, the result is reduced to KIV_IPMI_FUNCTION_FAILED.
  return KIV_IPMI_DONE("validateUser", rc == KIV_IPMI_SUCCESS ? rc : KivIpmiStatus(KIV_IPMI_FUNCTION_FAILED));
}

// ---------------------------------------------------------------- enable state

KivIpmiStatus setUserState(KivIpmi* t, uint8_t user, uint32_t operation) {
  // Enabling and disabling go through the password command with no password attached. `operation`
  // is sent as the operation code itself, so it is not a true or false flag.
  TRACE_DEBUG("KivIpmi::setUserState\n");
  if (!kordiOf(t)) return KIV_IPMI_DONE("setUserState", KIV_IPMI_INVALID_INPUT);
  return KIV_IPMI_DONE("setUserState", passwordOp(t->pPrivateData, user, uint8_t(operation), 0, nullptr));
}

// Enabled when either the LAN or the serial channel says so.
KivIpmiStatus getUserState(KivIpmi* t, uint8_t user, uint32_t* enabled) {
  TRACE_DEBUG("KivIpmi::getUserState\n");
  if (!privOf(t) || !enabled) return KIV_IPMI_DONE("getUserState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0, a[4] = {};
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = readAccess(t->pPrivateData, channel, user, a);
  if (rc != KIV_IPMI_SUCCESS) return KIV_IPMI_DONE("getUserState", rc);
  // An enabled answer from the LAN channel settles the question, and the serial channel is then
  // not asked at all.
  if (userAccessSaysEnabled(a)) {
    *enabled = 1;
    return KIV_IPMI_SUCCESS;
  }
  *enabled = 0;
  // The result is already 0 at this point, so if the serial lookup or read fails the caller gets 0
  // together with the error status. The channel and access block are reused for the second query.
  rc = getSerialChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) rc = readAccess(t->pPrivateData, channel, user, a);
  if (rc == KIV_IPMI_SUCCESS) *enabled = userAccessSaysEnabled(a) ? 1 : 0;
  return KIV_IPMI_DONE("getUserState", rc);
}

// ---------------------------------------------------------------- SOL payload

KivIpmiStatus setUserIpmiSolState(KivIpmi* t, uint8_t user, uint32_t flag) {
  // The LAN channel number must be known before the command, because payload access is kept per
  // channel and user.
  TRACE_DEBUG("KivIpmi::setUserIpmiSolState\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k) return KIV_IPMI_DONE("setUserIpmiSolState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  // Bit 1 of the first byte selects the SOL payload, the same bit that getUserIpmiSolState tests.
  // The mask is the same for enabling and disabling.
  const uint8_t payload[4] = {0x02, 0x00, 0x00, 0x00};
  // The direction is in the user byte: 40h added to the user number disables the selected payload.
  // User 3 gives 43h for flag 0 and 03h for any other flag.
  uint8_t opUser = uint8_t(user | (flag == 0 ? 0x40 : 0));
  if (rc == KIV_IPMI_SUCCESS)
    rc = kordiWrite(
        KORDI_SITE, "QZHIPMSetUserPayloadAccessData",
        [&] { return k->QZHIPMSetUserPayloadAccessData(channel, opUser, payload, KORDI_TYPED_FLAG); },
        [&] { TRACE_DEBUG("QZHIPMSetUserPayloadAccessData(channel %u, 0x%02X, 02 00 00 00)\n", channel, opUser); });
  return KIV_IPMI_DONE("setUserIpmiSolState", rc);
}

KivIpmiStatus getUserIpmiSolState(KivIpmi* t, uint8_t user, uint32_t* state) {
  TRACE_DEBUG("KivIpmi::getUserIpmiSolState\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k || !state) return KIV_IPMI_DONE("getUserIpmiSolState", KIV_IPMI_INVALID_INPUT);
  uint8_t channel = 0;
  KivIpmiStatus rc = getLanChanNumb(t->pPrivateData, &channel);
  if (rc == KIV_IPMI_SUCCESS) {
    KordiBlock data(k);
    rc = kordiRead(
        KORDI_SITE, "QZHIPMGetUserPayloadAccessData", data, 4,
        [&](uint32_t* st) { return k->QZHIPMGetUserPayloadAccessData(channel, user, st, KORDI_TYPED_FLAG); },
        [&] { TRACE_DEBUG("QZHIPMGetUserPayloadAccessData(channel %u, user %u)\n", channel, user); });
    // Bit 1 of the first byte is the SOL bit, so 02h gives 1 and 01h gives 0. The state is
    // assigned only after a successful read.
    if (rc == KIV_IPMI_SUCCESS) *state = (data.get()[0] >> 1) & 1;
  }
  return KIV_IPMI_DONE("getUserIpmiSolState", rc);
}

// ---------------------------------------------------------------- sessions

KivIpmiStatus getMaxActiveSessions(KivIpmi* t, uint32_t* count) {
  // Byte 1 of the session block holds the number of possible sessions, and byte 2, used by the
  // next getter, the number active now.
  return sessionInfo(t, "getMaxActiveSessions", 1, count);
}
KivIpmiStatus getNumbActiveSessions(KivIpmi* t, uint32_t* count) {
  return sessionInfo(t, "getNumbActiveSessions", 2, count);
}
