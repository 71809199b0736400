#include "ui/app/QtDesktop.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStringList>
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
  for (const platform::Command& command : platform::textEditorCommands(path, platform::systemEnvironment())) {
    QStringList args;
    for (std::size_t i = 1; i < command.size(); ++i) args << QFile::decodeName(QByteArray::fromStdString(command[i]));
    // Run as the list it is: no shell sees the path.
    if (QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(command.front())), args))
      return true;
  }
  return false;
}

bool QtDesktop::openFile(const std::string& path) {
  if (path.empty()) return false;
  return open(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

}  // namespace trimora::ui
