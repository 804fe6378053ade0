// Doubles of the controller kind and the middleware presence that variant
// classes ask for when they are defined.
#include "objects/tests/kind_double.h"

KindDouble g_kind;

uint32_t getKivType(void) {
  ++g_kind.kindCalls;
  return g_kind.modular;
}

uint32_t getSpecificKivType(void) { return g_kind.modular != 0 ? 1 : 4; }

uint32_t KivMwCheckAvail(void) {
  ++g_kind.middlewareCalls;
  return g_kind.middlewareAnswer;
}

uint32_t KivMwSetDebug(void) { return 0; }
