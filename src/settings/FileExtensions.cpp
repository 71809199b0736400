#include "settings/FileExtensions.h"

#include <algorithm>

#include "app/Dialogs.h"
#include "app/PrefFileItem.h"
#include "settings/SettingsTable.h"
#include "text/Text.h"

namespace trimora::FileExtensions {

std::vector<std::string> defaults() {
  auto rows = SettingsTable::defaultFileExtensions();
  return {rows.begin(), rows.end()};
}

std::string join(const std::vector<std::string>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i) out.push_back('\t');
    out += rows[i];
  }
  return out;
}

std::vector<std::string> parse(std::string_view stored) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start <= stored.size()) {
    std::size_t tab = stored.find('\t', start);
    if (tab == std::string_view::npos) tab = stored.size();
    std::string_view part = stored.substr(start, tab - start);
    // A row is a dot and at least two more characters; shorter parts are
    // left-overs of empty or broken rows. Every row the user kept stays,
    // ".php3" too: ".php" covering it does no harm, losing it would.
    if (part.size() >= 3) rows.emplace_back(part);
    start = tab + 1;
  }
  return rows;
}

std::optional<std::vector<std::string>> load(const PrefFileItem& prefs) {
  std::string stored = prefs.readItem(SettingsTable::kExtensionSection, SettingsTable::kExtensionKey);
  for (std::string_view older : SettingsTable::kOlderExtensionSections) {
    if (!stored.empty()) break;
    stored = prefs.readItem(older, SettingsTable::kExtensionKey);
  }
  if (stored.empty()) return std::nullopt;
  // A value without a single usable row is damaged: the list keeps its rows
  // rather than end up empty, which would leave every file unhandled.
  auto rows = parse(stored);
  if (rows.empty()) return std::nullopt;
  return rows;
}

bool remove(std::vector<std::string>& rows, std::size_t selected, Dialogs& dialogs,
            std::string_view prefsName) {
  if (selected >= rows.size()) return false;
  if (selected < SettingsTable::kFixedExtensions) {
    std::string explanation =
        "Instead you may check the checkbox \"Optimize only JPEG and PNG images\" under the "
        "Miscellaneous Tab in ";
    explanation.append(prefsName).append(".");
    MessageModule::Message(dialogs, kFixedRowsMessage, explanation, "", 1);
    return false;
  }
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(selected));
  return true;
}

bool isUpToDate(const std::vector<std::string>& rows) {
  // The same set of rows as the defaults, in any order and letter case: a
  // longer row (".jpeg") does not stand in for a missing shorter one
  // (".jpe"), which the file tests would then no longer admit.
  auto defaults = SettingsTable::defaultFileExtensions();
  if (rows.size() != defaults.size()) return false;
  std::vector<std::string> have, want;
  for (const std::string& row : rows) have.push_back(text::toLowerAscii(row));
  for (std::string_view d : defaults) want.push_back(text::toLowerAscii(d));
  std::sort(have.begin(), have.end());
  std::sort(want.begin(), want.end());
  return have == want;
}

void SetDefaultFileExtensions(std::vector<std::string>& rows, bool& extensionWarning,
                              Dialogs& dialogs) {
  // The question is given once in a session; a list that is complete now
  // does not use it up, so a list damaged later can still be restored.
  if (extensionWarning || isUpToDate(rows)) return;
  extensionWarning = true;
  bool third = false;
  const bool restore = ConfirmModule::Confirm(
      dialogs, third,
      "The File Extensions List is not up to date. In case that you have made changes, do you "
      "want to keep your changes or do you want to restore the default listing?",
      "This message will only be given once during this session.", "Restore Default Listing",
      "Keep My Changes", 0);
  if (restore) rows = defaults();
}

}  // namespace trimora::FileExtensions
