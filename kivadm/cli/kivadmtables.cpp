// The local command tables of kivadm. Rows are searched and listed in table
// order; a row whose name is null ends a table. Rows whose support mask lacks
// bit 0 are never available locally and have no handler. Each row is written
// once below and placed into the tables that hold it.
#include "cli/kivadmcommands.h"

#include "kivcommon/kivadmprint.h"

namespace {

// Rows of the object-model table (the pass-through table shares most of them).
constexpr KivadmCommandEntry kHelpRow = {"help", KivadmHelp, "display usage summary for a subcommand", KivadmShowHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kArpRow = {"arp", nullptr, "display the networking ARP table", KivadmArpHelp, 0x3000003Au};
constexpr KivadmCommandEntry kClearasrscreenRow = {"clearasrscreen", KivadmClearasrscreen, "clear the last ASR (crash) screen", KivadmClearasrscreenHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kClosessnRow = {"closessn", KivadmCloseSsn, "close a session", KivadmCloseSsnHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kClrkivlogRow = {"clrkivlog", KivadmClrkivlog, "clear the KIV log", KivadmClrkivlogHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kClrselRow = {"clrsel", KivadmClrsel, "clear the System Event Log (SEL)", KivadmClrselHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kConfigRow = {"config", KivadmConfig, "modify KIV configuration properties", KivadmConfigHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kCoredumpRow = {"coredump", KivadmCoredump, "display the last KIV coredump", KivadmCoredumpHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kCoredumpdeleteRow = {"coredumpdelete", KivadmCoredumpdelete, "delete the last KIV coredump", KivadmCoredumpdeleteHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kFwupdateRow = {"fwupdate", KivadmFwupdate, "update the KIV firmware", KivadmFwupdateHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetconfigRow = {"getconfig", KivadmGetconfig, "display KIV configuration properties", KivadmGetconfigHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetniccfgRow = {"getniccfg", KivadmGetniccfg, "display current network settings", KivadmGetniccfgHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetkivlogRow = {"getkivlog", KivadmGetkivlog, "display the KIV log", KivadmGetkivlogHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetkivtimeRow = {"getkivtime", KivadmGetkivtime, "display the current KIV time", KivadmGetkivtimeHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetselRow = {"getsel", KivadmGetsel, "display records from the System Event Log (SEL)", KivadmGetselHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetssninfoRow = {"getssninfo", KivadmGetssninfo, "display session information", KivadmGetssninfoHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetsystagRow = {"getsystag", KivadmGetsystag, "display system tag information", KivadmGetsystagHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetsysinfoRow = {"getsysinfo", KivadmGetsysinfo, "display general KIV and system information", KivadmGetsysinfoHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGettracelogRow = {"gettracelog", KivadmGettracelog, "display the KIV diagnostic trace log", KivadmGettracelogHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kIfconfigRow = {"ifconfig", nullptr, "display network interface information", KivadmIfconfigHelp, 0x3000003Au};
constexpr KivadmCommandEntry kKrbkeytabuploadRow = {"krbkeytabupload", KivadmKrbkeytabupload, "upload kerberose keytab file to the KIV", KivadmKrbkeytabuploadHelp, 0x30000003u};
constexpr KivadmCommandEntry kLocalconredirdisableRow = {"localconredirdisable", KivadmLocalConRedirDisable, "disable the Virtual Console from a local Console", KivadmVkvmConReLocalDisHelp, 0x30000001u};
constexpr KivadmCommandEntry kNetstatRow = {"netstat", nullptr, "display routing table and network statistics", KivadmNetstatHelp, 0x3000003Au};
constexpr KivadmCommandEntry kPingRow = {"ping", nullptr, "send ICMP echo packets on the network", KivadmPingHelp, 0x3000003Au};
constexpr KivadmCommandEntry kKivdumpRow = {"kivdump", nullptr, "display KIV diagnostic information", KivadmKivdumpHelp, 0x3000003Au};
constexpr KivadmCommandEntry kKivresetRow = {"kivreset", KivadmKivreset, "perform a KIV reset operation", KivadmKivresetHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kKivresetcfgRow = {"kivresetcfg", KivadmKivresetcfg, "restore the KIV configuration to factory defaults", KivadmKivresetcfgHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kRemoteimageRow = {"remoteimage", KivadmRemoteImage, "Makes a remote ISO image available to the server", KivadmRemoteImageHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kServeractionRow = {"serveraction", KivadmServeraction, "perform system power management operations", KivadmServeractionHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSetniccfgRow = {"setniccfg", KivadmSetniccfg, "modify network configuration properties", KivadmSetniccfgHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSshpkauthRow = {"sshpkauth", KivadmSSHPKAuth, "manage SSH PK authentication keys on the KIV", KivadmSSHPKAuthHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslcertdownloadRow = {"sslcertdownload", KivadmSslcertdownload, "download an SSL certificate from the KIV", KivadmSslcertdownloadHelp, 0x30000003u};
constexpr KivadmCommandEntry kSslcertuploadRow = {"sslcertupload", KivadmSslcertupload, "upload an SSL certificate to the KIV", KivadmSslcertuploadHelp, 0x30000003u};
constexpr KivadmCommandEntry kSslcertviewRow = {"sslcertview", KivadmSslcertview, "view SSL certificate information", KivadmSslcertviewHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslcsrgenRow = {"sslcsrgen", KivadmSslcsrgen, "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslkeyuploadRow = {"sslkeyupload", KivadmSslkeyupload, "upload an SSL key to the KIV", KivadmSslkeyuploadHelp, 0x20000003u};
constexpr KivadmCommandEntry kTestemailRow = {"testemail", KivadmTestemail, "test KIV e-mail notifications", KivadmTestemailHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kTesttrapRow = {"testtrap", KivadmTesttrap, "test KIV SNMP trap notifications", KivadmTesttrapHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kUsercertuploadRow = {"usercertupload", KivadmUsercertupload, "upload an user certificate to the OKIV", KivadmUsercertuploadHelp, 0x20000003u};
constexpr KivadmCommandEntry kUsercertviewRow = {"usercertview", KivadmUsercertview, "view user certificate information", KivadmUsercertviewHelp, 0x2000003Bu};
constexpr KivadmCommandEntry kVersionRow = {"version", KivadmVersion, "display the version info of KIVADM", KivadmVersionHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kTapvolpartitionRow = {"tapvolpartition", KivadmCreatepartition, "manage partitions on the Tapvol SD card", KivadmCreatepartitionHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kTapvolsdRow = {"tapvolsd", KivadmtapvolsdControl, "perform Tapvol SD Card initialization", KivadmtapvolSDHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kVmdisconnectRow = {"vmdisconnect", KivadmVmdisconnect, "disconnect Virtual Media connections", KivadmVmdisconnectHelp, 0xFFFFFFFFu};

// Rows of the pass-through table that differ from the object-model table or
// that only it has.
constexpr KivadmCommandEntry kGetledRow = {"getled", KcsPtGenericHandler, "get the state of the LED on a module.", KcsPtGetLedHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetversionRow = {"getversion", KcsPtGenericHandler, "Display the current version details", KcsPtGetVersionHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kGetwexversionRow = {"getwexversion", KcsPtGenericHandler, "display the current WEX version details", KcsPtGetWexVersionHelp, 0x2000003Bu};
constexpr KivadmCommandEntry kSetledRow = {"setled", KcsPtGenericHandler, "Set the state of the LED on a module.", KcsPtSetLedHelp, 0x2000003Bu};
constexpr KivadmCommandEntry kSslcertdownloadRowPt = {"sslcertdownload", KcsPtSslcertdownload, "download an SSL certificate from the KIV", KivadmSslcertdownloadHelp, 0x30000003u};
constexpr KivadmCommandEntry kSslcertuploadRowPt = {"sslcertupload", KcsPtSslcertupload, "upload an SSL certificate to the KIV", KivadmSslcertuploadHelp, 0x30000003u};
constexpr KivadmCommandEntry kSslcertviewRowPt = {"sslcertview", KcsPtGenericHandler, "view SSL certificate information", KivadmSslcertviewHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslcsrgenRowPt = {"sslcsrgen", KcsPtSslcsrgen, "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslencryptionstrengthRow = {"sslencryptionstrength", KcsPtGenericHandler, "manage ssl encryption level", KcsPtGenSslEncrStrenghtHelp, 0xFFFFFFFFu};
constexpr KivadmCommandEntry kSslkeyuploadRowPt = {"sslkeyupload", KcsPtSslkeyupload, "upload an SSL key to the KIV", KcsPtSslKeyUploadHelp, 0x20000003u};
constexpr KivadmCommandEntry kSslresetcfgRow = {"sslresetcfg", KcsPtGenericHandler, "resets the web certificate to default.", KcsPtSslResetCfgHelp, 0x3000003Bu};
constexpr KivadmCommandEntry kEndRow = {nullptr, nullptr, nullptr, nullptr, 0};

}  // namespace

// Object-model table: used when the controller's command middleware is absent;
// 44 rows in use, the rest end rows.
const KivadmCommandEntry kivadmCommandTable[64] = {
    kHelpRow, kArpRow, kClearasrscreenRow, kClosessnRow,
    kClrkivlogRow, kClrselRow, kConfigRow, kCoredumpRow,
    kCoredumpdeleteRow, kFwupdateRow, kGetconfigRow, kGetniccfgRow,
    kGetkivlogRow, kGetkivtimeRow, kGetselRow, kGetssninfoRow,
    kGetsystagRow, kGetsysinfoRow, kGettracelogRow, kIfconfigRow,
    kKrbkeytabuploadRow, kLocalconredirdisableRow, kNetstatRow, kPingRow,
    kKivdumpRow, kKivresetRow, kKivresetcfgRow, kRemoteimageRow,
    kServeractionRow, kSetniccfgRow, kSshpkauthRow, kSslcertdownloadRow,
    kSslcertuploadRow, kSslcertviewRow, kSslcsrgenRow, kSslkeyuploadRow,
    kTestemailRow, kTesttrapRow, kUsercertuploadRow, kUsercertviewRow,
    kVersionRow, kTapvolpartitionRow, kTapvolsdRow, kVmdisconnectRow,
};

// Pass-through table: used when the middleware is present.
const KivadmCommandEntry Kcs_Pt_CommandTable[51] = {
    kHelpRow, kArpRow, kClearasrscreenRow, kClosessnRow,
    kClrkivlogRow, kClrselRow, kConfigRow, kCoredumpRow,
    kCoredumpdeleteRow, kFwupdateRow, kGetconfigRow, kGetledRow,
    kGetniccfgRow, kGetkivlogRow, kGetkivtimeRow, kGetselRow,
    kGetssninfoRow, kGetsystagRow, kGetsysinfoRow, kGettracelogRow,
    kGetversionRow, kGetwexversionRow, kIfconfigRow, kKrbkeytabuploadRow,
    kLocalconredirdisableRow, kNetstatRow, kPingRow, kKivdumpRow,
    kKivresetRow, kKivresetcfgRow, kRemoteimageRow, kServeractionRow,
    kSetniccfgRow, kSetledRow, kSshpkauthRow, kSslcertdownloadRowPt,
    kSslcertuploadRowPt, kSslcertviewRowPt, kSslcsrgenRowPt, kSslencryptionstrengthRow,
    kSslkeyuploadRowPt, kSslresetcfgRow, kTestemailRow, kTesttrapRow,
    kUsercertuploadRow, kUsercertviewRow, kVersionRow, kTapvolpartitionRow,
    kTapvolsdRow, kVmdisconnectRow,
    kEndRow,
};

// Searched after either main table, never listed.
const KivadmCommandEntry kivadmCommandTableInternal[2] = {
    {"vmkey", KivadmVmkey, "perform Tapvol operations", KivadmVmkeyHelp, 0xFFFFFFFFu},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

void KivadmUsage(void)
{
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

uint32_t KivadmShowHelp(KivadmExecutionContext *context)
{
    (void)context;
    KivadmPrint("help -- %s", "display usage summary for a subcommand");
    KivadmPrint("\nUsage:\n");
    KivadmPrint("kivadm help <subcommand>\n");
    return 0;
}
