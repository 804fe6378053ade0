// The console redirection methods reached through the shared method dispatcher.
#include "objects/provider/base_provider.h"

// Last: its names stand for accessors that are not built yet.
#include "objects/classes/pending_accessors.h"

uint32_t Post_vKVM_disable(const char *value) { return PostConsredDisable(value); }

uint32_t Local_vKVM_disable(const char *value) { return LocalConsredDisable(value); }
