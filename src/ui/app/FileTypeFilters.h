#pragma once
// The file-type set as Qt file-dialog name filters.

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "app/RunPlaces.h"

namespace trimora::ui {

// One name filter for the entries a filter text names
// ("text/html;image/jpeg;image/png"), such as "Web pages and images
// (*.htm *.HTM ...)". Patterns come in small and capital letters, since
// file names on Linux keep their case. An entry that admits every file
// gives "All files (*)".
QString nameFilter(std::string_view filter, const QString& caption);

// One name filter for a dialog that takes nothing but patterns, offering
// the files whose kind a run of the function takes (takesKindOf) by the
// File Extensions rows: each row as "*.row*" in any letter case
// ("*.[hH][tT][mM]*"), so that every file a row admits matches, the family
// of its kind included (index.html, Index.Html, page.php5, default.aspx).
// It may match more; the chooser's own test leaves those out.
QString nameFilterForRun(const std::vector<std::string>& extensions, RunFunction function,
                         const QString& caption);

}  // namespace trimora::ui
