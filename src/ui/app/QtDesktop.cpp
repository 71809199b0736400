#include "ui/app/QtDesktop.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QMimeDatabase>
#include <QString>
#include <QUrl>

#include "platform/TextEditor.h"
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

bool QtDesktop::openTextFile(const std::string& path) {
  if (path.empty()) return false;
  // An editor that cannot start, or ends at once with failure, did not
  // open it: the next way is tried.
  for (const platform::Command& command : platform::textEditorCommands(path, platform::systemEnvironment()))
    if (platform::launch(command)) return true;
  return false;
}

platform::PageOpening QtDesktop::openPage(const std::string& path) {
  // The kind of page by its name and bytes, as the desktop tells it.
  const QString type =
      QMimeDatabase().mimeTypeForFile(QFile::decodeName(QByteArray::fromStdString(path))).name();
  const platform::Command command =
      platform::openerCommand(path, type.toStdString(), platform::systemEnvironment());
  if (command.empty()) return platform::PageOpening::NoOtherOpener;
  return platform::launch(command) ? platform::PageOpening::Opened : platform::PageOpening::Failed;
}

bool QtDesktop::openFile(const std::string& path) {
  if (path.empty()) return false;
  return open(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace trimora::ui
