// Files that kivadm writes whole (saved configurations, a configuration file
// rewritten without its passwords): the new content goes to a private file in
// the target's folder, unnamed while it is written, and takes the target's
// place only when the work succeeded. A failed run leaves the old file as it
// was and no temporary file behind; a run killed between the naming of the
// new content and its rename leaves "<target>.kivadm-new", which the next
// save of that target removes.
#ifndef KIVADM_COMMON_WHOLEFILE_H
#define KIVADM_COMMON_WHOLEFILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>

// Ending of the name the new content has just before it replaces the target.
#define WHOLE_FILE_NEW_SUFFIX ".kivadm-new"

class WholeFileWriter {
public:
    WholeFileWriter() = default;
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;
    // Abandons the work unless it was committed.
    ~WholeFileWriter();

    // Prepares the replacement of path: a symbolic link is followed to the
    // file it names, which must be a regular file when it exists. A path
    // naming a descriptor this process holds (/dev/stdout, /dev/stderr,
    // /dev/fd/N, /proc/self/fd/N) is written through that descriptor, and a
    // pipe, socket or character device straight through. False (errno set)
    // when no private file can be made beside it.
    bool open(const char *path);
    // The stream the new content is written to (null before open).
    FILE *stream() const { return file_; }
    // Puts the new content in the target's place, with the owner, group and
    // mode of the file it replaces (0600 for a new file). False (the old file
    // untouched, nothing left behind) when any step failed.
    bool commit();
    // Drops the new content; the target stays as it was.
    void abandon();
    // The file that is replaced (the path with its links resolved).
    const std::string &target() const { return target_; }

private:
    bool placeUnnamed();
    bool openDirect(int fd);
    std::string target_;
    std::string tempName_;  // a named temporary file, only where the unnamed form is refused
    FILE *file_ = nullptr;
    bool unnamed_ = false;
    bool direct_ = false;  // writing straight to a pipe or a device
    bool existed_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    mode_t mode_ = 0600;
};

// The file a path names once its symbolic links are followed (the path itself
// when it is no link); false when a link loops or cannot be read.
bool WholeFileResolve(const char *path, std::string *target);

#endif
