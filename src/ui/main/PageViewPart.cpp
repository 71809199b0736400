/*
 * Shows the selected log row's file in a viewer that suits it. ViewPage asks the selectedFile
 * callback for the file and viewFile picks the way: images go to the image window, pages to the
 * desktop's browser or the built-in page window. Both windows are created on demand and held in
 * QPointers, which turn null when a window is deleted elsewhere.
 */
#include "ui/main/PageViewPart.h"

#include <cerrno>

#include <QByteArray>
#include <QFile>
#include <QPushButton>
#include <QUrl>

#include "platform/Files.h"
#include "ui/editor/BrowserWindow.h"
#include "ui/editor/ImageWindow.h"
#include "ui/main/MainWindow.h"

namespace trimora::ui {

PageViewPart::PageViewPart(MainWindow& window) : MainWindowPart(window) {
  // "View Page" / "View Image" (also the log's context menu, which presses it).
  QPushButton* view = window.controls().ViewButton;
  QObject::connect(view, &QPushButton::clicked, view, [this] { ViewPage(); });
}

// The viewers get no parent here, so they are deleted by hand; a null pointer is harmless to
// delete.
PageViewPart::~PageViewPart() {
  delete browser_.data();
  delete images_.data();
}

BrowserWindow* PageViewPart::browser() const { return browser_; }
ImageWindow* PageViewPart::images() const { return images_; }

QUrl PageViewPart::fileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
}

// Calling an empty std::function would throw, so an unset callback ends the command quietly.
void PageViewPart::ViewPage() {
  if (!selectedFile) return;
  if (const std::optional<ViewedFile> file = selectedFile()) viewFile(*file);
}

void PageViewPart::viewFile(const ViewedFile& file) {
  UiServices& services = window.services();
  const QString label = QString::fromUtf8(file.label.data(), static_cast<qsizetype>(file.label.size()));
  if (file.image) {
    if (!images_) images_ = new ImageWindow(services);
    ImageWindow::Trouble trouble;
    if (images_->showImage(file.path, label, &trouble)) return;
    const std::string why = file.path + ": " + trouble.why.toStdString();
    if (trouble.missing)
      MessageModule::Message(services.dialogs, "File not found.", why, "OK",
                             static_cast<int>(DialogIcon::Caution));
    else
      MessageModule::Message(services.dialogs,
                             "The image \"" + platform::baseName(file.path) + "\" cannot be read.",
                             why + ". It may be damaged, or of a kind the Image Viewer does not show.",
                             "OK", static_cast<int>(DialogIcon::Caution));
    return;
  }
  // A viewer would wait for ever on a named pipe, or read a device.
  if (const platform::FileResult plain = platform::plainFileAt(file.path);
      !plain && plain.code != ENOENT) {
    // A path that does not exist (ENOENT) does not stop here but goes on to the browser or page
    // window.
    MessageModule::Message(services.dialogs, "File not found.", file.path + ": " + plain.error,
                           "OK", static_cast<int>(DialogIcon::Caution));
    return;
  }
  const QUrl url = fileUrl(file.path);
  // The desktop's opener of pages, unless that is this program or none:
  // then the HTML viewer shows it.
  if (services.settings.getBool("ViewPageInBrowser")) {
    // Opened and Failed both end here; only NoOtherOpener leaves the switch for the built-in
    // window.
    switch (services.desktop.openPage(file.path)) {
      case platform::PageOpening::Opened: return;
      case platform::PageOpening::Failed:
        MessageModule::Message(services.dialogs, "Your web browser could not load the web page.", "",
                               "OK", static_cast<int>(DialogIcon::Caution));
        return;
      case platform::PageOpening::NoOtherOpener: break;
    }
  }
  if (!browser_) {
    // The callback runs ViewPage afresh, so it shows the row selected at that moment.
    browser_ = new BrowserWindow(services, [this] { ViewPage(); });
    // Deletion waits for the event loop, as the window is still emitting the signal.
    QObject::connect(browser_, &BrowserWindow::closedForBrowser, browser_, &QObject::deleteLater);
  }
  browser_->showPage(url, label);
}

}  // namespace trimora::ui
