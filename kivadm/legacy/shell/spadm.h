// The legacy controller shell: entry and hand-off, option reader, command
// table and help, object dictionary, and the services every handler uses.
// One shell run per process; its state is process-wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "legacy/libkiv.h"

struct IniSection;

namespace kivlegacy {

// ---------------------------------------------------------------- state

constexpr const char* SPADM_PROGRAM = "kivadm";
constexpr const char* SPADM_VERSION = "7.1.0";
constexpr int SPADM_ERROR = 255;
// getconfig -f wrote the file, but some values only as "not saved" lines:
// a status no firmware, library or shell result gives in its low 8 bits
// (those take 0-100 and 224-255).
constexpr int SPADM_VALUES_NOT_SAVED = 101;
constexpr int SPADM_REPLY_SIZE = 4096;
constexpr int SPADM_CMDLINE_BUDGET = 255;
constexpr int SPADM_LOGFILE_SIZE = 160;
constexpr int SPADM_HOST_MAX = 21;

// Message classes.
enum : uint32_t { SPADM_MSG_OUT = 1, SPADM_MSG_ERR = 2, SPADM_MSG_NOTE = 4 };

// card_type bits (also the masks of the command table).
enum : uint32_t {
  CARD_YEB_O = 0x01,
  CARD_YEB = 0x02,
  CARD_YEB_MC = 0x04,
  CARD_OKIV3 = 0x08,
  CARD_OKIV3_XT = 0x10,
  CARD_OKIV4 = 0x40,
  CARD_ALL = 0xffff,
};

extern uint32_t g_verbo;
extern uint32_t g_log;
extern char g_logfile[SPADM_LOGFILE_SIZE];
extern uint32_t g_tp_tout;
extern uint32_t g_bRemote;
extern uint32_t card_type;
extern uint32_t g_spadmTransportType;
extern uint32_t g_qelType;
extern char g_hdr[80];
extern const LIBKIV_INTERFACE* pLibkiv;
// The shared reply buffer of the list functions.
extern char g_spadmOutput[SPADM_REPLY_SIZE];
// The message buffer the list functions leave their messages in.
extern char getcfgMsg[2048];
// Set while getconfig writes a configuration file: library failures of a
// static group read are then not shown.
extern bool g_spadmGeneratingConfigFile;
// True when the last failed getconfigGetGroupObjects failed on a firmware
// status (rather than a library, lookup or memory failure).
extern bool g_spadmFetchFirmwareStatus;

// The XML-generation test: card bit 0x40 or the probe's kind 4.
bool spadmIsXmlGeneration();

// ---------------------------------------------------------------- entry

int spadm_main(int argc, char* argv[]);
// The run's status as the exit status: negative gives 1 (with the note
// when the screen mask has class 4), a failure whose low 8 bits are 0 255.
int spadmExitStatus(int status);
int kivadmxtGetTransportType(int argc, char* argv[], uint32_t* kind);
int kivadmxtExecute(int argc, char* argv[]);

// Option reader; stops at the first word that is not an option.
extern int optind;
extern char* optarg;
extern int optopt;
int o3getopt(int argc, char* const argv[], const char* optstring);
// Restarts the reader at word 1 (also clears its position in a word).
void o3getoptReset();

int setTransport(OKIV_TRANSPORT_INFO* info);
int spadm_tp_init(OKIV_TRANSPORT_INFO* info);
int spadm_tp_close();
int spadm_checkprivileges();
int spadmCheckFirmwarePublicCommand(const char* word);

// ---------------------------------------------------------------- command table

using SpadmHandler = int (*)(int argc, char* argv[]);

struct SpadmOptionEntry {
  const char* text;
  const char* argument;
  const char* description;
  uint32_t mask;
  uint32_t level;
};

constexpr int SPADM_MAX_OPTIONS = 10;

struct SpadmCommandRow {
  const char* name;
  SpadmHandler handler;
  const char* description;
  uint32_t mask;
  uint32_t level;
  SpadmOptionEntry options[SPADM_MAX_OPTIONS];
};

constexpr int SPADM_TABLE_ROWS = 128;
extern const SpadmCommandRow spadm_cmdtable[SPADM_TABLE_ROWS];

int spadm_cmd_help(int argc, char* argv[]);
int spadm_cmd_version(int argc = 0, char* argv[] = nullptr);
void DisplayCommandUsageByIndex(int row);
void DisplayCommandUsage(const char* name);
int DisplayOkivCommandLimitations(int row, int listMode);
int displayCommandExtensions();
int cmdtableDisplayFirmwareCommandUsage(const char* word);
int cmdTableKnownCommand(const char* word);
void cmdtableParseCommandAndDesc(const char* line, char command[64], char description[129]);

// Handlers of the firmware update, control, log and certificate commands.
int spadm_cmd_en_dis_rem(int argc, char* argv[]);
int spadm_cmd_clearasrscreen(int argc, char* argv[]);
int spadm_cmd_clrkivlog(int argc, char* argv[]);
int spadm_cmd_config(int argc, char* argv[]);
int spadm_cmd_coredump(int argc, char* argv[]);
int spadm_cmd_fwupdate(int argc, char* argv[]);
int spadm_cmd_getconfig(int argc, char* argv[]);
int spadm_cmd_getkivlog(int argc, char* argv[]);
int spadm_cmd_getkivtime(int argc, char* argv[]);
int spadm_cmd_getsel(int argc, char* argv[]);
int spadm_cmd_getsensors(int argc, char* argv[]);
int spadm_cmd_gettracelog(int argc, char* argv[]);
int spadm_cmd_localauthenable(int argc, char* argv[]);
int spadm_cmd_qelcdump(int argc, char* argv[]);
int spadm_cmd_qelcreset(int argc, char* argv[]);
int spadm_cmd_qelcresetcfg(int argc, char* argv[]);
int spadm_cmd_serveraction(int argc, char* argv[]);
int spadm_cmd_setkiv(int argc, char* argv[]);
int spadm_cmd_setkivtime(int argc, char* argv[]);
int spadm_cmd_sslcertupload(int argc, char* argv[]);
int spadm_cmd_sslcertdownload(int argc, char* argv[]);
int spadm_cmd_sslcsrgen(int argc, char* argv[]);
int spadm_cmd_testalphapage(int argc, char* argv[]);
int spadm_cmd_testemail(int argc, char* argv[]);
int spadm_cmd_testnumpage(int argc, char* argv[]);
int spadm_cmd_testtrap(int argc, char* argv[]);

// ---------------------------------------------------------------- object dictionary

enum : uint8_t { OBJ_KIND_VALUE = 1, OBJ_KIND_ACTION = 2, OBJ_KIND_FIXED = 3, OBJ_KIND_INDEX = 4 };
enum : uint8_t { OBJ_ACCESS_WRITABLE = 0x01 };
enum : uint8_t { OBJ_ATTR_SHOWN = 0x01, OBJ_ATTR_SECRET = 0x0e, OBJ_ATTR_PASSWORD = 0x04 };
inline int objectValueClass(uint8_t attributes) { return attributes >> 4; }

struct SpcmpObjectEntry {
  uint8_t id;
  uint8_t kind;
  uint8_t access;
  uint8_t attributes;
  const char* name;   // owned by the record in a returned list
  const char* value;  // likewise
};

struct SpcmpGroupEntry {
  uint8_t id;
  uint8_t indexCount;
  const char* name;  // owned by the record in a list built from the controller
  const SpcmpObjectEntry* objects;
  uint32_t keyObject;
};

extern const SpcmpGroupEntry groupTbl[];
constexpr int SPCMP_STATIC_GROUPS = 18;

int spcmpGetGroupIdByName(const char* name, uint32_t* groupId, const SpcmpObjectEntry** objects);
int getGroupIndexMax(uint32_t* count, uint32_t groupId);
int spcmpGetColumnIdByName(const SpcmpObjectEntry* objects, const char* name, uint32_t* objectId);
int getconfigGetGroupList(const SpcmpGroupEntry** list, int* capacityAndCount);
void getconfigGetGroupListFree(const SpcmpGroupEntry* list, int count);
int getconfigGetGroupIndexMax(const char* groupName, uint32_t* indexCount);
int getconfigGetGroupObjects(const char* groupName, int index, SpcmpObjectEntry** list, int capacity, int* count);

// ---------------------------------------------------------------- getconfig
int getconfigDisplayGroupList();
int getconfigDisplayGroup(const char* groupName, int index);
int getconfigGenerateIniFile(const char* path);

// ---------------------------------------------------------------- config
extern char cfgMsg[2048];
int md5_encrypt(const char* text, uint8_t digest[16]);
void bin2hex(const uint8_t* bytes, int count, char* out);
int verifyDataSize(int valueClass, const char* value, char reason[256]);
int configSetObjectValue(const char* groupName, const char* objectName, int index, const char* value);
int configVerifyObject(const char* groupName, const char* objectName, const char* value, SpcmpObjectEntry* out);
int configGetIndexValue(::IniSection* section, int* newEntry);
int configRemovePasswordsFromFile(const char* path, const int* lines, int count);
int configIniFile(const char* path, bool removeSecrets);
int configVerifyConfigFile(const char* path);
void getconfigGetGroupObjectsFree(SpcmpObjectEntry* list, int count);

// Reply parsers of the XML generation's lists (also fuzzed). One "getoid
// -t" line into a group record (name allocated, 128 bytes): 0, or -1 when
// the line does not hold the four fields. One "getoid -g" line: the number
// of fields read (8 for a whole record; name and value allocated only then).
int spadmParseGroupLine(const char* line, size_t length, SpcmpGroupEntry* out);
int spadmParseObjectLine(const char* line, size_t length, uint32_t* entryFlag, SpcmpObjectEntry* out);

// ---------------------------------------------------------------- services

int spadm_msg(int level, const char* text);
// From now on the messages go to standard error: standard output is the
// file being written.
void spadmMessagesToStandardError();
// spadm_msg for a text the firmware sent: on a terminal its control
// characters are shown visibly (common/termtext.h); the log gets it as sent.
int spadm_fw_msg(int level, const char* text);
// A progress text or line clearing that a later text overwrites: shown on a
// terminal only, never logged, so output sent into a file or a pipe holds
// only results.
int spadm_progress(const char* text);
int spadm_progressf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int check_msg_level(const char* text, uint32_t* mask);
int send_rec_cmd(const char* command, char* reply, int* fwStatus);
int spadm_cmdcat(int argc, char* const argv[], char* out);
int spadm_sendcommand(int argc, char* argv[]);
int spadm_cmd_exit_msg(int fwStatus, const char* reply);
int spadm_tp_err_msg(int status);
int spadm_tp_err_dflt(int status);
int spadm_getfile(const char* localPath, const char* kivFile);
int spadm_putfile(const char* localPath, const char* kivFile);
int spadm_delay(int seconds);
int getPasswordFromUser(char out[256]);
int spadm_start_log();
int spadm_stop_log();
int spadm_open(const char* path, const char* mode);
int spadm_close(int fd);
int spadm_write(int fd, const void* data, size_t length);
int spadm_getuid(char* out);
int GetKivPFType(uint32_t* type);
int verifyKivFwVer(const char* minimum);
// Dotted versions compared part by part as numbers: <0, 0, >0.
int spadmCompareVersions(const char* a, const char* b);
// The version text of a "propget FIRMWARE_REVISION" reply (after the
// first '=' up to the next, blanks and line ends trimmed).
void spadmFirmwareVersionOfReply(const char* reply, char* out, size_t outSize);
const char* strsearch(const char* text, const char* pattern);
int spadm_util_find_num(char* text, uint32_t* out);
int build_test_file();
// An entry index of an indexed group as an option gives it (decimal 1-16), or -1.
int spadmParseIndex(const char* text);

// Formats into a bounded line and shows it (messages are never formats).
int spadm_msgf(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The line that clears a progress line on the terminal.
extern const char* const SPADM_CLEAR_LINE;

// Card type as text read from the controller: the hexadecimal value.
int spadmDetectCardType();

}  // namespace kivlegacy
