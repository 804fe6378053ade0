#include "areas.h"

namespace kivsim {

// Every area module of the controller, searched in this order. A later area
// adds its table here.
const Area* const* areaList(size_t& count) {
  static const Area* const list[] = {
      &kAreaPower,  // before the system information area: its parameters EAh-EDh
      &kAreaDevice, &kAreaSysInfo, &kAreaChassis, &kAreaOem, &kAreaFlash, &kAreaUser,       &kAreaChannel,
      &kAreaParams, &kAreaSystem,  &kAreaPef,     &kAreaSel, &kAreaToken, &kAreaMiddleware, &kAreaSd,
  };
  count = sizeof list / sizeof list[0];
  return list;
}

}  // namespace kivsim
