#include "ui/app/ScrollToFit.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace trimora::ui {

namespace {

class ScrollToFit : public QScrollArea {
 public:
  explicit ScrollToFit(Scrolls scrolls) : scrolls_(scrolls) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now);
    });
  }

  // Where the screen has room, the whole content.
  QSize sizeHint() const override {
    if (scrolls_ == Scrolls::BelowItsMinimum) return widget()->sizeHint();
    return widget()->sizeHint() + QSize(bar(), 0);
  }
  QSize minimumSizeHint() const override {
    const QSize least = QScrollArea::minimumSizeHint();
    if (scrolls_ == Scrolls::BothWays) return least;
    if (scrolls_ == Scrolls::BelowItsMinimum) return contentLeast();
    // As tall as its scroll bar needs to be worked.
    return {widget()->minimumSizeHint().width() + bar(),
            verticalScrollBar()->minimumSizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    if (scrolls_ != Scrolls::BelowItsMinimum) return;
    // Scrolled sideways, an area inside that scrolls down only would have
    // its scroll bar out of sight: it shows whole, and this one scrolls
    // down instead. Only once the window itself may be narrower than the
    // content (fitted to a smaller screen): a passing size before the
    // window is laid out must not make it grow.
    const int least = contentLeast().width();
    const bool sideways = event->size().width() < least && window()->minimumWidth() < least;
    for (ScrollToFit* inner : widget()->findChildren<ScrollToFit*>())
      if (inner->scrolls_ == Scrolls::Down)
        inner->setMinimumHeight(sideways ? inner->widget()->minimumSizeHint().height() : 0);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The content's needs changed (a control shown, a larger font): so do
    // the area's.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  int bar() const { return verticalScrollBar()->sizeHint().width(); }
  // The least size the content can be laid out in.
  QSize contentLeast() const { return widget()->minimumSizeHint().expandedTo(widget()->minimumSize()); }
  Scrolls scrolls_;
};

}  // namespace

QScrollArea* scrolled(QWidget* content, Scrolls scrolls) {
  auto* area = new ScrollToFit(scrolls);
  area->setWidget(content);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  if (scrolls == Scrolls::Down) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes past the area to its first control.
  area->setFocusPolicy(Qt::NoFocus);
  content->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

}  // namespace trimora::ui
