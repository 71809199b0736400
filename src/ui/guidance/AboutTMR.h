#pragma once
// The About window: the icon, name and version, what it runs on, the
// copyright notice and the maker's contact address and website as links;
// "Legal Stuff" shows the legal notice (the program's licence and those of
// its libraries) in place of all that, "Go Back" or any activation of the
// window returns to the plain view. A link hands a mail message or the
// website to the desktop and closes the window. Deleted when closed.

#include <QDialog>

namespace trimora {
struct AppState;
class Dialogs;
namespace platform {
class Desktop;
}
}  // namespace trimora

class QFrame;
class QPushButton;
class QWidget;

namespace trimora::ui {

class AboutTMR : public QDialog {
  Q_OBJECT
 public:
  // The maker's addresses.
  static constexpr const char* kContactAddress = "contact@velmarksoftware.com";  // shown
  static constexpr const char* kInfoAddress = "info@velmarksoftware.com";  // receives the mail link
  static constexpr const char* kWebsite = "https://www.velmarksoftware.com";

  AboutTMR(const AppState& state, Dialogs& dialogs, platform::Desktop& desktop,
           QWidget* parent = nullptr);

  bool legalViewShown() const;
  // The links, as a click on them does.
  void MailField_MouseUp();
  void URLField_MouseUp();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void MoreButton_Action();
  void showPlainView();
  void handOver(const std::string& url, const std::string& what);

  const AppState& state_;
  Dialogs& dialogs_;
  platform::Desktop& desktop_;
  QWidget* plainView_ = nullptr;
  QWidget* plainArea_ = nullptr;  // what holds it, scrolling on a short screen
  QFrame* infoRect_ = nullptr;
  QPushButton* moreButton_ = nullptr;
};

}  // namespace trimora::ui
