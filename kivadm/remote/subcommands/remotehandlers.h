// Helpers shared by the remote subcommand handlers: the command exchange,
// printing of controller output, progress lines and local file checks.
#ifndef KIVADM_REMOTE_SUBCOMMANDS_REMOTEHANDLERS_H
#define KIVADM_REMOTE_SUBCOMMANDS_REMOTEHANDLERS_H

#include <cstdint>

#include "remote/transport/xmlhttp.h"

enum : uint32_t {
  REMOTE_AREA_64K = 65536,
  REMOTE_AREA_32K = 32768,
  REMOTE_CERT_LIMIT = 65536,
  REMOTE_SSH_KEY_LIMIT = 1024,
  REMOTE_ARG_END = 20,
};

extern const char* const kRemoteSyntaxText;       // "The syntax of the command specified is not correct."
extern const char* const kRemoteNeedsParameters;  // "Subcommand requires parameters"
extern const char* const kRemoteNoSuchFile;       // "Specified file %s does not exist."
extern const char* const kRemoteCannotRead;       // "Unable to open specified file for reading."
extern const char* const kRemoteNoMemory;         // "Unable to allocate memory needed to perform operation."

// A zeroed output area freed on scope exit (data null when none).
struct RemoteArea {
  explicit RemoteArea(uint32_t size);
  ~RemoteArea();
  RemoteArea(const RemoteArea&) = delete;
  RemoteArea& operator=(const RemoteArea&) = delete;
  char* data;
  uint32_t size;
};

// The opening test of a handler: KIVADM_REMOTE_DECLINED when the words are
// not command name's, KIVADM_INVALID_SYNTAX after the tooFew message when
// there are fewer than minWords words, else KIVADM_SUCCESS.
uint32_t RemoteTakeCommand(const char* name, int argc, char* argv[], int minWords, const char* tooFew);

// Sends "command" on the run's connection: the transport result (0 done,
// else after its message), with the command status in *status.
uint32_t RemoteSend(XmlHttpConnection** connection, const char* command, RemoteArea& area, uint32_t* status);
// The message of a command exchange that failed (a result of
// xmlHttpSendCommand other than 0); RemoteSend prints it itself.
void RemoteCommandFailed(uint32_t result);

// Controller output as text, or the firmware error with the status.
void RemoteOutputOrFirmwareError(const char* output, uint32_t status);
// Controller output as text when not empty.
void RemotePrintOutput(const char* output);
// Clears a progress line.
void RemoteClearLine(void);

// Counts the bytes of a local file in 512-byte blocks, stopping once the
// count passes limit: 0 with *size set, 1 not readable.
int RemoteFileSize(const char* path, uint32_t limit, uint64_t* size);

// Checks a file before it is put: missing (21), not readable (1) or larger
// than limit (1, tooBig printed); 0 when it may be sent.
uint32_t RemoteCheckUploadFile(const char* path, uint32_t limit, const char* tooBig);

// Checks a file (RemoteCheckUploadFile) and puts it as remoteName; a put
// failure prints failed (or, with privilege, the privilege message for a
// refusal for lack of rights) and gives 1.
uint32_t RemoteUploadFile(XmlHttpConnection** connection, const char* path, uint32_t limit, const char* tooBig,
                          const char* remoteName, const char* failed, bool privilege = false);

// Sends a command whose success the caller reports: 0 when the status is 0,
// else 1 after a transport failure (nothing printed) or with the output or
// firmware error printed.
uint32_t RemoteSendChecked(XmlHttpConnection** connection, const char* command, RemoteArea& area);

// The steps of a one-file upload: a 64 KiB output area (none: the no-memory
// message and KIVADM_NO_RESOURCE), the file put as remoteName
// (RemoteUploadFile), then the command sent (RemoteSendChecked, 1 on
// failure). 0 when the command succeeded; the caller prints the success line.
uint32_t RemoteUploadAndSend(XmlHttpConnection** connection, const char* path, uint32_t limit, const char* tooBig,
                             const char* remoteName, const char* failed, const char* command);

// True when the decoded reply filled the whole area, so it may have been cut.
bool RemoteOutputFilled(const RemoteArea& area);

// Integer parsing of peer text: optional spaces, then decimal digits that fit
// a uint32_t. 0 with *value set, 1 no digits, 2 too large. *end is the first
// character after the digits.
int RemoteParseDecimal(const char* text, uint32_t* value, const char** end);

// The controller's type number from a nokivInfo reply: 0 set, 1 not found or
// malformed.
int RemoteParseEndpointType(const char* output, uint32_t* type);
// Sends the nokivInfo query and reads the type (left alone when not found).
uint32_t RemoteKivadmDiscoverEp(XmlHttpConnection** connection, uint32_t* type);

#endif
