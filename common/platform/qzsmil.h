// Interface of the host service's data-manager library libqzsmil.so.8 as the
// host-service tools call it. Objects are addressed by 32-bit object ids (1 the
// root, 2 the main system chassis); every list, object and text it hands out
// is released with SMILFreeGeneric.
#ifndef KIV_PLATFORM_QZSMIL_H
#define KIV_PLATFORM_QZSMIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Object header (little-endian), followed by the body.
enum {
  SMIL_OBJ_OFF_SIZE = 0,      // u32 size of the whole object
  SMIL_OBJ_OFF_OID = 4,       // u32
  SMIL_OBJ_OFF_TYPE = 8,      // u16
  SMIL_OBJ_OFF_STATUS = 10,   // u8
  SMIL_OBJ_OFF_FLAGS = 11,    // u8
  SMIL_OBJ_OFF_REFRESH = 12,  // u8, refresh interval bits 0 to 3
  SMIL_OBJ_HEADER_SIZE = 16,
};

// An OID list is a u32 count followed by that many u32 OIDs.
typedef int32_t (*SMILEventListener)(const void* pEventRecord);

int16_t SMILIsDataManagerReady(void);
void* SMILGetObjByOID(const uint32_t* pOID);
void* SMILListChildOID(const uint32_t* pOID);
void* SMILListParentOID(const uint32_t* pOID);
void* SMILListChildOIDByType(const uint32_t* pOID, uint16_t objType);
void* SMILListParentOIDByType(const uint32_t* pOID, uint16_t objType);
void* SMILListChildOIDByStatus(const uint32_t* pOID, uint16_t objType, int32_t r1, int32_t r2);
char* SMILDOGetCreatorAliasNameByOID(const uint32_t* pOID);
void* SMILDOGetObjBody(void* pObj, int32_t reserved);
char* SMILDOGetByOffsetUTF8Str(const void* pObj, uint32_t offset);
char* SMILDOGetObjTimeUTF8Str(uint32_t low, uint32_t high);
int32_t SMILAddEventListener(SMILEventListener callback);
int32_t SMILRemoveEventListener(SMILEventListener callback);
int32_t SMILPassThruObjByReq(const void* pReq, uint32_t reqSize, void* pResp, uint32_t respSize, uint32_t* pOutSize);
int32_t SMILSetObjByReq(const void* pReq, uint32_t reqSize);
void SMILFreeGeneric(void* p);

#ifdef __cplusplus
}
#endif

#endif
