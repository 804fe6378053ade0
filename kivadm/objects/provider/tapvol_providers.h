// The SD card (OEM_ORVO_TapvolSD), SD partition (OEM_ORVO_TapvolPartition) and
// virtual media (OEM_ORVO_VirtualMedia) providers, and the Tapvol status rule
// that they and the SD and virtual media commands judge a card's status word
// with.
#ifndef KIVADM_OBJECTS_PROVIDER_TAPVOL_PROVIDERS_H
#define KIVADM_OBJECTS_PROVIDER_TAPVOL_PROVIDERS_H

#include "objects/config_file_mode.h"
#include "objects/omprovider.h"

enum : uint32_t {
  ME_TAPVOL_REPORTED = 1000,     // the status rule failed; its error line is printed
  ME_VIRTMED_LOCK_FAILED = 507,  // the virtual media lock was not taken
  ME_TAPVOL_PATH_SIZE = 256,
  ME_TAPVOL_VALUE_SIZE = 256,  // a method argument, a value of an Instance
  ME_TAPVOL_CHECK_SIZE = 256,
  ME_TAPVOL_REPLY_SIZE = 20,  // "Present=1,Enabled=0" and the other reply pairs
  ME_TAPVOL_CARD_STATUS_SIZE = 192,
  ME_TAPVOL_STATUS_ROW_SIZE = 256,
  ME_TAPVOL_STATUS_ALL_SIZE = 16 * 256,
  ME_TAPVOL_LIST_SIZE = 16 * 448,
  ME_TAPVOL_MAX_PARTITION = 16,
  ME_RIGHT_VIRTUAL_MEDIA = 0x40,
};

// The status rule's error lines are silenced in configuration file mode
// (file_flag, file_flag_getconfig).

// The Tapvol status rule. The word's low 16 bits are the card controller's
// status (0 and 2: no error), its high 16 bits the SD status (0 success, 26
// pending, which counts as success). Returns 0 on success, else failure; a
// failing code found in its table is printed as an error line, except while
// a configuration file is applied or written (file_flag, file_flag_getconfig).
// The providers pass 1000 as failure, the commands 2.
uint32_t TapvolStatusJudge(uint32_t statusWord, uint32_t failure);
// The table texts (null for a code in neither table or a success).
const char* TapvolCardControllerText(uint32_t code);
const char* TapvolSDStatusText(uint32_t code);

// The status word of the last SD card or partition write that configuration
// file mode answered with 0 although the card refused it (0 when none), and
// clears it: config -f can list that write as not applied.
uint32_t MeTapvolTakeFileModeRefusal(void);
// Traces a refused status word that file mode answers with 0 and keeps it.
void MeTapvolNoteFileModeRefusal(uint32_t statusWord);

CIM_STATUS MeTapvolSDGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                 char* buffer);
CIM_STATUS MeTapvolSDSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeTapvolSDInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                  uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeTapvolSDPropertyValidate(ProviderRecord* record, const char* className, const char* property,
                                      const char* value, const ProviderPropertyRow* table);

CIM_STATUS MeTapvolPartitionGroupId(const char* path, uint8_t* index);
CIM_STATUS MeTapvolPartitionGetInstance(ProviderRecord* record, const char* path, const char* filter,
                                        Instance* instance);
CIM_STATUS MeTapvolPartitionGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                        char* buffer);
CIM_STATUS MeTapvolPartitionSetProperty(ProviderRecord* record, const char* path, const char* property,
                                        const char* value);
CIM_STATUS MeTapvolPartitionInvokeMethod(ProviderRecord* record, const char* path, const char* method,
                                         const char* arguments, uint32_t outputSize, char* output,
                                         uint32_t* methodStatus);

CIM_STATUS MeVirtMedSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeVirtMedInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                 uint32_t outputSize, char* output, uint32_t* methodStatus);

#endif
