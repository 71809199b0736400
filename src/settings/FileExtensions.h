#pragma once
// The list of file extensions the program handles (list box FileExtensions):
// its 28 default rows, its stored form (rows joined by TAB under
// [File Extensions] "User Defined Suffixes", older files under "Allowed
// Suffixes" or "Allowed Extensions"), and the two edits the window allows.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora {

class Dialogs;
class PrefFileItem;

namespace FileExtensions {

inline constexpr std::string_view kFixedRowsMessage =
    "You may not remove any of the first eight file extensions.";

std::vector<std::string> defaults();
std::string join(const std::vector<std::string>& rows);
// The rows of a stored value, in their order: every TAB-separated part of
// three or more characters.
std::vector<std::string> parse(std::string_view stored);
// The stored rows, or nothing when no section holds a value or the value
// gives no row (the list then keeps the rows it has).
std::optional<std::vector<std::string>> load(const PrefFileItem& prefs);

// The Remove button with row `selected` chosen: removes a row from index 8
// on and returns true; one of the first eight is refused with a message.
bool remove(std::vector<std::string>& rows, std::size_t selected, Dialogs& dialogs,
            std::string_view prefsName = "Preferences");

// Exactly the 28 default rows, in any order, letter case ignored.
bool isUpToDate(const std::vector<std::string>& rows);
// The Set Defaults button on the Filters tab: offers to restore the default
// rows when the list is not up to date, once per run of the program
// (extensionWarning is set when the question has been asked).
void SetDefaultFileExtensions(std::vector<std::string>& rows, bool& extensionWarning,
                              Dialogs& dialogs);

}  // namespace FileExtensions
}  // namespace trimora
