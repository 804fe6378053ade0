// The library's SEL and SDR caches and the SDR walk callbacks.
#pragma once

#include "ipmi/cslf.h"
#include "ipmi/kivipmi.h"

// Attach a cache once (the flag in the private block), detach it once.
KivIpmiStatus attachSelCache(KivIpmiPrivateData* priv);
KivIpmiStatus detachSelCache(KivIpmiPrivateData* priv);
KivIpmiStatus attachSdrCache(KivIpmiPrivateData* priv);
KivIpmiStatus detachSdrCache(KivIpmiPrivateData* priv);

// SDR walk callbacks registered with CSLFAttach. Until the SDR reads are built
// the walk finds no record.
void* getFirstSDR(void* context);
void* getNextSDR(void* previous, void* context);
