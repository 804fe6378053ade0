// The area modules of the simulated controller (one handler table each).
#pragma once

#include "controller.h"

namespace kivsim {

extern const Area kAreaDevice;
extern const Area kAreaSysInfo;
extern const Area kAreaChassis;
extern const Area kAreaOem;
extern const Area kAreaFlash;
extern const Area kAreaUser;
extern const Area kAreaChannel;
extern const Area kAreaParams;
extern const Area kAreaSystem;
extern const Area kAreaPef;
extern const Area kAreaSel;
extern const Area kAreaToken;
extern const Area kAreaMiddleware;

}  // namespace kivsim
