// Runs a built program with its own arguments and environment, capturing its
// standard output, standard error and exit status.
#ifndef KIVADM_CLI_TESTS_RUN_PROGRAM_H
#define KIVADM_CLI_TESTS_RUN_PROGRAM_H

#include <map>
#include <utility>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when it did not exit normally
};

// env entries are added to (or replace) the test's own environment.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                         int timeoutSeconds = 60);

// RunProgram with standard output on a pseudo-terminal (output processing
// off, so that out holds the bytes as written); standard error is a pipe.
ProgramResult RunProgramOnTerminal(const std::vector<std::string>& argv,
                                   const std::map<std::string, std::string>& env = {}, int timeoutSeconds = 60);

// Starts a program without waiting for it; its standard output and error go
// to outputPath when one is given, else to the test's own.
pid_t StartProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                   const std::string& outputPath = "");
// Waits for a started program: its exit status, or -1.
int WaitProgram(pid_t pid);

// Runs a program that takes kivadm's single-instance lock. Where the machine
// allows it (unshare(1) as root), the program runs in a mount namespace of its
// own with an empty run-time folder and /var/tmp, so it never meets another
// instance's pid file; elsewhere a run that met another local instance
// (exit 18) is retried for up to 30 s.
ProgramResult RunLocalInstance(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                               bool onTerminal = false);
// Whether RunLocalInstance gives each run a namespace of its own.
bool LocalInstancesArePrivate();
// The command line that runs argv as such a private local instance (argv
// itself where the machine allows no namespace); the program keeps the
// process of its start, so a caller of StartProgram may stop and wait for it.
std::vector<std::string> LocalInstanceCommand(const std::vector<std::string>& argv);

// Runs the built kivadm in local mode against the simulated controller whose
// state file is statePath (stand-in host IPMI library on the library path,
// the sleep recorder preloaded unless env names another LD_PRELOAD).
// onTerminal: standard output on a pseudo-terminal (RunProgramOnTerminal).
ProgramResult RunLocalKivadm(const std::string& statePath, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env = {}, bool onTerminal = false);
// The same run, started by `/bin/sh -c script`, with the kivadm path as $0 and
// args as "$@" (the script ends with something like 'exec "$0" "$@"').
// program: the kivadm build to run ("" for the delivered one).
ProgramResult RunLocalKivadmThrough(const std::string& statePath, const std::string& script,
                                    const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& env = {},
                                    const std::string& program = "");

// A file's whole content ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
// Writes text as a file's whole content.
void WriteWholeFile(const std::string& path, const std::string& text);
// The names in a folder ("." and ".." left out), sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// A shell script for a mount namespace of its own: a small file system
// mounted at folder holding file name with text (no single quote in it) and
// filled to the last byte, then command run; after it, with the filler gone,
// the script prints "entries=" and the folder's entries (each followed by a
// blank) on one line, then the file, and exits with the command's status.
std::string FullFileSystemScript(const std::string& folder, const std::string& name, const std::string& text,
                                 const std::string& command);
// Configuration files that hold nothing to apply, made in folder: a folder,
// an empty file, keys without a section, a cut section line, UTF-16 text.
// Each is {what it is, its path}; the folder comes first.
std::vector<std::pair<std::string, std::string>> MakeFilesWithoutSections(const std::string& folder);
// How a symbolic link and the file it names stand: "link, 0640 1234:4321"
// (the file's mode, owner and group), "no link, ..." when the link was
// replaced by a file, "missing" when either cannot be read.
std::string LinkedFileState(const std::string& link, const std::string& file);
// How a config -f run differs from the end expected of it ("" when it does
// not): its exit status, its whole standard error, the success line (in the
// output exactly when the status is 0) and a secret (nowhere in the output;
// null for none).
std::string ConfigFileRunDiffers(const ProgramResult& r, int status, const std::string& err, const char* secret);

#endif
