#pragma once
// The notice before a history log opens in the desktop's text editor: it
// names the log of the chosen function and offers to stop showing itself.
// A window-modal dialog over the main window; OK accepts, Cancel (and
// Escape) rejects. Each showing is a new dialog with the box unticked.

#include <QDialog>

#include <functional>

class QCheckBox;

namespace trimora::ui {

class TextEditLogWindow : public QDialog {
  Q_OBJECT
 public:
  // dontShowChanged: each click of the box, with its new value.
  TextEditLogWindow(int functionIndex, std::function<void(bool)> dontShowChanged, QWidget* parent);

  // The second line, naming the log that will open.
  static QString logLine(int functionIndex);

 private:
  QCheckBox* DontShowMsg1 = nullptr;
};

}  // namespace trimora::ui
