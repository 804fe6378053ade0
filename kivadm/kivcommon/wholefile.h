// Files that kivadm writes whole (saved configurations, a configuration file
// rewritten without its passwords): the new content goes to a private file in
// the target's folder, unnamed while it is written, and takes the target's
// place only when the work succeeded. A failed run leaves the old file as it
// was and no temporary file behind; a run killed between the naming of the
// new content and its rename leaves a hidden ".kivadm-<tag>-<pid>-<n>" beside
// the target (short, so that a target of any length may be saved, and one of
// each run, so that two saves at once never share it), which the next save
// of that target removes once its run has ended; the longer name of earlier
// versions, "<target>.kivadm-new", goes as well.
//
// Targets follow the descriptor rule of common/readopen.h: a path leading to
// a descriptor is written through only when the descriptor was open at start
// (else EBADF); a FIFO without a reader is refused after a short wait (ENXIO).
// When the target is the file standard output goes to, kivadm's status lines
// (KivadmPrint) go to standard error from then on, so that the file holds the
// content only.
#ifndef KIVADM_COMMON_WHOLEFILE_H
#define KIVADM_COMMON_WHOLEFILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>

// Ending of the name earlier versions gave the new content just before it
// replaced the target; such a leftover is removed by the next save.
#define WHOLE_FILE_NEW_SUFFIX ".kivadm-new"
// Beginning of the hidden name the new content has before its rename.
#define WHOLE_FILE_NEW_PREFIX ".kivadm-"

class WholeFileWriter {
 public:
  WholeFileWriter() = default;
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  // Abandons the work unless it was committed.
  ~WholeFileWriter();

  // Prepares the replacement of path: a symbolic link is followed to the
  // file it names, which must be a regular file when it exists. A path
  // leading to a descriptor that was open at start (/dev/stdout,
  // /dev/stderr, /dev/fd/N, /proc/self/fd/N) is written through that
  // descriptor, and a pipe, socket or character device straight through.
  // False (errno set; kivfile::OpenForWritingError gives the reason) when
  // the target is refused or no private file can be made beside it.
  // newMode: the mode of a file that does not exist yet.
  bool open(const char* path, mode_t newMode = 0600);
  // The stream the new content is written to (null before open).
  FILE* stream() const { return file_; }
  // Puts the new content in the target's place, with the owner, group and
  // mode of the file it replaces (newMode for a new file). False (the old file
  // untouched, nothing left behind) when any step failed.
  bool commit();
  // Drops the new content; the target stays as it was.
  void abandon();
  // The file that is replaced (the path with its links resolved).
  const std::string& target() const { return target_; }
  // Whether the target is the file standard output goes to.
  bool sharesStandardOutput() const { return sharesStdout_; }

 private:
  bool placeUnnamed();
  bool openDirect(int fd);
  void noteStandardOutput(bool shares);
  std::string target_;
  std::string tempName_;  // a named temporary file, only where the unnamed form is refused
  FILE* file_ = nullptr;
  bool unnamed_ = false;
  bool direct_ = false;  // writing straight to a pipe or a device
  bool existed_ = false;
  bool sharesStdout_ = false;
  uid_t owner_ = 0;
  gid_t group_ = 0;
  mode_t mode_ = 0600;
};

// The file a path names once its symbolic links are followed (the path itself
// when it is no link); false when a link loops or cannot be read.
bool WholeFileResolve(const char* path, std::string* target);

#endif
