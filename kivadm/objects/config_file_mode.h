// Process-wide flags of the configuration file commands: the front end sets
// them while it applies or writes a configuration file, and the providers and
// status rules read them to answer in file mode (error lines left out,
// refusals answered as the file form wants).
#ifndef KIVADM_OBJECTS_CONFIG_FILE_MODE_H
#define KIVADM_OBJECTS_CONFIG_FILE_MODE_H

#include <cstdint>

extern uint8_t file_flag;            // 1 while config applies a configuration file section
extern uint8_t file_flag_getconfig;  // 1 while getconfig writes a configuration file

#endif
