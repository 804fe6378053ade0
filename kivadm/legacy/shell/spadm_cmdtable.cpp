// The legacy shell's command table, its help command and usage printers,
// and the firmware's own command list.
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "legacy/shell/spadm.h"

namespace kivlegacy {

namespace {
// Drives the shell's help from one constant table: a row ties a command name to its handler, card
// mask, level and options, and the printers walk the rows up to the first null name. Card masks
// are compared with the process-wide card_type, so it has to be set before help can filter by
// card; while it is 0 nothing is held back. Commands the table lacks come from the controller
// itself, whose help text is fetched with send_rec_cmd, cut into lines and merged into the list or
// shown as usage.
constexpr uint32_t A = CARD_ALL;

// An option entry: all cards unless a card mask is given, at level 3
// unless another level is given.
constexpr SpadmOptionEntry opt(const char* text, const char* argument, const char* description, uint32_t mask = A,
                               uint32_t level = 3) {
  // An empty text marks a positional argument, not the end of the options; only a null text ends
  // them.
  return {text, argument, description, mask, level};
}
}  // namespace

// Rows and options left out here are zero-filled, and their null name or text is the end mark the
// loops look for, so no gap may be left between rows. The loops also check the array bounds, so a
// full array needs no end mark. Masks hold card_type bits: 0x0004 is CARD_YEB_MC alone, 0xffbf is
// all cards but CARD_OKIV4 (0x40). Rows of level 2, such as o3debug, are left out of help but
// still count as known commands.
const SpadmCommandRow spadm_cmdtable[SPADM_TABLE_ROWS] = {
    {"help",
     spadm_cmd_help,
     "display usage statement for a specified subcommand",
     A,
     3,
     {opt("", "<subcmd>", "subcommand to display help for")}},
    {"allowEnDisRem",
     spadm_cmd_en_dis_rem,
     "enable/disable the remote console",
     0xffbf,
     3,
     {opt("", "< TRUE | FALSE >", "")}},
    {"clearasrscreen", spadm_cmd_clearasrscreen, "clear the last ASR screen (last blue screen)", A, 3, {}},
    {"clrkivlog", spadm_cmd_clrkivlog, "clear the KIV log", A, 3, {}},
    {"clrsel", spadm_sendcommand, "clear the System Event Log (SEL)", A, 3, {}},
    {"config",
     spadm_cmd_config,
     "modifies the current KIV configuration",
     A,
     3,
     {opt("-f", "<filename>", "config file to use for setting KIV configuration"),
      opt("-g", "<group>", "group containing object to be set (used with -o option)"),
      opt("-o", "<object>", "name of object to set (used with -g option)"),
      opt("-i", "<index>", "specifies the object index (used for indexed groups only)"),
      opt("-p", "", "delete passwords in configuration file after config completion"),
      opt("-c", "", "validate syntax of configuration file")}},
    {"coredump", spadm_cmd_coredump, "display the last KIV coredump", A, 3, {}},
    {"coredumpdelete", spadm_sendcommand, "delete the KIV coredump from memory", A, 3, {}},
    {"o3debug",
     spadm_sendcommand,
     "execute a debug subcommand",
     A,
     2,
     {opt("", "<subcommand> [<subcommand args>]", "", A, 2)}},
    {"fwupdate",
     spadm_cmd_fwupdate,
     "execute or get status on KIV firmware update",
     A,
     3,
     {opt("-p -u -d", "<path>", "use FTP to upload firmware image to KIV from local directory"),
      opt("-g -u -a", "<TFTP server IP address>", "get firmware from TFTP server, and update firmware"),
      opt("-d", "<TFTP server root path>", "directory where firmware update files are located (not valid with -D)"),
      opt("-w", "<seconds>", "delay in seconds to wait before starting update (only valid with -u)"),
      opt("-D", "", "reset KIV after update and reset configuration to defaults"),
      opt("-c", "", "verify an image in the KIVdisk area (used alone)"),
      opt("-s", "", "get status of firmware update operation (used alone)"),
      opt("-f", "<filename>", "specifies firmware image file to use for update")}},
    {"getassettag",
     spadm_sendcommand,
     "display asset tags",
     0xffbf,
     3,
     {opt("-m", "<module>", "displays the asset tag for a specific module")}},
    {"getconfig",
     spadm_cmd_getconfig,
     "display the current KIV configuration",
     A,
     3,
     {opt("-f", "<filename>", "save KIV configuration info to file"),
      opt("-g", "<group>", "get a single group object based on group name"),
      opt("-i", "<index>", "specifies the index (used for indexed groups only)"),
      opt("-u", "<username>", "get objects associated with specific user"),
      opt("-h", "", "display available KIV configuration groups")}},
    {"getled",
     spadm_sendcommand,
     "display the LED settings on a module",
     0x0004,
     3,
     {opt("-m", "<module>", "displays LED settings for a specific module", 0x0004),
      opt("-l", "<ledstate>", "", 0x0004)}},
    {"getmnfgcfg", spadm_sendcommand, "display manufacturing configuration mode", 0x0004, 3, {}},
    {"getmodinfo",
     spadm_sendcommand,
     "get module configuration and status information",
     0x0004,
     3,
     {opt("-m", "<module>", "display configuration details for a specific module", 0x0004),
      opt("-A", "", "do not display headers/labels", 0x0004), opt("-G", "<generation>", "", 0x0004)}},
    {"getniccfg", spadm_sendcommand, "display the current IP configuration", A, 3, {}},
    {"getkivlog",
     spadm_cmd_getkivlog,
     "display the total number of entries in the KIV Log",
     A,
     3,
     {opt("-A", "", "do not display headers/labels"), opt("-c", "<count>", "number of records to display"),
      opt("-s", "<start>", "starting record to display from"), opt("-i", "", "display number of records in KIV log"),
      opt("-v", "", "verbose display of KIV log"), opt("-V", "", "extra verbose display of KIV log"),
      opt("-m", "", "display KIV log 24 lines at a time")}},
    {"getkivtime",
     spadm_cmd_getkivtime,
     "display the time from the Remote Access Controller (KIV)",
     A,
     3,
     {opt("-u", "", "displays KIV time in UTC format"), opt("-d", "", "displays KIV time in YYYYMMDDHHMMSS format")}},
    {"getsel",
     spadm_cmd_getsel,
     "display total number of entries in the system event log",
     A,
     3,
     {opt("-E", "", "display raw 16-byte data after output"), opt("-R", "", "display raw data"),
      opt("-A", "", "do not display headers/labels"),
      opt("-i", "", "displays the number of entries in the system event log"),
      opt("-c", "<count>", "number of records to display"), opt("-s", "<count>", "starting character to display from"),
      opt("-v", "", "verbose display of SEL contents"), opt("-V", "", "extra verbose display of SEL contents"),
      opt("-m", "", "display SEL records 24 lines at a time")}},
    {"getsensors",
     spadm_cmd_getsensors,
     "display KIV sensor readings and information",
     0x0008,
     3,
     {opt("-A", "", "generate output in API mode", 0x0008),
      opt("-E", "", "expanded output (used with -A only)", 0x0008),
      opt("-s", "<sensor # 1-7>", "specify single sensor to display", 0x0008),
      opt("-h", "", "display header info before sensor info", 0x0008)}},
    {"getsensorinfo",
     spadm_sendcommand,
     "get sensor status for the specified sensors",
     0x0004,
     3,
     {opt("-s", "<sensor #>", "display details associated with a specific sensor", 0x0004),
      opt("-G", "<generation>", "specifies the generation", 0x0004)}},
    {"getssninfo",
     spadm_sendcommand,
     "display information about active sessions",
     A,
     3,
     {opt("-A", "", "do not display data headers"),
      opt("-u", "<username>", "only display info associated with single user")}},
    {"getsystag",
     spadm_sendcommand,
     "display system tags",
     A,
     3,
     {opt("-m", "<module>", "display system tag details for a specific module")}},
    {"getsysinfo",
     spadm_sendcommand,
     "display general KIV and system information",
     A,
     3,
     {opt("-d", "", "display KIV details only"), opt("-r", "", "display KIV details only"),
      opt("-w", "", "display watchdog information only"), opt("-s", "", "display host server details only"),
      opt("-A", "", "do not display headers or labels"), opt("-c", "", "display chassis details", 0x0004)}},
    {"gettracelog",
     spadm_cmd_gettracelog,
     "display KIV trace log entries",
     A,
     3,
     {opt("-m", "", "display 24 lines at a time"), opt("-i", "", "display number of records in the trace log")}},
    {"localauthenable",
     spadm_cmd_localauthenable,
     "enable/disable local OS authentication",
     0xffbf,
     3,
     {opt("", "< TRUE | FALSE >", "")}},
    {"kivdump",
     spadm_cmd_qelcdump,
     "dump KIV status and state information for debug",
     A,
     3,
     {opt("-f", "<filename>", "write the dump to this file")}},
    {"setmnfgcfg",
     spadm_sendcommand,
     "set manufacturing configuration mode",
     0x0004,
     3,
     {opt("", "<n>", "mode to set to")}},
    {"kivreset",
     spadm_cmd_qelcreset,
     "reset the KIV",
     A,
     3,
     {opt("", "[ hard | soft | graceful ] <delay in seconds>", "")}},
    {"kivresetcfg", spadm_cmd_qelcresetcfg, "reset the KIV to the default configuration", A, 3, {}},
    {"serveraction",
     spadm_cmd_serveraction,
     "execute graceful/hard server reset, or power-on/off/cycle",
     A,
     3,
     {opt("-s", "<sysNum>", "specifies a certain system number to which action applies", 0x0004),
      opt("-d", "<delay>", "delay is number of seconds to wait before action is performed"),
      opt("-w", "<cycleWait>", "specifies number of seconds between cycle", 0x0004),
      opt("", "<action>", "powerdown, powerup, powercycle, hardreset, graceshutdown, gracereboot")}},
    {"setassettag",
     spadm_sendcommand,
     "set the specified asset tag",
     0x0004,
     3,
     {opt("-m", "<module>", "set asset tag of a specific module", 0x0004),
      opt("", "<assetTag>", "specifies the asset tag", 0x0004)}},
    {"setled",
     spadm_sendcommand,
     "set the state of the LEDs on a module",
     0x0004,
     3,
     {opt("-m", "<module>", "sets LED state of a specific module", 0x0004),
      opt("-l", "<ledState>", "specifies the asset tag", 0x0004), opt("", "<value>", "", 0x0004)}},
    {"setniccfg",
     spadm_sendcommand,
     "set NIC configuration info",
     A,
     3,
     {opt("-d", "", "enable DHCP on the KIV network interface controller"),
      opt("-s", " <ipAddress> <netmask> <gateway>", "specifies static IP NIC configuration settings"),
      opt("-o", "", "Disable the KIV network interface controller")}},
    {"setkiv",
     spadm_cmd_setkiv,
     "set hostname, OS name/type from host-to-KIV",
     A,
     3,
     {opt("-t", "", "sets the time on the KIV according to current time on host", 0xffbf),
      opt("-h", "", "set the hostname on the KIV based on host"),
      opt("-o", "", "sets the OS name on the KIV based on host"),
      opt("-T", "", "sets the OS type on the KIV based on host"),
      opt("-d", "", "display host parameters only (does not update KIV parameters)")}},
    {"setkivtime",
     spadm_cmd_setkivtime,
     "set the time on the Remote Access Controller",
     0xffbf,
     3,
     {opt("-u", "<utctime>", "specifies the time in UTC format", 0xffbf), opt("-o", "<offset>", "", 0xffbf),
      opt("-d", "<yyyymmddhhmmss.mmmmmmoff>", "", 0xffbf), opt("-s", "<offset>", "", 0xffbf)}},
    {"setsystag",
     spadm_sendcommand,
     "set a system tag",
     0x0004,
     2,
     {opt("-m", "<module> <svcCode> <systag>", "module and system tag parameters to set", 0x0004, 2)}},
    {"sslcertupload",
     spadm_cmd_sslcertupload,
     "upload a server or Active Directory trusted CA certificate",
     A,
     3,
     {opt("-t", "<type>", "specifies the type of certificate to upload (0x1=server, 0x2=AD)"),
      opt("-f", "<filename>", "specifies the certificate file to upload")}},
    {"sslcertdownload",
     spadm_cmd_sslcertdownload,
     "download a server or Active Directory CA certificate",
     A,
     3,
     {opt("-t", "<type>", "specifies the type of certificate to download (0x1=server, 0x2=AD)"),
      opt("-f", "<filename>", "specifies the name of the downloaded file on the local filesystem")}},
    {"sslcertview",
     spadm_sendcommand,
     "view a server or Active Directory CA certificate",
     A,
     3,
     {opt("-t", "<type>", "specifies type of certificate to view (0x1=server, 0x2=AD)"),
      opt("-A", "", "do not print headers or labels in output")}},
    {"sslcsrgen",
     spadm_cmd_sslcsrgen,
     "generate and download CSR from the KIV or check CSR status",
     A,
     3,
     {opt("-g", "", "generate a CSR"), opt("-u", "", "download CSR to local filesystem (used with -f)"),
      opt("-f", "<filename>", "specifies output filename for generated CSR"),
      opt("-s", "", "displays status of sslcsrgen operation")}},
    {"testalphapage",
     spadm_cmd_testalphapage,
     "test the KIV alpha numeric paging feature",
     0xffbf,
     3,
     {opt("-i", "<index>", "specifies the index of the user", 0xffbf),
      opt("-u", "<username>", "specifies the user to receive page", 0xffbf)}},
    {"testemail",
     spadm_cmd_testemail,
     "test the KIV e-mail feature",
     A,
     3,
     {opt("-i", "<index>", "specifies the index of the user"),
      opt("-u", "<username>", "specifies the user to receive email")}},
    {"testnumpage",
     spadm_cmd_testnumpage,
     "test the KIV numeric paging feature",
     0xffbf,
     3,
     {opt("-i", "<index>", "specifies the index of the user", 0xffbf),
      opt("-u", "<username>", "specifies the user to receive email", 0xffbf)}},
    {"testtrap",
     spadm_cmd_testtrap,
     "test the KIV SNMP trap feature",
     A,
     3,
     {opt("-i", "<index>", "specifies the index of the trap to test")}},
    {"version", spadm_cmd_version, "display the version info of KIVADM", A, 3, {}},
    {"vmdisconnect", spadm_sendcommand, "force virtual media disconnect", 0x0040, 3, {}},
};

namespace {

// A card type of 0 means not known and lets everything through; otherwise one common bit is
// enough. With card_type 0x08, the mask 0xffbf passes and 0x0004 does not.
bool cardAllows(uint32_t mask) { return card_type == 0 || (mask & card_type) != 0; }

// Gives the number of filled rows, so the help loops can index up to it without testing names
// again.
int rowCount() {
  int n = 0;
  while (n < SPADM_TABLE_ROWS && spadm_cmdtable[n].name) ++n;
  return n;
}

void listLine(const char* name, const char* description) {
  // A text too long for the buffer is cut at 511 characters.
  char line[512];
  // No line feed is added, since the callers end the line differently: help sends one of its own,
  // the firmware list sends a description that already ends in one. Names under 16 characters are
  // padded so that the dashes line up.
  std::snprintf(line, sizeof line, " %-16s -- %s", name, description);
  spadm_msg(SPADM_MSG_OUT, line);
}

}  // namespace

// ---------------------------------------------------------------- version

int spadm_cmd_version(int, char*[]) {
  // The arguments are not read, which lets help call this without any to put the same banner above
  // its own output.
  spadm_msgf(SPADM_MSG_OUT, "\nKIVADM version %s \n", SPADM_VERSION);
  spadm_msg(SPADM_MSG_OUT, "Command-line shell for the older KIV controller generations.\n");
  spadm_msg(SPADM_MSG_OUT, "Provided as is, without warranty of any kind.\n");
  spadm_msg(SPADM_MSG_OUT, "\n");
  return 0;
}

// ---------------------------------------------------------------- card notes and usage

int DisplayOkivCommandLimitations(int row, int listMode) {
  // Prints the card note of a row and returns 1, or returns 0 when no card note was printed. Only
  // the low 16 bits count, the width of CARD_ALL.
  uint32_t mask = spadm_cmdtable[row].mask & 0xffff;
  if (mask == 0xffff) return 0;
  static const struct {
    uint32_t bit;
    const char* name;
  } kNamed[] = {{CARD_OKIV3, "OKIV 3"},
                {CARD_OKIV4, "OKIV 4"},
                {CARD_YEB_O, "YEB/O"},
                {CARD_YEB, "YEB"},
                {CARD_YEB_MC, "YEB/MC"}};
  // Counts the cards of the mask that have a name here; the count decides below how the note is
  // worded.
  int named = 0;
  for (const auto& n : kNamed)
    if (mask & n.bit) ++named;
  // The mask holds none of the named bits, as with CARD_OKIV3_XT alone, so there is nothing to
  // list and the table entry itself is reported.
  if (named == 0) {
    spadm_msg(SPADM_MSG_OUT, "ERROR: Unknown card limitation in command table\n");
    return 0;
  }
  // Up to two cards are listed as the ones that work; from three on the note names the excluded
  // ones, which is shorter. Mask 0x0004 names one card and gives "(YEB/MC only)"; 0xffbf names
  // four and gives "(not valid on OKIV 4)".
  const bool inverted = named > 2;
  std::string note = listMode ? "                     (" : "(";
  if (inverted) {
    note = "                     (not valid on ";
    // Flipping the mask leaves the excluded cards, so the loop below serves both wordings. For
    // 0xffbf this gives 0x0040; without the cut to 16 bits the upper bits would be set as well.
    mask = ~mask & 0xffff;
  }
  bool first = true;
  // The cards appear in the order of the name list, not by bit value, with a comma before all but
  // the first.
  for (const auto& n : kNamed) {
    if (!(mask & n.bit)) continue;
    if (!first) note += ", ";
    note += n.name;
    first = false;
  }
  note += inverted ? ")\n" : " only)\n";
  spadm_msg(SPADM_MSG_OUT, note.c_str());
  return 1;
}

// Prints the usage of one row in two passes over its options, first the syntax line, then the
// descriptions. The row must be a filled one: its name is used without a test for null.
void DisplayCommandUsageByIndex(int row) {
  const SpadmCommandRow& r = spadm_cmdtable[row];
  spadm_msg(SPADM_MSG_OUT, "\nUsage:\n\n");
  std::string line = std::string(SPADM_PROGRAM) + " " + r.name + " ";
  // Continuation lines are indented to the column where the first option starts, which is 14 for
  // "kivadm getled ".
  const size_t indent = line.size();
  size_t running = indent;
  bool printed = false;
  for (int i = 0; i < SPADM_MAX_OPTIONS && r.options[i].text; ++i) {
    const SpadmOptionEntry& o = r.options[i];
    // Options the current card lacks are dropped in both passes, so the syntax line and the
    // descriptions stay in step.
    if (!cardAllows(o.mask)) continue;
    std::string piece;
    // Only an entry with an option text gets brackets and a space after it; a positional argument
    // is added bare. The argument follows the option directly, so "-m" with "<module>" becomes
    // "[-m<module>] ".
    const bool opened = o.text[0] != '\0';
    if (opened) piece = std::string("[") + o.text;
    if (o.argument && o.argument[0]) piece += o.argument;
    if (opened) piece += "] ";
    // Counts columns, not the length of the line variable, which is emptied after each piece. For
    // getled the count goes from 14 to 27 to 42, below the limit of 69, so both options stay on
    // one line.
    running += piece.size();
    if (running > 69) {
      line += "\n" + std::string(indent, ' ');
      running = indent;
    }
    line += piece;
    // The pieces go out one by one; the command prefix, and any line break with its indent, goes
    // out with the piece that follows it.
    spadm_msg(SPADM_MSG_OUT, line.c_str());
    line.clear();
    printed = true;
  }
  // With no option shown, the prefix is still waiting in the line variable and has to be sent
  // here, or the usage would lack the command name.
  if (!printed) {
    spadm_msg(SPADM_MSG_OUT, line.c_str());
    spadm_msg(SPADM_MSG_ERR, "\n");
  } else {
    spadm_msg(SPADM_MSG_ERR, "\n\n");
  }
  for (int i = 0; i < SPADM_MAX_OPTIONS && r.options[i].text; ++i) {
    const SpadmOptionEntry& o = r.options[i];
    // Entries without a description, such as "-l" of getled, appear in the syntax line only.
    if (!cardAllows(o.mask) || !o.description || !o.description[0]) continue;
    // The label is the option text, or the argument for a positional entry; an entry with neither
    // gets no line.
    if (o.text[0])
      spadm_msgf(SPADM_MSG_OUT, " %s : %s\n", o.text, o.description);
    else if (o.argument && o.argument[0])
      spadm_msgf(SPADM_MSG_OUT, " %s : %s\n", o.argument, o.description);
  }
}

// Looks the row up by its exact name, case included, and at any level. A null or unknown name
// prints nothing, and the caller is not told.
void DisplayCommandUsage(const char* name) {
  if (!name) return;
  for (int r = 0; r < SPADM_TABLE_ROWS && spadm_cmdtable[r].name; ++r) {
    if (std::strcmp(spadm_cmdtable[r].name, name) == 0) {
      DisplayCommandUsageByIndex(r);
      return;
    }
  }
}

int cmdTableKnownCommand(const char* word) {
  // A missing or empty word counts as known, so that blank lines of the firmware's list are not
  // taken for new commands.
  if (!word || !*word) return 1;
  // Rows of every level and card are searched, so a command that help hides is not listed again as
  // an addition of the firmware.
  for (int r = 0; r < SPADM_TABLE_ROWS && spadm_cmdtable[r].name; ++r)
    if (std::strcmp(spadm_cmdtable[r].name, word) == 0) return 1;
  return 0;
}

// ---------------------------------------------------------------- firmware's own help

void cmdtableParseCommandAndDesc(const char* line, char command[64], char description[129]) {
  // Splits one line at its first run of blanks into a command word and the rest. Both outputs are
  // always terminated, and the line itself is not changed.
  size_t n = 0;
  const char* p = line;
  while (*p && *p != ' ' && *p != '\n') {
    // Characters past the 63rd are dropped but still stepped over, so the description starts at
    // the right place even after an overlong word.
    if (n < 63) command[n++] = *p;
    ++p;
  }
  command[n] = '\0';
  while (*p == ' ') ++p;
  n = 0;
  while (*p && *p != '\n') {
    // At most 127 characters are kept, which leaves two of the 129 bytes for the line feed and the
    // terminator.
    if (n < 127) description[n++] = *p;
    ++p;
  }
  // The line feed is added even to an empty description, so the result is at least one character
  // long; the usage printer relies on that when it cuts the last one off.
  description[n++] = '\n';
  description[n] = '\0';
}

// Adds the firmware's commands to the help list, leaving out those the table already has. A
// failure is returned before anything is listed.
int displayCommandExtensions() {
  char reply[SPADM_REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  int fw = 0;
  // Two results come back: the call's own status and the firmware's status. The second is looked
  // at only when the first is 0, and a nonzero value of either ends the listing.
  int st = send_rec_cmd("o3debug gethelp -v", reply, &fw);
  if (st != 0) return st;
  if (fw != 0) return fw;
  // The length is bounded by the buffer, so a reply without a terminator cannot lead the scan past
  // its end.
  const size_t total = ::strnlen(reply, sizeof reply);
  for (size_t at = 0; at < total;) {
    char command[64], description[129];
    cmdtableParseCommandAndDesc(reply + at, command, description);
    // The description goes out as a message of its own and brings the line feed that listLine
    // leaves out.
    if (!cmdTableKnownCommand(command)) {
      listLine(command, "");
      spadm_msg(SPADM_MSG_OUT, description);
    }
    // The parser does not report where it stopped, so the line end is searched again from the
    // line's start. With a line feed at offset 5 the next line starts at 6; a last line without
    // one ends the loop.
    const char* nl = static_cast<const char*>(std::memchr(reply + at, '\n', total - at));
    if (!nl) break;
    at = static_cast<size_t>(nl - reply) + 1;
  }
  return 0;
}

// Shows the firmware's description and usage for one command. It returns the status of a failed
// request, and 0 otherwise, even when the word is not found and nothing is printed.
int cmdtableDisplayFirmwareCommandUsage(const char* word) {
  char reply[SPADM_REPLY_SIZE];
  std::memset(reply, 0, sizeof reply);
  int fw = 0;
  int st = send_rec_cmd("o3debug gethelp -v -y", reply, &fw);
  if (st != 0) return st;
  if (fw != 0) return fw;
  // The word is looked up twice in the same reply: the first hit gives the line with the
  // description, a later one the usage text.
  const char* at = strsearch(reply, word);
  if (!at) return 0;
  char command[64], description[129];
  cmdtableParseCommandAndDesc(at, command, description);
  description[std::strlen(description) - 1] = '\0';  // its line feed
  // Moves to the end of the description line, so that the second search cannot find the same place
  // again. If the reply ends there, the position is at the terminator and the search is skipped.
  at += std::strcspn(at, "\n");
  spadm_msgf(SPADM_MSG_OUT, "%s -- %s\n", command, description);
  const char* usage = *at ? strsearch(at, word) : nullptr;
  if (usage) {
    char line[128];
    size_t n = 0;
    // The usage is one line, cut at 127 characters to leave room for the terminator.
    while (usage[n] && usage[n] != '\n' && n < 127) {
      line[n] = usage[n];
      ++n;
    }
    line[n] = '\0';
    spadm_msgf(SPADM_MSG_OUT, "\nUsage:\n\n %s\n", line);
  }
  return 0;
}

// ---------------------------------------------------------------- help

int spadm_cmd_help(int argc, char* argv[]) {
  // Without a word to look up, the whole list is printed: banner, rows with their card notes, the
  // firmware's additions and the common options.
  if (argc < 2) {
    spadm_cmd_version();
    spadm_msg(SPADM_MSG_OUT, "\n");
    // True only for a plain "help" typed as the command, in any case. Other callers, such as one
    // that passes no arguments, get the rows for all cards and cause no request to the controller.
    const bool filter = argc == 1 && argv && argv[0] && strcasecmp(argv[0], "help") == 0;
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) {
      const SpadmCommandRow& row = spadm_cmdtable[r];
      if (row.level != 3) continue;
      // A card type of 0 keeps all rows, as in cardAllows.
      if (filter && card_type != 0 && (row.mask & card_type) == 0) continue;
      listLine(row.name, row.description);
      // The line must be ended before the card note, which takes a line of its own.
      spadm_msg(SPADM_MSG_OUT, "\n");
      DisplayOkivCommandLimitations(r, 1);
    }
    // The status is dropped on purpose of the return below: help still prints its tail and gives 0
    // when the controller does not answer.
    if (filter) displayCommandExtensions();
    static const char* const kTail[] = {
        "\nCommand options common to all commands:\n\n",
        " -l <level>     specifies log level for debug\n",
        " -v <level>     specifies verbose level for screen output\n",
        " -L <filename>  specifies a debug logfile for output\n",
        "\nUsage of kivadm commands for remote administration :\n\n",
        " kivadm -r<KIV IP address> -u<username> -p<password> <KIV command and options>\n",
        " kivadm -r<KIV IP address> -i <KIV command and options>\n",
        "\n With the \"-i\" option, the username and password are entered interactively.\n\n",
    };
    for (const char* t : kTail) spadm_msg(SPADM_MSG_OUT, t);
    return 0;
  }

  spadm_cmd_version();
  // Only the first word is looked up; further words are ignored.
  const char* word = argv[1];
  const int rows = rowCount();
  for (int r = 0; r < rows; ++r) {
    const SpadmCommandRow& row = spadm_cmdtable[r];
    // Case does not matter here, unlike in DisplayCommandUsage. Rows of another level are passed
    // over, so "help o3debug" goes on to the firmware check.
    if (row.level != 3 || strcasecmp(row.name, word) != 0) continue;
    // The row of help itself is shown whatever the card; the others must allow the current one.
    if (strcasecmp(word, "help") == 0 || cardAllows(row.mask)) {
      spadm_msgf(SPADM_MSG_OUT, "%s -- %s\n", row.name, row.description);
      DisplayOkivCommandLimitations(r, 0);
      DisplayCommandUsageByIndex(r);
      return 0;
    }
    // The message does not end the function: the search runs on and the firmware is still asked,
    // since it may have a public command of that name.
    spadm_msgf(SPADM_MSG_OUT, "\nSpecified subcommand \"%s\" is not supported on the \ntarget OKIV configuration\n",
               row.name);
    DisplayOkivCommandLimitations(r, 0);
    spadm_msg(SPADM_MSG_OUT, "\n");
  }
  if (spadmCheckFirmwarePublicCommand(word)) {
    // The result is not used, so a failed request still makes help return 0.
    cmdtableDisplayFirmwareCommandUsage(word);
    return 0;
  }
  // Reached when neither a usable row nor the firmware's public commands matched; the 255 returned
  // makes the run a failure.
  spadm_msgf(SPADM_MSG_ERR, "%s ERROR: invalid subcommand \"%s\"\n", g_hdr, word);
  return SPADM_ERROR;
}

}  // namespace kivlegacy
