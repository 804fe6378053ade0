// Placeholders for the configuration commands (getconfig, config, getniccfg, setniccfg) until their issue lands.
#include "cli/placeholder.h"

KIVADM_PLACEHOLDER_HANDLER(KivadmConfig)
KIVADM_PLACEHOLDER_HELP(KivadmConfigHelp)
KIVADM_PLACEHOLDER_HANDLER(KivadmGetconfig)
KIVADM_PLACEHOLDER_HELP(KivadmGetconfigHelp)
KIVADM_PLACEHOLDER_HANDLER(KivadmGetniccfg)
KIVADM_PLACEHOLDER_HELP(KivadmGetniccfgHelp)
KIVADM_PLACEHOLDER_HANDLER(KivadmSetniccfg)
KIVADM_PLACEHOLDER_HELP(KivadmSetniccfgHelp)
