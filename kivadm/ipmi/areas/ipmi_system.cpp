// The system interface (slots 0-5, 15, 16, 283, 284): system information
// parameters 1, 2, 4, D1h, C5h, F4h and F0h, the FRU product area, device id,
// watchdog and chassis.
#include "ipmi/areas/ipmi_system.h"

#include "ipmi/transport/kordi/ipmi_kordi_call.h"

#include <cstdlib>
#include <cstring>

namespace {

// SI_OS_NAME_PRIMARY and SI_OS_NAME take the shorter operating-system limits in
// getSysInfoParamType1; the other string parameters may fill the whole 256-byte buffer.
enum : uint8_t {
  SI_FIRMWARE_VERSION = 1,
  SI_SYSTEM_NAME = 2,
  SI_OS_NAME_PRIMARY = 3,
  SI_OS_NAME = 4,
  SI_TAG = 0xC5,
  SI_DESCRIPTION = 0xD1,
  SI_IPV6_ALERT = 0xF0,
  SI_REVISION = 0xF4,
};

// A string block is 2 leading bytes plus 16 data bytes, hence 18. Sets 0 to 15 of 16 bytes fill
// the 256-byte buffer exactly. An operating-system name ends with set 3: 4 * 16 bytes less the
// encoding and length bytes leaves 62 characters.
const uint32_t STRING_BLOCK_LENGTH = 18, LAST_STRING_SET = 15, OS_NAME_BLOCKS = 3, OS_NAME_CHARS = 62;
const uint8_t FRU_PRODUCT_AREA = 4;
// The first alert block has room for 11 characters after its header. The 39 characters are the
// longest plain IPv6 text, eight groups of four digits and seven colons.
const size_t IPV6_FIRST_CHARS = 11, IPV6_MAX_CHARS = 39;

// One block of a system information parameter.
KivIpmiStatus readBlock(KordiEntryTable* k, uint8_t parameter, uint8_t set, uint8_t block, uint32_t length,
                        KordiBlock& out) {
  // The caller chooses the length including the bytes ahead of the data, so each reader must skip
  // those bytes itself when it copies from `out`.
  return kordiRead(
      KORDI_SITE, "QZHIPMGetSystemInfoParameter", out, length,
      [&](uint32_t* st) {
        return k->QZHIPMGetSystemInfoParameter(0, 0, parameter, set, block, length, st, KORDI_TYPED_FLAG);
      },
      [&] {
        TRACE_DEBUG("QZHIPMGetSystemInfoParameter(0, 0, parameter 0x%02X, set %u, block %u, length %u)\n", parameter,
                    set, block, length);
      });
}

// A typed read of a fixed-size record with one argument list.
template <typename Call>
KivIpmiStatus readRecord(KivIpmi* t, const char* op, const char* entry, void* record, uint32_t size, Call call) {
  // The record is written only after a successful read, so on failure the caller's old contents
  // stay as they were. `call` supplies the typed entry, while the null checks, copy and final
  // status are shared.
  TRACE_DEBUG("KivIpmi::%s\n", op);
  KordiEntryTable* k = kordiOf(t);
  if (!k || !record) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, entry, data, size, [&](uint32_t* st) { return call(k, st); }, [&] { TRACE_DEBUG("%s(0)\n", entry); });
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(record, data.get(), size);
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// Slots 1-3: a string parameter's encoding and text.
KivIpmiStatus readText(KivIpmi* t, const char* op, uint8_t parameter, uint32_t* encoding, char* text256) {
  TRACE_DEBUG("KivIpmi::%s\n", op);
  if (!kordiOf(t) || !text256 || !encoding) return kivIpmiDone(op, KIV_IPMI_INVALID_INPUT, KORDI_SITE);
  // The work buffer takes the layout of getSysInfoParamType1: encoding in byte 0, length in byte
  // 1, text from byte 2.
  uint8_t* work = static_cast<uint8_t*>(std::calloc(1, SYSINFO_TEXT_SIZE));
  if (!work) return kivIpmiDone(op, KIV_IPMI_NO_MEMORY, KORDI_SITE);
  // Whatever code the reader failed with, the caller of these slots sees KIV_IPMI_COMMAND_FAILED.
  KivIpmiStatus rc =
      getSysInfoParamType1(t->pPrivateData, parameter, work) ? KIV_IPMI_COMMAND_FAILED : KIV_IPMI_SUCCESS;
  if (rc == KIV_IPMI_SUCCESS) {
    *encoding = work[0] & 0x0F;
    // Starting at work + 1 puts the length byte first and leaves exactly the 255 readable bytes
    // that copyString requires.
    copyString(text256, uint8_t(work[0] & 0x0F), work + 1);
  }
  std::free(work);
  return kivIpmiDone(op, rc, KORDI_SITE);
}

// Maps one BCD plus nibble to a character. The byte 2Bh, taken low nibble first by fruDecodeField,
// gives '-' and then '2'.
char bcdPlusChar(uint8_t nibble) {
  if (nibble <= 9) return char('0' + nibble);
  switch (nibble) {
    case 0xA:
      return ' ';
    case 0xB:
      return '-';
    case 0xC:
      return '.';
    default:
      return '?';  // reserved values
  }
}

}  // namespace

// ---------------------------------------------------------------- readers

KivIpmiStatus getSysInfoParamType1(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t* out) {
  // Reads set 0 first because its second data byte holds the text length, which decides how many
  // further sets are requested. `out` must have room for 256 bytes, as it is cleared in full
  // before the first read.
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !out) return KIV_IPMI_DONE("getSysInfoParamType1", KIV_IPMI_INVALID_INPUT);
  std::memset(out, 0, SYSINFO_TEXT_SIZE);
  KordiBlock data(k);
  KivIpmiStatus rc = readBlock(k, parameter, 0, 0, STRING_BLOCK_LENGTH, data);
  if (rc) return KIV_IPMI_DONE("getSysInfoParamType1", rc);
  // The two bytes skipped here come before the data in each string block. Set 0 then supplies
  // encoding, length and the first 14 characters.
  std::memcpy(out, data.get() + 2, 16);
  // The same holder is filled again for each set, so the block is given up before the next read.
  data.release();
  uint32_t n = out[1];
  uint8_t lastSet = 0;
  if (parameter == SI_OS_NAME_PRIMARY || parameter == SI_OS_NAME) {
    TRACE_DEBUG("String Len = 0x%02X\n\n", n);
    // A length above 62 is held to set 3. Otherwise the sets are rounded up: 15 characters give
    // (15 - 14 + 15) / 16 = 1 more set, and 62 give 63 / 16 = 3.
    if (n > OS_NAME_CHARS)
      lastSet = OS_NAME_BLOCKS;
    else if (n > 14)
      lastSet = uint8_t((n - 14 + 15) / 16);
  } else if (n > 14) {
    // A length of 254 needs (254 - 14 + 15) / 16 = 15 sets. A length of 255 would need 16, and
    // that set would land past the buffer, so the count is capped at 15.
    uint32_t sets = (n - 14 + 15) / 16;
    lastSet = uint8_t(sets > LAST_STRING_SET ? LAST_STRING_SET : sets);
  }
  // Set s lands at offset 16 * s, so set 15 ends at byte 256. The first failed block stops the
  // loop; earlier blocks remain in `out`, and only the returned status shows that the text is
  // incomplete.
  for (uint8_t set = 1; set <= lastSet && rc == KIV_IPMI_SUCCESS; ++set) {
    rc = readBlock(k, parameter, set, 0, STRING_BLOCK_LENGTH, data);
    if (rc == KIV_IPMI_SUCCESS) std::memcpy(out + 16 * set, data.get() + 2, 16);
    data.release();
  }
  // An operating-system name longer than its 62 characters ends there.
  if (rc == KIV_IPMI_SUCCESS && lastSet == OS_NAME_BLOCKS && n > OS_NAME_CHARS)
    std::memset(out + 2 + OS_NAME_CHARS, 0, SYSINFO_TEXT_SIZE - 2 - OS_NAME_CHARS);
  return KIV_IPMI_DONE("getSysInfoParamType1", rc);
}

KivIpmiStatus getSysInfoParamType2(KivIpmiPrivateData* priv, uint8_t parameter, uint8_t length, uint8_t* out) {
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !out) return KIV_IPMI_DONE("getSysInfoParamType2", KIV_IPMI_INVALID_INPUT);
  // Clearing first means that a failed read leaves zeros rather than old data, which matters when
  // the caller reuses one buffer.
  std::memset(out, 0, length);
  KordiBlock data(k);
  // One extra byte is requested for the byte ahead of the data, which the copy skips: a length of
  // 8 reads 9 bytes.
  KivIpmiStatus rc = readBlock(k, parameter, 0, 0, uint32_t(length) + 1, data);
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(out, data.get() + 1, length);
  return KIV_IPMI_DONE("getSysInfoParamType2", rc);
}

// At most 254 characters: the source holds the length byte and 254 more bytes
// of the 256-byte work buffer, whatever the length byte says.
KivIpmiStatus copyString(char* dest, uint8_t encoding, const uint8_t* source) {
  if (!dest || !source) return KIV_IPMI_INVALID_INPUT;
  // The whole destination is zeroed and at most 254 bytes are copied over it, so the last two
  // bytes stay zero and terminate the text in either branch.
  std::memset(dest, 0, SYSINFO_TEXT_SIZE);
  const size_t room = SYSINFO_TEXT_SIZE - 2;
  // For a nonzero encoding the bytes are copied without looking at the length byte or stopping at
  // a zero byte, so zeros inside the text survive.
  if (encoding != 0) {
    std::memcpy(dest, source + 1, room);
    return KIV_IPMI_SUCCESS;
  }
  // For encoding 0 the length byte counts, capped at 254, and a zero byte ends the text early. A
  // length of 20 with a zero after 5 characters yields 5 characters.
  size_t n = source[0] < room ? source[0] : room;
  for (size_t i = 0; i < n && source[1 + i]; ++i) dest[i] = char(source[1 + i]);
  return KIV_IPMI_SUCCESS;
}

// The top two bits of the type/length byte choose the decoding and the low six give the byte
// count: C5h is type 3 with 5 bytes. Output stops at 63 characters so that the last byte stays
// zero.
void fruDecodeField(uint8_t typeLength, const uint8_t* bytes, char* out) {
  std::memset(out, 0, FRU_FIELD_SIZE);
  const size_t max = FRU_FIELD_SIZE - 1;
  size_t length = typeLength & 0x3F, n = 0;
  switch (typeLength >> 6) {
    case 1:  // BCD plus: two characters a byte, low nibble first
      // Up to 63 bytes could give 126 characters. The limit of 63 is odd, so it can be reached
      // between the two nibbles of a byte and is tested again before the second one.
      for (size_t i = 0; i < length && n < max; ++i) {
        out[n++] = bcdPlusChar(bytes[i] & 0x0F);
        if (n < max) out[n++] = bcdPlusChar(bytes[i] >> 4);
      }
      break;
    case 2: {  // 6-bit packed ASCII: four characters per three bytes
      // Bits left over after the last whole character are dropped: 4 bytes hold 32 bits and give 5
      // characters.
      size_t chars = length * 8 / 6;
      for (size_t c = 0; c < chars && n < max; ++c) {
        // Character c starts at bit 6 * c, counted from the low end of each byte. With bytes A1h
        // 08h, character 1 starts at bit 6: A1h >> 6 is 2, 08h << 2 is 20h, and together 22h + 20h
        // gives 'B'.
        size_t bit = c * 6, at = bit / 8, shift = bit % 8;
        unsigned v = bytes[at] >> shift;
        // A shift above 2 means the six bits run into the next byte. The length test keeps that
        // read inside the field.
        if (shift > 2 && at + 1 < length) v |= unsigned(bytes[at + 1]) << (8 - shift);
        out[n++] = char((v & 0x3F) + 0x20);
      }
      break;
    }
    default:  // binary, 8-bit ASCII and Latin-1: as they are
      for (size_t i = 0; i < length && n < max; ++i) out[n++] = char(bytes[i]);
      break;
  }
}

// ---------------------------------------------------------------- slots 0-5

KivIpmiStatus getSysInfo(KivIpmi* t, SysInfoRecord* rec) {
  TRACE_DEBUG("KivIpmi::getSysInfo\n");
  KordiEntryTable* k = kordiOf(t);
  // The steps below run in a fixed order and each needs the one before to succeed. After a failure
  // the fields already read stay filled and the later ones stay zero, so the record is complete
  // only when the status is success.
  if (!k || !rec) return KIV_IPMI_DONE("getSysInfo", KIV_IPMI_INVALID_INPUT);
  std::memset(rec, 0, sizeof *rec);
  uint8_t* work = static_cast<uint8_t*>(std::calloc(1, SYSINFO_TEXT_SIZE));
  if (!work) return KIV_IPMI_DONE("getSysInfo", KIV_IPMI_NO_MEMORY);
  KordiBlock fru(k);
  // The address is fetched once and used for every attempt of this read, unlike in getBmcInfo.
  uint8_t rsSA = k->QZHIPMGetBMCSlaveAddress();
  // The FRU entry returns its block and reports its status through a pointer, so the lambda stores
  // the block and passes on only the status for the retry decision.
  uint32_t status = kordiCallWithRetry(
      [&] {
        uint32_t st = 0;
        fru.reset(k->QZHIPMReadFRUData(rsSA, 0, 0, FRU_PRODUCT_AREA, 0, &st, KORDI_TYPED_FLAG));
        return st;
      },
      [&] { TRACE_DEBUG("QZHIPMReadFRUData(0x%02X, 0, 0, 4, 0)\n", rsSA); });
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  // A failed FRU read ends the whole query. Status 0 without a block does not: the manufacturer
  // stays empty and the parameters are still read.
  if (status != 0) {
    TRACE_ERROR("\nQZHIPMReadFRUData IPMI Completion Code: 0x%02X -- %s\n\n", status,
                getIpmiCompletionCodeStr(uint8_t(status)));
    rc = KIV_IPMI_COMMAND_FAILED;
  } else if (fru.get()) {
    // Byte 3 of the returned block is the field's type/length byte, and its content starts at byte
    // 4.
    fruDecodeField(fru.get()[3], fru.get() + 4, rec->productManufacturer);
  }
  if (rc == KIV_IPMI_SUCCESS) {
    rc = getSysInfoParamType1(t->pPrivateData, SI_DESCRIPTION, work);
    if (rc == KIV_IPMI_SUCCESS) {
      rec->descriptionEncoding = work[0] & 0x0F;
      copyString(rec->description, rec->descriptionEncoding, work + 1);
    }
  }
  if (rc == KIV_IPMI_SUCCESS) {
    std::memset(work, 0, SYSINFO_TEXT_SIZE);
    // The 8 bytes are a length byte and up to 7 characters. The length is capped at the field
    // size, so a reported 9 copies 7 and leaves no terminator.
    rc = getSysInfoParamType2(t->pPrivateData, SI_TAG, 8, work);
    if (rc == KIV_IPMI_SUCCESS) {
      size_t n = work[0] < sizeof rec->systemTag ? work[0] : sizeof rec->systemTag;
      std::memcpy(rec->systemTag, work + 1, n);
    }
  }
  if (rc == KIV_IPMI_SUCCESS) {
    std::memset(work, 0, SYSINFO_TEXT_SIZE);
    // The revision is optional: its failure is not stored in `rc`, so getSysInfo still succeeds
    // and FFh marks the value as unreadable.
    if (getSysInfoParamType2(t->pPrivateData, SI_REVISION, 1, work) == KIV_IPMI_SUCCESS) {
      rec->systemRevision = work[0];
    } else {
      rec->systemRevision = 0xFF;
      TRACE_ERROR("\nSystem Revision returned error, setting revision number to default val\n\n");
    }
  }
  std::free(work);
  return KIV_IPMI_DONE("getSysInfo", rc);
}

// The text buffer of this and the next two getters must hold 256 bytes, since copyString clears
// that many whatever the text's length.
KivIpmiStatus getBiosVersion(KivIpmi* t, uint32_t* e, char* text) {
  return readText(t, "getBiosVersion", SI_FIRMWARE_VERSION, e, text);
}
KivIpmiStatus getHostname(KivIpmi* t, uint32_t* e, char* text) {
  return readText(t, "getHostname", SI_SYSTEM_NAME, e, text);
}
KivIpmiStatus getOsName(KivIpmi* t, uint32_t* e, char* text) { return readText(t, "getOsName", SI_OS_NAME, e, text); }

// The responder address is asked again before every attempt.
KivIpmiStatus getBmcInfo(KivIpmi* t, BmcInfoRecord* rec) {
  TRACE_DEBUG("KivIpmi::getBmcInfo\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k || !rec) return KIV_IPMI_DONE("getBmcInfo", KIV_IPMI_INVALID_INPUT);
  // This address is asked for the trace line alone; the read below asks for its own, and its trace
  // callback is therefore empty.
  TRACE_DEBUG("QZHIPMGetDeviceID(0x%02X, 0)\n", k->QZHIPMGetBMCSlaveAddress());
  KordiBlock data(k);
  KivIpmiStatus rc = kordiRead(
      KORDI_SITE, "QZHIPMGetDeviceID", data, sizeof *rec,
      [&](uint32_t* st) { return k->QZHIPMGetDeviceID(k->QZHIPMGetBMCSlaveAddress(), 0, st, KORDI_TYPED_FLAG); },
      [] {});
  if (rc == KIV_IPMI_SUCCESS) std::memcpy(rec, data.get(), sizeof *rec);
  return KIV_IPMI_DONE("getBmcInfo", rc);
}

KivIpmiStatus getWatchdogTimer(KivIpmi* t, WatchdogTimerRecord* rec) {
  // `sizeof *rec` is settled at compile time, so a null record is not touched before readRecord
  // rejects it. The same size sets the request length and the copy, which is why the record must
  // keep its asserted 8 bytes.
  return readRecord(
      t, "getWatchdogTimer", "QZHIPMGetWatchdogTimer", rec, sizeof *rec,
      [](KordiEntryTable* k, uint32_t* st) { return k->QZHIPMGetWatchdogTimer(0, st, KORDI_TYPED_FLAG); });
}

// ---------------------------------------------------------------- chassis

KivIpmiStatus getChassisStatus(KivIpmi* t, ChassisStatusRecord* rec) {
  return readRecord(
      t, "getChassisStatus", "QZHIPMGetChassisStatus", rec, sizeof *rec,
      [](KordiEntryTable* k, uint32_t* st) { return k->QZHIPMGetChassisStatus(0, st, KORDI_TYPED_FLAG); });
}

// The control code goes to the chassis command as given, with no range check here, so the caller
// must pass a valid one.
KivIpmiStatus executeChassisCtrl(KivIpmi* t, uint8_t control) {
  TRACE_DEBUG("KivIpmi::executeChassisCtrl\n");
  KordiEntryTable* k = kordiOf(t);
  if (!k) return KIV_IPMI_DONE("executeChassisCtrl", KIV_IPMI_INVALID_INPUT);
  KivIpmiStatus rc = kordiWrite(
      KORDI_SITE, "QZHIPMChassisControl", [&] { return k->QZHIPMChassisControl(0, control, KORDI_TYPED_FLAG); },
      [&] { TRACE_DEBUG("QZHIPMChassisControl(0, 0x%02X)\n", control); });
  return KIV_IPMI_DONE("executeChassisCtrl", rc);
}

// ---------------------------------------------------------------- IPv6 alert destinations

KivIpmiStatus getSysInfoParamType3(KivIpmiPrivateData* priv, uint8_t destination, char* address40) {
  // Reads one destination's text in numbered sets, with the destination as block selector. Set 0
  // gives the total length and the first 11 characters, later sets 16 each.
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !address40) return KIV_IPMI_INVALID_INPUT;
  char* buffer = static_cast<char*>(std::calloc(1, SYSINFO_TEXT_SIZE));
  if (!buffer) return KIV_IPMI_NO_MEMORY;
  KordiBlock data(k);
  KivIpmiStatus rc = readBlock(k, SI_IPV6_ALERT, 0, destination, 19, data);
  size_t have = 0, total = 0;
  if (rc == KIV_IPMI_SUCCESS) {
    uint8_t l = data.get()[4];
    // The length byte also counts the three bytes between itself and the text, so 18 means 15
    // characters. A value below 3 is taken as an empty address instead of wrapping round.
    total = l < 3 ? 0 : size_t(l) - 3;  // at most 252: the buffer holds it
    have = total < IPV6_FIRST_CHARS ? total : IPV6_FIRST_CHARS;
    std::memcpy(buffer, data.get() + 8, have);
    data.release();
  }
  // Later sets carry 3 leading bytes, and the last one is requested only as long as needed. For 39
  // characters the sets bring 11, 16 and 12, and the last request is 15 bytes.
  for (uint8_t set = 1; rc == KIV_IPMI_SUCCESS && have < total; ++set) {
    size_t c = total - have < 16 ? total - have : 16;
    rc = readBlock(k, SI_IPV6_ALERT, set, destination, uint32_t(c + 3), data);
    if (rc == KIV_IPMI_SUCCESS) std::memcpy(buffer + have, data.get() + 3, c);
    data.release();
    have += c;
  }
  if (rc == KIV_IPMI_SUCCESS) {
    TRACE_DEBUG("String returned: %s\n", buffer);
    for (size_t i = 0; i < have; ++i) TRACE_DEBUG("0x%02X\n", uint8_t(buffer[i]));
    // The caller's buffer is touched only once every set has arrived, and at most 39 characters
    // reach it even if the BMC reports more.
    for (size_t i = 0; i < IPV6_MAX_CHARS && buffer[i]; ++i) address40[i] = buffer[i];
  }
  std::free(buffer);
  return rc;
}

// Writes one destination in the layout getSysInfoParamType3 reads. A request has no revision byte,
// so every offset is one lower: the length is at 3 instead of 4, and the text at 7 instead of 8.
KivIpmiStatus setSysInfoParamType(KivIpmiPrivateData* priv, uint8_t destination, const char* address) {
  KordiEntryTable* k = kordiOf(priv);
  if (!k || !address) return KIV_IPMI_INVALID_INPUT;
  uint8_t* block = static_cast<uint8_t*>(std::calloc(1, 19));
  if (!block) return KIV_IPMI_NO_MEMORY;
  size_t n = std::strlen(address), sent = 0;
  block[0] = 0;
  block[1] = destination;
  // The length includes the three bytes ahead of the text, matching the subtraction in the reader:
  // 15 characters are stored as 18.
  block[3] = uint8_t(n + 3);
  size_t first = n < IPV6_FIRST_CHARS ? n : IPV6_FIRST_CHARS;
  std::memcpy(block + 7, address, first);
  uint32_t length = uint32_t(7 + first);
  sent = first;
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  // Sends the prepared block first and builds the next one afterwards, so an empty address still
  // sends set 0 with its header alone.
  for (;;) {
    uint32_t status = kordiCallWithRetry(
        [&] { return k->QZHIPMSetSystemInfoParameter(0, SI_IPV6_ALERT, length, block, KORDI_TYPED_FLAG); },
        [&] {
          TRACE_DEBUG("QZHIPMSetSystemInfoParameter(0, 0xF0, length %u, set %u, block %u)\n", length, block[0],
                      block[1]);
        });
    // A rejected block stops the transfer. Sets accepted before it are not rolled back, so the
    // destination may then hold part of the new address.
    if (status != 0) {
      TRACE_ERROR("\nQZHIPMSetSystemInfoParameter IPMI Completion Code: 0x%02X -- %s\n\n", status,
                  getIpmiCompletionCodeStr(uint8_t(status)));
      rc = KIV_IPMI_COMMAND_FAILED;
      break;
    }
    if (sent >= n) break;
    // Only the set number changes between blocks; the destination in byte 1 is kept.
    block[0] = uint8_t(block[0] + 1);
    size_t c = n - sent < 16 ? n - sent : 16;
    // Clears everything after the two selector bytes, so that neither the length header nor old
    // text from the previous set remains. Text now starts at byte 2, and a 39-character address
    // goes out in requests of 18, 18 and 14 bytes.
    std::memset(block + 2, 0, 17);
    std::memcpy(block + 2, address + sent, c);
    length = uint32_t(2 + c);
    sent += c;
  }
  std::free(block);
  return rc;
}

// The arguments are checked before `pPrivateData` is read from the table; the block work and its
// status come from getSysInfoParamType3.
KivIpmiStatus getPetIpv6AlertDest(KivIpmi* t, uint8_t destination, char* address40) {
  TRACE_DEBUG("KivIpmi::getPetIpv6AlertDest\n");
  if (!kordiOf(t) || !address40) return KIV_IPMI_DONE("getPetIpv6AlertDest", KIV_IPMI_INVALID_INPUT);
  return KIV_IPMI_DONE("getPetIpv6AlertDest", getSysInfoParamType3(t->pPrivateData, destination, address40));
}

KivIpmiStatus setPetIpv6AlertDest(KivIpmi* t, uint8_t destination, const char* address) {
  TRACE_DEBUG("KivIpmi::setPetIpv6AlertDest\n");
  if (!kordiOf(t) || !address) return KIV_IPMI_DONE("setPetIpv6AlertDest", KIV_IPMI_INVALID_INPUT);
  return KIV_IPMI_DONE("setPetIpv6AlertDest", setSysInfoParamType(t->pPrivateData, destination, address));
}
