// The local command tables of kivadm. Rows are searched and listed in table
// order; a row whose name is null ends a table. Rows whose support mask lacks
// bit 0 are never available locally and have no handler.
#include "cli/kivadmcommands.h"

#include "common/kivadmprint.h"

// Object-model table: used when the controller's command middleware is absent.
const KivadmCommandEntry kivadmCommandTable[64] = {
    {"help", KivadmHelp, "display usage summary for a subcommand", KivadmShowHelp, 0xFFFFFFFFu},
    {"arp", nullptr, "display the networking ARP table", KivadmArpHelp, 0x3000003Au},
    {"clearasrscreen", KivadmClearasrscreen, "clear the last ASR (crash) screen", KivadmClearasrscreenHelp, 0xFFFFFFFFu},
    {"closessn", KivadmCloseSsn, "close a session", KivadmCloseSsnHelp, 0xFFFFFFFFu},
    {"clrkivlog", KivadmClrkivlog, "clear the KIV log", KivadmClrkivlogHelp, 0xFFFFFFFFu},
    {"clrsel", KivadmClrsel, "clear the System Event Log (SEL)", KivadmClrselHelp, 0xFFFFFFFFu},
    {"config", KivadmConfig, "modify KIV configuration properties", KivadmConfigHelp, 0xFFFFFFFFu},
    {"coredump", KivadmCoredump, "display the last KIV coredump", KivadmCoredumpHelp, 0xFFFFFFFFu},
    {"coredumpdelete", KivadmCoredumpdelete, "delete the last KIV coredump", KivadmCoredumpdeleteHelp, 0xFFFFFFFFu},
    {"fwupdate", KivadmFwupdate, "update the KIV firmware", KivadmFwupdateHelp, 0xFFFFFFFFu},
    {"getconfig", KivadmGetconfig, "display KIV configuration properties", KivadmGetconfigHelp, 0xFFFFFFFFu},
    {"getniccfg", KivadmGetniccfg, "display current network settings", KivadmGetniccfgHelp, 0xFFFFFFFFu},
    {"getkivlog", KivadmGetkivlog, "display the KIV log", KivadmGetkivlogHelp, 0xFFFFFFFFu},
    {"getkivtime", KivadmGetkivtime, "display the current KIV time", KivadmGetkivtimeHelp, 0xFFFFFFFFu},
    {"getsel", KivadmGetsel, "display records from the System Event Log (SEL)", KivadmGetselHelp, 0xFFFFFFFFu},
    {"getssninfo", KivadmGetssninfo, "display session information", KivadmGetssninfoHelp, 0xFFFFFFFFu},
    {"getsystag", KivadmGetsystag, "display system tag information", KivadmGetsystagHelp, 0xFFFFFFFFu},
    {"getsysinfo", KivadmGetsysinfo, "display general KIV and system information", KivadmGetsysinfoHelp, 0xFFFFFFFFu},
    {"gettracelog", KivadmGettracelog, "display the KIV diagnostic trace log", KivadmGettracelogHelp, 0xFFFFFFFFu},
    {"ifconfig", nullptr, "display network interface information", KivadmIfconfigHelp, 0x3000003Au},
    {"krbkeytabupload", KivadmKrbkeytabupload, "upload kerberose keytab file to the KIV", KivadmKrbkeytabuploadHelp, 0x30000003u},
    {"localconredirdisable", KivadmLocalConRedirDisable, "disable the Virtual Console from a local Console", KivadmVkvmConReLocalDisHelp, 0x30000001u},
    {"netstat", nullptr, "display routing table and network statistics", KivadmNetstatHelp, 0x3000003Au},
    {"ping", nullptr, "send ICMP echo packets on the network", KivadmPingHelp, 0x3000003Au},
    {"kivdump", nullptr, "display KIV diagnostic information", KivadmKivdumpHelp, 0x3000003Au},
    {"kivreset", KivadmKivreset, "perform a KIV reset operation", KivadmKivresetHelp, 0xFFFFFFFFu},
    {"kivresetcfg", KivadmKivresetcfg, "restore the KIV configuration to factory defaults", KivadmKivresetcfgHelp, 0xFFFFFFFFu},
    {"remoteimage", KivadmRemoteImage, "Makes a remote ISO image available to the server", KivadmRemoteImageHelp, 0xFFFFFFFFu},
    {"serveraction", KivadmServeraction, "perform system power management operations", KivadmServeractionHelp, 0xFFFFFFFFu},
    {"setniccfg", KivadmSetniccfg, "modify network configuration properties", KivadmSetniccfgHelp, 0xFFFFFFFFu},
    {"sshpkauth", KivadmSSHPKAuth, "manage SSH PK authentication keys on the KIV", KivadmSSHPKAuthHelp, 0xFFFFFFFFu},
    {"sslcertdownload", KivadmSslcertdownload, "download an SSL certificate from the KIV", KivadmSslcertdownloadHelp, 0x30000003u},
    {"sslcertupload", KivadmSslcertupload, "upload an SSL certificate to the KIV", KivadmSslcertuploadHelp, 0x30000003u},
    {"sslcertview", KivadmSslcertview, "view SSL certificate information", KivadmSslcertviewHelp, 0xFFFFFFFFu},
    {"sslcsrgen", KivadmSslcsrgen, "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp, 0xFFFFFFFFu},
    {"sslkeyupload", KivadmSslkeyupload, "upload an SSL key to the KIV", KivadmSslkeyuploadHelp, 0x20000003u},
    {"testemail", KivadmTestemail, "test KIV e-mail notifications", KivadmTestemailHelp, 0xFFFFFFFFu},
    {"testtrap", KivadmTesttrap, "test KIV SNMP trap notifications", KivadmTesttrapHelp, 0xFFFFFFFFu},
    {"usercertupload", KivadmUsercertupload, "upload an user certificate to the OKIV", KivadmUsercertuploadHelp, 0x20000003u},
    {"usercertview", KivadmUsercertview, "view user certificate information", KivadmUsercertviewHelp, 0x2000003Bu},
    {"version", KivadmVersion, "display the version info of KIVADM", KivadmVersionHelp, 0xFFFFFFFFu},
    {"tapvolpartition", KivadmCreatepartition, "manage partitions on the Tapvol SD card", KivadmCreatepartitionHelp, 0xFFFFFFFFu},
    {"tapvolsd", KivadmtapvolsdControl, "perform Tapvol SD Card initialization", KivadmtapvolSDHelp, 0xFFFFFFFFu},
    {"vmdisconnect", KivadmVmdisconnect, "disconnect Virtual Media connections", KivadmVmdisconnectHelp, 0xFFFFFFFFu},
};

// Pass-through table: used when the middleware is present. Rows that are not
// the middleware's own run the object-model handlers.
const KivadmCommandEntry Kcs_Pt_CommandTable[51] = {
    {"help", KivadmHelp, "display usage summary for a subcommand", KivadmShowHelp, 0xFFFFFFFFu},
    {"arp", nullptr, "display the networking ARP table", KivadmArpHelp, 0x3000003Au},
    {"clearasrscreen", KivadmClearasrscreen, "clear the last ASR (crash) screen", KivadmClearasrscreenHelp, 0xFFFFFFFFu},
    {"closessn", KivadmCloseSsn, "close a session", KivadmCloseSsnHelp, 0xFFFFFFFFu},
    {"clrkivlog", KivadmClrkivlog, "clear the KIV log", KivadmClrkivlogHelp, 0xFFFFFFFFu},
    {"clrsel", KivadmClrsel, "clear the System Event Log (SEL)", KivadmClrselHelp, 0xFFFFFFFFu},
    {"config", KivadmConfig, "modify KIV configuration properties", KivadmConfigHelp, 0xFFFFFFFFu},
    {"coredump", KivadmCoredump, "display the last KIV coredump", KivadmCoredumpHelp, 0xFFFFFFFFu},
    {"coredumpdelete", KivadmCoredumpdelete, "delete the last KIV coredump", KivadmCoredumpdeleteHelp, 0xFFFFFFFFu},
    {"fwupdate", KivadmFwupdate, "update the KIV firmware", KivadmFwupdateHelp, 0xFFFFFFFFu},
    {"getconfig", KivadmGetconfig, "display KIV configuration properties", KivadmGetconfigHelp, 0xFFFFFFFFu},
    {"getled", KcsPtGenericHandler, "get the state of the LED on a module.", KcsPtGetLedHelp, 0xFFFFFFFFu},
    {"getniccfg", KivadmGetniccfg, "display current network settings", KivadmGetniccfgHelp, 0xFFFFFFFFu},
    {"getkivlog", KivadmGetkivlog, "display the KIV log", KivadmGetkivlogHelp, 0xFFFFFFFFu},
    {"getkivtime", KivadmGetkivtime, "display the current KIV time", KivadmGetkivtimeHelp, 0xFFFFFFFFu},
    {"getsel", KivadmGetsel, "display records from the System Event Log (SEL)", KivadmGetselHelp, 0xFFFFFFFFu},
    {"getssninfo", KivadmGetssninfo, "display session information", KivadmGetssninfoHelp, 0xFFFFFFFFu},
    {"getsystag", KivadmGetsystag, "display system tag information", KivadmGetsystagHelp, 0xFFFFFFFFu},
    {"getsysinfo", KivadmGetsysinfo, "display general KIV and system information", KivadmGetsysinfoHelp, 0xFFFFFFFFu},
    {"gettracelog", KivadmGettracelog, "display the KIV diagnostic trace log", KivadmGettracelogHelp, 0xFFFFFFFFu},
    {"getversion", KcsPtGenericHandler, "Display the current version details", KcsPtGetVersionHelp, 0xFFFFFFFFu},
    {"getwexversion", KcsPtGenericHandler, "display the current WEX version details", KcsPtGetWexVersionHelp, 0x2000003Bu},
    {"ifconfig", nullptr, "display network interface information", KivadmIfconfigHelp, 0x3000003Au},
    {"krbkeytabupload", KivadmKrbkeytabupload, "upload kerberose keytab file to the KIV", KivadmKrbkeytabuploadHelp, 0x30000003u},
    {"localconredirdisable", KivadmLocalConRedirDisable, "disable the Virtual Console from a local Console", KivadmVkvmConReLocalDisHelp, 0x30000001u},
    {"netstat", nullptr, "display routing table and network statistics", KivadmNetstatHelp, 0x3000003Au},
    {"ping", nullptr, "send ICMP echo packets on the network", KivadmPingHelp, 0x3000003Au},
    {"kivdump", nullptr, "display KIV diagnostic information", KivadmKivdumpHelp, 0x3000003Au},
    {"kivreset", KivadmKivreset, "perform a KIV reset operation", KivadmKivresetHelp, 0xFFFFFFFFu},
    {"kivresetcfg", KivadmKivresetcfg, "restore the KIV configuration to factory defaults", KivadmKivresetcfgHelp, 0xFFFFFFFFu},
    {"remoteimage", KivadmRemoteImage, "Makes a remote ISO image available to the server", KivadmRemoteImageHelp, 0xFFFFFFFFu},
    {"serveraction", KivadmServeraction, "perform system power management operations", KivadmServeractionHelp, 0xFFFFFFFFu},
    {"setniccfg", KivadmSetniccfg, "modify network configuration properties", KivadmSetniccfgHelp, 0xFFFFFFFFu},
    {"setled", KcsPtGenericHandler, "Set the state of the LED on a module.", KcsPtSetLedHelp, 0x2000003Bu},
    {"sshpkauth", KivadmSSHPKAuth, "manage SSH PK authentication keys on the KIV", KivadmSSHPKAuthHelp, 0xFFFFFFFFu},
    {"sslcertdownload", KcsPtSslcertdownload, "download an SSL certificate from the KIV", KivadmSslcertdownloadHelp, 0x30000003u},
    {"sslcertupload", KcsPtSslcertupload, "upload an SSL certificate to the KIV", KivadmSslcertuploadHelp, 0x30000003u},
    {"sslcertview", KcsPtGenericHandler, "view SSL certificate information", KivadmSslcertviewHelp, 0xFFFFFFFFu},
    {"sslcsrgen", KcsPtSslcsrgen, "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp, 0xFFFFFFFFu},
    {"sslencryptionstrength", KcsPtGenericHandler, "manage ssl encryption level", KcsPtGenSslEncrStrenghtHelp, 0xFFFFFFFFu},
    {"sslkeyupload", KcsPtSslkeyupload, "upload an SSL key to the KIV", KcsPtSslKeyUploadHelp, 0x20000003u},
    {"sslresetcfg", KcsPtGenericHandler, "resets the web certificate to default.", KcsPtSslResetCfgHelp, 0x3000003Bu},
    {"testemail", KivadmTestemail, "test KIV e-mail notifications", KivadmTestemailHelp, 0xFFFFFFFFu},
    {"testtrap", KivadmTesttrap, "test KIV SNMP trap notifications", KivadmTesttrapHelp, 0xFFFFFFFFu},
    {"usercertupload", KivadmUsercertupload, "upload an user certificate to the OKIV", KivadmUsercertuploadHelp, 0x20000003u},
    {"usercertview", KivadmUsercertview, "view user certificate information", KivadmUsercertviewHelp, 0x2000003Bu},
    {"version", KivadmVersion, "display the version info of KIVADM", KivadmVersionHelp, 0xFFFFFFFFu},
    {"tapvolpartition", KivadmCreatepartition, "manage partitions on the Tapvol SD card", KivadmCreatepartitionHelp, 0xFFFFFFFFu},
    {"tapvolsd", KivadmtapvolsdControl, "perform Tapvol SD Card initialization", KivadmtapvolSDHelp, 0xFFFFFFFFu},
    {"vmdisconnect", KivadmVmdisconnect, "disconnect Virtual Media connections", KivadmVmdisconnectHelp, 0xFFFFFFFFu},
    {nullptr, nullptr, nullptr, nullptr, 0},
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
