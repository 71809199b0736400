#pragma once
// The "Find String" dialog of the main window's code field: a field for
// the search text (at most 255 characters), Cancel and Find. A
// window-modal dialog over the main window; each showing is a new one,
// filled with the text typed last, all of it selected.

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace trimora::ui {

class FindWindow : public QDialog {
  Q_OBJECT
 public:
  // typed: each change of the field; find: the Find button, with the text
  // (the dialog closes once it returns).
  FindWindow(const QString& text, std::function<void(const QString&)> typed,
             std::function<void(const QString&)> find, QWidget* parent);

 private:
  QLineEdit* FindText = nullptr;
  QPushButton* FindButton = nullptr;
};

}  // namespace trimora::ui
