// The whole-file writer and the bounded text reader on real files in a
// private folder under $TMPDIR.
#include "common/readopen.h"
#include "kivcommon/boundedtext.h"
#include "kivcommon/wholefile.h"
#include "cli/tests/run_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The syncs of this program come through here (the definitions below take
// the C library's place): a test may make them fail, and each file synced is
// noted by its inode.
int gSyncError = 0;
std::set<ino_t> gSynced;

int notedSync(int fd, long call) {
  struct stat st;
  if (fstat(fd, &st) == 0) gSynced.insert(st.st_ino);
  if (gSyncError != 0) {
    errno = gSyncError;
    return -1;
  }
  return static_cast<int>(syscall(call, fd));
}

}  // namespace

extern "C" int fsync(int fd) { return notedSync(fd, SYS_fsync); }
extern "C" int fdatasync(int fd) { return notedSync(fd, SYS_fdatasync); }

namespace {

class Files : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kiv_files_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (!dir_.empty() && std::system(("rm -rf '" + dir_ + "'").c_str()) != 0) ADD_FAILURE();
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const { WriteWholeFile(path(name), text); }
  std::string read(const std::string& name) const { return ReadWholeFile(path(name)); }
  std::vector<std::string> entries() const { return FolderEntries(dir_); }
  // Writes text through a writer opened on name: the commit's result.
  bool save(const std::string& name, const std::string& text, bool commit = true) {
    WholeFileWriter w;
    if (!w.open(path(name).c_str())) return false;
    fputs(text.c_str(), w.stream());
    return commit ? w.commit() : true;
  }
  std::string dir_;
};

TEST_F(Files, CommitReplacesAndKeepsTheMode) {
  write("a.cfg", "old\n");
  ASSERT_EQ(0, chmod(path("a.cfg").c_str(), 0644));
  ASSERT_TRUE(save("a.cfg", "new\n"));
  EXPECT_EQ("new\n", read("a.cfg"));
  struct stat st;
  ASSERT_EQ(0, stat(path("a.cfg").c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 07777);
  // A new file is private; nothing else is left in the folder.
  ASSERT_TRUE(save("b.cfg", "fresh\n"));
  ASSERT_EQ(0, stat(path("b.cfg").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
  EXPECT_EQ((std::vector<std::string>{"a.cfg", "b.cfg"}), entries());
}

TEST_F(Files, WorkNotCommittedLeavesTheOldFile) {
  write("a.cfg", "old\n");
  ASSERT_TRUE(save("a.cfg", "half", false));
  EXPECT_EQ("old\n", read("a.cfg"));
  ASSERT_TRUE(save("new.cfg", "half", false));
  EXPECT_EQ(std::vector<std::string>{"a.cfg"}, entries());
}

TEST_F(Files, LinksAreFollowedToTheFileTheyName) {
  write("real.cfg", "old\n");
  ASSERT_EQ(0, mkdir(path("sub").c_str(), 0700));
  ASSERT_EQ(0, symlink("../real.cfg", path("sub/rel.cfg").c_str()));
  ASSERT_EQ(0, symlink(path("sub/rel.cfg").c_str(), path("abs.cfg").c_str()));
  ASSERT_EQ(0, symlink("missing.cfg", path("dangling.cfg").c_str()));
  ASSERT_EQ(0, symlink("loop.cfg", path("loop.cfg").c_str()));
  ASSERT_TRUE(save("abs.cfg", "through two links\n"));
  EXPECT_EQ("through two links\n", read("real.cfg"));
  struct stat st;
  ASSERT_EQ(0, lstat(path("abs.cfg").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_TRUE(save("dangling.cfg", "made\n"));
  EXPECT_EQ("made\n", read("missing.cfg"));
  EXPECT_FALSE(save("loop.cfg", "x"));
  EXPECT_EQ((std::vector<std::string>{"abs.cfg", "dangling.cfg", "loop.cfg", "missing.cfg", "real.cfg", "sub"}),
            entries());
}

TEST_F(Files, OnlyRegularFilesAreReplaced) {
  ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
  for (const char* name : {"folder", "nofolder/x.cfg"}) {
    WholeFileWriter w;
    EXPECT_FALSE(w.open(path(name).c_str())) << name;
    EXPECT_FALSE(w.commit()) << name;
  }
  EXPECT_EQ((std::vector<std::string>{"folder"}), entries());
}

// A pipe or a device (getconfig -f /dev/stdout) takes the content as it comes.
TEST_F(Files, PipesAndDevicesAreWrittenStraightThrough) {
  ASSERT_EQ(0, symlink("/dev/null", path("device").c_str()));
  {
    WholeFileWriter w;
    ASSERT_TRUE(w.open(path("device").c_str()));
    ASSERT_EQ(5, fprintf(w.stream(), "text\n"));
    EXPECT_TRUE(w.commit());
  }
  ASSERT_EQ(0, mkfifo(path("fifo").c_str(), 0600));
  int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    WholeFileWriter w;
    ASSERT_TRUE(w.open(path("fifo").c_str()));
    ASSERT_EQ(5, fprintf(w.stream(), "[cfg]"));
    EXPECT_TRUE(w.commit());
  }
  char got[16] = "";
  EXPECT_EQ(5, ::read(reader, got, sizeof got));
  EXPECT_STREQ("[cfg]", got);
  close(reader);
  EXPECT_EQ((std::vector<std::string>{"device", "fifo"}), entries());
}

// A path naming a descriptor of this process is written through it, whatever
// the descriptor leads to (here a socket, which no name opens).
TEST_F(Files, DescriptorPathsAreWrittenThroughTheDescriptor) {
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  // As a program started with the pair: only descriptors open at start
  // are targets.
  kivfile::NoteStartDescriptors();
  for (const std::string& form : {std::string("/dev/fd/"), std::string("/proc/self/fd/")}) {
    WholeFileWriter w;
    ASSERT_TRUE(w.open((form + std::to_string(pair[0])).c_str())) << form;
    ASSERT_EQ(5, fprintf(w.stream(), "[cfg]"));
    EXPECT_TRUE(w.commit()) << form;
    char got[16] = "";
    EXPECT_EQ(5, ::read(pair[1], got, sizeof got)) << form;
    EXPECT_STREQ("[cfg]", got);
  }
  // The descriptor stays the caller's.
  EXPECT_NE(-1, fcntl(pair[0], F_GETFD));
  close(pair[0]);
  close(pair[1]);
  EXPECT_TRUE(entries().empty());
}

// A target that takes no byte (/dev/full, reached by its name, a link or a
// descriptor) fails the commit: the content never arrived.
TEST_F(Files, WritesTheTargetRefusesFailTheCommit) {
  ASSERT_EQ(0, symlink("/dev/full", path("full").c_str()));
  const int held = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  const std::string text(100, 'x');  // well within the stream's buffer
  for (const std::string& target : {std::string("/dev/full"), path("full"), "/dev/fd/" + std::to_string(held)}) {
    SCOPED_TRACE(target);
    WholeFileWriter w;
    ASSERT_TRUE(w.open(target.c_str()));
    ASSERT_GE(fputs(text.c_str(), w.stream()), 0);
    EXPECT_FALSE(w.commit());
  }
  close(held);
  EXPECT_EQ(std::vector<std::string>{"full"}, entries());
}

// The new content is on the disk before it takes the old file's place: a
// sync that fails leaves the old file (or no file) and nothing beside it.
TEST_F(Files, NewContentIsSyncedBeforeItReplacesTheOld) {
  write("a.cfg", "old\n");
  for (const char* name : {"a.cfg", "b.cfg"}) {
    SCOPED_TRACE(name);
    gSyncError = EIO;
    const bool saved = save(name, "new\n");
    gSyncError = 0;
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::vector<std::string>{"a.cfg"}, entries());
    EXPECT_EQ("old\n", read("a.cfg"));
  }
  gSynced.clear();
  ASSERT_TRUE(save("a.cfg", "new\n"));
  EXPECT_EQ("new\n", read("a.cfg"));
  struct stat st;
  ASSERT_EQ(0, stat(path("a.cfg").c_str(), &st));
  EXPECT_EQ(1u, gSynced.count(st.st_ino)) << "the new file was never synced";
}

// What a save killed after naming its new content left beside the target is
// recognisable by its name and goes with the next save of that target.
TEST_F(Files, LeftoverOfAKilledSaveGoesAtTheNextSave) {
  write("a.cfg", "old\n");
  write(std::string("a.cfg") + WHOLE_FILE_NEW_SUFFIX, "half");
  ASSERT_TRUE(save("a.cfg", "new\n"));
  EXPECT_EQ("new\n", read("a.cfg"));
  EXPECT_EQ(std::vector<std::string>{"a.cfg"}, entries());
  // A folder of that name is no leftover: the save fails and it stays.
  ASSERT_EQ(0, mkdir(path(std::string("a.cfg") + WHOLE_FILE_NEW_SUFFIX).c_str(), 0700));
  EXPECT_FALSE(save("a.cfg", "other\n"));
  EXPECT_EQ("new\n", read("a.cfg"));
}

TEST_F(Files, BoundedReaderLimits) {
  write("ok.txt", "ab\ncd");
  write("long.txt", "ab\n\n" + std::string(11, 'x') + "\n");
  write("big.txt", std::string(30, '\n'));
  write("edge.txt", std::string(10, 'y') + "\n");
  ASSERT_EQ(0, mkdir(path("folder").c_str(), 0700));
  const struct {
    std::string path;
    int status;
    int line;
    std::string text;
  } cases[] = {
      {path("ok.txt"), BOUNDED_TEXT_OK, 0, "ab\ncd"},
      {path("edge.txt"), BOUNDED_TEXT_OK, 0, std::string(10, 'y') + "\n"},
      {path("long.txt"), BOUNDED_TEXT_LINE_TOO_LONG, 3, ""},
      {path("big.txt"), BOUNDED_TEXT_TOO_LARGE, 0, ""},
      {path("folder"), BOUNDED_TEXT_UNREADABLE, 0, ""},
      {path("missing"), BOUNDED_TEXT_UNREADABLE, 0, ""},
      {"/dev/zero", BOUNDED_TEXT_LINE_TOO_LONG, 1, ""},
  };
  for (const auto& c : cases) {
    int status = -1;
    int line = -1;
    FILE* f = BoundedTextOpen(c.path.c_str(), 10, 20, &status, &line);
    EXPECT_EQ(c.status, status) << c.path;
    EXPECT_EQ(c.line, line) << c.path;
    EXPECT_EQ(c.status == BOUNDED_TEXT_OK, f != nullptr) << c.path;
    if (f == nullptr) continue;
    std::string text;
    char buffer[4];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    EXPECT_EQ(c.text, text) << c.path;
    EXPECT_EQ(0, fclose(f));
  }
}

}  // namespace
