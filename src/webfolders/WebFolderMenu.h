#pragma once
// The web-folder menu as data: one row per web folder the user has added,
// shown as label + "   |   " + path, and its stored form in the
// preferences text. The selected row is the current web folder. The main
// window's pop-up shows these rows; every command that adds, removes,
// relabels or reorders web folders changes them here first.
//
// Paths are absolute and end with "/". The label is for display only:
// wherever the folder itself is needed its path is used, and its name is
// the path's last component.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trimora::webfolders {

inline constexpr std::string_view kRowSeparator = "   |   ";
// Stands for a stored row whose folder cannot be located; holds no
// separator and no path.
inline constexpr std::string_view kErrorRow =
    "ERROR  |  Choose Reset Configuration from the Configure Menu";
// The older stored separator, still read.
inline constexpr std::string_view kOldRowSeparator = " --> ";

inline constexpr std::string_view kPathsSection = "General Preferences";
inline constexpr std::string_view kPathsKey = "Web Folder Paths";
inline constexpr std::string_view kIndexKey = "Current Web Folder Index";

struct WebFolderMenuRow {
  std::string label;
  std::string path;  // "" for the error row

  bool isError() const { return path.empty(); }
  // label + separator + path; the error row's own text for the error row.
  std::string text() const;
  // The folder's own name: the last component of its path ("" for the error row).
  std::string folderName() const;
  bool operator==(const WebFolderMenuRow&) const = default;
};

// True when label can stand in a row: not empty, no TAB, no control
// character and no "|" (readers split a row at its first bar).
bool LabelOK(std::string_view label);
// The label a row gets for folder name: the name with every TAB, control
// character and "|" replaced by a blank; "?" when nothing is left.
std::string labelFor(std::string_view name);

// A folder path in the menu's form: absolute, ending with "/".
std::string folderPathForm(std::string_view path);

class WebFolderMenu {
 public:
  // Whether a stored bare path names a place the system can give a folder
  // item for (its parent folder exists); rows that fail become the error row.
  using PathResolves = std::function<bool(const std::string& path)>;
  static bool parentFolderExists(const std::string& path);

  // Fills the menu from the stored "Web Folder Paths" text (rows each
  // followed by a TAB; older " --> " rows and bare paths are read too) and
  // the stored "Current Web Folder Index" ("" or "-1" or an index that
  // names no row selects row 0).
  static WebFolderMenu fromStored(std::string_view paths, std::string_view index,
                                  const PathResolves& resolves = parentFolderExists);
  // The two stored values: every row's text followed by a TAB, in menu
  // order; the selected index in decimal, "-1" when none is selected.
  std::string storedPaths() const;
  std::string storedIndex() const;

  const std::vector<WebFolderMenuRow>& rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const WebFolderMenuRow& row(std::size_t i) const { return rows_.at(i); }

  // The selected row, -1 for none.
  int current() const { return current_; }
  // Selects row i; an index that names no row selects nothing.
  void select(int i);
  const WebFolderMenuRow* currentRow() const;

  // Appends a row for the folder at path, labelled with the folder's name,
  // and returns its index. Nothing is added (returns -1) when the menu
  // already holds that path.
  int add(std::string_view path);
  void remove(std::size_t i);  // the selection moves to row 0 when the selected row goes
  void setLabel(std::size_t i, std::string_view label);  // refused unless LabelOK
  // Replaces the rows (a new order of the same rows); the selection
  // follows the current path.
  void setRows(std::vector<WebFolderMenuRow> rows);

  // Sorts by the whole row text, letter case ignored (by label, then by
  // path); the current web folder stays current.
  void sort();

  // Lookups by path (a trailing "/" may be left off); -1 when no row has it.
  int indexOfPath(std::string_view path) const;
  // The folder names of every row, in menu order (the error row gives none).
  std::vector<std::string> folderNames() const;
  // The folder paths of every row, in menu order (the error row gives none).
  std::vector<std::string> folderPaths() const;

 private:
  std::vector<WebFolderMenuRow> rows_;
  int current_ = -1;
};

// Parses one row text ("label   |   path"); the error row and texts without
// a separator give a row with an empty path.
WebFolderMenuRow parseRow(std::string_view text);

}  // namespace trimora::webfolders
