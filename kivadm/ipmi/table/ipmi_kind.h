// Controller kind as found by the readiness test when the controller
// interface is bound.
#ifndef KIVADM_IPMI_TABLE_IPMI_KIND_H
#define KIVADM_IPMI_TABLE_IPMI_KIND_H

#include <cstdint>

// 1 for the modular controller of the current generation, else 0.
uint32_t getKivType(void);
// 1 modular, 2 older modular, 3 older monolithic, 4 monolithic, 0 other.
uint32_t getSpecificKivType(void);

#endif
