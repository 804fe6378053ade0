// Firmware update, controller control, log and certificate commands until
// they are built: listed by help, and say so.
#include "legacy/shell/spadm.h"

namespace kivlegacy {

// Turns the command word into one error message and hands back SPADM_ERROR (255), so a run of such
// a command ends as a failure. The handlers made below all pass their argv[0] here and do no other
// work.
int spadmNotYetAvailable(const char* command) {
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: the command \"%s\" is not yet available\n", g_hdr, command);
  return SPADM_ERROR;
}

// Makes a complete handler of the SpadmHandler shape; a command that gets its real handler must
// leave the list, or the name is defined twice.
#define NOT_YET(fn) \
  int fn(int, char* argv[]) { return spadmNotYetAvailable(argv[0]); }
NOT_YET(spadm_cmd_en_dis_rem)
NOT_YET(spadm_cmd_clearasrscreen)
NOT_YET(spadm_cmd_clrkivlog)
NOT_YET(spadm_cmd_coredump)
NOT_YET(spadm_cmd_fwupdate)
NOT_YET(spadm_cmd_getkivlog)
NOT_YET(spadm_cmd_getkivtime)
NOT_YET(spadm_cmd_getsel)
NOT_YET(spadm_cmd_getsensors)
NOT_YET(spadm_cmd_gettracelog)
NOT_YET(spadm_cmd_localauthenable)
NOT_YET(spadm_cmd_qelcdump)
NOT_YET(spadm_cmd_qelcreset)
NOT_YET(spadm_cmd_qelcresetcfg)
NOT_YET(spadm_cmd_serveraction)
NOT_YET(spadm_cmd_setkiv)
NOT_YET(spadm_cmd_setkivtime)
NOT_YET(spadm_cmd_sslcertupload)
NOT_YET(spadm_cmd_sslcertdownload)
NOT_YET(spadm_cmd_sslcsrgen)
NOT_YET(spadm_cmd_testalphapage)
NOT_YET(spadm_cmd_testemail)
NOT_YET(spadm_cmd_testnumpage)
NOT_YET(spadm_cmd_testtrap)
#undef NOT_YET

}  // namespace kivlegacy
