// Operations of the transport rows whose parts are not spcmp.h's: file
// transfers of every transport and the XML-over-HTTPS transport.
#pragma once

#include "legacy/libkiv.h"

namespace kivlegacy {

// The service transport's file transfer (the local controller service).
int okivSpcmpGetFile(int family, const char* localPath, const char* kivFile);
int okivSpcmpPutFile(int family, const char* localPath, const char* kivFile);
// The TCP message transport's file transfer (FTP).
int spcmpTcpGetFile(int family, const char* localPath, const char* kivFile);
int spcmpTcpPutFile(int family, const char* localPath, const char* kivFile);

// The XML transport: XML over HTTPS.
int xmlTcpInit();
int xmlTcpUninit();
int xmlTcpObjectName(int family, const char* command, char* out, int outSize, int* fwStatus);
int xmlTcpObjectIdGet(int family, int group, int object, int index, char* out, int outSize, int* fwStatus);
int xmlTcpObjectIdSet(int family, int group, int object, int index, const char* value, int* fwStatus);
int xmlTcpGetFile(int family, const char* localPath, const char* kivFile);
int xmlTcpPutFile(int family, const char* localPath, const char* kivFile);
int xmlTcpSetSessionInfo(const OKIV_TRANSPORT_INFO* info);
const OKIV_TRANSPORT_INFO& xmlTcpSessionInfo();

}  // namespace kivlegacy
