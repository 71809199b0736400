#pragma once
// A hurried user at the real dialogs: every question, notice or sheet
// that comes up is answered at once with one and the same key, Escape,
// the window's close box or Return, pressed where the keyboard is (a
// check box that has it may take the key for itself), whatever it says.
// What each one said is kept, and which ones did not start with the
// keyboard on their default button.
//
//   HurriedUser user(Hurry::Escape);
//   ... the command that asks ...
//   EXPECT_TRUE(user.saw("Do you really want to quit while the program is busy?"));

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace trimora::ui {

enum class Hurry { Escape, CloseBox, Return };

inline const char* hurryName(Hurry key) {
  switch (key) {
    case Hurry::Escape: return "Escape";
    case Hurry::CloseBox: return "close box";
    case Hurry::Return: return "Return";
  }
  return "";
}

class HurriedUser {
 public:
  explicit HurriedUser(Hurry key) : key_(key) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }

  // A message box by its text, a sheet by its title.
  bool saw(const QString& text) const { return seen.contains(text); }
  bool sawStarting(const QString& start) const {
    for (const QString& s : seen)
      if (s.startsWith(start)) return true;
    return false;
  }
  int answered() const { return static_cast<int>(seen.size()); }

  QStringList seen;
  QStringList notOnDefault;

 private:
  static QPushButton* defaultButton(QDialog* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) return box->defaultButton();
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->isDefault()) return b;
    return nullptr;
  }
  void poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == last_) return;
    last_ = dialog;
    auto* box = qobject_cast<QMessageBox*>(dialog);
    seen << (box ? box->text() : dialog->windowTitle());
    QPushButton* byReturn = defaultButton(dialog);
    QWidget* keyboard = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    if (byReturn && byReturn->isEnabled() && keyboard != byReturn) notOnDefault << seen.back();
    switch (key_) {
      case Hurry::Escape: QTest::keyClick(keyboard, Qt::Key_Escape); break;
      case Hurry::Return: QTest::keyClick(keyboard, Qt::Key_Return); break;
      case Hurry::CloseBox: dialog->close(); break;
    }
  }

  Hurry key_;
  QTimer timer_;
  QPointer<QDialog> last_;
};

}  // namespace trimora::ui
