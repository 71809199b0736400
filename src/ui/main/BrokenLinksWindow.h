#pragma once
// The notice shown after a "Check for Broken Links" run with external link
// checking: a bad connection can make links look broken. It does not wait
// for an answer; it stays until OK (Return) closes it, has no close box,
// and Escape leaves it open (Ctrl+W closes it, as it closes every window). Its box "Don't show this message again."
// starts unchecked; each change of it by the user is stored at once.

#include <QCloseEvent>
#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace trimora::ui {

class BrokenLinksWindow : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 475;
  static constexpr int kDesignHeight = 155;

  // dontShowChanged: the box was checked or unchecked by the user.
  BrokenLinksWindow(std::function<void(bool)> dontShowChanged, QWidget* parent = nullptr);

  QPushButton* OKBrokenLinks = nullptr;
  QCheckBox* DontShowBrokenLinks = nullptr;

 protected:
  void reject() override {}  // Escape does nothing; OK closes
  // Ctrl+W, or the desktop closing it, closes it as OK does.
  void closeEvent(QCloseEvent* event) override { event->accept(); }
};

}  // namespace trimora::ui
