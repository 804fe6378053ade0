// POST and local configuration disable flags: the two bytes of the
// configuration disable record, held by the accessor.
#include "accessors/localconfig.h"

#include "accessors/groups.h"

namespace {

constexpr AccField kPostDisable = accFlag(accPostConfigGroup, 0, 0x01);
constexpr AccField kLocalDisable = accFlag(accLocalConfigGroup, 1, 0x02);

}  // namespace

ACC_GETTER(BbbCfgDisabled, kPostDisable)
ACC_SETTER(BbbCfgDisable, kPostDisable)
ACC_GETTER(LocalCfgDisabled, kLocalDisable)
ACC_SETTER(LocalCfgDisable, kLocalDisable)
