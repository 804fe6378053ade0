// The object manager as the front end reaches it: the caller record stored in
// each session, the status set and the 20-slot client table.
#ifndef KIVADM_OBJECTS_OMAPI_H
#define KIVADM_OBJECTS_OMAPI_H

#include <cstdint>

// Caller and authorisation record of a session: privilege mask, session id,
// mode word. The session does not own it; whoever attaches it keeps it alive.
struct KivAuthContext {
  uint32_t privilegeMask;
  uint32_t sessionId;
  uint32_t modeWord;
};

// CIM_STATUS: the status of every object-manager and provider operation.
typedef uint32_t CIM_STATUS;
enum : CIM_STATUS {
  CIM_STATUS_SUCCESS = 0,
  CIM_STATUS_FAILED = 1,
  CIM_STATUS_ACCESS_DENIED = 2,
  CIM_STATUS_INVALID_PARAMETER = 4,
  CIM_STATUS_INVALID_CLASS = 5,
  CIM_STATUS_NOT_FOUND = 6,
  CIM_STATUS_NOT_SUPPORTED = 7,
  CIM_STATUS_ALREADY_EXISTS = 11,
  CIM_STATUS_KEY_ENABLE_REFUSED = 26,
  CIM_STATUS_BAD_STATE = 502,
  CIM_STATUS_NO_MEMORY = 503,
  CIM_STATUS_BUFFER_TOO_SMALL = 504,
  CIM_STATUS_PROVIDER_REGISTERED = 505,
  CIM_STATUS_PROVIDER_UNKNOWN = 506,
  CIM_STATUS_MEMMGR_FAILED = 12300,
};

struct ObjMgrSession;
struct Instance;
struct InstanceList;
struct InstanceNameList;
struct PropertyQualifier;
struct PropertyDescriptor;

// The client table, slots in their fixed order, then the version word (1).
struct ObjMgrClientInterface {
  CIM_STATUS (*OpenSession)(ObjMgrSession** session);  // 0
  CIM_STATUS (*CloseSession)(ObjMgrSession* session);  // 1
  CIM_STATUS (*GetInstance)(ObjMgrSession* session, const char* path, const char* filter,
                            Instance* instance);                                              // 2
  CIM_STATUS (*CreateInstance)(ObjMgrSession* session, const char* path);                     // 3
  CIM_STATUS (*DeleteInstance)(ObjMgrSession* session, const char* path);                     // 4
  CIM_STATUS (*ModifyInstance)(ObjMgrSession* session, const char* path, const char* pairs);  // 5
  CIM_STATUS(*EnumerateInstances)
  (ObjMgrSession* session, const char* className, uint32_t word,
   InstanceList* list);  // 6
  CIM_STATUS (*EnumerateInstanceNames)(ObjMgrSession* session, const char* className,
                                       InstanceNameList* list);  // 7
  CIM_STATUS(*GetProperty)
  (ObjMgrSession* session, const char* path, const char* property, uint16_t size,
   char* buffer);  // 8
  CIM_STATUS (*SetProperty)(ObjMgrSession* session, const char* path, const char* property,
                            const char* value);  // 9
  CIM_STATUS(*InvokeMethod)
  (ObjMgrSession* session, const char* path, const char* method, const char* arguments, uint32_t outputSize,
   char* output, uint32_t* methodStatus);  // 10
  CIM_STATUS (*Reserved)(void);            // 11
  PropertyQualifier* (*GetPropertyQualifier)(const char* className, const char* property,
                                             const char* qualifier);                               // 12
  PropertyDescriptor* (*GetPropertyDescriptor)(const char* className, const char* property);       // 13
  Instance* (*InitInstance)(void* buffer, uint32_t size);                                          // 14
  InstanceList* (*InitInstanceList)(void* buffer, uint32_t size);                                  // 15
  InstanceNameList* (*InitInstanceNameList)(void* buffer, uint32_t size);                          // 16
  CIM_STATUS (*ValidateProperty)(const char* className, const char* property, const char* value);  // 17
  const char* (*InstanceGetPropertyValue)(Instance* instance, const char* property);               // 18
  CIM_STATUS (*SetSessionContext)(ObjMgrSession* session, KivAuthContext* context);                // 19
  uint32_t version;
};

// The address of the static client table, or null when the object manager
// offers none.
const ObjMgrClientInterface* ObjMgrGetInterface(void);

#endif
