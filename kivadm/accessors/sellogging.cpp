// The event log flags, read and written as controller text commands of the
// group "cfgLogging" with bare values; a setter sends only "0" or "1".
#include "accessors/alerting.h"

#include "accessors/output.h"
#include "accessors/textcmd.h"
#include "accessors/util.h"

namespace {

// Both flags use the same target settings and differ only in the object name.
TextCommandTarget logging(const char* object) { return {"cfgLogging", object, false, 0, false}; }
const char kEventFilter[] = "cfgLoggingSELOEMEventFilterEnable";
const char kCircular[] = "cfgLoggingSELCircularLogging";

// The value is checked before any command goes out, so a refused text changes nothing on the
// controller. The site comes from the public accessor, so a failure is reported for that accessor
// and not for this helper.
AccessorStatus setFlag(const char* object, const char* value, AccSite site) {
  if (!ValidateBooleanValue(value)) return AccFail(ACCESSOR_BAD_ARGUMENT, site);
  AccessorStatus rc = TextCommandWrite(logging(object), value);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

// The answer lands in the caller's buffer as TextCommandRead writes it, with no conversion to "0"
// or "1" here.
AccessorStatus getFlag(const char* object, char* buffer, uint16_t length, AccSite site) {
  AccessorStatus rc = TextCommandRead(logging(object), buffer, length);
  return rc ? AccFail(rc, site) : ACCESSOR_SUCCESS;
}

}  // namespace

// Getter and setter of a flag must name the same object constant, or a written value would not be
// the one read back.
AccessorStatus LoggingSELOEFEnabled(char* buffer, uint16_t length) {
  return getFlag(kEventFilter, buffer, length, ACC_SITE);
}
AccessorStatus LoggingSELOEFEnable(const char* value) { return setFlag(kEventFilter, value, ACC_SITE); }
AccessorStatus LoggingSELSLEnabled(char* buffer, uint16_t length) {
  return getFlag(kCircular, buffer, length, ACC_SITE);
}
AccessorStatus LoggingSELSLEnable(const char* value) { return setFlag(kCircular, value, ACC_SITE); }
