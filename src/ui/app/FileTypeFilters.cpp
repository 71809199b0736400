#include "ui/app/FileTypeFilters.h"

#include <QStringList>

#include "app/FileTypes.h"

namespace trimora::ui {

QString nameFilter(std::string_view filter, const QString& caption) {
  bool any = false;
  const auto exts = FileTypes::extensionsOf(filter, &any);
  if (any || exts.empty()) return QStringLiteral("All files (*)");
  QStringList patterns;
  for (const auto& e : exts) {
    const QString ext = QString::fromStdString(e);
    patterns << "*" + ext.toLower() << "*" + ext.toUpper();
  }
  return caption + " (" + patterns.join(' ') + ")";
}

}  // namespace trimora::ui
