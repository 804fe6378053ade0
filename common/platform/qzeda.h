// Interface of the converter library libqzeda.so (loaded by name) as qzetst32
// calls it: data objects to self-describing binaries and XML, OID namespaces.
#ifndef KIV_PLATFORM_QZEDA_H
#define KIV_PLATFORM_QZEDA_H

#include <stdint.h>

#include "common/platform/qzsupt.h"

#ifdef __cplusplus
extern "C" {
#endif

// The map record: map file path or null, and a reserved word.
typedef struct VUVMap {
  const char* pMapPath;
  uint32_t reserved;
} VUVMap;

// An object namespace: its text, a word not read, its length.
typedef struct VUVNamespace {
  char* pText;
  uint32_t reserved;
  uint32_t length;
} VUVNamespace;

typedef int32_t (*NDXchangeCObjToSDOFn)(const void* body, uint32_t size, const char* name, const VUVMap* map, void* out,
                                        uint32_t* pOutSize);
typedef int32_t (*NDXchangeCObjTypedToSDOFn)(const void* body, uint32_t size, uint16_t objType, const VUVMap* map,
                                             void* out, uint32_t* pOutSize);
typedef int32_t (*NDXchangeDOHToSDOFn)(const void* obj, uint32_t size, int32_t r1, int32_t r2, void* out,
                                       uint32_t* pOutSize);
typedef int32_t (*NDXchangeCObjToXMLFn)(const void* body, uint32_t size, const char* name, const VUVMap* map,
                                        SMXGBuf* xml, SMXGBuf* attr);
typedef int32_t (*NDXchangeCObjTypedToXMLFn)(const void* body, uint32_t size, uint16_t objType, const VUVMap* map,
                                             SMXGBuf* xml, SMXGBuf* attr);
typedef int32_t (*NDXchangeDOHToXMLFn)(const void* obj, uint32_t size, int32_t r1, int32_t r2, SMXGBuf* xml,
                                       SMXGBuf* attr);
typedef int32_t (*NDXchangeSDOToXMLFn)(const void* sdo, uint32_t size, SMXGBuf* xml, SMXGBuf* attr);
typedef void (*VUVNamespaceFreeFn)(VUVNamespace* ns);
typedef VUVNamespace* (*NDXchangeOIDToONSFn)(uint32_t oid);
typedef int32_t (*NDXchangeONSToOIDFn)(const char* ons, uint32_t* pOID);

#ifdef __cplusplus
}
#endif

#endif
