/*
 * Stamps a caller's record with a magic number and buffer sizes, and on the provider side turns a
 * plain output pointer back into that record only when size and magic both match.
 */
#include "objects/provider/method_buffers.h"

#include <cstring>

void MeMethodBuffersInit(MeMethodBuffers* buffers, char* reply, uint32_t replySize, void* data, uint32_t dataSize) {
  if (buffers == nullptr) return;
  buffers->magic = ME_METHOD_BUFFERS_MAGIC;
  buffers->reply = reply;
  buffers->replySize = reply != nullptr ? replySize : 0;
  buffers->data = data;
  buffers->dataSize = data != nullptr ? dataSize : 0;
}

MeMethodBuffers* MeMethodBuffersFrom(char* output, uint32_t outputSize) {
  if (output == nullptr || outputSize != sizeof(MeMethodBuffers)) return nullptr;
  MeMethodBuffers* buffers = reinterpret_cast<MeMethodBuffers*>(output);
  uint32_t magic;
  // Copied bytewise, so reading the magic needs no alignment of output.
  memcpy(&magic, output, sizeof magic);
  return magic == ME_METHOD_BUFFERS_MAGIC ? buffers : nullptr;
}
