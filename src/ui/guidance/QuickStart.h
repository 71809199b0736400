#pragma once
// "Quick Start": the short guide for a user who has just finished the
// first-run wizard, read-only, with Close (Return) and Save..., which
// writes a blank line and then the guide into a text file the user names.
// Deleted when closed.

#include <QDialog>

namespace trimora {
struct AppState;
class Dialogs;
}  // namespace trimora

class QPlainTextEdit;

namespace trimora::ui {

class FilePicker;

class QuickStart : public QDialog {
  Q_OBJECT
 public:
  QuickStart(AppState& state, Dialogs& dialogs, FilePicker& files, QWidget* parent = nullptr);

  // The guide as shown (lines ended by LF).
  QString text() const;
  // Save...: asks for the file and writes " " + line break + the guide.
  void PushButton2_Action();

 private:
  AppState& state_;
  Dialogs& dialogs_;
  FilePicker& files_;
  QPlainTextEdit* theText_ = nullptr;
};

}  // namespace trimora::ui
