/*
 * Keeps the two walk callbacks until another attach replaces them; a null record changes nothing
 * and the converter is dropped.
 */
#include "ipmi/texts/ipmi_cslf.h"

namespace {
CSLFFirstRecordFn g_first = nullptr;
CSLFNextRecordFn g_next = nullptr;
}  // namespace

void CSLFAttach(const CSLFAttachInfo* info) {
  if (!info) return;
  g_first = info->first;
  g_next = info->next;
}

void CSLFDetach(void) {}

CSLFFirstRecordFn CSLFGetFirstRecordFn(void) { return g_first; }
CSLFNextRecordFn CSLFGetNextRecordFn(void) { return g_next; }
