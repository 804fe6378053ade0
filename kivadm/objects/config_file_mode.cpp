// The configuration file commands' process-wide flags (see config_file_mode.h).
#include "objects/config_file_mode.h"

uint8_t file_flag = 0;
uint8_t file_flag_getconfig = 0;
