// Runs a built program with a pseudo-terminal as its standard output (and
// input and error), for the texts that a program writes only to a terminal.
#ifndef KIVADM_CLI_TESTS_RUN_ON_TERMINAL_H
#define KIVADM_CLI_TESTS_RUN_ON_TERMINAL_H

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

// out holds everything the program wrote to the terminal (standard output
// and error together, line ends as the program wrote them).
inline ProgramResult RunOnTerminal(const std::vector<std::string> &argv,
                                   const std::map<std::string, std::string> &env = {}, int timeoutSeconds = 60)
{
    ProgramResult result;
    struct termios raw;
    cfmakeraw(&raw);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, &raw, nullptr);
    if (pid < 0) return result;
    if (pid == 0) {
        for (const auto &kv : env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    const time_t deadline = time(nullptr) + timeoutSeconds;
    char buffer[4096];
    while (time(nullptr) < deadline) {
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the program's side is closed
        result.out.append(buffer, static_cast<size_t>(n));
    }
    close(master);
    int raw_status = 0;
    if (time(nullptr) >= deadline) kill(pid, SIGKILL);
    waitpid(pid, &raw_status, 0);
    result.status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : -1;
    return result;
}

#endif
