// Stand-in for the class catalogue until it lands: no class is known, so every
// class lookup answers "not found" and no provider is found.
#include "objects/omprovider.h"

const ManagedClassEntry managedClassTable[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

CIM_STATUS OemClassesUninit(void) { return CIM_STATUS_SUCCESS; }
