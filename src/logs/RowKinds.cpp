#include "logs/RowKinds.h"

#include "app/FileKinds.h"
#include "processing/RunLog.h"
#include "text/Text.h"

namespace trimora::logs {

bool isHeading(std::string_view cell0) {
  // Every heading the run writes begins with "- " ("- Aborted by user -",
  // "- LOG  ..."; "- " alone reads back trimmed as "-"); a history log's
  // rule is dashes alone. A file's row may begin with "-" too: "-Shop/a.html"
  // of a web folder "-Shop", "-new.html*" of a file of no web folder.
  if (cell0.starts_with("- ")) return true;
  return !cell0.empty() && cell0.find_first_not_of('-') == std::string_view::npos;
}

bool isSummary(std::string_view cell0) {
  return text::startsWithCI(cell0, "Original Total Size") ||
         text::startsWithCI(cell0, "Orig. Total Size") || text::startsWithCI(cell0, "Average load");
}

bool isBlank(std::string_view cell0) { return RunLog::charCount(cell0) < 2; }

// A file outside the web folder is named with a "*" after its name.
bool namesImage(std::string_view cell0) {
  if (!cell0.empty() && cell0.back() == '*') cell0.remove_suffix(1);
  return FileKinds::isImageName(cell0);
}

RowKind kindOf(std::string_view cell0) {
  if (isHeading(cell0)) return RowKind::Heading;
  if (isSummary(cell0)) return RowKind::Summary;
  if (isBlank(cell0)) return RowKind::Blank;
  return namesImage(cell0) ? RowKind::Image : RowKind::File;
}

}  // namespace trimora::logs
