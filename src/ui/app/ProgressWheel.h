#pragma once
// A small turning wheel that says "working" without a measure. It turns
// only while it is shown.

#include <QTimer>
#include <QWidget>

namespace trimora::ui {

class ProgressWheel : public QWidget {
  Q_OBJECT
 public:
  explicit ProgressWheel(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer turn_;
  int step_ = 0;
};

}  // namespace trimora::ui
