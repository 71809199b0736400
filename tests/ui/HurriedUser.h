#pragma once
// A hurried user at the real dialogs: every question, notice or sheet
// that comes up is answered at once with one and the same key, Escape,
// the window's close box or Return, whatever it says. What each one said
// is kept.
//
//   HurriedUser user(Hurry::Escape);
//   ... the command that asks ...
//   EXPECT_TRUE(user.saw("Do you really want to quit while the program is busy?"));

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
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

 private:
  void poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == last_) return;
    last_ = dialog;
    auto* box = qobject_cast<QMessageBox*>(dialog);
    seen << (box ? box->text() : dialog->windowTitle());
    switch (key_) {
      case Hurry::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
      case Hurry::Return: QTest::keyClick(dialog, Qt::Key_Return); break;
      case Hurry::CloseBox: dialog->close(); break;
    }
  }

  Hurry key_;
  QTimer timer_;
  QPointer<QDialog> last_;
};

}  // namespace trimora::ui
