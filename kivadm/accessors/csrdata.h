// CSR data accessors (class "OEM_ORVO_CSRData", sets 1 and 2): the field
// values the controller puts into a certificate signing request, reached
// through controller text commands. An empty value leaves the controller's
// value as it is.
#pragma once

#include "accessors/accessor_status.h"

#include <cstdint>

// Indexed shapes as the KMS profile accessors (kmsprofile.h).

AccessorStatus CsrDataGetIndex(uint32_t index, char* out, uint16_t outLen);

#define CSR_DATA_ACCESSORS(Name)                                               \
  AccessorStatus CsrDataGet##Name(uint32_t index, char* out, uint16_t outLen); \
  AccessorStatus CsrDataSet##Name(uint32_t index, const char* value);
CSR_DATA_ACCESSORS(KeySize)
CSR_DATA_ACCESSORS(CommonName)
CSR_DATA_ACCESSORS(OrgName)
CSR_DATA_ACCESSORS(OrgUnit)
CSR_DATA_ACCESSORS(Locality)
CSR_DATA_ACCESSORS(StateName)
CSR_DATA_ACCESSORS(CountryCode)
CSR_DATA_ACCESSORS(EmailAddress)
#undef CSR_DATA_ACCESSORS
