// Reading a local file for an upload. The path is looked up first (stat,
// following links: 16 when that fails, when it is no regular file or when it
// holds `limit` bytes or more, `tooLarge` for the size); then it is opened
// without blocking and without becoming a controlling terminal, the opened
// descriptor is checked again the same way, and only that descriptor is read.
#pragma once

#include "accessors/field_engine.h"

#include <cstddef>

// The lookup step: 0, 16 or tooLarge.
AccessorStatus UploadCheckPath(const char* path, size_t limit, AccessorStatus tooLarge, AccSite site);
// Opens, checks and reads at most limit - 1 bytes into data: 0 with *count;
// 17 when it cannot be opened; 16 or tooLarge as above; 18 when nothing was read.
AccessorStatus UploadRead(const char* path, size_t limit, AccessorStatus tooLarge, uint8_t* data, size_t* count,
                          AccSite site);
