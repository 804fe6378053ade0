// Caller memory of a method call that is neither the argument text nor a plain
// output text: the rows or bytes an accessor writes (the session list, the
// core dump, partition rows) and the reply pairs a method gives back
// ("NumSessions=3", "Present=1,Enabled=0", "Return=1"). Addresses never travel
// as text in the arguments. The caller fills one MeMethodBuffers record and
// passes it in the output position of InvokeMethod, with
// sizeof(MeMethodBuffers) as the output size; the object manager hands both on
// unchanged. The provider writes at most replySize bytes of reply (always
// terminated) and at most dataSize bytes of data.
#ifndef KIVADM_OBJECTS_PROVIDER_METHOD_BUFFERS_H
#define KIVADM_OBJECTS_PROVIDER_METHOD_BUFFERS_H

#include <cstdint>

enum : uint32_t { ME_METHOD_BUFFERS_MAGIC = 0x4d424652u };

struct MeMethodBuffers {
  uint32_t magic;      // ME_METHOD_BUFFERS_MAGIC, set by MeMethodBuffersInit
  char* reply;         // reply pairs, or null
  uint32_t replySize;  // bytes at reply
  void* data;          // rows or bytes, or null
  uint32_t dataSize;   // bytes at data
};

// Caller side: fills the record (either buffer may be null with size 0).
void MeMethodBuffersInit(MeMethodBuffers* buffers, char* reply, uint32_t replySize, void* data, uint32_t dataSize);

// Provider side: the record passed in the output position, or null when the
// output is not one (wrong size or magic).
MeMethodBuffers* MeMethodBuffersFrom(char* output, uint32_t outputSize);

#endif
