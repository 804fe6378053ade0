// The paged log display shared by getsel, getkivlog and gettracelog, and its
// parsers of controller text.
#ifndef KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMGETLOG_H
#define KIVADM_REMOTE_SUBCOMMANDS_REMOTEKIVADMGETLOG_H

#include <cstdint>

#include "remote/transport/xmlhttp.h"

uint32_t RemoteKivadmGetlog(XmlHttpConnection** connection, int argc, char* argv[]);

// "server-<number>": 0 with *server set, 1 malformed.
int RemoteParseServer(const char* word, uint32_t* server);
// The record total of a count reply (the number after the first ':', or at
// the start): 0 read (no number is 0), 1 a number too large.
int RemoteParseRecordCount(const char* output, uint32_t* total);
// Prints the complete lines of text, pausing with "[more]" once the screen
// line count passes 23; 1 when the key read was q or Q.
int RemotePageLines(const char* text, uint32_t* lineCount, int (*readKey)(void));

#endif
