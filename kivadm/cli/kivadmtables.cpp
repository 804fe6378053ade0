// The local command tables of kivadm. Rows are searched and listed in table
// order; a row whose name is null ends a table. Rows whose support mask lacks
// bit 0 are never available locally and have no handler. Each row is written
// once, beside its handler's declaration, in kivadmcommands.h and placed here
// into the tables that hold it.
#include "cli/kivadmcommands.h"

#include "kivcommon/kivadmprint.h"

namespace {

constexpr KivadmCommandEntry kEndRow = {nullptr, nullptr, nullptr, nullptr, 0};

// The masks the rows have always carried, whatever their names are built from.
static_assert(KIVADM_ROW_ALL_INTERFACES == 0x3000003Bu && KIVADM_ROW_NOT_LOCAL == 0x3000003Au &&
                  KIVADM_ROW_LOCAL_FIXED_PATH == 0x30000003u && KIVADM_ROW_LOCAL_ONLY == 0x30000001u &&
                  KIVADM_ROW_ALL_INTERFACES_NOT_MODULAR == 0x2000003Bu &&
                  KIVADM_ROW_LOCAL_FIXED_PATH_NOT_MODULAR == 0x20000003u,
              "support masks");

}  // namespace

// Object-model table: used when the controller's command middleware is absent;
// 44 rows in use, the rest end rows.
const KivadmCommandEntry kivadmCommandTable[64] = {
    kHelpRow,
    kArpRow,
    kClearasrscreenRow,
    kClosessnRow,
    kClrkivlogRow,
    kClrselRow,
    kConfigRow,
    kCoredumpRow,
    kCoredumpdeleteRow,
    kFwupdateRow,
    kGetconfigRow,
    kGetniccfgRow,
    kGetkivlogRow,
    kGetkivtimeRow,
    kGetselRow,
    kGetssninfoRow,
    kGetsystagRow,
    kGetsysinfoRow,
    kGettracelogRow,
    kIfconfigRow,
    kKrbkeytabuploadRow,
    kLocalconredirdisableRow,
    kNetstatRow,
    kPingRow,
    kKivdumpRow,
    kKivresetRow,
    kKivresetcfgRow,
    kRemoteimageRow,
    kServeractionRow,
    kSetniccfgRow,
    kSshpkauthRow,
    kSslcertdownloadRow,
    kSslcertuploadRow,
    kSslcertviewRow,
    kSslcsrgenRow,
    kSslkeyuploadRow,
    kTestemailRow,
    kTesttrapRow,
    kUsercertuploadRow,
    kUsercertviewRow,
    kVersionRow,
    kTapvolpartitionRow,
    kTapvolsdRow,
    kVmdisconnectRow,
};

// Pass-through table: used when the middleware is present.
const KivadmCommandEntry Kcs_Pt_CommandTable[51] = {
    kHelpRow,
    kArpRow,
    kClearasrscreenRow,
    kClosessnRow,
    kClrkivlogRow,
    kClrselRow,
    kConfigRow,
    kCoredumpRow,
    kCoredumpdeleteRow,
    kFwupdateRow,
    kGetconfigRow,
    kGetledRow,
    kGetniccfgRow,
    kGetkivlogRow,
    kGetkivtimeRow,
    kGetselRow,
    kGetssninfoRow,
    kGetsystagRow,
    kGetsysinfoRow,
    kGettracelogRow,
    kGetversionRow,
    kGetwexversionRow,
    kIfconfigRow,
    kKrbkeytabuploadRow,
    kLocalconredirdisableRow,
    kNetstatRow,
    kPingRow,
    kKivdumpRow,
    kKivresetRow,
    kKivresetcfgRow,
    kRemoteimageRow,
    kServeractionRow,
    kSetniccfgRow,
    kSetledRow,
    kSshpkauthRow,
    kSslcertdownloadRowPt,
    kSslcertuploadRowPt,
    kSslcertviewRowPt,
    kSslcsrgenRowPt,
    kSslencryptionstrengthRow,
    kSslkeyuploadRowPt,
    kSslresetcfgRow,
    kTestemailRow,
    kTesttrapRow,
    kUsercertuploadRow,
    kUsercertviewRow,
    kVersionRow,
    kTapvolpartitionRow,
    kTapvolsdRow,
    kVmdisconnectRow,
    kEndRow,
};

// Searched after either main table, never listed.
const KivadmCommandEntry kivadmCommandTableInternal[2] = {
    kVmkeyRow,
    kEndRow,
};

void KivadmUsage(void) {
  KivadmPrint("KIVADM usage syntax:\n");
  KivadmPrint(" kivadm <subcommand> <options>\n");
  KivadmPrint("Examples:\n");
  KivadmPrint(" kivadm getsysinfo");
  KivadmPrint(" kivadm getsysinfo -d");
  KivadmPrint(" kivadm getniccfg");
  KivadmPrint(" kivadm setniccfg -d");
  KivadmPrint(" kivadm setniccfg -s 192.168.0.120 255.255.255.0 192.168.0.1");
  KivadmPrint(" kivadm getconfig -g cfgLanNetworking");
  KivadmPrint("");
  KivadmPrint("Display a list of available subcommands for the KIV:");
  KivadmPrint("");
  KivadmPrint(" kivadm help");
  KivadmPrint("");
  KivadmPrint("Display more detailed help for a specific subcommand:");
  KivadmPrint("");
  KivadmPrint(" kivadm help <subcommand>");
}

uint32_t KivadmHelpHelp(KivadmExecutionContext* context) {
  (void)context;
  KivadmPrint("help -- %s", "display usage summary for a subcommand");
  KivadmPrint("\nUsage:\n");
  KivadmPrint("kivadm help <subcommand>\n");
  return 0;
}
