// The remote entry of kivadm: legacy hand-off, remote mode, and the remote
// usage text.
#ifndef KIVADM_REMOTE_REMOTEKIVADM_H
#define KIVADM_REMOTE_REMOTEKIVADM_H

#include <cstdint>

// Status the remote entry returns together with *localMode = 1 when the
// command line names no remote controller.
enum : int { REMOTE_KIVADM_NO_REMOTE = 20 };

enum : uint32_t {
  REMOTE_KIVADM_HOST_AREA = 255,
  REMOTE_KIVADM_PORT_AREA = 16,
  REMOTE_KIVADM_CREDENTIAL_AREA = 255,
  REMOTE_KIVADM_LINE_AREA = 32768,
  REMOTE_KIVADM_OUTPUT_AREA = 65536,
  REMOTE_KIVADM_DEFAULT_PORT = 443,
};

// Runs the command line remotely (or hands it to the legacy shell) and
// returns its exit status. When the command line has no -r, *localMode is set
// to 1 and the caller runs the local mode; otherwise *localMode is 0 and the
// result is the exit status, whatever its value (20 included).
int RemoteKivadmMain(int argc, char* argv[], int* localMode);

// Prints the remote usage text.
void RemoteKivadmUsage(void);

// 1 when the legacy shell must run the command line, else 0.
int RemoteKivadmLegacyKIV(int argc, char* argv[]);

// The option reader of the remote entry, over optind, optarg and optopt.
// Reset its position inside a word with getopt2Reset before a new reading.
int getopt2(int argc, char* argv[], const char* letters);
void getopt2Reset(void);

// Host and port of a -r text and an optional -P text: 0 with host (an area of
// REMOTE_KIVADM_HOST_AREA bytes) and port set, else the status 2 with the
// message printed.
int RemoteKivadmHostPort(const char* remote, const char* portText, char* host, uint16_t* port);

// Joins the subcommand words into line (size bytes) as the controller reads
// them: 0 done, 1 when they do not fit (message printed).
int RemoteKivadmJoinWords(int count, char* words[], char* line, uint32_t size);

// The endpoint type found by discovery, while a remote run lasts.
extern const char* remoteEndpoint;

#endif
