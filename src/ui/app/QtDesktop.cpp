#include "ui/app/QtDesktop.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QString>
#include <QUrl>

#include "ui/app/UiThread.h"

namespace trimora::ui {

namespace {
bool open(const QUrl& url) {
  if (!url.isValid()) return false;
  return onUiThread<bool>([&] { return QDesktopServices::openUrl(url); }, false);
}
}  // namespace

bool QtDesktop::openUrl(const std::string& url) {
  return open(QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                   QUrl::StrictMode));
}

bool QtDesktop::openFile(const std::string& path) {
  if (path.empty()) return false;
  return open(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace trimora::ui
