/* hvraid: the adapter's arrays and disks.
 *
 * Disk groups, virtual disks, quick create, physical-disk operations and
 * SMART data. Records are the host's, packed and little-endian; sizes go in
 * as MiB (stripes as KiB) and come back as KiB. Lists start with the 16-byte
 * _RequestHeader (type, start or id, asked count; the library fills the
 * returned count and the next index).
 */
#ifndef HVRAID_STORAGE_H
#define HVRAID_STORAGE_H

#include "hvraid.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- record sizes ---- */
#define HV_DG_PARAM_SIZE 432u         /* _CreateOrModify_DG_Param */
#define HV_VD_PARAM_SIZE 304u         /* _CreateOrModify_VD_Param */
/* The two create records lie back to back, 304 + 432 = 736 bytes, so the disk-group half starts at
   byte 304. The total is written out as a number, so a change to either half's size must be
   carried over here by hand. */
#define HV_PACKAGE_VD_PARAM_SIZE 736u /* _Create_PackageVD_Param: VD half, then DG half */
#define HV_REBUILD_PARAM_SIZE 328u    /* _Rebuild_Param */
/* List entries follow the 16-byte request header, so a buffer for n entries takes 16 + n * entry
   size; four disk groups need 16 + 4 * 688 = 2768 bytes. */
#define HV_DG_INFO_SIZE 688u          /* _DG_Info list entry */
#define HV_DG_CONFIG_SIZE 32u         /* _DG_Config */
#define HV_LD_PARAM_SIZE 296u         /* _Create_LD_Param */
#define HV_LD_STATUS_SIZE 8u          /* _LD_Status */
#define HV_LD_CONFIG_SIZE 24u         /* _LD_Config */
#define HV_CROSS_VD_INFO_SIZE 24u     /* _Cross_VD_Info */
#define HV_EXP_INFO_SIZE 132u         /* _Exp_Info */
#define HV_PM_INFO_SIZE 80u           /* _PM_Info */
#define HV_FREE_SPACE_SIZE 16u        /* _HD_FreeSpaceInfo */
#define HV_SMART_STATUS_SIZE 8u       /* _HD_SMART_Status */
#define HV_BGA_STATUS_SIZE 64u        /* _HD_BGA_Status */
#define HV_MBR_INFO_SIZE 392u         /* _HD_MBR_Info */
#define HV_RCT_RECORD_SIZE 16u        /* _RCT_Record */
/* SMART rows follow a 4-byte head instead of the 16-byte list header, so row i starts at 4 + i *
   48; row 2 is at byte 100. */
#define HV_SMART_ROW_SIZE 48u         /* _SMART_Attribute_Row */

/* ---- RAID level codes ---- */
enum {
  HV_RAID0 = 0x00,
  HV_RAID1 = 0x01,
  HV_RAID5 = 0x05,
  HV_RAID6 = 0x06,
  /* The hexadecimal digits spell the level, so RAID 10 is 0x10, which is 16 in decimal. Passing a
     plain decimal 10 selects HV_VD_KIND10 instead. */
  HV_RAID10 = 0x10,
  /* This code does not follow the digit pattern: the value is 0x11, not 0x1E. */
  HV_RAID1E = 0x11,
  HV_RAID50 = 0x50,
  HV_RAID60 = 0x60,
  /* In decimal this and the next two codes are 10, 11 and 12, which keeps them clear of the RAID
     codes above. */
  HV_VD_KIND10 = 0x0A,
  HV_VD_SAFE_MODE = 0x0B,
  HV_VD_KIND12 = 0x0C
};

/* ---- disk groups ---- */
HV_EXPORT HV_STATUS HV_CreateOrModify_DG(uint8_t adapter, void* dgParam, uint8_t flag);
/* Records are passed as void pointers, so the compiler accepts a buffer of the wrong kind or
   length. The caller has to match it to the size constants above. */
HV_EXPORT HV_STATUS HV_CreateOrModify_VD(uint8_t adapter, void* vdParam);
HV_EXPORT HV_STATUS HV_DG_GetInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_DG_Delete(uint8_t adapter, uint16_t group);
HV_EXPORT HV_STATUS HV_LD_DG_StartRebuild(uint8_t adapter, void* rebuildParam);
HV_EXPORT HV_STATUS HV_DG_StartMigration(uint8_t adapter, void* dgParam);
HV_EXPORT HV_STATUS HV_DG_BGAControl(uint8_t adapter, uint16_t group, uint8_t action);
HV_EXPORT HV_STATUS HV_DG_GetConfig(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_DG_SetConfig(uint8_t adapter, uint16_t group, void* dgConfig);

/* ---- checks and utilities ---- */
HV_EXPORT HV_STATUS inter_Check_RAID6_Param(uint8_t level, uint8_t subArrays, uint8_t parity, uint8_t disks,
                                            uint8_t adapter);
/* The ids array carries no length of its own, so count has to match it; as a uint8_t it covers at
   most 255 disks per call. */
HV_EXPORT HV_STATUS CheckUsabePdAndGetBlockSize(uint8_t adapter, uint8_t count, const uint16_t* ids,
                                                uint32_t* blockSize);
HV_EXPORT HV_STATUS inter_CHKDGVDMember(uint8_t adapter, uint16_t group);
HV_EXPORT int onlycharandnum(const char* name);
/* With C linkage this exports the plain symbol strlwr, a name some C libraries also define, so a
   program that brings its own may end up bound to a different one. */
HV_EXPORT char* strlwr(char* text);
/* The length bounds the source field at 255 bytes, but nothing describes the room in destination,
   so the caller has to provide enough. */
HV_EXPORT int trim(const char* field, uint8_t length, char* destination);
HV_EXPORT int getMajor(uint32_t* majors, uint32_t capacity);

/* ---- virtual disks ---- */
HV_EXPORT HV_STATUS HV_LD_GetTargetLDInfo(uint8_t adapter, uint16_t id, void* ldInfo);
HV_EXPORT HV_STATUS HV_LD_Delete(uint8_t adapter, uint16_t id, uint8_t initFirst);
HV_EXPORT HV_STATUS HV_LD_Create(uint8_t adapter, void* ldParam);
HV_EXPORT HV_STATUS HV_LD_GetMaxSize(uint8_t adapter, void* ldParam);
HV_EXPORT HV_STATUS HV_LD_PauseAll(uint8_t adapter);
HV_EXPORT HV_STATUS HV_Create_PackageVD(uint8_t adapter, void* packageParam);
HV_EXPORT HV_STATUS HV_PackageVD_Delete(uint8_t adapter, uint16_t id, uint8_t initFirst);
HV_EXPORT HV_STATUS HV_LD_GetStatus(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_LD_GetConfig(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_LD_SetConfig(uint8_t adapter, uint16_t id, void* ldConfig);
/* Both id and disk are uint16_t, so swapped arguments compile silently; the virtual disk comes
   first. */
HV_EXPORT HV_STATUS HV_LD_StartRebuild(uint8_t adapter, uint16_t id, uint16_t disk);
HV_EXPORT HV_STATUS HV_LD_StartConsistencyCheck(uint8_t adapter, uint16_t id, uint8_t mode);
HV_EXPORT HV_STATUS HV_LD_StartINIT(uint8_t adapter, uint16_t id, uint8_t mode);
HV_EXPORT HV_STATUS HV_LD_StartMigration(uint8_t adapter, void* ldParam);
HV_EXPORT HV_STATUS HV_LD_GetMigratedLdSize(uint8_t adapter, void* ldParam);
HV_EXPORT HV_STATUS HV_LD_BGAControl(uint8_t adapter, uint16_t id, uint8_t action);
HV_EXPORT HV_STATUS HV_LD_Import(uint8_t adapter, uint16_t id);
HV_EXPORT HV_STATUS HV_LD_Report(uint8_t adapter, uint16_t id);
HV_EXPORT HV_STATUS HV_LD_GetCrossInfo(uint8_t adapter, void* crossInfo);
HV_EXPORT HV_STATUS HV_VD_OEMData(uint8_t adapter, void* oemData);

/* ---- quick create ---- */
HV_EXPORT HV_STATUS HV_LD_DG_QuickCreate(uint8_t adapter, uint8_t redundant);
/* The result is a plain uint8_t and not an HV_STATUS, so it must not be tested against HV_OK. */
HV_EXPORT uint8_t GetRaidMode(uint8_t adapter, uint8_t redundant, uint32_t disks);
HV_EXPORT HV_STATUS HDisFreeDisk(uint8_t adapter, uint16_t disk, uint16_t* vd);

/* ---- physical disks ---- */
HV_EXPORT HV_STATUS HV_PD_GetExpanderInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_GetPMInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_GetFreeSpaceInfo(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_SetConfig(uint8_t adapter, uint16_t disk, void* hdConfig);
HV_EXPORT HV_STATUS HV_PD_GetSmartStatus(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_WipeHDMDD(uint8_t adapter, uint16_t disk, uint8_t flag);
HV_EXPORT HV_STATUS HV_PD_SetHDStatus(uint8_t adapter, uint16_t disk, uint8_t status);
HV_EXPORT HV_STATUS HV_PD_FreeHD2GlobalSpare(uint8_t adapter, uint16_t disk);
/* Disk comes before group, and as both are uint16_t the compiler cannot catch a swap. */
HV_EXPORT HV_STATUS HV_PD_FreeHD2DGSpare(uint8_t adapter, uint16_t disk, uint16_t group);
HV_EXPORT HV_STATUS HV_PD_Spare2FreeHD(uint8_t adapter, uint16_t disk);
HV_EXPORT HV_STATUS HV_PD_GetMBRInfo(uint8_t adapter, void* mbrInfo);
HV_EXPORT HV_STATUS HV_PD_RCT_GetCount(uint8_t adapter, uint16_t disk, uint32_t* count);
/* The count is in records, not bytes: at 16 bytes each, 100 records take 1600 bytes. It has the
   same width as the HV_PD_RCT_GetCount result, which can therefore be passed on without narrowing. */
HV_EXPORT HV_STATUS HV_PD_GetRCT(uint8_t adapter, uint16_t disk, void* records, uint32_t count);
HV_EXPORT HV_STATUS HV_PD_GetBGAStatus(uint8_t adapter, void* list);
HV_EXPORT HV_STATUS HV_PD_BGAControl(uint8_t adapter, uint16_t disk, uint8_t action);
HV_EXPORT HV_STATUS HV_PD_StartDataScrub(uint8_t adapter, uint16_t disk);
HV_EXPORT HV_STATUS HV_PD_StartMediaPatrol(uint8_t adapter, uint16_t disk);
HV_EXPORT HV_STATUS HV_PD_OEMData(uint8_t adapter, void* oemData);

/* ---- SMART data ---- */
/* out: 4-byte head (status byte, u16 row count at 2) and capacity rows of 48 bytes */
HV_EXPORT HV_STATUS HV_PD_GET_SMART_INFO(uint8_t adapter, uint16_t disk, uint8_t capacity, void* out);

#ifdef __cplusplus
}
#endif

#endif /* HVRAID_STORAGE_H */
