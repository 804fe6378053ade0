// The controller interface table's state outside the start: its globals, the
// status and completion-code texts, the readiness test and controller kind,
// the channel numbers.
#include "ipmi/table/ipmi_table.h"

#include "common/kiv_iana.h"
#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

KivIpmiPrivateData* g_pPrivateData = nullptr;
uint16_t g_sdrIndexSel = 0;
// Zero until a readiness test gets an answer, then byte 2 of that reply. Zero matches none of the
// KIV_TYPE_CODE values.
uint16_t g_kivTypeCode = 0;
// Starts at 0x26 and becomes 0x20 once getKivStatus has read its sensor; a failed read leaves it
// as it was.
uint32_t g_IpmiKivRSSA = 0x26;
uint8_t IPMI_KIV_IANA[3] = {kivIanaByte(0), kivIanaByte(1), kivIanaByte(2)};

// ---------------------------------------------------------------- texts

const char* KivIpmiGetStatusStr(uint32_t code) {
  static const char* const texts[] = {
      "Command successful",
      "Initialization failed",
      "Memory Allocation failed",
      "Loading of shared library failed",
      "Invalid input parameter",
      "Input buffer too small",
      "KIV not present",
      "IPMI interface to KIV is not ready",
      "KIV is in not ready state",
      "IPMI command reservation failed",
      "Invalid buffer length returned by KIV",
      "Command failed",
      "Unknown value returned by KIV",
      "Invalid data format returned by BMC",
      "Raw SEL data to text conversion failed",
      "Function failed",
      nullptr,  // 16 is not used
      "SD absent and/or SD write protected",
      "Object Absent",
  };
  // The bound is tested before the entry is read. Code 4 gives "Invalid input parameter"; 16 hits
  // the null entry and 19 lies past the end, so both give the fallback text.
  if (code < sizeof texts / sizeof texts[0] && texts[code]) return texts[code];
  return "Unknown status code";
}

const char* getIpmiCompletionCodeStr(uint8_t code) {
  static const char* const generic[] = {
      "Node Busy",                                                 // C0h
      "Invalid Command",                                           // C1h
      "Command invalid for given LUN",                             // C2h
      "Timeout while processing command",                          // C3h
      "Command not completed because of a lack of storage space",  // C4h
      "Reservation Canceled or Invalid Reservation ID",            // C5h
      "Request data truncated",                                    // C6h
      "Request data length invalid",                               // C7h
      "Request data field length limit exceeded",                  // C8h
      "Parameter out of range",                                    // C9h
      "Cannot return number of requested data bytes",              // CAh
      "Requested Sensor, data, or record not present",             // CBh
      "Invalid data field in Request",                             // CCh
      "Command illegal for specified sensor or record type",       // CDh
      "Command response could not be provided",                    // CEh
      "Cannot execute duplicated request",                         // CFh
      "SDR Repository in update mode",                             // D0h
      "Device in firmware update mode",                            // D1h
      "BMC initialization in progress",                            // D2h
      "Destination unavailable",                                   // D3h
      "Insufficient privilege level",                              // D4h
      "Command parameter(s), not supported in present state",      // D5h
      "Parameter is illegal because, sub-function unavailable",    // D6h
  };
  // The table starts at C0h, so C3h gives index 3, the timeout text. Codes in the gaps between the
  // ranges, 7Fh, BFh and D7h to FEh, fall through to the last line.
  if (code == 0x00) return "Command Completed Normally";
  if (code <= 0x7E) return "Device specific (OEM) completion code";
  if (code >= 0x80 && code <= 0xBE) return "Command Specific completion code";
  if (code >= 0xC0 && code <= 0xD6) return generic[code - 0xC0];
  if (code == 0xFF) return "Unknown Status Code";
  return "Unknown Completion Code";
}

// ---------------------------------------------------------------- readiness and kind

KivIpmiStatus getKivStatus(KivIpmi* table, uint32_t* readyWord) {
  if (!table || !readyWord || !table->pPrivateData || !table->pPrivateData->kordi) {
    KIV_IPMI_CLOSE("getKivStatus", KIV_IPMI_INVALID_INPUT);
    return KIV_IPMI_INVALID_INPUT;
  }
  KordiEntryTable* k = table->pPrivateData->kordi;
  KivIpmiStatus rc = KIV_IPMI_SUCCESS;
  uint8_t rsSA = k->QZHIPMGetBMCSlaveAddress();
  uint8_t* data = nullptr;
  uint32_t status = kordiCallWithRetry(
      [&] {
        uint32_t st = 0;
        // A retry overwrites the pointer, so the block of the attempt before goes back to the
        // library first. After the call data holds the last attempt's block, if it gave one.
        if (data) k->QZHIPMIFreeGeneric(data);
        data = k->QZHIPMGetSensorReading(rsSA, 0, 0x70, &st, KORDI_TYPED_FLAG);
        return st;
      },
      [&] { TRACE_DEBUG("QZHIPMGetSensorReading(0x%02X, 0, 0x70, 320)\n", rsSA); });
  // A nonzero status outranks returned data, and only its low byte picks the text. All three
  // branches run on to the one release of the block below.
  if (status != 0) {
    TRACE_ERROR("\nQZHIPMGetSensorReading IPMI Completion Code: 0x%02X -- %s\n\n", status,
                getIpmiCompletionCodeStr(uint8_t(status)));
    rc = KIV_IPMI_COMMAND_FAILED;
  } else if (!data) {
    TRACE_ERROR("\nQZHIPMGetSensorReading failed to return any data\n\n");
    rc = KIV_IPMI_COMMAND_FAILED;
  } else {
    TraceHexDump(TRACE_LEVEL_DEBUG, "Returned data:\n", data, 4);
    // With 0x81 here, getKivType and getSpecificKivType both return 1; with 0x01 they return 0 and
    // 4.
    g_kivTypeCode = data[2];
    g_IpmiKivRSSA = 0x20;
  }
  if (data) k->QZHIPMIFreeGeneric(data);
  *readyWord |= KIV_READY_PRESENT | KIV_READY_IPMI | KIV_READY_NO_READER | KIV_READY_EXTENDED;
  if (rc) KIV_IPMI_CLOSE("getKivStatus", rc);
  return rc;
}

uint32_t getKivType(void) {
  TRACE_DEBUG("*************getKivType*************\n\n");
  // Code 0x81 alone gives 1; any other code, and the zero before the first answer, gives 0.
  if (g_kivTypeCode == KIV_TYPE_CODE_MODULAR) {
    TRACE_DEBUG("TYPE=Nokiv modular\n\n");
    return 1;
  }
  TRACE_DEBUG("TYPE=Nokiv monolithic\n\n");
  return 0;
}

uint32_t getSpecificKivType(void) {
  uint32_t kind;
  // The kinds are a numbering apart from the type codes: 0x07 gives 3, and a code outside these
  // four gives 0.
  switch (g_kivTypeCode) {
    case KIV_TYPE_CODE_MODULAR:
      kind = 1;
      break;
    case KIV_TYPE_CODE_MODULAR_PREVIOUS:
      kind = 2;
      break;
    case KIV_TYPE_CODE_MONOLITHIC_OLDER:
      kind = 3;
      break;
    case KIV_TYPE_CODE_MONOLITHIC:
      kind = 4;
      break;
    default:
      kind = 0;
      break;
  }
  TRACE_DEBUG("getSpecificKivType: type code 0x%02X, kind %u\n\n", g_kivTypeCode, kind);
  return kind;
}

// ---------------------------------------------------------------- channel numbers

KivIpmiStatus loadChanNumbers(KivIpmiPrivateData* priv) {
  if (!priv || !priv->kordi) return KIV_IPMI_INVALID_INPUT;
  if (priv->chanNumbersLoaded) return KIV_IPMI_SUCCESS;
  // Defaults for what the scan does not find or does not look for: if no channel reports itself as
  // LAN, lanChannel stays 1.
  priv->ipmbChannel = 0;
  priv->lanChannel = 1;
  priv->presentChannel = 0x0E;
  priv->systemChannel = 0x0F;
  KordiEntryTable* k = priv->kordi;
  for (uint8_t channel = 1; channel <= 7; ++channel) {
    uint8_t* data = nullptr;
    uint32_t status = kordiCallWithRetry(
        [&] {
          uint32_t st = 0;
          if (data) k->QZHIPMIFreeGeneric(data);
          data = k->QZHIPMGetChannelInfo(0, channel, &st, KORDI_TYPED_FLAG);
          return st;
        },
        [&] { TRACE_DEBUG("QZHIPMGetChannelInfo(0, %u, 320)\n", channel); });
    // An absent channel is no failure, and the scan goes on with the next number. Any other
    // nonzero status, or a reply without data, ends the scan below.
    if (status == KORDI_STATUS_NO_CHANNEL) {
      if (data) k->QZHIPMIFreeGeneric(data);
      continue;
    }
    if (status != 0 || !data) {
      TRACE_ERROR("\nQZHIPMGetChannelInfo IPMI Completion Code: 0x%02X -- %s\n\n", status,
                  getIpmiCompletionCodeStr(uint8_t(status)));
      if (data) k->QZHIPMIFreeGeneric(data);
      return KIV_IPMI_COMMAND_FAILED;
    }
    TraceHexDump(TRACE_LEVEL_DEBUG, "Returned data:\n", data, 9);
    // Byte 1 of the reply is the channel's medium type, 4 for LAN and 5 for serial, and byte 0 is
    // its number. Where two channels share a type the last one wins: LAN on 1 and 3 leaves 3.
    if (data[1] == 4)
      priv->lanChannel = data[0];
    else if (data[1] == 5)
      priv->serialChannel = data[0];
    k->QZHIPMIFreeGeneric(data);
  }
  // Set only after a full scan, so a call that failed midway is followed by a fresh scan on the
  // next request.
  priv->chanNumbersLoaded = 1;
  return KIV_IPMI_SUCCESS;
}

namespace {

// The member pointer picks the field to hand out, so the five getters share one null check and one
// load. The caller's byte is written only on success.
KivIpmiStatus channelGetter(const char* op, KivIpmiPrivateData* priv, uint8_t* out,
                            uint8_t KivIpmiPrivateData::*field) {
  KivIpmiStatus rc = (!priv || !out) ? KIV_IPMI_INVALID_INPUT : loadChanNumbers(priv);
  if (rc == KIV_IPMI_SUCCESS) {
    *out = priv->*field;
  } else {
    KIV_IPMI_CLOSE(op, rc);
  }
  return rc;
}

}  // namespace

// The scan never changes this field, so success gives 0, yet a failed scan makes this call fail
// too.
KivIpmiStatus getIpmbChanNumb(KivIpmiPrivateData* p, uint8_t* c) {
  return channelGetter("getIpmbChanNumb", p, c, &KivIpmiPrivateData::ipmbChannel);
}
KivIpmiStatus getLanChanNumb(KivIpmiPrivateData* p, uint8_t* c) {
  return channelGetter("getLanChanNumb", p, c, &KivIpmiPrivateData::lanChannel);
}
KivIpmiStatus getSerialChanNumb(KivIpmiPrivateData* p, uint8_t* c) {
  return channelGetter("getSerialChanNumb", p, c, &KivIpmiPrivateData::serialChannel);
}
// As with getIpmbChanNumb, the scan must succeed first although the value handed out is the fixed
// 0x0E.
KivIpmiStatus getPresentChanNumb(KivIpmiPrivateData* p, uint8_t* c) {
  return channelGetter("getPresentChanNumb", p, c, &KivIpmiPrivateData::presentChannel);
}
KivIpmiStatus getSystemChanNumb(KivIpmiPrivateData* p, uint8_t* c) {
  return channelGetter("getSystemChanNumb", p, c, &KivIpmiPrivateData::systemChannel);
}
