// CSR data accessors: group "cfgKivSecurityData", indexed, quoted values.
#include "accessors/csrdata.h"

#include "accessors/textcmd.h"

namespace {

// Ties each signing request field to a named object of one controller group and leaves the
// exchange to the text command functions. CSR_DATA_ROW generates a getter and a setter per field;
// both build their target here, then the getter goes to TextCommandRead and the setter through
// csrWrite.
TextCommandTarget csr(const char* object, uint32_t index) { return {"cfgKivSecurityData", object, true, index, true}; }

AccessorStatus csrWrite(const char* object, uint32_t index, const char* value) {
  // An empty text sends no command, so these setters cannot clear a value. A null is not treated
  // as empty and goes on to TextCommandWrite.
  if (value && value[0] == '\0') return ACCESSOR_SUCCESS;  // nothing to change
  return TextCommandWrite(csr(object, index), value);
}

}  // namespace

AccessorStatus CsrDataGetIndex(uint32_t index, char* out, uint16_t outLen) {
  return TextCommandIndexValue(index, out, outLen);
}

#define CSR_DATA_ROW(Name, object)                                              \
  AccessorStatus CsrDataGet##Name(uint32_t index, char* out, uint16_t outLen) { \
    return TextCommandRead(csr(object, index), out, outLen);                    \
  }                                                                             \
  AccessorStatus CsrDataSet##Name(uint32_t index, const char* value) { return csrWrite(object, index, value); }

CSR_DATA_ROW(KeySize, "cfgKivSecCsrKeySize")
CSR_DATA_ROW(CommonName, "cfgKivSecCsrCommonName")
CSR_DATA_ROW(OrgName, "cfgKivSecCsrOrganizationName")
CSR_DATA_ROW(OrgUnit, "cfgKivSecCsrOrganizationUnit")
CSR_DATA_ROW(Locality, "cfgKivSecCsrLocalityName")
CSR_DATA_ROW(StateName, "cfgKivSecCsrStateName")
CSR_DATA_ROW(CountryCode, "cfgKivSecCsrCountryCode")
CSR_DATA_ROW(EmailAddress, "cfgKivSecCsrEmailAddr")
#undef CSR_DATA_ROW
