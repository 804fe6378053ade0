// Console redirection settings: fields of the 12-byte console redirection
// group and of the two 2-byte disable records.
#include "accessors/consred.h"

#include "accessors/groups.h"

// Describes each console redirection setting as a compile-time AccField, from which ACC_GETTER and
// ACC_SETTER build the public functions. A description gives the group, the byte offset, the width
// for numbers, a mask bit and, for some numbers, a reference text. A getter and a setter of one
// setting share one description, so a changed offset or mask moves both together. The file keeps
// no mutable state of its own.
const char szConsredMaxConnections[64] = "2";
const char szConsredActiveConnections[64] = "0";
const char szConsredPortNumber[64] = "5900";

namespace {

constexpr const AccGroup& kCr = accCrGroup;

constexpr AccField kEnabled = accFlag(kCr, 0, 0x01);
// The range is that of the single byte at offset 1, so 255 is the highest value that fits.
constexpr AccField kMaxSessions = accNumber(kCr, 1, 1, 0x02, ACC_CONV_U32, szConsredMaxConnections).range(0, 255);
// The mask is 0 because this count has a getter and no setter.
constexpr AccField kActiveSessions = accNumber(kCr, 2, 1, 0, ACC_CONV_U32, szConsredActiveConnections);
// Two bytes wide, at offsets 3 and 4, hence the limit of 65535.
constexpr AccField kKMPort = accNumber(kCr, 3, 2, 0x08, ACC_CONV_U32, szConsredPortNumber).range(0, 65535);
constexpr AccField kEncryption = accFlag(kCr, 5, 0x10);
// Byte 6 and the mask bits 0x04 and 0x20 belong to no field here, so offsets and masks must not be
// closed up into an unbroken series. This port fills bytes 7 and 8, right before the flag at 9.
constexpr AccField kVideoPort = accNumber(kCr, 7, 2, 0x40, ACC_CONV_U32, szConsredPortNumber).range(0, 65535);
constexpr AccField kLocalServerVideo = accFlag(kCr, 9, 0x80);
constexpr AccField kUsesJava = accFlag(kCr, 10, 0x100).rule(ACC_FLAG_NUMERIC).allocFirst();
// Any text: its decimal reading cut to 8 bits.
constexpr AccField kAccessPriv = accNumber(kCr, 11, 1, 0x200, ACC_CONV_DECIMAL, nullptr).textLimit(0).bufferAtLeast(2);
// Byte 1 of the POST record; the local record carries its flag in both bytes.
constexpr AccField kPostDisable = accFlag(accPostConsredGroup, 1, 0x02);
constexpr AccField kLocalDisable = accFlag(accLocalConsredGroup, 0, 0x01).spread(2);

}  // namespace

ACC_GETTER(ConsredEnabled, kEnabled)
ACC_SETTER(ConsredEnable, kEnabled)
ACC_GETTER(ConsredGetMaxConnections, kMaxSessions)
ACC_SETTER(ConsredSetMaxConnections, kMaxSessions)
ACC_GETTER(ConsredGetActiveConnections, kActiveSessions)
ACC_GETTER(ConsredGetKMPortNumber, kKMPort)
ACC_SETTER(ConsredSetKMPortNumber, kKMPort)
ACC_GETTER(ConsredGetVideoPortNumber, kVideoPort)
ACC_SETTER(ConsredSetVideoPortNumber, kVideoPort)
ACC_GETTER(ConsredEncryptionEnabled, kEncryption)
ACC_SETTER(ConsredEncryptionEnable, kEncryption)
ACC_GETTER(ConsredLocalServerVideoEnabled, kLocalServerVideo)
ACC_SETTER(ConsredLocalServerVideoEnable, kLocalServerVideo)
ACC_GETTER(ConsredIEConsoleUsesJavaEnabled, kUsesJava)
ACC_SETTER(ConsredIEConsoleUsesJavaEnable, kUsesJava)
ACC_GETTER(PostConsredDisabled, kPostDisable)
ACC_SETTER(PostConsredDisable, kPostDisable)
ACC_GETTER(LocalConsredDisabled, kLocalDisable)
ACC_SETTER(LocalConsredDisable, kLocalDisable)
ACC_GETTER(ConsredGetAccessPriv, kAccessPriv)
ACC_SETTER(ConsredSetAccessPriv, kAccessPriv)
