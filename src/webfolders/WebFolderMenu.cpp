/*
 * Keeps the web-folder rows with the index of the selected one, and turns both into stored text
 * and back. fromStored() cuts the text at TABs and storedPaths() writes a TAB after each row, so a
 * TAB inside a label would split its row; add() and setLabel() keep such labels out through
 * labelFor() and LabelOK(). Because the selection is a plain index into rows_, remove() and
 * setRows() find the current folder again by its path. A row with an empty path is the error row,
 * which the lookups pass over.
 */
#include "webfolders/WebFolderMenu.h"

#include <algorithm>
#include <charconv>

#include "platform/Files.h"
#include "text/Text.h"

namespace trimora::webfolders {

namespace {
bool isLabelBreaker(unsigned char c) { return c < 32 || c == 127 || c == '|'; }
}  // namespace

std::string WebFolderMenuRow::text() const {
  if (isError()) return std::string(kErrorRow);
  return label + std::string(kRowSeparator) + path;
}

std::string WebFolderMenuRow::folderName() const {
  return isError() ? std::string() : platform::baseName(path);
}

bool LabelOK(std::string_view label) {
  if (text::trim(label).empty()) return false;
  return std::none_of(label.begin(), label.end(),
                      [](char c) { return isLabelBreaker(static_cast<unsigned char>(c)); });
}

std::string labelFor(std::string_view name) {
  std::string out(name);
  // Bytes are swapped one for one: a folder named "a|b" gets the label "a b", while its path keeps
  // the real name.
  for (char& c : out)
    if (isLabelBreaker(static_cast<unsigned char>(c))) c = ' ';
  if (text::trim(out).empty()) return "?";
  return out;
}

std::string folderPathForm(std::string_view path) {
  std::string p(path);
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

// Splits at the separator and completes the path: "Site   |   /w/site" gives the label "Site" and
// the path "/w/site/". A relative or empty path yields the error row, since an empty path is what
// marks it.
WebFolderMenuRow parseRow(std::string_view rowText) {
  const std::size_t at = text::findBytes(rowText, kRowSeparator);
  if (at == text::npos) return {};
  WebFolderMenuRow row;
  row.label = std::string(rowText.substr(0, at));
  row.path = folderPathForm(rowText.substr(at + kRowSeparator.size()));
  if (row.path.empty() || row.path.front() != '/') return {};
  return row;
}

// Looks only at the parent, so a bare path whose own folder is gone still gets a normal row as
// long as the parent is there.
bool WebFolderMenu::parentFolderExists(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  const std::string parent = platform::parentPath(path);
  return parent.empty() || platform::isDirectory(parent);
}

WebFolderMenu WebFolderMenu::fromStored(std::string_view paths, std::string_view index,
                                        const PathResolves& resolves) {
  WebFolderMenu menu;
  std::size_t start = 0;
  while (start <= paths.size()) {
    std::size_t tab = paths.find('\t', start);
    if (tab == std::string_view::npos) tab = paths.size();
    std::string field(paths.substr(start, tab - start));
    start = tab + 1;
    // The TAB after the last row leaves an empty field at the end, which is dropped here. A field
    // of one byte is dropped too and takes up no index.
    if (field.size() < 2) continue;
    // Brings an old row into the present form before the test below: "Site --> /w" becomes "Site
    // |   /w".
    field = text::replaceFirstBytes(field, kOldRowSeparator, kRowSeparator);
    if (text::containsBytes(field, kRowSeparator)) {
      WebFolderMenuRow row = parseRow(field);
      // A row whose path is not absolute cannot be located.
      menu.rows_.push_back(row.isError() ? WebFolderMenuRow{} : row);
    } else if (resolves && resolves(field)) {
      const std::string path = folderPathForm(field);
      menu.rows_.push_back({labelFor(platform::baseName(path)), path});
    } else {
      // A stored error row comes back here with the default resolver: its bar has two blanks on
      // each side, not three, so it holds no separator, and it does not start with "/". Keeping a
      // row for it leaves the indexes of later rows unchanged.
      menu.rows_.push_back({});
    }
  }
  int selected = 0;
  const std::string_view idx = text::trim(index);
  if (!idx.empty()) {
    int value = -1;
    // from_chars stops at the first non-digit and still reports success, so the end is compared as
    // well: "2x" is turned down and row 0 stays selected, as it does for "-1".
    const auto [end, ec] = std::from_chars(idx.data(), idx.data() + idx.size(), value);
    if (ec == std::errc() && end == idx.data() + idx.size() && value >= 0 &&
        static_cast<std::size_t>(value) < menu.rows_.size())
      selected = value;
  }
  menu.select(menu.rows_.empty() ? -1 : selected);
  return menu;
}

std::string WebFolderMenu::storedPaths() const {
  std::string out;
  for (const auto& r : rows_) {
    out += r.text();
    out += '\t';
  }
  return out;
}

std::string WebFolderMenu::storedIndex() const { return std::to_string(current_); }

void WebFolderMenu::select(int i) {
  current_ = (i >= 0 && static_cast<std::size_t>(i) < rows_.size()) ? i : -1;
}

const WebFolderMenuRow* WebFolderMenu::currentRow() const {
  return current_ < 0 ? nullptr : &rows_[static_cast<std::size_t>(current_)];
}

int WebFolderMenu::add(std::string_view path) {
  const std::string p = folderPathForm(path);
  // Paths are compared in their "/"-ended form, so "/w/site" is a duplicate of "/w/site/". An
  // empty path also returns -1. Adding does not change the selection.
  if (p.empty() || indexOfPath(p) >= 0) return -1;
  rows_.push_back({labelFor(platform::baseName(p)), p});
  return static_cast<int>(rows_.size()) - 1;
}

void WebFolderMenu::remove(std::size_t i) {
  if (i >= rows_.size()) return;
  const bool wasCurrent = current_ == static_cast<int>(i);
  // Copied before the erase, which shifts the rows that currentRow() points into. With row 2
  // current, removing row 0 puts that folder at index 1, where the path lookup finds it.
  const std::string currentPath = currentRow() ? currentRow()->path : std::string();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
  if (wasCurrent || currentPath.empty())
    select(rows_.empty() ? -1 : 0);
  else
    select(indexOfPath(currentPath));
}

void WebFolderMenu::setLabel(std::size_t i, std::string_view label) {
  if (i < rows_.size() && !rows_[i].isError() && LabelOK(label)) rows_[i].label = label;
}

void WebFolderMenu::setRows(std::vector<WebFolderMenuRow> rows) {
  const WebFolderMenuRow* cur = currentRow();
  // A copy, because cur points into rows_ and is no longer valid once the rows are replaced.
  const std::string currentPath = cur ? cur->path : std::string();
  rows_ = std::move(rows);
  const int at = currentPath.empty() ? -1 : indexOfPath(currentPath);
  select(at >= 0 ? at : (rows_.empty() ? -1 : 0));
}

void WebFolderMenu::sort() {
  // Sorts a copy, since setRows() still needs the old rows_ to read the current path. The stable
  // sort keeps rows that differ only in letter case in their former order.
  std::vector<WebFolderMenuRow> sorted = rows_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return text::toLowerAscii(a.text()) < text::toLowerAscii(b.text());
  });
  setRows(std::move(sorted));
}

int WebFolderMenu::indexOfPath(std::string_view path) const {
  const std::string p = folderPathForm(path);
  if (p.empty()) return -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].isError() && rows_[i].path == p) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> WebFolderMenu::folderNames() const {
  std::vector<std::string> out;
  for (const auto& r : rows_)
    if (!r.isError()) out.push_back(r.folderName());
  return out;
}

std::vector<std::string> WebFolderMenu::folderPaths() const {
  std::vector<std::string> out;
  for (const auto& r : rows_)
    if (!r.isError()) out.push_back(r.path);
  return out;
}

}  // namespace trimora::webfolders
