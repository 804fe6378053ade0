// System event log accessors over slots 10 (count), 12 and 13 (one entry and
// its text) and 14 (clear).
#include "accessors/sel.h"

#include "accessors/field_engine.h"

// The pointer is checked before the interface, so a null count gives the argument status even when
// there is no function table. A missing table and a failed request give the same status.
AccessorStatus SelGetNumberOfEntries(uint16_t* count) {
  if (!count) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  if (!g_pKivIpmi || g_pKivIpmi->getNumbOfSelEntries(g_pKivIpmi, count) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus SelGet(uint32_t record, uint16_t* next, char* description, uint16_t descriptionLength, char* date,
                      uint16_t dateLength, uint8_t* severity, SELEntry* entry) {
  if (!next || !description || !date || !severity || !entry) {
    TRACE_ASSERT();
    return ACCESSOR_BAD_ARGUMENT;
  }
  // Records count from 1 for the caller but from 0 in the request: record 1 is asked for as 0. The
  // value in next is handed back as getSel leaves it.
  if (!g_pKivIpmi || g_pKivIpmi->getSel(g_pKivIpmi, uint16_t(record - 1), entry, next) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  // Works on the raw entry just read, so it must follow getSel. If it fails, entry and next may
  // already be filled although the call reports a failure.
  if (g_pKivIpmi->convertSelToString(g_pKivIpmi, entry, description, descriptionLength, date, dateLength, severity) !=
      KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}

AccessorStatus SelGetTextByIndex(uint32_t record, char* description, uint16_t descriptionLength, char* date,
                                 uint16_t dateLength, uint8_t* severity, SELEntry* entry) {
  // SelGet refuses a null next, so a local takes the value this caller has no use for.
  uint16_t next = 0;
  return SelGet(record, &next, description, descriptionLength, date, dateLength, severity, entry);
}

AccessorStatus SelClear() {
  if (!g_pKivIpmi || g_pKivIpmi->clearSel(g_pKivIpmi) != KIV_IPMI_SUCCESS) {
    TRACE_ASSERT();
    return ACCESSOR_INTERFACE_FAILED;
  }
  return ACCESSOR_SUCCESS;
}
