// Shared pieces of the local controller commands (firmware update, SD and
// virtual media, logs, information and actions): their common messages, the
// option-table holder, the object-manager calls they make and the entry points
// one command lends another.
#ifndef KIVADM_CLI_LOCALCMD_H
#define KIVADM_CLI_LOCALCMD_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include <argtable2.h>

#include "cli/kivadmcommands.h"

#define KIVADM_SYNTAX_TEXT "The syntax of the command specified is not correct."
#define KIVADM_PRIVILEGE_TEXT "Insufficient user privileges to perform operation."
#define KIVADM_NO_OPTIONS_TEXT "Invalid syntax. The specified subcommand does not require any options."
#define KIVADM_ALLOC_TEXT "Unable to allocate memory needed to perform operation."
#define KIVADM_RESET_OK_TEXT \
  "KIV reset operation initiated successfully. It may take up to a minute \nfor the KIV to come back online again."

// 79 '-' characters: the separator line of the help texts.
extern const char* const kKivadmDashLine;
// Carriage return, 77 blanks, carriage return: erases the line being drawn.
extern const char* const kKivadmClearLine;

// An argtable2 option table built for one handler call; the destructor frees
// its entries and the table on every return path.
class KivadmOptionTable {
 public:
  explicit KivadmOptionTable(size_t count);
  ~KivadmOptionTable();
  KivadmOptionTable(const KivadmOptionTable&) = delete;
  KivadmOptionTable& operator=(const KivadmOptionTable&) = delete;

  void set(size_t index, void* entry) { table_[index] = entry; }
  template <typename T>
  T* at(size_t index) const {
    return static_cast<T*>(table_[index]);
  }
  // 1 when every entry was allocated.
  int built() const;
  // The number of parse errors.
  int parse(int argc, char* argv[]);

 private:
  void** table_;
  size_t count_;
};

// An option table built into this array by a named Init function and freed
// by its Uninit partner on every return path.
struct KivadmInitTable {
  void* table[8] = {};
  void (*uninit)(void**);
  KivadmInitTable(void (*init)(void**), void (*done)(void**)) : uninit(done) { init(table); }
  ~KivadmInitTable() { uninit(table); }
  KivadmInitTable(const KivadmInitTable&) = delete;
  KivadmInitTable& operator=(const KivadmInitTable&) = delete;
  // 1 when every entry was allocated.
  int built() const { return arg_nullcheck(const_cast<void**>(table)) == 0; }
};

// Writes a received text up to its first NUL (at most capacity bytes) as the
// whole new content of the file at path (the whole-file writer: the old file
// stays as it was unless all of it was written): 0, 1 when it cannot be
// opened, 2 when the write fails.
int KivadmWriteText(const char* path, const char* data, size_t capacity);

// Method call on the context's session; arguments may be null (no list).
CIM_STATUS KivadmInvoke(KivadmExecutionContext* context, const char* path, const char* method, const char* arguments,
                        uint32_t outputSize, char* output, uint32_t* methodStatus);
// Method call whose provider answers into caller memory: reply pairs (such as
// "NumSessions=3") into reply and rows or bytes into data, both handed beside
// the argument text. Either may be null with size 0; the reply is cleared.
CIM_STATUS KivadmInvokeBuffers(KivadmExecutionContext* context, const char* path, const char* method,
                               const char* arguments, char* reply, uint32_t replySize, void* data, uint32_t dataSize,
                               uint32_t* methodStatus);
CIM_STATUS KivadmGetProperty(KivadmExecutionContext* context, const char* path, const char* property, uint16_t size,
                             char* buffer);
CIM_STATUS KivadmSetProperty(KivadmExecutionContext* context, const char* path, const char* property,
                             const char* value);

// A help text of the common shape: "<name> -- <description>", "\nUsage:\n",
// then each line; one printed line per item. Returns 0.
uint32_t KivadmShortHelp(const char* name, const char* description, std::initializer_list<const char*> lines);

// The syntax message; returns 2.
uint32_t KivadmSyntaxError(void);
// The privileges message; returns 9.
uint32_t KivadmNoPrivilege(void);

// For commands that take no options: 0 to go on, else 2 (a missing context
// or vector traced, a word after the name refused with its message).
uint32_t KivadmRefuseOptions(KivadmExecutionContext* context, int argc, char* argv[]);

// A controller method without arguments or output whose method status 0 or 5
// means done: 0 (successText printed), 1 the method refused, 2 the call
// failed (traced with name), 9 no right.
uint32_t KivadmRunKivAction(KivadmExecutionContext* context, const char* method, const char* successText,
                            const char* name);

// 1 when a user value may stand as one value of a name/value list (no ',' or
// '=' in it).
int KivadmIsListValue(const char* value);

// Judges a Tapvol status word (low half card-controller status, high half SD
// status) and prints the controller's error text for a failure: 0 success,
// 1 failure.
int KivadmTapvolStatusFailed(uint32_t word);

// The card check shared by the SD and virtual media commands: the check
// method of the class, whose "Present" and "Enabled" pairs come back in a
// 64-byte reply. Returns the object-manager status; the method status word is
// written.
CIM_STATUS KivadmTapvolCheck(KivadmExecutionContext* context, const char* className, const char* method, char* reply,
                             uint32_t* methodStatus);

// Firmware update state read, also used by kivreset: 0 ok, 1 failed call or
// reply, 2 bad arguments, 9 no right.
uint32_t KivadmFwupdateGetStatus(KivadmExecutionContext* context, uint32_t* state, uint32_t* percent, char* text,
                                 uint32_t size);
uint32_t KivadmFwupdateStatus(KivadmExecutionContext* context);
uint32_t KivadmFwupdateRollback(KivadmExecutionContext* context);
uint32_t KivadmFwupdateTftpUpdate(KivadmExecutionContext* context, const char* address, const char* directory);
uint32_t KivadmFwupdateClientUpdate(KivadmExecutionContext* context, const char* directory, uint32_t options);

// The folder of the running kivadm executable (its resolved path), where the
// flasher programs are looked up; empty when it cannot be read.
const char* KivadmOwnFolder(void);

uint32_t KivadmGetlog(KivadmExecutionContext* context, int argc, char* argv[], const char* logName);
uint32_t KivadmGetlogHelp(const char* name, const char* description);
uint32_t KivadmShowSysinfo(KivadmExecutionContext* context, uint32_t sections, int unlabelled);

#endif
