// Providers of the certificate, public SSH key, CSR and CSR data classes.
#ifndef KIVADM_OBJECTS_PROVIDER_CERT_PROVIDERS_H
#define KIVADM_OBJECTS_PROVIDER_CERT_PROVIDERS_H

#include "objects/omprovider.h"

enum : uint32_t {
  ME_CERT_VALUE_SIZE = 1025,   // one method argument value
  ME_CERT_WORK_SIZE = 65536,   // the controller's certificate text
  ME_CERT_FIELD_SIZE = 64,     // one field of the view (63 characters)
  ME_PKSSH_WORK_SIZE = 1025,   // one public key
  ME_CSR_STATUS_OUTPUT = 32,   // GetStatus and Download need this much output
  ME_CSR_MESSAGE_OUTPUT = 64,  // GetStatusMessage needs this much
  ME_CSR_DATA_PATH_SIZE = 256,
};

// OEM_ORVO_Certificate
CIM_STATUS MeCertInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                              uint32_t outputSize, char* output, uint32_t* methodStatus);
// The certificate view: the controller's text (split at '/' and line ends)
// appended to output as labelled lines (headers) or bare values. 0, or 504
// when the view does not fit (only whole lines written, text terminated).
CIM_STATUS MeCertFormatView(const char* controllerText, bool headers, char* output, uint32_t outputSize);

// OEM_ORVO_PKSSH
CIM_STATUS MePKSSHInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                               uint32_t outputSize, char* output, uint32_t* methodStatus);
// The value of the pair named name runs to the end of the text: 0 found,
// 1 malformed text, 3 value longer than size - 1, 4 not found or empty text.
uint32_t MePkSshNvPairListGetLongValue(const char* arguments, const char* name, uint32_t size, char* buffer);

// OEM_ORVO_CSR
CIM_STATUS MeCsrInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                             uint32_t outputSize, char* output, uint32_t* methodStatus);
CIM_STATUS MeCsrPropertyValidate(ProviderRecord* record, const char* className, const char* property, const char* value,
                                 const ProviderPropertyRow* table);

// OEM_ORVO_CSRData (key "cfgKivSecCsrIndex", sets 1 and 2)
CIM_STATUS MeCsrDataPropertyValidate(ProviderRecord* record, const char* className, const char* property,
                                     const char* value, const ProviderPropertyRow* table);
CIM_STATUS MeCsrDataGetId(const char* path, uint8_t* index);
CIM_STATUS MeCSRDataGetProperty(ProviderRecord* record, const char* path, const char* property, uint16_t size,
                                char* buffer);
CIM_STATUS MeCSRDataSetProperty(ProviderRecord* record, const char* path, const char* property, const char* value);
CIM_STATUS MeCsrDataInvokeMethod(ProviderRecord* record, const char* path, const char* method, const char* arguments,
                                 uint32_t outputSize, char* output, uint32_t* methodStatus);

#endif
