// DNS settings: fields of the 333-byte DNS group. No setter applies the
// 64-character limit; the server setters keep the low 8 bits of each dotted
// number instead of refusing numbers above 255.
#include "accessors/dns.h"

#include "accessors/field_engine.h"
#include "accessors/field_lists.h"

#include <cstdio>
#include <cstring>
#include <iterator>

const char szDnsPrimaryServerAddress[32] = "192.168.0.5";
const char szDnsSecondaryServerAddress[32] = "192.168.0.5";
const char szDnsDomainNameFromDhcp[32] = "0";
const char szDnsDomainName[32] = "MYDOMAIN";

namespace {

constexpr AccGroup kDns =
    accGroup("DNS", 333, accSlot<&KivIpmi::getKivDnsDdnsGroup>, accSlot<&KivIpmi::setKivDnsDdnsGroup>);

constexpr AccField server(uint16_t offset, uint16_t mask, const char* reference) {
  AccField f = accIpv4(kDns, offset, mask).textLimit(32);
  f.reference = reference;
  return f;
}

constexpr AccField kFromDhcp = accFlag(kDns, 0, 0x01);
constexpr AccField kServer1 = server(1, 0x02, szDnsPrimaryServerAddress);
constexpr AccField kServer2 = server(5, 0x04, szDnsSecondaryServerAddress);
constexpr AccField kEnabled = accFlag(kDns, 9, 0x08);
constexpr AccField kKivName = accText(kDns, 10, 1, 64, 0x10, ACCESSOR_TEXT_TOO_LONG, 65);
constexpr AccField kDomainFromDhcp = accFlag(kDns, 75, 0x20);
constexpr AccField kDomainFromDhcpByte = accNumber(kDns, 75, 1, 0x20, ACC_CONV_U8, nullptr).bufferAtLeast(6);
constexpr AccField kDomainName =
    accText(kDns, 76, 1, 255, 0x40, ACCESSOR_BAD_ARGUMENT, 9).noFitStatus(ACCESSOR_BUFFER_TOO_SMALL);

// The server text as the engine's address reading takes it: four numbers
// read with "%u.%u.%u.%u", each cut to 8 bits, anything behind ignored.
// Fewer than four numbers give 14; too long a text is the engine's 2.
AccessorStatus setServer(const AccField& f, const char* value, AccSite site) {
  if (!value || std::strlen(value) >= f.maxText) return AccSet(f, 0, value, site);
  unsigned a, b, c, d;
  if (std::sscanf(value, "%u.%u.%u.%u", &a, &b, &c, &d) != 4) {
    AccTraceAssert(site);
    return ACCESSOR_FORMAT_FAILED;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", a & 0xFF, b & 0xFF, c & 0xFF, d & 0xFF);
  return AccSet(f, 0, text, site);
}

const AccField* const kDnsList[] = {
    &kFromDhcp, &kServer1, &kServer2, &kEnabled, &kKivName, &kDomainFromDhcp, &kDomainFromDhcpByte, &kDomainName};

}  // namespace

const AccFieldList accDnsFields = {0x06, kDnsList, std::size(kDnsList)};

ACC_GETTER(DnsEnabled, kEnabled)
ACC_SETTER(DnsEnable, kEnabled)
ACC_GETTER(DnsFromDhcp, kFromDhcp)
ACC_SETTER(DnsEnableDhcp, kFromDhcp)
ACC_GETTER(DnsGetPrimaryServerAddress, kServer1)
AccessorStatus DnsSetPrimaryServerAddress(const char* value) { return setServer(kServer1, value, ACC_SITE); }
ACC_GETTER(DnsGetSecondaryServerAddress, kServer2)
AccessorStatus DnsSetSecondaryServerAddress(const char* value) { return setServer(kServer2, value, ACC_SITE); }
ACC_GETTER(DnsGetKivName, kKivName)
ACC_SETTER(DnsSetKivName, kKivName)
ACC_SETTER(DnsDomainNameEnableDhcp, kDomainFromDhcp)
ACC_GETTER(DnsGetDomainName, kDomainName)
ACC_SETTER(DnsSetDomainName, kDomainName)

AccessorStatus DnsDomainNameFromDhcp(char* buffer, uint16_t length) {
  if (!buffer || length < kDomainFromDhcpByte.minLength)
    return AccGet(kDomainFromDhcpByte, 0, buffer, length, ACC_SITE);
  // The default goes in first: a failed read leaves "0".
  AccPutText(buffer, length, szDnsDomainNameFromDhcp, std::strlen(szDnsDomainNameFromDhcp), ACCESSOR_BAD_ARGUMENT);
  char text[8];
  AccessorStatus rc = AccGet(kDomainFromDhcpByte, 0, text, sizeof text, ACC_SITE);
  if (rc) return rc;
  return AccPutText(buffer, length, std::strcmp(text, "0") != 0 ? "1" : "0", 1, ACCESSOR_BAD_ARGUMENT);
}
