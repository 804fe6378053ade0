// The checks a configuration file section gets as a whole before its keys are
// applied: the power cap's three views, which describe one cap, and the boot
// device, whose names and labels the controller decides.
#include "cli/configviews.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "accessors/power.h"
#include "kivcommon/kivadmprint.h"
#include "kivcommon/strlib.h"
#include "objects/omprovider.h"

namespace {

enum class CapUnit { Watts, Btu, Percent };

// The cap views (rows with a cap role) in the order of their exactness.
struct CapViewRow {
  const char* object;
  CapUnit unit;
};
struct CapRole {
  uint32_t role;
  CapUnit unit;
};
const CapRole kCapRoles[] = {
    {KIVADM_KEY_CAP_WATTS, CapUnit::Watts},
    {KIVADM_KEY_CAP_BTU, CapUnit::Btu},
    {KIVADM_KEY_CAP_PERCENT, CapUnit::Percent},
};
constexpr long kNoCap = 0xFFFF;

// The object of a group holding a role (null: none).
const char* roleObject(uint32_t role, const char* group = nullptr) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindRole(role, group);
  return row != nullptr ? row->objectName : nullptr;
}
constexpr size_t kLabelMax = 6;
constexpr unsigned long kSdNumber = 16;

// The decimal number a value begins with ("400 AC W" is 400): 1, or 0 for a
// value that does not begin with one.
int leadingNumber(const std::string& text, long* number) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  errno = 0;
  char* end = nullptr;
  long n = strtol(text.c_str(), &end, 10);
  if (errno != 0 || n > 0x7FFFFFFFL) return 0;
  *number = n;
  return 1;
}

struct CapView {
  const CapViewRow* row;
  IniKey* key;
  long number;
};

struct CapRange {
  long min, max;
};

// The number a view shows for a cap of `cap` watts; -1 when it shows none.
long shownFor(CapUnit unit, long cap, const CapRange& range) {
  if (unit == CapUnit::Watts) return cap;
  if (cap == kNoCap) return -1;
  if (unit == CapUnit::Btu) return Watt2Btu(static_cast<float>(cap));
  if (range.min < 0 || range.max < 0) return -1;
  return PowerCapPercentOf(static_cast<uint32_t>(cap), static_cast<uint32_t>(range.min),
                           static_cast<uint32_t>(range.max));
}

// The cap a view's number stands for.
long capOf(const CapView& view, const CapRange& range) {
  if (view.row->unit == CapUnit::Watts) return view.number;
  if (view.row->unit == CapUnit::Btu) return Btu2Watt(static_cast<float>(view.number));
  if (range.min < 0 || range.max < 0) return -1;
  const long double cap = PowerCapFromPercent(static_cast<unsigned long>(view.number), static_cast<uint32_t>(range.min),
                                              static_cast<uint32_t>(range.max));
  return cap > 0x7FFFFFFFL ? 0x7FFFFFFFL : static_cast<long>(cap);
}

bool agrees(const CapView& view, long cap, const CapRange& range) {
  return shownFor(view.row->unit, cap, range) == view.number;
}

// Whether the views other than `left` (none: every view) agree on the cap of
// the most exact of them; that cap in *cap.
bool othersAgree(const std::vector<CapView>& views, size_t left, const CapRange& range, long* cap) {
  bool first = true;
  for (size_t i = 0; i < views.size(); ++i) {
    if (i == left) continue;
    if (first) *cap = capOf(views[i], range);
    first = false;
    if (!agrees(views[i], *cap, range)) return false;
  }
  return !first;
}

// The value the controller reports for an object: its number, or -1.
long reportedNumber(KivadmExecutionContext* context, const char* group, const char* object) {
  std::string text;
  long n = 0;
  if (KivadmConfigReadValue(context, group, object, 0, &text) == 0 || leadingNumber(text, &n) == 0) return -1;
  return n;
}

bool writable(KivadmExecutionContext* context, const char* group, const char* object) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, object);
  return row != nullptr && !KivadmConfigRowMarked(context, row, KivadmAccessMark::ReadOnly);
}

uint32_t refuseView(KivadmExecutionContext* context, const char* group, IniKey* key) {
  KivadmConfigClearProgress();
  KivadmConfigReportInvalid(context, group, key);
  return KIVADM_INVALID_OBJECT;
}

}  // namespace

uint32_t KivadmConfigChooseCap(KivadmExecutionContext* context, IniSection* section, int validateOnly,
                               KivadmConfigCap* cap) {
  *cap = KivadmConfigCap{};
  const char* group = inifileGetSectionName(section);
  if (KivadmConfigFindRole(KIVADM_KEY_CAP_WATTS, group) == nullptr) return 0;
  CapViewRow capViews[3];
  for (size_t i = 0; i < 3; ++i) capViews[i] = {roleObject(kCapRoles[i].role, group), kCapRoles[i].unit};
  std::vector<CapView> views;
  for (const CapViewRow& row : capViews) {
    IniKey* key = inifileGetKeyByName(section, row.object);
    if (key == nullptr || !writable(context, group, row.object)) continue;
    cap->viewKeys.push_back(key);
    if (inifileGetKeyValue(key)[0] == '\0') continue;
    CapView view{&row, key, 0};
    if (leadingNumber(inifileGetKeyValue(key), &view.number) == 0) return refuseView(context, group, key);
    views.push_back(view);
  }
  if (views.empty()) {
    cap->viewKeys.clear();
    return 0;
  }
  const CapRange range{reportedNumber(context, group, roleObject(KIVADM_KEY_CAP_MIN, group)),
                       reportedNumber(context, group, roleObject(KIVADM_KEY_CAP_MAX, group))};
  const long held = reportedNumber(context, group, capViews[0].object);
  long chosen = 0;
  const CapView* by = &views[0];
  if (!othersAgree(views, views.size(), range, &chosen)) {
    size_t candidates = 0;
    for (size_t i = 0; i < views.size(); ++i) {
      long others = 0;
      if (!othersAgree(views, i, range, &others) || agrees(views[i], others, range)) continue;
      ++candidates;
      by = &views[i];
      chosen = capOf(views[i], range);
    }
    if (candidates != 1) {
      // The view that first leaves the most exact one's cap.
      long exact = capOf(views[0], range);
      for (const CapView& v : views) {
        if (!agrees(v, exact, range)) {
          by = &v;
          break;
        }
      }
      KivadmConfigClearProgress();
      KivadmConfigReportInvalid(context, group, by->key);
      std::string list;
      for (const CapView& v : views) {
        char part[160];
        snprintf(part, sizeof part, "%s%s Line [%d] %ld W", list.empty() ? "" : ", ", v.row->object,
                 inifileGetKeyLineNumber(v.key), capOf(v, range));
        list += part;
      }
      KivadmError("The power cap views give different caps: %s; nothing was applied.", list.c_str());
      return KIVADM_INVALID_OBJECT;
    }
  }
  cap->key = by->key;
  cap->watts = chosen;
  cap->write = chosen != held;
  // The range is the controller's now; no cap and the cap it holds pass.
  if (validateOnly && cap->write && chosen != kNoCap &&
      (range.min < 0 || range.max < 0 || chosen < range.min || chosen > range.max)) {
    KivadmConfigClearProgress();
    KivadmConfigReportInvalid(context, group, by->key);
    KivadmError("The power cap of %ld W is outside the range %ld - %ld W the controller reports.", chosen, range.min,
                range.max);
    return KIVADM_INVALID_OBJECT;
  }
  return 0;
}

const char* KivadmConfigCapWattsObject(void) { return roleObject(KIVADM_KEY_CAP_WATTS); }

uint32_t KivadmConfigCheckBootDevice(KivadmExecutionContext* context, const char* group, IniKey* key) {
  const KivadmConfigMappingEntry* row = KivadmConfigFindObject(group, inifileGetKeyName(key));
  if (row == nullptr || (row->roles & KIVADM_KEY_BOOT_DEVICE) == 0) return 0;
  const char* const bootDeviceObject = row->objectName;
  if (!writable(context, group, bootDeviceObject)) return 0;
  const char* value = inifileGetKeyValue(key);
  std::string held;
  if (KivadmConfigReadValue(context, group, bootDeviceObject, 0, &held) != 0 && StrEqualNoCase(held.c_str(), value)) {
    return 0;
  }
  if (StrIsNumeric(value) || StrIsHexValue(value)) {
    if (value[0] != '-' && StrToUINT32(value) <= kSdNumber) return 0;
    return refuseView(context, group, key);
  }
  // "SD" and the device names are the class's value list.
  const char* className = KivadmGetConfigGetClassName(group, bootDeviceObject);
  const char* property = KivadmGetConfigGetPropertyName(group, bootDeviceObject);
  const PropertyQualifier* names = context->clientInterface->GetPropertyQualifier(className, property, "Values");
  if (names != nullptr && names->value != nullptr) {
    std::string list = names->value;
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      if (StrEqualNoCase(list.substr(start, comma - start).c_str(), value)) return 0;
      start = comma + 1;
    }
  }
  // Otherwise a partition label the card carries.
  const KivadmConfigMappingEntry* labels = KivadmConfigFindRole(KIVADM_KEY_PARTITION_LABEL);
  if (value[0] != '\0' && strlen(value) <= kLabelMax && labels != nullptr) {
    const char* const partitionGroup = labels->groupName;
    const char* const partitionLabelObject = labels->objectName;
    const uint16_t partitions = KivadmObjTableGetMaxGroupIndex(partitionGroup);
    for (uint16_t i = 1; i <= partitions; ++i) {
      std::string label;
      if (KivadmConfigReadValue(context, partitionGroup, partitionLabelObject, i, &label) != 0 && label == value) {
        return 0;
      }
    }
  }
  return refuseView(context, group, key);
}
