#include "ui/app/Keyboard.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QTextEdit>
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

// Return and Enter on a check box or a radio button go on to the window
// (its default button): a theme whose buttons take Return would tick or
// untick the box and never answer. Space ticks it, under every theme.
class ReturnPassesBoxes : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* box = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && box->parentWidget()) {
      QKeyEvent onward(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
      QCoreApplication::sendEvent(box->parentWidget(), &onward);
    }
    return true;
  }
};

// A field the user types into: the keyboard stays there when the window
// shows.
bool takesTyping(const QWidget* w) {
  if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(w)) return !text->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// The ring over a list's or a text area's frame while the area has the
// keyboard focus: a child on top of the area, masked to its edge, that
// takes no mouse and no focus.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QAbstractScrollArea* area) : QWidget(area) {
    setObjectName(QStringLiteral("FocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    area->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        place();
        show();
        raise();
        break;
      case QEvent::FocusOut:
        hide();
        break;
      case QEvent::Resize:
        place();
        break;
      default:
        break;
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
  }

 private:
  void place() {
    constexpr int kWidth = 2;
    const QRect all = parentWidget()->rect();
    setGeometry(all);
    setMask(QRegion(all).subtracted(QRegion(all.adjusted(kWidth, kWidth, -kWidth, -kWidth))));
  }
};

bool usable(const QWidget* w, const QWidget* window) { return w && w->isVisibleTo(window) && w->isEnabled(); }

// Where the keyboard starts in a window, and the button that Return
// presses in a window that is not a dialog.
class WindowKeys : public QObject {
 public:
  explicit WindowKeys(QWidget* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("WindowKeys"));
    window->installEventFilter(this);
  }
  static WindowKeys* of(QWidget* window) {
    auto* keys = window->findChild<WindowKeys*>(QStringLiteral("WindowKeys"), Qt::FindDirectChildrenOnly);
    return keys ? keys : new WindowKeys(window);
  }
  void setReturnButton(QPushButton* button) { byReturn_ = button; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show && !event->spontaneous()) startOnDefault();
    if (event->type() == QEvent::KeyPress && byReturn_) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
      if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        // No control took it: the default button, once per press.
        if (!key->isAutoRepeat() && usable(byReturn_, window_)) byReturn_->click();
        return true;
      }
    }
    return false;
  }

 private:
  QPushButton* defaultButton() const {
    if (byReturn_) return byReturn_;
    for (QPushButton* b : window_->findChildren<QPushButton*>())
      if (b->window() == window_ && b->isDefault()) return b;
    return nullptr;
  }
  void startOnDefault() {
    // A main window keeps the focus where its own parts put it.
    if (qobject_cast<QMainWindow*>(window_)) return;
    QPushButton* button = defaultButton();
    if (!usable(button, window_) || takesTyping(window_->focusWidget())) return;
    // The window is not active yet: this makes the button the one that
    // gets the focus when it is.
    button->setFocus(Qt::OtherFocusReason);
  }

  QWidget* window_;
  QPointer<QPushButton> byReturn_;
};

}  // namespace

void returnPresses(QWidget* window, QPushButton* button) {
  // It keeps its default mark whatever has the focus; the other buttons
  // take Return themselves while they have it (keyboardWalk).
  button->setAutoDefault(false);
  button->setDefault(true);
  WindowKeys::of(window)->setReturnButton(button);
}

void keyboardWalk(QWidget* window) {
  for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) list->setTabKeyNavigation(false);
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>())
    if (area->window() == window && (area->focusPolicy() & Qt::TabFocus) &&
        !area->findChild<QWidget*>(QStringLiteral("FocusRing"), Qt::FindDirectChildrenOnly))
      new FocusRing(area);

  // Buttons belong together by their button group, else by their parent.
  std::map<QObject*, std::vector<QPointer<QRadioButton>>> groups;
  for (QRadioButton* r : window->findChildren<QRadioButton*>()) {
    if (r->window() != window) continue;
    QObject* key = r->group() ? static_cast<QObject*>(r->group()) : r->parentWidget();
    if (r->group() || r->autoExclusive()) groups[key].push_back(r);
  }
  for (auto& [key, buttons] : groups) new RadioGroupTab(window, std::move(buttons));

  // Return on a focused push button presses it: in a dialog most themes
  // would press the default button instead, and a theme whose buttons take
  // Return the focused one.
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->window() == window && !b->isDefault()) b->setAutoDefault(true);
  auto* boxes = new ReturnPassesBoxes(window);
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
    if (b->window() == window && (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)))
      b->installEventFilter(boxes);
  WindowKeys::of(window);
}

}  // namespace trimora::ui
