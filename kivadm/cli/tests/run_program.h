// Runs a built program with its own arguments and environment, capturing its
// standard output, standard error and exit status.
#ifndef KIVADM_CLI_TESTS_RUN_PROGRAM_H
#define KIVADM_CLI_TESTS_RUN_PROGRAM_H

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramResult {
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when it did not exit normally
};

// env entries are added to (or replace) the test's own environment.
ProgramResult RunProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env = {},
                         int timeoutSeconds = 60);

// RunProgram with standard output on a pseudo-terminal (output processing
// off, so that out holds the bytes as written); standard error is a pipe.
ProgramResult RunProgramOnTerminal(const std::vector<std::string> &argv,
                                   const std::map<std::string, std::string> &env = {}, int timeoutSeconds = 60);

// Starts a program without waiting for it; its standard output and error go
// to outputPath when one is given, else to the test's own.
pid_t StartProgram(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env = {},
                   const std::string &outputPath = "");
// Waits for a started program: its exit status, or -1.
int WaitProgram(pid_t pid);

// Runs a program that takes kivadm's single-instance lock; a run that met
// another local instance (exit 18) is retried for up to 30 s.
ProgramResult RunLocalInstance(const std::vector<std::string> &argv, const std::map<std::string, std::string> &env,
                               bool onTerminal = false);

// Runs the built kivadm in local mode against the simulated controller whose
// state file is statePath (stand-in host IPMI library on the library path);
// a run that met another suite's local instance (exit 18) is retried.
// onTerminal: standard output on a pseudo-terminal (RunProgramOnTerminal).
ProgramResult RunLocalKivadm(const std::string &statePath, const std::vector<std::string> &args,
                             const std::map<std::string, std::string> &env = {}, bool onTerminal = false);

// A file's whole content ("" when it cannot be read).
std::string ReadWholeFile(const std::string &path);

#endif
