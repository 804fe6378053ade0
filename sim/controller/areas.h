// The area modules of the simulated controller (one handler table each).
#pragma once

#include "controller.h"

namespace kivsim {

extern const Area kAreaDevice;
extern const Area kAreaSysInfo;
extern const Area kAreaChassis;
extern const Area kAreaOem;
extern const Area kAreaMiddleware;

}  // namespace kivsim
