#pragma once
// The file-type set as Qt file-dialog name filters.

#include <QString>

#include <string_view>

namespace trimora::ui {

// One name filter for the entries a filter text names
// ("text/html;image/jpeg;image/png"), such as "Web pages and images
// (*.htm *.HTM ...)". Patterns come in small and capital letters, since
// file names on Linux keep their case. An entry that admits every file
// gives "All files (*)".
QString nameFilter(std::string_view filter, const QString& caption);

}  // namespace trimora::ui
