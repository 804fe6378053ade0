// The local commands of kivadm, one entry each: the handler and help function
// (named Kivadm<Command> and Kivadm<Command>Help after the command word, or
// KcsPt... for the pass-through forms; the file that defines them in
// brackets) and the row that binds them to the command word, its one-line
// description and its support mask. kivadmtables.cpp places the rows into the
// command tables.
#ifndef KIVADM_CLI_KIVADMCOMMANDS_H
#define KIVADM_CLI_KIVADMCOMMANDS_H

#include "cli/dispatch.h"

// Bits of a row's support mask. The dispatcher runs a row where its mask
// ANDed with the interface word is non-zero (bit 0 is the local command line,
// the only interface this program runs), and on the modular controller kind
// only when KIVADM_MASK_MODULAR (kivadm.h) is set. The bits of the other
// interfaces and bit 29 are carried in the masks and tested nowhere here.
inline constexpr uint32_t KIVADM_MASK_LOCAL = KIVADM_INTERFACE_LOCAL;
// The interface that names fixed paths for the files it sends.
inline constexpr uint32_t KIVADM_MASK_FIXED_PATH = 0x2u;
// The interfaces that take no file options.
inline constexpr uint32_t KIVADM_MASK_NO_FILE = 0x8u | 0x10u | 0x20u;
// This bit cannot make a row runnable by itself, since 0x20000000 & 1 is 0 for the local
// interface. It is named in each base mask below and is one of the 32 ones of
// KIVADM_ROW_EVERYWHERE, so dropping it from a row changes the stored value but no outcome on the
// local command line.
inline constexpr uint32_t KIVADM_MASK_BIT29 = 0x20000000u;

// The support masks the rows carry.
inline constexpr uint32_t KIVADM_ROW_EVERYWHERE = 0xFFFFFFFFu;
// Every interface, every controller kind.
inline constexpr uint32_t KIVADM_ROW_ALL_INTERFACES =
    KIVADM_MASK_BIT29 | KIVADM_MASK_MODULAR | KIVADM_MASK_NO_FILE | KIVADM_MASK_FIXED_PATH | KIVADM_MASK_LOCAL;
// Not the local command line: listed nowhere here, and a run answers with the
// not-supported note.
inline constexpr uint32_t KIVADM_ROW_NOT_LOCAL = KIVADM_ROW_ALL_INTERFACES & ~KIVADM_MASK_LOCAL;
// For commands that send or receive a file. Leaving out KIVADM_MASK_NO_FILE (0x38) gives
// 0x20000003 plus KIVADM_MASK_MODULAR, against 0x2000003B plus the same bit for all interfaces. On
// the local command line both behave alike, because bit 0 is set in each; the difference only
// counts where the interface word is one of 0x8, 0x10 or 0x20.
inline constexpr uint32_t KIVADM_ROW_LOCAL_FIXED_PATH =
    KIVADM_MASK_BIT29 | KIVADM_MASK_MODULAR | KIVADM_MASK_FIXED_PATH | KIVADM_MASK_LOCAL;
// The narrowest mask that still runs here: 0x20000001 plus KIVADM_MASK_MODULAR. Unlike the
// fixed-path form it also drops 0x2, so no interface but the local one gets a non-zero AND. In
// this header only the localconredirdisable row carries it.
inline constexpr uint32_t KIVADM_ROW_LOCAL_ONLY = KIVADM_MASK_BIT29 | KIVADM_MASK_MODULAR | KIVADM_MASK_LOCAL;
// Derived by clearing one mask from the full set, so an interface added to
// KIVADM_ROW_ALL_INTERFACES is picked up here as well. The local test still passes (0x2000003B & 1
// is 1), but on the modular controller kind the second test finds its bit clear and the row is
// refused.
inline constexpr uint32_t KIVADM_ROW_ALL_INTERFACES_NOT_MODULAR = KIVADM_ROW_ALL_INTERFACES & ~KIVADM_MASK_MODULAR;
// The same subtraction applied to the file-carrying mask, leaving 0x20000003. Both conditions
// narrow independently: the missing 0x38 bits exclude the interfaces without file options, and the
// cleared modular bit excludes that controller kind even from the local command line.
inline constexpr uint32_t KIVADM_ROW_LOCAL_FIXED_PATH_NOT_MODULAR = KIVADM_ROW_LOCAL_FIXED_PATH & ~KIVADM_MASK_MODULAR;

// Rows of the object-model table (the pass-through table shares most of them).

// help (kivadmmain.cpp, kivadmtables.cpp)
uint32_t KivadmHelp(KivadmExecutionContext* context, int argc, char* argv[]);
// The doubled suffix follows from the naming rule: the command word is itself help, so its handler
// is KivadmHelp and the text about it is KivadmHelpHelp. Help functions take the context only, so
// they receive no command arguments to vary their output by.
uint32_t KivadmHelpHelp(KivadmExecutionContext* context);
// The initializers are positional: word, handler, description, help function, mask. Handler and
// help have different parameter lists, so exchanging those two does not compile, but exchanging
// the word and the description would. Being inline constexpr, the row is one object across all
// files that include this header and is ready before any dynamic initialization. Declaring a row
// here does not make it reachable; it also has to be placed in a table.
inline constexpr KivadmCommandEntry kHelpRow = {"help", KivadmHelp, "display usage summary for a subcommand",
                                                KivadmHelpHelp, KIVADM_ROW_EVERYWHERE};

// arp (sysinfo.cpp)
uint32_t KivadmArpHelp(KivadmExecutionContext* context);
// The null handler is tied to the mask. With KIVADM_ROW_NOT_LOCAL the local test gives 0x2000003A
// & 1, which is 0, so the dispatcher does not get as far as running the row. Setting the local bit
// without also supplying a handler would let a null pointer through that test. The help function
// is real, so the command can still be described.
inline constexpr KivadmCommandEntry kArpRow = {"arp", nullptr, "display the networking ARP table", KivadmArpHelp,
                                               KIVADM_ROW_NOT_LOCAL};

// clearasrscreen (actions.cpp)
uint32_t KivadmClearasrscreen(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmClearasrscreenHelp(KivadmExecutionContext* context);
// The mask says where a row runs, not what the command does: this row changes controller state yet
// carries the same value as rows that only display something. The entry has no field for an
// argument count or a privilege either, so such checks belong to the code behind the row.
inline constexpr KivadmCommandEntry kClearasrscreenRow = {"clearasrscreen", KivadmClearasrscreen,
                                                          "clear the last ASR (crash) screen", KivadmClearasrscreenHelp,
                                                          KIVADM_ROW_EVERYWHERE};

// closessn (sysinfo.cpp)
uint32_t KivadmClosessn(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmClosessnHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kClosessnRow = {"closessn", KivadmClosessn, "close a session", KivadmClosessnHelp,
                                                    KIVADM_ROW_EVERYWHERE};

// clrkivlog (getlog.cpp)
uint32_t KivadmClrkivlog(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmClrkivlogHelp(KivadmExecutionContext* context);
// All handlers share one signature, so binding the wrong one compiles without complaint. Putting
// KivadmClrsel here, for instance, would make clrkivlog empty the System Event Log instead of the
// KIV log. Check the word, handler and help name together when copying a row.
inline constexpr KivadmCommandEntry kClrkivlogRow = {"clrkivlog", KivadmClrkivlog, "clear the KIV log",
                                                     KivadmClrkivlogHelp, KIVADM_ROW_EVERYWHERE};

// clrsel (getlog.cpp)
uint32_t KivadmClrsel(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmClrselHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kClrselRow = {"clrsel", KivadmClrsel, "clear the System Event Log (SEL)",
                                                  KivadmClrselHelp, KIVADM_ROW_EVERYWHERE};

// config (config.cpp)
uint32_t KivadmConfig(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmConfigHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kConfigRow = {"config", KivadmConfig, "modify KIV configuration properties",
                                                  KivadmConfigHelp, KIVADM_ROW_EVERYWHERE};

// coredump (getlog.cpp)
uint32_t KivadmCoredump(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmCoredumpHelp(KivadmExecutionContext* context);
// This word is a prefix of coredumpdelete, which removes the dump that this command shows. Telling
// the two apart takes a comparison of whole words; a match on the first eight characters would
// accept either.
inline constexpr KivadmCommandEntry kCoredumpRow = {"coredump", KivadmCoredump, "display the last KIV coredump",
                                                    KivadmCoredumpHelp, KIVADM_ROW_EVERYWHERE};

// coredumpdelete (getlog.cpp)
uint32_t KivadmCoredumpdelete(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmCoredumpdeleteHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kCoredumpdeleteRow = {"coredumpdelete", KivadmCoredumpdelete,
                                                          "delete the last KIV coredump", KivadmCoredumpdeleteHelp,
                                                          KIVADM_ROW_EVERYWHERE};

// fwupdate (fwupdate.cpp)
uint32_t KivadmFwupdate(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmFwupdateHelp(KivadmExecutionContext* context);
// An update still carries every interface bit, unlike the certificate and key uploads: 0xFFFFFFFF
// & 0x38 is 0x38 here, while the fixed-path masks give 0. Interfaces that take no file options are
// therefore not excluded from fwupdate by its row.
inline constexpr KivadmCommandEntry kFwupdateRow = {"fwupdate", KivadmFwupdate, "update the KIV firmware",
                                                    KivadmFwupdateHelp, KIVADM_ROW_EVERYWHERE};

// getconfig (getconfig.cpp)
uint32_t KivadmGetconfig(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetconfigHelp(KivadmExecutionContext* context);
// The reading counterpart of config. The two are separate rows with separate handlers in separate
// source files, so a change to how properties are named or grouped has to be considered in both
// places.
inline constexpr KivadmCommandEntry kGetconfigRow = {
    "getconfig", KivadmGetconfig, "display KIV configuration properties", KivadmGetconfigHelp, KIVADM_ROW_EVERYWHERE};

// getniccfg (niccfg.cpp)
uint32_t KivadmGetniccfg(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetniccfgHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetniccfgRow = {"getniccfg", KivadmGetniccfg, "display current network settings",
                                                     KivadmGetniccfgHelp, KIVADM_ROW_EVERYWHERE};

// getkivlog (getlog.cpp)
uint32_t KivadmGetkivlog(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetkivlogHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetkivlogRow = {"getkivlog", KivadmGetkivlog, "display the KIV log",
                                                     KivadmGetkivlogHelp, KIVADM_ROW_EVERYWHERE};

// getkivtime (sysinfo.cpp)
uint32_t KivadmGetkivtime(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetkivtimeHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetkivtimeRow = {"getkivtime", KivadmGetkivtime, "display the current KIV time",
                                                      KivadmGetkivtimeHelp, KIVADM_ROW_EVERYWHERE};

// getsel (getlog.cpp)
uint32_t KivadmGetsel(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetselHelp(KivadmExecutionContext* context);
// The System Event Log is a different log from the one getkivlog shows, and each has its own
// clearing command: clrsel belongs to this row and clrkivlog to the other.
inline constexpr KivadmCommandEntry kGetselRow = {
    "getsel", KivadmGetsel, "display records from the System Event Log (SEL)", KivadmGetselHelp, KIVADM_ROW_EVERYWHERE};

// getssninfo (sysinfo.cpp)
uint32_t KivadmGetssninfo(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetssninfoHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetssninfoRow = {"getssninfo", KivadmGetssninfo, "display session information",
                                                      KivadmGetssninfoHelp, KIVADM_ROW_EVERYWHERE};

// getsystag (sysinfo.cpp)
uint32_t KivadmGetsystag(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetsystagHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetsystagRow = {"getsystag", KivadmGetsystag, "display system tag information",
                                                     KivadmGetsystagHelp, KIVADM_ROW_EVERYWHERE};

// getsysinfo (sysinfo.cpp)
uint32_t KivadmGetsysinfo(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGetsysinfoHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGetsysinfoRow = {"getsysinfo", KivadmGetsysinfo,
                                                      "display general KIV and system information",
                                                      KivadmGetsysinfoHelp, KIVADM_ROW_EVERYWHERE};

// gettracelog (getlog.cpp)
uint32_t KivadmGettracelog(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmGettracelogHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kGettracelogRow = {"gettracelog", KivadmGettracelog,
                                                       "display the KIV diagnostic trace log", KivadmGettracelogHelp,
                                                       KIVADM_ROW_EVERYWHERE};

// ifconfig (sysinfo.cpp)
uint32_t KivadmIfconfigHelp(KivadmExecutionContext* context);
// No handler is declared for this word, only the help function, so enabling it on the local
// command line takes a new function as well as a new mask. The row is kept so that the word is
// recognised and answered with the not-supported note rather than being unknown.
inline constexpr KivadmCommandEntry kIfconfigRow = {"ifconfig", nullptr, "display network interface information",
                                                    KivadmIfconfigHelp, KIVADM_ROW_NOT_LOCAL};

// krbkeytabupload (certcmds.cpp)
uint32_t KivadmKrbkeytabupload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmKrbkeytabuploadHelp(KivadmExecutionContext* context);
// Takes the file mask but keeps the modular bit, so unlike sslkeyupload and usercertupload this
// upload runs on both controller kinds. Locally, 0x20000003 & 1 is 1.
inline constexpr KivadmCommandEntry kKrbkeytabuploadRow = {"krbkeytabupload", KivadmKrbkeytabupload,
                                                           "upload kerberose keytab file to the KIV",
                                                           KivadmKrbkeytabuploadHelp, KIVADM_ROW_LOCAL_FIXED_PATH};

// localconredirdisable (actions.cpp)
uint32_t KivadmLocalconredirdisable(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmLocalconredirdisableHelp(KivadmExecutionContext* context);
// The one row limited to the local interface. Its mask differs from that of the file commands only
// in bit 0x2, so replacing it with KIVADM_ROW_LOCAL_FIXED_PATH would change nothing here but would
// declare support on another interface.
inline constexpr KivadmCommandEntry kLocalconredirdisableRow = {"localconredirdisable", KivadmLocalconredirdisable,
                                                                "disable the Virtual Console from a local Console",
                                                                KivadmLocalconredirdisableHelp, KIVADM_ROW_LOCAL_ONLY};

// netstat (sysinfo.cpp)
uint32_t KivadmNetstatHelp(KivadmExecutionContext* context);
// Follows the same pairing as arp and ifconfig: a null handler goes with KIVADM_ROW_NOT_LOCAL, and
// in this header that mask is carried by no row that has a handler. Keep the two together when
// editing either.
inline constexpr KivadmCommandEntry kNetstatRow = {"netstat", nullptr, "display routing table and network statistics",
                                                   KivadmNetstatHelp, KIVADM_ROW_NOT_LOCAL};

// ping (sysinfo.cpp)
uint32_t KivadmPingHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kPingRow = {"ping", nullptr, "send ICMP echo packets on the network",
                                                KivadmPingHelp, KIVADM_ROW_NOT_LOCAL};

// kivdump (getlog.cpp)
uint32_t KivadmKivdumpHelp(KivadmExecutionContext* context);
// Its help function sits in getlog.cpp beside the log commands, but of the rows served by that
// file this is the one without a handler, so it is described there and not run.
inline constexpr KivadmCommandEntry kKivdumpRow = {"kivdump", nullptr, "display KIV diagnostic information",
                                                   KivadmKivdumpHelp, KIVADM_ROW_NOT_LOCAL};

// kivreset (actions.cpp)
uint32_t KivadmKivreset(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmKivresetHelp(KivadmExecutionContext* context);
// This word is a prefix of kivresetcfg, which puts the configuration back to factory defaults. The
// difference matters more than for most pairs, because a lookup that accepted partial words could
// turn a plain reset into a loss of settings.
inline constexpr KivadmCommandEntry kKivresetRow = {"kivreset", KivadmKivreset, "perform a KIV reset operation",
                                                    KivadmKivresetHelp, KIVADM_ROW_EVERYWHERE};

// kivresetcfg (actions.cpp)
uint32_t KivadmKivresetcfg(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmKivresetcfgHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kKivresetcfgRow = {"kivresetcfg", KivadmKivresetcfg,
                                                       "restore the KIV configuration to factory defaults",
                                                       KivadmKivresetcfgHelp, KIVADM_ROW_EVERYWHERE};

// remoteimage (vmedia.cpp)
uint32_t KivadmRemoteimage(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmRemoteimageHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kRemoteimageRow = {"remoteimage", KivadmRemoteimage,
                                                       "Makes a remote ISO image available to the server",
                                                       KivadmRemoteimageHelp, KIVADM_ROW_EVERYWHERE};

// serveraction (actions.cpp)
uint32_t KivadmServeraction(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmServeractionHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kServeractionRow = {"serveraction", KivadmServeraction,
                                                        "perform system power management operations",
                                                        KivadmServeractionHelp, KIVADM_ROW_EVERYWHERE};

// setniccfg (niccfg.cpp)
uint32_t KivadmSetniccfg(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSetniccfgHelp(KivadmExecutionContext* context);
// Pairs with getniccfg in the same source file. Both rows carry all mask bits, so the settings can
// be displayed wherever they can be changed, on either controller kind.
inline constexpr KivadmCommandEntry kSetniccfgRow = {"setniccfg", KivadmSetniccfg,
                                                     "modify network configuration properties", KivadmSetniccfgHelp,
                                                     KIVADM_ROW_EVERYWHERE};

// sshpkauth (certcmds.cpp)
uint32_t KivadmSshpkauth(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSshpkauthHelp(KivadmExecutionContext* context);
// Carries every bit although most upload commands of certcmds.cpp do not. The row therefore leaves
// all interfaces open to the whole command, and any limit on a particular form of it has to come
// from the handler, since one mask covers all its options.
inline constexpr KivadmCommandEntry kSshpkauthRow = {"sshpkauth", KivadmSshpkauth,
                                                     "manage SSH PK authentication keys on the KIV",
                                                     KivadmSshpkauthHelp, KIVADM_ROW_EVERYWHERE};

// sslcertdownload (certcmds.cpp)
uint32_t KivadmSslcertdownload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSslcertdownloadHelp(KivadmExecutionContext* context);
// A download needs a local destination just as an upload needs a source, hence the file mask. The
// pass-through table uses kSslcertdownloadRowPt for the same word, so a change to the description
// or mask has to be made in both rows to keep them alike.
inline constexpr KivadmCommandEntry kSslcertdownloadRow = {"sslcertdownload", KivadmSslcertdownload,
                                                           "download an SSL certificate from the KIV",
                                                           KivadmSslcertdownloadHelp, KIVADM_ROW_LOCAL_FIXED_PATH};

// sslcertupload (certcmds.cpp)
uint32_t KivadmSslcertupload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSslcertuploadHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kSslcertuploadRow = {"sslcertupload", KivadmSslcertupload,
                                                         "upload an SSL certificate to the KIV",
                                                         KivadmSslcertuploadHelp, KIVADM_ROW_LOCAL_FIXED_PATH};

// sslcertview (certcmds.cpp)
uint32_t KivadmSslcertview(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSslcertviewHelp(KivadmExecutionContext* context);
// Viewing involves no file mask, so the row stays open to all interfaces while its upload and
// download neighbours do not. Its help function is reused by the pass-through row, so text changed
// there shows up on both paths.
inline constexpr KivadmCommandEntry kSslcertviewRow = {
    "sslcertview", KivadmSslcertview, "view SSL certificate information", KivadmSslcertviewHelp, KIVADM_ROW_EVERYWHERE};

// sslcsrgen (certcmds.cpp)
uint32_t KivadmSslcsrgen(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSslcsrgenHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kSslcsrgenRow = {"sslcsrgen", KivadmSslcsrgen,
                                                     "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp,
                                                     KIVADM_ROW_EVERYWHERE};

// sslkeyupload (certcmds.cpp)
uint32_t KivadmSslkeyupload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmSslkeyuploadHelp(KivadmExecutionContext* context);
// The modular bit is cleared, so the local test passes (0x20000003 & 1 is 1) but the command is
// refused on the modular controller kind. The certificate upload keeps that bit, so there a
// certificate can be uploaded where a separate key cannot.
inline constexpr KivadmCommandEntry kSslkeyuploadRow = {"sslkeyupload", KivadmSslkeyupload,
                                                        "upload an SSL key to the KIV", KivadmSslkeyuploadHelp,
                                                        KIVADM_ROW_LOCAL_FIXED_PATH_NOT_MODULAR};

// testemail (actions.cpp)
uint32_t KivadmTestemail(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmTestemailHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kTestemailRow = {"testemail", KivadmTestemail, "test KIV e-mail notifications",
                                                     KivadmTestemailHelp, KIVADM_ROW_EVERYWHERE};

// testtrap (actions.cpp)
uint32_t KivadmTesttrap(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmTesttrapHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kTesttrapRow = {"testtrap", KivadmTesttrap, "test KIV SNMP trap notifications",
                                                    KivadmTesttrapHelp, KIVADM_ROW_EVERYWHERE};

// usercertupload (certcmds.cpp)
uint32_t KivadmUsercertupload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmUsercertuploadHelp(KivadmExecutionContext* context);
// Has the same limits as sslkeyupload: it needs an interface that can name a file and a controller
// that is not of the modular kind.
inline constexpr KivadmCommandEntry kUsercertuploadRow = {
    "usercertupload", KivadmUsercertupload, "upload an user certificate to the OKIV", KivadmUsercertuploadHelp,
    KIVADM_ROW_LOCAL_FIXED_PATH_NOT_MODULAR};

// usercertview (certcmds.cpp)
uint32_t KivadmUsercertview(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmUsercertviewHelp(KivadmExecutionContext* context);
// Viewing needs no file, so all named interfaces are allowed, but the modular bit stays clear to
// match usercertupload. Changing that bit in one of the two rows alone would leave a controller
// kind with only half of the pair.
inline constexpr KivadmCommandEntry kUsercertviewRow = {"usercertview", KivadmUsercertview,
                                                        "view user certificate information", KivadmUsercertviewHelp,
                                                        KIVADM_ROW_ALL_INTERFACES_NOT_MODULAR};

// version (kivadmmain.cpp)
uint32_t KivadmVersion(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmVersionHelp(KivadmExecutionContext* context);
// Reports on KIVADM itself, not on the controller. The pass-through table has a separate
// getversion row for version details, and the two words are bound to different handlers.
inline constexpr KivadmCommandEntry kVersionRow = {"version", KivadmVersion, "display the version info of KIVADM",
                                                   KivadmVersionHelp, KIVADM_ROW_EVERYWHERE};

// tapvolpartition (tapvol.cpp)
uint32_t KivadmTapvolpartition(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmTapvolpartitionHelp(KivadmExecutionContext* context);
inline constexpr KivadmCommandEntry kTapvolpartitionRow = {"tapvolpartition", KivadmTapvolpartition,
                                                           "manage partitions on the Tapvol SD card",
                                                           KivadmTapvolpartitionHelp, KIVADM_ROW_EVERYWHERE};

// tapvolsd (tapvol.cpp)
uint32_t KivadmTapvolsd(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmTapvolsdHelp(KivadmExecutionContext* context);
// Separate from tapvolpartition although both live in tapvol.cpp: this one initializes the card,
// the other manages partitions on it. Each has its own handler, so neither word is an option of
// the other.
inline constexpr KivadmCommandEntry kTapvolsdRow = {"tapvolsd", KivadmTapvolsd, "perform Tapvol SD Card initialization",
                                                    KivadmTapvolsdHelp, KIVADM_ROW_EVERYWHERE};

// vmdisconnect (vmedia.cpp)
uint32_t KivadmVmdisconnect(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmVmdisconnectHelp(KivadmExecutionContext* context);
// Shares vmedia.cpp with remoteimage and the hidden vmkey command, but is bound to its own handler
// and help function.
inline constexpr KivadmCommandEntry kVmdisconnectRow = {"vmdisconnect", KivadmVmdisconnect,
                                                        "disconnect Virtual Media connections", KivadmVmdisconnectHelp,
                                                        KIVADM_ROW_EVERYWHERE};

// Rows of the pass-through table that differ from the object-model table or
// that only it has.

// getled (kcspt_handlers.cpp)
uint32_t KcsPtGenericHandler(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KcsPtGetledHelp(KivadmExecutionContext* context);
// KcsPtGenericHandler serves several words, and a row passes it nothing about itself, so it must
// tell commands apart from the context and arguments it receives. Only the help function is
// specific to getled. The handler is declared just above and used by later rows, so this
// declaration has to stay ahead of them.
inline constexpr KivadmCommandEntry kGetledRow = {
    "getled", KcsPtGenericHandler, "get the state of the LED on a module.", KcsPtGetledHelp, KIVADM_ROW_EVERYWHERE};

// getversion (kcspt_handlers.cpp)
uint32_t KcsPtGetversionHelp(KivadmExecutionContext* context);
// Adding a plain forwarded command takes just this much: a help function of its own and a row that
// names the generic handler. A dedicated handler is used in this table for the commands that move
// a file.
inline constexpr KivadmCommandEntry kGetversionRow = {"getversion", KcsPtGenericHandler,
                                                      "Display the current version details", KcsPtGetversionHelp,
                                                      KIVADM_ROW_EVERYWHERE};

// getwexversion (kcspt_handlers.cpp)
uint32_t KcsPtGetwexversionHelp(KivadmExecutionContext* context);
// Refused on the modular controller kind, while getversion, which uses the same handler, is
// allowed there. The limit comes from the mask alone, so the generic handler needs no knowledge of
// it.
inline constexpr KivadmCommandEntry kGetwexversionRow = {"getwexversion", KcsPtGenericHandler,
                                                         "display the current WEX version details",
                                                         KcsPtGetwexversionHelp, KIVADM_ROW_ALL_INTERFACES_NOT_MODULAR};

// setled (kcspt_handlers.cpp)
uint32_t KcsPtSetledHelp(KivadmExecutionContext* context);
// Narrower than getled on purpose of the mask: reading the LED state carries every bit, while
// setting it has the modular bit cleared. On a modular controller getled passes both tests and
// setled fails the second.
inline constexpr KivadmCommandEntry kSetledRow = {"setled", KcsPtGenericHandler,
                                                  "Set the state of the LED on a module.", KcsPtSetledHelp,
                                                  KIVADM_ROW_ALL_INTERFACES_NOT_MODULAR};

// sslcertdownload (kcspt_handlers.cpp)
uint32_t KcsPtSslcertdownload(KivadmExecutionContext* context, int argc, char* argv[]);
// Only the handler differs from kSslcertdownloadRow; word, description, help function and mask are
// the same. The suffix keeps the two constants apart, and the table that a row is placed in
// decides which handler the word reaches.
inline constexpr KivadmCommandEntry kSslcertdownloadRowPt = {"sslcertdownload", KcsPtSslcertdownload,
                                                             "download an SSL certificate from the KIV",
                                                             KivadmSslcertdownloadHelp, KIVADM_ROW_LOCAL_FIXED_PATH};

// sslcertupload (kcspt_handlers.cpp)
uint32_t KcsPtSslcertupload(KivadmExecutionContext* context, int argc, char* argv[]);
// As with the download, the help text comes from the object-model side. An option added to
// KcsPtSslcertupload alone would therefore need wording in KivadmSslcertuploadHelp that holds for
// both handlers.
inline constexpr KivadmCommandEntry kSslcertuploadRowPt = {"sslcertupload", KcsPtSslcertupload,
                                                           "upload an SSL certificate to the KIV",
                                                           KivadmSslcertuploadHelp, KIVADM_ROW_LOCAL_FIXED_PATH};

// sslcertview
inline constexpr KivadmCommandEntry kSslcertviewRowPt = {"sslcertview", KcsPtGenericHandler,
                                                         "view SSL certificate information", KivadmSslcertviewHelp,
                                                         KIVADM_ROW_EVERYWHERE};

// sslcsrgen (kcspt_handlers.cpp)
uint32_t KcsPtSslcsrgen(KivadmExecutionContext* context, int argc, char* argv[]);
// Uses a dedicated handler because a file is involved, and kcspt_handlers.h declares an option
// table pair for it. The mask still carries every bit, unlike the other file-carrying rows, so the
// interfaces without file options are not shut out of the command.
inline constexpr KivadmCommandEntry kSslcsrgenRowPt = {
    "sslcsrgen", KcsPtSslcsrgen, "generate a certificate CSR from the KIV", KivadmSslcsrgenHelp, KIVADM_ROW_EVERYWHERE};

// sslencryptionstrength (kcspt_handlers.cpp)
uint32_t KcsPtSslencryptionstrengthHelp(KivadmExecutionContext* context);
// Has no counterpart among the object-model rows, so the word is known only when the pass-through
// table is in use. Handling is left to the generic forward, and only the help text is written for
// it.
inline constexpr KivadmCommandEntry kSslencryptionstrengthRow = {"sslencryptionstrength", KcsPtGenericHandler,
                                                                 "manage ssl encryption level",
                                                                 KcsPtSslencryptionstrengthHelp, KIVADM_ROW_EVERYWHERE};

// sslkeyupload (kcspt_handlers.cpp)
uint32_t KcsPtSslkeyupload(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KcsPtSslkeyuploadHelp(KivadmExecutionContext* context);
// Here both the handler and the help function are pass-through versions, unlike the certificate
// rows, which borrow the object-model help. Editing KivadmSslkeyuploadHelp therefore leaves this
// path's text unchanged. The mask matches kSslkeyuploadRow, so the modular kind is refused on
// either path.
inline constexpr KivadmCommandEntry kSslkeyuploadRowPt = {"sslkeyupload", KcsPtSslkeyupload,
                                                          "upload an SSL key to the KIV", KcsPtSslkeyuploadHelp,
                                                          KIVADM_ROW_LOCAL_FIXED_PATH_NOT_MODULAR};

// sslresetcfg (kcspt_handlers.cpp)
uint32_t KcsPtSslresetcfgHelp(KivadmExecutionContext* context);
// The one row that uses the full interface mask as it stands. Locally it acts like
// KIVADM_ROW_EVERYWHERE, since bit 0 and the modular bit are both set; the values differ in bits
// that neither test looks at here, such as 0x4.
inline constexpr KivadmCommandEntry kSslresetcfgRow = {"sslresetcfg", KcsPtGenericHandler,
                                                       "resets the web certificate to default.", KcsPtSslresetcfgHelp,
                                                       KIVADM_ROW_ALL_INTERFACES};

// The hidden row, searched after either main table and never listed.

// vmkey (vmedia.cpp)
uint32_t KivadmVmkey(KivadmExecutionContext* context, int argc, char* argv[]);
uint32_t KivadmVmkeyHelp(KivadmExecutionContext* context);
// The mask is not what hides this command: it carries every bit, so a run passes both tests. It
// stays out of listings because it is kept apart from the main tables, and placing it in one of
// them would make it visible. Since those tables are searched first, a row with the same word
// there would take precedence over this one.
inline constexpr KivadmCommandEntry kVmkeyRow = {"vmkey", KivadmVmkey, "perform Tapvol operations", KivadmVmkeyHelp,
                                                 KIVADM_ROW_EVERYWHERE};

#endif
