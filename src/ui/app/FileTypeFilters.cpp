/*
 * Builds the single "caption (patterns)" line that a Qt file dialog takes as a name filter, from a
 * filter text or from a run's extension rows.
 */
#include "ui/app/FileTypeFilters.h"

#include <QStringList>

#include "app/FileKinds.h"
#include "app/FileTypes.h"

namespace trimora::ui {

QString nameFilter(std::string_view filter, const QString& caption) {
  bool any = false;
  const auto exts = FileTypes::extensionsOf(filter, &any);
  // A filter text that yields no extension is treated like one that admits every file, so the
  // brackets are never left empty.
  if (any || exts.empty()) return QStringLiteral("All files (*)");
  QStringList patterns;
  for (const auto& e : exts) {
    const QString ext = QString::fromStdString(e);
    patterns << "*" + ext.toLower() << "*" + ext.toUpper();
  }
  return caption + " (" + patterns.join(' ') + ")";
}

QString nameFilterForRun(const std::vector<std::string>& extensions, RunFunction function,
                         const QString& caption) {
  QStringList patterns;
  for (std::string_view row : extensions) {
    if (!row.empty() && row.front() == '.') row.remove_prefix(1);
    if (row.empty()) continue;
    // The image test takes a file name, so the bare extension gets a made-up stem.
    if (function != RunFunction::Optimize && FileKinds::isImageName("x." + std::string(row)))
      continue;  // the checks read no images
    QString pattern = QStringLiteral("*.");
    for (const QChar c : QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()))) {
      // A character with two cases becomes a set of both: "a b" gives "*.[aA]?[bB]*". Wildcard
      // characters are bracketed so that they match only themselves.
      if (c.toLower() != c.toUpper())
        pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
      else if (c == QLatin1Char(' '))
        pattern += QLatin1Char('?');  // a blank would end the pattern
      else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('['))
        pattern += QLatin1Char('[') + c + QLatin1Char(']');
      else
        pattern += c;
    }
    patterns << pattern + QLatin1Char('*');
  }
  // When each row was blank or skipped, one pattern that matches everything stands in.
  if (patterns.isEmpty()) patterns << QStringLiteral("*");
  return caption + " (" + patterns.join(' ') + ")";
}

}  // namespace trimora::ui
