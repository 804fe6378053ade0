// Start and stop of the managed object layer (memory manager, controller
// binding, object manager).
#ifndef KIVADM_OBJECTS_MAP_H
#define KIVADM_OBJECTS_MAP_H

#include <cstdint>

// 0 once the layer is started; otherwise the failing step's status.
uint32_t MapInit(void);
// Stops the layer if it was started; 0.
uint32_t MapUninit(void);

#endif
