/*
 * Supplies one refusing function for each accessor shape, plain or indexed, getter or setter; the
 * getters leave the caller's buffer untouched, so its contents mean nothing after a call that
 * returns kNotBuilt.
 */
#include "objects/classes/pending.h"

#include "common/tracelog.h"

namespace {

constexpr uint32_t kNotBuilt = 1;

}  // namespace

uint32_t PendingPlainGetter(char *, uint16_t)
{
    TRACE_ERROR("accessor not available: read refused\n");
    return kNotBuilt;
}

uint32_t PendingPlainSetter(const char *)
{
    TRACE_ERROR("accessor not available: write refused\n");
    return kNotBuilt;
}

uint32_t PendingIndexedGetter(uint32_t index, char *, uint16_t)
{
    TRACE_ERROR("accessor not available: read of index %u refused\n", index);
    return kNotBuilt;
}

uint32_t PendingIndexedSetter(uint32_t index, const char *)
{
    TRACE_ERROR("accessor not available: write of index %u refused\n", index);
    return kNotBuilt;
}
