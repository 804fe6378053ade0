// Small readers of handler words shared by the configuration tools.
#ifndef HOSTSVC_REGISTRY_CMDARGS_H
#define HOSTSVC_REGISTRY_CMDARGS_H

#include <cstdint>

#include "hostsvc/framework/uvcmd.h"

// The opening of every handler: help answered, or a bad word refused.
#define OPENING(help)                                      \
  if (UVCmdPrintHelpCmdParamList(pCtl, &(help))) return 0; \
  if (!UVCmdValidateInputParameter(pCtl, argc, argv, &(help))) return 271

// The text after NAME=, or null.
inline const char* ArgText(int32_t argc, char** argv, const char* name) {
  return SMNVPGetUTF8ParamValueByUTF8Name(argc, argv, name, 1);
}

// A boolean word; def when absent or not a boolean.
inline bool ArgBool(int32_t argc, char** argv, const char* name, bool def) {
  int16_t b = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, name, 1, &b, sizeof b, SM_VTYPE_BOOLEAN) != 0) return def;
  return b != 0;
}

// True when present and a boolean; *out gets it.
inline bool ArgBoolStrict(int32_t argc, char** argv, const char* name, bool* out) {
  int16_t b = 0;
  if (SMNVPUTF8ToTypeValue(argc, argv, name, 1, &b, sizeof b, SM_VTYPE_BOOLEAN) != 0) return false;
  *out = b != 0;
  return true;
}

inline bool ArgU32(int32_t argc, char** argv, const char* name, uint32_t* out) {
  return SMNVPUTF8ToTypeValue(argc, argv, name, 1, out, sizeof *out, SM_VTYPE_U32) == 0;
}

inline bool ArgS32(int32_t argc, char** argv, const char* name, int32_t* out) {
  return SMNVPUTF8ToTypeValue(argc, argv, name, 1, out, sizeof *out, SM_VTYPE_S32) == 0;
}

// Frees a path or text of the support library at the end of a scope.
struct SMText {
  explicit SMText(char* t) : p(t) {}
  ~SMText() { SMFreeGeneric(p); }
  SMText(const SMText&) = delete;
  SMText& operator=(const SMText&) = delete;
  char* p;
};

#endif
