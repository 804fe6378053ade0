// Stand-in for an outside firmware update program. Driven by the environment:
//   KIV_FLASHER_RECORD  file to append the record to: one line "argc=N", then
//                       one line per argument "argv[i]=<text>", then
//                       "fds=<open descriptors above 2, blank separated>"
//                       and "end"
//   KIV_FLASHER_STATUS  exit status (default 0)
// It prints one progress line on standard output so a caller can see that
// the descriptors were inherited.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
  const char* record = getenv("KIV_FLASHER_RECORD");
  if (record != nullptr) {
    std::string fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
      int own = dirfd(dir);
      while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        int fd = atoi(entry->d_name);
        if (fd > 2 && fd != own) fds += (fds.empty() ? "" : " ") + std::string(entry->d_name);
      }
      closedir(dir);
    }
    if (FILE* out = fopen(record, "a")) {
      fprintf(out, "argc=%d\n", argc);
      for (int i = 0; i < argc; ++i) fprintf(out, "argv[%d]=%s\n", i, argv[i]);
      fprintf(out, "fds=%s\nend\n", fds.c_str());
      fclose(out);
    }
  }
  printf("stand-in firmware update: %d argument(s)\n", argc - 1);
  fflush(stdout);
  const char* status = getenv("KIV_FLASHER_STATUS");
  return status != nullptr ? atoi(status) : 0;
}
