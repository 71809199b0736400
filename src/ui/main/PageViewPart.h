#pragma once
// The main window's page view: the file of the selected log row shown as
// a browser shows it, an image in the image viewer, a page in the page
// viewer or, with "View web page in your web browser" on, in the desktop's
// web browser. The viewers are made on first use and kept (their Close
// only hides them), but for a page viewer closed for the web browser.

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "ui/main/MainWindowPart.h"

class QUrl;

namespace trimora::ui {

class BrowserWindow;
class ImageWindow;

class PageViewPart : public MainWindowPart {
 public:
  explicit PageViewPart(MainWindow& window);
  ~PageViewPart() override;

  struct ViewedFile {
    std::string path;   // the file on disk
    std::string label;  // what the viewer shows after "File:"
    bool image = false; // the row's View button reads "View Ima&ge"
  };

  // The page view of the selected log row: the file the row selection
  // found (selectedFile), shown by viewFile.
  void ViewPage();
  // Shows the file; every failure is reported to the user.
  void viewFile(const ViewedFile& file);

  // The selected row's file, as the row selection finds it on disk; none
  // when it found nothing (and has said so).
  std::function<std::optional<ViewedFile>()> selectedFile;

  BrowserWindow* browser() const;
  ImageWindow* images() const;

  // The file URL of a local path: every character of the name stands for
  // itself ("#", "?", "%" included).
  static QUrl fileUrl(const std::string& path);

 private:
  QPointer<BrowserWindow> browser_;
  QPointer<ImageWindow> images_;
};

}  // namespace trimora::ui
