// The controller's command middleware as the front end asks for it.
#ifndef KIVADM_IPMI_KIVMW_H
#define KIVADM_IPMI_KIVMW_H

#include <cstdint>

// 0 when the controller's command middleware is present, 1 when it is absent
// or the request fails.
uint32_t KivMwCheckAvail(void);
// Switches on the pass-through layer's byte dumps for the rest of the process; 0.
uint32_t KivMwSetDebug(void);

#endif
