// Test double of the legacy shell's interface, driven by the test's
// environment: KIVADM_LEGACY_KIND is the kind the probe reports ("missing":
// no interface at all; "vanishing": an interface for the first call only),
// KIVADM_LEGACY_STATUS the status of the shell's run, and every call is
// appended to the file KIVADM_LEGACY_JOURNAL names.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/testing/test_double.h"
#include "legacy/shell/kivadmxt.h"

namespace {

void journal(const std::string& line) {
  const char* path = getenv("KIVADM_LEGACY_JOURNAL");
  if (path == nullptr) return;
  FILE* f = fopen(path, "a");
  if (f == nullptr) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

std::string words(int argc, char* argv[]) {
  std::string s = std::to_string(argc);
  for (int i = 0; i < argc; ++i) s += std::string(" ") + argv[i];
  return s;
}

int probe(int argc, char* argv[], uint32_t* kind) {
  journal("probe " + words(argc, argv));
  const char* value = getenv("KIVADM_LEGACY_KIND");
  *kind = value != nullptr && strcmp(value, "vanishing") != 0 ? static_cast<uint32_t>(strtoul(value, nullptr, 0)) : 0;
  return 0;
}

int execute(int argc, char* argv[]) {
  journal("execute " + words(argc, argv));
  const char* value = getenv("KIVADM_LEGACY_STATUS");
  return value != nullptr ? atoi(value) : 0;
}

KIVADMXT_INTERFACE g_interface = {4, 0, 20, probe, execute};

}  // namespace

KIVADMXT_INTERFACE* kivadmxtGetInterfaceDouble(uint32_t signature) KIV_DOUBLE("_Z20kivadmxtGetInterfacej");
KIVADMXT_INTERFACE* kivadmxtGetInterfaceDouble(uint32_t signature) {
  const char* kind = getenv("KIVADM_LEGACY_KIND");
  if (signature != KIVADMXT_SIGNATURE) return nullptr;
  if (kind != nullptr && strcmp(kind, "missing") == 0) return nullptr;
  if (kind != nullptr && strcmp(kind, "vanishing") == 0) {
    // Gone once it was asked for (KIVADM_LEGACY_ASKED marks the first call).
    if (getenv("KIVADM_LEGACY_ASKED") != nullptr) return nullptr;
    setenv("KIVADM_LEGACY_ASKED", "1", 1);
  }
  return &g_interface;
}
