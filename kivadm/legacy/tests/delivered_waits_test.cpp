// The waits of the delivered layer. The test programs that wait on an
// absent or silent service build these waits shortened (this program's other
// sources see the shortened values too); this source is built as the
// delivered layer is, and the values it sees are the ones delivered.
#include <gtest/gtest.h>

#include "legacy/message/spcmp.h"
#include "legacy/os/csocket.h"
#include "legacy/os/oscommon.h"
#include "legacy/tftp.h"

using namespace kivlegacy;

TEST(ServiceWaits, TheDeliveredBuildKeepsTheRealWaits) {
  const struct {
    const char* what;
    int value, real;
  } waits[] = {
      {"service connect wait", KIV_SERVICE_CONNECT_WAIT_MS, 1000},
      {"pause between connect tries", KIV_CONNECT_RETRY_PAUSE_MS, 1000},
      {"transfer reply wait", TFTP_SERVICE_REPLY_WAIT_MS, 6000},
      {"service reply wait", SPCMP_SERIAL_WAIT_MS, 5000},
      {"pause before a block sent again", TFTP_RESEND_PAUSE_MS, 300},
      {"pause between looks at a closed connection", CSOCKET_CLOSED_LOOK_PAUSE_MS, 1000},
  };
  for (const auto& w : waits) EXPECT_EQ(w.value, w.real) << w.what;
}
