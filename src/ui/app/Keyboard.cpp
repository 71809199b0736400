#include "ui/app/Keyboard.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

#include <map>
#include <vector>

namespace trimora::ui {

namespace {

// One group of radio buttons: only the button that is on takes Tab (none
// on: the first one). Kept so when a button is turned on, when the window
// shows (its buttons may have been set with their signals blocked), and
// when Tab still reaches another button of the group: the focus then goes
// on to the one that is on.
class RadioGroupTab : public QObject {
 public:
  RadioGroupTab(QWidget* window, std::vector<QPointer<QRadioButton>> buttons)
      : QObject(window), buttons_(std::move(buttons)) {
    window->installEventFilter(this);
    for (QRadioButton* b : buttons_) {
      b->installEventFilter(this);
      connect(b, &QRadioButton::toggled, this, [this] { update(); });
    }
    update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) update();
    if (event->type() == QEvent::FocusIn) {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      QRadioButton* on = target();
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && on && on != watched &&
          on->isVisible() && on->isEnabled()) {
        on->setFocus(reason);
        update();
      }
    }
    return false;
  }

 private:
  QRadioButton* target() const {
    QRadioButton* first = nullptr;
    for (QRadioButton* b : buttons_) {
      if (!b) continue;
      if (b->isChecked()) return b;
      if (!first) first = b;
    }
    return first;
  }
  void update() {
    QRadioButton* on = target();
    for (QRadioButton* b : buttons_) {
      if (!b) continue;
      const Qt::FocusPolicy p = b->focusPolicy();
      b->setFocusPolicy(b == on ? Qt::FocusPolicy(p | Qt::TabFocus) : Qt::FocusPolicy(p & ~Qt::TabFocus));
    }
  }

  std::vector<QPointer<QRadioButton>> buttons_;
};

}  // namespace

void keyboardWalk(QWidget* window) {
  for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) list->setTabKeyNavigation(false);

  // Buttons belong together by their button group, else by their parent.
  std::map<QObject*, std::vector<QPointer<QRadioButton>>> groups;
  for (QRadioButton* r : window->findChildren<QRadioButton*>()) {
    if (r->window() != window) continue;
    QObject* key = r->group() ? static_cast<QObject*>(r->group()) : r->parentWidget();
    if (r->group() || r->autoExclusive()) groups[key].push_back(r);
  }
  for (auto& [key, buttons] : groups) new RadioGroupTab(window, std::move(buttons));
}

}  // namespace trimora::ui
