// Transport operations not built yet: each answers 512 ("An unknown failure
// ocurred").
#include "legacy/transports.h"

namespace kivlegacy {

int spcmpTcpGetFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }
int spcmpTcpPutFile(int, const char*, const char*) { return LIBKIV_UNKNOWN_FAILURE; }

}  // namespace kivlegacy
