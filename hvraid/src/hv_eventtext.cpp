// Event message texts: the table of texts by class and code (data), the
// arguments each text takes, a bounded formatter of our own, the time text
// and HV_EVT_GetEventMessage.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "internal.h"

namespace {

using hv::EventText;

// Arguments, one letter per conversion: d dev, n object name (class 1), a
// adapter, s seq, c code, k class, 0-3 p0-p3, L low byte of p0, S serial text.
const EventText kFixed[] = {
    {0, 0, "SMART has been enabled", ""},
    {0, 1, "SMART has been disabled", ""},
    {0, 2, "Buzzer has been enabled", ""},
    {0, 3, "Buzzer has been disabled", ""},
    {0, 4, "Auto-rebuild has been enabled", ""},
    {0, 5, "Auto-rebuild has been disabled", ""},
    {0, 6, "Media patrol rate has been changed", ""},
    {0, 7, "Copy back has been enabled", ""},
    {0, 8, "Copy back has been disabled", ""},
    {0, 9, "Adapter %d is detected, serial number not available", "d"},
    {0, 10, "Battery backup unit found an ECC error", ""},
    {0, 11, "Auto dirty data flushed %d/%d", "10"},
    {0, 12, "Auto starts flush dirty data", ""},
    {0, 13, "Auto finish flush dirty data", ""},
    {0, 14, "Page data has an ECC error and can not be flushed", ""},
    {0, 15, "Adapter %d run as non-cache mode, cause: lacks enough memory", "d"},
    {0, 16, "Adapter %d has been removed", "d"},
    {0, 17, "Adapter %d is detected", "d"},
    {0, 65535, "Event(s) lost. Current seqNum %d, last seqNum %d", "s2"},

    {1, 0, "%s %d is offline", "nd"},
    {1, 1, "%s %d is online", "nd"},
    {1, 2, "%s %d is created", "nd"},
    {1, 3, "%s %d is deleted", "nd"},
    {1, 4, "%s %d is degraded", "nd"},
    {1, 5, "Virtual Disk %d lost a redundancy disk", "d"},
    {1, 6, "Cache mode on %s %d has been changed", "nd"},
    {1, 7, "Synchronization on %s %d succeeded", "nd"},
    {1, 8, "Synchronization on %s %d failed ", "nd"},
    {1, 9, "virtual disk %d has been imported into disk array %d", "d0"},
    {1, 100, "Consistency check/fix on virtual disk %d found inconsistent LBA 0x%x", "d1"},

    {2, 0, "Physical disk %d is unplugged", "d"},
    {2, 1, "Physical disk %d is plugged in", "d"},
    {2, 2, "Physical disk %d is set down", "d"},
    {2, 3, "Request to physical disk %d is timed out", "d"},
    {2, 4, "Physical disk %d read write error.", "d"},
    {2, 5, "Physical disk %d  S.M.A.R.T started", "d"},
    {2, 6, "Physical disk %d error being fixed", "d"},
    {2, 9, "Physical disk %d has been assigned as spare drive", "d"},
    {2, 10, "Physical disk %d has been unset as spare drive", "d"},
    {2, 11, "SMART has over threshold on physical disk %d", "d"},
    {2, 12, "SMART polling failed on physical disk %d", "d"},
    {2, 13, "Bad block table on physical disk %d is 80%% full", "d"},
    {2, 14, "Bad block table on physical disk %d is full", "d"},
    {2, 15, "Bad block reassigned on physical disk %d", "d"},
    {2, 16, "Cache mode of physical disk %d has been changed", "d"},
    {2, 17, "Media Patrol on physical disk %d started", "d"},
    {2, 19, "Media Patrol on physical disk %d paused", "d"},
    {2, 20, "Media Patrol on physical disk %d resumed", "d"},
    {2, 21, "Media Patrol on physical disk %d aborted", "d"},
    {2, 22, "Media Patrol on physical disk %d completed", "d"},
    {2, 23, "Media Patrol on physical disk %d is %d%% done", "d0"},
    {2, 24, "Media Patrol on physical disk %d failed", "d"},
    {2, 25, "Media Patrol on physical disk %d is auto paused", "d"},
    {2, 26, "Media Patrol on physical disk %d is auto resumed", "d"},
    {2, 36, "Command [0x%x] on physical disk %d failed. Sense key=0x%x, ASC=0x%x, ASCQ=0x%x", "0d123"},
    {2, 37, "Bad Sector is detected on disk %d at LBA 0x%x%08x, count=%d, flag=0x%08x.", "d0123"},
    {2, 38, "Bad Sector is fixed on disk %d at LBA 0x%x%08x, count=%d, flag=0x%08x.", "d0123"},
    {2, 54, "Physical disk %d has been set as free disk", "d"},
    {2, 55, "Physical disk %d offline caused by plain disk on AES enabled port", "d"},
    {2, 56, "Physical disk %d offline caused by crypto disk on AES disable port", "d"},
    {2, 57, "Physical disk %d offline caused by cipher is mismatch between disk and port", "d"},
    {2, 59, "Spare disk information changed", ""},

    {4, 0, "Expander %d is plugged in", "d"},
    {4, 1, "Expander %d is unplugged", "d"},

    {9, 0, "Battery present", ""},
    {9, 1, "Battery not present", ""},
    {9, 2, "New battery detecte", ""},
    {9, 3, "Battery needs to be replaced", ""},
    {9, 4, "Battery has been replaced", ""},
    {9, 5, "Battery is removed", ""},
    {9, 6, "Battery relearn started", ""},
    {9, 7, "Battery relearn in progress", ""},
    {9, 8, "Battery relearn completed", ""},
    {9, 9, "Battery relearn timed out", ""},
    {9, 10, "Battery relearn pending: Battery is under charge", ""},
    {9, 11, "Battery relearn postponed", ""},
    {9, 12, "Battery relearn will start in 4 days", ""},
    {9, 13, "Battery relearn will start in 2 days", ""},
    {9, 14, "Battery relearn will start in 1 day", ""},
    {9, 15, "Battery relearn will start in 5 hours", ""},
    {9, 16, "Battery is discharging", ""},
    {9, 17, "Battery started charging", ""},
    {9, 18, "Battery completed charging", ""},
    {9, 19, "Battery/charger problems detected", ""},
    {9, 20, "Battery capacity is below threshold", ""},
    {9, 21, "Battery capacity is above threshold", ""},
    {9, 22, "Battery temperature is low", ""},
    {9, 23, "Battery temperature back to normal", ""},
    {9, 24, "Battery temperature is high", ""},
    {9, 25, "Battery voltage is low", ""},
    {9, 26, "Battery voltage back to normal", ""},
    {9, 27, "Battery voltage is high", ""},
    {9, 28, "Battery status is abnormal, VDs with auto-cache are now in write through mode", ""},
    {9, 29, "Battery status back to normal, VDs with auto-cache are now in write back mode", ""},
    {9, 30, "Battery stop charging", ""},
    {9, 31, "Battery stop discharging", ""},
    {9, 32, "Battery change charge threshold", ""},
    {9, 33, "Battery change voltage warning threshold", ""},
    {9, 34, "Battery change temperature warning threshold", ""},

    {10, 1, "Flash Erase Failed", ""},
    {10, 3, "Flash Recover Failed", ""},
    {10, 15, "Normal flash write operation failed", ""},
    {10, 16, "Normal flash write operation failed", ""},
    {10, 17, "Update image succeeded", ""},
    {10, 18, "Backup image succeeded", ""},
    {10, 19, "Update image failed", ""},
    {10, 20, "Backup image failed", ""},
    {10, 21, "Image generation invalid", ""},
    {10, 22, "Dual Images generation both invalid", ""},
    {10, 23, "Image Header corrupted (Signature invalid)", ""},
    {10, 24, "Image Data in Flash is invalid", ""},
    {10, 25, "Image Data and Header are all invalid", ""},

    {12, 1, "Background activity rate changed to %d%%", "0"},
    {12, 5, "Multi-bit ECC error: count = %d, address = 0x%X, module ID = %d", "012"},
    {12, 6, "Single-bit ECC error: count = %d", "0"},
    {12, 7, "Shutdown command received from host", ""},
    {12, 16, "Physical disk missing from virtual disk %d configuration at boot", "d"},
    {12, 17, "Virtual disk %d missing drives and went offline at boot", "d"},
    {12, 18, "Virtual disk %d missing at boot", "d"},
    {12, 19, "Previous configuration completely missing at boot", ""},
    {12, 20, "Physical disk %d too small to be used for auto-rebuild", "d"},
    {12, 21, "Physical disk %d too small to be used for copy back", "d"},
    {12, 22, "Synchronization rate has been changed to %d%%", "0"},
    {12, 23, "Initialization rate has been changed to %d%%", "0"},
    {12, 24, "Rebuild rate has been changed to %d%%", "0"},
    {12, 25, "Migration rate has been changed to %d%%", "0"},
    {12, 26, "Copyback rate has been changed to %d%%", "0"},
    {12, 27, "Media patrol rate has been changed to %d%%", "0"},
    {12, 28, "Adapter buzzer set to mute", ""},

    {13, 0, "Array %d is created", "d"},
    {13, 1, "Array %d is deleted", "d"},

    {15, 0, "Temperature check pass", ""},
    {15, 1, "Adapter is high temperature", ""},
    {15, 2, "Adapter is critical temperature, immediate action requested", ""},
    {15, 3, "Fan check pass", ""},
    {15, 4, "Defective fan %d found", "d"},
    {15, 5, "Absent fan %d found", "d"},
    {15, 6, "Adapter %d power supply alert", "a"},
    {15, 7, "Adapter %d power supply is optimal", "a"},
    {15, 8, "Adapter %d mute is pressed", "a"},
    {15, 9, "Adapter %d identification is pressed", "a"},
    {15, 10, "Adapter %d identification is on", "a"},
    {15, 11, "Adapter %d identification is off", "a"},
    {15, 12, "Adapter %d intrusion is opened", "a"},
    {15, 13, "Adapter %d intrusion is closed", "a"},
};

// Class 1, codes 20-99: an activity (tens) and a state (units).
const struct {
  // Front half of the message, with its own conversions; a suffix from kStates is glued on, so
  // "Consistency check on %s %d" becomes "Consistency check on %s %d started".
  const char* text;
  // Letters for the conversions in text alone. The percent suffix brings one more conversion, and
  // the table builder adds its letter.
  const char* args;
  // True for the two activities whose auto paused and auto resumed texts drop the word "is".
  bool initialization;  // the 50 and 60 activities
} kActivities[8] = {
    {"Consistency check on %s %d", "nd", false},
    {"Consistency fix on %s %d", "nd", false},
    {"Fast initialization on %s %d", "nd", false},
    {"Background initialization on virtual disk %d", "d", true},
    {"Foreground initialization on virtual disk %d", "d", true},
    {"Rebuild disk on virtual disk %d", "d", false},
    {"Migration on virtual disk %d", "d", false},
    {"Copy back on virtual disk %d", "d", false},
};
// Indexed by the units digit of the code. The null at 1 means that 21, 31 and so on up to 91 have
// no text, so every user of this array has to keep that index out. Entry 6 holds a conversion of
// its own and needs an extra argument letter.
const char* const kStates[10] = {" started",   nullptr,         " paused", " resumed",        " aborted",
                                 " completed", " is %d%% done", " failed", " is auto paused", " is auto resumed"};

// Used when a class is known but the code has no text; each format takes the code as its one
// argument. Classes 13 and 15 have no entry, so an unknown code there yields an empty text.
const std::map<uint16_t, const char*> kFallbacks = {
    {0, "Unknown adapter event code %d"},
    {1, "Unknown VD event code %d"},
    {2, "Unknown PD event code %d"},
    {3, "Unknown PM event class: code = %d"},
    {4, "Unknown expander event code %d"},
    {5, "Unknown MDD event class: code = %d"},
    {6, "Unknown BSL event class: code = %d"},
    {7, "Unknown SAS event class: code = %d"},
    {8, "Unknown Enclosure event class: code = %d"},
    {9, "Unknown battery event code %d"},
    {10, "Unknown Flash event class: code = %d"},
    {11, "Unknown Cache event class: code = %d"},
    {12, "Unknown miscellaneous event: code = %d"},
};

// Joins the fixed texts and the combined activity texts in one map. The key is the class in the
// upper 16 bits and the code in the lower 16, so class 2 code 59 is found under 0x2003B.
struct Table {
  std::map<uint32_t, EventText> byId;
  // The map entries for these codes point into these strings, so neither vector may grow past its
  // reserved size or lose an element while the table lives.
  std::vector<std::string> owned, ownedArgs;  // the built texts of class 1, codes 20-99
  Table() {
    for (const EventText& t : kFixed) byId[uint32_t(t.cls) << 16 | t.code] = t;
    // Room for all 8 x 10 combinations up front. A reallocation would move the string objects, and
    // the pointers already stored in byId, above all those to short strings such as "nd", could be
    // left dangling.
    owned.reserve(80);
    ownedArgs.reserve(80);
    for (int a = 0; a < 8; ++a)
      for (int u = 0; u < 10; ++u) {
        // No entry is made for this state, so a lookup of code 21, for example, finds nothing and
        // the caller moves on to the class 1 fallback.
        if (!kStates[u]) continue;
        std::string state = kStates[u];
        // The suffixes of states 8 and 9 are replaced for the two initialization activities: code
        // 58 reads "... auto paused" where code 28 reads "... is auto paused".
        if (kActivities[a].initialization && (u == 8 || u == 9)) state = u == 8 ? " auto paused" : " auto resumed";
        owned.push_back(std::string(kActivities[a].text) + state);
        // State 6 prints a percentage, taken from p0. Code 26 thus gets the letters "nd0" for its
        // %s, %d and second %d, while "%%" takes no letter.
        ownedArgs.push_back(std::string(kActivities[a].args) + (u == 6 ? "0" : ""));
        // The reverse of the split into tens and units: activity 3 with state 6 gives 20 + 30 + 6
        // = 56, background initialization in percent.
        uint16_t code = uint16_t(20 + 10 * a + u);
        byId[uint32_t(1) << 16 | code] = EventText{1, code, owned.back().c_str(), ownedArgs.back().c_str()};
      }
  }
};

// Built on the first call, which the language makes thread-safe for a local static, and
// deliberately not destroyed, so that pointers returned by eventText stay valid until the process
// ends.
const Table& table() {
  static const Table* t = new Table;
  return *t;
}

// One event row in host byte order, ready for render. The serial stays empty unless
// fill_event_message finds one in the row.
struct Fields {
  uint16_t cls, code, dev;
  uint8_t adapter;
  uint32_t seq, p[4];
  std::string name, serial;
};

// A printf-style format filled from the fields named by args, with only
// %d, %x, %X, %s and %% (flags and widths of digits): outside input never
// becomes a format.
std::string render(const char* fmt, const char* args, const Fields& f) {
  std::string out;
  // Walks the letters in step with the conversions: the first letter belongs to the first
  // conversion, whatever its kind.
  const char* a = args;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    // A literal percent sign takes no letter; taking one here would shift every later argument by
    // one place.
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    // The conversion is rebuilt from a percent sign and digits, so snprintf gets just one numeric
    // conversion at a time and the argument passed always fits it.
    std::string convText = "%";
    ++p;
    while (*p && (*p == '0' || (*p >= '1' && *p <= '9'))) convText += *p++;
    char conv = *p;
    // A format that ends inside a conversion drops the unfinished part; stepping on would run past
    // the terminator.
    if (!conv) break;
    // When the letters run out, which stays 0: a number then prints as 0 and %s prints the object
    // name.
    char which = a && *a ? *a++ : 0;
    char buf[64];
    // Text is appended whole and not scanned again, so a percent sign inside a serial number comes
    // out as it is. A width before s is ignored.
    if (conv == 's') {
      out += which == 'S' ? f.serial : f.name;
      continue;
    }
    uint32_t v = 0;
    switch (which) {
      case 'd':
        v = f.dev;
        break;
      case 'a':
        v = f.adapter;
        break;
      case 's':
        v = f.seq;
        break;
      case 'c':
        v = f.code;
        break;
      case 'k':
        v = f.cls;
        break;
      case 'L':
        // Only the low byte counts: p0 = 0x0105 prints as 5.
        v = f.p[0] & 0xFF;
        break;
      case '0':
      case '1':
      case '2':
      case '3':
        v = f.p[which - '0'];
        break;
      default:
        break;
    }
    // Anything other than d or X is printed as lower-case hex, so a letter such as s or n can't
    // reach snprintf.
    convText += conv == 'd' ? 'd' : conv == 'X' ? 'X' : 'x';
    // Decimal values print as signed: a field of 0xFFFFFFFF shows as -1. Hex keeps the unsigned
    // value.
    if (conv == 'd')
      std::snprintf(buf, sizeof buf, convText.c_str(), int32_t(v));
    else
      std::snprintf(buf, sizeof buf, convText.c_str(), v);
    out += buf;
  }
  return out;
}

// Reads the fixed part of the row, all little-endian: class at 0, code at 2, device at 8, adapter
// at 11, sequence at 12 and p0 to p3 from 16 to 31. The time at 4 is left to fill_event_time.
Fields fieldsOf(const uint8_t* row) {
  Fields f;
  f.cls = wire::getLe16(row);
  f.code = wire::getLe16(row + 2);
  f.dev = wire::getLe16(row + 8);
  f.adapter = row[11];
  f.seq = wire::getLe32(row + 12);
  for (int i = 0; i < 4; ++i) f.p[i] = wire::getLe32(row + 16 + 4 * i);
  // Chosen for every row, whatever its class; it shows only in texts whose letters include n.
  f.name = f.p[3] == 1 ? "Tandrium" : "Virtual Disk";
  return f;
}

}  // namespace

namespace hv {

size_t eventTextCount() { return table().byId.size(); }
size_t eventFallbackCount() { return kFallbacks.size(); }
// Returns a pointer into the shared table, which callers must not free, or null when the pair has
// no text. The special cases of fill_event_message are not known here.
const EventText* eventText(uint16_t cls, uint16_t code) {
  auto it = table().byId.find(uint32_t(cls) << 16 | code);
  return it == table().byId.end() ? nullptr : &it->second;
}

}  // namespace hv

extern "C" {

// The buffer must hold 128 bytes. With a null row or buffer nothing is written. The tests that
// depend on parameters come before the table lookup, because most of those codes also have a plain
// table text that would otherwise win.
void fill_event_message(const void* eventRow, char* message) {
  if (!eventRow || !message) return;
  const uint8_t* row = static_cast<const uint8_t*>(eventRow);
  Fields f = fieldsOf(row);
  // Capped at 30, so the bytes used end at offset 63 of the row even if the length byte says 200.
  uint8_t senseLen = row[32] < 30 ? row[32] : 30;
  std::string text;
  if (f.cls == 14 || f.cls >= 16) {
    text = render("WARNING: Unknown event class %d, code %d", "kc", f);
  } else if (f.cls == 0 && f.code == 9 && senseLen) {
    // The serial may fill its field without a terminator, so the length is the first zero byte or
    // senseLen, whichever comes first. With a length of 0 this branch is skipped and the table
    // text says that no serial is available.
    f.serial.assign(reinterpret_cast<const char*>(row + 34),
                    strnlen(reinterpret_cast<const char*>(row + 34), senseLen));
    text = render("Adapter %d with serial number %s is detected", "dS", f);
    // These bytes were the serial number; without the reset they would be printed again as hex
    // below.
    senseLen = 0;
  } else if (f.cls == 1 && f.p[3] == 1 && (f.code == 70 || (f.code >= 73 && f.code <= 79))) {
    // Reuses the state suffixes with the units digit as index: code 76 picks " is %d%% done" and
    // so needs the extra letter. Code 71 must stay excluded because its suffix is null; code 72
    // goes to the table.
    text = render((std::string("Initialization data on Tandrium %d") + kStates[f.code - 70]).c_str(),
                  f.code == 76 ? "d0" : "d", f);
  } else if (f.cls == 1 && f.code == 100 && f.p[0] != 0) {
    // The block address has 64 bits here, p0 high and p1 low. The low half is padded to eight
    // digits, so p0 = 1 and p1 = 0x2A print as 0x10000002a. With p0 = 0 the table text prints p1
    // alone.
    text = render("Consistency check/fix on virtual disk %d found inconsistent LBA 0x%x%08x", "d01", f);
  } else if (f.cls == 2 && f.code == 59 && f.p[0] != 0) {
    // With p0 = 0x0105 and p1 = 2 this reads "Spare disk 5 used by disk array 2". The test looks
    // at the whole of p0, so 0x0100 still comes here and names disk 0.
    text = render("Spare disk %d used by disk array %d", "L1", f);
  } else if (const EventText* t = hv::eventText(f.cls, f.code)) {
    text = render(t->text, t->args, f);
  } else if (auto fb = kFallbacks.find(f.cls); fb != kFallbacks.end()) {
    // For instance, class 2 with code 200 gives "Unknown PD event code 200".
    text = render(fb->second, "c", f);
  }
  // Just large enough for two digits, a space and the terminator.
  char hex[4];
  // Runs for every kind of text, also an empty one, unless the bytes were used as a serial number.
  for (uint8_t i = 0; i < senseLen; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", row[34 + i]);
    text += hex;
  }
  // Cut to 127 characters so that the copy below, which includes the terminator, stays within 128
  // bytes. A long message loses the end of its hex bytes first.
  if (text.size() > 127) text.resize(127);
  std::memcpy(message, text.c_str(), text.size() + 1);
}

// The buffer must hold 64 bytes; a null argument leaves it untouched.
void fill_event_time(const void* eventRow, char* text) {
  if (!eventRow || !text) return;
  const uint8_t* row = static_cast<const uint8_t*>(eventRow);
  // Seconds since the epoch, read as unsigned, so values from 0x80000000 up stay positive where
  // time_t has 64 bits.
  time_t t = time_t(wire::getLe32(row + 4));
  // Class 0 code 9, the adapter detection event, is shown in local time even when UTC is switched
  // on.
  bool always_local = wire::getLe16(row) == 0 && wire::getLe16(row + 2) == 9;
  struct tm tmv;
  if (UTCStatus == 1 && !always_local)
    ::gmtime_r(&t, &tmv);
  else
    ::localtime_r(&t, &tmv);
  // The layout is that of ctime without its newline: 0 in UTC gives "Thu Jan  1 00:00:00 1970" in
  // the C locale. When strftime returns 0 the buffer's contents are undefined, so it is made an
  // empty string.
  if (std::strftime(text, 64, "%a %b %e %H:%M:%S %Y", &tmv) == 0) text[0] = 0;
}

}  // extern "C"
