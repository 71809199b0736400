#include "settings/Settings.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>

#include "app/PrefFileItem.h"
#include "settings/FileExtensions.h"
#include "settings/PrefsInterlocks.h"
#include "settings/WebFolderRecords.h"
#include "text/Text.h"

namespace trimora {

void Settings::set(std::string_view name, Value value) {
  auto it = values_.find(name);
  if (it == values_.end())
    values_.emplace(std::string(name), std::move(value));
  else
    it->second = std::move(value);
}

bool Settings::has(std::string_view name) const { return values_.find(name) != values_.end(); }

const Settings::Value* Settings::find(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

namespace {

#ifdef NDEBUG
std::atomic<bool> knownNamesRequired{false};
#else
std::atomic<bool> knownNamesRequired{true};
#endif

void checkName(std::string_view name) {
  if (!knownNamesRequired.load(std::memory_order_relaxed) || SettingsTable::find(name)) return;
  std::fprintf(stderr, "trimora: a setting named \"%.*s\" was read; the settings table has none\n",
               static_cast<int>(name.size()), name.data());
  std::abort();
}

}  // namespace

void Settings::requireKnownNames(bool on) { knownNamesRequired = on; }

bool Settings::getBool(std::string_view name) const {
  checkName(name);
  const Value* v = find(name);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

long long Settings::getInt(std::string_view name) const {
  checkName(name);
  const Value* v = find(name);
  const long long* n = v ? std::get_if<long long>(v) : nullptr;
  return n ? *n : 0;
}

const std::string& Settings::getText(std::string_view name) const {
  checkName(name);
  static const std::string empty;
  const Value* v = find(name);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : empty;
}

const std::vector<std::string>& Settings::getList(std::string_view name) const {
  checkName(name);
  static const std::vector<std::string> empty;
  const Value* v = find(name);
  const auto* l = v ? std::get_if<std::vector<std::string>>(v) : nullptr;
  return l ? *l : empty;
}

// ------------------------------------------------------------------ the store

namespace {

bool readWord(Polarity polarity, std::string_view value) {
  if (polarity == Polarity::OnUnlessFalse) return !text::equalsCI(value, "false");
  return text::equalsCI(value, "true");
}

// The value stored for an option: its own section and key, then the older
// places while nothing (or an empty value) was found.
std::string readStored(const PrefFileItem& prefs, const SettingRow& row) {
  std::string value = prefs.readItem(row.section, row.prefKey());
  for (const PrefKey& older : row.fallbacks) {
    if (!value.empty()) break;
    value = prefs.readItem(older.section, older.key);
  }
  return value;
}

// The leading decimal number of a text (blanks before it skipped, a fraction
// cut off), as the stored numbers have always been read.
std::optional<long long> leadingNumber(std::string_view v) {
  std::size_t i = 0;
  while (i < v.size() && v[i] == ' ') ++i;
  long long n = 0;
  const char* first = v.data() + i;
  const char* last = v.data() + v.size();
  if (first < last && *first == '+') ++first;
  auto [ptr, ec] = std::from_chars(first, last, n);
  if (ec != std::errc() || ptr == first) return std::nullopt;
  return n;
}

int thisYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

void writeOption(PrefFileItem& prefs, const SettingRow& row, const Settings& s) {
  switch (row.kind) {
    case SettingKind::Bool:
      prefs.writeItemBoolean(row.section, row.prefKey(), s.getBool(row.name));
      break;
    case SettingKind::Int:
    case SettingKind::Choice:
      prefs.writeItemString(row.section, row.prefKey(), std::to_string(s.getInt(row.name)));
      break;
    default:
      prefs.writeItemString(row.section, row.prefKey(), s.getText(row.name));
  }
}

const SettingRow& rowOf(std::string_view name) {
  const SettingRow* row = SettingsTable::find(name);
  if (!row) throw std::logic_error("unknown setting " + std::string(name));
  return *row;
}

}  // namespace

Settings::Value Settings::defaultValue(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Bool: return row.defaultBool();
    case SettingKind::Int:
    case SettingKind::Choice: return row.defaultNumber;
    case SettingKind::Text:
    case SettingKind::Date: return std::string(row.defaultText);
    case SettingKind::List:
      if (row.storage == SettingStorage::ExtensionList) return FileExtensions::defaults();
      return std::vector<std::string>{};
  }
  return false;
}

Settings Settings::defaults() {
  Settings s;
  for (const SettingRow& row : SettingsTable::rows()) s.set(row.name, defaultValue(row));
  return s;
}

void Settings::setRadio(std::string_view name) {
  const SettingRow& row = rowOf(name);
  for (const SettingRow* member : SettingsTable::radioGroup(row.radioGroup))
    set(member->name, member->name == name);
}

void Settings::applyInterlocks() {
  for (const PrefsInterlocks::Lock& lock : PrefsInterlocks::locks())
    if (lock.offWhenLocked && getBool(lock.master) != lock.freeWhen) set(lock.control, false);
}

void Settings::followCompressionLevel() {
  const auto levels = SettingsTable::radioGroup("PNGLevel");
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (getBool(levels[i]->name)) set("PNGcompressionLevel", static_cast<long long>(i));
}

void Settings::SetDefaultOptions() {
  // All 24 options, the two attribute options included: a web folder
  // without a record must not inherit them from the one shown before.
  for (const SettingRow& row : SettingsTable::rows())
    if (row.storage == SettingStorage::OptionsRecord) set(row.name, defaultValue(row));
}

void Settings::AllDefaults() {
  for (std::string_view name : {"CaseSensitive", "NestedFolders", "ApplyOnlyToOptimizing"})
    set(name, defaultValue(rowOf(name)));
  SetDefaultOptions();
}

void Settings::load(PrefFileItem& prefs) {
  for (const SettingRow& row : SettingsTable::rows()) {
    if (row.storage == SettingStorage::ExtensionList) {
      if (auto rows = FileExtensions::load(prefs)) set(row.name, std::move(*rows));
      continue;
    }
    if (row.storage != SettingStorage::Global && row.storage != SettingStorage::OwnKey) continue;

    if (row.name == "DirectConnect") {
      // The older key is read first; "false" in either means no permanent
      // connection, and then no update check at start-up either.
      bool off = text::equalsCI(prefs.readItem(SettingsTable::kOlderDirectConnect.section,
                                               SettingsTable::kOlderDirectConnect.key),
                                "false");
      if (!off) off = text::equalsCI(prefs.readItem(row.section, row.prefKey()), "false");
      set(row.name, !off);
      if (off) set("CheckUpdate", false);
      continue;
    }

    const std::string value = readStored(prefs, row);
    switch (row.kind) {
      case SettingKind::Bool: {
        const bool on = readWord(row.polarity, value);
        if (row.isRadio() && on)
          setRadio(row.name);
        else
          set(row.name, on);
        break;
      }
      case SettingKind::Int: {
        // Empty, no number, or outside the slider's range: the default.
        auto n = leadingNumber(value);
        set(row.name, n && *n >= row.minimum && *n <= row.maximum ? *n : row.defaultNumber);
        break;
      }
      case SettingKind::Choice: {
        // An index beyond the rows (a file from another computer, or edited
        // by hand) selects the first row.
        auto n = leadingNumber(value).value_or(0);
        const auto rows = static_cast<long long>(row.rows.size());
        // The creator rows are the applications a computer has: an index
        // this one cannot show is kept as it was stored, so that the file
        // still holds it for the computer that wrote it.
        const bool keep = row.name == "CreatorTypeList" && n >= 0;
        set(row.name, keep || (n >= 0 && n < rows) ? n : 0);
        break;
      }
      default:
        // Nothing stored: the default, where the option has one.
        set(row.name, value.empty() ? std::string(row.defaultText) : value);
    }
  }

  // A radio group that loaded with no button on gets its default button.
  for (std::string_view group : {"FontSize", "PNGLevel"}) {
    const auto members = SettingsTable::radioGroup(group);
    bool any = false;
    for (const SettingRow* m : members) any = any || getBool(m->name);
    if (!any)
      for (const SettingRow* m : members)
        if (m->defaultBool()) setRadio(m->name);
  }
  followCompressionLevel();

  // The first load by this version resets the JPEG quality once.
  const auto& marker = SettingsTable::kFirstRunMarker;
  if (!text::equalsCI(prefs.readItem(marker.section, marker.key), "false")) {
    set("JPEGquality", SettingsTable::kDefaultJPEGquality);
    prefs.writeItemBoolean(marker.section, marker.key, false);
  }
}

void Settings::save(PrefFileItem& prefs, std::string_view webFolderName, std::string& prefStr,
                    std::string& pref3Str, int currentYear) {
  // The exclusion list ends with a line end, so that its last name is a
  // line like the others.
  std::string excluded = getText("ExcludedFolders");
  if (!excluded.empty() && excluded.back() != '\n' && excluded.back() != '\r') {
    excluded.push_back('\n');
    set("ExcludedFolders", std::move(excluded));
  }

  prefs.writeItemString(SettingsTable::kExtensionSection, SettingsTable::kExtensionKey,
                        FileExtensions::join(getList("FileExtensions")));

  const auto order = SettingsTable::saveOrder();
  for (std::size_t i = 0; i < 3; ++i) writeOption(prefs, rowOf(order[i]), *this);

  storeSettingsRecord(*this, webFolderName, prefStr, prefs);

  for (std::size_t i = 3; i < order.size(); ++i) {
    writeOption(prefs, rowOf(order[i]), *this);
    // A quality saved by this version is never reset by the first-run rule.
    if (order[i] == "JPEGquality") {
      const auto& marker = SettingsTable::kFirstRunMarker;
      prefs.writeItemBoolean(marker.section, marker.key, false);
    }
  }

  storeOptionsRecord(*this, webFolderName, pref3Str, prefs);

  writeOption(prefs, rowOf("HelpInfo"), *this);

  if (getText("DateYear").size() != 4) {
    set("DateYear", std::to_string(currentYear ? currentYear : thisYear()));
    set("DateDay", 0LL);
  }
}

void Settings::saveWindowOptions(PrefFileItem& prefs) const {
  writeOption(prefs, rowOf("DirectConnect"), *this);
  writeOption(prefs, rowOf("ShowAdvancedControls"), *this);
  writeOption(prefs, rowOf("UpdateServer"), *this);
  writeOption(prefs, rowOf("ConnectionTestSite1"), *this);
  writeOption(prefs, rowOf("ConnectionTestSite2"), *this);
}

}  // namespace trimora
