// The console redirection methods reached through the shared method dispatcher.
#include "accessors/consred.h"
#include "objects/provider/base_provider.h"

uint32_t Post_vKVM_disable(const char* value) { return PostConsredDisable(value); }

uint32_t Local_vKVM_disable(const char* value) { return LocalConsredDisable(value); }
