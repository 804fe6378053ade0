// The settings groups the accessors read and write: record size and slot
// pair of each (descriptors of the field engine).
#pragma once

#include "accessors/field_engine.h"

extern const AccGroup accWebServerGroup;      // 11 bytes, slots 140 / 141
extern const AccGroup accTelnetGroup;         // 10 bytes, 138 / 139
extern const AccGroup accSshGroup;            // 9 bytes, 136 / 137
extern const AccGroup accMiscGroup;           // 525 bytes, 160 / 161: remote command line, SMTP, LC drive
extern const AccGroup accSmclpGroup;          // no record, no slot
extern const AccGroup accCrGroup;             // 12 bytes, 142 / 143
extern const AccGroup accPostConsredGroup;    // 2 bytes, 144 / 145
extern const AccGroup accLocalConsredGroup;   // 2 bytes, 146 / 147
extern const AccGroup accVmGroup;             // 526 bytes, 148 / 149
extern const AccGroup accVMediaSharingGroup;  // 1028 bytes, 280 / 279
extern const AccGroup accPostConfigGroup;     // 2 bytes, 285 / 286, held by the accessor
extern const AccGroup accLocalConfigGroup;    // 2 bytes, 287 / 288, held by the accessor
extern const AccGroup accSerialShellGroup;    // 179 bytes, 158 / 159
