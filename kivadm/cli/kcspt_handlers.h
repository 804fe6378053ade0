// Pass-through channel definitions shared by the local handlers: file kinds,
// the messages of the command call's results, the help forward and the
// option tables of the file-carrying handlers.
#ifndef KIVADM_CLI_KCSPT_H
#define KIVADM_CLI_KCSPT_H

#include <cstdint>

#include "cli/dispatch.h"

// KcsPtFileType: the file kinds of the pass-through file channel.
enum : uint32_t {
  KCS_PT_FILE_CERTIFICATE = 0,
  KCS_PT_FILE_PRIVATE_KEY = 2,
  KCS_PT_FILE_CSR = 6,
};

// The message the generic forwards report for a non-zero KcsPtCommandStatus.
const char* KcsPtCommandStatusMessage(uint32_t status);

// Sends "kivadm help <name>" and shows the controller's answer.
uint32_t KcsPtGenericHelpHandler(KivadmExecutionContext* context, const char* name);

void KcsPtSslcsrgenInit(void** table);
void KcsPtSslcsrgenUninit(void** table);
void KcsPtSslcertuploadInit(void** table);
void KcsPtSslcertuploadUninit(void** table);
void KcsPtSslcertdownloadInit(void** table);
void KcsPtSslcertdownloadUninit(void** table);

#endif
