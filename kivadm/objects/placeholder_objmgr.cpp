// Stand-in until the object manager lands: no client table is offered.
#include "objects/omapi.h"

const ObjMgrClientInterface *ObjMgrGetInterface(void) { return nullptr; }
