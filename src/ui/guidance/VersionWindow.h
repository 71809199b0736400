#pragma once
// "New Version Available": the new version, what changed and the download
// page. "&Go to Download Page" hands the page to the web browser and, once
// the browser has it, quits the program, which is about to be replaced;
// "C&lose" (Escape, the close box) just closes. Not modal; deleted when
// closed, so the next announcement gets a fresh window.

#include <QDialog>

#include <functional>
#include <string>

#include "update/CheckReport.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace trimora {
class Dialogs;
namespace platform {
class Desktop;
}

namespace ui {

class VersionWindow : public QDialog {
  Q_OBJECT
 public:
  // quit: the program's ordinary quit.
  VersionWindow(Dialogs& dialogs, platform::Desktop& desktop, std::function<void()> quit,
                QWidget* parent = nullptr);

  // Shows what the announcement holds; a link enables the download button.
  void fill(const update::VersionWindowText& text);
  // The download link ("" none).
  const std::string& NewLink() const { return newLink_; }

 private:
  void DownloadVers_Action();

  Dialogs& dialogs_;
  platform::Desktop& desktop_;
  std::function<void()> quit_;
  std::string newLink_;
  QLabel* versionText_ = nullptr;
  QPlainTextEdit* changeField_ = nullptr;
  QLineEdit* errorText_ = nullptr;
  QPushButton* downloadVers_ = nullptr;
};

}  // namespace ui
}  // namespace trimora
