#ifndef KIVADM_OBJECTS_TESTS_KIND_DOUBLE_H
#define KIVADM_OBJECTS_TESTS_KIND_DOUBLE_H

#include <cstdint>

struct KindDouble {
  uint32_t modular = 0;           // what getKivType answers
  uint32_t middlewareAnswer = 1;  // what KivMwCheckAvail answers (0: present)
  int kindCalls = 0;
  int middlewareCalls = 0;
};
extern KindDouble g_kind;

#endif
