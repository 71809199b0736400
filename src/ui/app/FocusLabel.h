#pragma once
// A text that the user works with by clicking it (the smart-handling mode
// text): it takes keyboard focus too, shows the desktop's focus frame while
// it has it, and its owner handles Space and Return as a click.

#include <QLabel>

namespace trimora::ui {

class FocusLabel : public QLabel {
  Q_OBJECT
 public:
  explicit FocusLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Space, Return, Enter and Select: the keys that press a focused control.
bool isPressKey(const QEvent* event);

}  // namespace trimora::ui
