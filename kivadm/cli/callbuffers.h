// The caller-memory record of a method call whose provider writes reply pairs
// or rows into the caller's memory: handed in the output position of
// InvokeMethod, never as an address inside the argument text.
#ifndef KIVADM_CLI_CALLBUFFERS_H
#define KIVADM_CLI_CALLBUFFERS_H

#if __has_include("objects/provider/method_buffers.h")
#include "objects/provider/method_buffers.h"
#else
#include <cstdint>
#include <cstring>

enum : uint32_t { ME_METHOD_BUFFERS_MAGIC = 0x4d424652u };

struct MeMethodBuffers {
    uint32_t magic;
    char *reply;
    uint32_t replySize;
    void *data;
    uint32_t dataSize;
};

inline void MeMethodBuffersInit(MeMethodBuffers *buffers, char *reply, uint32_t replySize, void *data,
                                uint32_t dataSize)
{
    buffers->magic = ME_METHOD_BUFFERS_MAGIC;
    buffers->reply = reply;
    buffers->replySize = reply != nullptr ? replySize : 0;
    buffers->data = data;
    buffers->dataSize = data != nullptr ? dataSize : 0;
}

inline MeMethodBuffers *MeMethodBuffersFrom(char *output, uint32_t outputSize)
{
    if (output == nullptr || outputSize != sizeof(MeMethodBuffers)) return nullptr;
    uint32_t magic;
    memcpy(&magic, output, sizeof magic);
    return magic == ME_METHOD_BUFFERS_MAGIC ? reinterpret_cast<MeMethodBuffers *>(output) : nullptr;
}
#endif

#endif
