// The slots of the controller interface table that the OEM extension
// operations fill.
#pragma once

#include "ipmi/kivipmi.h"

void fillOemOperations(KivIpmi* t);
