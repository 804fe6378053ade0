/* hvraid: RAID adapter management library.
 *
 * The one public header of the library. A storage management host loads the
 * library and binds these functions by name; every one of them has C linkage.
 * Every HV_ call that performs an operation answers an HV_STATUS whose value
 * fits in one byte (0 is success).
 *
 * API records are packed and laid out in the adapter's byte order
 * (little-endian); the library never converts them, the SWAP_ functions do it
 * in place for hosts of the other byte order.
 */
#ifndef HVRAID_H
#define HVRAID_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
// C++ and C spell the compile-time check differently, and one macro lets the layout checks below
// serve both. It needs C++11 or C11.
#define HV_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define HV_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

// Keeps a symbol visible to the dynamic linker even in a build that hides symbols by default. A
// function declared without it could then not be bound by name.
#define HV_EXPORT __attribute__((visibility("default")))

/* ---- status codes set by the library ---- */
typedef uint32_t HV_STATUS;

// The values are part of the interface, so a host may compare against the numbers; keep them fixed
// and below 256. The list is not complete: the SSD dialogue further down answers 23 to 27, which
// have no name here.
enum {
  HV_OK = 0,
  HV_ERR_EXCHANGE = 1,       /* exchange with the adapter failed */
  HV_ERR_MISSING = 4,        /* required argument or object missing */
  HV_ERR_PAGE_TOO_SMALL = 5, /* adapter page too small for any entry */
  HV_ERR_START = 6,          /* whole-list request with start other than 0 */
  HV_ERR_BLOCK_START = 12,   /* block list start not below the block limit */
  HV_ERR_NO_ADAPTER = 13,    /* adapter number out of range / no adapter */
  HV_ERR_NOT_SUPPORTED = 19, /* capability missing */
  HV_ERR_COUNT = 163,        /* header asks for 0 entries, or by-id not 1 */
  HV_ERR_NO_HANDLE = 181,    /* adapter has no device handle */
  HV_ERR_DEVICE_GONE = 186,  /* SG_IO failed: device gone (10-byte CDB path) */
  HV_ERR_NOT_READY = 187     /* not initialised, or rescan pending */
};

/* Largest data length of one diagnostic-page exchange. */
#define HV_MAX_EXCHANGE_DATA 61380u
/* Directory that holds the adapters' SCSI generic nodes. */
#define HV_GENSCSI_DIR "/vmfs/devices/genscsi"

/* ---- request classes (byte 0 of _API_CDB) ---- */
enum {
  HV_CLASS_ADAPTER = 0xF0,
  HV_CLASS_RAID = 0xF1,
  HV_CLASS_BLOCK = 0xF2,
  HV_CLASS_PD = 0xF3,
  HV_CLASS_EVENT = 0xF4,
  HV_CLASS_DEBUG = 0xF5,
  HV_CLASS_FLASH = 0xF6,
  HV_CLASS_CRYPT = 0xF7,
  HV_CLASS_PHY = 0xD2,
  HV_CLASS_PASSTHRU = 0xFB,
  HV_CLASS_SSD = 0xFC,
  HV_CLASS_COMMON_PT = 0xFD
};

/* ================= packed API records (adapter byte order) ================= */
#pragma pack(push, 1)

typedef struct _API_CDB {
  // Kept as plain bytes, so the block has no fields to convert; code that puts a wider argument
  // into bytes 2-14 has to place its bytes itself.
  uint8_t bytes[16]; /* 0 class, 1 sub-command, 2-14 arguments, 15 paged flag */
} _API_CDB;

// Stands at the front of each list buffer, with the entries straight after its 16 bytes. A
// whole-list request uses type 1 with start 0. A request by id uses type 2 with the id in start
// and count 1; another count is answered with HV_ERR_COUNT.
typedef struct _RequestHeader {
  uint8_t zero;        /* 0 */
  uint8_t type;        /* 1 whole list, 2 one entry by id */
  uint16_t start;      /* 2: start index, or the id for type 2 */
  uint16_t count;      /* 4: entries asked for (lowered to what fits) */
  // Walk the entries by this number. The count field may have been lowered and tells what was
  // asked for, not what arrived.
  uint16_t returned;   /* 6: entries returned */
  uint16_t next;       /* 8: 0xFFFF from the fixed package; adapter's in paged */
  uint8_t reserved[6]; /* 10-15 */
} _RequestHeader;

// Has the same fields at the same offsets as _RequestHeader but is a type of its own with its own
// converter, so a layout change has to be made in both.
typedef struct _Info_Request {
  uint8_t zero;
  uint8_t type;
  uint16_t start;
  uint16_t count;
  uint16_t returned;
  uint16_t next;
  uint8_t reserved[6];
} _Info_Request;

typedef struct _Version_Info {
  uint32_t number[4]; /* major first */
} _Version_Info;

// Half the width of _Version_Info: the same four places in 8 bytes instead of 16, so a part above
// 65535 does not fit.
typedef struct _Version_Info_CIM {
  uint16_t number[4]; /* major first */
} _Version_Info_CIM;

// The offsets in the comments count from the start of the record, not of the array they stand
// beside. Packing leaves no gaps, so resizing one member moves all that follow; the final array
// fills up to 304 bytes (120 + 184).
typedef struct _Adapter_Info {
  _Version_Info version;          /* 0 */
  _Version_Info_CIM component[3]; /* 16, 24, 32 */
  uint8_t bytes40[8];             /* 40 */
  uint32_t words48[4];            /* 48 */
  uint16_t halves64[4];           /* 64: [2] (byte 68) firmware level */
  // Byte 75 of the record is bytes72[3] and byte 77 is bytes72[5].
  uint8_t bytes72[6];             /* 72: 74 flags, 75 alarm, 77 max PD per VD */
  uint16_t half78;                /* 78 */
  uint32_t featureWord;           /* 80 */
  // Subtract 84 to get the index: the PD limit at byte 90 is bytes84[6], the VD limit at byte 93
  // is bytes84[9].
  uint8_t bytes84[10];            /* 84: 86 limit, 87 DG, 88 blocks, 90 PD, 91 exp, 92 PM, 93 VD */
  uint16_t raidCapability;        /* 94 */
  uint8_t bytes96[8];             /* 96 */
  uint16_t maxPD;                 /* 104 */
  uint16_t maxTransferKB;         /* 106 */
  uint16_t maxBlock;              /* 108 */
  uint8_t bytes110[2];            /* 110 */
  uint8_t crossVDCount;           /* 112 */
  uint8_t byte113;                /* 113 */
  uint8_t bytes114[2];            /* 114 */
  // Stays in adapter order even after SWAP_ADAPTER_INFO, so a host of the other byte order has to
  // convert it before testing bits.
  uint32_t featureWord2;          /* 116, not converted */
  uint8_t rest[184];              /* 120-303 */
} _Adapter_Info;

// Only id and half20 are wider than a byte, so they are the only fields whose value depends on
// byte order.
typedef struct _LinkEndPoint {
  uint16_t id;        /* 0 */
  uint8_t present;    /* 2 */
  uint8_t bytes3[17]; /* 3-19: 4 is the port in _HD_Info's first endpoint */
  uint16_t half20;    /* 20 */
  uint8_t bytes22[6]; /* 22-27 */
  uint8_t adapter;    /* 28 */
  uint8_t byte29;     /* 29 */
  uint8_t flags;      /* 30 */
  uint8_t byte31;     /* 31 */
} _LinkEndPoint;

// The two end points are 36 bytes apart, not 32, because of the four bytes between them. The
// device's adapter byte therefore lies at 36 + 28 = 64.
typedef struct _Link_Entity {
  _LinkEndPoint attachedTo; /* 0 */
  uint8_t bytes32[4];       /* 32 */
  _LinkEndPoint device;     /* 36 */
} _Link_Entity;

// The link comes first, so the disk's own id is link.device.id at byte 36, while bytes 0-31
// describe what the disk is attached to.
typedef struct _HD_Info {
  _Link_Entity link;    /* 0 */
  // Kind is bytes68[2] and state is bytes68[3].
  uint8_t bytes68[4];   /* 68: 70 kind, 71 state */
  uint32_t word72;      /* 72 */
  // The serial number takes 20 bytes, bytes76[40] to bytes76[59]. The field has no room set aside
  // for a terminating NUL, so copy it by length.
  uint8_t bytes76[68];  /* 76: 116-135 serial number */
  // Counts blocks, not bytes: 2097152 blocks of 512 bytes are 1 GiB. Keep the product with
  // blockSize in 64 bits.
  uint64_t sizeBlocks;  /* 144 */
  uint8_t bytes152[12]; /* 152 */
  uint32_t blockSize;   /* 164 */
  uint8_t bytes168[4];  /* 168 */
  uint32_t word172;     /* 172 */
  // The SSD mark at byte 184 is bytes176[8].
  uint8_t bytes176[10]; /* 176: 184 SSD */
  uint16_t half186;     /* 186 */
  uint8_t bytes188[60]; /* 188 */
} _HD_Info;

// Unlike _HD_Info, this record starts with its own id. The fixed array of block ids makes up 256
// of its 312 bytes.
typedef struct _LD_Info {
  uint16_t id;            /* 0 */
  uint8_t state;          /* 2 */
  uint8_t subState;       /* 3 */
  uint16_t stripeSize;    /* 4 */
  uint8_t raidLevel;      /* 6 */
  uint8_t members;        /* 7 */
  // Bytes 17, 18 and 19 are bytes8[9], bytes8[10] and bytes8[11].
  uint8_t bytes8[12];     /* 8: 17, 18 adapter, 19 */
  uint16_t half20;        /* 20 */
  uint16_t half22;        /* 22 */
  uint64_t size;          /* 24 */
  uint8_t bytes32[16];    /* 32 */
  // Always 128 slots, filling bytes 48-303, so the size of an entry does not depend on how many
  // slots are in use.
  uint16_t blockIds[128]; /* 48 */
  uint8_t bytes304[2];    /* 304 */
  uint16_t half306;       /* 306 */
  uint32_t blockSize;     /* 308 */
} _LD_Info;

#pragma pack(pop)

// The records are laid over raw adapter data, so a changed size must stop the build instead of
// shifting fields silently. A size check alone would miss two members trading places, which is why
// some offsets are checked as well.
HV_STATIC_ASSERT(sizeof(_API_CDB) == 16, "_API_CDB is 16 bytes");
HV_STATIC_ASSERT(sizeof(_RequestHeader) == 16, "_RequestHeader is 16 bytes");
HV_STATIC_ASSERT(sizeof(_Info_Request) == 16, "_Info_Request is 16 bytes");
HV_STATIC_ASSERT(sizeof(_Version_Info) == 16, "_Version_Info is 16 bytes");
HV_STATIC_ASSERT(sizeof(_Version_Info_CIM) == 8, "_Version_Info_CIM is 8 bytes");
HV_STATIC_ASSERT(sizeof(_Adapter_Info) == 304, "_Adapter_Info is 304 bytes");
HV_STATIC_ASSERT(offsetof(_Adapter_Info, featureWord) == 80, "feature word at 80");
HV_STATIC_ASSERT(offsetof(_Adapter_Info, raidCapability) == 94, "RAID word at 94");
HV_STATIC_ASSERT(offsetof(_Adapter_Info, maxPD) == 104, "max PD at 104");
HV_STATIC_ASSERT(offsetof(_Adapter_Info, featureWord2) == 116, "second feature word at 116");
HV_STATIC_ASSERT(sizeof(_LinkEndPoint) == 32, "_LinkEndPoint is 32 bytes");
HV_STATIC_ASSERT(sizeof(_Link_Entity) == 68, "_Link_Entity is 68 bytes");
HV_STATIC_ASSERT(sizeof(_HD_Info) == 248, "_HD_Info is 248 bytes");
HV_STATIC_ASSERT(offsetof(_HD_Info, sizeBlocks) == 144, "HD size at 144");
HV_STATIC_ASSERT(offsetof(_HD_Info, half186) == 186, "HD u16 at 186");
HV_STATIC_ASSERT(sizeof(_LD_Info) == 312, "_LD_Info is 312 bytes");
HV_STATIC_ASSERT(offsetof(_LD_Info, blockIds) == 48, "LD block ids at 48");
HV_STATIC_ASSERT(offsetof(_LD_Info, half306) == 306, "LD u16 at 306");

/* ================= objects (records of operations) ================= */

/* ---- named locks (SysV semaphores keyed by a file under /tmp) ---- */
typedef struct HV_LOCK HV_LOCK;
// Works like the other objects in this header: a constructor returns the record, and its
// operations are called through function pointers with the object as first argument. The
// destructor takes the address of the caller's pointer, not the pointer itself.
struct HV_LOCK {
  int semid;      /* -1 without a semaphore */
  // The prefix takes 5 characters and the NUL one, which leaves 122 for the name.
  char path[128]; /* "/tmp/" + name */
  int (*initLock)(HV_LOCK* self, const char* name);
  int (*lock)(HV_LOCK* self);
  int (*unlock)(HV_LOCK* self);
  void (*destructor)(HV_LOCK** self);
};
HV_EXPORT HV_LOCK* HV_LOCK_Class(void);
HV_EXPORT HV_LOCK* HV_D_LOCK_Class(void);

/* ---- process-local memory objects ---- */
typedef struct HV_MEMORY HV_MEMORY;
// The record is reached as an untyped pointer and no field here is named for its size, so everyone
// using a name must agree on it: 12 bytes for a thread, 4 for the rescan notifier, 4100 for the
// event cache.
struct HV_MEMORY {
  uint8_t isNew;
  void* word1;
  void* word2;
  void* record;
  void* (*getMemory)(HV_MEMORY* self);
  void (*destructor)(HV_MEMORY** self);
  void (*lock)(HV_MEMORY* self);
  void (*unlock)(HV_MEMORY* self);
};
HV_EXPORT HV_MEMORY* MemoryFunctionClass(const char* name, uint32_t size);
// Takes the same name and size pair as MemoryFunctionClass; pass the values used there, or the
// question is about a different object.
HV_EXPORT int MemoryIsNew(const char* name, uint32_t size);

/* ---- API threads ---- */
typedef void (*HV_THREAD_CALLBACK)(void* arg);
typedef struct HV_API_THREAD HV_API_THREAD;
// Ties a callback and its argument to a thread and a small memory record. The argument is passed
// on as a plain pointer, so what it points to has to outlive the thread.
struct HV_API_THREAD {
  uint8_t owner;
  uint8_t stop;
  uint8_t active;
  HV_MEMORY* memory; /* 12-byte thread record */
  void* arg;
  HV_THREAD_CALLBACK callback;
  // Held as a plain integer, so this header does not have to include pthread.h.
  unsigned long threadId;
  void (*pause)(HV_API_THREAD* self);
  void (*resume)(HV_API_THREAD* self);
  void (*close)(HV_API_THREAD* self);
  int (*exist)(HV_API_THREAD* self);
};
// The period is in whole seconds and 16 bits wide, so it ends at 65535; the event reader, for
// example, runs every 5 seconds.
HV_EXPORT HV_API_THREAD* APIThreadClass(const char* name, uint16_t periodSeconds, HV_THREAD_CALLBACK callback,
                                        void* arg);
// Has the void*(void*) form that pthread_create requires, so the object arrives untyped.
HV_EXPORT void* VmwareAPIThread_Run(void* thread);

/* ---- shared memory pages ---- */
#define HV_SHM_PAGE_SIZE 32768u
// Page numbers run from 0 to 31, and 32 itself marks a record that lies in no shared page.
// Changing this number also moves that mark. With 32768 bytes each, all pages together hold 1 MiB.
#define HV_SHM_PAGES 32
#define HV_SHM_DIRECTORY_SIZE 2688u

// Four single bytes, so the record has no byte order or padding. Position and length are counted
// in blocks of the page's blockSize, not in bytes, and no field can go beyond 255.
typedef struct HV_ALLOC_RECORD {
  // Test for 32 before indexing the pages array of the manager, whose last slot is 31.
  uint8_t page;   /* 0-31; 32 for no shared page */
  uint8_t first;  /* first block */
  uint8_t blocks; /* number of blocks */
  uint8_t uses;   /* use count */
} HV_ALLOC_RECORD;

// Shared and process-local pages use this one record, so code holding a page can call the same
// three operations on either kind.
typedef struct HV_SHARE_PAGE HV_SHARE_PAGE;
struct HV_SHARE_PAGE {
  void* (*getMemory)(HV_SHARE_PAGE* self, const HV_ALLOC_RECORD* rec);
  int (*markUsed)(HV_SHARE_PAGE* self, uint32_t size, HV_ALLOC_RECORD* rec);
  void (*destructor)(HV_SHARE_PAGE* self);
  uint8_t isNew;
  uint8_t* address; /* null when not attached */
  int shmid;
  uint8_t* usedMap;
  uint16_t blockSize;
  // 32768 fits into 16 bits, but a page of 65536 bytes would be stored as 0; the same limit holds
  // for freeBytes.
  uint16_t pageSize;
  uint16_t freeBytes;
  // Room for 69 characters and the NUL.
  char path[5 + 64 + 1];
};
HV_EXPORT HV_SHARE_PAGE* ShareMemoryPageClass(const char* name, uint16_t pageSize);
HV_EXPORT HV_SHARE_PAGE* LocalMemoryPageClass(void);
HV_EXPORT uint8_t ShareMemoryPage_findFree(HV_SHARE_PAGE* page, uint32_t size);
HV_EXPORT void ControlNode(HV_SHARE_PAGE* page, uint32_t size, HV_ALLOC_RECORD* rec);

typedef struct HV_SHARE_MEMORY_MANAGEMENT HV_SHARE_MEMORY_MANAGEMENT;
// Deals out named pieces of the pages. initMemory answers an allocation record, getMemory turns
// that record into an address, and releaseMemory gives it back, so the record has to be kept for
// as long as the memory is used.
struct HV_SHARE_MEMORY_MANAGEMENT {
  uint8_t firstPage;
  uint8_t* directory;
  // As large as the directory size constant, so directory can point at it and be read in the same
  // way as a shared one.
  uint8_t localDirectory[HV_SHM_DIRECTORY_SIZE];
  HV_ALLOC_RECORD noSlot;
  HV_SHARE_PAGE* pages[HV_SHM_PAGES];
  HV_SHARE_PAGE* localPage;
  uint8_t initialised;
  HV_ALLOC_RECORD* (*initMemory)(HV_SHARE_MEMORY_MANAGEMENT* self, const char* name, uint32_t size);
  void* (*getMemory)(HV_SHARE_MEMORY_MANAGEMENT* self, const HV_ALLOC_RECORD* rec);
  void (*releaseMemory)(HV_SHARE_MEMORY_MANAGEMENT* self, HV_ALLOC_RECORD* rec);
  int (*isNewMemory)(HV_SHARE_MEMORY_MANAGEMENT* self, const char* name, uint32_t size);
};
HV_EXPORT HV_SHARE_MEMORY_MANAGEMENT* ShareMemoryManagement_init(void);
HV_EXPORT void ShareMemoryManagement_finally(void);
// The array bound in the parameter is not checked by the compiler; the caller must really provide
// 16 bytes for the key.
HV_EXPORT void ShareMemoryManagement_makeKey(const char* name, uint32_t size, uint8_t key[16]);
/* "%s%d" of "HvShareMemory" and the page number into out (room bytes). */
HV_EXPORT void ShareMemoryManagement_pageName(int page, char* out, size_t room);

/* ---- SCSI transport ---- */
typedef struct HV_FILE_HANDLE HV_FILE_HANDLE;
// One record for several kinds of handle. Which constructor made it decides what process expects:
// the diagnostic path takes a 16-byte request block, the SCSI path a 10-byte CDB. Both arrive as a
// byte pointer, so passing the wrong one compiles without complaint.
struct HV_FILE_HANDLE {
  int fd;
  int (*identify)(HV_FILE_HANDLE* self);
  /* request: the 16-byte request block (diagnostic path) or a 10-byte CDB */
  HV_STATUS (*process)(HV_FILE_HANDLE* self, const uint8_t* request, void* data, uint64_t length, uint8_t direction);
  void (*destructor)(HV_FILE_HANDLE* self);
  uint8_t (*getOrder)(HV_FILE_HANDLE* self);
};

typedef struct HV_DEVICE_HANDLE_MANAGEMENT HV_DEVICE_HANDLE_MANAGEMENT;
typedef struct HV_SCANNER HV_SCANNER;
// scan receives nothing but the scanner, so this link back to the manager is how handles found by
// a scan can reach registerFileHandle. The manager must exist before its scanner.
struct HV_SCANNER {
  HV_DEVICE_HANDLE_MANAGEMENT* manager;
  void (*scan)(HV_SCANNER* self);
  void (*destructor)(HV_SCANNER* self);
};

#define HV_MAX_HANDLES 12
// The table is fixed at 12 slots. When registerFileHandle answers 0 the handle was not taken, so
// closing it is still up to the caller.
struct HV_DEVICE_HANDLE_MANAGEMENT {
  HV_FILE_HANDLE* handles[HV_MAX_HANDLES];
  uint8_t count;
  HV_SCANNER* scanner;
  HV_FILE_HANDLE* nullHandle;
  void (*releaseAll)(HV_DEVICE_HANDLE_MANAGEMENT* self);
  HV_FILE_HANDLE* (*getFileHandle)(HV_DEVICE_HANDLE_MANAGEMENT* self, uint32_t index);
  void (*scan)(HV_DEVICE_HANDLE_MANAGEMENT* self);
  /* answers 1 when the handle was taken, 0 when the manager is full */
  int (*registerFileHandle)(HV_DEVICE_HANDLE_MANAGEMENT* self, HV_FILE_HANDLE* handle);
  void (*destructor)(HV_DEVICE_HANDLE_MANAGEMENT* self);
  uint8_t (*getCount)(HV_DEVICE_HANDLE_MANAGEMENT* self);
};

typedef struct HV_SCSI_HANDLE_LIST HV_SCSI_HANDLE_LIST;
struct HV_SCSI_HANDLE_LIST {
  uint32_t count; /* always 0 on this platform */
  HV_FILE_HANDLE* (*createSCSIHandle)(HV_SCSI_HANDLE_LIST* self, uint8_t adapter, uint8_t device);
  void (*registerHandle)(HV_SCSI_HANDLE_LIST* self, uint8_t adapter, uint8_t device);
  HV_FILE_HANDLE* (*getHandle)(HV_SCSI_HANDLE_LIST* self, uint8_t adapter, uint8_t device);
  void (*destructor)(HV_SCSI_HANDLE_LIST* self);
};

HV_EXPORT HV_FILE_HANDLE* DefaultFileHandleClass(void);
HV_EXPORT HV_FILE_HANDLE* VmwareATAPIDeviceFileHandle(int fd);
// For 10-byte CDBs, as opposed to VmwareATAPIDeviceFileHandle, which belongs to the diagnostic
// path with its 16-byte requests.
HV_EXPORT HV_FILE_HANDLE* SCSIFileHandleClass(int fd);
HV_EXPORT HV_DEVICE_HANDLE_MANAGEMENT* DeviceHandleManagementClass(void);
HV_EXPORT HV_DEVICE_HANDLE_MANAGEMENT* EDeviceHandleManagementClass(void);
HV_EXPORT HV_SCANNER* ScannerClass(HV_DEVICE_HANDLE_MANAGEMENT* manager);
HV_EXPORT HV_SCSI_HANDLE_LIST* SCSIDeviceHandleManagementClass(void);
HV_EXPORT HV_FILE_HANDLE* createSCSIHandle(HV_SCSI_HANDLE_LIST* self, uint8_t adapter, uint8_t device);

HV_EXPORT void VmwareATAPIScanner_scan(HV_SCANNER* scanner);
HV_EXPORT int VmwareATAPIDeviceFileHandle_identify(HV_FILE_HANDLE* handle);
HV_EXPORT HV_STATUS ATAPIFileHandle_process(HV_FILE_HANDLE* handle, const uint8_t* cdb16, void* data, uint64_t length,
                                            uint8_t direction);
// The length parameter is 64 bits wide, but one diagnostic exchange carries at most
// HV_MAX_EXCHANGE_DATA bytes, so the width says nothing about how much fits.
HV_EXPORT HV_STATUS ATAPIDiag(HV_FILE_HANDLE* handle, const uint8_t* cdb16, void* data, uint64_t length,
                              uint8_t direction);
HV_EXPORT HV_STATUS VmwareSCSIFileHandle_process(HV_FILE_HANDLE* handle, const uint8_t* cdb10, void* data,
                                                 uint64_t length, uint8_t direction);
HV_EXPORT HV_STATUS VmwareFileHandle_passCommand(HV_FILE_HANDLE* handle, unsigned long request, void* arg);
// Sending and receiving use separate pages with separate lengths. The two functions below each do
// one half with a single page.
HV_EXPORT int HVDiagnostic_sendAndRecev(HV_FILE_HANDLE* handle, uint8_t* sendPage, uint32_t sendLength,
                                        uint8_t* recvPage, uint32_t recvLength);
HV_EXPORT int HVDiagnostic_send(HV_FILE_HANDLE* handle, uint8_t* page, uint32_t length);
HV_EXPORT int HVDiagnostic_recev(HV_FILE_HANDLE* handle, uint8_t* page, uint32_t length);
// Both bounds are only notes to the reader: the caller must supply 255 bytes for the reply and 4
// for the sense data.
HV_EXPORT int SendInquiryCommand(int fd, uint8_t reply[255], uint8_t sense[4]);
HV_EXPORT int SendCommand(int fd, const uint8_t* cdb, uint32_t cdbLength);
HV_EXPORT int inter_Send_Diag(int fd, uint8_t* page, uint32_t length);
HV_EXPORT int inter_Recv_Res(int fd, uint8_t* page, uint32_t length);
HV_EXPORT void dump_mem(const void* buffer, uint32_t length);

/* ---- request packages ---- */
typedef struct HV_DATA_PACKAGE HV_DATA_PACKAGE;
// Carries one request to an adapter. addData supplies the buffer, its total length and the request
// block that the other operations work on, so it comes before checkMemorySize and process.
struct HV_DATA_PACKAGE {
  uint8_t* buffer;      /* _RequestHeader followed by the entries */
  uint8_t* cdb;         /* the 16-byte request block */
  uint64_t totalLength; /* header plus entries, bytes */
  uint8_t adapter;
  // Needs the entry size because the header counts entries while the limit is in bytes. A buffer
  // of 61380 bytes holds the 16-byte header and 247 entries of 248 bytes (61272 in all); a 248th
  // would need 61520.
  HV_STATUS (*checkMemorySize)(HV_DATA_PACKAGE* self, uint32_t entrySize);
  void (*addData)(HV_DATA_PACKAGE* self, void* buffer, uint64_t totalLength, uint8_t* cdb16);
  uint8_t* (*getRequest)(HV_DATA_PACKAGE* self);
  uint8_t* (*getCDB)(HV_DATA_PACKAGE* self);
  HV_STATUS (*process)(HV_DATA_PACKAGE* self, uint8_t direction);
  uint64_t (*getRequestLength)(HV_DATA_PACKAGE* self);
  void (*destructor)(HV_DATA_PACKAGE* self);
};
// The fixed kind, whose answers carry 0xFFFF in the header's next field. PageDataPackage returns
// the same record type but leaves the adapter's own next value there, so only its answers can be
// used to continue a list.
HV_EXPORT HV_DATA_PACKAGE* PredefineDataPackage(uint8_t adapter);
HV_EXPORT HV_DATA_PACKAGE* PageDataPackage(uint8_t adapter);
// Call this before getDefaultDataPackage, which takes no argument and can only hand out what was
// set up.
HV_EXPORT void initDefaultDataPackage(void);
HV_EXPORT HV_DATA_PACKAGE* getDefaultDataPackage(void);

/* ---- rescan notifier ---- */
typedef struct HV_RESCAN_NOTIFY HV_RESCAN_NOTIFY;
// Watches for rescans with a thread of its own and a 4-byte memory record. disable and enable
// belong together: each disable needs its enable on every way out, or notifications stay off.
struct HV_RESCAN_NOTIFY {
  uint8_t running;
  uint8_t enabled;
  uint8_t busy;
  HV_MEMORY* memory; /* 4-byte notifier record */
  void (*init)(HV_RESCAN_NOTIFY* self);
  void (*send)(HV_RESCAN_NOTIFY* self, uint8_t flag);
  void (*close)(HV_RESCAN_NOTIFY* self);
  void (*disable)(HV_RESCAN_NOTIFY* self);
  void (*enable)(HV_RESCAN_NOTIFY* self);
  unsigned long watcher; /* the watcher thread */
  // A separate flag is needed because no value of the thread id is reserved to mean that no thread
  // exists. Test it before joining the watcher.
  uint8_t watcherStarted;
};
HV_EXPORT HV_RESCAN_NOTIFY* CreateDefaultReScanNotify(void);
HV_EXPORT HV_RESCAN_NOTIFY* CreateReScanNotify(const char* name);
HV_EXPORT void HV_NOTIFY_disable(HV_RESCAN_NOTIFY* notifier);
HV_EXPORT void HV_NOTIFY_enable(HV_RESCAN_NOTIFY* notifier);
// The thread function of the watcher, in the form pthread_create requires; its argument is the
// notifier.
HV_EXPORT void* Vmware_Scan_wait(void* notifier);
HV_EXPORT void init_rescan(void);

/* ---- adapters and the registry ---- */
#define HV_MAX_ADAPTERS 8
#define HV_ADAPTER_INFO_SIZE 304u

typedef struct HV_ADAPTER HV_ADAPTER;
// number is what API callers use, handleIndex is the slot in the manager's handle table, and the
// two need not be equal. Both are 255 in the null adapter, far outside the 12 slots, so check
// before indexing.
struct HV_ADAPTER {
  HV_DEVICE_HANDLE_MANAGEMENT* manager;
  // A byte pointer to a _Adapter_Info. The values were normalised when the adapter was scanned and
  // may differ from what the adapter itself reports.
  uint8_t* info; /* 304-byte _Adapter_Info, normalised at scan */
  HV_DATA_PACKAGE* package;
  uint8_t number;      /* 255 in the null adapter */
  uint8_t handleIndex; /* 255 in the null adapter */
  // A semaphore found through a file under /tmp, so it also holds off other processes that use the
  // same name, not just other threads.
  HV_LOCK* lock;       /* "adalock" */
  int (*init)(HV_ADAPTER* self);
  // Takes the address of the pointer, unlike the manager's destructor below, which takes the
  // object.
  void (*destructor)(HV_ADAPTER** self);
  HV_STATUS (*process)(HV_ADAPTER* self, const uint8_t* cdb16, void* buffer, uint64_t length, uint8_t direction);
  uint16_t (*getMaxBlock)(HV_ADAPTER* self);
  uint16_t (*getMaxHD)(HV_ADAPTER* self);
  uint16_t (*getMaxPDPerVD)(HV_ADAPTER* self);
  uint8_t (*getMaxVD)(HV_ADAPTER* self);
  uint8_t (*getMaxDG)(HV_ADAPTER* self);
  uint8_t (*getMaxPM)(HV_ADAPTER* self);
  uint8_t (*getMaxExp)(HV_ADAPTER* self);
  uint8_t (*getDeviceID)(HV_ADAPTER* self);
  void (*setDeviceID)(HV_ADAPTER* self, uint8_t number);
};

typedef struct HV_ADAPTER_MANAGEMENT HV_ADAPTER_MANAGEMENT;
// Holds the adapters and guards them against a rescan. Users count themselves in with AddSelfRef
// and out with ReduceSelfRef, and WaitRef is the other side of that count. Every successful
// AddSelfRef needs its ReduceSelfRef, on error paths too.
struct HV_ADAPTER_MANAGEMENT {
  HV_DEVICE_HANDLE_MANAGEMENT* manager;
  HV_RESCAN_NOTIFY* notifier;
  HV_LOCK* lock; /* "g_ada_lock" */
  void (*scan)(HV_ADAPTER_MANAGEMENT* self);
  void (*removeAllAdapter)(HV_ADAPTER_MANAGEMENT* self);
  void (*destructor)(HV_ADAPTER_MANAGEMENT* self);
  uint8_t (*getCount)(HV_ADAPTER_MANAGEMENT* self);
  HV_ADAPTER* (*getAdapter)(HV_ADAPTER_MANAGEMENT* self, uint8_t number);
  // Answers a result while ReduceSelfRef answers none, so look at it before going on to use an
  // adapter.
  int (*AddSelfRef)(HV_ADAPTER_MANAGEMENT* self);
  void (*ReduceSelfRef)(HV_ADAPTER_MANAGEMENT* self);
  int (*WaitRef)(HV_ADAPTER_MANAGEMENT* self);
  void (*removeWaitForRescanFlag)(HV_ADAPTER_MANAGEMENT* self);
  void (*addRescanCount)(HV_ADAPTER_MANAGEMENT* self);
  // Only 16 bits wide, so 65535 is followed by 0. Compare with the last value seen for difference,
  // not for greater.
  uint16_t (*getRescanCount)(HV_ADAPTER_MANAGEMENT* self);
  HV_RESCAN_NOTIFY* (*getScaner)(HV_ADAPTER_MANAGEMENT* self);
  int (*isDefault)(HV_ADAPTER_MANAGEMENT* self);
};

HV_EXPORT HV_ADAPTER_MANAGEMENT* AdapterManagementClass(void);
// Returns the same type as AdapterManagementClass, so both are used through the same pointers, and
// isDefault is the way to tell them apart.
HV_EXPORT HV_ADAPTER_MANAGEMENT* DefaultAdapterManagementClass(void);
HV_EXPORT HV_ADAPTER* AdapterDataClass(uint8_t handleIndex);
HV_EXPORT HV_ADAPTER* AdapterDefaultDataClass(void);
HV_EXPORT void initAdapterDefaultData(void);
HV_EXPORT HV_STATUS AdapterData_process(HV_ADAPTER* self, const uint8_t* cdb16, void* buffer, uint64_t length,
                                        uint8_t direction);
// Works in place on a 304-byte _Adapter_Info, whose size it cannot check through the untyped
// pointer.
HV_EXPORT void inner_MapAdapterInfo(void* adapterInfo);

/* ================= exported data ================= */
HV_EXPORT extern HV_ADAPTER_MANAGEMENT* gAdapterManagement;
// Room for 11 characters and the NUL.
HV_EXPORT extern char RAIDAPI_VERSION[12];

/* ================= API frame and lifecycle ================= */
HV_EXPORT const char* HV_API_Version(void);
// Adapter numbers are checked against a range, and one outside it is answered with
// HV_ERR_NO_ADAPTER. The registry holds at most HV_MAX_ADAPTERS, which is 8.
HV_EXPORT uint8_t HV_Adapter_GetCount(void);
HV_EXPORT HV_STATUS HV_Adapter_GetInfo(uint8_t adapter, uint8_t* count, _Adapter_Info* info);

// Comes before the calls that need an adapter, which otherwise answer HV_ERR_NOT_READY;
// HV_API_Finalize ends what it began. A pending rescan gives the same status, so that code alone
// does not prove that initialisation is missing.
HV_EXPORT HV_STATUS HV_API_Initialize(void);
HV_EXPORT HV_STATUS HV_API_Finalize(void);
HV_EXPORT HV_STATUS HV_API_RescanAdapter(void);
HV_EXPORT uint16_t HV_API_GetRescanCount(uint8_t clear);
HV_EXPORT void inter_HV_API_Initialize(void);
HV_EXPORT void inter_HV_API_Finalize(void);
HV_EXPORT HV_STATUS inter_HV_API_RescanAdapter(void);

/* ================= time synchronisation and clock mode ================= */
HV_EXPORT extern uint32_t UTCStatus; /* 2 at load; the library never changes it */
HV_EXPORT void TimeSyncFunctionModuleClass(HV_ADAPTER* adapter);
HV_EXPORT uint64_t inter_HV_Get_NOW(void);
HV_EXPORT uint32_t UTCStatus_Init(void);
HV_EXPORT uint32_t ScanUTCStatus(void);
#define HV_CLOCK_FILE "/etc/sysconfig/clock"

/* ================= configuration file, device filter, file access ================= */
#define HV_CONFIG_DIR "/etc/havrest/cli/"
// The directory ends with a slash, so the two strings are simply joined: 17 + 9 characters and the
// NUL take 27 of the 64 bytes in the path field.
#define HV_CONFIG_NAME "hvcli.ini"

typedef struct HV_CONFIG_FILE HV_CONFIG_FILE;
// gotoSection comes first, since the key functions look only inside the current section. The
// positions are offsets into the open stream, so they become stale when the file's content shifts,
// which is why the section is remembered by name too.
struct HV_CONFIG_FILE {
  HV_LOCK* lock; /* "HvApiConfigFile" */
  char path[64];
  // Untyped so that this header does not need stdio.h; cast it to FILE* and test for null before
  // use.
  void* stream;    /* FILE*, null without a stream */
  long sectionPos; /* just after the current section's header line */
  long linePos;    /* the line being examined */
  int (*gotoSection)(HV_CONFIG_FILE* self, const char* key, const char* id);
  int (*getKeyInt)(HV_CONFIG_FILE* self, const char* name, uint32_t* value);
  int (*setKeyInt)(HV_CONFIG_FILE* self, const char* name, uint32_t value);
  // size is the whole room in buffer, so a text value and its NUL both have to fit into it.
  int (*getKeyStr)(HV_CONFIG_FILE* self, const char* name, char* buffer, uint32_t size);
  void (*destructor)(HV_CONFIG_FILE* self);
  char section[256]; /* the current section, found again by name */
};
HV_EXPORT HV_CONFIG_FILE* ConfigFileClass(void);

typedef struct HV_GLOBAL_SETTING HV_GLOBAL_SETTING;
// With type 1 a controller must be listed to pass, so an empty list lets nothing through; with
// type 2 an empty list stops nothing. The counts say how many of the 16 slots in each array are
// valid.
struct HV_GLOBAL_SETTING {
  uint32_t type; /* 0 no filter, 1 pass only listed, 2 pass all but listed */
  uint8_t vendorCount;
  uint8_t deviceCount;
  uint16_t vendors[16];
  uint16_t devices[16];
  int (*pass)(HV_GLOBAL_SETTING* self, uint16_t vendor, uint32_t device);
  void (*destructor)(HV_GLOBAL_SETTING** self);
};
HV_EXPORT HV_GLOBAL_SETTING* GlobalSettingClass(void);
// value has 32 bits but the list entries only 16, so an id above 65535 has no entry that could
// hold it.
HV_EXPORT int isInList(uint32_t count, uint32_t value, const uint16_t* list);
HV_EXPORT void inter_MapRateWhenInit(uint8_t flag, uint8_t* out, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
HV_EXPORT int64_t APIGetFileLen(int fd);
HV_EXPORT int64_t APIFileSeek(int fd, int64_t offset, int whence);
// The number of bytes read comes back through count, apart from the result, so a short read can be
// told from a failed one.
HV_EXPORT int APIReadFromFile(int fd, void* buffer, uint32_t length, int64_t* count);

/* ================= adapter-level API ================= */
HV_EXPORT HV_STATUS HV_Adapter_GetConfig(uint8_t adapter, uint8_t* count, void* config64);
// A number at the end of a buffer's name is the size in bytes the caller must provide: 64 here, 16
// for value16, 128 for sensor128. The parameters are untyped, so a smaller buffer is not noticed
// by the compiler.
HV_EXPORT HV_STATUS HV_Adapter_SetConfig(uint8_t adapter, void* config64);
HV_EXPORT HV_STATUS HV_BBU_GetInfo(uint8_t adapter, void* bbuInfo);
HV_EXPORT HV_STATUS HV_BBU_SetThreshold(uint8_t adapter, uint8_t a, uint16_t b, uint16_t c);
HV_EXPORT HV_STATUS HV_BBU_ChangePower(uint8_t adapter, uint8_t a);
HV_EXPORT HV_STATUS HV_BBU_SetStatus(uint8_t adapter, uint8_t a);
HV_EXPORT HV_STATUS HV_AdapterMute(uint8_t adapter);
HV_EXPORT HV_STATUS HV_Adapter_Read_Register(uint8_t adapter, uint8_t a, uint32_t address, void* value16);
HV_EXPORT HV_STATUS HV_Adapter_Write_Register(uint8_t adapter, uint8_t a, uint32_t address, void* value16);
HV_EXPORT HV_STATUS HV_Adapter_Get_OEM_Data(uint8_t adapter, void* oemData);
HV_EXPORT HV_STATUS HV_Adapter_Set_OEM_Data(uint8_t adapter, void* oemData);
HV_EXPORT HV_STATUS HV_Adapter_Get_SensorData(uint8_t adapter, void* sensor128);
HV_EXPORT HV_STATUS HV_Adapter_Get_OEM_Info(uint8_t adapter, void* oemInfo);
/* lists: _RequestHeader followed by the entries */
HV_EXPORT HV_STATUS HV_BLK_GetInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_BLK_GetHDBlock(uint8_t adapter, void* list);
HV_EXPORT void inter_MapBlockInfo(void* blockInfo);
// The read argument chooses the direction, so dbgData is filled by the call in one case and must
// be filled by the caller in the other. HV_DBG_LDWR works the same way for a virtual disk.
HV_EXPORT HV_STATUS HV_DBG_PDWR(uint8_t adapter, uint16_t disk, uint8_t read, void* dbgData);
HV_EXPORT HV_STATUS HV_DBG_Map(uint8_t adapter, void* buffer56);
HV_EXPORT HV_STATUS HV_DBG_LDWR(uint8_t adapter, uint16_t vd, uint8_t read, void* dbgData);
HV_EXPORT HV_STATUS HV_DBG_RCT(uint8_t adapter, uint16_t disk, uint8_t type, void* header16);
HV_EXPORT HV_STATUS HV_DBG_ErrorInjection(uint8_t adapter, uint16_t disk, uint8_t type, void* buffer);

/* ================= disk state reads ================= */
HV_EXPORT HV_STATUS HV_PD_GetHDInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_GetHDInfo_Ext(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_GetConfig(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_GetHDRaidStatus(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_AES_GetPortConfig(uint8_t adapter, void* list);
// The caller provides the header and room for every entry asked for: four _LD_Info records need 16
// + 4 x 312 = 1264 bytes.
HV_EXPORT HV_STATUS HV_LD_GetInfo(uint8_t adapter, void* list);

/* ================= pass-through and SSD ================= */
HV_EXPORT HV_STATUS HV_PassThrough_Common(uint8_t adapter, void* record);
// The record comes before the disk id here, and after it in HV_PassThrough_SCSI.
HV_EXPORT HV_STATUS HV_PassThrough_ATA(uint8_t adapter, void* pataRegs, uint16_t disk);
HV_EXPORT HV_STATUS HV_PassThrough_SCSI(uint8_t adapter, uint16_t disk, void* passThroughCmd);
// Runs the three phases declared below in the order command, data, status, and holds a lock over
// the whole dialogue so that another caller's phases cannot come in between.
HV_EXPORT HV_STATUS HV_SSD_Diagnostic(uint8_t adapter, uint16_t disk, uint8_t command, uint8_t protocol,
                                      uint32_t argument, uint16_t count, void* data, uint8_t* done);
/* The dialogue's phases, as HV_SSD_Diagnostic runs them (without its lock):
 * command (23 when its request fails, 4 without memory), data (skipped for
 * protocol 7; 24) and status (25; 26 busy, 27 failed; done set to 1 when the
 * device reports the dialogue done). */
HV_EXPORT HV_STATUS commandPhase(uint8_t adapter, uint16_t disk, uint8_t command, uint32_t argument, uint16_t count);
// Called directly, the phases have no lock around them, so the caller must keep other dialogues
// with the disk away until the status phase is through.
HV_EXPORT HV_STATUS dataPhase(uint8_t adapter, uint16_t disk, uint8_t protocol, uint16_t count, void* data);
// The only promise for done is that 1 is stored on completion, so set it to 0 before the call.
HV_EXPORT HV_STATUS statusPhase(uint8_t adapter, uint16_t disk, uint8_t* done);
HV_EXPORT HV_STATUS HV_SSD_SmartReadData(uint8_t adapter, uint16_t disk, void* buffer532);
HV_EXPORT HV_STATUS HV_Download_SSD_Microcode(uint8_t adapter, uint16_t disk);

/* ================= disk encryption ================= */
/* Records pass through unchanged: entry information 20 bytes, link 40 bytes
 * (byte 0 the port), port setting 8 bytes (byte 0 the port), entry 72 bytes
 * (key or password material: never stored or logged by the library). */
HV_EXPORT int isMemberDisk(uint8_t adapter, uint8_t port);
HV_EXPORT HV_STATUS HV_AES_GetEntryInfo(uint8_t adapter, void* entryInfo20);
HV_EXPORT HV_STATUS HV_AES_SetLink(uint8_t adapter, void* link40);
// The port alone is enough, as it is also what byte 0 of a link record names.
HV_EXPORT HV_STATUS HV_AES_ClearLink(uint8_t adapter, uint8_t port);
HV_EXPORT HV_STATUS HV_AES_SetPortConfig(uint8_t adapter, void* portSetting8);
HV_EXPORT HV_STATUS HV_AES_GetEntryConfig(uint8_t adapter, void* list);
// The buffer belongs to the caller and holds key or password material. The library keeps no copy,
// so wiping the buffer after the call is left to the caller; the same goes for the three calls
// below that take it.
HV_EXPORT HV_STATUS HV_AES_SetEntryConfig(uint8_t adapter, void* entry72);
HV_EXPORT HV_STATUS HV_AES_VerifyKey(uint8_t adapter, void* entry72);
HV_EXPORT HV_STATUS HV_AES_ChangePwd(uint8_t adapter, void* entry72);
// The disk id is a single byte here, while the disk calls above take 16 bits, so an id above 255
// would be cut.
HV_EXPORT HV_STATUS HV_AES_ForcePDOnline(uint8_t adapter, void* entry72, uint8_t disk, uint8_t flag);
HV_EXPORT HV_STATUS HV_AES_OnlyGetPortInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_AES_OnlyGetEntryInfo(uint8_t adapter, void* list);

/* ================= SSD tiering and OS device links ================= */
typedef struct _VD_HDD_Link {
  uint16_t vd;        /* 0 */
  uint16_t hdd;       /* 2 */
  uint8_t adapter[4]; /* 4-7: the adapter's */
} _VD_HDD_Link;
// This record is declared after the packing was switched off. It keeps its layout only because its
// members leave no holes (2 + 2 + 4), and this check guards that.
HV_STATIC_ASSERT(sizeof(_VD_HDD_Link) == 8, "_VD_HDD_Link is 8 bytes");

// The six unused bytes are real members, not padding, and place the path at byte 8 under any
// packing.
typedef struct _Device_Link_Row {
  // Test for 0xFFFF before using the row, since a row without a disk still takes its place in the
  // array.
  uint16_t id;       /* 0: adapter disk id, 0xFFFF none */
  uint8_t unused[6]; /* 2-7 */
  char path[128];    /* 8: OS device path, NUL-terminated */
} _Device_Link_Row;
HV_STATIC_ASSERT(sizeof(_Device_Link_Row) == 136, "_Device_Link_Row is 136 bytes");

/* segment 24 bytes, file-system entry 16, entries-table information 40,
 * free size 16: the adapter's records, passed through */
HV_EXPORT HV_STATUS HV_Tandrium_AddSegment(uint8_t adapter, void* segment24);
HV_EXPORT HV_STATUS HV_Tandrium_GetSegment(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_Tandrium_RemoveSegments(uint8_t adapter, uint16_t id);
HV_EXPORT HV_STATUS HV_VDHDD_AddLink(uint8_t adapter, void* link);
HV_EXPORT HV_STATUS HV_VDHDD_GetLink(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_Tandr_GetFreeSize(uint8_t adapter, void* freeSize16);
HV_EXPORT HV_STATUS HV_Tandrium_AddFSEntries(uint8_t adapter, uint16_t table, void* list, uint8_t kind);
HV_EXPORT HV_STATUS HV_Tandrium_GetEntriesTableInfo(uint8_t adapter, uint16_t table, void* info40);
HV_EXPORT HV_STATUS HV_Tandrium_RemoveEntriesTable(uint8_t adapter, uint16_t table);
/* rows: count _Device_Link_Row records */
HV_EXPORT HV_STATUS HV_Tandr_GetVDMagic(uint8_t adapter, uint16_t count, void* rows);
// The caller allocates count x 136 bytes, for example 544 for four rows; the untyped pointer hides
// a mismatch.
HV_EXPORT HV_STATUS HV_Tandr_GetHDMagic(uint8_t adapter, uint16_t count, void* rows);
HV_EXPORT HV_STATUS HV_Tandr_GetVDLink(uint8_t adapter, uint16_t count, void* rows);
HV_EXPORT HV_STATUS HV_Tandr_GetHDLink(uint8_t adapter, uint16_t count, void* rows);
// Takes exactly one row and therefore has no count, unlike the four calls above.
HV_EXPORT HV_STATUS HV_Tandr_GetLinkInfo(uint8_t adapter, void* row);

/* ================= PHY requests and array-device locate ================= */
HV_EXPORT HV_STATUS HV_PHY_Test(uint8_t adapter, uint8_t phy, uint8_t selector);
HV_EXPORT HV_STATUS HV_PHY_Status(uint8_t adapter, uint8_t phy, uint8_t selector, void* status24);
HV_EXPORT HV_STATUS HV_PHY_Config(uint8_t adapter, uint8_t phy);
HV_EXPORT HV_STATUS HV_PHY_SetConfig(uint8_t adapter, uint8_t phy, uint8_t kind, void* config8);
HV_EXPORT HV_STATUS HV_PHY_GetConfig(uint8_t adapter, uint8_t phy, uint8_t kind, void* config8);
HV_EXPORT HV_STATUS HV_LocateArrayDevice(uint8_t a, uint16_t b, uint8_t c);

/* ================= enclosure management ================= */
typedef struct HV_ENC_PAGE HV_ENC_PAGE;
// The buffer grows through increase. Fetch the address again with getPage afterwards, as a larger
// buffer may lie elsewhere.
struct HV_ENC_PAGE {
  // The length goes in low byte first: 0x1234 gives 0x34 in byte 2 and 0x12 in byte 3. Only 16 of
  // its 32 bits have a place there.
  uint8_t* buffer; /* bytes 0-3: page code, 0, allocated length (low, second-lowest byte) */
  uint8_t code;
  uint32_t length; /* allocated length */
  uint8_t* (*getPage)(HV_ENC_PAGE* self);
  HV_STATUS (*increase)(HV_ENC_PAGE* self, uint32_t more);
  uint32_t (*getDataLength)(HV_ENC_PAGE* self);
  void (*destructor)(HV_ENC_PAGE* self);
};

typedef struct HV_ENC_CMD HV_ENC_CMD;
struct HV_ENC_CMD {
  uint8_t adapter;
  // Shared with other commands, so destroying one command has to leave the manager alone.
  HV_DEVICE_HANDLE_MANAGEMENT* manager; /* the shared enclosure handle manager */
  HV_STATUS (*get)(HV_ENC_CMD* self, uint8_t device, HV_ENC_PAGE* page);
  HV_STATUS (*set)(HV_ENC_CMD* self, uint8_t device, HV_ENC_PAGE* page);
  void (*destructor)(HV_ENC_CMD* self);
};

typedef struct HV_ENC_AGENT HV_ENC_AGENT;
// Keeps the SES pages of one enclosure device and the command that moves them. Page code 2, the
// status page, lies in slot 1 and code 5, the thresholds, in slot 4. Code 0 would index before the
// array, so check for 1-5 first.
struct HV_ENC_AGENT {
  HV_ENC_PAGE* pages[5]; /* SES page codes 1-5 (slot = code - 1) */
  HV_ENC_CMD* command;   /* owned by the agent */
  uint16_t device;
  uint8_t supported[5];
  uint8_t cacheValid;
  // Hands out the address of a page the agent holds, so the caller must not free it or use it
  // after the agent is gone.
  HV_STATUS (*getConfigPage)(HV_ENC_AGENT* self, uint8_t** page);
  HV_STATUS (*getStatusPage)(HV_ENC_AGENT* self, uint8_t** page);
  // Takes no page: what is sent is the agent's own copy. Call getStatusPage first and change that
  // page in place.
  HV_STATUS (*setStatusPage)(HV_ENC_AGENT* self);
  HV_STATUS (*getThreasholdPage)(HV_ENC_AGENT* self, uint8_t** page);
  HV_STATUS (*setThreasholdPage)(HV_ENC_AGENT* self);
  void (*prepareCache)(HV_ENC_AGENT* self);
  void (*releaseCache)(HV_ENC_AGENT* self);
  void (*destructor)(HV_ENC_AGENT* self);
};

HV_EXPORT HV_STATUS HV_ENC_GetEnclosureInfo(uint8_t adapter);
HV_EXPORT HV_STATUS HV_ENC_GetElementInfo(uint8_t adapter, uint16_t element);
HV_EXPORT HV_STATUS HV_ENC_GetElementConfig(uint8_t adapter, uint16_t element);
HV_EXPORT HV_ENC_PAGE* HVEnclosurePageClass(uint8_t code, uint32_t length);
// The agent takes over the command given to it. Do not destroy the command separately, and do not
// give the same one to two agents.
HV_EXPORT HV_ENC_AGENT* HVEnclosureAgentClass(HV_ENC_CMD* command, uint16_t device);
HV_EXPORT HV_ENC_CMD* HVEncDriverCMD(uint8_t adapter);
HV_EXPORT int HVEnclosureAgent_isSupport(HV_ENC_AGENT* agent, uint8_t code);
HV_EXPORT HV_STATUS HVEnclosureAgent_createPage(HV_ENC_AGENT* agent, uint8_t code);
// Adds an adapter to the set that encFunctionManagement_getEnc searches, so it has to run before
// agents are asked for. encFunctionManagement_destructor ends the use of all of them.
HV_EXPORT void encFunctionManagement_addAdapter(HV_ADAPTER* adapter);
HV_EXPORT HV_ENC_AGENT* encFunctionManagement_getEnc(uint8_t adapter, uint16_t device);
HV_EXPORT void encFunctionManagement_freeEncCache(void);
HV_EXPORT void encFunctionManagement_destructor(void);
// The length goes along with the page because the page is untyped and counts read from it must not
// lead past its end.
HV_EXPORT uint32_t inner_GETHeadFromConfigurationPage(const void* page, uint32_t length);

/* ================= events ================= */
#define HV_EVENT_ADAPTERS 9
#define HV_EVENT_REPLY_SIZE 388u
#define HV_EVENT_CACHE_SIZE 4100u
/* Longest spare-use message text, terminating NUL included. */
#define HV_EVENT_MSG_MAX 1024u

typedef struct HV_EVENT_MODULE HV_EVENT_MODULE;
// A reader thread fills the cache every 5 seconds and take hands rows out of it, so the two meet
// in the cache and have to hold cacheLock there. readIndex is this module's own place in the
// cache.
struct HV_EVENT_MODULE {
  uint8_t adapter;       /* adapter number: the object is looked up for every read */
  HV_MEMORY* cache;      /* 4100-byte _Event_Cache */
  HV_API_THREAD* thread; /* reader, every 5 s */
  uint8_t reply[HV_EVENT_REPLY_SIZE];
  // Room for 31 characters and the NUL, here and in threadName.
  char cacheName[32];
  char threadName[32];
  uint8_t active;
  uint16_t readIndex;
  HV_STATUS (*take)(HV_EVENT_MODULE* self, uint8_t count, uint8_t* got, void* rows);
  void (*destroy)(HV_EVENT_MODULE* self);
  void (*immediately)(HV_EVENT_MODULE* self);
  void* cacheLock; /* the cache's mutex */
};

HV_EXPORT HV_STATUS HV_EVT_GetEvent(uint8_t adapter, uint8_t count, uint8_t* got, void* rows);
HV_EXPORT HV_STATUS HV_EVT_FlushEvent(uint8_t adapter);
// Precedes EventManagement_getEvent, and EventManagement_destructor closes the sequence. Modules
// must not be used after that, since their reader threads and caches go with them.
HV_EXPORT void EventManagement_Init(void);
HV_EXPORT HV_EVENT_MODULE* EventManagement_getEvent(uint8_t adapter);
HV_EXPORT void EventManagement_destructor(void);
// startAtWrite selects the write position as the starting place, so events already in the cache
// are not handed out again.
HV_EXPORT HV_EVENT_MODULE* EventFunctionModuleClassByID(uint8_t adapter, uint8_t startAtWrite);
HV_EXPORT void readEvent(HV_EVENT_MODULE* module);
HV_EXPORT HV_STATUS EventFunctionShare_getEvent(HV_EVENT_MODULE* module, uint8_t count, uint8_t* got, void* rows);
HV_EXPORT void EventFunctionModule_destructor(HV_EVENT_MODULE* module);
HV_EXPORT void EventFunctionModule_immediately(HV_EVENT_MODULE* module);
// Has the signature of take, as the default destructor below has that of destroy, so a module can
// be given these two and still be called in the usual way.
HV_EXPORT HV_STATUS EventFunctionShare_default_getEvent(HV_EVENT_MODULE* module, uint8_t count, uint8_t* got,
                                                        void* rows);
HV_EXPORT void EventFunctionModule_defaut_destructor(HV_EVENT_MODULE* module);
HV_EXPORT void fireTrigger(HV_EVENT_MODULE* module);
HV_EXPORT HV_STATUS HV_Spare_GetCurrentInfo(uint8_t adapter, void* spareInfo);
/* rows: _EventMessage_Row, 208 bytes each; at most count - 1 rows are filled */
HV_EXPORT HV_STATUS HV_EVT_GetEventMessage(uint8_t adapter, uint8_t count, uint8_t* got, void* rows);
/* eventRow: one 64-byte _Event_Row; text: 64 bytes; message: 128 bytes */
HV_EXPORT void fill_event_time(const void* eventRow, char* text);
HV_EXPORT void fill_event_message(const void* eventRow, char* message);
// Takes a 64-byte event row. Texts are fetched later by key through
// Additional_EventManagement_pickupMsg, which needs a 1024-byte buffer; the 128 bytes that are
// enough for fill_event_message are too few there.
HV_EXPORT void Additional_EventManagement_add(uint8_t adapter, const void* eventRow);
/* text: room for HV_EVENT_MSG_MAX bytes */
HV_EXPORT void Additional_EventManagement_pickupMsg(uint8_t adapter, uint32_t key, char* text);
HV_EXPORT void Additional_EventManagement_destructor(void);

/* ================= firmware flash ================= */
typedef struct HV_FLASH_MODULE HV_FLASH_MODULE;
// An image arrives piece by piece over many flash calls, and the region, the chunk counter and the
// staging level are carried from one call to the next. Pieces must therefore come in order, and
// two images for one adapter must not be mixed.
struct HV_FLASH_MODULE {
  uint8_t adapter;      /* adapter number */
  HV_FILE_HANDLE* scsi; /* SPC-4: SCSI handle over the adapter's device */
  uint8_t detail[24];   /* SPC-4: the cached _HV_Buffer_Detail */
  uint8_t regionIndex;  /* 255 until the first call */
  uint16_t chunkCounter;
  // Bytes waiting in staging, so it can never go above the 4096 allocated there.
  uint32_t fill; /* staging fill level */
  uint32_t chunkSize;
  uint8_t* staging; /* 4096 bytes, made once */
  uint8_t started;  /* the descriptor was read */
  // Holds one of the two inter_Flash_Bin functions, which share this signature. The SCSI handle
  // and the cached detail matter only to the SPC-4 one.
  HV_STATUS (*flash)(HV_FLASH_MODULE* self, uint8_t type, uint8_t index, void* piece);
  void (*destroy)(HV_FLASH_MODULE* self);
};
HV_EXPORT HV_STATUS HV_Flash_Bin(uint8_t adapter, uint8_t type, uint8_t index, void* piece);
HV_EXPORT HV_STATUS HV_Flash_Erase(uint8_t adapter, uint8_t eraseType);
HV_EXPORT HV_STATUS HV_Flash_Byte(uint8_t adapter, uint8_t direction, void* flashByte);
HV_EXPORT HV_STATUS HV_Flash_NVSRAM(uint8_t adapter, uint8_t direction, void* nvsram);
HV_EXPORT HV_STATUS HV_Flash_PreData(uint8_t adapter, void* preData);
// Reads an image file by path and needs no adapter, like HV_Flash_GetHeaderInfo, which splits its
// answer over three pointers instead of one 16-byte record.
HV_EXPORT HV_STATUS HV_Flash_GetHeaderInfo2(const char* path, void* imageInfo16);
HV_EXPORT HV_STATUS HV_Flash_GetHeaderInfo(const char* path, uint8_t* type, void* version8, uint16_t* id);
/* length: documented as not used */
HV_EXPORT HV_STATUS HV_Flash_GetVersion(const void* image, uint32_t length, uint8_t kind, uint16_t version[4],
                                        uint16_t* id);
HV_EXPORT int HV_Flash_HeadCheck(const void* trailer, uint8_t type);
// The version pointer must lead to four 16-bit values, 8 bytes in all; the bound in the parameter
// is not enforced.
HV_EXPORT HV_STATUS interGetFirmwareVersion(const void* trailer, uint16_t version[4], uint16_t* id, uint8_t type);
HV_EXPORT HV_STATUS inter_Flash_Bin_Self(HV_FLASH_MODULE* m, uint8_t type, uint8_t index, void* piece);
HV_EXPORT HV_STATUS inter_Flash_Bin_SPC4(HV_FLASH_MODULE* m, uint8_t type, uint8_t index, void* piece);
HV_EXPORT void FlashSelf_destructor(HV_FLASH_MODULE* m);
HV_EXPORT void FlashSPC4_destructor(HV_FLASH_MODULE* m);
// Set-up order: this call, then FlashFunctionMNT_addAdapter for each adapter, and only then
// FlashFunctionMNT_getFlash. FlashFunctionMNT_destructor comes last.
HV_EXPORT void FlashFunction_Init(void);
HV_EXPORT void FlashFunctionMNT_addAdapter(HV_ADAPTER* adapter);
HV_EXPORT HV_FLASH_MODULE* FlashFunctionMNT_getFlash(uint8_t adapter);
HV_EXPORT void FlashFunctionMNT_destructor(void);

/* ================= OS boot-disk guard and OS device lists ================= */
#define HV_DISKS_DIR "/dev/disks"
HV_EXPORT HV_STATUS HV_DiskHasOS(uint8_t adapter, uint8_t kind, uint8_t count, const uint16_t* ids);
// Has to run before the checks below, with OSCheckManagement_finally as its counterpart.
HV_EXPORT void OSCheckManagement_init(void);
HV_EXPORT void OSCheckManagement_finally(void);
// count is a byte, so at most 255 ids go into one call; a longer list has to be split.
HV_EXPORT HV_STATUS OSCheckManagement_checkVD(uint8_t adapter, uint8_t count, const uint16_t* ids);
HV_EXPORT HV_STATUS OSCheckManagement_checkHD(uint8_t adapter, uint8_t count, const uint16_t* ids);
HV_EXPORT HV_STATUS inter_OSCheckManagement_checkFreeHD(uint8_t adapter, uint16_t id);
HV_EXPORT HV_STATUS inter_OSCheckManagement_checkMemberHD(uint8_t adapter, uint16_t id);
HV_EXPORT int inter_isFreeDisk(uint8_t adapter, uint16_t id);
// raw receives the text and rawSize is its full room, so pass the size of the array and not the
// length expected.
HV_EXPORT uint8_t get_serial_num_of_SATA_SAS_disk(int fd, char* raw, uint32_t rawSize);
HV_EXPORT void DeviceListMNT_addAdapter(HV_ADAPTER* adapter);
HV_EXPORT void DeviceListMNT_HDChange(uint8_t adapter);
HV_EXPORT void DeviceListMNT_VDChange(uint8_t adapter);
/* entries: room for 32 entries of 132 bytes (u16 disk id, 128-character path, NUL) */
HV_EXPORT HV_STATUS DeviceListMNT_getHDDeviceMaps(HV_ADAPTER* adapter, void* entries, uint8_t* count);
// No size is passed, so the caller must always provide all 32 entries, 32 x 132 = 4224 bytes. An
// entry is 2 + 128 + 1 bytes, rounded up to 132, and differs from the 136-byte _Device_Link_Row,
// so entries cannot be copied over as rows.
HV_EXPORT HV_STATUS DeviceListMNT_getVDDeviceMaps(HV_ADAPTER* adapter, void* entries, uint8_t* count);
HV_EXPORT void DeviceListMNT_destructor(void);

/* ================= byte-order converters ================= */
// clang-format off
#define HV_SWAP_LIST(X) \
  X(SWAP_VERSION_INFO) \
  X(SWAP_VERSION_INFO_CIM) \
  X(SWAP_ADAPTER_INFO) \
  X(SWAP_ADAPTER_OEM_DATA) \
  X(SWAP_ADAPTER_SENSOR_DATA) \
  X(SWAP_ADAPTER_REGISTER_VALUE) \
  X(SWAP_BBU_INFO) \
  X(SWAP_REQUESTHEADER) \
  X(SWAP_INFO_REQUEST) \
  X(SWAP_LINKENDPOINT) \
  X(SWAP_LINK_ENTITY) \
  X(SWAP_HD_INFO) \
  X(SWAP_HD_RAID_STATUS) \
  X(SWAP_BLOCK_INFO) \
  X(SWAP_HD_BLOCK_INFO) \
  X(SWAP_HD_FREESPACEINFO) \
  X(SWAP_HD_BGA_STATUS) \
  X(SWAP_HD_CONFIG) \
  X(SWAP_LD_INFO) \
  X(SWAP_DBG_DATA) \
  X(SWAP_LD_STATUS) \
  X(SWAP_CREATE_LD_PARAM) \
  X(SWAP_LD_CONFIG) \
  X(SWAP_CREATEORMODIFY_DG_PARAM) \
  X(SWAP_CREATEORMODIFY_VD_PARAM) \
  X(SWAP_CREATE_PACKAGEVD_PARAM) \
  X(SWAP_REBUILD_PARAM) \
  X(SWAP_DG_INFO) \
  X(SWAP_DG_CONFIG) \
  X(SWAP_HD_MBR_INFO) \
  X(SWAP_VD_HDD_LINK) \
  X(SWAP_DRIVEREVENT) \
  X(SWAP_HV_FLASH_PER_DATA) \
  X(SWAP_HV_Flash_Byte) \
  X(SWAP_DBG_NVSRAM) \
  X(SWAP_FLASH_DRIVERDATA) \
  X(SWAP_HV_BUFFER_DETAIL) \
  X(SWAP_ADAPTER_OEM_INFO) \
  X(SWAP_PD_OEM_DATA) \
  X(SWAP_EXP_INFO) \
  X(SWAP_PM_INFO) \
  X(SWAP_HD_SMART_STATUS) \
  X(SWAP_RCT_RECORD) \
  X(SWAP_PASS_THROUGH_CMD) \
  X(SWAP_PATA_REGS) \
  X(SWAP_CROSS_VD_INFO) \
  X(sWAP_VD_OEMDATA) \
  X(SWAP_ENCLOSURE_INFO)
// clang-format on

#define HV_DECLARE_SWAP(name) HV_EXPORT void name(void* record);
// Expands the list into one declaration per name: X(SWAP_LD_INFO) becomes an exported void
// SWAP_LD_INFO(void* record). Hosts bind these by name, so odd spellings such as sWAP_VD_OEMDATA
// must stay. The converters work in place, so a second call on the same record would turn its
// fields back; convert each record once.
HV_SWAP_LIST(HV_DECLARE_SWAP)
#undef HV_DECLARE_SWAP

#ifdef __cplusplus
}
#endif

#endif /* HVRAID_H */
