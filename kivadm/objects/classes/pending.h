// The shared stand-ins for accessors that are not built yet: each traces the
// call and fails with 1, so a provider answers 1 and nothing pretends success.
#ifndef KIVADM_OBJECTS_CLASSES_PENDING_H
#define KIVADM_OBJECTS_CLASSES_PENDING_H

#include <cstdint>

uint32_t PendingPlainGetter(char *buffer, uint16_t size);
uint32_t PendingPlainSetter(const char *value);
uint32_t PendingIndexedGetter(uint32_t index, char *buffer, uint16_t size);
uint32_t PendingIndexedSetter(uint32_t index, const char *value);

#endif
