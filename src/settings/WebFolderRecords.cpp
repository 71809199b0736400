/*
 * Moves the options of one web folder between the live Settings object and two delimited lists
 * kept in the preferences text. To apply, a folder's record is found by name, parsed and written
 * into Settings. To save, fromSettings reads Settings, format joins the fields, and
 * RecordList::replace puts the record into its list before the list is written out. The list
 * strings belong to the caller and are shared by these steps, so they have to be loaded before the
 * first store, or the store writes a list that lacks the older records.
 */
#include "settings/WebFolderRecords.h"

#include "app/PrefFileItem.h"
#include "settings/SettingsTable.h"
#include "text/Text.h"

namespace trimora {
namespace {

// The fields of a record; a record with k separators has k + 1 fields.
std::vector<std::string_view> fieldsOf(std::string_view record, char separator) {
  // What remains after the final separator is a field too, so even an empty record gives one empty
  // field and the parsers can read f[0] without a check. The views point into the record, which
  // has to outlive them.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t sep = record.find(separator, start);
    if (sep == std::string_view::npos) {
      fields.push_back(record.substr(start));
      return fields;
    }
    fields.push_back(record.substr(start, sep - start));
    start = sep + 1;
  }
}

// A stored word by the option's reading rule; a missing field is the
// option's default.
bool readBool(const std::vector<std::string_view>& fields, const SettingRow& row) {
  // recordField counts from 1, with the folder name as field 1, while the vector counts from 0:
  // field 3 is read from fields[2].
  const std::size_t i = static_cast<std::size_t>(row.recordField) - 1;
  if (i >= fields.size()) return row.defaultBool();
  // A present word that is neither "true" nor "false", even an empty one, falls to the side the
  // polarity names: "yes" reads as on under OnUnlessFalse and as off otherwise.
  if (row.polarity == Polarity::OnUnlessFalse) return !text::equalsCI(fields[i], "false");
  return text::equalsCI(fields[i], "true");
}

// These are the words readBool compares with, so a written value reads back the same under either
// polarity.
std::string_view word(bool on) { return on ? "true" : "false"; }

// Put back the brackets that PrefFileItem::readItem turned back: a stored
// value never holds one, so this gives the stored text byte for byte.
std::string asStored(std::string value) {
  if (value.find_first_of("[]") == std::string::npos) return value;
  // Neither replacement contains a bracket, so the second pass cannot touch what the first one
  // inserted.
  return text::replaceAllBytes(text::replaceAllBytes(value, "[", "!@{"), "]", "!@}");
}

}  // namespace

// ---------------------------------------------------------------- RecordText

std::string RecordText::encode(std::string_view t) {
  // A TAB in the result stands only for a line end, and char 11, char 12 and brackets do not come
  // through at all. That is what lets format join the field with separators and fieldsOf split it
  // again without mistaking text for structure.
  std::string out;
  out.reserve(t.size() + t.size() / 8);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    switch (c) {
      case '\r':
        // CR LF is one line end, so its LF is skipped; otherwise each such line end would come
        // back as two.
        if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        out.push_back('\t');
        break;
      case '\n': out.push_back('\t'); break;
      case '\t': out.append("!@t"); break;
      case '\v': out.append("!@v"); break;
      case '\f': out.append("!@f"); break;
      case '[': out.append("!@{"); break;
      case ']': out.append("!@}"); break;
      case '!':
        // Only "!" followed by "@" is escaped, since that pair opens an escape in decode. The text
        // "!@{" becomes "!@@{", which decodes to "!@" and a plain "{" instead of "[".
        if (i + 1 < t.size() && t[i + 1] == '@') {
          out.append("!@@");
          ++i;
        } else {
          out.push_back(c);
        }
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string RecordText::decode(std::string_view f) {
  std::string out;
  out.reserve(f.size());
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    // A raw TAB can only be a line end here, because a TAB of the text itself arrives as "!@t".
    if (c == '\t') {
      out.push_back('\n');
      continue;
    }
    // An escape is three bytes long, so a "!@" at the very end of the field is copied as plain
    // text.
    if (c == '!' && i + 2 < f.size() && f[i + 1] == '@') {
      const char x = f[i + 2];
      const char* to = nullptr;
      switch (x) {
        case '{': to = "["; break;
        case '}': to = "]"; break;
        case 't': to = "\t"; break;
        case 'v': to = "\v"; break;
        case 'f': to = "\f"; break;
        case '@': to = "!@"; break;
        default: break;
      }
      // A known escape skips two bytes here and the third by the loop's own step. An unknown one
      // leaves the pointer null, and just the "!" is copied before reading goes on, so "!@x" stays
      // "!@x".
      if (to) {
        out.append(to);
        i += 2;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

// --------------------------------------------------- WebFolderSettingsRecord

WebFolderSettingsRecord WebFolderSettingsRecord::defaults(std::string_view webFolderName) {
  // Goes through a complete Settings object, so field 7 follows the BodyTag default there, unlike
  // parse, which reads a missing field 7 as HeadTag.
  const Settings d = Settings::defaults();
  return fromSettings(d, webFolderName);
}

// Accepts a record of any length: "site" alone gives that name, empty texts, the table's defaults
// for the switches and bodyTag false. Fields beyond the eighth are ignored.
WebFolderSettingsRecord WebFolderSettingsRecord::parse(std::string_view record) {
  const auto f = fieldsOf(record, kSettingsFieldSep);
  auto field = [&](std::size_t n) -> const SettingRow& {
    return SettingsTable::settingsRecordField(n);
  };
  WebFolderSettingsRecord r;
  r.webFolderName = std::string(f[0]);
  r.excludedFolders = f.size() > 1 ? RecordText::decode(f[1]) : std::string();
  r.caseSensitive = readBool(f, field(3));
  r.applyOnlyToOptimizing = readBool(f, field(4));
  r.nestedFolders = readBool(f, field(5));
  r.analyticsCode = f.size() > 5 ? RecordText::decode(f[5]) : std::string();
  // Only "true" puts the code before </body>; a record too old to have the
  // field puts it before </head>, as those records have always read.
  r.bodyTag = f.size() > 6 && text::equalsCI(f[6], "true");
  r.optimizeOnlyImages = readBool(f, field(8));
  return r;
}

WebFolderSettingsRecord WebFolderSettingsRecord::fromSettings(const Settings& s,
                                                              std::string_view webFolderName) {
  // Settings are addressed by record field number, so the table decides which setting sits where.
  // The numbers used here have to agree with parse, format and applyTo, or a saved value comes
  // back in another option.
  auto name = [](std::size_t n) { return SettingsTable::settingsRecordField(n).name; };
  WebFolderSettingsRecord r;
  r.webFolderName = std::string(webFolderName);
  r.excludedFolders = s.getText(name(2));
  r.caseSensitive = s.getBool(name(3));
  r.applyOnlyToOptimizing = s.getBool(name(4));
  r.nestedFolders = s.getBool(name(5));
  r.analyticsCode = s.getText(name(6));
  r.bodyTag = s.getBool(name(7));
  r.optimizeOnlyImages = s.getBool(name(8));
  return r;
}

// Writes the fields in the order parse reads them by position, so a new field can only go at the
// end without shifting the older ones. The name is written unencoded, which is why the store
// functions test it with isStorableWebFolderName first.
std::string WebFolderSettingsRecord::format() const {
  std::string out = webFolderName;
  auto add = [&](std::string_view v) {
    out.push_back(kSettingsFieldSep);
    out.append(v);
  };
  add(RecordText::encode(excludedFolders));
  add(word(caseSensitive));
  add(word(applyOnlyToOptimizing));
  add(word(nestedFolders));
  add(RecordText::encode(analyticsCode));
  add(word(bodyTag));
  add(word(optimizeOnlyImages));
  return out;
}

void WebFolderSettingsRecord::applyTo(Settings& s) const {
  auto name = [](std::size_t n) { return SettingsTable::settingsRecordField(n).name; };
  s.set(name(2), excludedFolders);
  s.set(name(3), caseSensitive);
  s.set(name(4), applyOnlyToOptimizing);
  s.set(name(5), nestedFolders);
  s.set(name(6), analyticsCode);
  // Field 7 is one of two radio buttons, so a false value has to turn HeadTag on and not merely
  // BodyTag off.
  s.setRadio(bodyTag ? "BodyTag" : "HeadTag");
  s.set(name(8), optimizeOnlyImages);
}

// ---------------------------------------------------- WebFolderOptionsRecord

WebFolderOptionsRecord WebFolderOptionsRecord::defaults(std::string_view webFolderName) {
  return fromSettings(Settings::defaults(), webFolderName);
}

WebFolderOptionsRecord WebFolderOptionsRecord::parse(std::string_view record) {
  const auto f = fieldsOf(record, kOptionsFieldSep);
  WebFolderOptionsRecord r;
  r.webFolderName = std::string(f[0]);
  // The array starts at field 2, hence n - 2: field 2 lands in values[0] and field 10 in
  // values[8]. The loop has no bounds check, so kOptionsRecordFields - 1 must not exceed the
  // array's size when options are added.
  for (std::size_t n = 2; n <= SettingsTable::kOptionsRecordFields; ++n)
    r.values[n - 2] = readBool(f, SettingsTable::optionsRecordField(n));
  return r;
}

WebFolderOptionsRecord WebFolderOptionsRecord::fromSettings(const Settings& s,
                                                            std::string_view webFolderName) {
  WebFolderOptionsRecord r;
  r.webFolderName = std::string(webFolderName);
  for (std::size_t n = 2; n <= SettingsTable::kOptionsRecordFields; ++n)
    r.values[n - 2] = s.getBool(SettingsTable::optionsRecordField(n).name);
  return r;
}

// False means either that the option is off or that the name is no option of this record; a caller
// that must tell them apart has to ask SettingsTable. The storage test comes before the index,
// because recordField of another kind of row does not count in this array.
bool WebFolderOptionsRecord::get(std::string_view settingName) const {
  const SettingRow* row = SettingsTable::find(settingName);
  if (!row || row->storage != SettingStorage::OptionsRecord) return false;
  return values[static_cast<std::size_t>(row->recordField) - 2];
}

std::string WebFolderOptionsRecord::format() const {
  std::string out = webFolderName;
  for (bool v : values) {
    out.push_back(kOptionsFieldSep);
    out.append(word(v));
  }
  return out;
}

void WebFolderOptionsRecord::applyTo(Settings& s) const {
  // The buttons of a pair are set one by one like other options, so a damaged record can leave
  // both on or both off until the loop below settles it.
  for (std::size_t n = 2; n <= SettingsTable::kOptionsRecordFields; ++n)
    s.set(SettingsTable::optionsRecordField(n).name, values[n - 2]);
  // Each pair of radio buttons keeps exactly one on, as written.
  for (std::string_view group : {std::string_view("Returns"), std::string_view("Tabs")}) {
    const auto members = SettingsTable::radioGroup(group);
    const bool first = s.getBool(members[0]->name);
    const bool second = s.getBool(members[1]->name);
    // Equal values mean the pair is undecided: both on keeps the second, both off selects the
    // first. A pair that already differs stays as the record has it.
    if (first == second) s.setRadio(second ? members[1]->name : members[0]->name);
  }
  // Comes last so that the interlocks see the final values, radio pairs included.
  s.applyInterlocks();
}

// ---------------------------------------------------------------- RecordList

std::vector<std::string_view> RecordList::split(std::string_view list) {
  std::vector<std::string_view> records;
  std::size_t start = 0;
  // A terminator closes a record, so a list ending with one gives no empty record after it, while
  // two in a row give an empty record between them.
  while (start < list.size()) {
    std::size_t end = list.find(kRecordEnd, start);
    if (end == std::string_view::npos) end = list.size();
    records.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return records;
}

std::string_view RecordList::nameOf(std::string_view record, char separator) {
  // Without a separator find returns npos, and substr then takes the whole record as the name.
  return record.substr(0, record.find(separator));
}

std::optional<RecordList::Found> RecordList::find(std::string_view list, std::string_view name,
                                                  char separator) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(kRecordEnd, start);
    if (end == std::string_view::npos) end = list.size();
    // The whole first field has to match, so "site" finds neither "site2" nor a record that has
    // the word in a later field.
    if (text::equalsCI(nameOf(list.substr(start, end - start), separator), name))
      return Found{start, end - start};
    start = end + 1;
  }
  return std::nullopt;
}

std::string RecordList::remove(std::string_view list, std::string_view name, char separator) {
  std::string out;
  out.reserve(list.size());
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(kRecordEnd, start);
    const bool terminated = end != std::string_view::npos;
    if (!terminated) end = list.size();
    std::string_view record = list.substr(start, end - start);
    // Every record of the web folder goes, so a list that was edited by
    // hand ends with one record per web folder again.
    if (!text::equalsCI(nameOf(record, separator), name)) {
      out.append(record);
      // A last record without terminator gets one, so that the next record
      // appended cannot run into it.
      out.push_back(kRecordEnd);
    }
    // After an unterminated last record this is one past the list's size, which ends the loop.
    start = end + 1;
  }
  return out;
}

std::string RecordList::replace(std::string_view list, std::string_view name,
                                std::string_view record, char separator) {
  // Removing first keeps the record unique and moves it to the end: with a, b and c stored,
  // replacing a gives b, c, a. The first field of the new record has to be the same name, since
  // nothing here compares them.
  std::string out = remove(list, name, separator);
  out.append(record);
  out.push_back(kRecordEnd);
  return out;
}

// -------------------------------------------------------------- lists stored

bool isStorableWebFolderName(std::string_view name) {
  return !name.empty() && name.find_first_of("\r\n\t\v\f") == std::string_view::npos;
}

void loadWebFolderLists(const PrefFileItem& prefs, std::string& prefStr, std::string& pref3Str) {
  std::string settings = prefs.readItem(SettingsTable::kSettingsList.section,
                                        SettingsTable::kSettingsList.key);
  // Undone at once, because RecordText::decode expects the escapes and the list is later written
  // back as it stands. An empty result leaves the caller's string untouched.
  if (!settings.empty()) prefStr = asStored(std::move(settings));
  std::string options = prefs.readItem(SettingsTable::kOptionsList.section,
                                       SettingsTable::kOptionsList.key);
  if (!options.empty()) pref3Str = asStored(std::move(options));
}

void storeSettingsRecord(const Settings& s, std::string_view webFolderName, std::string& prefStr,
                         PrefFileItem& prefs) {
  // replace builds a new string before the assignment, so prefStr can be both source and target.
  if (isStorableWebFolderName(webFolderName))
    prefStr = RecordList::replace(
        prefStr, webFolderName,
        WebFolderSettingsRecord::fromSettings(s, webFolderName).format(), kSettingsFieldSep);
  prefs.writeItemString(SettingsTable::kSettingsList.section, SettingsTable::kSettingsList.key,
                        prefStr);
}

void storeOptionsRecord(const Settings& s, std::string_view webFolderName, std::string& pref3Str,
                        PrefFileItem& prefs) {
  // The separator has to be the one of this list: with the other, nameOf would cut the name at the
  // wrong place, the old record would not match and a second one would be added.
  if (isStorableWebFolderName(webFolderName))
    pref3Str = RecordList::replace(
        pref3Str, webFolderName,
        WebFolderOptionsRecord::fromSettings(s, webFolderName).format(), kOptionsFieldSep);
  prefs.writeItemString(SettingsTable::kOptionsList.section, SettingsTable::kOptionsList.key,
                        pref3Str);
}

void removeWebFolderRecords(std::string_view webFolderName, std::string& prefStr,
                            std::string& pref3Str, PrefFileItem& prefs) {
  // A name without a record keeps the other records as they are, and both lists are still written.
  prefStr = RecordList::remove(prefStr, webFolderName, kSettingsFieldSep);
  pref3Str = RecordList::remove(pref3Str, webFolderName, kOptionsFieldSep);
  prefs.writeItemString(SettingsTable::kSettingsList.section, SettingsTable::kSettingsList.key,
                        prefStr);
  prefs.writeItemString(SettingsTable::kOptionsList.section, SettingsTable::kOptionsList.key,
                        pref3Str);
}

// ------------------------------------------------------------------ applying

void applyWebFolderRecords(Settings& s, std::string_view webFolderName, std::string_view prefStr,
                           std::string_view pref3Str) {
  // Options: the first record of the web folder counts.
  if (auto found = RecordList::find(pref3Str, webFolderName, kOptionsFieldSep);
      found && !webFolderName.empty())
    WebFolderOptionsRecord::parse(pref3Str.substr(found->position, found->length)).applyTo(s);
  else
    s.SetDefaultOptions();

  // Settings: the last record of the web folder counts.
  std::optional<std::string_view> last;
  // An empty name would match an empty record, so it is kept from the search and gets the
  // defaults. The loop does not stop at a match, which is how the last record wins.
  if (!webFolderName.empty())
    for (std::string_view record : RecordList::split(prefStr))
      if (text::equalsCI(RecordList::nameOf(record, kSettingsFieldSep), webFolderName))
        last = record;
  if (last)
    WebFolderSettingsRecord::parse(*last).applyTo(s);
  else
    WebFolderSettingsRecord::defaults(webFolderName).applyTo(s);
}

void prepareWebFolderOptions(Settings& s, std::string_view webFolderName, std::string_view prefStr,
                             std::string_view pref3Str, bool& newWebFolder) {
  applyWebFolderRecords(s, webFolderName, prefStr, pref3Str);
  // The flag is the caller's and is cleared on first use, so the next call for the same folder
  // keeps its records. AllDefaults has to run after the records were applied, or they would
  // overwrite it.
  if (newWebFolder) {
    newWebFolder = false;
    s.AllDefaults();
  }
}

std::vector<ExcludedItem> excludedItems(std::string_view excludedFolders) {
  std::vector<ExcludedItem> rows;
  const std::string lines = text::normalizeLineEnds(excludedFolders, "\n");
  std::size_t start = 0;
  // A line end closes a row, so a final one adds no empty row, but a blank line between names
  // does, and it counts as a folder because it has no dot.
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string name = lines.substr(start, end - start);
    // Has to be worked out before the name is moved into the row. "images" is a folder, "logo.png"
    // and ".htaccess" are not.
    const bool isFolder = name.find('.') == std::string::npos;
    rows.push_back({std::move(name), isFolder});
    start = end + 1;
  }
  return rows;
}

}  // namespace trimora
