// The configuration file reader over arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/configinternal.h"
#include "common/testing/temp_dir.h"

// Writes the input to disk, since the reader takes a path, and reads it back. A refusal by the
// reader is a normal result; only a key that breaks the limits below ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One file for every input, removed when the run ends.
  static const kivtest::TempDir dir("kivadm_configfile_fuzz.");
  static const std::string path = dir / "input";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  IniFile* ini = nullptr;
  int badLine = 0;
  if (KivadmConfigFileRead(path.c_str(), &ini, &badLine) == 0 && ini != nullptr) {
    for (IniSection* s = ini->firstSection; s != nullptr; s = s->next) {
      for (IniKey* k = s->firstKey; k != nullptr; k = k->next) {
        // Both limits are inclusive: a value of exactly KIVADM_CONFIG_VALUE_MAX characters is
        // accepted.
        if (k->name.size() > KIVADM_CONFIG_NAME_MAX || k->value.size() > KIVADM_CONFIG_VALUE_MAX) abort();
        // A ';' starts a remark and a newline ends the line, so neither may be left in a value.
        if (k->value.find(';') != std::string::npos || k->value.find('\n') != std::string::npos) abort();
      }
    }
    inifileClose(ini);
  }
  return 0;
}
