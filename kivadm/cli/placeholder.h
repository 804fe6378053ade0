// Placeholder handlers and help functions for subcommands whose issue has not
// landed yet: each prints the NOTE of an unsupported subcommand, and a handler
// answers 11, so no supported row ever calls a missing function. Deleted with
// the last placeholder_*.cpp.
#ifndef KIVADM_CLI_PLACEHOLDER_H
#define KIVADM_CLI_PLACEHOLDER_H

#include "cli/kivadmcommands.h"
#include "common/kivadmprint.h"

#define KIVADM_PLACEHOLDER_HANDLER(name)              \
    KIVADM_HANDLER(name)                              \
    {                                                 \
        (void)context;                                \
        (void)argc;                                   \
        (void)argv;                                   \
        KivadmPrint("%s", KIVADM_NOT_SUPPORTED_NOTE); \
        return KIVADM_NOT_SUPPORTED;                  \
    }

#define KIVADM_PLACEHOLDER_HELP(name)                 \
    KIVADM_HELP(name)                                 \
    {                                                 \
        (void)context;                                \
        KivadmPrint("%s", KIVADM_NOT_SUPPORTED_NOTE); \
        return 0;                                     \
    }

#endif
