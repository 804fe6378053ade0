// Handlers and help functions named by the local command tables.
#ifndef KIVADM_CLI_KIVADMCOMMANDS_H
#define KIVADM_CLI_KIVADMCOMMANDS_H

#include "cli/dispatch.h"

#define KIVADM_HANDLER(name) uint32_t name(KivadmExecutionContext *context, int argc, char *argv[])
#define KIVADM_HELP(name) uint32_t name(KivadmExecutionContext *context)

// Dispatcher and tables.
KIVADM_HANDLER(KivadmHelp);
KIVADM_HELP(KivadmShowHelp);
KIVADM_HANDLER(KivadmVersion);
KIVADM_HELP(KivadmVersionHelp);

// Configuration commands.
KIVADM_HANDLER(KivadmConfig);
KIVADM_HELP(KivadmConfigHelp);
KIVADM_HANDLER(KivadmGetconfig);
KIVADM_HELP(KivadmGetconfigHelp);
KIVADM_HANDLER(KivadmGetniccfg);
KIVADM_HELP(KivadmGetniccfgHelp);
KIVADM_HANDLER(KivadmSetniccfg);
KIVADM_HELP(KivadmSetniccfgHelp);

// Pass-through handlers.
KIVADM_HANDLER(KcsPtGenericHandler);
KIVADM_HELP(KcsPtGetLedHelp);
KIVADM_HELP(KcsPtGetVersionHelp);
KIVADM_HELP(KcsPtGetWexVersionHelp);
KIVADM_HELP(KcsPtSetLedHelp);
KIVADM_HANDLER(KcsPtSslcertdownload);
KIVADM_HANDLER(KcsPtSslcertupload);
KIVADM_HANDLER(KcsPtSslcsrgen);
KIVADM_HELP(KcsPtGenSslEncrStrenghtHelp);
KIVADM_HANDLER(KcsPtSslkeyupload);
KIVADM_HELP(KcsPtSslKeyUploadHelp);
KIVADM_HELP(KcsPtSslResetCfgHelp);

// Certificate and key commands.
KIVADM_HANDLER(KivadmKrbkeytabupload);
KIVADM_HELP(KivadmKrbkeytabuploadHelp);
KIVADM_HANDLER(KivadmSSHPKAuth);
KIVADM_HELP(KivadmSSHPKAuthHelp);
KIVADM_HANDLER(KivadmSslcertdownload);
KIVADM_HELP(KivadmSslcertdownloadHelp);
KIVADM_HANDLER(KivadmSslcertupload);
KIVADM_HELP(KivadmSslcertuploadHelp);
KIVADM_HANDLER(KivadmSslcertview);
KIVADM_HELP(KivadmSslcertviewHelp);
KIVADM_HANDLER(KivadmSslcsrgen);
KIVADM_HELP(KivadmSslcsrgenHelp);
KIVADM_HANDLER(KivadmSslkeyupload);
KIVADM_HELP(KivadmSslkeyuploadHelp);
KIVADM_HANDLER(KivadmUsercertupload);
KIVADM_HELP(KivadmUsercertuploadHelp);
KIVADM_HANDLER(KivadmUsercertview);
KIVADM_HELP(KivadmUsercertviewHelp);

// Firmware update, SD media, virtual media, logs, information and actions.
KIVADM_HELP(KivadmArpHelp);
KIVADM_HANDLER(KivadmClearasrscreen);
KIVADM_HELP(KivadmClearasrscreenHelp);
KIVADM_HANDLER(KivadmCloseSsn);
KIVADM_HELP(KivadmCloseSsnHelp);
KIVADM_HANDLER(KivadmClrkivlog);
KIVADM_HELP(KivadmClrkivlogHelp);
KIVADM_HANDLER(KivadmClrsel);
KIVADM_HELP(KivadmClrselHelp);
KIVADM_HANDLER(KivadmCoredump);
KIVADM_HELP(KivadmCoredumpHelp);
KIVADM_HANDLER(KivadmCoredumpdelete);
KIVADM_HELP(KivadmCoredumpdeleteHelp);
KIVADM_HANDLER(KivadmFwupdate);
KIVADM_HELP(KivadmFwupdateHelp);
KIVADM_HANDLER(KivadmGetkivlog);
KIVADM_HELP(KivadmGetkivlogHelp);
KIVADM_HANDLER(KivadmGetkivtime);
KIVADM_HELP(KivadmGetkivtimeHelp);
KIVADM_HANDLER(KivadmGetsel);
KIVADM_HELP(KivadmGetselHelp);
KIVADM_HANDLER(KivadmGetssninfo);
KIVADM_HELP(KivadmGetssninfoHelp);
KIVADM_HANDLER(KivadmGetsystag);
KIVADM_HELP(KivadmGetsystagHelp);
KIVADM_HANDLER(KivadmGetsysinfo);
KIVADM_HELP(KivadmGetsysinfoHelp);
KIVADM_HANDLER(KivadmGettracelog);
KIVADM_HELP(KivadmGettracelogHelp);
KIVADM_HELP(KivadmIfconfigHelp);
KIVADM_HANDLER(KivadmLocalConRedirDisable);
KIVADM_HELP(KivadmVkvmConReLocalDisHelp);
KIVADM_HELP(KivadmNetstatHelp);
KIVADM_HELP(KivadmPingHelp);
KIVADM_HELP(KivadmKivdumpHelp);
KIVADM_HANDLER(KivadmKivreset);
KIVADM_HELP(KivadmKivresetHelp);
KIVADM_HANDLER(KivadmKivresetcfg);
KIVADM_HELP(KivadmKivresetcfgHelp);
KIVADM_HANDLER(KivadmRemoteImage);
KIVADM_HELP(KivadmRemoteImageHelp);
KIVADM_HANDLER(KivadmServeraction);
KIVADM_HELP(KivadmServeractionHelp);
KIVADM_HANDLER(KivadmTestemail);
KIVADM_HELP(KivadmTestemailHelp);
KIVADM_HANDLER(KivadmTesttrap);
KIVADM_HELP(KivadmTesttrapHelp);
KIVADM_HANDLER(KivadmCreatepartition);
KIVADM_HELP(KivadmCreatepartitionHelp);
KIVADM_HANDLER(KivadmtapvolsdControl);
KIVADM_HELP(KivadmtapvolSDHelp);
KIVADM_HANDLER(KivadmVmdisconnect);
KIVADM_HELP(KivadmVmdisconnectHelp);
KIVADM_HANDLER(KivadmVmkey);
KIVADM_HELP(KivadmVmkeyHelp);

#endif
