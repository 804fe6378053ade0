// tapvolsd and tapvolpartition: the controller's SD card (initialize, status)
// and its partitions (create, delete, status, list).
#include <argtable2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "cli/localcmd.h"
#include "cli/optionrules.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "kivcommon/tracelog.h"
#include "objects/nvpair.h"

namespace {

// Each command passes the same class name to its check and to the method it runs afterwards, and
// pairs it with its own failure text, so the two constants for a command belong together.
const char* const kCardClass = "OEM_ORVO_TapvolSD";
const char* const kPartitionClass = "OEM_ORVO_TapvolPartition";
const char* const kCardFailedText = "Failed to perform Tapvol SD operation.";
const char* const kPartitionFailedText = "Failed to perform Tapvol Partition operation.";
const char* const kStatusFailedText = "Failed to get Status of Tapvol Partitions.";
const char* const kMissingTagsText =
    "Some Necessary tag(s) are missing: -i -o -e -t -f & -s must be specified for create partition.";

// Field of a fixed-size text inside a reply row: at most size - 1 characters
// are shown, whether or not the provider ended the text.
std::string field(const char* row, size_t offset, size_t size = 64) {
  // Bounding strnlen at size - 1 keeps the read inside this field even when the text has no
  // terminator. With the default of 64, a completely filled field shows its first 63 characters
  // and never runs into the neighbour at offset + 64.
  const char* start = row + offset;
  return std::string(start, strnlen(start, size - 1));
}

// Reads the card check's reply: 0 to go on, else the status to return (the
// message printed).
uint32_t judgeCheck(const char* reply, const char* failedText) {
  char value[32];
  // Presence is judged before enablement, so a reply reporting both as 0 gives the missing card
  // message. Only the exact text "0" refuses; a pair that cannot be read counts as a failed
  // operation rather than as a missing card.
  if (NvPairListGetValue(reply, "Present", sizeof value, value) != 0) {
    KivadmError("%s", failedText);
    return KIVADM_INVALID_SYNTAX;
  }
  if (StrEqual(value, "0")) {
    KivadmError("SD card not present.");
    return KIVADM_INVALID_SYNTAX;
  }
  if (NvPairListGetValue(reply, "Enabled", sizeof value, value) != 0) {
    KivadmError("%s", failedText);
    return KIVADM_INVALID_SYNTAX;
  }
  if (StrEqual(value, "0")) {
    KivadmError("Tapvol not enabled.");
    return KIVADM_INVALID_SYNTAX;
  }
  return 0;
}

// The object-manager status of a card or partition call: 0 to go on, else the
// status to return (the message printed).
uint32_t judgeCall(CIM_STATUS status, const char* failedText) {
  // This covers only whether the call itself got through. The method's own result comes back
  // separately in methodStatus, which the callers judge afterwards with KivadmTapvolStatusFailed.
  if (status == 0) return 0;
  if (status == CIM_STATUS_ACCESS_DENIED) {
    KivadmError("%s", KIVADM_PRIVILEGE_TEXT);
  } else {
    // The numeric status goes only to the trace, since the user sees just the general text. Both
    // kinds of failure return the same status value, so a caller cannot tell them apart by it.
    TRACE_ERROR("Tapvol call failed, status = %u\n", status);
    KivadmError("%s", failedText);
  }
  return KIVADM_NO_PRIVILEGE;
}

// A reply count ("NumPartitions" or "Return"): decimal, low 16 bits; -1,
// with the status error shown, when missing or above most.
long replyCount(const char* arguments, const char* name, long most) {
  char value[32];
  // Starting at -1 lets a missing pair share the range test below. A value that was read can't be
  // negative after the 16-bit cast: "-1" becomes 65535 and is refused for being above most, while
  // text without digits becomes 0 and reads as an empty reply.
  long count = -1;
  if (NvPairListGetValue(arguments, name, sizeof value, value) == 0) {
    count = static_cast<long>(static_cast<uint16_t>(strtol(value, nullptr, 10)));
  }
  // The upper limit protects the row loops, which step through a fixed buffer by this count. The
  // message is printed here, so callers that get -1 only return a status.
  if (count < 0 || count > most) {
    KivadmError("%s", kStatusFailedText);
    return -1;
  }
  return count;
}

void printStatusHeader() {
  KivadmPrint("\n %-12s %-20s  %-12s %-20s ", "Partition", "LastAction", "Progress", "Status");
  KivadmPrint("%s", std::string(62, '=').c_str());
}

void printStatusRow(const char* row) {
  // Columns are not in the order of the row's layout: progress lies at offset 64 and the last
  // action at 128, but the action is printed first. The temporary strings live until the whole
  // call ends, so their c_str pointers stay valid while it prints.
  KivadmPrint(" %-12s %-20s  %-12s %-20s", field(row, 0).c_str(), field(row, 128).c_str(), field(row, 64).c_str(),
              field(row, 192).c_str());
}

}  // namespace

uint32_t KivadmTapvolsd(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  // Exactly one word may follow the command word, so "tapvolsd status extra" is a syntax error
  // rather than having its last word ignored.
  if (argc != 2) return KivadmSyntaxError();
  const bool initialize = StrEqual(argv[1], "initialize") != 0;
  if (!initialize && !StrEqual(argv[1], "status")) {
    KivadmError("Invalid subcommand specified.");
    return KIVADM_INVALID_SYNTAX;
  }
  char reply[64];
  uint32_t methodStatus = 0;
  // Two results come back: the returned call status, judged at once, and methodStatus, which
  // decides whether the card may be asked for anything. The reply is read only when methodStatus
  // is 0.
  uint32_t result = judgeCall(KivadmTapvolCheck(context, kCardClass, "check", reply, &methodStatus), kCardFailedText);
  if (result != 0) return result;
  // Stays null unless the status method is about to run, and the printing part below relies on
  // that to tell a real card status from a check that answered with a pending one.
  std::unique_ptr<char[]> cardStatus;
  if (methodStatus == 0) {
    result = judgeCheck(reply, kCardFailedText);
    if (result != 0) return result;
    CIM_STATUS status;
    if (initialize) {
      status = KivadmInvoke(context, kCardClass, "initialize", nullptr, 0, nullptr, &methodStatus);
    } else {
      // The 192 bytes are three 64-byte fields: last action, progress and status. The trailing
      // parentheses zero them, so a field the provider leaves untouched prints as blank, and
      // nothrow turns a failed allocation into the null tested next.
      cardStatus.reset(new (std::nothrow) char[192]());
      if (!cardStatus) {
        TRACE_ASSERT();
        return KIVADM_INVALID_SYNTAX;
      }
      status = KivadmInvoke(context, kCardClass, "status", nullptr, 192, cardStatus.get(), &methodStatus);
    }
    result = judgeCall(status, kCardFailedText);
    if (result != 0) return result;
  }
  // By now methodStatus belongs to the last call made: the check if that answered nonzero,
  // otherwise the method. One test therefore covers both, and a nonzero value that is not a
  // failure passes on.
  if (KivadmTapvolStatusFailed(methodStatus)) return KIVADM_INVALID_SYNTAX;
  if (initialize) {
    KivadmPrint("Initialization of the Tapvol SD Card is now in progress.");
    return 0;
  }
  if (!cardStatus) {
    // The check itself answered with a pending status: no card status has
    // been read, and the card is still busy with its last operation.
    KivadmPrint("Status pending. Requested operation in progress.");
    return 0;
  }
  KivadmPrint("\n %-20s  %-12s   %-20s ", "LastAction", "Progress", "Status");
  KivadmPrint("%s", std::string(58, '=').c_str());
  // Here the fields are printed in layout order, unlike partition status rows, which keep progress
  // ahead of the last action.
  KivadmPrint(" %-20s  %-12s   %-20s", field(cardStatus.get(), 0).c_str(), field(cardStatus.get(), 64).c_str(),
              field(cardStatus.get(), 128).c_str());
  KivadmPrint("  \n");
  return 0;
}

namespace {

// What a create command line holds, for its option rules.
constexpr uint32_t CREATE_TAG_MISSING = 1;  // one of -i -e -o -f -t not given
// Every fact is its own bit, so one command line can hold several at once and the order of the
// rule table settles which message is shown. A new fact needs the next free power of two and a row
// in that table.
constexpr uint32_t CREATE_LABEL_NOT_ALPHANUMERIC = 2;
constexpr uint32_t CREATE_LABEL_LONG = 4;  // over 6 characters
constexpr uint32_t CREATE_BAD_EMULATION = 8;
constexpr uint32_t CREATE_IMAGE_TYPE = 16;
constexpr uint32_t CREATE_NOT_EMPTY_TYPE = 32;
constexpr uint32_t CREATE_BAD_FORMAT = 64;
constexpr uint32_t CREATE_BAD_INDEX = 128;  // -i outside 1..16
constexpr uint32_t CREATE_NO_SIZE = 256;

// The refused create options, in the order they are checked.
const KivadmOptionRule kCreateRules[] = {
    {CREATE_TAG_MISSING, 0, 0, KIVADM_SYNTAX_TEXT, kMissingTagsText},
    {CREATE_LABEL_NOT_ALPHANUMERIC, 0, 0, "Partition label must be an alphanumeric character string.", nullptr},
    {CREATE_LABEL_LONG, 0, 0, "Partition label exceeds maximum limit of 6 alphanumeric characters.", nullptr},
    {CREATE_BAD_EMULATION, 0, 0, "Invalid partition emulation type.", nullptr},
    {CREATE_IMAGE_TYPE, 0, 0, "Partition of type \"image\" not supported on local kivadm.", nullptr},
    {CREATE_NOT_EMPTY_TYPE, 0, 0, "Invalid partition image type.", nullptr},
    {CREATE_BAD_FORMAT, 0, 0, "Invalid partition format type.", nullptr},
    {CREATE_BAD_INDEX, 0, 0, "Invalid partition index value.", nullptr},
    {CREATE_NO_SIZE, 0, 0, KIVADM_SYNTAX_TEXT, kMissingTagsText},
};

// Letter case is ignored, so "FAT16" is accepted like "fat16". The caller still sends the word as
// it was typed.
bool isOneOf(const char* value, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (StrEqualNoCase(value, name)) return true;
  }
  return false;
}

// Checks the create options (the words after "create") and writes the
// argument text: 0, else the status (message printed).
uint32_t createArguments(int argc, char* argv[], char* arguments, size_t size, int* index) {
  (void)index;
  // Ten slots: nine options and the arg_end entry, which argtable requires last. The index given
  // to set must match the one used with at further down, along with the type, because at<arg_str>
  // on an integer slot would misread it.
  KivadmOptionTable table(10);
  // The options are declared optional although most are required, so that leaving one out is
  // reported by the rules below with the text naming the needed tags, not as a parse error.
  table.set(0, arg_str0("e", nullptr, "emulationtype", nullptr));
  table.set(1, arg_str0("o", nullptr, "label", nullptr));
  table.set(2, arg_int0("i", nullptr, "userindex", nullptr));
  table.set(3, arg_str0("n", nullptr, "name", nullptr));
  table.set(4, arg_str0("t", nullptr, "type", nullptr));
  table.set(5, arg_int0("s", nullptr, "size", nullptr));
  table.set(6, arg_str0("u", nullptr, "user", nullptr));
  table.set(7, arg_str0("p", nullptr, "password", nullptr));
  table.set(8, arg_str0("f", nullptr, "format", nullptr));
  table.set(9, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  // argtable skips the first element as a program name. Shifting by one puts "create" in that
  // place, so parsing starts at the first option.
  if (table.parse(argc - 1, argv + 1) > 0) return KivadmSyntaxError();
  auto* e = table.at<arg_str>(0);
  auto* o = table.at<arg_str>(1);
  auto* i = table.at<arg_int>(2);
  auto* t = table.at<arg_str>(4);
  auto* s = table.at<arg_int>(5);
  auto* f = table.at<arg_str>(8);
  // Size is kept apart from the other required options because its rule comes last: with -s
  // missing and a bad label, the label is reported first. If only -s is missing, facts is 256 and
  // the missing tags text appears.
  uint32_t facts = s->count == 0 ? CREATE_NO_SIZE : 0;
  // Values are examined only when all five options were given; otherwise defaults would be judged
  // as if the user had typed them, such as an index out of range.
  if (i->count == 0 || e->count == 0 || o->count == 0 || f->count == 0 || t->count == 0) {
    facts |= CREATE_TAG_MISSING;
  } else {
    if (!StrIsAlphanumeric(o->sval[0])) facts |= CREATE_LABEL_NOT_ALPHANUMERIC;
    if (strlen(o->sval[0]) > 6) facts |= CREATE_LABEL_LONG;
    if (!isOneOf(e->sval[0], {"floppy", "hdd", "cddvd"})) facts |= CREATE_BAD_EMULATION;
    // "image" sets this bit and the next one, 16 + 32 = 48. The image rule stands earlier in the
    // table, so its more precise message wins; any other word but "empty" sets only the second
    // bit.
    if (StrEqualNoCase(t->sval[0], "image")) facts |= CREATE_IMAGE_TYPE;
    if (!StrEqualNoCase(t->sval[0], "empty")) facts |= CREATE_NOT_EMPTY_TYPE;
    if (!isOneOf(f->sval[0], {"raw", "ext2", "ext3", "fat16", "fat32"})) facts |= CREATE_BAD_FORMAT;
    if (i->ival[0] < 1 || i->ival[0] > 16) facts |= CREATE_BAD_INDEX;
  }
  if (uint32_t refused = KivadmCheckOptionRules(facts, kCreateRules)) return refused;
  // The rules have already held the label to 6 characters, so it fits with its terminator. Working
  // on a copy leaves the command line text unchanged by the upper-casing.
  char label[8];
  snprintf(label, sizeof label, "%s", o->sval[0]);
  StrToUpper(label);
  // With -i 1 -o Drive1 -e hdd -t empty -f fat16 -s 20 this writes
  // "emulationtype=hdd,oslabel=DRIVE1,userindex=1,readwrite=0,imagetype=empty,size=20,format=fat16".
  // An alphanumeric label cannot contain the comma or equals sign that separate the pairs.
  snprintf(arguments, size, "emulationtype=%s,oslabel=%s,userindex=%d,readwrite=%d,imagetype=%s,size=%d,format=%s",
           e->sval[0], label, i->ival[0], 0, t->sval[0], s->ival[0], f->sval[0]);
  return 0;
}

// The words after "delete".
uint32_t deleteArguments(int argc, char* argv[], char* arguments, size_t size, int* index) {
  (void)index;
  KivadmOptionTable table(2);
  table.set(0, arg_int0("i", nullptr, "userindex", nullptr));
  table.set(1, arg_end(20));
  if (!table.built()) return KIVADM_INVALID_SYNTAX;
  auto* i = table.at<arg_int>(0);
  // The count is meaningful only after parsing, so the order of the two tests matters. A missing
  // -i is a syntax error, while a number outside the range gets its own message below.
  if (table.parse(argc - 1, argv + 1) > 0 || i->count == 0) return KivadmSyntaxError();
  if (i->ival[0] < 1 || i->ival[0] > 16) {
    KivadmError("Invalid partition index value.");
    return KIVADM_INVALID_SYNTAX;
  }
  snprintf(arguments, size, "userindex=%d", i->ival[0]);
  return 0;
}

// "status -a": the words after it are ignored.
uint32_t noArguments(int, char*[], char*, size_t, int*) { return 0; }

// "status -i <index>": the number's low 8 bits, 1..16.
uint32_t statusArguments(int argc, char* argv[], char* arguments, size_t size, int* index) {
  // The number is the fourth word, after the command word, "status" and "-i", so argv[3] may be
  // read only past this test.
  if (argc < 4) return KivadmSyntaxError();
  *index = static_cast<uint8_t>(strtol(argv[3], nullptr, 10));
  // Text that is not a number converts to 0 and is refused here; so is 256, whose low 8 bits are
  // 0.
  if (*index < 1 || *index > 16) return KivadmSyntaxError();
  // This method takes the bare number, "3" for instance, not a "userindex=3" pair as delete does.
  // The index is also handed back separately because the report names it when the partition is not
  // found.
  snprintf(arguments, size, "%d", *index);
  return 0;
}

// "list": no further word.
uint32_t listArguments(int argc, char*[], char*, size_t, int*) { return argc > 2 ? KivadmSyntaxError() : 0; }

// Create and delete have no output buffer, so output is null here and the answer is still all
// zeros; neither may be read.
uint32_t reportCreate(const char*, const char*, int) {
  KivadmPrint("Partition creation has been initiated.");
  return 0;
}

uint32_t reportDelete(const char*, const char*, int) {
  KivadmPrint("Partition deletion has been initiated.");
  return 0;
}

uint32_t reportStatusAll(const char* answer, const char* output, int) {
  // The limit of 16 is tied to the action table: 16 rows of 256 bytes fill the 4096-byte buffer
  // exactly. Raising one without the other would let the loop read past the end.
  long count = replyCount(answer, "NumPartitions", 16);
  if (count < 0) return KIVADM_INVALID_SYNTAX;
  if (count == 0) {
    KivadmPrint("No Tapvol activity currently in progress.");
    return 0;
  }
  printStatusHeader();
  for (long row = 0; row < count; ++row) printStatusRow(output + row * 256);
  KivadmPrint("  \n");
  return 0;
}

uint32_t reportStatusOne(const char* answer, const char* output, int index) {
  // For a single partition the count serves as a found flag, 0 or 1, and the 256-byte buffer holds
  // just that one row.
  long count = replyCount(answer, "Return", 1);
  if (count < 0) return KIVADM_INVALID_SYNTAX;
  if (count == 0) {
    KivadmError("Partition %d does not exist.", index);
    return 0;
  }
  printStatusHeader();
  printStatusRow(output);
  KivadmPrint("  \n");
  return 0;
}

uint32_t reportList(const char* answer, const char* output, int) {
  // Sixteen rows of 448 bytes make the 7168 bytes that the action table allocates for list; the
  // limit, the row step below and that size must change together.
  long count = replyCount(answer, "Return", 16);
  if (count < 0) return KIVADM_INVALID_SYNTAX;
  if (count == 0) {
    KivadmPrint("No Tapvol partitions currently exist.");
    return 0;
  }
  KivadmPrint("\n %-9s   %-6s   %-7s   %-8s   %-10s   %-8s   ", "Partition", "Label", "Size", "State", "Access",
              "Device Type");
  KivadmPrint("%s", std::string(68, '=').c_str());
  for (long row = 0; row < count; ++row) {
    // A row is seven 64-byte slots, of which the first six are printed. Row 2, for example, starts
    // at byte 896.
    const char* r = output + row * 448;
    KivadmPrint(" %-9s   %-6s   %-7s   %-8s   %-10s   %-8s   ", field(r, 0).c_str(), field(r, 64).c_str(),
                field(r, 128).c_str(), field(r, 192).c_str(), field(r, 256).c_str(), field(r, 320).c_str());
  }
  KivadmPrint("  \n");
  return 0;
}

// One action of tapvolpartition: the action word and, where it takes one, the
// word after it that chooses the row; the method it runs and its output
// buffer (0: none); the reader of its words, which writes the argument text
// (and the partition index), and the printer of the reply. Both give 0 or
// the status to return.
struct PartitionAction {
  const char* word;
  // Null means the action word alone is enough, and any words after it are left to the arguments
  // function to judge.
  const char* flag;
  const char* method;
  // Also picks the way the method is called: nonzero uses the call with answer and output buffers,
  // zero the plain one.
  size_t outputSize;
  uint32_t (*arguments)(int argc, char* argv[], char* arguments, size_t size, int* index);
  // Runs only after the method has been called without a failed status. The output pointer is null
  // when outputSize is 0.
  uint32_t (*report)(const char* answer, const char* output, int index);
};

// "status" has two rows told apart by flag. A row with a null flag placed ahead of them for the
// same word would hide both, as the first match is taken.
const PartitionAction kPartitionActions[] = {
    {"create", nullptr, "TapvolPartitionCreate", 0, createArguments, reportCreate},
    {"delete", nullptr, "TapvolPartitionDelete", 0, deleteArguments, reportDelete},
    {"status", "-a", "TapvolPartitionStatusAll", 4096, noArguments, reportStatusAll},
    {"status", "-i", "TapvolPartitionStatusIndex", 256, statusArguments, reportStatusOne},
    {"list", nullptr, "TapvolPartitionList", 7168, listArguments, reportList},
};

// The row the words choose (exact words), or null.
const PartitionAction* findAction(int argc, char* argv[]) {
  for (const PartitionAction& action : kPartitionActions) {
    if (!StrEqual(argv[1], action.word)) continue;
    // The count test comes first so argv[2] is read only if it exists. A "status" with no flag or
    // an unknown one matches no row and ends as a syntax error in the caller. The returned pointer
    // refers to the constant table, so nobody frees it.
    if (action.flag == nullptr || (argc >= 3 && StrEqual(argv[2], action.flag))) return &action;
  }
  return nullptr;
}

}  // namespace

uint32_t KivadmTapvolpartition(KivadmExecutionContext* context, int argc, char* argv[]) {
  if (context == nullptr || argv == nullptr) {
    TRACE_ASSERT();
    return KIVADM_INVALID_SYNTAX;
  }
  if (argc < 2) return KivadmSyntaxError();
  const PartitionAction* action = findAction(argc, argv);
  if (action == nullptr) return KivadmSyntaxError();
  char arguments[2048];
  // An empty first character is later the sign that the action has no arguments, so the buffer
  // must start zeroed: the status -a and list readers write nothing into it.
  memset(arguments, 0, sizeof arguments);
  int index = 0;
  // The words are checked before anything is allocated or sent, so a mistyped command never
  // reaches the provider.
  uint32_t result = action->arguments(argc, argv, arguments, sizeof arguments, &index);
  if (result != 0) return result;
  std::unique_ptr<char[]> output;
  if (action->outputSize != 0) {
    // Zero filling means that any part of a row the provider does not write shows as blank text.
    output.reset(new (std::nothrow) char[action->outputSize]());
    if (!output) {
      KivadmError("%s", KIVADM_ALLOC_TEXT);
      return KIVADM_INVALID_SYNTAX;
    }
  }

  char reply[64];
  char answer[64];
  memset(answer, 0, sizeof answer);
  uint32_t methodStatus = 0;
  result = judgeCall(KivadmTapvolCheck(context, kPartitionClass, "TapvolPartitionCheck", reply, &methodStatus),
                     kPartitionFailedText);
  if (result != 0) return result;
  // Needed because methodStatus is overwritten by the action's own call: afterwards a pending
  // value alone would not tell whether the action was requested or the check stopped it.
  bool ran = false;
  if (methodStatus == 0) {
    result = judgeCheck(reply, kPartitionFailedText);
    if (result != 0) return result;
    CIM_STATUS status;
    if (output) {
      // An empty argument text is passed as null. The answer receives the name and value pairs
      // with the count, while the rows themselves go to the output buffer.
      status = KivadmInvokeBuffers(context, kPartitionClass, action->method, arguments[0] != '\0' ? arguments : nullptr,
                                   answer, sizeof answer, output.get(), static_cast<uint32_t>(action->outputSize),
                                   &methodStatus);
    } else {
      status = KivadmInvoke(context, kPartitionClass, action->method, arguments, 0, nullptr, &methodStatus);
    }
    result = judgeCall(status, kPartitionFailedText);
    if (result != 0) return result;
    ran = true;
  }
  if (KivadmTapvolStatusFailed(methodStatus)) return KIVADM_INVALID_SYNTAX;
  if (!ran) {
    // A pending check status: the card is busy, nothing was requested.
    KivadmPrint("Status pending. Requested operation in progress.");
    return 0;
  }
  // A pending status from the action itself also arrives here, since the request was made; for
  // create and delete the report then says it has been initiated.
  return action->report(answer, output.get(), index);
}

uint32_t KivadmTapvolsdHelp(KivadmExecutionContext* context) {
  (void)context;
  // This ruler carries its own newline, unlike the one in the partition help, where the format
  // strings add it.
  const std::string dashes79 = std::string(79, '-') + "\n";
  KivadmPrint("\ntapvolsd -- %s\n", "perform Tapvol SD Card initialization");
  KivadmPrint("Usage:\n");
  KivadmPrint("kivadm tapvolsd < initialize | status >\n");
  KivadmPrint("%s", (std::string(53, '-') + "\n").c_str());
  KivadmPrint("Valid Options:\n");
  KivadmPrint("initialize- Removes all partitions on the Tapvol SD card and initializes it.\n");
  KivadmPrint("status    - Provides status of the last operation performed on Tapvol SD card\n");
  KivadmPrint("%s", dashes79.c_str());
  KivadmPrint("Usage Examples: \n");
  KivadmPrint("- Initialize the Tapvol SD card: \n");
  KivadmPrint("  kivadm tapvolsd initialize \n");
  KivadmPrint("- Get the status of the Tapvol SD card: \n");
  KivadmPrint("  kivadm tapvolsd status \n");
  KivadmPrint("%s", dashes79.c_str());
  return 0;
}

uint32_t KivadmTapvolpartitionHelp(KivadmExecutionContext* context) {
  (void)context;
  const std::string dashes = std::string(79, '-');
  KivadmPrint("\ntapvolpartition -- %s\n", "manage partitions on the Tapvol SD card");
  KivadmPrint("Usage:\n");
  KivadmPrint("kivadm tapvolpartition <create | delete | status | list> <options>\n");
  KivadmPrint("%s\n\n", dashes.c_str());
  KivadmPrint("Valid Options:\n");
  // The limits quoted in this help repeat those enforced by the argument readers: index 1 to 16,
  // labels of 6 characters, and the listed emulation and format words. Changing a check means
  // changing its text here too.
  KivadmPrint("-i <index>: Index of partition, integer from 1 to 16\n");
  KivadmPrint("Create Only Options:\n");
  KivadmPrint("-o <label>:  Label that is shown when the partition is mounted on the OS. It  ");
  KivadmPrint("             must be a string up to 6 alphanumeric characters.");
  KivadmPrint("-e <type> :  Emulation type. Must be either \"floppy\" ,\"cddvd\" or \"hdd\".\n");
  KivadmPrint("-s <size> :  Partition size in MB.\n");
  KivadmPrint("-f <type> :  Format type for the partition based on the type of file system:");
  KivadmPrint("             Valid options : raw, ext2, ext3, fat16, fat32\n");
  KivadmPrint("-t <type> :  Create a partition of type:");
  // Only "empty" is offered because the create rules refuse every other type.
  KivadmPrint("    empty :  Create an empty partition\n");
  KivadmPrint("Status Only Options:\n");
  KivadmPrint("-a        :  Display status of operations on all existing partitions.\n\n");
  KivadmPrint("%s\n", dashes.c_str());
  KivadmPrint("Usage Examples:\n");
  KivadmPrint("- Create a 20MB empty partition:\n");
  KivadmPrint("  kivadm tapvolpartition create -i 1 -o Drive1 -e hdd -t empty -f fat16 -s 20\n");
  KivadmPrint("- Delete a partition:\n");
  KivadmPrint("  kivadm tapvolpartition delete -i 1\n");
  KivadmPrint("- Get the status of operation on partition 1: \n");
  KivadmPrint("  kivadm tapvolpartition status -i 1 \n");
  KivadmPrint("- Get the status of all existing partitions:\n");
  KivadmPrint("  kivadm tapvolpartition status -a \n");
  KivadmPrint("- List all existing partitions and its properties:\n");
  KivadmPrint("  kivadm tapvolpartition list \n");
  KivadmPrint("%s\n\n", dashes.c_str());
  return 0;
}
