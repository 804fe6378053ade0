/*
 * Gives slot operations a common start and end. kivOemEntry traces the name, refuses null
 * arguments and, if asked, lets kivOemReady fetch the status flags through the table itself.
 * kivOemClose traces a failure and hands the code back, so an operation can return its call
 * directly.
 */
#include "oem/kivoemframe.h"

#include "kivcommon/tracelog.h"
#include "ipmi/transport/kordi/ipmi_kordi.h"

KivIpmiStatus kivOemReady(KivIpmi* t) {
  if (!t->getKivStatus) return KIV_IPMI_INVALID_INPUT;
  uint32_t flags = 0;
  KivIpmiStatus rc = t->getKivStatus(t, &flags);
  if (rc) return rc;
  if (!(flags & KIV_READY_EXTENDED)) {
    TRACE_ERROR("\nKIV is in NOT READY State\n\n");
    return KIV_IPMI_NOT_READY;
  }
  return KIV_IPMI_SUCCESS;
}

KivIpmiStatus kivOemEntry(const char* op, KivIpmi* t, const void* argument, bool readinessTest) {
  TRACE_DEBUG("\n****************************************\n%s:\n\n", op);
  if (!t || !t->pPrivateData || !argument) return KIV_IPMI_INVALID_INPUT;
  return readinessTest ? kivOemReady(t) : KIV_IPMI_SUCCESS;
}

KivIpmiStatus kivOemClose(const char* op, KivIpmiStatus rc) {
  if (rc) KIV_IPMI_CLOSE(op, rc);
  return rc;
}
