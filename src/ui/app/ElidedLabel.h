#pragma once
// A one-line label for texts that may be longer than the room it has (a
// path, a file name): what does not fit is left out in the middle, so the
// start and the end stay readable, and the window never has to grow for
// it. text() keeps the whole text.

#include <QLabel>

namespace trimora::ui {

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace trimora::ui
