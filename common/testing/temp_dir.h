// Temporary folders of the tests: made under $TMPDIR (else /tmp) and removed
// with everything in them, also when a test fails.
#pragma once

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace kivtest {

// The folder tests make their files in: $TMPDIR when set, else /tmp.
inline std::string tempRoot() {
  const char* t = std::getenv("TMPDIR");
  std::string root = t && *t ? t : "/tmp";
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// A new folder "<root>/<prefix>XXXXXX"; "" when it cannot be made.
inline std::string makeTempDir(const std::string& prefix) {
  std::string tmpl = tempRoot() + "/" + prefix + "XXXXXX";
  return mkdtemp(&tmpl[0]) ? tmpl : std::string();
}

// Removes a file or a folder with everything in it (symbolic links are not
// followed).
inline void removeTree(const std::string& path) {
  if (path.empty()) return;
  // A file that cannot be removed does not stop the walk.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) {
        (void)::remove(p);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

// "<root>/<name>" in a buffer mkdtemp and mkstemp may fill in (the name ends
// in XXXXXX): where a fixed "/tmp/..." template would go.
class TempTemplate {
 public:
  explicit TempTemplate(const char* name) : text_(tempRoot() + "/" + name) {}
  operator char*() { return &text_[0]; }
  char* data() { return &text_[0]; }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// A folder made when the object is and removed with it.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix) : path_(makeTempDir(prefix)) {}
  ~TempDir() { removeTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace kivtest
