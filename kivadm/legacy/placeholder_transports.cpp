// Transport operations not built yet: each answers 512 ("An unknown failure
// ocurred"). The XML transport already keeps its copy of the session record.
#include "legacy/transports.h"

namespace kivlegacy {

namespace {
OKIV_TRANSPORT_INFO g_xmlInfo = libkivDefaultSessionInfo();
}

int spcmpTcpGetFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }
int spcmpTcpPutFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }

int xmlTcpInit() { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpUninit() { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpObjectName(int, const char*, char*, int, int*) { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpObjectIdGet(int, int, int, int, char*, int, int*) { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpObjectIdSet(int, int, int, int, const char*, int*) { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpGetFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }
int xmlTcpPutFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }

int xmlTcpSetSessionInfo(const OKIV_TRANSPORT_INFO* info) { return libkivCopySessionInfo(&g_xmlInfo, info); }
const OKIV_TRANSPORT_INFO& xmlTcpSessionInfo() { return g_xmlInfo; }

}  // namespace kivlegacy
