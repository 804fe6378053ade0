// SMTP server: the text at offset 10 of the miscellaneous group.
#include "accessors/smtp.h"

#include "accessors/groups.h"

namespace {

constexpr AccField kServer = accText(accMiscGroup, 10, 1, 255, 0x10, ACCESSOR_BAD_ARGUMENT, 257);

}  // namespace

ACC_GETTER(SmtpGetServerIpAddress, kServer)
ACC_SETTER(SmtpSetServerIpAddress, kServer)
